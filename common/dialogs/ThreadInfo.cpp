// ThreadInfo.cpp - start and join of an owned worker thread.
#include "ThreadInfo.h"

ThreadInfo::ThreadInfo() : m_thread(NULL), m_running(0), m_message(0) {}

ThreadInfo::~ThreadInfo()
{
    Join();
}

bool ThreadInfo::Start(AFX_THREADPROC proc, LPVOID param, CWnd* owner)
{
    if (m_thread)
        return false;
    CWinThread* thread = AfxBeginThread(proc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread)
        return false;
    thread->m_pMainWnd = owner;
    thread->m_bAutoDelete = FALSE;  // the owner joins it and deletes the object
    m_thread = thread;
    ::InterlockedExchange(&m_running, 1);
    thread->ResumeThread();
    return true;
}

bool ThreadInfo::Join()
{
    if (!m_thread)
        return false;
    ::WaitForSingleObject(m_thread->m_hThread, INFINITE);
    delete m_thread;
    m_thread = NULL;
    ::InterlockedExchange(&m_running, 0);
    return true;
}
