// BoardCommands.cpp - the simulated firmware's device commands: one table of
// handlers, the registers and I2C devices they reach, and the data phase of
// two-part writes.
#include "Board.h"
#include "BoardCode.h"
#include "KrxProtocol.h"
#include "ByteOrder.h"

#include <string.h>

// Carries out one firmware command at a time and queues its answer. Execute picks the fault that
// applies, finds the opcode in this table, checks the header length and calls the handler, which
// works on flash, ROM, register maps or I2C devices. A long write only opens m_phase at first;
// FinishDataPhase later writes the collected data and queues the final status. Handlers index
// their fixed header bytes unchecked, so a row's length must cover the highest byte its handler
// needs: FlashRead takes its count from bytes 5-6 and so has 7. An opcode without a row gives
// NULL.
const CBoard::Command* CBoard::FindCommand(uint8_t opcode)
{
    // clang-format off
    static const Command kCommands[] = {
        { CMD_FLASH_READ,     ShortReply, 7, &CBoard::FlashRead },
        { CMD_FLASH_WRITE,    ShortReply, 8, &CBoard::FlashWrite },
        { CMD_BOOTMEM_WRITE,  LongWrite,  8, &CBoard::StartLongWrite },
        { CMD_ROM_WRITE,      LongWrite,  8, &CBoard::StartLongWrite },
        { CMD_I2C_WRITE_LONG, LongWrite,  8, &CBoard::StartLongWrite },
        { CMD_BOOTMEM_READ,   LongRead,   8, &CBoard::MemoryLongRead },
        { CMD_ROM_READ,       LongRead,   8, &CBoard::MemoryLongRead },
        { CMD_FPGA_READ,      ShortReply, 8, &CBoard::RegisterRead },
        { CMD_CTRL_READ,      ShortReply, 8, &CBoard::RegisterRead },
        { CMD_FX10_READ,      ShortReply, 8, &CBoard::RegisterRead },
        { CMD_FPGA_WRITE,     ShortReply, 9, &CBoard::RegisterWrite },
        { CMD_CTRL_WRITE,     ShortReply, 9, &CBoard::RegisterWrite },
        { CMD_FX10_WRITE,     ShortReply, 9, &CBoard::RegisterWrite },
        { CMD_I2C_READ,       ShortReply, 4, &CBoard::I2cRead8 },
        { CMD_I2C_READ16,     ShortReply, 5, &CBoard::I2cRead16 },
        { CMD_I2C_READ32,     ShortReply, 7, &CBoard::I2cRead32 },
        { CMD_I2C_WRITE,      ShortReply, 2, &CBoard::I2cShortWrite },
        { CMD_I2C_READ_LONG,  LongRead,   8, &CBoard::I2cLongRead },
        { CMD_VERSION_INFO,   ShortReply, 1, &CBoard::VersionInfo },
    };
    // clang-format on
    for (const Command& command : kCommands) {
        if (command.opcode == opcode)
            return &command;
    }
    return NULL;
}

// Returns a copy of the fault that applies, or a default SimFault for none. An entry for the
// opcode itself hides the catch-all entry under -1, even when its range or count then rules it
// out. The command must hold at least one byte.
SimFault CBoard::ActiveFault(const uint8_t* command, size_t length)
{
    auto entry = m_faults.find(command[0]);
    if (entry == m_faults.end())
        entry = m_faults.find(-1);
    if (entry == m_faults.end())
        return SimFault();
    // A reference, so that the count of matches stays in the map from one command to the next.
    SimFault& fault = entry->second;
    if (fault.ranged) {
        // Register commands carry a 32-bit address in bytes 2-5; the others
        // with an address carry its low 24 bits in bytes 2-4.
        const Command* found = FindCommand(command[0]);
        const bool registerCommand =
            found && (found->run == &CBoard::RegisterRead || found->run == &CBoard::RegisterWrite);
        const size_t width = registerCommand ? 4 : 3;
        if (length < 2 + width)
            return SimFault();
        // The limits are cut to the width of the command's address: a fault from 0x08000010
        // applies to a 24-bit command from 0x000010 on.
        const uint32_t mask = registerCommand ? 0xFFFFFFFFu : 0xFFFFFFu;
        const uint32_t address = registerCommand ? GetBe32(command + 2) : GetBe24(command + 2);
        if (address < (fault.from & mask) || address > (fault.to & mask))
            return SimFault();
    }
    // Commands outside the range are not counted. With nth = 3 the first two matches run normally,
    // the third gets the fault and later ones do not; with nth = 0 each match gets it.
    ++fault.seen;
    if (fault.nth != 0 && fault.seen != fault.nth)
        return SimFault();
    return fault;
}

