// USB speed detection against simulated USB trees.
#include <gtest/gtest.h>
#include "AppVariant.h"
#include "FakeUsbTree.h"
#include "GetUSBVersion.h"

using fakeusb::Device;
using fakeusb::Hub;

namespace {

// The simulated tree lives in globals of fakeusb, so it is emptied before each test. After each
// test the open handles and lists are counted, which makes every case a leak check as well.
class GetUSBVersionTest : public ::testing::Test {
protected:
    void SetUp() override { fakeusb::Reset(); }
    // Runs after the test body, when the probes made by Version are already destroyed, so a handle
    // released as late as the destructor still counts as closed.
    void TearDown() override
    {
        EXPECT_EQ(fakeusb::openHandles, 0) << "every controller and hub handle is closed";
        EXPECT_EQ(fakeusb::openLists, 0) << "the device list is destroyed";
    }
    // One controller whose root hub has the given ports.
    void RootHub(const std::vector<FakePort>& ports)
    {
        // Adds a controller but replaces the hub's ports, so a second call in one test would leave
        // two controllers leading to the same hub. The key has to be the root hub name a default
        // FakeController reports.
        fakeusb::controllers.push_back(FakeController());
        fakeusb::hubs["USB#ROOT_HUB30#1"] = ports;
    }
    // A new probe for each call, so nothing found by an earlier walk can enter the result.
    int Version(int mode)
    {
        CGetUSBVersion probe;
        return probe.GetVersion(mode);
    }
};

}  // namespace

// -2 means the device list could not be had, -1 that the walk found no board. The second result
// comes from an empty tree, the third from a tree that holds only a foreign device.
TEST_F(GetUSBVersionTest, NoListNoBoard)
{
    fakeusb::listFails = true;
    EXPECT_EQ(Version(1), -2);
    fakeusb::listFails = false;
    EXPECT_EQ(Version(1), -1);
    RootHub({ Device(0x046D, 0xC52B, 0x0200) });
    EXPECT_EQ(Version(1), -1);
}

// The result is the mean over the boards found: (0x0300 + 0x0200) / 2 = 0x0280, a value neither
// board reports itself.
TEST_F(GetUSBVersionTest, AveragesTheBoards)
{
    RootHub({ Device(BOARD_VENDOR_ID, 0x0200, 0x0300) });
    EXPECT_EQ(Version(1), 0x0300);
    fakeusb::hubs["USB#ROOT_HUB30#1"].push_back(Device(BOARD_VENDOR_ID, 0x0210, 0x0200));
    EXPECT_EQ(Version(1), 0x0280);
}

// Outside the updater a version above 0x0300 is left out, and with no other board the result is
// the same -1 as for an empty tree.
TEST_F(GetUSBVersionTest, AboveUsb3CountsOnlyInTheUpdater)
{
    RootHub({ Device(BOARD_VENDOR_ID, 0x0200, 0x0320) });
    EXPECT_EQ(Version(1), AppVariant::kUpdater ? 0x0320 : -1);
}

// The walk has to go down two levels and past an empty port. The foreign device on the root hub
// must not count, or the mean would be 0x0208 and not 0x0210.
TEST_F(GetUSBVersionTest, BoardBehindTwoHubs)
{
    RootHub({ Device(0x046D, 0xC52B, 0x0200), Hub("HUB_A") });
    fakeusb::hubs["HUB_A"] = { Hub("HUB_B") };
    fakeusb::hubs["HUB_B"] = { FakePort(), Device(0x04B4, 0xA112, 0x0210) };
    EXPECT_EQ(Version(2), 0x0210);
}

TEST_F(GetUSBVersionTest, FailedPortDoesNotEndTheHub)
{
    // If the failed port were counted, the mean would be 0x0280; if it ended the loop, the result
    // would be -1.
    FakePort broken = Device(BOARD_VENDOR_ID, 0x0200, 0x0200);
    broken.answers = false;
    RootHub({ broken, Device(BOARD_VENDOR_ID, 0x0201, 0x0300) });
    EXPECT_EQ(Version(1), 0x0300);
}

