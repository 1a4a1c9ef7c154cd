// Board.cpp - the simulated board firmware: device commands, replies, faults
// and the wire log.
#include "Board.h"
#include "BoardCode.h"
#include "KrxProtocol.h"

#include <stdio.h>
#include <string.h>

static uint32_t Get16(const uint8_t* p)
{
    return ((uint32_t)p[0] << 8) | p[1];
}
static uint32_t Get24(const uint8_t* p)
{
    return ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
}
static uint32_t Get32(const uint8_t* p)
{
    return ((uint32_t)p[0] << 24) | Get24(p + 1);
}

enum { SpaceFpga = 1, SpaceCtrl = 2, SpaceFx10 = 3 };

CBoard::CBoard(const BoardProfile& profile)
{
    UpdateProfile(profile);
}

void CBoard::UpdateProfile(const BoardProfile& profile)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_profile = profile;
    // Identification registers as the FPGA image and the controller firmware keep them.
    for (int i = 0; i < 4; ++i) {
        uint32_t address = 0x80000D0u + 4u * (uint32_t)i;
        for (int b = 0; b < 3; ++b)
            m_fpga[address + b] = 0;
        m_fpga[address + 3] = profile.letters[i];
    }
    m_fpga[0xFE0008] = 0;
    m_fpga[0xFE0009] = 0;
    m_fpga[0xFE000A] = 0;
    m_fpga[0xFE000B] = (uint8_t)profile.subFlag;
    m_fpga[0x8000003] = (uint8_t)((profile.boardNumber & 7) << 3);
    m_fx10.clear();
    if (profile.fx10) {
        for (int i = 0; i < 4; ++i) {
            m_fx10[0x0 + i] = profile.fx10Firmware[i];
            m_fx10[0x4 + i] = profile.fx10Letters[i];
            m_fx10[0x14 + i] = 0;
        }
        m_fx10[0x17] = profile.link;
    }
    for (uint8_t address : profile.i2cDevices) {
        if (m_i2c.count(address) == 0) {
            SimI2cDevice device;
            device.addressWidth = 1;
            device.memory.assign(256, 0);
            m_i2c[address] = device;
        }
    }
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
    if (m_replies.empty())
        return false;
    std::vector<uint8_t>& head = m_replies.front();
    uint32_t count = head.size() < length ? (uint32_t)head.size() : length;
    if (count > 0)
        memcpy(buffer, head.data(), count);
    char text[96];
    snprintf(text, sizeof(text), "IN ep=%02X asked=%u given=%u", endpoint, length, count);
    Log(text, buffer, count);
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
    m_replies.clear();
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
    static const char* names[] = { "none", "status", "noreply", "short", "corrupt" };
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string text;
    for (const auto& entry : m_faults) {
        char line[64];
        if (entry.first < 0)
            snprintf(line, sizeof(line), "all %s %u\n", names[entry.second.kind], entry.second.value);
        else
            snprintf(line, sizeof(line), "%02X %s %u\n", entry.first, names[entry.second.kind], entry.second.value);
        text += line;
    }
    return text;
}

void CBoard::Queue(std::vector<uint8_t> message, bool main)
{
    if (m_activeFault.kind == SimFaultNoReply)
        return;
    if (main && m_activeFault.kind == SimFaultShort && message.size() > m_activeFault.value)
        message.resize(m_activeFault.value);
    m_replies.push_back(message);
}

void CBoard::QueueRead(uint8_t status, const uint8_t* data, size_t count)
{
    if (status != SIM_STATUS_OK) {
        QueueStatus(status);
        return;
    }
    std::vector<uint8_t> reply(count + 1, 0);
    reply[0] = SIM_STATUS_OK;
    if (count > 0)
        memcpy(reply.data() + 1, data, count);
    if (m_activeFault.kind == SimFaultCorrupt && count > 0)
        reply[1 + count / 2] ^= 0xFF;
    Queue(reply, true);
}

void CBoard::QueueLongRead(uint8_t status, const uint8_t* data, size_t count)
{
    // The raw data go first (filler when the read failed), then a status packet.
    std::vector<uint8_t> raw(count, 0xFF);
    if (status == SIM_STATUS_OK && count > 0)
        memcpy(raw.data(), data, count);
    if (m_activeFault.kind == SimFaultCorrupt && count > 0)
        raw[count / 2] ^= 0xFF;
    Queue(raw, true);
    Queue(std::vector<uint8_t>(1, status), false);
}

