// AdvancedSettingLayout.cpp - the advanced settings by board, and the tags
// the selections give; the board updater's older form at the end.
#include "AdvancedSettingLayout.h"

#include "BoardTable.h"
#include "OutputClockWords.h"

#include <initializer_list>
#include <stdio.h>

namespace {

// Sets one state for a group of controls. A later call for the same id replaces the earlier state,
// so the order of the calls decides what the dialog shows.
void Enable(CSettingDialogLayout& layout, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        layout.enabled[id] = on;
}

// A list with a selection; a value beyond the list leaves it without one.
void SetList(CSettingDialogLayout& layout, int id, const std::vector<std::string>& items, int selection)
{
    CSettingList& list = layout.lists[id];
    list.items = items;
    // With three items, a selection of 2 is kept while 3 and -1 both become -1. An empty list can
    // only end up with -1.
    list.selection = (selection >= 0 && selection < (int)items.size()) ? selection : -1;
}

// Changes the selection of a list that SetList has already filled. The range check uses the items
// stored there, so a call before SetList would give -1 for whatever value is passed.
void Select(CSettingDialogLayout& layout, int id, int selection)
{
    CSettingList& list = layout.lists[id];
    list.selection = (selection >= 0 && selection < (int)list.items.size()) ? selection : -1;
}

// The format must hold exactly one floating-point conversion: "%.4f" with 59.94 gives "59.9400".
// snprintf cuts longer text at 63 characters.
std::string Printed(const char* format, double value)
{
    char text[64];
    snprintf(text, sizeof(text), format, value);
    return text;
}

// A case-sensitive search anywhere in the name, so prefixes and suffixes around the model do not
// matter. The updater's form searches for plain "MIPI" instead.
bool IsMipiModel(const std::string& name)
{
    return name.find("KRB-03-MIPI") != std::string::npos || name.find("KRB-03U-MIPI") != std::string::npos;
}

// clang-format off
const unsigned char kI2cFrequencyCodes[10] = { 0x0A, 0x04, 0x01, 0x8F, 0x86, 0x81, 0xFC, 0x0F, 0x16, 0x00 };
// clang-format on

// The board updater's I2C frequency codes of tag 36 for its entries "100kHz",
// "200kHz", "400kHz".
const unsigned char kUpdaterCode400kHz = 1;
// The updater's codes are a set of their own. They are matched exactly when read, unlike the
// ranges of I2cFrequencySelection, and must not be mixed with kI2cFrequencyCodes.
const unsigned char kUpdaterCode200kHz = 6;
const unsigned char kUpdaterCode100kHz = 0x0F;

// A list's selection into the upper four bits of a tag (no selection gives 0xF).
unsigned char UpperBits(unsigned char tag, int selection)
{
    // Tag 0x35 with selection 2 becomes 0x25. With -1 the shifted value has all upper bits set,
    // and the cast to a byte leaves 0xF5.
    return (unsigned char)((tag & 0x0F) | ((unsigned)selection << 4));
}

}  // namespace

// Maps a code to a list position by ranges, so that codes outside kI2cFrequencyCodes also find an
// entry. Each of the ten table codes comes back to its own position. Others are normalised when
// stored: 0x05 shows as entry 1, and I2cFrequencyCode(1) writes 0x04.
int I2cFrequencySelection(unsigned char t)
{
    // Bit 7 marks the "/HW" entries, and the low seven bits then pick among them: 0x86 leaves 6
    // and gives entry 4, while 0xFC leaves 124 and gives entry 6.
    if (t & 0x80) {
        const int low = t & 0x7F;
        return low <= 1 ? 5 : low <= 6 ? 4 : low <= 123 ? 3 : 6;
    }
    // Zero has to be tested before the ranges, since t <= 6 would take it as entry 1. Entry 9
    // exists only on boards that get "Disable I2C"; on others SetList leaves the list without a
    // selection.
    if (t == 0)
        return 9;
    return t == 1 ? 2 : t <= 6 ? 1 : t <= 12 ? 0 : t <= 18 ? 7 : 8;
}

// A position outside 0..9, including -1 for no selection, gives 0x0A, the code of the first entry.
unsigned char I2cFrequencyCode(int selection)
{
    return (selection >= 0 && selection <= 9) ? kI2cFrequencyCodes[selection] : 0x0A;
}

