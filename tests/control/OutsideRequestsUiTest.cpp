// KRDCtl and other programs: register writes asked for with WM_COPYDATA (sent
// by the krcopydata program, as a capture program sends them), the plug-in
// "Plugin.dll" and the capture program started from the debug button.
#include "KRDCtlUiFixture.h"
#include "ProcessRunner.h"

#include <fstream>
#include <string>
#include <vector>

using namespace uidriver;

namespace {

const char* kBoardWithCamera = "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super i2c=0x50\n";

// One request through the sender; its answer as printed, or how it failed.
std::string Send(unsigned long kind, const std::string& hex)
{
    std::string output;
    const int code =
        RunProgram("\"" + SimFolder() + "krcopydata.exe\" " + std::to_string(kind) + " " + hex, &output, kUiWaitMs);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return code == 0 ? output : "exit " + std::to_string(code);
}

// The I2C commands of the wire log (start-up reads left out).
std::vector<std::string> I2cCommands(const std::string& log)
{
    std::vector<std::string> commands;
    for (const std::string& line : OutCommands(log))
        if (line.compare(0, 3, "00 ") == 0 || line.compare(0, 3, "01 ") == 0)
            commands.push_back(line);
    return commands;
}

// Answers boxes of the process until one with the caption shows; USB 2.0
// warnings on the way are answered.
bool WaitForBox(DWORD processId, const std::string& caption, MessageBoxInfo& box)
{
    const DWORD deadline = GetTickCount() + kUiWaitMs;
    while (GetTickCount() < deadline) {
        if (!WaitForMessageBox(processId, 200, box))
            continue;
        if (box.caption == caption)
            return true;
        if (box.text.find("Warning: Some boards") == 0)
            AnswerMessageBox(box, IDOK);
    }
    return false;
}

}  // namespace

TEST_F(KRDCtlUi, RequestsFromOtherProgramsWriteRegisters)
{
    StartBoards(kBoardWithCamera);
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    const std::string tooLong = "005010" + std::string(30 * 2, '1');  // 33 bytes: more than the request area
    struct Case {
        unsigned long kind;
        std::string hex;
        std::string answer;
        std::vector<std::string> commands;
        // clang-format off
    } cases[] = {
        {103, "005010AABBCC", "0", {"01 A0 10 AA BB CC"}},
        {103, "005010", "-2", {}},
        {103, tooLong, "-2", {}},
        {103, "008010AA", "-2", {}},
        {103, "002210AA", "-1", {"01 44 10 AA"}},  // nothing answers at 0x22
        {104, "00500320112202303300", "0", {"01 A0 20 11 22", "01 A0 30 33"}},
        {104, "0050032011", "-2", {}},
        {77, "005010AA", "0", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClearLog();
        EXPECT_EQ(c.answer, Send(c.kind, c.hex)) << c.kind << " " << c.hex;
        EXPECT_EQ(c.commands, OutCommands(Log())) << c.kind << " " << c.hex;
    }
    EXPECT_EQ("ok\nAA BB CC\n", m_host.Command("read board0 i2c:0x50 0x10 3"));
    // A line "A" for every request, a line for every record of a list.
    EXPECT_EQ("A\r\nA\r\nA\r\nA\r\nA\r\nA\r\n20, 11\r\n30, 33\r\nA\r\nA\r\n", GetItemText(main, 1009));

    // A write to the FPGA or controller registers that the board refuses
    // (status 2) fails the request as an I2C write does.
    struct Refused {
        const char* opcode;
        const char* hex;
        const char* command;
        // clang-format off
    } refused[] = {
        {"0x08", "000810AABBCCDD", "08 99 00 00 00 10 00 00 04 AA BB CC DD"},
        {"0x0A", "000000AABB", "0A 99 00 00 00 00 00 00 02 AA BB"},
    };
    // clang-format on
    for (const Refused& r : refused) {
        EXPECT_EQ("0", Send(103, r.hex)) << r.hex;
        ASSERT_EQ("ok", m_host.Command(std::string("fault board0 status ") + r.opcode + " 0x02"));
        ClearLog();
        EXPECT_EQ("-1", Send(103, r.hex)) << r.hex;
        EXPECT_EQ(std::vector<std::string>{ r.command }, OutCommands(Log())) << r.hex;
        m_host.Command("fault board0 clear");
    }

    // Another program holds the board (opened, never closed): refused without
    // reaching it, and that hold stays until the program lets go.
    const std::string probe = "\"" + SimFolder() + "krprobe.exe\" ";
    std::string output;
    ASSERT_EQ(0, RunProgram(probe + "OpenEx 2 0 0", &output, kUiWaitMs)) << output;
    ClearLog();
    EXPECT_EQ("-1", Send(103, "005010DD"));
    EXPECT_EQ("-1", Send(103, "005010DD"));
    EXPECT_EQ(std::vector<std::string>(), OutCommands(Log()));
    ASSERT_EQ(0, RunProgram(probe + "Close 2", &output, kUiWaitMs)) << output;
    EXPECT_EQ("0", Send(103, "005010DD"));
    EXPECT_EQ((std::vector<std::string>{ "01 A0 10 DD" }), OutCommands(Log()));
    Close(main);
}

TEST_F(KRDCtlUi, RequestsDuringASettingFileRunAnswerBusy)
{
    StartBoards(kBoardWithCamera);
    // The run holds the board while its error box is up.
    const std::string file = m_dir + "\\held.txt";
    WriteTextFile(file, "10 01\r\nSLAVE 22\r\nREAD 10 1\r\n");
    WriteIni("SlaveAddress=50\r\n");
    const std::vector<std::string> runCommands = { "01 A0 10 01", "00 44 10 01" };

    // Interactively, behind the waiting dialog.
    Launch("");
    HWND main = MainWindow();
    ASSERT_TRUE(main);
    ClearLog();
    ASSERT_TRUE(StartSettingFileRun(main, file));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForBox(m_process.dwProcessId, "I2C Read Error", box));
    // Refused, and the run's hold stays: a second request is refused too.
    EXPECT_EQ("-1", Send(103, "005020AABB"));
    EXPECT_EQ("-1", Send(103, "005020AABB"));
    AnswerMessageBox(box, IDOK);
    // The run ends after its report.
    const DWORD deadline = GetTickCount() + kUiWaitMs;
    while (!IsWindowEnabled(main) && GetTickCount() < deadline)
        if (WaitForMessageBox(m_process.dwProcessId, 100, box))
            AnswerMessageBox(box, IDOK);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(runCommands, I2cCommands(Log()));
    ClearLog();
    EXPECT_EQ("0", Send(103, "005020AABB"));
    EXPECT_EQ((std::vector<std::string>{ "01 A0 20 AA BB" }), OutCommands(Log()));
    Close(main);
    ReleaseProcess();

    // In batch mode, on the UI thread.
    ClearLog();
    Launch("-file " + file);
    ASSERT_TRUE(WaitForBox(m_process.dwProcessId, "I2C Read Error", box));
    EXPECT_EQ("-1", Send(103, "005020CCDD"));
    AnswerMessageBox(box, IDOK);
    EXPECT_EQ(2, WaitExit());
    EXPECT_EQ(runCommands, I2cCommands(Log()));
}