// ---------------------------------------------------------------------------
// Registers and I2C

uint32_t CBoard::RegisterValue(const std::map<uint32_t, uint8_t>& space, uint32_t address)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        auto it = space.find(address + i);
        value = (value << 8) | (it != space.end() ? it->second : 0);
    }
    return value;
}

std::map<uint32_t, uint8_t>* CBoard::RegisterSpace(int opcode, uint8_t* status)
{
    *status = SIM_STATUS_OK;
    switch (opcode) {
    case CMD_FPGA_READ:
    case CMD_FPGA_WRITE: return &m_fpga;
    case CMD_CTRL_READ:
    case CMD_CTRL_WRITE: return &m_ctrl;
    case CMD_FX10_READ:
    case CMD_FX10_WRITE:
        if (m_profile.fx10)
            return &m_fx10;
        *status = SIM_STATUS_UNKNOWN;
        return NULL;
    default: *status = SIM_STATUS_UNKNOWN; return NULL;
    }
}

void CBoard::CheckRestart(int space, uint32_t address, const uint8_t* data, size_t length)
{
    SimRestartKind kind = SimRestartKindOf(SimBoardCode(m_profile));
    if (kind == SimRestartFx10) {
        if (space == SpaceFx10 && address == 0x10 && length >= 1 && data[0] == 0x01)
            m_restartRequested = true;
        return;
    }
    if (space != SpaceFpga)
        return;
    uint32_t arm = kind == SimRestartFpgaF8 ? 0x80000F8u : 0x800008Cu;
    uint32_t fire = kind == SimRestartFpgaF8 ? 0x80000FCu : 0x8000084u;
    if (address <= fire && address + length >= fire + 4 && RegisterValue(m_fpga, fire) == 0x80 &&
        RegisterValue(m_fpga, arm) == 0x08)
        m_restartRequested = true;
}

SimI2cDevice* CBoard::I2cDevice(uint8_t address)
{
    auto it = m_i2c.find(address);
    return it != m_i2c.end() ? &it->second : NULL;
}

void CBoard::I2cSetPointer(SimI2cDevice* device, uint32_t reg)
{
    device->pointer = reg % (uint32_t)device->memory.size();
}

void CBoard::I2cRead(SimI2cDevice* device, uint8_t* data, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        data[i] = device->memory[device->pointer];
        device->pointer = (device->pointer + 1) % (uint32_t)device->memory.size();
    }
}

void CBoard::I2cWrite(SimI2cDevice* device, const uint8_t* data, size_t count, bool setPointer)
{
    size_t i = 0;
    if (setPointer) {
        // The first bytes of a write are the device's register address.
        uint32_t reg = 0;
        size_t width = device->addressWidth;
        for (; i < width && i < count; ++i)
            reg = (reg << 8) | data[i];
        if (i > 0)
            I2cSetPointer(device, reg);
    }
    for (; i < count; ++i) {
        device->memory[device->pointer] = data[i];
        device->pointer = (device->pointer + 1) % (uint32_t)device->memory.size();
    }
}

// ---------------------------------------------------------------------------
// Commands

