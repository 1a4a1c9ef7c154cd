// The plug-in's exports as a capture application calls them: the name for
// its menu, and ShowDialog with records that must not open the dialog.
#include <gtest/gtest.h>

#include "ExtensionUnitControls.h"
#include "FakeCaptureFilter.h"
#include "PluginHost.h"
#include "UiDriver.h"

#include <string.h>
#include <atomic>
#include <thread>

namespace {

typedef char* (*GetPluginNameFunction)(char*, int);

class PluginExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_plugin = LoadLibraryA("sensorplugin.dll");
        ASSERT_NE(m_plugin, (HMODULE)NULL);
        m_getName = (GetPluginNameFunction)(void*)GetProcAddress(m_plugin, "GetPluginName");
        m_showDialog = (ShowDialogFunction)(void*)GetProcAddress(m_plugin, "ShowDialog");
        ASSERT_TRUE(m_getName && m_showDialog && GetProcAddress(m_plugin, "Test"));
    }
    void TearDown() override { FreeLibrary(m_plugin); }

    // ShowDialog's result; a dialog that opens anyway is closed and reported.
    int ShowWithoutDialog(const HostPluginArgs* args)
    {
        std::atomic<bool> done(false), opened(false);
        std::thread watch([&] {
            while (!done) {
                HWND dialog = uidriver::WaitForWindow(GetCurrentProcessId(), "#32770", "IMX219 Setting", 100);
                if (dialog) {
                    opened = true;
                    uidriver::CloseByCaption(dialog);
                }
            }
        });
        int result = m_showDialog(args);
        done = true;
        watch.join();
        EXPECT_FALSE(opened);
        return result;
    }

    HMODULE m_plugin = NULL;
    GetPluginNameFunction m_getName = NULL;
    ShowDialogFunction m_showDialog = NULL;
};

TEST_F(PluginExportsTest, GetPluginNameCopiesAtMostTheSizeGiven)
{
    char buffer[40];
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(m_getName(buffer, 8), buffer);
    EXPECT_EQ(memcmp(buffer, "IMX219 S", 8), 0);
    EXPECT_EQ(buffer[8], 'x');  // no terminator, nothing past the size

    memset(buffer, 'x', sizeof(buffer));
    m_getName(buffer, 32);
    EXPECT_STREQ(buffer, "IMX219 Settings...");
    for (int i = 18; i < 32; ++i)
        EXPECT_EQ(buffer[i], '\0') << i;
    EXPECT_EQ(buffer[32], 'x');

    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(m_getName(buffer, 0), buffer);
    EXPECT_EQ(m_getName(buffer, -1), buffer);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(m_getName(NULL, 16), (char*)NULL);
}

TEST_F(PluginExportsTest, ShowDialogWithoutAFilterToWorkOnOpensNothing)
{
    CSensorModel sensor;
    CXuFirmware firmware(&sensor);
    CFakeCaptureFilter* fake =
        CFakeCaptureFilter::Create({ { KSNODETYPE_DEV_SPECIFIC, PROPSETID_ExtensionUnit } }, &firmware);
    IUnknown* filter = static_cast<IKsTopologyInfo*>(fake);
    void* noFirst[2] = { NULL, filter };
    void* noSecond[2] = { filter, NULL };
    // clang-format off
    const HostPluginArgs records[] = {
        { NULL, NULL, NULL,     0 },   // as the control applications send it
        { NULL, NULL, noFirst,  1 },
        { NULL, NULL, noSecond, -1 },
        { NULL, NULL, noSecond, 1 },   // an empty element at the index
    };
    // clang-format on
    EXPECT_EQ(ShowWithoutDialog(NULL), 0);
    for (const HostPluginArgs& record : records) {
        SCOPED_TRACE(record.filterIndex);
        EXPECT_EQ(ShowWithoutDialog(&record), 0);
    }
    EXPECT_EQ(fake->References(), 1);
    fake->Release();
}

}  // namespace
