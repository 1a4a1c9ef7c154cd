// Wnd.cpp - CWnd: the handle maps, the window procedure that routes every
// message through the object's virtual WindowProc, and message-map dispatch.
#include "afxwin.h"
#include <map>
#include <memory>
#include <mutex>

// Binds window handles to CWnd objects and routes window messages to their handlers.
// SubclassWindow enters the handle in g_permanent and installs AfxWndProc, which finds the object
// there and calls its virtual WindowProc. OnWndMsg then searches the message maps from the derived
// class towards the base, and what it does not handle goes to DefWindowProc and the replaced
// procedure in m_pfnSuper. g_mapLock guards both handle maps, while t_current holds the message in
// progress for each thread.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // An entry with a null pfn ends a table, and the null base getter ends the whole chain;
    // FindEntry relies on both.
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, nullptr } };
    static const AFX_MSGMAP messageMap = { nullptr, &entries[0] };
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, nullptr } };
    // The base map is named by its function and fetched during the search, so the maps do not
    // depend on the order in which statics are initialised.
    static const AFX_MSGMAP messageMap = { &CCmdTarget::GetThisMessageMap, &entries[0] };
    return &messageMap;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

// Windows bound to framework objects, and stand-in objects for other windows.
std::mutex g_mapLock;
// Does not own its objects; Detach takes an entry out again.
std::map<HWND, CWnd*> g_permanent;
std::map<HWND, std::unique_ptr<CWnd>> g_temporary;

// The message being handled on this thread, for CWnd::Default.
struct CurrentMessage {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// One per thread, since several threads can be handling messages at the same time.
thread_local CurrentMessage t_current = { NULL, 0, 0, 0 };

}  // namespace

CWnd::CWnd() : m_hWnd(NULL), m_pfnSuper(NULL) {}

CWnd::~CWnd()
{
    if (m_hWnd) {
        // Both values are taken first because UnsubclassWindow clears the members. A window that
        // was merely attached stays open, and a child window is left to its parent.
        HWND hWnd = m_hWnd;
        bool subclassed = m_pfnSuper != NULL;
        if (subclassed)
            UnsubclassWindow();
        else
            Detach();
        // A window still open when its object goes away is closed with it,
        // without reaching the half-destroyed object.
        if (subclassed && ::IsWindow(hWnd) && !(::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD))
            ::DestroyWindow(hWnd);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = g_permanent.find(hWnd);
    return it == g_permanent.end() ? NULL : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return NULL;
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = g_permanent.find(hWnd);
    if (it != g_permanent.end())
        return it->second;
    std::unique_ptr<CWnd>& temp = g_temporary[hWnd];
    if (!temp) {
        temp.reset(new CWnd);
        temp->m_hWnd = hWnd;
    }
    return temp.get();
}

BOOL CWnd::Attach(HWND hWnd)
{
    // An object holds one handle at a time; it must be detached before it takes another.
    if (!hWnd || m_hWnd)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_mapLock);
    // Replaces the entry of an object bound to this handle earlier.
    g_permanent[hWnd] = this;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd) {
        std::lock_guard<std::mutex> lock(g_mapLock);
        auto it = g_permanent.find(hWnd);
        // Another object may have taken over the handle since; its entry must stay.
        if (it != g_permanent.end() && it->second == this)
            g_permanent.erase(it);
    }
    m_hWnd = NULL;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Bound before the procedure is switched, so that AfxWndProc finds the object from the first
    // message on.
    if (!Attach(hWnd))
        return FALSE;
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    // Stored in m_pfnSuper, our own procedure would be called by DefWindowProc again and again
    // without end.
    if (old == AfxWndProc)
        return TRUE;  // already ours (m_pfnSuper stays as it was)
    m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND item = parent ? ::GetDlgItem(parent->m_hWnd, (int)id) : NULL;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // The old procedure goes back while m_hWnd is still known; Detach clears it.
    if (m_hWnd && m_pfnSuper) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
        m_pfnSuper = NULL;
    }
    return Detach();
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);

    // A handler can send messages that come through here again. Without saving and restoring, a
    // later Default in the outer handler would pass on the parameters of the inner message.
    CurrentMessage saved = t_current;
    t_current = { hWnd, message, wParam, lParam };
    LRESULT result = pWnd->WindowProc(message, wParam, lParam);
    t_current = saved;

    // WM_NCDESTROY is the last message of a window, so the binding ends here. The second lookup
    // compares addresses without touching the object, which a handler may have detached or
    // deleted. PostNcDestroy comes last, and after it just the local result is used.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        pWnd->UnsubclassWindow();
        pWnd->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The value returned for a replaced procedure may be a handle instead of an address, so it has
    // to go through CallWindowProcA and not be called directly.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Passes on the message as it arrived, whatever the handler did with its own parameters.
    // Outside a message the values are all zero.
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    // Starts at the most derived map, so an entry there wins over one for the same message in a
    // base class.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : NULL) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != message)
                continue;
            // Commands and notifications must also match in code and control id; for other
            // messages the first entry with the number is taken.
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                if (e->nCode == code && e->nID == id)
                    return e;
            } else {
                return e;
            }
        }
    }
    return NULL;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word is the notification code and the low word the id: a click on the button IDOK
    // (1) arrives as wParam 1, code 0 and id 1.
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
    if (!e)
        return FALSE;
    // The handler's return value is dropped; OnWndMsg reports 0 for a handled command.
    e->pfn(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    const NMHDR* header = (const NMHDR*)lParam;
    if (!header)
        return FALSE;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_NOTIFY, header->code, (UINT)header->idFrom);
    if (!e)
        return FALSE;
    *result = e->pfn(this, 0, lParam);
    return TRUE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        // FALSE makes WindowProc go on to the default processing.
        return FALSE;
    }
    if (message == WM_NOTIFY)
        return OnNotify(wParam, lParam, result);
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    *result = e->pfn(this, wParam, lParam);
    return TRUE;
}

