// Board.cpp - the simulated board: its profile and memories, the USB
// transfers, replies, faults and the wire log.
#include "Board.h"

#include <stdio.h>
#include <string.h>

// The memories stay unopened here; OpenMemories is a separate step because it can fail and takes
// its file names and flash size from the profile set here.
CBoard::CBoard(const BoardProfile& profile)
{
    UpdateProfile(profile);
}

// Also works on a board already in use. The identification registers are overwritten and the FX10
// registers rebuilt from nothing, while other FPGA registers, I2C contents and the opened memories
// stay as they are. A device dropped from the profile's list is not removed.
void CBoard::UpdateProfile(const BoardProfile& profile)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_profile = profile;
    // Identification registers as the FPGA image and the controller firmware keep them.
    for (int i = 0; i < 4; ++i) {
        // Each letter fills one 32-bit word, high byte first, so it sits in the word's last byte:
        // letter 1 has its word at 0x80000D4 and its value at 0x80000D7.
        uint32_t address = 0x80000D0u + 4u * (uint32_t)i;
        for (int b = 0; b < 3; ++b)
            m_fpga[address + b] = 0;
        m_fpga[address + 3] = profile.letters[i];
    }
    m_fpga[0xFE0008] = 0;
    m_fpga[0xFE0009] = 0;
    m_fpga[0xFE000A] = 0;
    m_fpga[0xFE000B] = (uint8_t)profile.subFlag;
    // The low three bits of the board number go to bits 3 to 5: number 5 is stored as 0x28, and 9
    // wraps to 1, stored as 0x08.
    m_fpga[0x8000003] = (uint8_t)((profile.boardNumber & 7) << 3);
    m_fx10.clear();
    if (profile.fx10) {
        for (int i = 0; i < 4; ++i) {
            m_fx10[0x0 + i] = profile.fx10Firmware[i];
            m_fx10[0x4 + i] = profile.fx10Letters[i];
            m_fx10[0x14 + i] = 0;
        }
        // Must follow the loop, which has just zeroed this byte as the last of the word at 0x14.
        m_fx10[0x17] = profile.link;
    }
    for (uint8_t address : profile.i2cDevices) {
        // A device already there keeps its memory and pointer over a profile update.
        if (m_i2c.count(address) == 0) {
            SimI2cDevice device;
            device.addressWidth = 1;
            device.memory.assign(256, 0);
            m_i2c[address] = device;
        }
    }
    // Comes after the profile's own devices: if they list 0x51, it already exists with 256 bytes
    // and one-byte addressing, and this 64 KB one is not made.
    if (m_i2c.count(0x51) == 0) {
        SimI2cDevice eeprom;
        eeprom.addressWidth = 2;
        eeprom.memory.assign(0x10000, 0xFF);
        m_i2c[0x51] = eeprom;
    }
}

bool CBoard::OpenMemories(const std::string& folder, std::string* error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string base = folder.empty() ? std::string() : folder + "\\" + m_profile.name;
    if (!m_flash.Open(base.empty() ? base : base + ".flash", m_profile.flashSize, error))
        return false;
    if (m_profile.fx10 && !m_rom.Open(base.empty() ? base : base + ".rom", SIM_ROM_SIZE, error))
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Wire log

void CBoard::Log(const std::string& head, const uint8_t* data, size_t length)
{
    // The number counts on when old lines are dropped or the log is cleared, so a gap shows that
    // lines are gone. Callers hold the lock.
    char number[32];
    snprintf(number, sizeof(number), "%llu ", (unsigned long long)++m_logSequence);
    std::string line = number + head;
    if (data != NULL && length > 0) {
        line += " :";
        size_t shown = length < SIM_WIRE_LOG_BYTES ? length : SIM_WIRE_LOG_BYTES;
        char hex[4];
        for (size_t i = 0; i < shown; ++i) {
            snprintf(hex, sizeof(hex), " %02X", data[i]);
            line += hex;
        }
        if (shown < length)
            line += " ...";
    }
    m_log.push_back(line);
    while (m_log.size() > SIM_WIRE_LOG_LIMIT)
        m_log.pop_front();
}

std::string CBoard::WireLog()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string text;
    for (const std::string& line : m_log)
        text += line + "\n";
    return text;
}