void CBoard::Execute(const uint8_t* command, size_t length)
{
    uint8_t opcode = command[0];
    m_activeFault = SimFault();
    auto fault = m_faults.find(opcode);
    if (fault == m_faults.end())
        fault = m_faults.find(-1);
    if (fault != m_faults.end())
        m_activeFault = fault->second;

    bool longRead = opcode == CMD_BOOTMEM_READ || opcode == CMD_ROM_READ || opcode == CMD_I2C_READ_LONG;
    bool longWrite = opcode == CMD_BOOTMEM_WRITE || opcode == CMD_ROM_WRITE || opcode == CMD_I2C_WRITE_LONG;
    if (m_activeFault.kind == SimFaultStatus) {
        // The board refuses the command without carrying it out.
        uint8_t status = (uint8_t)m_activeFault.value;
        if (longRead && length >= 8) {
            QueueLongRead(status, NULL, Get24(command + 5));
        } else if (longWrite && length >= 8) {
            Queue(std::vector<uint8_t>(1, 0), false);
            m_phase = DataPhase();
            m_phase.active = true;
            m_phase.opcode = opcode;
            m_phase.status = status;
            m_phase.expected = Get24(command + 5);
        } else {
            QueueStatus(status);
        }
        return;
    }

    switch (opcode) {
    case CMD_FLASH_READ: {
        if (length < 7) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        if (command[1] != DEV_FLASH) {
            QueueStatus(SIM_STATUS_BAD_TARGET);
            return;
        }
        uint32_t address = Get24(command + 2);
        uint32_t count = Get16(command + 5);
        std::vector<uint8_t> data(count);
        bool ok = m_flash.Read(address, data.data(), count);
        QueueRead(ok ? SIM_STATUS_OK : SIM_STATUS_RANGE, data.data(), count);
        return;
    }
    case CMD_FLASH_WRITE: {
        if (length < 8) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        if (command[1] != DEV_FLASH) {
            QueueStatus(SIM_STATUS_BAD_TARGET);
            return;
        }
        uint32_t address = Get24(command + 2);
        uint32_t count = Get24(command + 5);
        if (length - 8 != count) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        QueueStatus(m_flash.Write(address, command + 8, count) ? SIM_STATUS_OK : SIM_STATUS_RANGE);
        return;
    }
    case CMD_BOOTMEM_WRITE:
    case CMD_ROM_WRITE:
    case CMD_I2C_WRITE_LONG: {
        if (length < 8) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        m_phase = DataPhase();
        m_phase.active = true;
        m_phase.opcode = opcode;
        m_phase.expected = Get24(command + 5);
        if (opcode == CMD_I2C_WRITE_LONG) {
            m_phase.i2cAddress = command[1] >> 1;
            m_phase.i2cSetPointer = (command[1] & 1) == 0;
            m_phase.i2cRegister = command[2] ? Get16(command + 3) : command[4];
            if (I2cDevice(m_phase.i2cAddress) == NULL)
                m_phase.status = SIM_STATUS_I2C_NACK;
        } else {
            m_phase.address = Get24(command + 2);
            CBoardMemory* memory = opcode == CMD_BOOTMEM_WRITE ? &m_flash : (m_profile.fx10 ? &m_rom : NULL);
            if (command[1] != DEV_FLASH)
                m_phase.status = SIM_STATUS_BAD_TARGET;
            else if (memory == NULL)
                m_phase.status = SIM_STATUS_UNKNOWN;
            else if (!memory->Fits(m_phase.address, m_phase.expected))
                m_phase.status = SIM_STATUS_RANGE;
        }
        // The header's one-byte answer; the data's status comes after the data.
        Queue(std::vector<uint8_t>(1, 0), false);
        return;
    }
    case CMD_BOOTMEM_READ:
    case CMD_ROM_READ: {
        if (length < 8) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        uint32_t address = Get24(command + 2);
        uint32_t count = Get24(command + 5);
        CBoardMemory* memory = opcode == CMD_BOOTMEM_READ ? &m_flash : (m_profile.fx10 ? &m_rom : NULL);
        uint8_t status = SIM_STATUS_OK;
        std::vector<uint8_t> data(count, 0xFF);
        if (command[1] != DEV_FLASH)
            status = SIM_STATUS_BAD_TARGET;
        else if (memory == NULL)
            status = SIM_STATUS_UNKNOWN;
        else if (!memory->Read(address, data.data(), count))
            status = SIM_STATUS_RANGE;
        QueueLongRead(status, data.data(), count);
        return;
    }
    case CMD_FPGA_READ:
    case CMD_CTRL_READ:
    case CMD_FX10_READ: {
        if (length < 8) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        if (command[1] != DEV_FPGA) {
            QueueStatus(SIM_STATUS_BAD_TARGET);
            return;
        }
        uint8_t status = SIM_STATUS_OK;
        std::map<uint32_t, uint8_t>* space = RegisterSpace(opcode, &status);
        if (space == NULL) {
            QueueStatus(status);
            return;
        }
        uint32_t address = Get32(command + 2);
        uint32_t count = Get16(command + 6);
        std::vector<uint8_t> data(count, 0);
        for (uint32_t i = 0; i < count; ++i) {
            auto it = space->find(address + i);
            data[i] = it != space->end() ? it->second : 0;
        }
        QueueRead(SIM_STATUS_OK, data.data(), count);
        return;
    }
    case CMD_FPGA_WRITE:
    case CMD_CTRL_WRITE:
    case CMD_FX10_WRITE: {
        if (length < 9) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        if (command[1] != DEV_FPGA) {
            QueueStatus(SIM_STATUS_BAD_TARGET);
            return;
        }
        uint8_t status = SIM_STATUS_OK;
        std::map<uint32_t, uint8_t>* space = RegisterSpace(opcode, &status);
        if (space == NULL) {
            QueueStatus(status);
            return;
        }
        uint32_t address = Get32(command + 2);
        uint32_t count = Get24(command + 6);
        if (length - 9 != count) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
            (*space)[address + i] = command[9 + i];
        QueueStatus(SIM_STATUS_OK);
        int which = opcode == CMD_FPGA_WRITE ? SpaceFpga : opcode == CMD_CTRL_WRITE ? SpaceCtrl : SpaceFx10;
        CheckRestart(which, address, command + 9, count);
        return;
    }
    case CMD_I2C_READ:
    case CMD_I2C_READ16:
    case CMD_I2C_READ32: {
        size_t header = opcode == CMD_I2C_READ ? 4 : opcode == CMD_I2C_READ16 ? 5 : 7;
        if (length < header) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        SimI2cDevice* device = I2cDevice(command[1] >> 1);
        if (device == NULL) {
            QueueStatus(SIM_STATUS_I2C_NACK);
            return;
        }
        uint32_t count = command[header - 1];
        if (opcode == CMD_I2C_READ && (command[1] & 1) == 0)
            I2cSetPointer(device, command[2]);
        else if (opcode == CMD_I2C_READ16)
            I2cSetPointer(device, Get16(command + 2));
        else if (opcode == CMD_I2C_READ32)
            I2cSetPointer(device, Get32(command + 2));
        std::vector<uint8_t> data(count);
        I2cRead(device, data.data(), count);
        QueueRead(SIM_STATUS_OK, data.data(), count);
        return;
    }
    case CMD_I2C_WRITE: {
        if (length < 2) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        SimI2cDevice* device = I2cDevice(command[1] >> 1);
        if (device == NULL) {
            QueueStatus(SIM_STATUS_I2C_NACK);
            return;
        }
        I2cWrite(device, command + 2, length - 2, true);
        QueueStatus(SIM_STATUS_OK);
        return;
    }
    case CMD_I2C_READ_LONG: {
        if (length < 8) {
            QueueStatus(SIM_STATUS_MALFORMED);
            return;
        }
        uint32_t count = Get24(command + 5);
        SimI2cDevice* device = I2cDevice(command[1] >> 1);
        std::vector<uint8_t> data(count, 0xFF);
        if (device == NULL) {
            QueueLongRead(SIM_STATUS_I2C_NACK, NULL, count);
            return;
        }
        if ((command[1] & 1) == 0)
            I2cSetPointer(device, command[2] ? Get16(command + 3) : command[4]);
        I2cRead(device, data.data(), count);
        QueueLongRead(SIM_STATUS_OK, data.data(), count);
        return;
    }
    case CMD_VERSION_INFO: {
        uint32_t count = length >= 2 ? command[1] : 0;
        std::vector<uint8_t> data(count, 0);
        for (uint32_t i = 0; i < count && i < m_profile.version.size(); ++i)
            data[i] = m_profile.version[i];
        QueueRead(SIM_STATUS_OK, data.data(), count);
        return;
    }
    default: QueueStatus(SIM_STATUS_UNKNOWN); return;
    }
}

