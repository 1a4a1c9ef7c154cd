// CSensorAccess against a capture filter whose extension unit is the board
// firmware's model with the sensor's registers behind it: the sequences as
// they reach the sensor, the polling, the firmware's faults and the search
// for the unit on the filter's topology.
#include <gtest/gtest.h>

#include "ExtensionPluginModule.h"
#include "ExtensionUnitControls.h"
#include "FakeCaptureFilter.h"
#include "Imx219InitWrites.h"
#include "SensorAccess.h"
#include "Stopwatch.h"

#include <string.h>
#include <vector>

namespace {

const GUID kForeignSet = { 0x0F0F0F0F, 0x1234, 0x5678, { 1, 2, 3, 4, 5, 6, 7, 8 } };

class SensorAccessTest : public ::testing::Test {
protected:
    // The fake filter creates the node plug-in from its registration.
    static void SetUpTestSuite()
    {
        s_plugin = new ExtensionPluginModule;
        ASSERT_EQ(s_plugin->Register(), S_OK);
    }
    static void TearDownTestSuite()
    {
        delete s_plugin;
        s_plugin = NULL;
    }

    void SetUp() override { UseNodes({ { KSNODETYPE_DEV_SPECIFIC, PROPSETID_ExtensionUnit } }); }
    void TearDown() override { m_filter->Release(); }

    void UseNodes(const std::vector<FakeNode>& nodes)
    {
        if (m_filter)
            m_filter->Release();
        m_filter = CFakeCaptureFilter::Create(nodes, &m_firmware);
    }
    IUnknown* Filter() const { return static_cast<IKsTopologyInfo*>(m_filter); }

    // The last set request (a put) the filter saw.
    KsRequestRecord LastPut() const
    {
        KsRequestRecord last = {};
        for (const KsRequestRecord& r : m_filter->Requests())
            if (!r.setData.empty())
                last = r;
        return last;
    }

    static ExtensionPluginModule* s_plugin;
    CSensorModel m_sensor;
    CXuFirmware m_firmware{ &m_sensor };
    CFakeCaptureFilter* m_filter = NULL;
};

ExtensionPluginModule* SensorAccessTest::s_plugin = NULL;

TEST_F(SensorAccessTest, InitialisationWritesTheModeTableThenPatternOffAndStreaming)
{
    struct Mode {
        bool full;
        int width, height;
        size_t writes;
    };
    const Mode modes[] = { { true, 3280, 2464, 6 + 48 + 3 }, { false, 1920, 1080, 6 + 47 + 3 } };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.full ? "full" : "1080p");
        m_sensor.ClearWrites();
        CSensorAccess access(Filter());
        ASSERT_NE(access.FindExtensionUnit(), (IExtensionUnit*)NULL);
        SensorSettings settings = { 0, 0, 0, 0, 0, 0, 0, 5 };
        settings.known = 0;
        EXPECT_EQ(mode.full ? access.InitFull(&settings) : access.Init1080p(&settings), 0);
        EXPECT_EQ(settings.width, mode.width);
        EXPECT_EQ(settings.height, mode.height);
        // The window and the pattern it switched off are known from then on.
        EXPECT_EQ(settings.testPattern, 0);
        EXPECT_EQ(settings.known, (unsigned)(kSensorWidth | kSensorHeight | kSensorTestPattern));

        // Every write, in order, with its value.
        std::vector<SensorWrite> writes = m_sensor.Writes();
        EXPECT_EQ(WritesText(writes), WritesText(Imx219InitWrites(mode.full)));
        ASSERT_EQ(writes.size(), mode.writes);
        EXPECT_EQ(writes[0], (SensorWrite{ 0x30EB, 0x05 }));
        EXPECT_EQ(writes[5], (SensorWrite{ 0x30EB, 0x09 }));
        EXPECT_EQ(m_sensor.Read(0x016C) * 256 + m_sensor.Read(0x016D), mode.width);
        EXPECT_EQ(m_sensor.Read(0x016E) * 256 + m_sensor.Read(0x016F), mode.height);
    }
    // Only the full-resolution table sets the orientation.
    int orientationWrites = 0;
    for (const SensorWrite& w : m_sensor.Writes())
        orientationWrites += w.reg == 0x0172;
    EXPECT_EQ(orientationWrites, 0);
}

