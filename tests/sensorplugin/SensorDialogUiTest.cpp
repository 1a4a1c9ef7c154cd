// The "IMX219 Setting" dialog driven as a person uses it, in a capture
// application in miniature (sensorhost.exe) whose fake capture filter has the
// board's extension unit and the sensor behind it. The host writes every
// write that reaches the sensor to a log, read here after each action. One
// host run serves the whole suite, in order.
#include <gtest/gtest.h>

#include "ExtensionPluginModule.h"
#include "Imx219InitWrites.h"
#include "SensorPluginResource.h"
#include "UiDriver.h"
#include "WaitBounds.h"
#include "testing/Launch.h"

#include <stdio.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace uidriver;

namespace {

std::string Line(uint16_t reg, int value)
{
    char text[16];
    snprintf(text, sizeof(text), "%04X=%02X", reg, value & 0xFF);
    return text;
}

// What an initialisation writes, one line each: the mode, pattern off,
// streaming, then the settings with no flips, gains at their defaults and the
// mode's integration time.
std::string InitLines(bool full, int integrationTime)
{
    std::string lines = WritesText(Imx219InitWrites(full));
    for (const std::string& line :
         { std::string("0172=00"), std::string("0157=00"), std::string("0158=01"), std::string("0159=00"),
           Line(0x015A, integrationTime >> 8), Line(0x015B, integrationTime) })
        lines += line + "\n";
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The flip boxes and the pattern list as a person sees them: each box's state
// (0 clear, 1 checked, 2 neither), whether the boxes can be used, and the
// selected pattern (-1: none).
std::string Shown(HWND dialog)
{
    const bool enabled = IsItemEnabled(dialog, IDC_HORIZONTAL_FLIP);
    std::string text = "flips " + std::to_string(GetCheck(dialog, IDC_HORIZONTAL_FLIP)) + "/" +
                       std::to_string(GetCheck(dialog, IDC_VERTICAL_FLIP)) + (enabled ? "" : " (disabled)");
    if (IsItemEnabled(dialog, IDC_VERTICAL_FLIP) != enabled)
        text += " (one box disabled)";
    return text + ", pattern " + std::to_string(GetComboSelection(dialog, IDC_TEST_PATTERN));
}

// The settings a gain step writes after the orientation: the gains and the
// integration time as the sensor presets below hold them.
const std::vector<std::string> kPresetGainWrites = { "0157=20", "0158=01", "0159=23", "015A=06", "015B=E0" };

std::vector<std::string> With(const std::string& first, const std::vector<std::string>& rest)
{
    std::vector<std::string> lines = { first };
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// One run of the host: the dialog it shows and the sensor writes it logs.
class SensorHostRun {
public:
    // Starts the host with its arguments after the log's name and waits for
    // the dialog.
    void Start(const std::string& arguments)
    {
        char folder[MAX_PATH], log[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        GetTempFileNameA(folder, "sns", 0, log);
        m_log = log;
        std::string error;
        ASSERT_TRUE(LaunchProgram("sensorhost.exe \"" + m_log + "\" " + arguments, LaunchOptions(), &m_process, &error))
            << error;
        m_dialog = WaitForWindow(m_process.dwProcessId, "#32770", "IMX219 Setting", kUiWaitMs);
        ASSERT_NE(m_dialog, (HWND)NULL) << "sensorhost " << ProcessState(m_process.hProcess);
    }

    // Closes the dialog and ends the run.
    void Finish()
    {
        if (m_dialog) {
            Click(m_dialog, IDCANCEL);
            // ShowDialog returns 0 when the dialog closes, and the host passes it on.
            EXPECT_EQ(WaitForExit(m_process.hProcess, kUiWaitMs), 0);
            m_dialog = NULL;
        }
        if (m_process.hProcess) {
            TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
            m_process = PROCESS_INFORMATION();
        }
        if (!m_log.empty())
            DeleteFileA(m_log.c_str());
        m_log.clear();
        m_seen = 0;
    }

    // The sensor writes logged since the last call.
    std::vector<std::string> NewWrites()
    {
        std::ifstream file(m_log.c_str(), std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        size_t index = 0;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (index++ >= m_seen)
                lines.push_back(line);
        }
        m_seen = index;
        return lines;
    }

    HWND Dialog() const { return m_dialog; }

private:
    PROCESS_INFORMATION m_process = PROCESS_INFORMATION();
    HWND m_dialog = NULL;
    std::string m_log;
    size_t m_seen = 0;
};

// The sensor as a board left it: a 3280 x 2464 window, some gain.
const char* const kSensorPresets = "0624=0C 0625=D0 0626=09 0627=A0 0157=20 0158=01 0159=23 015A=06 015B=E0";

class SensorDialogUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_plugin = new ExtensionPluginModule;
        ASSERT_EQ(s_plugin->Register(), S_OK);
        s_run = new SensorHostRun;
        s_run->Start(std::string(kSensorPresets) + " --version 3.1.2");
        s_dialog = s_run->Dialog();
    }

    static void TearDownTestSuite()
    {
        if (s_run)
            s_run->Finish();
        delete s_run;
        s_run = NULL;
        s_dialog = NULL;
        delete s_plugin;
        s_plugin = NULL;
    }

    void SetUp() override { ASSERT_NE(s_dialog, (HWND)NULL); }

    std::vector<std::string> NewWrites() { return s_run->NewWrites(); }

    static ExtensionPluginModule* s_plugin;
    static SensorHostRun* s_run;
    static HWND s_dialog;
};

ExtensionPluginModule* SensorDialogUiTest::s_plugin = NULL;
SensorHostRun* SensorDialogUiTest::s_run = NULL;
HWND SensorDialogUiTest::s_dialog = NULL;

TEST_F(SensorDialogUiTest, OpensWithTheBoardsVersionsAndTheSensorsSettings)
{
    EXPECT_EQ(GetItemText(s_dialog, IDC_VERSION), "FW: 3, HW: 1.02");
    struct Bar {
        int id, minPos, maxPos, position;
    };
    const Bar bars[] = { { IDC_ANALOG_GAIN, 0, 255, 0x20 },
                         { IDC_DIGITAL_GAIN, 256, 4095, 0x123 },
                         { IDC_INTEGRATION_TIME, 1, 8191, 0x6E0 } };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.id);
        int minPos = -1, maxPos = -1;
        EXPECT_TRUE(GetScrollBarRange(s_dialog, bar.id, &minPos, &maxPos));
        EXPECT_EQ(minPos, bar.minPos);
        EXPECT_EQ(maxPos, bar.maxPos);
        EXPECT_EQ(GetScrollBarPosition(s_dialog, bar.id), bar.position);
    }
    EXPECT_EQ(GetComboEntries(s_dialog, IDC_TEST_PATTERN),
              (std::vector<std::string>{ "Disable", "Solid Color", "100% Color Bar", "Fade To Gray Color Bar", "PN9",
                                         "16 Split Chart", "Inversed 16 Split Chart", "Column Counter",
                                         "Inverted Column Counter", "PN31" }));
    EXPECT_EQ(GetComboSelection(s_dialog, IDC_TEST_PATTERN), 0);
    // The sensor's orientation and pattern registers hold 0.
    EXPECT_EQ(Shown(s_dialog), "flips 0/0, pattern 0");
    // Opening reads; it writes nothing.
    EXPECT_TRUE(NewWrites().empty());
}

