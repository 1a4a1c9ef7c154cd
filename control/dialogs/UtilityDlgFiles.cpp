// UtilityDlgFiles.cpp - the utility dialog's files: SPI-ROM dumps to ".multi"
// files and the compare of EDID and timing files with the stored blocks.
#include "UtilityDlg.h"

#include "BoardIdentity.h"
#include "EdidReport.h"
#include "RememberedFile.h"
#include "TimingFile.h"

#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

bool EndsWithNoCase(const CString& text, LPCSTR tail)
{
    const int n = (int)strlen(tail);
    return text.GetLength() >= n && lstrcmpiA((LPCSTR)text + text.GetLength() - n, tail) == 0;
}

// Writes the whole image; false when the file cannot be created (*created
// false) or a write fails.
bool WriteImage(LPCSTR path, const std::vector<unsigned char>& image, bool* created)
{
    FILE* file = fopen(path, "wb");
    *created = file != NULL;
    if (!file)
        return false;
    const bool written = fwrite(image.data(), 1, image.size(), file) == image.size();
    return fclose(file) == 0 && written;
}

}  // namespace

void CUtilityDlg::OnSaveAllSpiRom()
{
    SaveSpiRom(DumpAllSpiRom);
}

void CUtilityDlg::OnSaveBootAreaSpiRom()
{
    SaveSpiRom(DumpBootAreaSpiRom);
}

// The dump is read whole first; the file is written only after every read
// succeeded, so a failed read leaves an existing file as it was.
void CUtilityDlg::SaveSpiRom(SpiRomDumpKind kind)
{
    if (!m_pUsb)
        return;
    UpdateData(TRUE);
    CString path;
    if (!ChooseRememberedFile(this, FALSE, "DumpFileName", OFN_OVERWRITEPROMPT, "Multi Update File(*.multi)|*.multi||",
                              &path))
        return;

    SpiRomDumpPlan plan;
    if (!BuildSpiRomDumpPlan(g_boardType, kind, &plan)) {
        MessageBox(kSpiRomReadError, "Error", MB_OK);
        return;
    }
    const char* error = NULL;
    std::vector<unsigned char> image;
    {
        CWaitCursor wait;
        image.assign(plan.fileSize, kErasedByte);
        for (const SpiRomRead& read : plan.reads) {
            if (!m_pUsb->ReadBootMemory(read.selector, read.address, (int)read.length,
                                        image.data() + read.fileOffset)) {
                error = read.errorText;
                break;
            }
        }
        bool created = true;
        if (!error && !WriteImage(path, image, &created))
            error = created ? "File can't write" : "File can't open";
    }
    if (error)
        MessageBox(error, "Error", MB_OK);
    else
        MessageBox(SpiRomDumpDoneText(kind), "KRDCtl", MB_OK);
}

void CUtilityDlg::OnCompareTo()
{
    CString path;
    if (!ChooseRememberedFile(this, TRUE, "CompareFileName", OFN_FILEMUSTEXIST,
                              "Supported File|*.bin;*.edid;*.krt|EDID File (*.bin; *.edid)|*.bin;*.edid|KRT File "
                              "(*.krt)|*.krt|ALL File (*.*)|*.*||",
                              &path))
        return;
    if (!m_pSetting)
        return;

    bool same = false;
    if (EndsWithNoCase(path, ".krt")) {
        // Rebuilt on a copy of the stored block, so its other flag bits and
        // reserved bytes take part as they are.
        unsigned char block[CKRBSetting::kTimingBytes];
        memcpy(block, m_pSetting->m_timing, sizeof(block));
        const int result = BuildTimingBlockFromFile(this, path, block);
        if (result == 255)
            MessageBox("Error: Invalid KRT file.", "Error", MB_OK);
        if (result != 0)
            return;
        same = memcmp(block, m_pSetting->m_timing, sizeof(block)) == 0;
    } else {
        unsigned char edid[kEdidBytes];
        const EdidFileResult read = ReadEdidFile(path, edid);
        if (read != EdidFileOk) {
            MessageBox(read == EdidFileCannotOpen ? "File can't open" : "Error: Invalid EDID file.", "Error", MB_OK);
            return;
        }
        same = memcmp(edid, m_pSetting->m_edid, sizeof(edid)) == 0;
    }
    MessageBox(same ? "The selected file matches to the stored data."
                    : "The selected file does NOT match to the stored data.",
               "Compare", MB_OK);
}