namespace {

// I2C bus, SW1, and the lists the record selects in.
void SetI2cControls(CSettingDialogLayout& layout, const CAdvancedBoard& board, const CAdvancedFields& f)
{
    const int code = board.boardCode;
    const bool fx10Usb = IsInBoardSet(KRD03_BOARDS, code);
    std::vector<std::string> i2c = { "100kHz/SW", "200kHz/SW", "400kHz/SW", "100kHz/HW", "200kHz/HW", "400kHz/HW" };
    // Entry 6 is present on all boards, if only as a placeholder. Leaving it out would shift the
    // entries after it, and the positions would no longer match kI2cFrequencyCodes.
    i2c.push_back((board.debugMode || fx10Usb) ? "1MHz/HW" : "(Reserved)");
    i2c.push_back("70kHz/SW");
    i2c.push_back("50kHz/SW");
    if (fx10Usb)
        i2c.push_back("Disable I2C");
    SetList(layout, ADV_I2C_FREQUENCY, i2c, I2cFrequencySelection(f.tag36));
    if (code == 50)
        Enable(layout, { ADV_LABEL_I2C_FREQUENCY, ADV_I2C_FREQUENCY }, false);
    // The list has a single entry, so a delay other than 0 leaves it without a selection.
    SetList(layout, ADV_I2C_DELAY, { "N/A" }, f.tag37);
    SetList(layout, ADV_SW1_FUNCTION, { "Reset Pin", "Disabled", "Reset->Init", "Init Setting" }, f.tag35);
}

// RAW processing.
void SetRawControls(CSettingDialogLayout& layout, int code, const CAdvancedFields& f)
{
    // The upper four bits of tag 19 are the list position, with 9 to 15 all folded onto 9, the
    // "Disable" entry. A tag of 0xF0 therefore shows "Disable", and ApplyAdvancedSelections writes
    // 15 back for it.
    const int raw = (f.tag19 >> 4) >= 9 ? 9 : (f.tag19 >> 4);
    if (IsInBoardSet(KRB06_DSI_BOARDS, code)) {
        SetList(layout, ADV_RAW, { "Grayscale" }, raw);
        Enable(layout, { ADV_RAW }, false);
    } else if (IsInBoardSet(RAW_LIST_BOARDS, code)) {
        // Each of the three branches adds four entries between "Thru" and the common tail of five.
        // This keeps "Disable" at index 9, as the folding above expects; a variant with another
        // number of entries would break the mapping.
        std::vector<std::string> items = { "Thru" };
        if (IsInBoardSet(KRH01_UVC_BOARDS, code))
            items.insert(items.end(), { "(Reserved)", "Grayscale", "(Grayscale)", "(Reserved)" });
        else if (IsInBoardSet(RAW_DEPTH_BOARDS, code))
            items.insert(items.end(),
                         { "Raw8 -> YUV Mono", "Raw10 -> YUV Mono", "Raw12 -> YUV Mono", "Raw8 -> 16bpp" });
        else
            items.insert(items.end(), { "Raw8 -> YUV Mono", "Grayscale", "(Grayscale)", "Raw8 -> 16bpp" });
        items.insert(items.end(), { "(RESERVED)", "(RESERVED)", "(RESERVED)", "(RESERVED)", "Disable" });
        SetList(layout, ADV_RAW, items, raw);
    } else {
        SetList(layout, ADV_RAW, {}, -1);
        Enable(layout, { ADV_LABEL_RAW, ADV_RAW }, false);
    }
}

// Output switch, and the output format label's text.
void SetOutputSwitchControls(CSettingDialogLayout& layout, int code, const CAdvancedFields& f)
{
    std::vector<std::string> outputSwitch = { "Keep Last Frame" };
    // The board's output type decides the second entry's text. Whether the list can be used is
    // decided separately below by OUTPUT_SWITCH_BOARDS.
    if (IsInBoardSet(DP_OUTPUT_BOARDS, code))
        outputSwitch.push_back("Stop DP Output");
    else if (IsInBoardSet(HDMI_OUTPUT_BOARDS, code))
        outputSwitch.push_back("Stop HDMI Output");
    else
        Enable(layout, { ADV_OUTPUT_SWITCH, ADV_LABEL_OUTPUT_SWITCH }, false);
    const bool switchBoard = IsInBoardSet(OUTPUT_SWITCH_BOARDS, code);
    // On a switch board, a tag above 1 falls back to "Keep Last Frame". Other boards get no
    // selection and a disabled list.
    SetList(layout, ADV_OUTPUT_SWITCH, outputSwitch, switchBoard ? (f.tag39 <= 1 ? f.tag39 : 0) : -1);
    if (!switchBoard)
        Enable(layout, { ADV_OUTPUT_SWITCH }, false);

    // Disabled here for all boards. SetOutputFormatControls enables the label again for boards
    // with a colour format choice, so it has to run after this function.
    Enable(layout, { ADV_LABEL_OUTPUT_FORMAT }, false);
    if (IsInBoardSet(NO_OUTPUT_FORMAT_LABEL_BOARDS, code))
        layout.captions[ADV_LABEL_OUTPUT_FORMAT] = "-";
    else if (IsInBoardSet(DP_RANGE_BOARDS, code) && !IsInBoardSet(DP_INPUT_BOARDS, code))
        layout.captions[ADV_LABEL_OUTPUT_FORMAT] = "DP Output Format";
    else if (IsInBoardSet(HDMI_OUTPUT_FORMAT_LABEL_BOARDS, code))
        layout.captions[ADV_LABEL_OUTPUT_FORMAT] = "HDMI Output Format";
}

// Frame-sync output.
void SetFsyncControls(CSettingDialogLayout& layout, const CAdvancedBoard& board, const CAdvancedFields& f)
{
    const int code = board.boardCode;
    std::vector<std::string> fsync = { "Disable" };
    int fsyncSelection = 0;
    if (IsFsyncOffered(code, board.firmwareVersion, board.debugMode)) {
        layout.captions[ADV_FSYNC_FREQUENCY] = Printed("%.4f", f.fsyncRate);
        layout.captions[ADV_FSYNC_DUTY] = Printed("%.4f", f.fsyncDuty);
        // With one offered pin the list has two entries. Otherwise entry n stands for GPIO n-1, so
        // entry 1 is GPIO0 and entry 16 is GPIO15.
        if (FsyncItemCount(code) == 1) {
            fsync.push_back("Enable: GPIO0 (P3)");
        } else {
            for (int i = 0; i < 16; ++i)
                fsync.push_back("Enable: GPIO" + std::to_string(i));
        }
        fsyncSelection = FsyncSelectionOf(code, f.tag42, f.fsyncGpioMask);
    } else {
        Enable(layout, { ADV_FSYNC }, false);
        if (IsInBoardSet(NO_INPUT_FORMAT_BOARDS, code))
            Enable(layout, { ADV_LABEL_FSYNC, ADV_LABEL_FSYNC_FREQUENCY, ADV_LABEL_FSYNC_DUTY }, false);
    }
    SetList(layout, ADV_FSYNC, fsync, fsyncSelection);
    // Done last because it needs the final selection. Boards without frame sync keep selection 0,
    // so both edits end up disabled for them as well.
    Enable(layout, { ADV_FSYNC_FREQUENCY, ADV_FSYNC_DUTY }, fsyncSelection >= 1);
}

// Initialisation data and embedded data.
void SetDataControls(CSettingDialogLayout& layout, int code, const CAdvancedFields& f)
{
    if (IsInBoardSet(KRT06_BOARDS, code))
        Enable(layout, { ADV_LABEL_INIT_DATA, ADV_INIT_SET, ADV_INIT_CLEAR, ADV_INIT_TEXT }, false);

    if (IsInBoardSet(EMBEDDED_DATA_BOARDS, code)) {
        // Only the low two bits count. The value 3 has no entry and leaves the list without a
        // selection.
        SetList(layout, ADV_EMBEDDED_DATA, { "Default", "Pass", "Remove" }, f.tag41 & 3);
    } else {
        SetList(layout, ADV_EMBEDDED_DATA, {}, -1);
        Enable(layout, { ADV_LABEL_EMBEDDED_DATA, ADV_EMBEDDED_DATA }, false);
    }
}

// Input range.
void SetInputRangeControls(CSettingDialogLayout& layout, int code, const CAdvancedFields& f)
{
    const unsigned char t34 = f.tag34;
    if (IsInBoardSet(RANGE_CONVERSION_BOARDS, code)) {
        if (IsInBoardSet(DP_RANGE_BOARDS, code)) {
            layout.captions[ADV_LABEL_INPUT_RANGE] = "DP Range";
            layout.captions[ADV_LABEL_OUTPUT_SWITCH] = "DP Output Switch";
            if (IsInBoardSet(DP_INPUT_BOARDS, code))
                Enable(layout, { ADV_LABEL_OUTPUT_SWITCH }, false);
            else if (!IsInBoardSet(INPUT_RANGE_BOARDS, code))
                Enable(layout, { ADV_LABEL_INPUT_RANGE, ADV_LABEL_OUTPUT_SWITCH }, false);
        } else {
            layout.captions[ADV_LABEL_INPUT_RANGE] = "HDMI Range";
            if (!IsInBoardSet(HDMI_OUTPUT_BOARDS, code))
                Enable(layout, { ADV_LABEL_INPUT_RANGE, ADV_LABEL_OUTPUT_SWITCH }, false);
        }
        // Bits 4-5 hold the input side and bits 0-1 the output side; 1 means full, and any other
        // value counts as limited. So 0x10 selects "Full -> Limited" and 0x11 "Full -> Full", the
        // same pairs that kRange writes in ApplyAdvancedSelections.
        const bool fullIn = (t34 & 0x30) == 0x10;
        const bool fullOut = (t34 & 3) == 1;
        SetList(layout, ADV_INPUT_RANGE, { "Limited -> Limited", "Limited -> Full", "Full -> Limited", "Full -> Full" },
                fullIn ? (fullOut ? 3 : 2) : (fullOut ? 1 : 0));
    } else if (code == 26) {
        // This board keeps a three-bit list position in bits 4-6. The values 5 to 7 lie beyond the
        // five entries and give no selection.
        SetList(layout, ADV_INPUT_RANGE,
                { "Auto", "Limited -> Limited", "Limited -> Full", "Full -> Limited", "Full -> Full" }, (t34 >> 4) & 7);
    } else {
        // Two bits are read but only 0 and 1 have entries, so 2 and 3 give no selection.
        SetList(layout, ADV_INPUT_RANGE, { "HDTV Limited", "HDTV Full" }, (t34 >> 4) & 3);
    }
}

// D-PHY or VCID filter.
void SetDphyControls(CSettingDialogLayout& layout, const CAdvancedBoard& board, const CAdvancedFields& f)
{
    if (IsMipiModel(board.modelName)) {
        // A stored 0xFF, which ApplyAdvancedSelections writes for no selection, shows as "Normal".
        SetList(layout, ADV_DPHY,
                { "Normal", "Continuous Clock", "No Change", "Long Term HS", "Continuous Clock (c/v85)" },
                f.tag38 == 0xFF ? 0 : f.tag38);
    } else if (IsInBoardSet(VCID_FILTER_BOARDS, board.boardCode)) {
        layout.captions[ADV_LABEL_DPHY] = "VCID Filter";
        // Bit 4 says that a channel is chosen, and the low four bits hold its number: 0x12 gives
        // entry 3, "VCID=2". With bit 4 clear the entry is "Auto". Channel numbers above 3 give no
        // selection.
        SetList(layout, ADV_DPHY, { "Auto", "VCID=0", "VCID=1", "VCID=2", "VCID=3" },
                (f.tag38 & 0x10) ? (f.tag38 & 0x0F) + 1 : 0);
    } else {
        SetList(layout, ADV_DPHY,
                { "Normal", "Continuous Clock", "No Change", "Long Term HS", "Continuous Clock (c/v85)" }, 0);
        Enable(layout, { ADV_LABEL_DPHY, ADV_DPHY }, false);
    }
}

// Clock output.
void SetCkinControls(CSettingDialogLayout& layout, int code, const CAdvancedFields& f)
{
    // The list is filled with "Default" selected before the board is checked. Select below needs
    // the items in place, and boards outside CKIN_BOARDS keep this entry in a disabled list.
    SetList(layout, ADV_CKIN, { "Default", "Stop", "User-defined Freq" }, 0);
    if (IsInBoardSet(CKIN_BOARDS, code)) {
        const int ckin = CkinSelectionOfWord(f.clockWord);
        Select(layout, ADV_CKIN, ckin);
        // The frequency can be edited only with "User-defined Freq", entry 2. Its text is set in
        // the other cases too.
        Enable(layout, { ADV_CKIN_FREQUENCY }, ckin == 2);
        layout.captions[ADV_CKIN_FREQUENCY] = CkinFrequencyText(f.clockWord);
    } else {
        Enable(layout, { ADV_LABEL_CKIN, ADV_LABEL_CKIN_FREQUENCY, ADV_CKIN, ADV_CKIN_FREQUENCY }, false);
    }
}

// Output format.
void SetOutputFormatControls(CSettingDialogLayout& layout, int code, const CAdvancedFields& f)
{
    if (IsInBoardSet(COLOUR_FORMAT_BOARDS, code)) {
        // Reverses the disabling of the label done in SetOutputSwitchControls.
        Enable(layout, { ADV_LABEL_OUTPUT_FORMAT, ADV_OUTPUT_FORMAT }, true);
        // Bits 6-7 hold the format, with 3 treated as RGB: 0x80 gives 2, "YUV422", and 0xC0 gives
        // 0.
        const int format = (f.tag34 >> 6) == 3 ? 0 : (f.tag34 >> 6);
        if (IsInBoardSet(DP_OUTPUT_BOARDS, code))
            SetList(layout, ADV_OUTPUT_FORMAT, { "RGB", "(Reserved)", "YUV422" }, format);
        else
            SetList(layout, ADV_OUTPUT_FORMAT, { "RGB", "YUV444", "YUV422", "(Reserved)" }, format);
    } else if (code == 32) {
        SetList(layout, ADV_OUTPUT_FORMAT, { "FROM DIP SW #5" }, 0);
        Enable(layout, { ADV_OUTPUT_FORMAT }, false);
    } else {
        SetList(layout, ADV_OUTPUT_FORMAT, {}, -1);
        Enable(layout, { ADV_OUTPUT_FORMAT }, false);
    }
}

}  // namespace

