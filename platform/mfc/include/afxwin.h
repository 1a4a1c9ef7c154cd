// afxwin.h - windows, dialogs, controls, message maps, data exchange, the
// application object and threads of our application framework. The names and
// behaviour follow the platform framework (MFC) the applications were designed
// on: dialogs run from resource templates, every message of a framework window
// passes through its virtual WindowProc, and handlers are bound by message maps.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include "afx.h"

// Declares thin C++ objects over Win32 windows, dialogs and controls, plus the objects that run a
// thread and the program. A message arrives at a window's virtual WindowProc, and message maps,
// static tables linked from derived class to base class, name the handler for it. Dialogs move
// values between controls and variables through a CDataExchange, which carries the direction of
// the pass. The inline wrappers forward to Win32 with m_hWnd, so the object must be bound to a
// live window before they are used. The application object is itself a thread object, and the wait
// cursor helper reaches it through AfxGetApp.
class CWnd;
class CCmdTarget;
class CDataExchange;
class CScrollBar;
class CWinThread;
class CWinApp;

// ---------------------------------------------------------------- geometry
class CPoint : public POINT {
public:
    // POINT has no constructor of its own, so the members are set here; a local CPoint would
    // otherwise start with random coordinates.
    CPoint()
    {
        x = 0;
        y = 0;
    }
    CPoint(int ix, int iy)
    {
        x = ix;
        y = iy;
    }
};

// Adds no data to RECT, so a CRect can stand wherever Win32 expects one. Right and bottom lie just
// outside the area: CRect(10, 20, 110, 70) has width 100 and height 50. Nothing is normalised, so
// swapped edges give negative sizes.
class CRect : public RECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& r)
    {
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
    }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Lets a CRect be passed straight to calls such as GetClientRect, which then write into this
    // object. The const form below serves calls that only read.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// ---------------------------------------------------------------- message maps
// Each entry carries a small function that unpacks the message for the bound
// member; the map macros write it, so a handler's signature is checked by the
// compiler.
typedef LRESULT (*AFX_MSGHANDLER)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

// One row of a message map. Rows sit in a plain array with no stored length, so a search has to
// stop at the all-zero row that END_MESSAGE_MAP appends.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // window message (WM_COMMAND and WM_NOTIFY matched by code and id)
    UINT nCode;     // notification code for WM_COMMAND / WM_NOTIFY
    UINT nID;       // control id for WM_COMMAND / WM_NOTIFY
    AFX_MSGHANDLER pfn;
};

struct AFX_MSGMAP {
    // A function rather than a pointer to the base table: each table is a static inside its
    // GetThisMessageMap and is built on the first call, so asking for it on use avoids any
    // dependence on initialisation order.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves protected access in force, so members declared after the macro need their own access
// specifier. The override keyword makes the compiler reject a class that does not derive from
// CCmdTarget.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    virtual const AFX_MSGMAP* GetMessageMap() const override;

// Opens the body of GetThisMessageMap and the row array, and END_MESSAGE_MAP must close both. The
// virtual GetMessageMap finds the map of the object's real class, while the static function lets a
// derived map name its base map without an object. The two typedefs are what the row macros and
// the closing macro refer to.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        typedef theClass ThisClass;                                                                                    \
        typedef baseClass TheBaseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Ends the rows with the zero sentinel, then links this table to that of TheBaseClass. Naming the
// wrong base in BEGIN_MESSAGE_MAP would still compile for another ancestor, but the handlers of
// the classes in between would drop out of the chain.
#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, nullptr                                                                                               \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] };                    \
    return &messageMap;                                                                                                \
    }

// The cast is unchecked. It holds because a map is reached through the object's own GetMessageMap
// or a derived class's chain, so the target is a ThisClass or derives from it.
#define AFX_THIS(t) static_cast<ThisClass*>(t)

