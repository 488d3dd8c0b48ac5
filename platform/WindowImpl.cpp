/*
 * Links windows to their C++ objects, defers work until message handlers have returned, and sends
 * notifications back to child controls. An object's pointer lives in its window's extra bytes; the
 * pending object, the handler count and the idle queue are thread-local, so threads do not share
 * them. HandlerScope counts nested handlers, and the outermost one drains the queue that
 * RequestIdleWork fills. ReflectNotifications forwards a parent's message as OCM__BASE + msg, and
 * DefaultReflectionHandler removes that offset again for the default processing.
 */
#include "platform/WindowImpl.h"

#include "platform/MessageMap.h"

namespace {

// The object whose window is being created on this thread, null when none.
thread_local void* t_pendingWindow = nullptr;

// Handlers of this thread's windows (and guarded call-outs) now running.
thread_local int t_handlersRunning = 0;
// The thread's queue of owed idle work, in the order asked; null when empty.
thread_local platform::IdleWork* t_idleHead = nullptr;
thread_local platform::IdleWork* t_idleTail = nullptr;

// The slot of a window's object: the last pointer-sized extra bytes of its class; -1 when the
// class has none.
int ObjectSlot(HWND hwnd) noexcept {
    const LONG_PTR extra = GetClassLongPtrW(hwnd, GCL_CBWNDEXTRA);
    // The class total includes a system control's own bytes, which come first and must not be
    // overwritten. In a 64-bit build 24 extra bytes give slot 16, and 8 give slot 0.
    return extra >= static_cast<LONG_PTR>(sizeof(LONG_PTR)) ? static_cast<int>(extra - sizeof(LONG_PTR)) : -1;
}

}  // namespace

namespace platform {

void* WindowObject(HWND hwnd) noexcept {
    const int slot = ObjectSlot(hwnd);
    return slot < 0 ? nullptr : reinterpret_cast<void*>(GetWindowLongPtrW(hwnd, slot));
}

void SetWindowObject(HWND hwnd, void* object) noexcept {
    const int slot = ObjectSlot(hwnd);
    if (slot >= 0) SetWindowLongPtrW(hwnd, slot, reinterpret_cast<LONG_PTR>(object));
}

// Creations can nest: the object pending before is kept in m_outer and restored by the destructor.
PendingWindow::PendingWindow(void* object) noexcept : m_outer(t_pendingWindow) { t_pendingWindow = object; }

PendingWindow::~PendingWindow() noexcept { t_pendingWindow = m_outer; }

void* PendingWindow::Take() noexcept {
    void* object = t_pendingWindow;
    // Cleared on taking, so another window created before this scope ends cannot pick up the same
    // object.
    t_pendingWindow = nullptr;
    return object;
}

IdleWork::~IdleWork() {
    // Work still queued is unlinked so that the drain loop never calls a destroyed object. The
    // queue searched is the current thread's, so queued work must be destroyed on the thread that
    // queued it.
    if (!m_bQueued) return;
    IdleWork* previous = nullptr;
    for (IdleWork* w = t_idleHead; w; previous = w, w = w->m_pNextIdle) {
        if (w != this) continue;
        (previous ? previous->m_pNextIdle : t_idleHead) = m_pNextIdle;
        // Removing the last entry moves the tail back to its predecessor, or to null when the
        // entry was alone.
        if (t_idleTail == this) t_idleTail = previous;
        break;
    }
}

void IdleWork::RequestIdleWork() noexcept {
    // With no handler running the work runs before this call returns, so callers must be ready for
    // its effects at once.
    if (t_handlersRunning == 0) {
        RunIdleWork();
        return;
    }
    // Repeated requests merge into one run; linking the entry twice would corrupt the list.
    if (m_bQueued) return;
    m_bQueued = true;
    m_pNextIdle = nullptr;
    (t_idleTail ? t_idleTail->m_pNextIdle : t_idleHead) = this;
    t_idleTail = this;
}

HandlerScope::HandlerScope() noexcept { ++t_handlersRunning; }

HandlerScope::~HandlerScope() noexcept {
    if (t_handlersRunning > 1) {
        --t_handlersRunning;
        return;
    }
    // The work itself dispatches messages (a final release destroys windows): it stays inside
    // one scope so that only this loop runs the queue, taking what the work adds as well.
    while (IdleWork* work = t_idleHead) {
        // The entry is unlinked and its flag cleared before it runs, so the work may request
        // itself again or delete its own object. It is not touched after RunIdleWork.
        t_idleHead = work->m_pNextIdle;
        if (!t_idleHead) t_idleTail = nullptr;
        work->m_bQueued = false;
        work->m_pNextIdle = nullptr;
        work->RunIdleWork();
    }
    --t_handlersRunning;
}

bool HandlerScope::Running() noexcept { return t_handlersRunning > 0; }

void TraceWindowException(HWND hwnd, UINT msg) noexcept {
    DebugTrace(L"window %p message 0x%04X: the handler threw; answered by the default processing", hwnd, msg);
}

LRESULT ReflectNotifications(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) noexcept {
    HWND child = nullptr;
    switch (msg) {
    case WM_COMMAND:
        // Menu and accelerator commands carry a null lParam, so they are not reflected.
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        child = lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
        break;
    case WM_DRAWITEM:
        // A zero wParam marks a menu item, whose hwndItem holds a menu handle instead of a window.
        if (wParam && lParam) child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_MEASUREITEM:
        // MEASUREITEMSTRUCT has no window handle, so the child is looked up by its control id.
        if (wParam && lParam) child = GetDlgItem(parent, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
        break;
    case WM_COMPAREITEM:
        if (wParam && lParam) child = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_DELETEITEM:
        if (wParam && lParam) child = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    // The window's own scroll bars send a null lParam, which leaves these messages with the
    // parent.
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        break;
    }
    // handled is cleared only here; once a message is reflected it keeps the value the caller
    // passed in.
    if (!child || !IsWindow(child)) {
        handled = FALSE;
        return 1;
    }
    return SendMessageW(child, OCM__BASE + msg, wParam, lParam);
}

BOOL DefaultReflectionHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept {
    switch (msg) {
    case OCM_COMMAND:
    case OCM_NOTIFY:
    case OCM_DRAWITEM:
    case OCM_MEASUREITEM:
    case OCM_COMPAREITEM:
    case OCM_DELETEITEM:
    case OCM_VKEYTOITEM:
    case OCM_CHARTOITEM:
    case OCM_HSCROLL:
    case OCM_VSCROLL:
    case OCM_CTLCOLORBTN:
    case OCM_CTLCOLORDLG:
    case OCM_CTLCOLOREDIT:
    case OCM_CTLCOLORLISTBOX:
    case OCM_CTLCOLORMSGBOX:
    case OCM_CTLCOLORSCROLLBAR:
    case OCM_CTLCOLORSTATIC:
        // OCM_COMMAND, for example, becomes WM_COMMAND again. result is written only when TRUE is
        // returned.
        result = DefWindowProcW(hwnd, msg - OCM__BASE, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace platform
