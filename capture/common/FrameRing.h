// FrameRing: the preallocated frames that wait between two threads of a
// capture filter (the file writer's input pin and its writer thread, the LAN
// source's receiver and its streaming thread). One producer and one consumer:
// a slot is filled or read outside the lock, and only handed over, by moving
// an index under the lock, once that is done. A full ring holds capacity - 1
// frames.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <atomic>

#include <wxutil.h>

class CFrameRing {
public:
    CFrameRing();
    ~CFrameRing();

    // Frees any previous block and reserves capacity x slotSize bytes in one
    // piece; E_OUTOFMEMORY when that fails (the ring is then empty, 0 slots).
    HRESULT Allocate(LONG capacity, uint32_t slotSize);
    void Free();

    // Copies up to one slot of data into the next free slot (the rest of the
    // slot is zeroed); false when the ring is full.
    bool Push(const BYTE* data, uint32_t bytes);
    // The oldest frame, or NULL when the ring is empty; it stays in the ring
    // until Pop.
    const BYTE* Front();
    void Pop();

    LONG Count() const { return m_count.load(); }
    LONG Capacity() const { return m_capacity; }
    uint32_t SlotSize() const { return m_slotSize; }

private:
    CCritSec m_lock;
    BYTE* m_slots;
    LONG m_capacity;
    uint32_t m_slotSize;
    LONG m_readIndex;
    LONG m_writeIndex;
    std::atomic<LONG> m_count;
};