// The code is 0, which is also the value of BN_CLICKED, so ON_COMMAND and ON_BN_CLICKED with the
// same id build rows with the same key. The trailing comma belongs to the macro; map lines are
// written without one.
#define ON_COMMAND(id, memberFxn)                                                                                      \
    { WM_COMMAND, 0, (UINT)(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                        \
         (AFX_THIS(t)->*(memberFxn))();                                                                                \
         return 0;                                                                                                     \
     } },
// The handler takes no arguments, so it has to know its control from the id it was bound to. The
// reply to the message is fixed at 0.
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    { WM_COMMAND, (UINT)(code), (UINT)(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                             \
         (AFX_THIS(t)->*(memberFxn))();                                                                                \
         return 0;                                                                                                     \
     } },
#define ON_BN_CLICKED(id, memberFxn)    ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn)     ON_CONTROL(EN_CHANGE, id, memberFxn)
// The result starts at 0, so a handler that does not touch it gives the usual reply to a
// notification. Notifications that carry more data pass a larger structure beginning with NMHDR,
// and the handler casts the pointer to it.
#define ON_NOTIFY(code, id, memberFxn)                                                                                 \
    { WM_NOTIFY, (UINT)(code), (UINT)(id), [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {                            \
         LRESULT result = 0;                                                                                           \
         (AFX_THIS(t)->*(memberFxn))((NMHDR*)l, &result);                                                              \
         return result;                                                                                                \
     } },
// Passes both parameters through unchanged and returns the handler's value as the reply, which
// suits application-defined messages.
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    { (UINT)(message), 0, 0,                                                                                           \
      [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return (AFX_THIS(t)->*(memberFxn))(w, l); } },
// OnTimer is looked up in ThisClass when the map is compiled, and it is not virtual. A derived
// class that declares its own OnTimer therefore needs this row in its own map, or a base map keeps
// calling the base method.
#define ON_WM_TIMER()                                                                                                  \
    { WM_TIMER, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                                                 \
         AFX_THIS(t)->OnTimer((UINT_PTR)w);                                                                            \
         return 0;                                                                                                     \
     } },
#define ON_WM_CLOSE()                                                                                                  \
    { WM_CLOSE, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                                   \
         AFX_THIS(t)->OnClose();                                                                                       \
         return 0;                                                                                                     \
     } },
// The client size is packed as two 16-bit halves: lParam 0x02580320 gives cx 0x320 = 800 and cy
// 0x258 = 600. wParam holds the kind of sizing, such as SIZE_MINIMIZED.
#define ON_WM_SIZE()                                                                                                   \
    { WM_SIZE, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                                \
         AFX_THIS(t)->OnSize((UINT)w, (short)LOWORD(l), (short)HIWORD(l));                                             \
         return 0;                                                                                                     \
     } },
// The low word of wParam is the scroll code and the high word a position, meaningful only for
// thumb codes and limited to 16 bits; ask GetScrollInfo for larger ranges. lParam is the control's
// handle, or null when the window's own scroll bar sent the message.
#define ON_WM_HSCROLL()                                                                                                \
    { WM_HSCROLL, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                             \
         AFX_THIS(t)->OnHScroll(LOWORD(w), HIWORD(w), (CScrollBar*)CWnd::FromHandle((HWND)l));                         \
         return 0;                                                                                                     \
     } },