// Exchanges nothing by default, so UpdateData succeeds for a window without an override.
void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        // Fail has already dealt with the focus, so all that remains is to release the exception.
        // Variables exchanged before the failing one keep their new values; exceptions of other
        // types pass through.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hWnd = m_hWnd;
    // Read before the call, during which AfxWndProc unbinds a subclassed object and an override of
    // PostNcDestroy may delete it. Testing this first below keeps m_hWnd from being read in that
    // case.
    bool subclassed = m_pfnSuper != NULL;
    BOOL ok = ::DestroyWindow(hWnd);
    // A window we only attached gets no WM_NCDESTROY through us.
    if (!subclassed && m_hWnd == hWnd)
        Detach();
    return ok;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item) {
        text.Empty();
        return 0;
    }
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

void CWnd::GetWindowText(CString& text) const
{
    int length = ::GetWindowTextLengthA(m_hWnd);
    if (length <= 0) {
        text.Empty();
        return;
    }
    // The length is an upper bound for ANSI text; read what the window gives.
    int got = ::GetWindowTextA(m_hWnd, text.GetBuffer(length), length + 1);
    text.ReleaseBuffer(got >= 0 ? got : 0);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
{
    // The argument may be one of the HWND_ constants cast to a pointer, which must not be
    // dereferenced. It is therefore compared with all four before m_hWnd is read.
    HWND insertAfter = (HWND)after;
    if (after && after != (const CWnd*)HWND_TOP && after != (const CWnd*)HWND_BOTTOM &&
        after != (const CWnd*)HWND_TOPMOST && after != (const CWnd*)HWND_NOTOPMOST)
        insertAfter = after->m_hWnd;
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

// Maps the rectangle as two points. With the client area starting at screen position (100, 50), a
// corner at (110, 70) becomes (10, 20).
void CWnd::ScreenToClient(LPRECT rect) const
{
    ::MapWindowPoints(NULL, m_hWnd, (LPPOINT)rect, 2);
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, NULL, (LPPOINT)rect, 2);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    if (!caption) {
        CWinApp* app = AfxGetApp();
        caption = app ? app->m_pszAppName : "";
    }
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return (HICON)SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, (LPARAM)icon);
}

CWnd* CWnd::SetFocus()
{
    // Returns the window that had the focus before, or NULL if there was none.
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

HWND CWnd::GetSafeOwner_(CWnd* parent)
{
    // An explicit parent comes first; without a usable handle there, the main window is taken if
    // it still exists.
    HWND owner = parent ? parent->m_hWnd : NULL;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = (main && main->m_hWnd && ::IsWindow(main->m_hWnd)) ? main->m_hWnd : NULL;
    }
    // A popup cannot be owned by a child window.
    while (owner && (::GetWindowLongPtrA(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    // Without an explicit parent, a popup already open over the main window becomes the owner, so
    // the new dialog appears above it.
    if (!parent && owner)
        owner = ::GetLastActivePopup(owner);
    return owner;
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetStyle();
    // Bits are removed before others are added, so a bit in both masks ends up set: style 5,
    // remove 3, add 2 gives 4 and then 6.
    DWORD newStyle = (style & ~remove) | add;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, (LONG_PTR)newStyle);
    // Some style changes, such as those to the frame, show only after a SetWindowPos with flags
    // like SWP_FRAMECHANGED.
    if (flags)
        ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    // A hidden or minimised owner has no useful place on the screen, so the work area of the
    // nearest monitor is used instead.
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    RECT area;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &area);
    } else {
        MONITORINFO info = { sizeof(info), { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 0 };
        ::GetMonitorInfoA(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
        area = info.rcWork;
    }
    RECT self;
    ::GetWindowRect(m_hWnd, &self);
    int width = self.right - self.left, height = self.bottom - self.top;
    // Middle of the area less half the own size: for an area from 0 to 1000 and a width of 300, x
    // is 500 - 150 = 350.
    int x = (area.left + area.right) / 2 - width / 2;
    int y = (area.top + area.bottom) / 2 - height / 2;
    ::SetWindowPos(m_hWnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask)
{
    // The system checks the size and reads the mask before it fills the structure, so both are set
    // here and the caller need not do it.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}
