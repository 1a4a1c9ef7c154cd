// BoardSpaces.cpp - the board's memories and registers as the control channel
// reads and writes them, by space name.
#include "Board.h"

// Reads and writes board contents directly, by space name and address, without going through
// firmware commands. ReadSpace and WriteSpace hold m_mutex for the whole access, let ParseSpace
// turn the name into a kind, and then branch to flash or ROM, an I2C device or a register map.
// These are the same stores the command handlers use, so each side sees what the other wrote.
// *i2cAddress is set only for the I2C names, where "eeprom" is short for device 0x51.
bool CBoard::ParseSpace(const std::string& space, int* kind, uint8_t* i2cAddress)
{
    if (space == "flash") {
        *kind = SpaceFlash;
        return true;
    }
    if (space == "rom") {
        *kind = SpaceRom;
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
        *kind = SpaceI2c;
        *i2cAddress = 0x51;
        return true;
    }
    // A bare "i2c:" fails because ParseNumber rejects empty text.
    if (space.compare(0, 4, "i2c:") == 0) {
        unsigned long long address = 0;
        if (!ParseNumber(space.substr(4), &address) || address > 0x7F)
            return false;
        *kind = SpaceI2c;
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
    // Sized before the remaining checks, so a later failure leaves count zeros in *data.
    data->assign(count, 0);
    if (kind == SpaceFlash || kind == SpaceRom) {
        CBoardMemory* memory = kind == SpaceFlash ? &m_flash : &m_rom;
        // ROM addresses may be given from SIM_ROM_BASE or as plain offsets: SIM_ROM_BASE + 0x20
        // reaches offset 0x20.
        if (kind == SpaceRom && address >= SIM_ROM_BASE)
            address -= SIM_ROM_BASE;
        if (kind == SpaceRom && !m_profile.fx10) {
            *error = "board has no internal ROM";
            return false;
        }
        if (!memory->Read(address, data->data(), count)) {
            *error = "outside the memory";
            return false;
        }
        return true;
    }
    if (kind == SpaceI2c) {
        SimI2cDevice* device = I2cDevice(i2cAddress);
        if (device == NULL) {
            *error = "no I2C device there";
            return false;
        }
        // Wraps at the end of the device: 4 bytes from 0xFE of a 256-byte device are FE, FF, 00,
        // 01. The device's own pointer does not move, so a host reading on is not disturbed.
        for (uint32_t i = 0; i < count; ++i)
            (*data)[i] = device->memory[(address + i) % device->memory.size()];
        return true;
    }
    if (kind == SpaceFx10 && !m_profile.fx10) {
        *error = "board has no FX10 controller";
        return false;
    }
    // m_fx10 is what remains after the other two, so the controller check has to come first.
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
    if (kind == SpaceFlash || kind == SpaceRom) {
        CBoardMemory* memory = kind == SpaceFlash ? &m_flash : &m_rom;
        if (kind == SpaceRom && address >= SIM_ROM_BASE)
            address -= SIM_ROM_BASE;
        if (kind == SpaceRom && !m_profile.fx10) {
            *error = "board has no internal ROM";
            return false;
        }
        // The data goes in whole or not at all, since Write checks the range before copying.
        if (!memory->Write(address, data.data(), (uint32_t)data.size())) {
            *error = "outside the memory";
            return false;
        }
        return true;
    }
    if (kind == SpaceI2c) {
        SimI2cDevice* device = I2cDevice(i2cAddress);
        if (device == NULL) {
            *error = "no I2C device there";
            return false;
        }
        // Data longer than the device wraps and overwrites its own first bytes.
        for (size_t i = 0; i < data.size(); ++i)
            device->memory[(address + i) % device->memory.size()] = data[i];
        return true;
    }
    if (kind == SpaceFx10 && !m_profile.fx10) {
        *error = "board has no FX10 controller";
        return false;
    }
    std::map<uint32_t, uint8_t>& registers = kind == SpaceFpga ? m_fpga : kind == SpaceCtrl ? m_ctrl : m_fx10;
    // Only stores the bytes: CheckRestart is not called, so writing a restart sequence here does
    // not request a restart.
    for (size_t i = 0; i < data.size(); ++i)
        registers[address + (uint32_t)i] = data[i];
    return true;
}