TEST_F(SensorAccessTest, SettingsAndTestPatternsWriteTheirRegisters)
{
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    SensorSettings settings = { 1920, 1080, 1, 1, 0x2A, 0x0123, 0x1FFF, 0 };
    EXPECT_EQ(access.WriteSettings(&settings), 0);
    EXPECT_EQ(m_sensor.Writes(), (std::vector<SensorWrite>{ { 0x0172, 0x03 },
                                                            { 0x0157, 0x2A },
                                                            { 0x0158, 0x01 },
                                                            { 0x0159, 0x23 },
                                                            { 0x015A, 0x1F },
                                                            { 0x015B, 0xFF } }));
    m_sensor.ClearWrites();
    settings.verticalFlip = 0;
    access.WriteSettings(&settings);
    EXPECT_EQ(m_sensor.Writes()[0], (SensorWrite{ 0x0172, 0x01 }));

    m_sensor.ClearWrites();
    EXPECT_EQ(access.SetTestPattern(&settings, 0), 0);
    EXPECT_EQ(m_sensor.Writes(), (std::vector<SensorWrite>{ { 0x0601, 0x00 } }));
    m_sensor.ClearWrites();
    EXPECT_EQ(access.SetTestPattern(&settings, 5), 0);
    EXPECT_EQ(m_sensor.Writes(),
              (std::vector<SensorWrite>{
                  { 0x0601, 0x05 }, { 0x0624, 0x07 }, { 0x0625, 0x80 }, { 0x0626, 0x04 }, { 0x0627, 0x38 } }));

    // Each write is one I2C message in control 1.
    KsRequestRecord put = LastPut();
    const BYTE message[XU_I2C_MESSAGE_SIZE] = { 0x10, 3, 0x06, 0x27, 0x38 };
    ASSERT_EQ(put.setData.size(), (size_t)XU_I2C_MESSAGE_SIZE);
    EXPECT_EQ(memcmp(put.setData.data(), message, XU_I2C_MESSAGE_SIZE), 0);
    EXPECT_EQ(((const KSP_NODE*)put.property.data())->Property.Id, (ULONG)XU_CONTROL_I2C_WRITE);
}

