// ProgressThread.cpp - the ticker: it waits on its stop event between ticks,
// so a stop takes effect at once and the owner joins it.
#include "ProgressThread.h"

ProgressThreadClass::ProgressThreadClass() : m_elapsed(0), m_limit(0), m_step(0), m_owner(NULL)
{
    m_stop = ::CreateEventA(NULL, TRUE, FALSE, NULL);
}

ProgressThreadClass::~ProgressThreadClass()
{
    Stop();
    if (m_stop)
        ::CloseHandle(m_stop);
}

bool ProgressThreadClass::Start(CWnd* owner, int seconds, int step)
{
    if (m_info.IsRunning() || !owner || !m_stop)
        return false;
    m_info.Join();  // a ticker that reached its limit has ended: release it
    ::ResetEvent(m_stop);
    m_elapsed = 0;
    m_limit = seconds > 0 ? seconds * 1000 : 0;
    m_step = step;
    m_owner = owner->m_hWnd;
    return m_info.Start(&ProgressThreadClass::TickProc, this, owner);
}

bool ProgressThreadClass::Stop()
{
    if (!m_info.IsHeld())
        return false;
    if (m_stop)
        ::SetEvent(m_stop);
    m_info.Join();
    return true;
}

UINT ProgressThreadClass::TickProc(LPVOID param)
{
    static_cast<ProgressThreadClass*>(param)->Tick();
    return 0;
}

void ProgressThreadClass::Tick()
{
    ::PostMessageA(m_owner, m_info.Message(), 0, (LPARAM)m_step);
    while (m_elapsed < m_limit) {
        if (::WaitForSingleObject(m_stop, 1000) != WAIT_TIMEOUT)
            break;
        ::InterlockedExchangeAdd(&m_elapsed, 1000);
        ::PostMessageA(m_owner, m_info.Message(), (WPARAM)m_elapsed, (LPARAM)m_step);
    }
    m_info.ClearRunning();
}
