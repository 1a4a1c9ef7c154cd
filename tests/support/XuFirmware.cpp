// XuFirmware.cpp - the extension unit's firmware model.
#include "XuFirmware.h"
#include "ByteOrder.h"
#include "ExtensionUnitControls.h"

#include <string.h>

namespace {
// Models a board that answers property requests from a table of controls, each with its size, last
// request and last reply. A set only stores the request and marks it pending. Later gets count as
// polls, and the get that reaches the completion poll runs the request on the sensor and returns
// the finished reply. Requests and test settings share one mutex, so a setting changes between
// requests, not during one.
const HRESULT kSizeAnswer = HRESULT_FROM_WIN32(ERROR_MORE_DATA);
const HRESULT kNoSuchControl = HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
const HRESULT kDeviceFailed = HRESULT_FROM_WIN32(ERROR_GEN_FAILURE);
const BYTE kSensorAddress = 0x10;
}  // namespace

CXuFirmware::CXuFirmware(CSensorModel* sensor) : m_sensor(sensor), m_completionPoll(1), m_puts(0)
{
    m_controls[XU_CONTROL_I2C_WRITE].size = XU_I2C_MESSAGE_SIZE;
    m_controls[XU_CONTROL_I2C_READ].size = XU_I2C_MESSAGE_SIZE;
    m_controls[XU_CONTROL_VERSION].size = 4;
    for (auto& entry : m_controls)
        entry.second.reply.assign(XU_I2C_MESSAGE_SIZE, 0);
    m_info = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 };
}

void CXuFirmware::SetCompletionPoll(int poll)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_completionPoll = poll < 1 ? 1 : poll;
}

void CXuFirmware::SetFaults(const XuFirmwareFaults& faults)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_faults = faults;
}

void CXuFirmware::SetVersion(BYTE firmware, BYTE hardwareMajor, BYTE hardwareMinor)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A control removed by SetControlSize comes back here with an empty reply, so the assign must
    // precede the indexed writes.
    std::vector<BYTE>& reply = m_controls[XU_CONTROL_VERSION].reply;
    reply.assign(XU_I2C_MESSAGE_SIZE, 0);
    reply[0] = firmware;
    reply[2] = hardwareMinor;
    reply[3] = hardwareMajor;
}

void CXuFirmware::SetControlSize(ULONG control, ULONG size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (size == 0) {
        m_controls.erase(control);
        return;
    }
    Control& c = m_controls[control];
    c.size = size;
    // The reply grows but never shrinks, so a get can always copy size bytes: size 40 extends 32
    // bytes to 40, size 4 leaves 32.
    if (c.reply.size() < size)
        c.reply.resize(size, 0);
}

void CXuFirmware::SetInfo(const std::vector<BYTE>& info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_info = info;
}

int CXuFirmware::Puts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_puts;
}

// Runs the accepted request on the sensor and marks the reply complete.
void CXuFirmware::Complete(ULONG id, Control* control)
{
    // Runs with m_lock already held by Property; locking again here would deadlock.
    const std::vector<BYTE>& request = control->request;
    std::vector<BYTE>& reply = control->reply;
    reply.assign(reply.size(), 0);
    uint16_t reg = (uint16_t)GetBe16(&request[2]);
    if (id == XU_CONTROL_I2C_WRITE) {
        m_sensor->Write(reg, request[4]);
    } else {
        // Byte 4 is the value in a write but the count in a read; a count beyond the reply's end
        // is cut off there.
        for (size_t i = 0; i < request[4] && XU_I2C_REPLY_DATA + i < reply.size(); ++i)
            reply[XU_I2C_REPLY_DATA + i] = m_sensor->Read((uint16_t)(reg + i));
    }
    reply[0] = XU_I2C_REPLY_COMPLETE;
    control->pending = false;
}

HRESULT CXuFirmware::Property(ULONG id, bool set, void* data, ULONG length, ULONG* returned)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (returned)
        *returned = 0;
    if (id == 0 && !set) {
        if (length == 0) {
            if (returned)
                *returned = (ULONG)m_info.size();
            // The size travels in returned alongside a failure code, so callers must expect
            // ERROR_MORE_DATA here.
            return kSizeAnswer;
        }
        if (data == NULL || length < m_info.size())
            return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        memcpy(data, m_info.data(), m_info.size());
        if (returned)
            *returned = (ULONG)m_info.size();
        return S_OK;
    }
    auto found = m_controls.find(id);
    if (found == m_controls.end())
        return kNoSuchControl;
    Control& control = found->second;

    if (!set && length == 0) {
        if (m_faults.failSizeQuery)
            return kDeviceFailed;
        if (returned)
            *returned = control.size;
        return kSizeAnswer;
    }
    if (data == NULL || length < control.size)
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);

    if (set) {
        if (id == XU_CONTROL_VERSION)
            return kNoSuchControl;
        if (m_faults.failPut)
            return kDeviceFailed;  // the last reply stays as it was
        const BYTE* message = (const BYTE*)data;
        BYTE phase = id == XU_CONTROL_I2C_WRITE ? 3 : 2;
        // The size test comes first because this check and Complete index the request up to byte
        // 4.
        if (control.size < 5 || message[0] != kSensorAddress || message[1] != phase)
            return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
        control.request.assign(message, message + control.size);
        // Clearing the reply keeps an earlier completion from passing for this request's; a
        // request still pending is replaced and never runs.
        control.reply.assign(control.reply.size(), 0);
        control.pending = true;
        control.polls = 0;
        ++m_puts;
        if (returned)
            *returned = control.size;
        return S_OK;
    }

    // Shifting a 32-bit value by 32 or more is undefined, hence the id limit.
    if (id < 32 && (m_faults.failGets & (1u << id)))
        return kDeviceFailed;  // nothing of the request is carried out
    const bool unreadRegister = id == XU_CONTROL_I2C_READ && control.request.size() >= 4 &&
                                (int)GetBe16(&control.request[2]) == m_faults.unreadRegister;
    // The count advances only when no fault blocks completion. With a completion poll of 3, two
    // gets return the zeroed reply and the third runs the request.
    if (control.pending && !m_faults.neverComplete && !unreadRegister && ++control.polls >= m_completionPoll)
        Complete(id, &control);
    memcpy(data, control.reply.data(), control.size);
    if (returned)
        *returned = control.size;
    return S_OK;
}