TEST_F(KRDCtlUi, InfoButtonCallsThePluginAndDebugButtonStartsTheCaptureProgram)
{
    StartBoards(kBoardWithCamera);
    // A program folder of its own: the program, the library, the plug-in and
    // the capture program.
    for (const char* name : { "KRDCtl.exe", "KRCTL_API.dll" })
        ASSERT_TRUE(CopyFileA((SimFolder() + name).c_str(), (m_dir + "\\" + name).c_str(), FALSE)) << name;
    ASSERT_TRUE(CopyFileA((SimFolder() + "zelcap_standin.exe").c_str(), (m_dir + "\\ZelCapx64.exe").c_str(), FALSE));
    // The plug-in's ShowDialog is called; one without the export, and a file
    // of that name that is no library, leave the Info button to the
    // information dialog.
    struct Case {
        const char* plugin;  // NULL: a text file
        bool called;
        bool noExport;
        // clang-format off
    } cases[] = {
        {"plugin_show.dll", true,  false},
        {"plugin_none.dll", false, true},
        {NULL,              false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin ? c.plugin : "text file");
        if (c.plugin)
            ASSERT_TRUE(CopyFileA((SimFolder() + c.plugin).c_str(), (m_dir + "\\Plugin.dll").c_str(), FALSE));
        else
            WriteTextFile(m_dir + "\\Plugin.dll", "not a library\r\n");
        Launch("-debug", m_dir + "\\");
        HWND main = MainWindow();
        ASSERT_TRUE(main);
        if (c.called) {
            ClickAndWait(main, 1081);
            std::ifstream file((m_dir + "\\plugin-call.txt").c_str());
            std::string record;
            std::getline(file, record);
            EXPECT_EQ("KRDCtl 1 1 0", record);

            // Started by its bare name: found beside the program.
            ClickAndWait(main, 1133);
            std::string started;
            WaitUntil(
                [&] {
                    std::ifstream marker((m_dir + "\\zelcap-started.txt").c_str());
                    std::getline(marker, started);
                    return !started.empty();
                },
                kUiWaitMs, 100);
            EXPECT_EQ("ZelCapx64.exe", started);
        } else {
            PostMessageA(GetDlgItem(main, 1081), BM_CLICK, 0, 0);
            if (c.noExport) {
                MessageBoxInfo box;
                ASSERT_TRUE(WaitForMessageBox(m_process.dwProcessId, kUiWaitMs, box));
                EXPECT_EQ("Error", box.caption);
                EXPECT_EQ("Can't get function pointer", box.text);
                AnswerMessageBox(box, IDOK);
            }
            // Then the information dialog.
            HWND info = WaitForWindow(m_process.dwProcessId, NULL, "KRD Info", kUiWaitMs);
            ASSERT_TRUE(info);
            CloseByCaption(info);
            EXPECT_TRUE(WaitForWindowGone(info, kUiWaitMs));
        }
        Close(main);
        ReleaseProcess();
    }
}