TEST_F(SensorDialogUiTest, InitialiseWritesTheModeAndTheDefaultSettings)
{
    ASSERT_TRUE(ClickAndWait(s_dialog, IDC_INIT_FULL, kUiWaitMs));
    EXPECT_EQ(Joined(NewWrites()), InitLines(true, 3520));
    EXPECT_EQ(GetScrollBarPosition(s_dialog, IDC_ANALOG_GAIN), 0);
    EXPECT_EQ(GetScrollBarPosition(s_dialog, IDC_DIGITAL_GAIN), 256);
    EXPECT_EQ(GetScrollBarPosition(s_dialog, IDC_INTEGRATION_TIME), 3520);

    ASSERT_TRUE(ClickAndWait(s_dialog, IDC_INIT_1080P, kUiWaitMs));
    EXPECT_EQ(Joined(NewWrites()), InitLines(false, 1760));
    EXPECT_EQ(GetScrollBarPosition(s_dialog, IDC_INTEGRATION_TIME), 1760);
}

TEST_F(SensorDialogUiTest, FlipsAreWrittenAtOnce)
{
    NewWrites();
    ASSERT_TRUE(ClickAndWait(s_dialog, IDC_HORIZONTAL_FLIP, kUiWaitMs));
    EXPECT_EQ(GetCheck(s_dialog, IDC_HORIZONTAL_FLIP), BST_CHECKED);
    EXPECT_EQ(NewWrites(),
              (std::vector<std::string>{ "0172=01", "0157=00", "0158=01", "0159=00", "015A=06", "015B=E0" }));
    ASSERT_TRUE(ClickAndWait(s_dialog, IDC_VERTICAL_FLIP, kUiWaitMs));
    std::vector<std::string> writes = NewWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0], "0172=03");
}

