// Helpers of the filters: critical section, scoped lock, event, a worker
// thread that takes requests from its owner, and name copies.
#pragma once

#include <windows.h>

class CCritSec {
public:
    CCritSec() { InitializeCriticalSection(&m_CritSec); }
    ~CCritSec() { DeleteCriticalSection(&m_CritSec); }
    void Lock() { EnterCriticalSection(&m_CritSec); }
    void Unlock() { LeaveCriticalSection(&m_CritSec); }

private:
    CCritSec(const CCritSec&);
    CCritSec& operator=(const CCritSec&);
    CRITICAL_SECTION m_CritSec;
};

class CAutoLock {
public:
    explicit CAutoLock(CCritSec* plock) : m_pLock(plock) { m_pLock->Lock(); }
    ~CAutoLock() { m_pLock->Unlock(); }

private:
    CAutoLock(const CAutoLock&);
    CAutoLock& operator=(const CAutoLock&);
    CCritSec* m_pLock;
};

class CAMEvent {
public:
    explicit CAMEvent(BOOL fManualReset = FALSE, HRESULT* phr = NULL);
    ~CAMEvent();
    operator HANDLE() const { return m_hEvent; }
    void Set() { SetEvent(m_hEvent); }
    void Reset() { ResetEvent(m_hEvent); }
    BOOL Wait(DWORD dwTimeout = INFINITE) { return WaitForSingleObject(m_hEvent, dwTimeout) == WAIT_OBJECT_0; }
    BOOL Check() { return Wait(0); }

private:
    CAMEvent(const CAMEvent&);
    CAMEvent& operator=(const CAMEvent&);
    HANDLE m_hEvent;
};

// A worker thread that serves one request at a time: the owner calls
// CallWorker, the thread answers with Reply.
class CAMThread {
public:
    CAMThread(HRESULT* phr = NULL);
    virtual ~CAMThread();

    BOOL Create();
    DWORD CallWorker(DWORD dwParam);
    void Close();
    BOOL ThreadExists() const { return m_hThread != NULL; }
    HANDLE GetRequestHandle() const { return m_EventSend; }
    DWORD GetRequestParam() const { return m_dwParam; }

    CCritSec m_AccessLock;  // serialises the owner's calls
    CCritSec m_WorkerLock;  // held by the worker while it serves a request

protected:
    virtual DWORD ThreadProc() = 0;

    DWORD GetRequest();
    BOOL CheckRequest(DWORD* pParam);
    void Reply(DWORD dw);

private:
    static DWORD WINAPI InitialThreadProc(LPVOID pv);

    CAMEvent m_EventSend;
    CAMEvent m_EventComplete;
    DWORD m_dwParam;
    DWORD m_dwReturnVal;
    HANDLE m_hThread;
};

// A new[] copy of a name (NULL for none, or when memory runs out).
WCHAR* CopyName(LPCWSTR pName);
// Copies a name into a fixed array of an interface, cut to fit.
void CopyNameTo(WCHAR* dest, size_t destChars, LPCWSTR src);
