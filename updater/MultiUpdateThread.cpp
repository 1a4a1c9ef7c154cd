// MultiUpdateThread.cpp - the multi-area update worker.
#include "MultiUpdateThread.h"

#include "BoardIdentity.h"
#include "BoardTable.h"
#include "ImageFile.h"
#include "MultiImage.h"
#include "MultiImageRefusal.h"
#include "MultiUpdateRules.h"
#include "ReadBack.h"
#include "UpdateAreas.h"
#include "UpdaterResource.h"

#include <afxdlgs.h>

#include <vector>

// Takes one multi-area image from file choice to a verified board on a worker thread. Start stores
// the lent device, the debug flag and the owner's window handle before the thread exists;
// ThreadProc then runs RunMultiUpdate once, and Post tells the owner each state. Nothing is
// written until the file, its start address and its size have passed and the user has confirmed.
// The write and the read-back must get the same start, debug and region flags, since these decide
// how the image is split. The listener turns the device's progress calls into the same posts.
static_assert(MULTI_REFUSE_INVALID_OFFSET == IDS_ERR_INVALID_OFFSET && MULTI_REFUSE_EMPTY_FILE == IDS_ERR_EMPTY_IMAGE &&
                  MULTI_REFUSE_TOO_SMALL == IDS_ERR_IMAGE_TOO_SMALL &&
                  MULTI_REFUSE_TOO_LARGE == IDS_ERR_IMAGE_TOO_LARGE,
              "the refusals are the string table's texts");

namespace {

const char kMultiFilter[] = "Update File (*.bin,*.multi,*.rmulti)|*.bin;*.multi;*.rmulti|";

// The states of a transfer: opened, and (FX10) the flash part done.
class CStepListener : public CMultiImageListener {
public:
    // Post is private, but its address is taken inside CThreadClass, so the listener can call it
    // without being a friend.
    CStepListener(CThreadClass* owner, void (CThreadClass::*post)(int), int opened, int flashDone)
        : m_owner(owner), m_post(post), m_opened(opened), m_flashDone(flashDone)
    {}
    void Opened() override { (m_owner->*m_post)(m_opened); }
    void PartDone(size_t index, const MultiImagePart&) override
    {
        // Only the first part on an FX10 board changes the state. A write there posts 1 when
        // opened and 2 after part 0; other boards stay at 1 until the read-back posts 3.
        if (index == 0 && IsInBoardSet(FX10_BOARDS, g_boardType))
            (m_owner->*m_post)(m_flashDone);
    }

private:
    CThreadClass* m_owner;
    void (CThreadClass::*m_post)(int);
    int m_opened;
    int m_flashDone;
};

// Whether every flash part of the split ends within the board's flash.
bool FitsFlash(unsigned length, unsigned start, bool debug, unsigned flags)
{
    const std::vector<MultiImagePart> parts = SplitMultiImage(length, start, debug, flags);
    // Without this test the loop below would find no misfit in an empty split and report that it
    // fits.
    if (parts.empty())
        return false;
    const unsigned end = FlashEnd(g_boardType);
    // The address is tested first, so end - part.address cannot wrap below zero; address + length
    // could overflow instead. With an end of 0x100000, a part at 0xF0000 may be at most 0x10000
    // bytes long.
    for (const MultiImagePart& part : parts)
        if (part.selector == SELECTOR_FLASH && (part.address >= end || part.length > end - part.address))
            return false;
    return true;
}

}  // namespace

CThreadClass::CThreadClass() : m_state(MULTI_STATE_STARTED), m_device(NULL), m_debug(false), m_owner(NULL) {}

CThreadClass::~CThreadClass()
{
    // The thread works through this object's members, so it must have ended before they are
    // destroyed.
    Stop();
}

bool CThreadClass::Start(CWnd* owner, CKrxUsbControl* device, bool debug)
{
    // A held thread may still be reading the members set below, so they are not replaced until it
    // has been joined.
    if (m_info.IsHeld() || !owner || !device)
        return false;
    m_device = device;
    m_debug = debug;
    // The thread gets the plain handle because MFC keeps its CWnd maps per thread.
    m_owner = owner->m_hWnd;
    return m_info.Start(&CThreadClass::ThreadProc, this, owner);
}

bool CThreadClass::Stop()
{
    return m_info.Join();
}

void CThreadClass::Post(int state)
{
    // The message is posted, not sent: an owner that joins the thread in its handler would
    // otherwise wait for a thread that waits for that handler. The cast through INT_PTR keeps -1
    // negative at pointer width.
    m_state = state;
    ::PostMessageA(m_owner, m_info.Message(), (WPARAM)(INT_PTR)state, 0);
}

UINT CThreadClass::ThreadProc(LPVOID param)
{
    CThreadClass* self = static_cast<CThreadClass*>(param);
    self->Post(MULTI_STATE_STARTED);
    ::Sleep(100);
    self->RunMultiUpdate();
    // The final state was posted before this line, so an owner handling it should join with Stop
    // rather than rely on IsRunning.
    self->m_info.ClearRunning();
    return 0;
}