void CBoard::FinishDataPhase()
{
    DataPhase phase = m_phase;
    m_phase = DataPhase();
    uint8_t status = phase.status;
    if (status == SIM_STATUS_OK) {
        if (phase.opcode == CMD_I2C_WRITE_LONG) {
            SimI2cDevice* device = I2cDevice(phase.i2cAddress);
            if (device == NULL) {
                status = SIM_STATUS_I2C_NACK;
            } else {
                if (phase.i2cSetPointer)
                    I2cSetPointer(device, phase.i2cRegister);
                I2cWrite(device, phase.data.data(), phase.data.size(), false);
            }
        } else {
            CBoardMemory* memory = phase.opcode == CMD_BOOTMEM_WRITE ? &m_flash : &m_rom;
            if (!memory->Write(phase.address, phase.data.data(), (uint32_t)phase.data.size()))
                status = SIM_STATUS_RANGE;
        }
    }
    QueueStatus(status);
}

// ---------------------------------------------------------------------------
// Control-channel access

static bool ParseSpace(const std::string& space, int* kind, uint8_t* i2cAddress)
{
    if (space == "flash") {
        *kind = 10;
        return true;
    }
    if (space == "rom") {
        *kind = 11;
        return true;
    }
    if (space == "fpga") {
        *kind = SpaceFpga;
        return true;
    }
    if (space == "ctrl") {
        *kind = SpaceCtrl;
        return true;
    }
    if (space == "fx10") {
        *kind = SpaceFx10;
        return true;
    }
    if (space == "eeprom") {
        *kind = 12;
        *i2cAddress = 0x51;
        return true;
    }
    if (space.compare(0, 4, "i2c:") == 0) {
        unsigned long long address = 0;
        if (!ParseNumber(space.substr(4), &address) || address > 0x7F)
            return false;
        *kind = 12;
        *i2cAddress = (uint8_t)address;
        return true;
    }
    return false;
}