// A status fault wins over the unknown-opcode and length checks. Any other kind stays in
// m_activeFault while the command runs as usual.
void CBoard::Execute(const uint8_t* command, size_t length)
{
    uint8_t opcode = command[0];
    m_replyOpcode = opcode;
    m_repliesQueued = 0;
    m_activeFault = ActiveFault(command, length);

    const Command* found = FindCommand(opcode);
    if (m_activeFault.kind == SimFaultStatus) {
        Refuse(found, command, length);
        return;
    }
    if (found == NULL) {
        QueueStatus(SIM_STATUS_UNKNOWN);
        return;
    }
    if (length < found->header) {
        QueueStatus(SIM_STATUS_MALFORMED);
        return;
    }
    (this->*found->run)(command, length);
}

void CBoard::Refuse(const Command* found, const uint8_t* command, size_t length)
{
    // The board refuses the command without carrying it out, in the shape of
    // its answer: after the data of a long read, or after the data phase of a
    // long write.
    uint8_t status = (uint8_t)m_activeFault.value;
    // A header shorter than its row asks for gets the short shape, like an unknown opcode, because
    // its length field in bytes 5-7 may not be there.
    CommandShape shape = (found != NULL && length >= found->header) ? found->shape : ShortReply;
    if (shape == LongRead) {
        QueueLongRead(status, NULL, GetBe24(command + 5));
    } else if (shape == LongWrite) {
        // BeginDataPhase resets m_phase, so the status has to be set after it.
        BeginDataPhase(command);
        m_phase.status = status;
    } else {
        QueueStatus(status);
    }
}

// Replaces whatever phase was left over. The expected size comes from header bytes 5-7, so 00 01
// 00 announces 256 bytes.
void CBoard::BeginDataPhase(const uint8_t* command)
{
    m_phase = DataPhase();
    m_phase.active = true;
    m_phase.opcode = command[0];
    m_phase.expected = GetBe24(command + 5);
    // The header's one-byte answer; the data's status comes after the data.
    Queue(std::vector<uint8_t>(1, 0), false);
}

// ---------------------------------------------------------------------------
// Flash and the controller's ROM

void CBoard::FlashRead(const uint8_t* command, size_t)
{
    if (command[1] != DEV_FLASH) {
        QueueStatus(SIM_STATUS_BAD_TARGET);
        return;
    }
    uint32_t address = GetBe24(command + 2);
    uint32_t count = GetBe16(command + 5);
    std::vector<uint8_t> data(count);
    // The buffer starts as zeros and a read outside the flash copies nothing, so QueueRead then
    // gets the range status with count zeros.
    bool ok = m_flash.Read(address, data.data(), count);
    QueueRead(ok ? SIM_STATUS_OK : SIM_STATUS_RANGE, data.data(), count);
}

void CBoard::FlashWrite(const uint8_t* command, size_t length)
{
    if (command[1] != DEV_FLASH) {
        QueueStatus(SIM_STATUS_BAD_TARGET);
        return;
    }
    uint32_t address = GetBe24(command + 2);
    uint32_t count = GetBe24(command + 5);
    // Execute has already required 8 bytes, so the subtraction cannot wrap. A 12-byte command must
    // announce exactly 4 data bytes.
    if (length - 8 != count) {
        QueueStatus(SIM_STATUS_MALFORMED);
        return;
    }
    QueueStatus(m_flash.Write(address, command + 8, count) ? SIM_STATUS_OK : SIM_STATUS_RANGE);
}

CBoardMemory* CBoard::LongMemory(uint8_t opcode)
{
    if (opcode == CMD_BOOTMEM_READ || opcode == CMD_BOOTMEM_WRITE)
        return &m_flash;
    // The ROM belongs to the FX10 controller; callers must test for NULL on boards without one.
    return m_profile.fx10 ? &m_rom : NULL;
}

// Keeps a header error in m_phase.status instead of answering with it, since the data still
// follows; FinishDataPhase reports it afterwards.
void CBoard::StartLongWrite(const uint8_t* command, size_t)
{
    BeginDataPhase(command);
    if (command[0] == CMD_I2C_WRITE_LONG) {
        // Byte 1 is the 7-bit address shifted left, with a flag in bit 0: 0xA2 selects device 0x51
        // and sets its pointer, 0xA3 selects the same device and writes on from where its pointer
        // stands.
        m_phase.i2cAddress = command[1] >> 1;
        m_phase.i2cSetPointer = (command[1] & 1) == 0;
        // A nonzero byte 2 means a two-byte register address in bytes 3-4; otherwise byte 4 alone
        // holds it.
        m_phase.i2cRegister = command[2] ? GetBe16(command + 3) : command[4];
        if (I2cDevice(m_phase.i2cAddress) == NULL)
            m_phase.status = SIM_STATUS_I2C_NACK;
        return;
    }
    m_phase.address = GetBe24(command + 2);
    CBoardMemory* memory = LongMemory(command[0]);
    // The first check that fails decides the status, and the NULL test has to come before Fits.
    if (command[1] != DEV_FLASH)
        m_phase.status = SIM_STATUS_BAD_TARGET;
    else if (memory == NULL)
        m_phase.status = SIM_STATUS_UNKNOWN;
    else if (!memory->Fits(m_phase.address, m_phase.expected))
        m_phase.status = SIM_STATUS_RANGE;
}

