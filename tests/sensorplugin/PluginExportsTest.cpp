// The plug-in's exports as a capture application calls them: the name for
// its menu, ShowDialog with records that must not open the dialog, and with an
// empty element at the index, which opens it without a filter.
#include <gtest/gtest.h>

#include "ExtensionUnitControls.h"
#include "FakeCaptureFilter.h"
#include "PluginHost.h"
#include "SensorPluginResource.h"
#include "UiDriver.h"

#include <string.h>
#include <atomic>
#include <thread>

namespace {

// Loads the plug-in DLL for each test and calls its exports through function pointers. The name
// test looks at the bytes left in a marked buffer; the dialog tests pass host records, some
// pointing to a fake capture filter with a modelled firmware and sensor behind it. ShowDialog
// holds its calling thread while a dialog is open, so a second thread looks for the window or
// works its controls, and is joined before its findings are checked.
typedef char* (*GetPluginNameFunction)(char*, int);

class PluginExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_plugin = LoadLibraryA("sensorplugin.dll");
        ASSERT_NE(m_plugin, (HMODULE)NULL);
        m_getName = (GetPluginNameFunction)(void*)GetProcAddress(m_plugin, "GetPluginName");
        m_showDialog = (ShowDialogFunction)(void*)GetProcAddress(m_plugin, "ShowDialog");
        // The export "Test" only has to exist; it is not called here.
        ASSERT_TRUE(m_getName && m_showDialog && GetProcAddress(m_plugin, "Test"));
    }
    void TearDown() override { FreeLibrary(m_plugin); }

    // ShowDialog's result; a dialog that opens anyway is closed and reported.
    int ShowWithoutDialog(const HostPluginArgs* args)
    {
        std::atomic<bool> done(false), opened(false);
        // The watcher has to be running before the call: a dialog that opened would otherwise
        // block this thread for good. Each search is short, so the loop soon sees that the call is
        // done.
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
        // Read after the join, so a dialog found in the watcher's last search still counts.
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
    // Eight characters of the name fill the size exactly, which leaves no room for a terminator.
    EXPECT_EQ(memcmp(buffer, "IMX219 S", 8), 0);
    EXPECT_EQ(buffer[8], 'x');  // no terminator, nothing past the size

    memset(buffer, 'x', sizeof(buffer));
    m_getName(buffer, 32);
    EXPECT_STREQ(buffer, "IMX219 Settings...");
    // The name has 18 characters, so with size 32 the bytes 18 to 31 must be filled with zeros and
    // byte 32 left alone.
    for (int i = 18; i < 32; ++i)
        EXPECT_EQ(buffer[i], '\0') << i;
    EXPECT_EQ(buffer[32], 'x');

    // A size of zero or less writes nothing but still returns the buffer.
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
    // The filter at index 1 is valid here, yet the empty first element alone must keep the dialog
    // shut; in the next array the first element is valid and the negative index must do so.
    void* noFirst[2] = { NULL, filter };
    void* noSecond[2] = { filter, NULL };
    // clang-format off
    const HostPluginArgs records[] = {
        { NULL, NULL, NULL,     0 },   // as the control applications send it
        { NULL, NULL, noFirst,  1 },
        { NULL, NULL, noSecond, -1 },
    };
    // clang-format on
    EXPECT_EQ(ShowWithoutDialog(NULL), 0);
    for (const HostPluginArgs& record : records) {
        SCOPED_TRACE(record.filterIndex);
        EXPECT_EQ(ShowWithoutDialog(&record), 0);
    }
    // Only the test's own reference may be left after the calls.
    EXPECT_EQ(fake->References(), 1);
    fake->Release();
}

TEST_F(PluginExportsTest, AnEmptyElementAtTheIndexOpensTheDialogWithoutAFilter)
{
    using namespace uidriver;
    CSensorModel sensor;
    CXuFirmware firmware(&sensor);
    int sensorWrites = 0;
    sensor.SetWriteListener([&](const SensorWrite&) { ++sensorWrites; });
    CFakeCaptureFilter* fake =
        CFakeCaptureFilter::Create({ { KSNODETYPE_DEV_SPECIFIC, PROPSETID_ExtensionUnit } }, &firmware);
    // Element 0 holds a working filter, so a plug-in that fell back on it would show up in the
    // sensor writes or the version text.
    void* filters[2] = { static_cast<IKsTopologyInfo*>(fake), NULL };
    const HostPluginArgs record = { NULL, NULL, filters, 1 };

    // The dialog runs on this thread; a person uses it from another.
    bool opened = false;
    // Started before ShowDialog, which returns only once this thread has closed the dialog.
    std::thread person([&] {
        HWND dialog = WaitForWindow(GetCurrentProcessId(), "#32770", "IMX219 Setting", 10000);
        if (!dialog)
            return;
        opened = true;
        EXPECT_EQ(GetItemText(dialog, IDC_VERSION), "");
        EXPECT_EQ(GetScrollBarPosition(dialog, IDC_ANALOG_GAIN), 0);
        EXPECT_EQ(GetScrollBarPosition(dialog, IDC_DIGITAL_GAIN), 256);
        EXPECT_EQ(GetScrollBarPosition(dialog, IDC_INTEGRATION_TIME), 1760);
        EXPECT_EQ(GetComboEntries(dialog, IDC_TEST_PATTERN).size(), 10u);
        EXPECT_EQ(GetComboSelection(dialog, IDC_TEST_PATTERN), 0);
        // Every control can be used; nothing reaches a sensor and the dialog stays.
        EXPECT_TRUE(ClickAndWait(dialog, IDC_INIT_FULL));
        EXPECT_TRUE(ClickAndWait(dialog, IDC_INIT_1080P));
        EXPECT_TRUE(ClickAndWait(dialog, IDC_HORIZONTAL_FLIP));
        EXPECT_EQ(GetCheck(dialog, IDC_HORIZONTAL_FLIP), BST_CHECKED);
        EXPECT_TRUE(ClickAndWait(dialog, IDC_VERTICAL_FLIP));
        EXPECT_TRUE(PickComboEntry(dialog, IDC_TEST_PATTERN, 2, 10000));
        EXPECT_TRUE(Scroll(dialog, IDC_ANALOG_GAIN, SB_THUMBPOSITION, 40, 10000));
        EXPECT_TRUE(Scroll(dialog, IDC_ANALOG_GAIN, SB_ENDSCROLL, 0, 10000));
        EXPECT_EQ(GetScrollBarPosition(dialog, IDC_ANALOG_GAIN), 40);
        EXPECT_TRUE(Scroll(dialog, IDC_DIGITAL_GAIN, SB_LINERIGHT, 0, 10000));
        // One step right adds 64: 256 becomes 320.
        EXPECT_EQ(GetScrollBarPosition(dialog, IDC_DIGITAL_GAIN), 320);
        EXPECT_TRUE(IsWindow(dialog));
        // Ends the dialog, so that ShowDialog returns on the test's thread.
        Click(dialog, IDOK);
    });
    EXPECT_EQ(m_showDialog(&record), 0);
    person.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(sensorWrites, 0);
    EXPECT_EQ(fake->References(), 1);
    fake->Release();
}

}  // namespace
