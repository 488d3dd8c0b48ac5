#pragma once
// A message-only window: hands work posted from any thread to the thread that created it.
#include <windows.h>

namespace platform {

class MessageOnlyWindow {
public:
    // Called on the owner thread for WM_TIMER (timers set on hwnd() without a procedure) and
    // for every message from WM_APP up; context (borrowed: the creator keeps it alive while
    // the window lives) is null once the window was detached from its owner (a
    // foreign-thread Destroy), so handlers can still free what a message carries.
    using Handler = LRESULT (*)(void* context, UINT msg, WPARAM wp, LPARAM lp);

    MessageOnlyWindow() noexcept = default;
    ~MessageOnlyWindow() noexcept { Destroy(); }
    MessageOnlyWindow(const MessageOnlyWindow&) = delete;
    MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;

    // Creates the window on the calling thread, which must pump messages.
    HRESULT Create(Handler handler, void* context) noexcept;
    // On the owner thread the window is destroyed at once. From another thread it is
    // detached from its context and closed by the owner thread's next message pump.
    void Destroy() noexcept;

    HWND hwnd() const noexcept { return m_hwnd; }
    DWORD ownerThread() const noexcept { return m_ownerThread; }
    bool IsOwnerThread() const noexcept { return GetCurrentThreadId() == m_ownerThread; }

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    HWND m_hwnd = nullptr;    // owned window, null before Create and after Destroy
    DWORD m_ownerThread = 0;  // thread that created the window, 0 none
};

}  // namespace platform
