// SensorModel.h - the image sensor behind the board's extension unit, as the
// tests see it: 64 KiB of 8-bit registers and the log of every write that
// reached the sensor.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <functional>
#include <mutex>
#include <vector>

struct SensorWrite {
    uint16_t reg;
    uint8_t value;
    bool operator==(const SensorWrite& other) const { return reg == other.reg && value == other.value; }
};

class CSensorModel {
public:
    CSensorModel();

    // A write over I2C: stored and logged.
    void Write(uint16_t reg, uint8_t value);
    uint8_t Read(uint16_t reg) const;
    // Sets a register without logging (the sensor's state before the test).
    void Preset(uint16_t reg, uint8_t value);

    std::vector<SensorWrite> Writes() const;
    void ClearWrites();
    // Called after each logged write (the host program writes them to a file).
    void SetWriteListener(const std::function<void(const SensorWrite&)>& listener);

private:
    mutable std::mutex m_lock;
    std::vector<uint8_t> m_registers;
    std::vector<SensorWrite> m_writes;
    std::function<void(const SensorWrite&)> m_listener;
};