void CBoard::ClearWireLog()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_log.clear();
}

// ---------------------------------------------------------------------------
// USB transfers

void CBoard::OutTransfer(uint8_t endpoint, uint32_t timeoutSeconds, const uint8_t* data, size_t length)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    char head[96];
    snprintf(head, sizeof(head), "OUT ep=%02X timeout=%u len=%u", endpoint, timeoutSeconds, (unsigned)length);
    Log(head, data, length);
    // While a long write waits for its data, a transfer is data whatever its bytes look like, and
    // never a command. Data may come in several pieces; what exceeds the expected length is
    // dropped: with 300 expected, transfers of 256 and 100 bytes give 256 and 44.
    if (m_phase.active) {
        m_phase.started = true;
        size_t room = m_phase.expected - m_phase.data.size();
        size_t take = length < room ? length : room;
        m_phase.data.insert(m_phase.data.end(), data, data + take);
        if (m_phase.data.size() >= m_phase.expected)
            FinishDataPhase();
        return;
    }
    if (length == 0)
        return;  // a zero-length transfer carries no command
    Execute(data, length);
}

bool CBoard::InTransfer(uint8_t endpoint, uint8_t* buffer, uint32_t length, uint32_t* given)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    *given = 0;
    // False means nothing is queued. A queued reply of zero bytes, as a short fault of length 0
    // makes, returns true with none given and is removed.
    if (m_replies.empty())
        return false;
    std::vector<uint8_t>& head = m_replies.front();
    uint32_t count = head.size() < length ? (uint32_t)head.size() : length;
    if (count > 0)
        memcpy(buffer, head.data(), count);
    char text[96];
    snprintf(text, sizeof(text), "IN ep=%02X asked=%u given=%u", endpoint, length, count);
    Log(text, buffer, count);
    // A read takes from one reply only, never joining two: a 513-byte reply read with 512 asked
    // leaves one byte for the next read.
    if (count == head.size())
        m_replies.pop_front();
    else
        head.erase(head.begin(), head.begin() + count);  // the rest waits for the next read
    *given = count;
    return true;
}

void CBoard::LogInCancelled(uint8_t endpoint, uint32_t length, const char* why)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    char text[128];
    snprintf(text, sizeof(text), "IN ep=%02X asked=%u given=0 %s", endpoint, length, why);
    Log(text, NULL, 0);
}

bool CBoard::HasReply()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return !m_replies.empty();
}

bool CBoard::TakeRestartRequest()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    bool requested = m_restartRequested;
    m_restartRequested = false;
    return requested;
}

void CBoard::ResetInterface()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Faults, holds, registers, memories and the log outlive the power cycle; a hold still set
    // catches the replies of later commands.
    m_replies.clear();
    m_held.clear();
    m_phase = DataPhase();
    m_restartRequested = false;
}

// ---------------------------------------------------------------------------
// Faults

void CBoard::SetFault(int opcode, const SimFault& fault)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_faults[opcode] = fault;
}

void CBoard::ClearFaults()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_faults.clear();
}

std::string CBoard::DescribeFaults()
{
    // Indexed by SimFaultKind, so the order must follow that enum.
    static const char* names[] = { "none", "status", "noreply", "short", "corrupt" };
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string text;
    for (const auto& entry : m_faults) {
        const SimFault& fault = entry.second;
        char line[160];
        char opcode[8];
        snprintf(opcode, sizeof(opcode), entry.first < 0 ? "all" : "%02X", entry.first);
        // The pieces add up to at most 109 characters, so used stays below the size of line. A
        // longer format needs a larger buffer, or the size left would wrap round.
        int used = snprintf(line, sizeof(line), "%s %s %u", opcode, names[fault.kind], fault.value);
        if (fault.nth)
            used += snprintf(line + used, sizeof(line) - used, " nth=%u", fault.nth);
        if (fault.ranged)
            used += snprintf(line + used, sizeof(line) - used, " at=0x%X-0x%X", fault.from, fault.to);
        if (fault.offset >= 0)
            used += snprintf(line + used, sizeof(line) - used, " offset=0x%llX", fault.offset);
        if (fault.nth || fault.ranged)
            used += snprintf(line + used, sizeof(line) - used, " seen=%u", fault.seen);
        snprintf(line + used, sizeof(line) - used, "\n");
        text += line;
    }
    return text;
}

