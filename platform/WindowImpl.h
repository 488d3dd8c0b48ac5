#pragma once
// ATL's window classes. CWindowImpl<T> makes a C++ object the window procedure of windows of
// its class (T declares the class with DECLARE_WND_CLASS_EX or DECLARE_WND_SUPERCLASS):
//
//   class CMeter : public CWindowImpl<CMeter> {
//   public:
//       DECLARE_WND_CLASS_EX(L"TamrelMeter", CS_DBLCLKS, COLOR_WINDOW)
//       BEGIN_MSG_MAP(CMeter)
//           MESSAGE_HANDLER(WM_PAINT, OnPaint)
//       END_MSG_MAP()
//   };
//   meter.Create(parent, &rect, nullptr, 0, 0, kIdMeter);
//
// The link from window to object is the last pointer-sized slot of the window's extra bytes
// (after the system control's own bytes when superclassing). GWLP_USERDATA stays free for
// the host and the system controls, and a layer that subclasses the window on top with
// SetWindowLongW(GWL_WNDPROC), as the custom scrollbars do, still reaches the object through
// the procedure it chains to. There is no global list of windows.
//
// Every message goes through the object's message map under one exception barrier; what the
// map leaves goes to DefWindowProcW or to the superclassed control's own procedure. After
// WM_NCDESTROY, once no handler of this thread's windows is still running, the link and m_hWnd
// are cleared and OnFinalMessage runs: the only place where an object that owns itself may
// delete itself.
//
// Any call-out (an event fired, a modal dialog, a script call) may destroy the window that
// made it, and its owner may let go of the object there. So an object goes only after the
// last handler on the stack has returned: owners hold child window objects through WindowPtr
// (deleted by DeleteWhenIdle), and code after a call-out asks a guard taken before it whether
// its window still stands:
//
//   AliveGuard alive(*this);
//   m_pHost->Fire_OnContextMenu(...);
//   if (!alive) return 0;  // destroyed meanwhile: touch nothing more of the window
#include <windows.h>
#include <memory>

#include "platform/Barrier.h"
#include "platform/DebugTrace.h"
#include "platform/MessageMap.h"
#include "platform/Window.h"
#include "platform/WindowClass.h"

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
public:
    // A style of 0 given to Create means the class's default.
    static DWORD GetWndStyle(DWORD style) noexcept { return style == 0 ? t_dwStyle : style; }
    static DWORD GetWndExStyle(DWORD exStyle) noexcept { return exStyle == 0 ? t_dwExStyle : exStyle; }
};

using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;

namespace platform {

// The object linked to a window of our classes, null when none; SetWindowObject links one.
void* WindowObject(HWND hwnd) noexcept;
void SetWindowObject(HWND hwnd, void* object) noexcept;

// Marks object as the one whose window CreateWindowEx (or CreateDialogParam) is about to make
// on this thread, until the scope ends; the first message of that window links the two.
class PendingWindow {
public:
    explicit PendingWindow(void* object) noexcept;
    ~PendingWindow() noexcept;
    PendingWindow(const PendingWindow&) = delete;
    PendingWindow& operator=(const PendingWindow&) = delete;

    // The object waiting for its window, taken (so it is linked only once); null when none.
    static void* Take() noexcept;

private:
    void* m_outer;  // an outer creation's object, put back when this scope ends
};

// The log line of a handler that threw.
void TraceWindowException(HWND hwnd, UINT msg) noexcept;

// Work a window object owes once no handler runs on its thread: its final message, or its
// deletion. Asked while no handler runs, it runs at once; otherwise it waits in the thread's
// queue (once, in the order asked) until the last HandlerScope ends.
class IdleWork {
public:
    IdleWork(const IdleWork&) = delete;
    IdleWork& operator=(const IdleWork&) = delete;

protected:
    IdleWork() noexcept = default;
    ~IdleWork();  // an object that goes first leaves the queue

    // Runs the owed work: called once per request, outside every handler.
    virtual void RunIdleWork() noexcept = 0;
    void RequestIdleWork() noexcept;

private:
    friend class HandlerScope;
    IdleWork* m_pNextIdle = nullptr;  // next in the thread's queue, null at its end
    bool m_bQueued = false;           // waits in the thread's queue
};

// A handler of the thread's windows runs for the length of the scope: every dispatch takes
// one, and so does a call-out made outside any dispatch (a COM method that opens a dialog).
// When the thread's last scope ends, the queued idle work runs.
class HandlerScope {
public:
    HandlerScope() noexcept;
    ~HandlerScope() noexcept;
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

    // A handler runs on this thread now.
    static bool Running() noexcept;
};

// unique_ptr's deleter for window objects an owner made with new: the object goes at once,
// or when the handler on the stack that let go of it (or a handler below) has returned.
struct WindowObjectDeleter {
    template <class T>
    void operator()(T* object) const noexcept {
        if (object) object->DeleteWhenIdle();
    }
};

// An owner's window object. A call made through -> counts as a handler for its length: the
// object may tell its owner something (a control's notification) and the owner let go of it
// there, and the object's code after that must still find its memory.
template <class T>
class WindowPtr : public std::unique_ptr<T, WindowObjectDeleter> {
public:
    using std::unique_ptr<T, WindowObjectDeleter>::unique_ptr;