bool CBoard::ReadSpace(const std::string& space, uint32_t address, uint32_t count, std::vector<uint8_t>* data,
                       std::string* error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int kind = 0;
    uint8_t i2cAddress = 0;
    if (!ParseSpace(space, &kind, &i2cAddress)) {
        *error = "unknown space " + space;
        return false;
    }
    data->assign(count, 0);
    if (kind == 10 || kind == 11) {
        CBoardMemory* memory = kind == 10 ? &m_flash : &m_rom;
        if (kind == 11 && address >= SIM_ROM_BASE)
            address -= SIM_ROM_BASE;
        if (kind == 11 && !m_profile.fx10) {
            *error = "board has no internal ROM";
            return false;
        }
        if (!memory->Read(address, data->data(), count)) {
            *error = "outside the memory";
            return false;
        }
        return true;
    }
    if (kind == 12) {
        SimI2cDevice* device = I2cDevice(i2cAddress);
        if (device == NULL) {
            *error = "no I2C device there";
            return false;
        }
        for (uint32_t i = 0; i < count; ++i)
            (*data)[i] = device->memory[(address + i) % device->memory.size()];
        return true;
    }
    if (kind == SpaceFx10 && !m_profile.fx10) {
        *error = "board has no FX10 controller";
        return false;
    }
    std::map<uint32_t, uint8_t>& registers = kind == SpaceFpga ? m_fpga : kind == SpaceCtrl ? m_ctrl : m_fx10;
    for (uint32_t i = 0; i < count; ++i) {
        auto it = registers.find(address + i);
        (*data)[i] = it != registers.end() ? it->second : 0;
    }
    return true;
}

bool CBoard::WriteSpace(const std::string& space, uint32_t address, const std::vector<uint8_t>& data,
                        std::string* error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int kind = 0;
    uint8_t i2cAddress = 0;
    if (!ParseSpace(space, &kind, &i2cAddress)) {
        *error = "unknown space " + space;
        return false;
    }
    if (kind == 10 || kind == 11) {
        CBoardMemory* memory = kind == 10 ? &m_flash : &m_rom;
        if (kind == 11 && address >= SIM_ROM_BASE)
            address -= SIM_ROM_BASE;
        if (kind == 11 && !m_profile.fx10) {
            *error = "board has no internal ROM";
            return false;
        }
        if (!memory->Write(address, data.data(), (uint32_t)data.size())) {
            *error = "outside the memory";
            return false;
        }
        return true;
    }
    if (kind == 12) {
        SimI2cDevice* device = I2cDevice(i2cAddress);
        if (device == NULL) {
            *error = "no I2C device there";
            return false;
        }
        for (size_t i = 0; i < data.size(); ++i)
            device->memory[(address + i) % device->memory.size()] = data[i];
        return true;
    }
    if (kind == SpaceFx10 && !m_profile.fx10) {
        *error = "board has no FX10 controller";
        return false;
    }
    std::map<uint32_t, uint8_t>& registers = kind == SpaceFpga ? m_fpga : kind == SpaceCtrl ? m_ctrl : m_fx10;
    for (size_t i = 0; i < data.size(); ++i)
        registers[address + (uint32_t)i] = data[i];
    return true;
}