// Starts from an empty layout and lets each helper add its group of controls. Two dependencies fix
// the order: the output format step must follow the output switch step, and the two Enable calls
// at the end have the last word on the delay and input range lists.
CSettingDialogLayout BuildAdvancedLayout(const CAdvancedBoard& board, const CAdvancedFields& f)
{
    CSettingDialogLayout layout;
    layout.newDecimationMode = false;
    const int code = board.boardCode;
    SetI2cControls(layout, board, f);
    SetRawControls(layout, code, f);
    SetOutputSwitchControls(layout, code, f);
    SetFsyncControls(layout, board, f);
    SetDataControls(layout, code, f);
    SetInputRangeControls(layout, code, f);
    SetDphyControls(layout, board, f);
    SetCkinControls(layout, code, f);
    SetOutputFormatControls(layout, code, f);
    Enable(layout, { ADV_I2C_DELAY }, false);
    Enable(layout, { ADV_INPUT_RANGE }, IsInBoardSet(INPUT_RANGE_BOARDS, code));
    return layout;
}

// Writes the selections back into the record's tags, using the encodings that the Set functions
// above decode. The frame-sync fields and the clock word stay untouched.
void ApplyAdvancedSelections(int code, const CAdvancedSelections& s, CAdvancedFields* f)
{
    f->tag36 = I2cFrequencyCode(s.i2cFrequency);
    // A selection of -1 becomes 0xFF through the cast. The same holds for tags 35, 39 and 41, and
    // for tag 38 outside VCID_TAG_BOARDS.
    f->tag37 = (unsigned char)s.i2cDelay;
    f->tag35 = (unsigned char)s.sw1Function;

    const int r = s.inputRange;
    if (IsInBoardSet(RANGE_PAIR_BOARDS, code)) {
        static const unsigned char kRange[4] = { 0x00, 0x01, 0x10, 0x11 };
        const unsigned char range = (r >= 0 && r <= 3) ? kRange[r] : 0x00;
        // The tag is built anew from range and format, leaving bits 2-3 at 0. Range entry 3 with
        // format 2 gives 0x11 | 0x80 = 0x91. A format of -1 sets both upper bits, which are shown
        // as RGB when read again.
        f->tag34 = (unsigned char)(range | ((unsigned)s.outputFormat << 6));
    } else if (IsInBoardSet(WIDE_RANGE_TAG_BOARDS, code)) {
        // Keeps the low four bits and stores the position in bits 4-6. No selection becomes 7,
        // which has no entry when read back.
        f->tag34 = (unsigned char)((f->tag34 & 0x0F) | ((r & 7) << 4));
    } else {
        f->tag34 = (unsigned char)((f->tag34 & 0x0F) | ((r & 3) << 4));
    }

    // Entry 0 is "Auto" and, like no selection, is stored as 0. Entry 3, "VCID=2", becomes 2 |
    // 0x10 = 0x12.
    if (IsInBoardSet(VCID_TAG_BOARDS, code))
        f->tag38 = s.dphy < 1 ? 0 : (unsigned char)((s.dphy - 1) | 0x10);
    else
        f->tag38 = (unsigned char)s.dphy;

    int raw;
    // These boards store 15 whatever is selected. On the others, entries 0 to 8 are stored as they
    // are, while "Disable" and no selection become 15, so a tag of 0x05 turns into 0xF5.
    if (IsInBoardSet(KRB06_DSI_BOARDS, code))
        raw = 15;
    else
        raw = (s.raw >= 0 && s.raw <= 8) ? s.raw : 15;
    f->tag19 = (unsigned char)((f->tag19 & 0x0F) | (raw << 4));

    f->tag39 = (unsigned char)s.outputSwitch;
    f->tag41 = (unsigned char)s.embeddedData;
}