    // Lives until the end of the full expression that made the call.
    class Pinned {
    public:
        explicit Pinned(T* object) noexcept : m_object(object) {}
        Pinned(const Pinned&) = delete;
        Pinned& operator=(const Pinned&) = delete;
        T* operator->() const noexcept { return m_object; }

    private:
        HandlerScope m_running;
        T* m_object;
    };
    Pinned operator->() const noexcept { return Pinned(this->get()); }
};

}  // namespace platform

// What windows and dialogs share: the map, the message being dispatched and the
// destruction state.
template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap, public platform::IdleWork {
public:
    CWindowImplRoot() noexcept = default;
    CWindowImplRoot(const CWindowImplRoot&) = delete;
    CWindowImplRoot& operator=(const CWindowImplRoot&) = delete;
    virtual ~CWindowImplRoot() = default;

    virtual void OnFinalMessage(HWND) {}

    // The message being dispatched (innermost), null between messages.
    const MSG* GetCurrentMessage() const noexcept { return m_pCurrentMsg; }

    // The window stands and the object is staying: false from WM_DESTROY on, and once the
    // owner has let go of the object.
    bool IsAlive() const noexcept {
        return this->m_hWnd && !(m_dwState & (kStateDying | kStateDestroyed | kStateDetached | kStateDeleteOwed));
    }

    // The owner lets go of an object it made with new (WindowPtr does this): it is deleted at
    // once when no handler runs, else when the last one returns.
    void DeleteWhenIdle() noexcept {
        m_dwState |= kStateDeleteOwed;
        this->RequestIdleWork();
    }

    // The COM object this window object is part of lost its last reference (CComObject and
    // CComAggObject ask, passing themselves and how to delete themselves). While a handler of
    // the thread runs, the deletion waits until the last one returns and true is answered;
    // false means none runs and the caller deletes the object at once.
    bool DeleteWholeWhenIdle(void* whole, void (*deleteWhole)(void*)) noexcept {
        if (!platform::HandlerScope::Running()) return false;
        m_pWhole = whole;
        m_pfnDeleteWhole = deleteWhole;
        DeleteWhenIdle();
        return true;
    }

    // Taken before a call-out: keeps the object's memory (and every other window object of the
    // thread) in place until the guard ends, and tells whether the window still stands.
    class AliveGuard {
    public:
        explicit AliveGuard(const CWindowImplRoot& root) noexcept : m_root(root), m_stoodAtStart(root.IsAlive()) {}
        AliveGuard(const AliveGuard&) = delete;
        AliveGuard& operator=(const AliveGuard&) = delete;
        explicit operator bool() const noexcept { return m_root.IsAlive(); }
        // The window stood when the guard was taken and is gone now (code that also runs
        // without a window asks this).
        bool Lost() const noexcept { return m_stoodAtStart && !m_root.IsAlive(); }

    private:
        platform::HandlerScope m_running;
        const CWindowImplRoot& m_root;
        const bool m_stoodAtStart;  // IsAlive when the guard was taken
    };

protected:
    enum : DWORD {
        kStateDestroyed = 0x1,   // WM_NCDESTROY was seen; the final message is owed
        kStateDetached = 0x2,    // the object is going away; the window gets default processing only
        kStateDying = 0x4,       // WM_DESTROY was seen
        kStateDeleteOwed = 0x8,  // the owner let go; deleted once no handler runs
    };

    // Sets the message being dispatched and keeps the outer message and handled flag aside,
    // putting them back when the scope ends (a handler may send messages to its own window).
    class DispatchScope {
    public:
        DispatchScope(CWindowImplRoot& root, const MSG* msg) noexcept
            : m_root(root), m_outerMsg(root.m_pCurrentMsg), m_outerHandled(root.m_bMsgHandled) {
            root.m_pCurrentMsg = msg;
        }
        ~DispatchScope() noexcept {
            m_root.m_pCurrentMsg = m_outerMsg;
            m_root.m_bMsgHandled = m_outerHandled;
        }
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        CWindowImplRoot& m_root;  // the object being dispatched to
        const MSG* m_outerMsg;    // null when this is the outermost dispatch
        BOOL m_outerHandled;
    };

    // The map under the barrier: TRUE when it consumed the message. A handler that throws is
    // logged and the message goes to the default processing.
    BOOL RouteToMap(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept {
        return platform::ProcBarrier([&] { return this->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0); },
                                     [&](HRESULT) {
                                         platform::TraceWindowException(hwnd, msg);
                                         result = 0;
                                         return FALSE;
                                     });
    }

    // The state a message changes before and after its handler runs.
    void NoteBeforeHandler(UINT msg) noexcept {
        if (msg == WM_DESTROY) m_dwState |= kStateDying;
    }
    void NoteAfterHandler(UINT msg) noexcept {
        if (msg != WM_NCDESTROY) return;
        m_dwState |= kStateDestroyed;
        this->RequestIdleWork();
    }

    // Outside every handler: the handle goes and the final hook runs, then an owed deletion.
    void RunIdleWork() noexcept override {
        // Taken once: a destructor that destroys its window brings this back, and must not
        // delete the object a second time.
        const bool deleteOwed = (m_dwState & kStateDeleteOwed) != 0;
        m_dwState &= ~kStateDeleteOwed;
        if (m_dwState & kStateDestroyed) {
            m_dwState &= ~(kStateDestroyed | kStateDying);
            HWND hwnd = this->m_hWnd;
            this->m_hWnd = nullptr;
            OnFinalMessage(hwnd);
        }
        if (!deleteOwed) return;
        if (m_pfnDeleteWhole) m_pfnDeleteWhole(m_pWhole);
        else delete this;
    }

    const MSG* m_pCurrentMsg = nullptr;  // message being dispatched, null between messages
    DWORD m_dwState = 0;                 // kState* bits
    void* m_pWhole = nullptr;                        // the COM object to delete instead of this one,
    void (*m_pfnDeleteWhole)(void*) = nullptr;       // and how; null: this object alone
};