// Root of the message map chain. It declares its map functions by hand because GetMessageMap has
// no base version to override here, which the macro's override keyword would demand. Row functions
// take this type, so one table format serves windows, threads and the application.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---------------------------------------------------------------- windows
class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    virtual ~CWnd();

    HWND m_hWnd;
    // Reads the member directly, so the object pointer must not be null; only the handle it
    // returns may be.
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object bound to a window, or a temporary object for a window the
    // framework does not own (kept for the window handle's life).
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    // The owner of a modal window: the parent's top-level window, or without
    // a parent the main window's last active popup, so that a dialog opened
    // from a modal dialog is owned (and disables) that dialog. NULL when there
    // is none.
    static HWND GetSafeOwner_(CWnd* parent);
    BOOL Attach(HWND hWnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The BOOL tells whether the message was handled and the reply travels through result, because
    // 0 is a valid reply to a handled message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Does nothing by default, so the C++ object outlives its window. A class whose objects are
    // created with new and have no other owner can override this to delete itself.
    virtual void PostNcDestroy() {}
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL DestroyWindow();

    // Data exchange: FALSE when a control failed validation (the user was told).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Default processing of the message being handled now.
    LRESULT Default();

    // Window and dialog-item helpers.
    CWnd* GetDlgItem(int id) const;
    // The leading :: is needed here and in the wrappers below: inside the class the bare name
    // would find the member itself, not the Win32 function.
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    // The size includes the terminator, so a buffer of 16 receives at most 15 characters. Longer
    // text is cut off, and the return value is the number of characters copied.
    int GetDlgItemText(int id, LPSTR buffer, int size) const { return ::GetDlgItemTextA(m_hWnd, id, buffer, size); }
    // isSigned decides how the bits are shown: 0xFFFFFFFF appears as -1 with TRUE and as
    // 4294967295 with FALSE. Pass FALSE for values that may exceed 2147483647.
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
    UINT GetDlgItemInt(int id, BOOL* translated = NULL, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    // A three-state box can return BST_INDETERMINATE (2), so compare with BST_CHECKED instead of
    // testing for non-zero when the button has that style.
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    // Checks one button and clears the others whose ids lie between first and last, so the ids of
    // a group must be consecutive and not shared with another group.
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    int GetWindowText(LPSTR buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    // The result is the previous state, not success: non-zero means that the window was disabled
    // before the call.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    // Win32 also looks at the parents, so this is FALSE for a control with WS_VISIBLE set while
    // its dialog is still hidden. Test GetStyle for the control's own flag.
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
    // The rectangle is in screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates. Convert with the parent's ScreenToClient before moving a control by this
    // result.
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPRECT rect) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Without a proc the ticks arrive as WM_TIMER and can reach OnTimer; with one, dispatching the
    // message calls the proc instead. Setting an id that is already running on this window
    // replaces that timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = NULL) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    // A WM_TIMER already in the queue is not removed, so a handler may still see one tick after
    // this call.
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    int MessageBox(LPCSTR text, LPCSTR caption = NULL, UINT type = MB_OK);
    HICON SetIcon(HICON icon, BOOL bigIcon);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* GetParent() const;
    // Only marks the client area as needing paint. Drawing happens when WM_PAINT is handled, so
    // follow with UpdateWindow if the change must show before a long operation.
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, NULL, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_STYLE); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void CenterWindow(CWnd* alternateOwner = NULL);

    // Message handlers with default processing, for the map macros.
    void OnTimer(UINT_PTR id)
    {
        (void)id;
        // Default works on the message being handled now, not on these arguments, so passing a
        // changed id to this method has no effect on the default processing. The same holds for
        // the other handlers here.
        Default();
    }
    void OnClose() { Default(); }
    void OnSize(UINT type, int cx, int cy)
    {
        (void)type;
        (void)cx;
        (void)cy;
        Default();
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        (void)code;
        (void)pos;
        (void)bar;
        Default();
    }

protected:
    // Not virtual on purpose of the chain: each class has its own static version, and a derived
    // map stores the address of its base's.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const override;

    WNDPROC m_pfnSuper;  // the window's procedure before we subclassed it

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------- dialogs
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = NULL);
    explicit CDialog(LPCSTR templateName, CWnd* parent = NULL);
    virtual ~CDialog();

    // Runs the dialog modally; the owner (GetSafeOwner_) is disabled
    // meanwhile. Returns the EndDialog value, or -1 when the dialog could not
    // be created.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless, owned by parent (else the main window).
    // Its dialog keys (Escape, Enter, Tab) work while a modal loop of the
    // thread runs, as they do under the thread's own message loop.
    virtual BOOL Create(UINT templateId, CWnd* parent = NULL);
    virtual BOOL Create(LPCSTR templateName, CWnd* parent = NULL);
    void EndDialog(int result);

    // An override calls this version before it uses member variables bound to controls, since the
    // exchange is what connects and fills them. As in MFC, return TRUE to let the system set the
    // first focus, or FALSE after setting it yourself.
    virtual BOOL OnInitDialog();  // exchanges data into the controls
    // An override that finds the input unacceptable keeps the dialog open by returning without
    // calling this version.
    virtual void OnOK();          // validates, then ends with IDOK
    virtual void OnCancel();      // ends with IDCANCEL

    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    LPCSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Static because Win32 calls it with a window handle and no object.
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerWindow(bool modal) const;
};