TEST_F(SensorDialogUiTest, TestPatternsAreWrittenAtOnce)
{
    NewWrites();
    // After the 1080p initialisation the window is 1920 x 1080.
    ASSERT_TRUE(PickComboEntry(s_dialog, IDC_TEST_PATTERN, 2, kUiWaitMs));
    EXPECT_EQ(NewWrites(), (std::vector<std::string>{ "0601=02", "0624=07", "0625=80", "0626=04", "0627=38" }));
    ASSERT_TRUE(PickComboEntry(s_dialog, IDC_TEST_PATTERN, 0, kUiWaitMs));
    EXPECT_EQ(NewWrites(), (std::vector<std::string>{ "0601=00" }));
}

TEST_F(SensorDialogUiTest, AThumbDragEndsWithTheFinalPositionWritten)
{
    ASSERT_TRUE(Scroll(s_dialog, IDC_ANALOG_GAIN, SB_THUMBPOSITION, 10, kUiWaitMs));
    ASSERT_TRUE(Scroll(s_dialog, IDC_ANALOG_GAIN, SB_ENDSCROLL, 0, kUiWaitMs));
    NewWrites();

    ASSERT_TRUE(DragThumb(s_dialog, IDC_ANALOG_GAIN, { 20, 40 }, kUiWaitMs));
    EXPECT_EQ(GetScrollBarPosition(s_dialog, IDC_ANALOG_GAIN), 40);
    // Each message writes the position the bar had when it came.
    std::vector<std::string> gains;
    for (const std::string& write : NewWrites())
        if (write.compare(0, 5, "0157=") == 0)
            gains.push_back(write);
    EXPECT_EQ(gains, (std::vector<std::string>{ "0157=0A", "0157=14", "0157=28", "0157=28" }));

    // The line buttons move by 64 within the range and write nothing.
    ASSERT_TRUE(Scroll(s_dialog, IDC_ANALOG_GAIN, SB_PAGERIGHT, 0, kUiWaitMs));
    EXPECT_EQ(GetScrollBarPosition(s_dialog, IDC_ANALOG_GAIN), 104);
    ASSERT_TRUE(Scroll(s_dialog, IDC_DIGITAL_GAIN, SB_LINELEFT, 0, kUiWaitMs));
    EXPECT_EQ(GetScrollBarPosition(s_dialog, IDC_DIGITAL_GAIN), 256);
    EXPECT_TRUE(NewWrites().empty());
}

// The dialog on a unit whose gets of the sensor reads (control 2) and of the
// versions (control 6) fail: nothing is shown as read, and nothing computed
// from a value it did not read reaches the sensor.
TEST(SensorDialogUnreadUiTest, ValuesNotReadAreNeitherShownNorWritten)
{
    ExtensionPluginModule plugin;
    ASSERT_EQ(plugin.Register(), S_OK);
    SensorHostRun run;
    run.Start(std::string(kSensorPresets) + " --version 3.1.2 --fail-get 2 --fail-get 6");
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, (HWND)NULL);

    EXPECT_EQ(GetItemText(dialog, IDC_VERSION), "(Can't read)");
    for (int id : { IDC_ANALOG_GAIN, IDC_DIGITAL_GAIN, IDC_INTEGRATION_TIME })
        EXPECT_FALSE(IsItemEnabled(dialog, id)) << id;
    // The orientation and the pattern were not read: neither box shows a
    // state nor can be turned (a flip would write the other unread), and no
    // pattern is selected.
    EXPECT_EQ(Shown(dialog), "flips 2/2 (disabled), pattern -1");
    EXPECT_TRUE(run.NewWrites().empty());

    // A test pattern writes the pattern chosen, its high byte too, without a
    // window it did not read.
    ASSERT_TRUE(PickComboEntry(dialog, IDC_TEST_PATTERN, 2, kUiWaitMs));
    EXPECT_EQ(run.NewWrites(), (std::vector<std::string>{ "0600=00", "0601=02" }));

    // An initialisation sets every value: the bars, the boxes and the list
    // show them from then on.
    ASSERT_TRUE(ClickAndWait(dialog, IDC_INIT_1080P, kUiWaitMs));
    EXPECT_EQ(Joined(run.NewWrites()), InitLines(false, 1760));
    const struct {
        int id, position;
    } bars[] = { { IDC_ANALOG_GAIN, 0 }, { IDC_DIGITAL_GAIN, 256 }, { IDC_INTEGRATION_TIME, 1760 } };
    for (const auto& bar : bars) {
        EXPECT_TRUE(IsItemEnabled(dialog, bar.id)) << bar.id;
        EXPECT_EQ(GetScrollBarPosition(dialog, bar.id), bar.position) << bar.id;
    }
    EXPECT_EQ(Shown(dialog), "flips 0/0, pattern 0");
    ASSERT_TRUE(ClickAndWait(dialog, IDC_HORIZONTAL_FLIP, kUiWaitMs));
    EXPECT_EQ(run.NewWrites(),
              (std::vector<std::string>{ "0172=01", "0157=00", "0158=01", "0159=00", "015A=06", "015B=E0" }));
    run.Finish();
}