unsigned CThreadClass::AskRegionFlags(const CString& path)
{
    unsigned char version[10] = { 0 };
    if (!m_device->GetVersionInfo(sizeof(version), version))
        return 0;  // without the board's versions nothing is compared
    // Zero flags do not stop the update; they only mean that no updater region was chosen. That is
    // the result for boards outside the set and for file names without both versions.
    int nameFpga = 0, nameFirmware = 0;
    if (!IsInBoardSet(UPDATER_REGION_BOARDS, g_boardType) ||
        !ReadNameVersions(UpdateFileName((LPCSTR)path), &nameFpga, &nameFirmware))
        return 0;
    const RegionPrompts prompts =
        DecideRegionPrompts(BoardFpgaVersion(version), BoardFirmwareVersion(version), nameFpga, nameFirmware);
    if (prompts.oldUpdaterNotice)
        AfxMessageBox(IDS_MSG_OLD_UPDATER, MB_OK);
    // A question that is not asked counts as answered no.
    bool fpgaYes = false;
    bool firmwareYes = false;
    if (prompts.askFpgaRegion)
        fpgaYes = AfxMessageBox(IDS_ASK_FPGA_REGION, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    if (prompts.askFirmwareRegion)
        firmwareYes = AfxMessageBox(IDS_ASK_FW_REGION, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    return RegionFlagsFromAnswers(prompts, fpgaYes, firmwareYes);
}

void CThreadClass::RunMultiUpdate()
{
    CFileDialog dialog(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST,
                       kMultiFilter);
    dialog.m_ofn.lpstrTitle = "Open File";
    if (dialog.DoModal() != IDOK) {
        m_device->Close();
        Post(MULTI_STATE_NOTHING_WRITTEN);
        return;
    }
    const CString path = dialog.GetPathName();
    const unsigned flags = AskRegionFlags(path);

    unsigned start = 0;
    const bool rmulti = IsRmultiExtension(UpdateFileExtension((LPCSTR)path));
    // Only an rmulti name carries a start address; other files start at 0. The length is given as
    // 0 because the file has not been read yet; FitsFlash checks the real length later.
    if (rmulti &&
        (!ParseRmultiAddress((LPCSTR)path, &start) || !IsValidStartAddress(start, 0, FlashEnd(g_boardType)))) {
        AfxMessageBox(IDS_ERR_INVALID_OFFSET, MB_OK);
        Post(MULTI_STATE_NOTHING_WRITTEN);
        return;
    }

    std::vector<unsigned char> image;
    const ImageFileResult read = ReadImageFile(path, image);
    // Empty and too large files pass this point on purpose: MultiImageRefusal picks their message
    // from the sizes below.
    if (read == IMAGE_FILE_NOT_OPENED || read == IMAGE_FILE_UNREADABLE) {
        AfxMessageBox(read == IMAGE_FILE_NOT_OPENED ? IDS_MSG_FILE_OPEN : IDS_MSG_FILE_READ, MB_OK);
        Post(MULTI_STATE_NOTHING_WRITTEN);
        return;
    }
    const unsigned length = (unsigned)image.size();
    MultiImageSize size;
    // A file too large to read is larger than any board's flash.
    size.length = read == IMAGE_FILE_TOO_LARGE ? IMAGE_FILE_MAX_SIZE + 1ull : length;
    // A file that was not read in full is never split, and hasParts is set so that it is not
    // refused for lacking parts.
    size.hasParts = read != IMAGE_FILE_OK || !SplitMultiImage(length, start, m_debug, flags).empty();
    size.start = start;
    size.flashEnd = FlashEnd(g_boardType);
    size.fitsFlash = read == IMAGE_FILE_OK && FitsFlash(length, start, m_debug, flags);
    const unsigned refusal = MultiImageRefusal(size);
    if (refusal != 0) {
        // The refusal number is itself a string id, which the static_assert at the top guarantees.
        AfxMessageBox(refusal, MB_OK);
        Post(MULTI_STATE_NOTHING_WRITTEN);
        return;
    }

    if (AfxMessageBox(IDS_MSG_UPDATE_CONFIRM, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        m_device->Close();
        Post(MULTI_STATE_NOTHING_WRITTEN);
        return;
    }

    // From here on the board may have changed, so failures post FAILED instead of NOTHING_WRITTEN.
    if (!WriteMultiImage(image.data(), length, start, flags)) {
        Post(MULTI_STATE_FAILED);
        return;
    }
    std::vector<unsigned char> readBack;
    // The order matters: the buffer must be ready before data() is taken, and the compare runs
    // only on a completed read. A result of 0 means no difference.
    if (!PrepareReadBack(image, readBack) || !ReadMultiImage(readBack.data(), length, start, flags) ||
        VerifyMultiImage(image.data(), readBack.data(), length, m_debug, flags, NULL) != 0) {
        Post(MULTI_STATE_FAILED);
        return;
    }
    // Written and verified: the image is on the board whatever the release gives.
    m_device->Close();
    Post(MULTI_STATE_DONE);
}

bool CThreadClass::WriteMultiImage(const unsigned char* image, unsigned length, unsigned start, unsigned flags)
{
    CStepListener listener(this, &CThreadClass::Post, MULTI_STATE_WRITING_FLASH, MULTI_STATE_WRITING_ROM);
    return m_device->WriteMultiImage((int)length, image, start, m_debug, flags, &listener);
}

bool CThreadClass::ReadMultiImage(unsigned char* buffer, unsigned length, unsigned start, unsigned flags)
{
    CStepListener listener(this, &CThreadClass::Post, MULTI_STATE_READING_FLASH, MULTI_STATE_READING_ROM);
    return m_device->ReadMultiImage((int)length, buffer, start, m_debug, flags, &listener);
}
