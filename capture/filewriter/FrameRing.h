// FrameRing: the preallocated frames that wait between the input pin and the
// writer thread. One producer (Receive) and one consumer (the writer thread):
// a slot is filled or written out outside the lock, and only handed over,
// by moving an index under the lock, once that is done.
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