template <class TBase = CWindow>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    // An object must outlive its window. One that does not destroys the window on its way
    // out; from then on the window gets only the default processing.
    ~CWindowImplBaseT() override {
        HWND hwnd = this->m_hWnd;
        if (!hwnd || !::IsWindow(hwnd)) return;
        DebugTrace(L"window %p outlived its object: destroyed with it", hwnd);
        this->m_dwState |= this->kStateDetached;
        if (!::DestroyWindow(hwnd)) platform::SetWindowObject(hwnd, nullptr);  // another thread's window
        this->m_hWnd = nullptr;
    }

    virtual WNDPROC GetWindowProc() { return WindowProc; }

    // The default processing: the superclassed control's procedure or DefWindowProcW.
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, msg, wParam, lParam);
    }
    // The default processing of the message being dispatched, unchanged.
    LRESULT DefWindowProc() noexcept {
        const MSG* msg = this->m_pCurrentMsg;
        return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
    }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CWindowImplBaseT*>(platform::WindowObject(hwnd));
        if (!self) {
            self = static_cast<CWindowImplBaseT*>(platform::PendingWindow::Take());
            if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);  // made without an object
            platform::SetWindowObject(hwnd, self);
            self->m_hWnd = hwnd;
        }
        return self->Dispatch(hwnd, msg, wParam, lParam);
    }

    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;  // where unhandled messages go

protected:
    // Creates the window of a registered class; the object's handle is set by its first message.
    HWND CreateImpl(const CWndClassInfo& info, HWND parent, const RECT* rect, LPCWSTR name, DWORD style,
                    DWORD exStyle, UINT id, LPVOID param) noexcept {
        if (this->m_hWnd) {
            DebugTrace(L"window object %p already has window %p", static_cast<void*>(this), this->m_hWnd);
            return nullptr;
        }
        m_pfnSuperWindowProc = info.m_superProc;
        const RECT r = rect ? *rect : RECT{0, 0, 0, 0};
        platform::PendingWindow pending(static_cast<CWindowImplBaseT*>(this));
        HWND hwnd = ::CreateWindowExW(exStyle, MAKEINTATOM(info.m_atom), name, style, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, parent,
                                      (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr,
                                      platform::ModuleInstance(), param);
        if (!hwnd) DebugTrace(L"window of class %ls not created: error %lu", info.m_name, GetLastError());
        return hwnd;
    }

private:
    LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
        if (this->m_dwState & this->kStateDetached) {
            LRESULT result = ::CallWindowProcW(m_pfnSuperWindowProc, hwnd, msg, wParam, lParam);
            if (msg == WM_NCDESTROY) platform::SetWindowObject(hwnd, nullptr);
            return result;
        }
        // Ends last: the work owed after the final handler (this object's too) runs there.
        platform::HandlerScope running;
        LRESULT result = 0;
        {
            const MSG current = {hwnd, msg, wParam, lParam, 0, {0, 0}};
            typename CWindowImplRoot<TBase>::DispatchScope scope(*this, &current);
            this->NoteBeforeHandler(msg);
            if (!this->RouteToMap(hwnd, msg, wParam, lParam, result)) result = DefWindowProc(msg, wParam, lParam);
            // Whoever subclassed on top has had its WM_NCDESTROY; the procedure is not ours to
            // put back, only the link.
            if (msg == WM_NCDESTROY) platform::SetWindowObject(hwnd, nullptr);
            this->NoteAfterHandler(msg);
        }
        return result;
    }
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase> {
public:
    // A style or extended style of 0 takes the traits' default; id is the control id of a
    // child window. Null when the class cannot be registered or the window not created.
    HWND Create(HWND parent, const RECT* rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT id = 0, LPVOID param = nullptr) noexcept {
        CWndClassInfo& info = T::GetWndClassInfo();
        if (!info.Register(this->GetWindowProc())) return nullptr;
        return this->CreateImpl(info, parent, rect, name, TWinTraits::GetWndStyle(style),
                                TWinTraits::GetWndExStyle(exStyle), id, param);
    }
};
