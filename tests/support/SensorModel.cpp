// SensorModel.cpp - sensor registers with a write log.
#include "SensorModel.h"

// There is one register for each value of a 16-bit address, so the other methods can index without
// a range check.
CSensorModel::CSensorModel() : m_registers(0x10000, 0) {}

void CSensorModel::Write(uint16_t reg, uint8_t value)
{
    std::function<void(const SensorWrite&)> listener;
    SensorWrite write = { reg, value };
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_registers[reg] = value;
        m_writes.push_back(write);
        // The listener is copied under the lock but called after its release, so it can call Read
        // or Writes itself without locking the same mutex twice.
        listener = m_listener;
    }
    if (listener)
        listener(write);
}

uint8_t CSensorModel::Read(uint16_t reg) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_registers[reg];
}

void CSensorModel::Preset(uint16_t reg, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_registers[reg] = value;
}

std::vector<SensorWrite> CSensorModel::Writes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The caller gets a copy made under the lock, which later writes do not change.
    return m_writes;
}

void CSensorModel::ClearWrites()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_writes.clear();
}

void CSensorModel::SetWriteListener(const std::function<void(const SensorWrite&)>& listener)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_listener = listener;
}