// Settings that do not know a value leave its registers as the sensor has
// them; the pattern number comes from the user and always goes, its high byte
// only when the sensor is not known to hold it.
TEST_F(SensorAccessTest, OnlyKnownValuesAreWritten)
{
    const std::vector<SensorWrite> orientation = { { 0x0172, 0x01 } };
    const std::vector<SensorWrite> analog = { { 0x0157, 0x2A } };
    const std::vector<SensorWrite> digital = { { 0x0158, 0x01 }, { 0x0159, 0x23 } };
    const std::vector<SensorWrite> integration = { { 0x015A, 0x1F }, { 0x015B, 0xFF } };
    const std::vector<SensorWrite> patternHigh = { { 0x0600, 0x00 } };
    const std::vector<SensorWrite> pattern = { { 0x0601, 0x05 } };
    const std::vector<SensorWrite> width = { { 0x0624, 0x07 }, { 0x0625, 0x80 } };
    const std::vector<SensorWrite> height = { { 0x0626, 0x04 }, { 0x0627, 0x38 } };
    auto join = [](std::initializer_list<std::vector<SensorWrite>> parts) {
        std::vector<SensorWrite> all;
        for (const std::vector<SensorWrite>& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const unsigned kOrientationAndPattern = kSensorOrientation | kSensorTestPattern;
    struct Case {
        const char* name;
        unsigned known;
        int patternHeld;  // the pattern the settings hold (read from the sensor)
        std::vector<SensorWrite> settingsWrites;
        std::vector<SensorWrite> patternWrites;
    };
    const Case cases[] = {
        { "nothing known", 0, 0, {}, join({ patternHigh, pattern }) },
        { "analog gain", kSensorAnalogGain, 0, analog, join({ patternHigh, pattern }) },
        { "digital gain and time", kSensorDigitalGain | kSensorIntegrationTime, 0, join({ digital, integration }),
          join({ patternHigh, pattern }) },
        { "width only", kSensorWidth | kSensorTestPattern, 0, {}, join({ pattern, width }) },
        { "orientation and pattern", kOrientationAndPattern, 0, orientation, pattern },
        { "a pattern held with a high byte", kOrientationAndPattern, 0x0102, orientation,
          join({ patternHigh, pattern }) },
        { "everything", kSensorReadFields, 0, join({ orientation, analog, digital, integration }),
          join({ pattern, width, height }) },
    };
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensorSettings settings = { 1920, 1080, 1, 0, 0x2A, 0x0123, 0x1FFF, c.patternHeld };
        settings.known = c.known;
        m_sensor.ClearWrites();
        EXPECT_EQ(access.WriteSettings(&settings), 0);
        EXPECT_EQ(WritesText(m_sensor.Writes()), WritesText(c.settingsWrites));
        m_sensor.ClearWrites();
        EXPECT_EQ(access.SetTestPattern(&settings, 5), 0);
        EXPECT_EQ(WritesText(m_sensor.Writes()), WritesText(c.patternWrites));
    }
}

TEST_F(SensorAccessTest, ReadSettingsTakesWindowGainsIntegrationTimeOrientationAndPattern)
{
    const SensorWrite presets[] = { { 0x0624, 0x0C }, { 0x0625, 0xD0 }, { 0x0626, 0x09 }, { 0x0627, 0xA0 },
                                    { 0x0157, 0x40 }, { 0x0158, 0x02 }, { 0x0159, 0x10 }, { 0x015A, 0x06 },
                                    { 0x015B, 0xE0 }, { 0x0172, 0x02 }, { 0x0600, 0x00 }, { 0x0601, 0x07 } };
    for (const SensorWrite& p : presets)
        m_sensor.Preset(p.reg, p.value);
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    SensorSettings settings = { 0, 0, 1, 0, 0, 0, 0, 0 };
    EXPECT_EQ(access.ReadSettings(&settings), 0);
    EXPECT_EQ(settings.width, 3280);
    EXPECT_EQ(settings.height, 2464);
    EXPECT_EQ(settings.analogGain, 0x40);
    EXPECT_EQ(settings.digitalGain, 0x0210);
    EXPECT_EQ(settings.integrationTime, 0x06E0);
    EXPECT_EQ(settings.horizontalMirror, 0);  // bit 0
    EXPECT_NE(settings.verticalFlip, 0);      // bit 1
    EXPECT_EQ(settings.testPattern, 7);
    EXPECT_EQ(settings.known, (unsigned)kSensorReadFields);
    EXPECT_TRUE(m_sensor.Writes().empty());

    // The last read: one message in control 2 asking for the pattern's two bytes.
    KsRequestRecord put = LastPut();
    const BYTE message[XU_I2C_MESSAGE_SIZE] = { 0x10, 2, 0x06, 0x00, 2 };
    ASSERT_EQ(put.setData.size(), (size_t)XU_I2C_MESSAGE_SIZE);
    EXPECT_EQ(memcmp(put.setData.data(), message, XU_I2C_MESSAGE_SIZE), 0);
    EXPECT_EQ(((const KSP_NODE*)put.property.data())->Property.Id, (ULONG)XU_CONTROL_I2C_READ);
}

// An orientation the unit does not give: the reads stop there, the values
// before it are known, the orientation and the pattern are not, and the
// flips stay as the settings held them.
TEST_F(SensorAccessTest, AnOrientationNotReadIsNotKnown)
{
    m_sensor.Preset(0x0157, 0x40);
    m_sensor.Preset(0x0172, 0x03);
    XuFirmwareFaults faults;
    faults.unreadRegister = 0x0172;
    m_firmware.SetFaults(faults);
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    SensorSettings settings = { 3280, 2464, 0, 0, 0, 256, 1760, 0 };
    EXPECT_EQ(access.ReadSettings(&settings), -2);
    EXPECT_EQ(settings.known, (unsigned)(kSensorWidth | kSensorHeight | kSensorAnalogGain | kSensorDigitalGain |
                                         kSensorIntegrationTime));
    EXPECT_EQ(settings.analogGain, 0x40);
    EXPECT_EQ(settings.horizontalMirror, 0);
    EXPECT_EQ(settings.verticalFlip, 0);

    // Nothing of it goes back with the gains.
    EXPECT_EQ(access.WriteSettings(&settings), 0);
    EXPECT_EQ(WritesText(m_sensor.Writes()), "0157=40\n0158=00\n0159=00\n015A=00\n015B=00\n");
    EXPECT_EQ(m_sensor.Read(0x0172), 0x03);
}

TEST_F(SensorAccessTest, AWriteCompletedAtTheThirdPollReturnsAfterTwoWaits)
{
    m_firmware.SetCompletionPoll(3);
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    m_filter->ClearRequests();
    Stopwatch watch;
    EXPECT_EQ(access.WriteRegister(0x0157, 0x55), 0);
    EXPECT_GE(watch.Ms(), 180);  // 100 ms after each of the first two polls
    // It returns at the third poll: three reads of the reply, no more.
    int polls = 0;
    for (const KsRequestRecord& r : m_filter->Requests())
        polls += r.dataGiven && r.setData.empty();
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(m_sensor.Writes(), (std::vector<SensorWrite>{ { 0x0157, 0x55 } }));
}

TEST_F(SensorAccessTest, AUnitThatNeverCompletesFailsAfterItsPolls)
{
    XuFirmwareFaults faults;
    faults.neverComplete = true;
    m_firmware.SetFaults(faults);
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    Stopwatch watch;
    EXPECT_EQ(access.WriteRegister(0x0157, 0x55), -2);
    EXPECT_GE(watch.Ms(), 900);  // ten polls, 100 ms apart

    BYTE data[2] = { 0xEE, 0xEE };
    watch.Restart();
    EXPECT_EQ(access.ReadRegister(0x0157, 2, data), -2);
    EXPECT_GE(watch.Ms(), 450);  // 15 ms, then ten polls 50 ms apart
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 0);
    EXPECT_TRUE(m_sensor.Writes().empty());
}

