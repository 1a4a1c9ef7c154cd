// App.cpp - the application object, threads and the framework's global helpers.
#include "afxwin.h"
#include <process.h>
#include <string.h>
#include <vector>

// Starts threads, pumps their messages and keeps the application object that the global helpers
// look up. AfxWinMain expects that object to exist already, fills in its module data, calls
// InitInstance and then enters the message loop. A started thread notes its object in a
// thread-local pointer, so AfxGetThread answers per thread while AfxGetApp answers for the
// process. Starting a thread is a handshake: the creator waits on an event until the new thread
// has taken what it needs from its object.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
CWinApp* g_app = NULL;
thread_local CWinThread* t_thread = NULL;
// The command line the application sees: one writable copy for the process.
std::vector<char> g_cmdLine(1, '\0');
}  // namespace

// ---------------------------------------------------------------- threads
CWinThread::CWinThread()
    : m_pMainWnd(NULL), m_hThread(NULL), m_nThreadID(0), m_bAutoDelete(TRUE), m_pfnThreadProc(NULL),
      m_pThreadParams(NULL), m_hStarted(NULL)
{}

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : CWinThread()
{
    m_pfnThreadProc = proc;
    m_pThreadParams = param;
}

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
    // The object may be destroyed by another thread, whose own entry must then stay as it is.
    if (t_thread == this)
        t_thread = NULL;
}

unsigned __stdcall CWinThread::ThreadEntry(void* param)
{
    CWinThread* thread = (CWinThread*)param;
    t_thread = thread;
    // A main window set before the start is kept. Otherwise the application's is borrowed, so
    // AfxGetMainWnd finds an owner for message boxes on this thread too.
    if (!thread->m_pMainWnd && g_app)
        thread->m_pMainWnd = g_app->m_pMainWnd;
    // Both values are copied before the event is set, because the object must not be relied on
    // afterwards for the call to proc.
    AFX_THREADPROC proc = thread->m_pfnThreadProc;
    LPVOID params = thread->m_pThreadParams;
    ::SetEvent(thread->m_hStarted);  // from here on the creator may let go of the object

    UINT code = proc ? proc(params) : (UINT)thread->Run();

    t_thread = NULL;
    if (thread->m_bAutoDelete)
        delete thread;
    return code;
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security)
{
    if (m_hThread)
        return FALSE;
    m_hStarted = ::CreateEventA(NULL, TRUE, FALSE, NULL);
    if (!m_hStarted)
        return FALSE;
    unsigned id = 0;
    // Created suspended whatever the caller asked for, so that the handle and id are stored before
    // the thread can run. A short thread could otherwise finish and delete the object first.
    uintptr_t h = _beginthreadex(security, stackSize, ThreadEntry, this, CREATE_SUSPENDED, &id);
    if (!h) {
        ::CloseHandle(m_hStarted);
        m_hStarted = NULL;
        return FALSE;
    }
    m_hThread = (HANDLE)h;
    m_nThreadID = id;
    // Copied to a local because an auto-deleting object may be gone as soon as the thread has been
    // resumed.
    HANDLE started = m_hStarted;
    if (!(createFlags & CREATE_SUSPENDED)) {
        ::ResumeThread(m_hThread);
        ::WaitForSingleObject(started, INFINITE);
    }
    // A suspended thread keeps its event until it runs; it is closed either way.
    if (!(createFlags & CREATE_SUSPENDED)) {
        ::CloseHandle(started);
    }
    return TRUE;
}

namespace {
BOOL PumpOneMessage()
{
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 for an error; both end the loop, so a failing call
    // cannot spin forever.
    if (::GetMessageA(&msg, NULL, 0, 0) <= 0)
        return FALSE;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    return TRUE;
}
}  // namespace

BOOL CWinThread::PumpMessage()
{
    return PumpOneMessage();
}

int CWinThread::Run()
{
    while (PumpMessage()) {}
    // The exit code comes from ExitInstance; the value given to PostQuitMessage is not used.
    return ExitInstance();
}

BOOL AFXAPI AfxPumpMessage()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->PumpMessage() : PumpOneMessage();
}

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                                  LPSECURITY_ATTRIBUTES security)
{
    if (!proc)
        return NULL;
    CWinThread* thread = new CWinThread(proc, param);
    // Held suspended in every case, so the priority is in place before the first instruction of
    // proc runs.
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return NULL;
    }
    thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED)) {
        HANDLE started = thread->m_hStarted;
        thread->ResumeThread();
        ::WaitForSingleObject(started, INFINITE);
        ::CloseHandle(started);
    }
    return thread;
}

