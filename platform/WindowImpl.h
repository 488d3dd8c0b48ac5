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
// WM_NCDESTROY, once no handler of the object is still running, the link and m_hWnd are
// cleared and OnFinalMessage runs: the only place where an object that owns itself may
// delete itself.
#include <windows.h>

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

}  // namespace platform

// What windows and dialogs share: the map, the message being dispatched and the
// destruction state.
template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
public:
    CWindowImplRoot() noexcept = default;
    CWindowImplRoot(const CWindowImplRoot&) = delete;
    CWindowImplRoot& operator=(const CWindowImplRoot&) = delete;
    virtual ~CWindowImplRoot() = default;

    // The message being dispatched (innermost), null between messages.
    const MSG* GetCurrentMessage() const noexcept { return m_pCurrentMsg; }

protected:
    enum : DWORD {
        kStateDestroyed = 0x1,  // WM_NCDESTROY was seen; the final message is owed
        kStateDetached = 0x2,   // the object is going away; the window gets default processing only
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
        bool IsOutermost() const noexcept { return m_outerMsg == nullptr; }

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

    // After the outermost dispatch of a destroyed window: the handle goes, the final hook runs.
    bool TakeFinalMessage(bool outermost) noexcept {
        if (!outermost || !(m_dwState & kStateDestroyed)) return false;
        m_dwState &= ~kStateDestroyed;
        this->m_hWnd = nullptr;
        return true;
    }

    const MSG* m_pCurrentMsg = nullptr;  // message being dispatched, null between messages
    DWORD m_dwState = 0;                 // kState* bits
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
    virtual void OnFinalMessage(HWND) {}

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
        LRESULT result = 0;
        bool outermost;
        {
            const MSG current = {hwnd, msg, wParam, lParam, 0, {0, 0}};
            typename CWindowImplRoot<TBase>::DispatchScope scope(*this, &current);
            outermost = scope.IsOutermost();
            if (!this->RouteToMap(hwnd, msg, wParam, lParam, result)) result = DefWindowProc(msg, wParam, lParam);
            if (msg == WM_NCDESTROY) {
                // Whoever subclassed on top has had its WM_NCDESTROY; the procedure is not ours
                // to put back, only the link.
                platform::SetWindowObject(hwnd, nullptr);
                this->m_dwState |= this->kStateDestroyed;
            }
        }
        if (this->TakeFinalMessage(outermost)) OnFinalMessage(hwnd);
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