void CBoard::Hold(int opcode, bool afterFirst)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    (afterFirst ? m_holdsAfterFirst : m_holds).insert(opcode);
}

size_t CBoard::HeldReplies()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_held.size();
}

size_t CBoard::Release(int opcode)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (opcode == -2) {
        m_holds.clear();
        m_holdsAfterFirst.clear();
    } else {
        m_holds.erase(opcode);
        m_holdsAfterFirst.erase(opcode);
    }
    size_t count = m_held.size();
    // Everything held goes out, whichever opcode it belongs to. Queue sends nothing past a held
    // reply, so those already in m_replies are older and appending keeps the order.
    while (!m_held.empty()) {
        m_replies.push_back(m_held.front());
        m_held.pop_front();
    }
    return count;
}

// Relies on m_activeFault, m_replyOpcode and m_repliesQueued describing the command being
// answered. main marks the reply that a short fault may cut.
void CBoard::Queue(std::vector<uint8_t> message, bool main)
{
    if (m_activeFault.kind == SimFaultNoReply)
        return;
    // Only ever shortens: a reply no longer than the fault's value goes out whole.
    if (main && m_activeFault.kind == SimFaultShort && message.size() > m_activeFault.value)
        message.resize(m_activeFault.value);
    // Replies keep their order: once one is held, the ones after it wait too.
    bool afterFirst = m_repliesQueued++ > 0;
    if (!m_held.empty() || m_holds.count(m_replyOpcode) || m_holds.count(-1) ||
        (afterFirst && (m_holdsAfterFirst.count(m_replyOpcode) || m_holdsAfterFirst.count(-1))))
        m_held.push_back(message);
    else
        m_replies.push_back(message);
}

size_t CBoard::CorruptAt(size_t count) const
{
    // An offset beyond the data falls back to the middle: offset 10 in 8 bytes changes byte 4.
    // Callers make sure count is not 0.
    if (m_activeFault.offset >= 0 && (unsigned long long)m_activeFault.offset < count)
        return (size_t)m_activeFault.offset;
    return count / 2;
}

void CBoard::QueueRead(uint8_t status, const uint8_t* data, size_t count)
{
    // A failed read answers with the status byte alone, without filler, unlike QueueLongRead.
    if (status != SIM_STATUS_OK) {
        QueueStatus(status);
        return;
    }
    std::vector<uint8_t> reply(count + 1, 0);
    reply[0] = SIM_STATUS_OK;
    if (count > 0)
        memcpy(reply.data() + 1, data, count);
    // The offset counts data bytes, so the status byte in front is never the one changed. A short
    // fault's length does include it: 4 leaves the status and three data bytes.
    if (m_activeFault.kind == SimFaultCorrupt && count > 0)
        reply[1 + CorruptAt(count)] ^= 0xFF;
    Queue(reply, true);
}

void CBoard::QueueLongRead(uint8_t status, const uint8_t* data, size_t count)
{
    // The raw data go first (filler when the read failed), then a status packet.
    std::vector<uint8_t> raw(count, 0xFF);
    if (status == SIM_STATUS_OK && count > 0)
        memcpy(raw.data(), data, count);
    if (m_activeFault.kind == SimFaultCorrupt && count > 0)
        raw[CorruptAt(count)] ^= 0xFF;
    // The data go out at full length even after a failure, so the host learns of it only from the
    // packet that follows.
    Queue(raw, true);
    // Not main, so a short fault leaves it whole. As the second reply it is the one an afterFirst
    // hold keeps back.
    Queue(std::vector<uint8_t>(1, status), false);
}