// A sensor left flipped both ways with the colour bars on: the dialog shows
// that, a gain step keeps it, and each initialisation shows what it wrote
// (no flips, no pattern) over what the sensor held or the user chose.
TEST(SensorDialogOrientationUiTest, TheSensorsOrientationAndPatternAreShownKeptAndReplacedByAnInitialisation)
{
    ExtensionPluginModule plugin;
    ASSERT_EQ(plugin.Register(), S_OK);
    SensorHostRun run;
    run.Start(std::string(kSensorPresets) + " 0172=03 0600=00 0601=02");
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, (HWND)NULL);
    EXPECT_EQ(Shown(dialog), "flips 1/1, pattern 2");
    EXPECT_TRUE(run.NewWrites().empty());

    ASSERT_TRUE(Scroll(dialog, IDC_ANALOG_GAIN, SB_ENDSCROLL, 0, kUiWaitMs));
    EXPECT_EQ(run.NewWrites(), With("0172=03", kPresetGainWrites));

    ASSERT_TRUE(ClickAndWait(dialog, IDC_INIT_FULL, kUiWaitMs));
    EXPECT_EQ(Joined(run.NewWrites()), InitLines(true, 3520));
    EXPECT_EQ(Shown(dialog), "flips 0/0, pattern 0");

    // Chosen again, then the other initialisation.
    ASSERT_TRUE(ClickAndWait(dialog, IDC_HORIZONTAL_FLIP, kUiWaitMs));
    ASSERT_TRUE(ClickAndWait(dialog, IDC_VERTICAL_FLIP, kUiWaitMs));
    ASSERT_TRUE(PickComboEntry(dialog, IDC_TEST_PATTERN, 3, kUiWaitMs));
    EXPECT_EQ(Shown(dialog), "flips 1/1, pattern 3");
    run.NewWrites();
    ASSERT_TRUE(ClickAndWait(dialog, IDC_INIT_1080P, kUiWaitMs));
    EXPECT_EQ(Joined(run.NewWrites()), InitLines(false, 1760));
    EXPECT_EQ(Shown(dialog), "flips 0/0, pattern 0");
    run.Finish();
}

// The unit never completes the orientation's read: the gains read before it
// are shown, the boxes show no state and cannot be used, the pattern (read
// after it) is not selected, and a gain step writes no orientation.
TEST(SensorDialogOrientationUiTest, AnOrientationNotReadIsNeitherShownNorWritten)
{
    ExtensionPluginModule plugin;
    ASSERT_EQ(plugin.Register(), S_OK);
    SensorHostRun run;
    run.Start(std::string(kSensorPresets) + " 0172=03 0601=02 --unread 0172");
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, (HWND)NULL);
    EXPECT_EQ(GetScrollBarPosition(dialog, IDC_ANALOG_GAIN), 0x20);
    EXPECT_EQ(Shown(dialog), "flips 2/2 (disabled), pattern -1");

    ASSERT_TRUE(Scroll(dialog, IDC_ANALOG_GAIN, SB_ENDSCROLL, 0, kUiWaitMs));
    EXPECT_EQ(run.NewWrites(), kPresetGainWrites);

    // The initialisation writes the orientation: from then on it is shown and
    // goes with each gain step.
    ASSERT_TRUE(ClickAndWait(dialog, IDC_INIT_1080P, kUiWaitMs));
    EXPECT_EQ(Joined(run.NewWrites()), InitLines(false, 1760));
    EXPECT_EQ(Shown(dialog), "flips 0/0, pattern 0");
    ASSERT_TRUE(Scroll(dialog, IDC_ANALOG_GAIN, SB_ENDSCROLL, 0, kUiWaitMs));
    EXPECT_EQ(run.NewWrites(),
              (std::vector<std::string>{ "0172=00", "0157=00", "0158=01", "0159=00", "015A=06", "015B=E0" }));
    run.Finish();
}

}  // namespace
