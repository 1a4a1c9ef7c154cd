/*
 * Frames go round one block of equal slots: Push fills the slot at the write index and Front lends
 * the one at the read index. Equal indexes mean empty. Allocate and Free must run while neither
 * thread uses a slot, since the copy and the lent pointer lie outside the lock.
 */
#include "FrameRing.h"

#include <string.h>

CFrameRing::CFrameRing() : m_slots(NULL), m_capacity(0), m_slotSize(0), m_readIndex(0), m_writeIndex(0), m_count(0) {}

CFrameRing::~CFrameRing()
{
    Free();
}

void CFrameRing::Free()
{
    CAutoLock lock(&m_lock);
    if (m_slots != NULL)
        VirtualFree(m_slots, 0, MEM_RELEASE);
    m_slots = NULL;
    m_capacity = 0;
    m_slotSize = 0;
    m_readIndex = 0;
    m_writeIndex = 0;
    m_count = 0;
}

HRESULT CFrameRing::Allocate(LONG capacity, uint32_t slotSize)
{
    Free();
    if (capacity < 1 || slotSize == 0)
        return E_INVALIDARG;
    // Widened before multiplying: in a 32-bit build 1000 slots of 8,000,000 bytes would wrap,
    // where the check below refuses them.
    uint64_t bytes = static_cast<uint64_t>(capacity) * slotSize;
    if (bytes > static_cast<uint64_t>(SIZE_MAX))
        return E_OUTOFMEMORY;
    BYTE* slots =
        static_cast<BYTE*>(VirtualAlloc(NULL, static_cast<SIZE_T>(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (slots == NULL)
        return E_OUTOFMEMORY;
    CAutoLock lock(&m_lock);
    m_slots = slots;
    m_capacity = capacity;
    m_slotSize = slotSize;
    return S_OK;
}

bool CFrameRing::Push(const BYTE* data, uint32_t bytes)
{
    BYTE* slot;
    {
        CAutoLock lock(&m_lock);
        // One slot stays unused to tell full from empty: at capacity 4, write index 3 and read
        // index 0, (3 + 1) % 4 is 0, so three frames fill it.
        if (m_slots == NULL || (m_writeIndex + 1) % m_capacity == m_readIndex)
            return false;
        slot = m_slots + static_cast<size_t>(m_writeIndex) * m_slotSize;
    }
    // Only this thread writes into free slots, and the reader does not see
    // this one until the write index moves past it.
    uint32_t copy = bytes < m_slotSize ? bytes : m_slotSize;
    memcpy(slot, data, copy);
    if (copy < m_slotSize)
        memset(slot + copy, 0, m_slotSize - copy);

    CAutoLock lock(&m_lock);
    m_writeIndex = (m_writeIndex + 1) % m_capacity;
    m_count++;
    return true;
}

const BYTE* CFrameRing::Front()
{
    CAutoLock lock(&m_lock);
    if (m_slots == NULL || m_readIndex == m_writeIndex)
        return NULL;
    return m_slots + static_cast<size_t>(m_readIndex) * m_slotSize;
}

void CFrameRing::Pop()
{
    CAutoLock lock(&m_lock);
    if (m_slots == NULL || m_readIndex == m_writeIndex)
        return;
    // From here Push may reuse the slot, so the pointer Front gave is no longer valid.
    m_readIndex = (m_readIndex + 1) % m_capacity;
    m_count--;
}