TEST_F(SensorAccessTest, AFailedRequestIsNeverAnsweredWithTheUnitsLastReply)
{
    m_sensor.Preset(0x0157, 0x11);
    m_sensor.Preset(0x0158, 0x22);
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    BYTE data = 0;
    ASSERT_EQ(access.ReadRegister(0x0157, 1, &data), 0);
    ASSERT_EQ(data, 0x11);

    // Each fault, and the requests a read or a write then makes: no polls.
    struct Fault {
        const char* name;
        bool failPut;
        size_t requests;  // the size query, and the put when the query succeeded
    };
    const Fault faults[] = { { "failing put", true, 2 }, { "failing size query", false, 1 } };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        XuFirmwareFaults fault;
        fault.failPut = f.failPut;
        fault.failSizeQuery = !f.failPut;
        m_firmware.SetFaults(fault);
        // The unit still holds the completed reply of the first read.
        m_filter->ClearRequests();
        data = 0xEE;
        EXPECT_EQ(access.ReadRegister(0x0158, 1, &data), -2);
        EXPECT_EQ(data, 0);
        EXPECT_EQ(m_filter->Requests().size(), f.requests);
        m_filter->ClearRequests();
        EXPECT_EQ(access.WriteRegister(0x0158, 0x33), -2);
        EXPECT_EQ(m_filter->Requests().size(), f.requests);
        EXPECT_TRUE(m_sensor.Writes().empty());
    }
}

TEST_F(SensorAccessTest, ReadsCarryOneTo29Bytes)
{
    for (int i = 0; i < 30; ++i)
        m_sensor.Preset((uint16_t)(0x3000 + i), (BYTE)(0x40 + i));
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    BYTE data[32];
    memset(data, 0xEE, sizeof(data));
    ASSERT_EQ(access.ReadRegister(0x3000, 29, data), 0);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(data[i], 0x40 + i) << i;
    EXPECT_EQ(data[29], 0xEE);  // nothing past the count

    m_filter->ClearRequests();
    EXPECT_EQ(access.ReadRegister(0x3000, 30, data), -1);
    EXPECT_EQ(access.ReadRegister(0x3000, 0, data), -1);
    EXPECT_EQ(access.ReadRegister(0x3000, -5, data), -1);
    EXPECT_TRUE(m_filter->Requests().empty());
}