// ---------------------------------------------------------------- controls
class CButton : public CWnd {
public:
    int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, check); }
    // Unlike GetCheck, the value also holds bits for the pushed and focus states, so mask it
    // before comparing.
    UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
};

class CEdit : public CWnd {
public:
    // Positions count characters from 0, with end just past the last one selected. As in Win32, 0
    // and -1 select all the text.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, (LPARAM)text); }
    // Restricts what the user can type or paste. Text set by the program may be longer, and text
    // already present is not shortened.
    void SetLimitText(UINT max) { SendMessage(EM_SETLIMITTEXT, max); }
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, chars); }
    int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
    // The message takes the arguments the other way round: characters in wParam and lines in
    // lParam.
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, chars, lines); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
};

class CComboBox : public CWnd {
public:
    int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
    // CB_ERR (-1) means that nothing is selected, so check it before using the value as an index.
    int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
    int SetCurSel(int select) { return (int)SendMessage(CB_SETCURSEL, select); }
    // In a sorted box the new item lands at its sorted place: adding "C" to "B" and "D" returns 1,
    // not 2. Use the returned index for SetItemData. InsertString does not sort.
    int AddString(LPCSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
    int InsertString(int index, LPCSTR text) { return (int)SendMessage(CB_INSERTSTRING, index, (LPARAM)text); }
    // Later items move down by one, so a loop that deletes several items should run from the
    // highest index to the lowest.
    int DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetLBTextLen(int index) const { return (int)SendMessage(CB_GETLBTEXTLEN, index); }
    void GetLBText(int index, CString& text) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    // An invalid index yields CB_ERR (-1), which cannot be told from a stored -1.
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, index); }
    int SetItemData(int index, DWORD_PTR data) { return (int)SendMessage(CB_SETITEMDATA, index, (LPARAM)data); }
};

class CListBox : public CWnd {
public:
    int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
    // Meant for single-selection lists, where LB_ERR (-1) means no selection. In a
    // multiple-selection list the message reports the item with the focus, selected or not.
    int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
    int SetCurSel(int select) { return (int)SendMessage(LB_SETCURSEL, select); }
    int AddString(LPCSTR text) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
    int InsertString(int index, LPCSTR text) { return (int)SendMessage(LB_INSERTSTRING, index, (LPARAM)text); }
    int DeleteString(UINT index) { return (int)SendMessage(LB_DELETESTRING, index); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetTextLen(int index) const { return (int)SendMessage(LB_GETTEXTLEN, index); }
    void GetText(int index, CString& text) const;
};

class CScrollBar : public CWnd {
public:
    // SB_CTL says that m_hWnd is the scroll bar control itself, not a window with a scroll bar on
    // its edge.
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    void GetScrollRange(LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE)
    {
        ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
    }
    // Despite the BOOL type the value is the scroll position after the call, so 0 does not mean
    // failure.
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw); }
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
};

// ---------------------------------------------------------------- data exchange
class CDataExchange {
public:
    CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate);
    // TRUE moves control contents into variables and checks them; FALSE fills the controls from
    // the variables. One DoDataExchange therefore serves both directions.
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Puts the focus on the last prepared control (its text selected for an
    // edit) and throws; UpdateData catches it.
    [[noreturn]] void Fail();

    // Fail uses this to place the focus, so it must still name the offending control when a check
    // runs.
    HWND m_hWndLastControl;
    BOOL m_bEditLastControl;
};

