// BoardStartup.cpp - enumeration, selection, board code and USB text.
#include "BoardStartup.h"

#include "AppVariant.h"
#include "BoardIdentity.h"
#include "BoardTable.h"
#include "GetUSBVersion.h"
#include "SelBoardDlg.h"

namespace {

// The board-letter registers; byte 3 of each holds one letter.
const unsigned REG_BOARD_LETTERS = 0x80000D0;
const unsigned REG_SUB_FLAG = 0xFE0008;

}  // namespace

// Indexes count up from 0 for driver type 0 until one does not open, then again from 0 for type 1,
// where the next failure ends the search. Two boards of type 0 and one of type 1 give the entries
// 0, 1 and 0x100. Both vectors grow together, so entry n belongs to text n. Afterwards usb still
// points at the last index tried, so ChooseBoard has to select a board before further use.
void EnumerateBoards(CKrxUsbControl& usb, std::vector<int>& entries, std::vector<CString>& texts)
{
    int driverType = 0;
    int index = 0;
    while (entries.size() < kMaxListedBoards) {
        usb.m_boardIndex = index;
        usb.m_driverType = driverType;
        if (!usb.Open()) {
            // No release here: a busy board's hold belongs to another process.
            if (driverType == 1)
                break;
            driverType = 1;
            index = 0;
            continue;
        }
        usb.Close();
        entries.push_back(index | (driverType << 8));
        // The entry is already in the list, so its position is the size less one and the numbering
        // shown starts at 0.
        texts.push_back(BoardListText(usb, (int)entries.size() - 1));
        ++index;
    }
}

CString BoardListText(CKrxUsbControl& usb, int position)
{
    unsigned char version[4] = { 0, 0, 0, 0 };
    char text[64];
    if (!usb.GetVersionInfo(4, version)) {
        _snprintf(text, sizeof(text), "%d: Unknown board", position);
    } else {
        if (AppVariant::kNamingReadsIdRegisters)
            ReadFirstBoardLetters(usb, version);
        _snprintf(text, sizeof(text), "%d: %s", position, (LPCSTR)BoardNameWithId(usb, NULL));
    }
    // _snprintf writes no terminating zero when it has to cut the text, so the last byte is set by
    // hand.
    text[sizeof(text) - 1] = '\0';
    return CString(text);
}

CString BoardNameWithId(CKrxUsbControl& usb, char* modelName)
{
    char name[64] = "";
    int number = 0;
    usb.GetBoardInfo(name, &number);
    name[sizeof(name) - 1] = '\0';
    if (modelName)
        lstrcpynA(modelName, name, sizeof(name));
    if (AppVariant::kNamingReadsIdRegisters) {
        // The sub-flag register, read as the library's identification reads
        // it; its value is not needed here.
        unsigned char subFlag[4] = { 0, 0, 0, 0 };
        (void)usb.Read(SLAVE_FPGA, REG_SUB_FLAG, subFlag, sizeof(subFlag), 0, 0);  // value unused
    }
    // A number outside 1 to 99 is not shown: 7 gives the name followed by [ID=7], while 0 or 100
    // gives the name alone.
    if (number < 1 || number > 99)
        return CString(name);
    char withId[64];
    _snprintf(withId, sizeof(withId), "%s [ID=%d]", name, number);
    withId[sizeof(withId) - 1] = '\0';
    return CString(withId);
}

void ReadFirstBoardLetters(CKrxUsbControl& usb, const unsigned char* version)
{
    // Version bytes 1 and 2 decide: 1 and 0 return here, while 2 and 0 or 1 and 1 go on to the
    // reads.
    if (version[1] < 2 && version[2] == 0)
        return;
    unsigned char letter[4] = { 0, 0, 0, 0 };
    // Nothing is shown or kept from these reads: a refusal misleads no one.
    (void)usb.Read(SLAVE_FPGA, REG_BOARD_LETTERS, letter, sizeof(letter), 0, 0);
    (void)usb.Read(SLAVE_FPGA, REG_BOARD_LETTERS + 4, letter, sizeof(letter), 0, 0);
}

void ChooseBoard(CKrxUsbControl& usb, const std::vector<int>& entries, const std::vector<CString>& texts, bool offer)
{
    size_t selected = 0;
    if (offer && entries.size() >= 2) {
        CSelBoardDlg select;
        for (const CString& text : texts)
            select.AddName(text);
        // A selection outside the list counts like a cancelled dialog and leaves the first board
        // chosen.
        if (select.DoModal() == IDOK && select.m_selection >= 0 && (size_t)select.m_selection < entries.size())
            selected = (size_t)select.m_selection;
    }
    // With no board found the entry is 0, which selects index 0 of driver type 0.
    const int entry = entries.empty() ? 0 : entries[selected];
    // Undoes the packing done by EnumerateBoards: 0x102 becomes index 2 of driver type 1.
    usb.m_boardIndex = entry & 0xFF;
    usb.m_driverType = (entry >> 8) & 0xFF;
    ::Sleep(100);
}

bool ReadBoardCode(CKrxUsbControl& usb)
{
    int code = 0;
    unsigned char revision[8] = { 0 };
    unsigned char letters[4] = { 0 };
    usb.GetRevision(&code, revision, letters);
    // For codes other than -1 only g_boardType is set here; g_boardName keeps what it held.
    g_boardType = code;
    if (code != -1)
        return false;
    g_boardType = 20;
    lstrcpynA(g_boardName, "Unknown board", sizeof(g_boardName));
    return true;
}

CString UsbSpeedText(CKrxUsbControl& usb, size_t boardCount, HWND owner, LPCSTR appName)
{
    const char* blank = AppVariant::kUsbTextBlank ? " " : "";
    CString text;
    // Boards of this set tell their link speed through a controller register, so the USB tree is
    // not searched and no warning box appears. A failed read and an unlisted speed code both give
    // the unknown-link text.
    if (IsInBoardSet(FX10_BOARDS, g_boardType)) {
        unsigned char reg[4] = { 0, 0, 0, 0 };
        const bool ok = usb.Read(SLAVE_CONTROLLER, 0x14, reg, 4, 0, 0);
        if (ok && reg[3] == 5)
            text.Format("%s(USB3.2 Gen 2)", blank);
        else if (ok && reg[3] == 3)
            text.Format("%s(USB3.2 Gen 1)", blank);
        else
            text = AppVariant::kFx10UnknownLinkText;
        return text;
    }
    CGetUSBVersion usbVersion;
    // The result holds the major version above bit 7 and the minor version in the low byte, so
    // 0x200 becomes USB2.0. Below 0x300 the warning is shown for any number of boards, but a speed
    // is named only when there is exactly one.
    const int r = usbVersion.GetVersion(IsInBoardSet(USB_OUTPUT_BOARDS, g_boardType) ? 2 : 1);
    if (r == 0x300) {
        text.Format("(USB%d.%d)", 3, 0);
    } else if (r < 0x300) {
        ::MessageBoxA(owner,
                      "Warning: Some boards are connected via USB 2.0. \nPlease check your cable and PC connection.",
                      appName, MB_OK);
        // -1 (no board found in the USB tree) and -2 (the tree could not be
        // walked) are no speed: the title then names none.
        if (boardCount == 1 && r >= 0)
            text.Format("%s(USB%d.%d)", blank, r >> 8, r & 0xFF);
    } else {
        text.Format("%s(USB?.?)", blank);
        ::MessageBoxA(owner, "Warning: Software could not get USB Version.", appName, MB_OK);
    }
    return text;
}