// The board updater's older form: one set of lists for every board.
CSettingDialogLayout BuildUpdaterAdvancedLayout(const CAdvancedBoard& board, const CAdvancedFields* f)
{
    CSettingDialogLayout layout;
    layout.newDecimationMode = false;
    int frequency = 0, delay = 0, sw1 = 0, range = 0, dphy = 0, raw = 0;
    if (f) {
        // A code other than the two tested ones shows as "100kHz".
        frequency = f->tag36 == kUpdaterCode400kHz ? 2 : f->tag36 == kUpdaterCode200kHz ? 1 : 0;
        delay = f->tag37;
        sw1 = f->tag35;
        range = f->tag34 >> 4;
        // Without "MIPI" in the model name the tag is ignored and the list is disabled, but only
        // when there is a record; with f NULL no state is set for this list.
        if (board.modelName.find("MIPI") != std::string::npos)
            dphy = f->tag38 == 0xFF ? 0 : f->tag38;
        else
            layout.enabled[ADV_DPHY] = false;
        // 15 shows as "Thru". The values 4 to 14 lie beyond the four entries and leave no
        // selection.
        raw = (f->tag19 >> 4) == 15 ? 0 : f->tag19 >> 4;
    }
    SetList(layout, ADV_I2C_FREQUENCY, { "100kHz", "200kHz", "400kHz" }, frequency);
    SetList(layout, ADV_I2C_DELAY, { "N/A" }, delay);
    SetList(layout, ADV_SW1_FUNCTION, { "Reset Pin", "Disabled", "Reset->Init", "Init Setting" }, sw1);
    SetList(layout, ADV_INPUT_RANGE, { "HDTV Limited", "HDTV Full" }, range);
    SetList(layout, ADV_DPHY, { "Normal", "Continuous Clock", "No Change", "Long Term HS" }, dphy);
    SetList(layout, ADV_RAW, { "Thru", "Raw8 -> YUV Mono", "Raw10 -> YUV Mono", "Raw12 -> YUV Mono" }, raw);
    layout.enabled[ADV_I2C_DELAY] = false;
    // Only board code 0 can change the input range.
    layout.enabled[ADV_INPUT_RANGE] = board.boardCode == 0;
    return layout;
}

void ApplyUpdaterAdvancedSelections(const CAdvancedSelections& s, CAdvancedFields* f)
{
    // No selection is stored as the 100kHz code, like the first entry.
    f->tag36 = s.i2cFrequency == 2 ? kUpdaterCode400kHz : s.i2cFrequency == 1 ? kUpdaterCode200kHz : kUpdaterCode100kHz;
    f->tag37 = (unsigned char)s.i2cDelay;
    f->tag35 = (unsigned char)s.sw1Function;
    f->tag34 = UpperBits(f->tag34, s.inputRange);
    f->tag38 = (unsigned char)s.dphy;
    // No selection stores 15 in the upper bits, which BuildUpdaterAdvancedLayout shows as "Thru";
    // choosing "Thru" itself stores 0.
    f->tag19 = UpperBits(f->tag19, s.raw);
}
