// The shared code over the simulated stack: the USB speed detection walks the
// device host's simulated USB tree, and the device wrapper stores a setting
// block in a simulated board's flash through the simulated library build.
#include <gtest/gtest.h>
#include "BoardIdentity.h"
#include "GetUSBVersion.h"
#include "KRBSetting.h"
#include "KrxUsbControl.h"
#include "TestSupport.h"
#include "testing/SimHostProcess.h"
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

class SimEndToEndTest : public ::testing::Test {
protected:
    // Writes the board profile and starts the host on it. The process id and a counter give each
    // host its own name, even across tests in one run. The function returns void because the
    // ASSERT macros require it.
    void StartHost(const std::string& profile)
    {
        static int counter = 0;
        std::string unique = "krcommon-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        m_profile = m_dir.Path() + "\\boards.txt";
        FILE* file = fopen(m_profile.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs(profile.c_str(), file);
        // Closed before the host starts, so that the buffered text is on disk when the host reads
        // it.
        fclose(file);
        std::string error;
        ASSERT_TRUE(m_host.Start(m_profile, unique, &error)) << error;
    }
    void TearDown() override
    {
        // The host is stopped before its profile is deleted.
        m_host.Stop();
        DeleteFileA(m_profile.c_str());
        g_boardType = 0;
    }

    // Declared first and so destroyed last, after the host object.
    ScopedTempDirectory m_dir;
    CSimHostProcess m_host;
    std::string m_profile;
};

}  // namespace

TEST_F(SimEndToEndTest, UsbSpeedOfTheSimulatedBoards)
{
    StartHost("board a version=0A0201 pid=0x0200\n"
              "board b version=0A0201 speed=high pid=0x0201 port=3.2\n"
              "board c version=0A0201 pid=0x0345\n");
    CGetUSBVersion probe;
    // The mean of two different speeds, (0x0300 + 0x0210) / 2 = 0x288; a result taken from one
    // board alone would not match. Board b is the one set to high speed.
    EXPECT_EQ(probe.GetVersion(1), (0x0300 + 0x0210) / 2);
    EXPECT_EQ(probe.GetVersion(2), 0x0300);
}

TEST_F(SimEndToEndTest, SettingBlockRoundTripThroughTheFlash)
{
    StartHost("board a model=KRB-06(HDMI) version=0A020100 letters=UH\n");
    g_boardType = 16;
    CKrxUsbControl usb;
    std::vector<unsigned char> image(1000, 0);
    ASSERT_TRUE(usb.ReadSettingBlock(1000, image.data()));
    CKRBSetting setting;
    ASSERT_EQ(setting.Parse(image.data(), 1000), 0);
    setting.m_uvcWidth = 1920;
    setting.m_frameRate = "29.970";
    ASSERT_EQ(setting.Serialize(image.data(), 1000), 0);
    // The length depends on the board code, the model name and byte 256 of the image, so it is
    // worked out after Serialize has filled the buffer.
    ASSERT_TRUE(usb.WriteSettingBlock(CKRBSetting::WriteLength(16, "KRB-06(HDMI)", image[256]), image.data()));

    // A fresh buffer and a fresh setting object, so the values checked below can only come from
    // the flash.
    std::vector<unsigned char> again(1000, 0);
    ASSERT_TRUE(usb.ReadSettingBlock(1000, again.data()));
    CKRBSetting reread;
    ASSERT_EQ(reread.Parse(again.data(), 1000), 0);
    EXPECT_EQ(reread.m_uvcWidth, 1920);
    EXPECT_EQ(std::string(reread.m_frameRate), "29.970");
    // Compares all 1000 bytes, including any beyond the length that was written.
    EXPECT_EQ(memcmp(image.data(), again.data(), 1000), 0);
}

// A command of the register spaces that the board refuses (its status byte 2)
// is a failure of the wrapper, with the library's status kept; the board
// letters are read whatever the board answers.
TEST_F(SimEndToEndTest, RefusedRegisterCommandsFail)
{
    StartHost("board a model=KRB-06(HDMI) version=0A020100 letters=UH\n");
    g_boardType = 16;
    CKrxUsbControl usb;
    const unsigned kRefused = 0xE0000002;
    struct Case {
        const char* name;
        const char* opcode;
        int slave;
        bool write;
    } cases[] = {
        { "FPGA read", "0x07", 8, false },
        { "FPGA write", "0x08", 8, true },
        { "controller read", "0x09", 0, false },
        { "controller write", "0x0A", 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char data[4] = { 0x11, 0x22, 0x33, 0x44 };
        // Read and Write open the device themselves; the NoOpen forms need the Open and Close
        // around them that the loop supplies.
        auto access = [&](bool bracketed) {
            if (c.write)
                return bracketed ? usb.Write(c.slave, 0x10000000, data, 4, 0)
                                 : usb.WriteNoOpen(c.slave, 0x10000000, data, 4, 0);
            return bracketed ? usb.Read(c.slave, 0x10000000, data, 4, 0, 0)
                             : usb.ReadNoOpen(c.slave, 0x10000000, data, 4, 0, 0);
        };
        // The access must first succeed, so that the failures after the fault is set can be put
        // down to the refused opcode.
        EXPECT_TRUE(access(true));
        ASSERT_EQ("ok", m_host.Command(std::string("fault a status ") + c.opcode + " 0x02"));
        EXPECT_FALSE(access(true));
        ASSERT_TRUE(usb.Open());
        EXPECT_FALSE(access(false));
        // Checked before Close, straight after the refused call whose status it should hold.
        EXPECT_EQ(kRefused, (unsigned)usb.m_lastResult);
        usb.Close();
        // Lifts the fault so the next case again starts with a board that answers.
        ASSERT_EQ("ok", m_host.Command("fault a clear"));
    }

    ASSERT_EQ("ok", m_host.Command("fault a status 0x07 0x02"));
    // Filled with ones so that the zeros expected below prove the buffer was overwritten: the call
    // succeeds despite the refused read, but the profile's letters do not arrive.
    unsigned char letters[4] = { 1, 1, 1, 1 };
    ASSERT_TRUE(usb.Open());
    EXPECT_TRUE(usb.ReadBoardIdChars(letters));
    usb.Close();
    EXPECT_EQ(0, letters[0] | letters[1] | letters[2] | letters[3]);
}