void CBoard::MemoryLongRead(const uint8_t* command, size_t)
{
    uint32_t address = GetBe24(command + 2);
    uint32_t count = GetBe24(command + 5);
    CBoardMemory* memory = LongMemory(command[0]);
    uint8_t status = SIM_STATUS_OK;
    // On failure the 0xFF filling is passed on with the error status, so the data keeps the length
    // the command asked for.
    std::vector<uint8_t> data(count, 0xFF);
    if (command[1] != DEV_FLASH)
        status = SIM_STATUS_BAD_TARGET;
    else if (memory == NULL)
        status = SIM_STATUS_UNKNOWN;
    else if (!memory->Read(address, data.data(), count))
        status = SIM_STATUS_RANGE;
    QueueLongRead(status, data.data(), count);
}

void CBoard::FinishDataPhase()
{
    // The opcode must be taken before the phase is cleared. Working from a copy ends the phase
    // before anything is written or queued.
    m_replyOpcode = m_phase.opcode;
    DataPhase phase = m_phase;
    m_phase = DataPhase();
    uint8_t status = phase.status;
    if (status == SIM_STATUS_OK) {
        if (phase.opcode == CMD_I2C_WRITE_LONG) {
            // The phase keeps only the device address, so the device is looked up again.
            SimI2cDevice* device = I2cDevice(phase.i2cAddress);
            if (device == NULL) {
                status = SIM_STATUS_I2C_NACK;
            } else {
                if (phase.i2cSetPointer)
                    I2cSetPointer(device, phase.i2cRegister);
                // The register address came in the header, so the data is all content and none of
                // it may be taken as a pointer.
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
// Registers

uint32_t CBoard::RegisterValue(const std::map<uint32_t, uint8_t>& space, uint32_t address)
{
    // The byte at the lowest address becomes the highest: 00 00 00 80 gives 0x80. Bytes never
    // written count as 0.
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
    // The caller gets the board's own map, not a copy, so RegisterWrite changes the registers
    // through it.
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

// Looks at a write after it was stored, because the FPGA sequences are judged by the values read
// back from m_fpga.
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
    // The write must cover all four bytes of the second register while the first already holds 8.
    // For SimRestartFpgaF8, 00 00 00 08 at 0x80000F8 and then 00 00 00 80 at 0x80000FC restarts;
    // one 8-byte write from 0x80000F8 does too. In the reverse order nothing happens until the
    // second register is written again.
    if (address <= fire && address + length >= fire + 4 && RegisterValue(m_fpga, fire) == 0x80 &&
        RegisterValue(m_fpga, arm) == 0x08)
        m_restartRequested = true;
}

void CBoard::RegisterRead(const uint8_t* command, size_t)
{
    if (command[1] != DEV_FPGA) {
        QueueStatus(SIM_STATUS_BAD_TARGET);
        return;
    }
    uint8_t status = SIM_STATUS_OK;
    std::map<uint32_t, uint8_t>* space = RegisterSpace(command[0], &status);
    if (space == NULL) {
        QueueStatus(status);
        return;
    }
    uint32_t address = GetBe32(command + 2);
    uint32_t count = GetBe16(command + 6);
    std::vector<uint8_t> data(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        // Looking up with find keeps a read from adding entries; registers never written read as
        // 0.
        auto it = space->find(address + i);
        data[i] = it != space->end() ? it->second : 0;
    }
    QueueRead(SIM_STATUS_OK, data.data(), count);
}

void CBoard::RegisterWrite(const uint8_t* command, size_t length)
{
    uint8_t opcode = command[0];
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
    uint32_t address = GetBe32(command + 2);
    uint32_t count = GetBe24(command + 6);
    // The 9-byte header is guaranteed by the table, so this cannot wrap; the announced count must
    // match the bytes present exactly.
    if (length - 9 != count) {
        QueueStatus(SIM_STATUS_MALFORMED);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        (*space)[address + i] = command[9 + i];
    QueueStatus(SIM_STATUS_OK);
    int which = opcode == CMD_FPGA_WRITE ? SpaceFpga : opcode == CMD_CTRL_WRITE ? SpaceCtrl : SpaceFx10;
    // Has to follow the store loop, since CheckRestart reads the new values from the map.
    CheckRestart(which, address, command + 9, count);
}

// ---------------------------------------------------------------------------
// I2C devices

SimI2cDevice* CBoard::I2cDevice(uint8_t address)
{
    // Takes the 7-bit address, so callers shift the flag bit out first. The pointer leads into
    // m_i2c, which makes changes to the device last.
    auto it = m_i2c.find(address);
    return it != m_i2c.end() ? &it->second : NULL;
}

void CBoard::I2cSetPointer(SimI2cDevice* device, uint32_t reg)
{
    // An address past the end wraps: 0x105 on a 256-byte device becomes 5. The memory must not be
    // empty, or the modulo divides by zero.
    device->pointer = reg % (uint32_t)device->memory.size();
}

void CBoard::I2cRead(SimI2cDevice* device, uint8_t* data, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        data[i] = device->memory[device->pointer];
        // The pointer stays advanced after the call, so a later read without a register address
        // continues here.
        device->pointer = (device->pointer + 1) % (uint32_t)device->memory.size();
    }
}

// With setPointer and a two-byte addressWidth, the data 01 20 AA sets the pointer to 0x120 and
// stores AA there. Data that ends with the address only moves the pointer, ready for a read.
void CBoard::I2cWrite(SimI2cDevice* device, const uint8_t* data, size_t count, bool setPointer)
{
    size_t i = 0;
    if (setPointer) {
        // The first bytes of a write are the device's register address.
        uint32_t reg = 0;
        size_t width = device->addressWidth;
        for (; i < width && i < count; ++i)
            reg = (reg << 8) | data[i];
        // An empty write leaves the pointer where it was.
        if (i > 0)
            I2cSetPointer(device, reg);
    }
    for (; i < count; ++i) {
        device->memory[device->pointer] = data[i];
        device->pointer = (device->pointer + 1) % (uint32_t)device->memory.size();
    }
}

void CBoard::I2cRead8(const uint8_t* command, size_t)
{
    // Bit 0 of the address byte set: read on from the device's pointer.
    I2cShortRead(command[1], (command[1] & 1) == 0, command[2], command[3]);
}

void CBoard::I2cRead16(const uint8_t* command, size_t)
{
    // Bit 0 of the address byte has no effect here: the pointer is set in either case.
    I2cShortRead(command[1], true, GetBe16(command + 2), command[4]);
}

void CBoard::I2cRead32(const uint8_t* command, size_t)
{
    I2cShortRead(command[1], true, GetBe32(command + 2), command[6]);
}

void CBoard::I2cShortRead(uint8_t addressByte, bool setPointer, uint32_t reg, uint32_t count)
{
    SimI2cDevice* device = I2cDevice(addressByte >> 1);
    if (device == NULL) {
        QueueStatus(SIM_STATUS_I2C_NACK);
        return;
    }
    if (setPointer)
        I2cSetPointer(device, reg);
    std::vector<uint8_t> data(count);
    I2cRead(device, data.data(), count);
    QueueRead(SIM_STATUS_OK, data.data(), count);
}

void CBoard::I2cShortWrite(const uint8_t* command, size_t length)
{
    SimI2cDevice* device = I2cDevice(command[1] >> 1);
    if (device == NULL) {
        QueueStatus(SIM_STATUS_I2C_NACK);
        return;
    }
    // A command of just 2 bytes writes nothing but still answers OK, so it shows whether a device
    // is present.
    I2cWrite(device, command + 2, length - 2, true);
    QueueStatus(SIM_STATUS_OK);
}

void CBoard::I2cLongRead(const uint8_t* command, size_t)
{
    uint32_t count = GetBe24(command + 5);
    SimI2cDevice* device = I2cDevice(command[1] >> 1);
    std::vector<uint8_t> data(count, 0xFF);
    if (device == NULL) {
        QueueLongRead(SIM_STATUS_I2C_NACK, NULL, count);
        return;
    }
    // Same address and register encoding as in StartLongWrite; with bit 0 set the read goes on
    // from the device's pointer.
    if ((command[1] & 1) == 0)
        I2cSetPointer(device, command[2] ? GetBe16(command + 3) : command[4]);
    I2cRead(device, data.data(), count);
    QueueLongRead(SIM_STATUS_OK, data.data(), count);
}

// ---------------------------------------------------------------------------
// Version

void CBoard::VersionInfo(const uint8_t* command, size_t length)
{
    // Without a length byte the answer carries no version bytes.
    uint32_t count = length >= 2 ? command[1] : 0;
    std::vector<uint8_t> data(count, 0);
    // A short version is padded with zeros and a long one cut: a request for 12 bytes of an 8-byte
    // version ends in four zeros.
    for (uint32_t i = 0; i < count && i < m_profile.version.size(); ++i)
        data[i] = m_profile.version[i];
    QueueRead(SIM_STATUS_OK, data.data(), count);
}