// The overloads are separate because a non-const reference binds only to its exact type: a long or
// DWORD variable cannot go through the int version.
void AFXAPI DDX_Text(CDataExchange* pDX, int id, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int id, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int id, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int id, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int id, DWORD& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int id, double& value);
// Takes an int and not a bool because a three-state box also has the value 2.
void AFXAPI DDX_Check(CDataExchange* pDX, int id, int& value);
void AFXAPI DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Place it directly after the DDX_Text of the same control. With the fields A and B both exchanged
// first, a later check of A that fails would put the focus on B, the last control prepared.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);

// ---------------------------------------------------------------- threads and the application
typedef UINT (*AFX_THREADPROC)(LPVOID);

// Runs either a plain function or a message loop. With a proc the thread ends when the function
// returns; without one it executes the virtual Run.
class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    virtual ~CWinThread();

    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = NULL);
    // Returns the earlier suspend count, or (DWORD)-1 on failure; the thread runs only once the
    // count has dropped to 0.
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    operator HANDLE() const { return m_hThread; }

    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }
    virtual int Run();
    // Waits for the next message of the calling thread and dispatches it;
    // FALSE when it was WM_QUIT.
    virtual BOOL PumpMessage();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    CWnd* m_pMainWnd;
    // Owned by the object and closed in the destructor. Code that waits on the thread after the
    // object may be gone needs its own duplicate of the handle.
    HANDLE m_hThread;
    DWORD m_nThreadID;
    BOOL m_bAutoDelete;  // the object deletes itself when the thread ends

private:
    friend CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    static unsigned __stdcall ThreadEntry(void* param);
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;
    // Signalled by the new thread once it has copied its start data out of the object.
    HANDLE m_hStarted;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR appName = NULL);
    virtual ~CWinApp();

    // Returns TRUE, unlike the thread version, so an application that does not override it goes on
    // to the message loop.
    virtual BOOL InitInstance() override { return TRUE; }
    virtual int ExitInstance() override { return 0; }

    HICON LoadIcon(UINT id) const;
    // A NULL instance selects the system's predefined cursors. They are shared and must not be
    // destroyed.
    HCURSOR LoadStandardCursor(LPCSTR id) const { return ::LoadCursorA(NULL, id); }
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    HINSTANCE m_hInstance;
    LPCSTR m_pszAppName;  // the program file's base name unless the constructor was given one
    LPCSTR m_pszExeName;  // the program file's base name
    LPSTR m_lpCmdLine;    // process-wide, writable; without the program name
    int m_nCmdShow;

    // Entry code only: fills the names and the command line for a module.
    void AfxSetupModule(HINSTANCE instance, LPCSTR cmdLine, int cmdShow);

private:
    // Storage behind m_pszAppName and m_pszExeName. Assigning to either string later can move its
    // buffer and leave the public pointer dangling.
    CString m_appName;
    CString m_exeName;
    // Nesting depth of the wait cursor; the saved cursor belongs to the outermost level.
    int m_waitCount;
    HCURSOR m_savedCursor;
};

CWinApp* AFXAPI AfxGetApp();
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxEnableControlContainer();
int AFXAPI AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AFXAPI AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = (UINT)-1);
CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                                  UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = NULL);
int AFXAPI AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int cmdShow);
// One pass of the message pump of the calling thread (its CWinThread's when it has one).
BOOL AFXAPI AfxPumpMessage();

// Shows the wait cursor for the object's life.
class CWaitCursor {
public:
    // Needs an application object to exist, here and in the destructor. Nested objects are fine,
    // because the calls are counted.
    CWaitCursor() { AfxGetApp()->BeginWaitCursor(); }
    ~CWaitCursor() { AfxGetApp()->EndWaitCursor(); }
    // For use after something inside the scope, such as a message box, has changed the cursor.
    void Restore() { AfxGetApp()->RestoreWaitCursor(); }
};
