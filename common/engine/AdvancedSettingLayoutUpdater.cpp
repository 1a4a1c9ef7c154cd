// AdvancedSettingLayoutUpdater.cpp - the board updater's form of the advanced
// settings: one set of lists for every board, and the tags they give back.
#include "AdvancedSettingLayout.h"

namespace {

// A list with a selection; a value beyond the list leaves it without one.
void SetList(CSettingDialogLayout& layout, int id, const std::vector<std::string>& items, int selection)
{
    CSettingList& list = layout.lists[id];
    list.items = items;
    list.selection = (selection >= 0 && selection < (int)items.size()) ? selection : -1;
}

// I2C frequency codes of tag 36 and the list's entries "100kHz", "200kHz", "400kHz".
const unsigned char kCode400kHz = 1;
const unsigned char kCode200kHz = 6;
const unsigned char kCode100kHz = 0x0F;

// A list's selection into the upper four bits of a tag (no selection gives 0xF).
unsigned char UpperBits(unsigned char tag, int selection)
{
    return (unsigned char)((tag & 0x0F) | ((unsigned)selection << 4));
}

}  // namespace

CSettingDialogLayout BuildUpdaterAdvancedLayout(const CAdvancedBoard& board, const CAdvancedFields* f)
{
    CSettingDialogLayout layout;
    layout.newDecimationMode = false;
    int frequency = 0, delay = 0, sw1 = 0, range = 0, dphy = 0, raw = 0;
    if (f) {
        frequency = f->tag36 == kCode400kHz ? 2 : f->tag36 == kCode200kHz ? 1 : 0;
        delay = f->tag37;
        sw1 = f->tag35;
        range = f->tag34 >> 4;
        if (board.modelName.find("MIPI") != std::string::npos)
            dphy = f->tag38 == 0xFF ? 0 : f->tag38;
        else
            layout.enabled[ADV_DPHY] = false;
        raw = (f->tag19 >> 4) == 15 ? 0 : f->tag19 >> 4;
    }
    SetList(layout, ADV_I2C_FREQUENCY, { "100kHz", "200kHz", "400kHz" }, frequency);
    SetList(layout, ADV_I2C_DELAY, { "N/A" }, delay);
    SetList(layout, ADV_SW1_FUNCTION, { "Reset Pin", "Disabled", "Reset->Init", "Init Setting" }, sw1);
    SetList(layout, ADV_INPUT_RANGE, { "HDTV Limited", "HDTV Full" }, range);
    SetList(layout, ADV_DPHY, { "Normal", "Continuous Clock", "No Change", "Long Term HS" }, dphy);
    SetList(layout, ADV_RAW, { "Thru", "Raw8 -> YUV Mono", "Raw10 -> YUV Mono", "Raw12 -> YUV Mono" }, raw);
    layout.enabled[ADV_I2C_DELAY] = false;
    layout.enabled[ADV_INPUT_RANGE] = board.boardCode == 0;
    return layout;
}

void ApplyUpdaterAdvancedSelections(const CAdvancedSelections& s, CAdvancedFields* f)
{
    f->tag36 = s.i2cFrequency == 2 ? kCode400kHz : s.i2cFrequency == 1 ? kCode200kHz : kCode100kHz;
    f->tag37 = (unsigned char)s.i2cDelay;
    f->tag35 = (unsigned char)s.sw1Function;
    f->tag34 = UpperBits(f->tag34, s.inputRange);
    f->tag38 = (unsigned char)s.dphy;
    f->tag19 = UpperBits(f->tag19, s.raw);
}
