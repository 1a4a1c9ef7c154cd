/*
 * Implements the event, the worker thread's request exchange and the name copies. CallWorker
 * stores a parameter, signals the worker and sleeps until Reply has stored a result and signalled
 * back. The access lock lets one request through at a time, so a single parameter and a single
 * result field are enough.
 */
#include "wxutil.h"

#include <new>
#include <string.h>

CAMEvent::CAMEvent(BOOL fManualReset, HRESULT* phr)
{
    m_hEvent = CreateEventW(NULL, fManualReset, FALSE, NULL);
    if (m_hEvent == NULL && phr != NULL)
        *phr = E_OUTOFMEMORY;
}

CAMEvent::~CAMEvent()
{
    if (m_hEvent != NULL)
        CloseHandle(m_hEvent);
}

// The send event is manual-reset, so CheckRequest can see a request without consuming it; Reply
// resets it. The completion event resets itself when CallWorker wakes.
CAMThread::CAMThread(HRESULT* phr)
    : m_EventSend(TRUE, phr), m_EventComplete(FALSE, phr), m_dwParam(0), m_dwReturnVal(0), m_hThread(NULL)
{}

CAMThread::~CAMThread()
{
    Close();
}

DWORD WINAPI CAMThread::InitialThreadProc(LPVOID pv)
{
    return static_cast<CAMThread*>(pv)->ThreadProc();
}

BOOL CAMThread::Create()
{
    CAutoLock lock(&m_AccessLock);
    if (ThreadExists())
        return FALSE;
    DWORD threadId = 0;
    m_hThread = CreateThread(NULL, 0, InitialThreadProc, this, 0, &threadId);
    return m_hThread != NULL;
}

DWORD CAMThread::CallWorker(DWORD dwParam)
{
    CAutoLock lock(&m_AccessLock);
    if (!ThreadExists())
        return static_cast<DWORD>(E_FAIL);
    m_dwParam = dwParam;
    m_EventSend.Set();
    m_EventComplete.Wait();
    return m_dwReturnVal;
}

void CAMThread::Close()
{
    // The exchange lets only one caller get the handle, so it is waited on and closed once.
    HANDLE hThread = static_cast<HANDLE>(InterlockedExchangePointer(&m_hThread, NULL));
    if (hThread != NULL) {
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
    }
}

DWORD CAMThread::GetRequest()
{
    m_EventSend.Wait();
    return m_dwParam;
}

BOOL CAMThread::CheckRequest(DWORD* pParam)
{
    if (!m_EventSend.Check())
        return FALSE;
    if (pParam != NULL)
        *pParam = m_dwParam;
    return TRUE;
}

void CAMThread::Reply(DWORD dw)
{
    m_dwReturnVal = dw;
    // The request has been taken: clear it before the caller may send the next.
    m_EventSend.Reset();
    m_EventComplete.Set();
}

WCHAR* CopyName(LPCWSTR pName)
{
    if (pName == NULL)
        return NULL;
    size_t len = wcslen(pName) + 1;
    WCHAR* p = new (std::nothrow) WCHAR[len];
    if (p != NULL)
        memcpy(p, pName, len * sizeof(WCHAR));
    return p;
}

void CopyNameTo(WCHAR* dest, size_t destChars, LPCWSTR src)
{
    if (destChars == 0)
        return;
    size_t i = 0;
    if (src != NULL) {
        // Leaves room for the terminator: with destChars 4, "Video" becomes "Vid".
        for (; i + 1 < destChars && src[i] != 0; i++)
            dest[i] = src[i];
    }
    dest[i] = 0;
}
