// SensorAccess.cpp - I2C register access over the extension unit, and the
// sensor sequences built on it.
#include "SensorAccess.h"
#include "ByteOrder.h"
#include "ExtensionUnitControls.h"
#include "I2cMessage.h"
#include "KsNodeInterfaces.h"

#include <string.h>

namespace {

// Reaches the sensor's registers through a COM extension unit and builds mode setup, settings and
// test patterns from single register transactions. FindExtensionUnit has to succeed first, because
// it fills m_unit, which the register calls share. A transaction puts a request into a control,
// then PollComplete fetches that control's reply until it reports completion or the polls run out.
// The higher sequences stop at a failed step without undoing earlier writes, and use the known
// bits in SensorSettings to tell which values may be sent.
const int kPolls = 10;
// Ten polls at this interval let a write that never completes block for at least one second.
const DWORD kWritePollMs = 100;
const DWORD kReadSettleMs = 15;
// Together with the settling time, a read that never completes sleeps 15 + 10 * 50 = 515 ms.
const DWORD kReadPollMs = 50;

// The length the control reports; 0 when the query fails.
ULONG ControlSize(IExtensionUnit* unit, ULONG control)
{
    ULONG size = 0;
    if (FAILED(unit->get_PropertySize(control, &size)))
        return 0;
    return size;
}

}  // namespace

CSensorAccess::CSensorAccess(IUnknown* captureFilter) : m_captureFilter(captureFilter), m_unit(NULL) {}

CSensorAccess::~CSensorAccess()
{
    ReleaseExtensionUnit();
}

IExtensionUnit* CSensorAccess::FindExtensionUnit()
{
    // Dropping the old unit first means that a repeated search leaks nothing, but it also
    // invalidates the pointer returned earlier.
    ReleaseExtensionUnit();
    if (m_captureFilter == NULL)
        return NULL;
    IKsTopologyInfo* topology = NULL;
    if (FAILED(m_captureFilter->QueryInterface(IID_IKsTopologyInfo, (void**)&topology)) || topology == NULL)
        return NULL;
    // A failed count becomes 0, which skips the loop but still releases topology below.
    DWORD nodes = 0;
    if (FAILED(topology->get_NumNodes(&nodes)))
        nodes = 0;
    // Every device-specific node is tried: a board may carry more than one
    // extension unit, and only ours creates the plug-in.
    for (DWORD node = 0; node < nodes && m_unit == NULL; ++node) {
        GUID type;
        if (FAILED(topology->get_NodeType(node, &type)) || !IsEqualGUID(type, KSNODETYPE_DEV_SPECIFIC))
            continue;
        IExtensionUnit* unit = NULL;
        if (SUCCEEDED(topology->CreateNodeInstance(node, IID_IExtensionUnit, (void**)&unit)) && unit != NULL)
            m_unit = unit;
    }
    topology->Release();
    // The pointer is lent: the object keeps the one reference and releases it, so the caller must
    // not.
    return m_unit;
}

void CSensorAccess::ReleaseExtensionUnit()
{
    if (m_unit) {
        m_unit->Release();
        // Clearing the pointer lets the destructor run after an explicit release without releasing
        // twice.
        m_unit = NULL;
    }
}

bool CSensorAccess::PollComplete(ULONG control, int count, BYTE* data)
{
    // The whole reply is cleared, so nothing of an earlier answer is taken
    // for this one.
    BYTE reply[XU_I2C_MESSAGE_SIZE] = { 0 };
    if (m_unit == NULL)
        return false;
    // The result of get_Property is not looked at, because the reply's own status byte decides; a
    // failed poll merely leads to another attempt in the caller's loop.
    if (ControlSize(m_unit, control) >= XU_I2C_MESSAGE_SIZE)
        m_unit->get_Property(control, XU_I2C_MESSAGE_SIZE, reply);
    return TakeI2cReply(reply, count, data);
}

int CSensorAccess::WriteRegister(uint16_t reg, BYTE value)
{
    if (m_unit == NULL)
        return -2;
    BYTE request[XU_I2C_MESSAGE_SIZE];
    BuildI2cRequest(request, 3, reg, value);
    // A length of 0 also stands for a failed query, so the request is sent only to a control that
    // answers.
    if (ControlSize(m_unit, XU_CONTROL_I2C_WRITE) == 0)
        return -2;
    if (FAILED(m_unit->put_Property(XU_CONTROL_I2C_WRITE, XU_I2C_MESSAGE_SIZE, request)))
        return -2;
    for (int poll = 0; poll < kPolls; ++poll) {
        // A write returns no data, so count is 0 and TakeI2cReply leaves the null pointer alone.
        if (PollComplete(XU_CONTROL_I2C_WRITE, 0, NULL))
            return 0;
        Sleep(kWritePollMs);
    }
    return -2;
}