// ---------------------------------------------------------------- the application
CWinApp::CWinApp(LPCSTR appName)
    : m_hInstance(NULL), m_pszAppName(NULL), m_pszExeName(NULL), m_lpCmdLine(&g_cmdLine[0]), m_nCmdShow(SW_SHOWNORMAL),
      m_waitCount(0), m_savedCursor(NULL)
{
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName;
    }
    // The latest application object constructed becomes the current one; the destructor clears the
    // entry only if it is still its own.
    g_app = this;
    // The thread entry deletes objects that have this flag set, and an application object is not
    // created for that.
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = NULL;
}

void CWinApp::AfxSetupModule(HINSTANCE instance, LPCSTR cmdLine, int cmdShow)
{
    m_hInstance = instance;
    m_nCmdShow = cmdShow;
    // The primary thread was not started through CreateThread, so there is no handle for the
    // destructor to close.
    m_hThread = NULL;
    m_nThreadID = ::GetCurrentThreadId();

    char path[MAX_PATH + 1] = { 0 };
    DWORD n = ::GetModuleFileNameA(instance, path, MAX_PATH);
    path[n < MAX_PATH ? n : MAX_PATH] = '\0';
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    m_exeName = base;
    // "C:\Tools\view.exe" leaves "view.exe", where the dot is at 4, and is cut to "view". A name
    // that starts with its only dot is kept whole, since cutting would leave nothing.
    int dot = m_exeName.ReverseFind('.');
    if (dot > 0)
        m_exeName = m_exeName.Left(dot);
    m_pszExeName = m_exeName;
    if (!m_pszAppName) {
        m_appName = m_exeName;
        m_pszAppName = m_appName;
    }

    if (cmdLine) {
        size_t len = strlen(cmdLine);
        g_cmdLine.assign(cmdLine, cmdLine + len);
        g_cmdLine.push_back('\0');
    }
    // Taken again because the assignment above may have moved the buffer. With a null cmdLine the
    // earlier contents stay.
    m_lpCmdLine = &g_cmdLine[0];
    t_thread = this;
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
}

void CWinApp::BeginWaitCursor()
{
    // Only the outermost call saves the cursor. With two calls to begin, the first end leaves the
    // count at 1 and the wait cursor on; the second restores the saved one.
    if (m_waitCount++ == 0)
        m_savedCursor = ::SetCursor(::LoadCursorA(NULL, IDC_WAIT));
    else
        ::SetCursor(::LoadCursorA(NULL, IDC_WAIT));
}

void CWinApp::EndWaitCursor()
{
    // The first test keeps a surplus call from driving the count below 0, which would upset later
    // pairs.
    if (m_waitCount > 0 && --m_waitCount == 0)
        ::SetCursor(m_savedCursor ? m_savedCursor : ::LoadCursorA(NULL, IDC_ARROW));
}

void CWinApp::RestoreWaitCursor()
{
    if (m_waitCount > 0)
        ::SetCursor(::LoadCursorA(NULL, IDC_WAIT));
}

CWinApp* AFXAPI AfxGetApp()
{
    return g_app;
}

CWinThread* AFXAPI AfxGetThread()
{
    return t_thread;
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* thread = t_thread;
    if (thread)
        return thread->GetMainWnd();
    return g_app ? g_app->m_pMainWnd : NULL;
}

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    // Before AfxSetupModule has run, the module of the program file stands in.
    return g_app && g_app->m_hInstance ? g_app->m_hInstance : ::GetModuleHandleA(NULL);
}

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

void AFXAPI AfxEnableControlContainer()
{
    // Our dialogs host no ActiveX controls; nothing to enable.
}

int AFXAPI AfxMessageBox(LPCSTR text, UINT type, UINT)
{
    CWnd* main = AfxGetMainWnd();
    // The window may already be destroyed while its object remains; the box then opens without an
    // owner.
    HWND owner = (main && main->m_hWnd && ::IsWindow(main->m_hWnd)) ? main->m_hWnd : NULL;
    LPCSTR caption = (g_app && g_app->m_pszAppName) ? g_app->m_pszAppName : "";
    return ::MessageBoxA(owner, text ? text : "", caption, type);
}

int AFXAPI AfxMessageBox(UINT textId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(textId);
    return AfxMessageBox(text, type, helpId);
}

int AFXAPI AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int cmdShow)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    INITCOMMONCONTROLSEX controls = { sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES };
    ::InitCommonControlsEx(&controls);
    app->AfxSetupModule(instance, cmdLine, cmdShow);
    // FALSE skips the message loop but still runs ExitInstance. A program that does all its work
    // in a modal dialog inside InitInstance ends this way.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
