#include "platform/MessageOnlyWindow.h"

#include "platform/Result.h"
#include "platform/WindowClass.h"

namespace platform {

namespace {

// Window extra bytes: the handler and its context live with the window, so a message that
// arrives after the owning object is gone still finds a valid handler.
const int kHandlerSlot = 0;
const int kContextSlot = sizeof(LONG_PTR);

CWndClassInfo g_messageClass = {L"TamrelMessageOnlyWindow", 0, nullptr, 0, nullptr, 2 * sizeof(LONG_PTR)};

struct CreateArgs {
    MessageOnlyWindow::Handler handler;
    void* context;
};

}  // namespace

HRESULT MessageOnlyWindow::Create(Handler handler, void* context) noexcept {
    RETURN_HR_IF_NULL(E_INVALIDARG, handler);
    RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), m_hwnd != nullptr);
    const ATOM atom = g_messageClass.Register(&MessageOnlyWindow::WndProc);
    RETURN_LAST_ERROR_IF(atom == 0);
    CreateArgs args = {handler, context};
    m_ownerThread = GetCurrentThreadId();
    m_hwnd = CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ModuleInstance(), &args);
    if (!m_hwnd) {
        m_ownerThread = 0;
        RETURN_LAST_ERROR_IF(true);
    }
    return S_OK;
}

void MessageOnlyWindow::Destroy() noexcept {
    if (!m_hwnd) return;
    HWND hwnd = m_hwnd;
    m_hwnd = nullptr;
    if (GetCurrentThreadId() == m_ownerThread) {
        DestroyWindow(hwnd);
    } else {
        // DestroyWindow works on the owner thread only; messages still queued reach the
        // handler with a null context.
        REPORT_IF(true);
        SetWindowLongPtrW(hwnd, kContextSlot, 0);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }
    m_ownerThread = 0;
}

LRESULT CALLBACK MessageOnlyWindow::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        const auto* args = static_cast<const CreateArgs*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, kHandlerSlot, reinterpret_cast<LONG_PTR>(args->handler));
        SetWindowLongPtrW(hwnd, kContextSlot, reinterpret_cast<LONG_PTR>(args->context));
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    if (msg == WM_TIMER || (msg >= WM_APP && msg <= 0xBFFF)) {
        auto handler = reinterpret_cast<Handler>(GetWindowLongPtrW(hwnd, kHandlerSlot));
        void* context = reinterpret_cast<void*>(GetWindowLongPtrW(hwnd, kContextSlot));
        return handler ? handler(context, msg, wp, lp) : 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace platform