// The first controller gives no description and the second names a root hub that is not in the
// tree; neither may stop the search. ROOT_A holds a board at 0x0200, so going into it would turn
// the result into 0x0280.
TEST_F(GetUSBVersionTest, ControllersThatCannotBeUsedAreSkipped)
{
    FakeController noDescription;
    noDescription.hasDescription = false;
    noDescription.path = "\\\\?\\pci#first";
    noDescription.rootHub = "ROOT_A";
    FakeController noRoot;
    noRoot.path = "\\\\?\\pci#second";
    noRoot.rootHub = "MISSING";
    FakeController good;
    good.path = "\\\\?\\pci#third";
    good.rootHub = "ROOT_C";
    fakeusb::controllers = { noDescription, noRoot, good };
    fakeusb::hubs["ROOT_A"] = { Device(BOARD_VENDOR_ID, 0x0200, 0x0200) };
    fakeusb::hubs["ROOT_C"] = { Device(BOARD_VENDOR_ID, 0x0200, 0x0300) };
    EXPECT_EQ(Version(1), 0x0300);
}

// Three hubs hold a board, but only the one named "HUB" may be reached. The reported length 14 is
// 8 plus three two-byte characters, so "HUB_Y" is cut to "HUB". Opening HUB_X or HUB_Y would raise
// the result above 0x0210.
TEST_F(GetUSBVersionTest, HubNamesAreBounded)
{
    FakePort lying = Hub("HUB_X");
    lying.hubNameLength = 0x7FFFFFF0;  // a length no buffer should be made for
    FakePort shortName = Hub("HUB_Y");
    shortName.hubNameLength = 8 + 2 * 3;  // only "HUB" lies within the reported length
    RootHub({ lying, shortName });
    fakeusb::hubs["HUB_X"] = { Device(BOARD_VENDOR_ID, 0x0200, 0x0300) };
    fakeusb::hubs["HUB_Y"] = { Device(BOARD_VENDOR_ID, 0x0200, 0x0300) };
    fakeusb::hubs["HUB"] = { Device(BOARD_VENDOR_ID, 0x0200, 0x0210) };
    EXPECT_EQ(Version(1), 0x0210);
}

// In each row the last column is 1 when mode 1 or mode 2 accepts the device, and no row is
// accepted by both. The vendor matters too: 0xA110 is taken in mode 2 under 0x04B4 but refused
// under BOARD_VENDOR_ID.
TEST_F(GetUSBVersionTest, ProductIdsByMode)
{
    struct Case {
        unsigned vendor, product;
        int mode1, mode2, other;
        // clang-format off
    } cases[] = {
        {BOARD_VENDOR_ID, 0x0600, 0, 0, 0}, {BOARD_VENDOR_ID, 0xA110, 0, 0, 0},
        {BOARD_VENDOR_ID, 0x0345, 0, 1, 1}, {BOARD_VENDOR_ID, 0x0210, 1, 0, 1},
        {BOARD_VENDOR_ID, 0x0130, 1, 0, 1}, {BOARD_VENDOR_ID, 0x0515, 0, 1, 1},
        {0x0525, 0xA11F, 1, 0, 1},          {0x04B4, 0xA110, 0, 1, 1},
        {0x04B4, 0xA120, 0, 0, 0},          {0x1234, 0x0200, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        CGetUSBVersion probe;
        // IsTargetDevice takes the mode from the member and not from an argument, so it is set
        // before each query.
        probe.m_mode = 1;
        EXPECT_EQ(probe.IsTargetDevice(c.vendor, c.product), c.mode1) << std::hex << c.vendor << ":" << c.product;
        probe.m_mode = 2;
        EXPECT_EQ(probe.IsTargetDevice(c.vendor, c.product), c.mode2) << std::hex << c.vendor << ":" << c.product;
        probe.m_mode = 0;
        EXPECT_EQ(probe.IsTargetDevice(c.vendor, c.product), c.other) << std::hex << c.vendor << ":" << c.product;
    }
}