TEST_F(SensorAccessTest, TheUnitIsFoundOnTheFirstExtensionNodeThatCreatesIt)
{
    const GUID other = { 0x0A0A0A0A, 0x1111, 0x2222, { 9, 9, 9, 9, 9, 9, 9, 9 } };  // a processing node
    struct Case {
        const char* name;
        std::vector<FakeNode> nodes;
        bool found;
        ULONG node;
    };
    const Case cases[] = {
        { "ours only", { { KSNODETYPE_DEV_SPECIFIC, PROPSETID_ExtensionUnit } }, true, 0 },
        { "a foreign unit first",
          { { other, GUID_NULL },
            { KSNODETYPE_DEV_SPECIFIC, kForeignSet },
            { KSNODETYPE_DEV_SPECIFIC, PROPSETID_ExtensionUnit } },
          true,
          2 },
        { "only a foreign unit", { { KSNODETYPE_DEV_SPECIFIC, kForeignSet } }, false, 0 },
        { "our set on another node type", { { other, PROPSETID_ExtensionUnit } }, false, 0 },
        { "no nodes", {}, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseNodes(c.nodes);
        CSensorAccess access(Filter());
        IExtensionUnit* unit = access.FindExtensionUnit();
        EXPECT_EQ(unit != NULL, c.found);
        if (unit) {
            EXPECT_EQ(access.WriteRegister(0x0157, 1), 0);
            EXPECT_EQ(((const KSP_NODE*)m_filter->Requests()[0].property.data())->NodeId, c.node);
        }
    }
    // The unit is released with the action: the filter keeps no extra reference.
    EXPECT_EQ(m_filter->References(), 1);

    CSensorAccess none(NULL);
    EXPECT_EQ(none.FindExtensionUnit(), (IExtensionUnit*)NULL);
    EXPECT_EQ(none.WriteRegister(0x0157, 1), -2);
}

TEST_F(SensorAccessTest, TheVersionComesFromControl6)
{
    m_firmware.SetVersion(7, 1, 0x23);
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    BYTE version[4];
    access.ReadVersion(version);
    EXPECT_EQ(version[0], 7);
    EXPECT_EQ(version[2], 0x23);
    EXPECT_EQ(version[3], 1);

    // A control that reports fewer than 4 bytes gives zeros.
    m_firmware.SetControlSize(XU_CONTROL_VERSION, 2);
    EXPECT_FALSE(access.ReadVersion(version));
    EXPECT_EQ(version[0] | version[1] | version[2] | version[3], 0);
    CSensorAccess none(NULL);
    memset(version, 0xEE, sizeof(version));
    EXPECT_FALSE(none.ReadVersion(version));
    EXPECT_EQ(version[0] | version[1] | version[2] | version[3], 0);
}

// Gets that fail: the versions and the settings are not read, and the fields
// the settings held before are no longer known.
TEST_F(SensorAccessTest, FailingGetsReadNothing)
{
    m_firmware.SetVersion(7, 1, 0x23);
    m_sensor.Preset(0x0157, 0x40);
    XuFirmwareFaults faults;
    faults.failGets = (1u << XU_CONTROL_I2C_READ) | (1u << XU_CONTROL_VERSION);
    m_firmware.SetFaults(faults);
    CSensorAccess access(Filter());
    access.FindExtensionUnit();
    BYTE version[4];
    EXPECT_FALSE(access.ReadVersion(version));
    EXPECT_EQ(version[0] | version[1] | version[2] | version[3], 0);
    SensorSettings settings = { 3280, 2464, 0, 0, 0, 256, 1760, 0 };
    EXPECT_EQ(access.ReadSettings(&settings), -2);
    EXPECT_EQ(settings.known, 0u);
    EXPECT_EQ(settings.analogGain, 0);
}

}  // namespace