int CSensorAccess::ReadRegister(uint16_t reg, int count, BYTE* buffer)
{
    if (count < 1 || count > XU_I2C_MAX_READ || buffer == NULL)
        return -1;
    // Zeroed before the first step that can fail, so a -2 result leaves zeros in the buffer; data
    // is copied in only once a reply is complete.
    memset(buffer, 0, (size_t)count);
    BYTE request[XU_I2C_MESSAGE_SIZE];
    BuildI2cRequest(request, 2, reg, (BYTE)count);
    if (m_unit != NULL) {
        // Without an accepted request the unit would still show its last
        // reply: stop here rather than return that as this read's data.
        if (ControlSize(m_unit, XU_CONTROL_I2C_READ) == 0)
            return -2;
        if (FAILED(m_unit->put_Property(XU_CONTROL_I2C_READ, XU_I2C_MESSAGE_SIZE, request)))
            return -2;
    }
    Sleep(kReadSettleMs);
    for (int poll = 0; poll < kPolls; ++poll) {
        if (PollComplete(XU_CONTROL_I2C_READ, count, buffer))
            return 0;
        Sleep(kReadPollMs);
    }
    return -2;
}

int CSensorAccess::WriteTable(const SensorRegisterEntry* table)
{
    // The end marker is recognised by its register number and is not written itself, so a table
    // without it would run past its end.
    for (const SensorRegisterEntry* entry = table; entry->reg != IMX219_TABLE_END; ++entry) {
        int result = WriteRegister(entry->reg, entry->value);
        if (result < 0)
            return result;
    }
    return 0;
}

// Both bytes are written (high first) whatever the first gives; the results ORed.
int CSensorAccess::WritePair(uint16_t highReg, uint16_t lowReg, int value)
{
    int high = WriteRegister(highReg, (BYTE)((value >> 8) & 0xFF));
    int low = WriteRegister(lowReg, (BYTE)(value & 0xFF));
    // WriteRegister gives 0 or -2, so the OR is 0 only when both succeeded and -2 otherwise.
    return high | low;
}

int CSensorAccess::WriteKnownPair(const SensorSettings* settings, unsigned field, uint16_t highReg, uint16_t lowReg,
                                  int value)
{
    // An unknown field counts as success, which lets callers carry on with their next step.
    return (settings->known & field) ? WritePair(highReg, lowReg, value) : 0;
}

int CSensorAccess::InitMode(const SensorRegisterEntry* mode, int width, int height, SensorSettings* settings)
{
    // Settings take the new mode before any register is written, so after a failure they describe
    // the requested mode, not one the sensor has confirmed.
    settings->width = width;
    settings->height = height;
    settings->testPattern = 0;
    settings->known |= kSensorWidth | kSensorHeight | kSensorTestPattern;
    // The order matters: the access sequence opens the manufacturer registers for the mode table,
    // and streaming starts only once everything else is written.
    int result = WriteTable(g_imx219AccessSequence);
    if (result < 0)
        return result;
    result = WriteTable(mode);
    if (result < 0)
        return result;
    result = WritePair(IMX219_TEST_PATTERN_HIGH, IMX219_TEST_PATTERN_LOW, 0);  // test pattern off
    if (result != 0)
        return result;
    result = WriteTable(g_imx219StartStreaming);
    return result < 0 ? result : 0;
}

int CSensorAccess::InitFull(SensorSettings* settings)
{
    return InitMode(g_imx219FullMode, 3280, 2464, settings);
}

int CSensorAccess::Init1080p(SensorSettings* settings)
{
    return InitMode(g_imx219Mode1080p, 1920, 1080, settings);
}

int CSensorAccess::WriteSettings(const SensorSettings* settings)
{
    int result = 0;
    if (settings->known & kSensorOrientation) {
        // The two flags fill bits 0 and 1: mirror alone gives 1, flip alone 2, both 3.
        BYTE orientation = (BYTE)((settings->horizontalMirror ? 1 : 0) + (settings->verticalFlip ? 2 : 0));
        result = WriteRegister(IMX219_IMAGE_ORIENTATION, orientation);
        if (result != 0)
            return result;
    }
    if (settings->known & kSensorAnalogGain) {
        result = WriteRegister(IMX219_ANALOG_GAIN, (BYTE)(settings->analogGain & 0xFF));
        if (result != 0)
            return result;
    }
    result = WriteKnownPair(settings, kSensorDigitalGain, IMX219_DIGITAL_GAIN_HIGH, IMX219_DIGITAL_GAIN_LOW,
                            settings->digitalGain);
    if (result != 0)
        return result;
    return WriteKnownPair(settings, kSensorIntegrationTime, IMX219_INTEGRATION_HIGH, IMX219_INTEGRATION_LOW,
                          settings->integrationTime);
}

