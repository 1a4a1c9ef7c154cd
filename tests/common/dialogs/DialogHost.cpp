// DialogHost.cpp - a small framework program that shows one of the shared
// dialogs, for the UI tests to drive from outside. Its exit code reports what
// the dialog returned.
//   msg <textId>             CMsgDialog::ShowMessage; exit = modal result
//   selboard [names...]      CSelBoardDlg; exit = result * 100 + selection + 1
//   msgbox <text>            AfxMessageBox with Yes/No; exit = the answer
//   filedlg <out>            open-file dialog; writes the chosen path to <out>; exit = result
//   copydata                 a dialog answering WM_COPYDATA with dwData + 1; exit = modal result
//   clip W H E X0 WIDTH Y0 HEIGHT
//                            CClippingSettingDlg on that rectangle with the detected size W x H;
//                            writes "E X0 WIDTH Y0 HEIGHT" to chosen.txt; exit = modal result
//   clip2 W H                CClippingSettingDlg2 on two default rectangles; writes both
//                            (main line, sub line) to chosen.txt; exit = modal result
#include <afxwin.h>
#include <afxdlgs.h>
#include "ClippingSettingDlg.h"
#include "MsgDialog.h"
#include "SelBoardDlg.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitWords(const char* line)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*p == '\0')
                break;
        } else {
            word += *p;
        }
    }
    return words;
}

// The message dialog's template, answering requests from other programs.
class CCopyDataDialog : public CMsgDialog {
protected:
    LRESULT OnCopyData(WPARAM, LPARAM lParam)
    {
        const COPYDATASTRUCT* data = (const COPYDATASTRUCT*)lParam;
        return data ? (LRESULT)(data->dwData + 1) : 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCopyDataDialog, CMsgDialog)
ON_MESSAGE(WM_COPYDATA, &CCopyDataDialog::OnCopyData)
END_MESSAGE_MAP()

// "enabled x0 width y0 height", one line per rectangle.
void WriteRects(std::initializer_list<ClipRect> rects)
{
    FILE* out = fopen("chosen.txt", "wb");
    if (!out)
        return;
    for (const ClipRect& r : rects)
        fprintf(out, "%d %d %d %d %d\n", r.enabled, r.x0, r.width, r.y0, r.height);
    fclose(out);
}

class CDialogHostApp : public CWinApp {
public:
    int m_exitCode = 0;

    BOOL InitInstance() override
    {
        std::vector<std::string> words = SplitWords(m_lpCmdLine);
        std::string mode = words.empty() ? "" : words[0];
        if (mode == "msg" && words.size() >= 2) {
            CMsgDialog dlg;
            m_exitCode = (int)dlg.ShowMessage(atoi(words[1].c_str()));
        } else if (mode == "selboard") {
            CSelBoardDlg dlg;
            for (size_t i = 1; i < words.size(); ++i)
                dlg.AddName(words[i].c_str());
            INT_PTR result = dlg.DoModal();
            m_exitCode = (int)result * 100 + dlg.m_selection + 1;
        } else if (mode == "msgbox" && words.size() >= 2) {
            m_exitCode = AfxMessageBox(words[1].c_str(), MB_YESNO | MB_ICONQUESTION);
        } else if (mode == "filedlg" && words.size() >= 2) {
            CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY, "Setting File (*.txt)|*.txt|All Files (*.*)|*.*||");
            m_exitCode = (int)dlg.DoModal();
            if (m_exitCode == IDOK) {
                FILE* out = fopen(words[1].c_str(), "wb");
                if (out) {
                    fputs(dlg.GetPathName(), out);
                    fclose(out);
                }
            }
        } else if (mode == "clip" && words.size() >= 8) {
            ClipRect rect = { atoi(words[4].c_str()), atoi(words[5].c_str()), atoi(words[6].c_str()),
                              atoi(words[7].c_str()), atoi(words[3].c_str()) };
            CClippingSettingDlg dlg;
            dlg.m_pRect = &rect;
            dlg.m_detectedWidth = atoi(words[1].c_str());
            dlg.m_detectedHeight = atoi(words[2].c_str());
            m_exitCode = (int)dlg.DoModal();
            WriteRects({ rect });
        } else if (mode == "clip2" && words.size() >= 3) {
            ClipRect main = { 0, 8191, 0, 8191, 0 };
            ClipRect sub = main;
            CClippingSettingDlg2 dlg;
            dlg.m_pMain = &main;
            dlg.m_pSub = &sub;
            dlg.m_detectedWidth = atoi(words[1].c_str());
            dlg.m_detectedHeight = atoi(words[2].c_str());
            m_exitCode = (int)dlg.DoModal();
            WriteRects({ main, sub });
        } else if (mode == "copydata") {
            CCopyDataDialog dlg;
            m_exitCode = (int)dlg.ShowMessage(12001);
        } else {
            m_exitCode = 255;
        }
        return FALSE;
    }

    int ExitInstance() override { return m_exitCode; }
};

CDialogHostApp theApp;

}  // namespace
