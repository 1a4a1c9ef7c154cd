// One board, two programs: a program that loops on the board while another
// takes it over (clearing the open state, as KRDCtl does at start-up), and
// KRDCtl starting beside such a program. Neither ever reads the other's bytes.
#include "KRDCtlUiFixture.h"
#include "ProcessRunner.h"

#include <string>
#include <thread>

using namespace uidriver;

namespace {

const char* kBoard = "board board0 model=KRB-06(HDMI) version=0A020100 letters=UH speed=super flash=16M i2c=0x10\n";

// A looping program in the background: started, then told to stop.
class Looper {
public:
    explicit Looper(const std::string& reg)
    {
        const std::string unique = std::to_string(GetCurrentProcessId()) + "-" + reg;
        const std::string readyName = "krx-loop-ready-" + unique;
        const std::string stopName = "krx-loop-stop-" + unique;
        m_ready = CreateEventA(NULL, TRUE, FALSE, readyName.c_str());
        m_stop = CreateEventA(NULL, TRUE, FALSE, stopName.c_str());
        const std::string command =
            "\"" + SimFolder() + "exchangeloop.exe\" " + reg + " 200 --ready " + readyName + " --until " + stopName;
        m_thread = std::thread([this, command] { m_exitCode = RunProgram(command, &m_output, 240000); });
    }
    ~Looper()
    {
        Stop();
        CloseHandle(m_ready);
        CloseHandle(m_stop);
    }
    // True once the program holds the board and loops.
    bool WaitUntilLooping() { return WaitForSingleObject(m_ready, kUiWaitMs) == WAIT_OBJECT_0; }
    // Stops the loop; the program's exit code (0: every round read back its own bytes).
    int Stop()
    {
        SetEvent(m_stop);
        if (m_thread.joinable())
            m_thread.join();
        return m_exitCode;
    }
    const std::string& Output() const { return m_output; }

private:
    HANDLE m_ready;
    HANDLE m_stop;
    std::thread m_thread;
    std::string m_output;
    int m_exitCode = -1;
};

}  // namespace

// KRDCtl started now reads the board's identity as its own: its title names
// the board and no USB 2.0 warning comes.
class SharedBoardUi : public KRDCtlUi {
protected:
    void ExpectKRDCtlFindsTheBoard()
    {
        Launch("");
        HWND main = MainWindow();
        ASSERT_TRUE(main);
        EXPECT_EQ("KRDCtl [KRB-06(HDMI)(USB3.0)]", GetText(main));
        EXPECT_EQ(0, m_usbWarnings);
        Close(main);
    }
};

TEST_F(KRDCtlUi, TwoProgramsOnOneBoardEachReadBackTheirOwnBytes)
{
    StartBoards(kBoard);
    Looper first("0x20");
    ASSERT_TRUE(first.WaitUntilLooping()) << first.Output();
    // The second program takes the board over while the first goes on looping.
    std::string output;
    int second = RunProgram("\"" + SimFolder() + "exchangeloop.exe\" 0x40 300 --reopen", &output, 240000);
    EXPECT_EQ(0, second) << output;
    EXPECT_EQ(0, first.Stop()) << first.Output();
}

TEST_F(SharedBoardUi, KRDCtlStartsBesideAProgramThatLoops)
{
    StartBoards(kBoard);
    Looper other("0x20");
    ASSERT_TRUE(other.WaitUntilLooping()) << other.Output();
    ExpectKRDCtlFindsTheBoard();
    EXPECT_EQ(0, other.Stop()) << other.Output();
}

TEST_F(SharedBoardUi, KRDCtlStartsAfterAProgramEndedWaitingForItsReply)
{
    StartBoards(kBoard);
    // A program ended (as from the task manager) while the board held its
    // read's reply; the reply comes once it has gone.
    EXPECT_EQ("ok", m_host.Command("hold board0 0x00"));
    EndedProgram ended("\"" + SimFolder() + "krprobe.exe\" OpenEx 2 0 0 I2CBlockRead 0x10 0x20 4 0");
    ASSERT_TRUE(ended.Started()) << ended.Error();
    ASSERT_TRUE(WaitHeld(1));
    ended.End();
    EXPECT_EQ("ok 1", m_host.Command("release board0"));

    ExpectKRDCtlFindsTheBoard();
}