int CSensorAccess::ReadSettings(SensorSettings* settings)
{
    struct Field {
        uint16_t reg;
        int count;  // 2: high byte first
        int* value;
        unsigned bit;
    };
    int orientation = 0;
    const Field fields[] = {
        { IMX219_TEST_WINDOW_WIDTH_H, 2, &settings->width, kSensorWidth },
        { IMX219_TEST_WINDOW_HEIGHT_H, 2, &settings->height, kSensorHeight },
        { IMX219_ANALOG_GAIN, 1, &settings->analogGain, kSensorAnalogGain },
        { IMX219_DIGITAL_GAIN_HIGH, 2, &settings->digitalGain, kSensorDigitalGain },
        { IMX219_INTEGRATION_HIGH, 2, &settings->integrationTime, kSensorIntegrationTime },
        { IMX219_IMAGE_ORIENTATION, 1, &orientation, kSensorOrientation },
        { IMX219_TEST_PATTERN_HIGH, 2, &settings->testPattern, kSensorTestPattern },
    };
    // The bits are cleared up front and set again one by one, so after a failed read the remaining
    // fields count as unknown, even though their old values are still there.
    settings->known &= ~(unsigned)kSensorReadFields;
    for (const Field& field : fields) {
        // Two bytes suffice for the largest count in the table; a one-byte field uses data[0]
        // alone. Width bytes 0x0C 0xD0 become 3280.
        BYTE data[2];
        int result = ReadRegister(field.reg, field.count, data);
        if (result != 0)
            return result;
        *field.value = field.count == 2 ? (int)GetBe16(data) : data[0];
        // Orientation is read into a local because one register feeds two settings: a value of 2
        // gives mirror 0 and flip 1.
        if (field.bit == kSensorOrientation) {
            settings->horizontalMirror = orientation & 1;
            settings->verticalFlip = (orientation >> 1) & 1;
        }
        settings->known |= field.bit;
    }
    return 0;
}

int CSensorAccess::SetTestPattern(const SensorSettings* settings, int pattern)
{
    // The pattern's high byte is 0 for every pattern the sensor has; it is
    // written only when the sensor is not known to hold that already.
    int result = 0;
    // Going from a known pattern 0 to 2, both high bytes are 0, so just the low byte is sent. The
    // settings are const here; recording the new pattern is up to the caller.
    if (!(settings->known & kSensorTestPattern) || (settings->testPattern >> 8) != (pattern >> 8)) {
        result = WriteRegister(IMX219_TEST_PATTERN_HIGH, (BYTE)((pattern >> 8) & 0xFF));
        if (result != 0)
            return result;
    }
    result = WriteRegister(IMX219_TEST_PATTERN_LOW, (BYTE)(pattern & 0xFF));
    if (result != 0)
        return result;
    // With the pattern off, the window size is not written.
    if (pattern <= 0)
        return 0;
    result =
        WriteKnownPair(settings, kSensorWidth, IMX219_TEST_WINDOW_WIDTH_H, IMX219_TEST_WINDOW_WIDTH_L, settings->width);
    if (result != 0)
        return result;
    return WriteKnownPair(settings, kSensorHeight, IMX219_TEST_WINDOW_HEIGHT_H, IMX219_TEST_WINDOW_HEIGHT_L,
                          settings->height);
}

bool CSensorAccess::ReadVersion(BYTE version[4])
{
    memset(version, 0, 4);
    // At least 4 bytes are required because that many are copied out. The output was zeroed above,
    // so the failure returns leave it all zero.
    if (m_unit == NULL || ControlSize(m_unit, XU_CONTROL_VERSION) < 4)
        return false;
    // Cleared first: a short or failed answer leaves zeros, not old bytes.
    BYTE reply[XU_I2C_MESSAGE_SIZE] = { 0 };
    if (FAILED(m_unit->get_Property(XU_CONTROL_VERSION, sizeof(reply), reply)))
        return false;
    memcpy(version, reply, 4);
    return true;
}
