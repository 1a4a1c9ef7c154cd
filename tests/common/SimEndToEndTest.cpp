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
    void StartHost(const std::string& profile)
    {
        static int counter = 0;
        std::string unique = "krcommon-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        m_profile = m_dir.Path() + "\\boards.txt";
        FILE* file = fopen(m_profile.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs(profile.c_str(), file);
        fclose(file);
        std::string error;
        ASSERT_TRUE(m_host.Start(m_profile, unique, &error)) << error;
    }
    void TearDown() override
    {
        m_host.Stop();
        DeleteFileA(m_profile.c_str());
        g_boardType = 0;
    }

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
    ASSERT_TRUE(usb.WriteSettingBlock(CKRBSetting::WriteLength(16, "KRB-06(HDMI)", image[256]), image.data()));

    std::vector<unsigned char> again(1000, 0);
    ASSERT_TRUE(usb.ReadSettingBlock(1000, again.data()));
    CKRBSetting reread;
    ASSERT_EQ(reread.Parse(again.data(), 1000), 0);
    EXPECT_EQ(reread.m_uvcWidth, 1920);
    EXPECT_EQ(std::string(reread.m_frameRate), "29.970");
    EXPECT_EQ(memcmp(image.data(), again.data(), 1000), 0);
}
