#pragma once
// A visible top-most window over the whole screen, as a full-screen player shows. Its class
// answers hit tests itself (a static control would be transparent to WindowFromPoint).
#include <windows.h>

inline LRESULT CALLBACK FullScreenWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(window, msg, wp, lp);
}

inline HWND MakeFullScreenWindow() {
    static const wchar_t kClass[] = L"TamrelTestFullScreen";
    WNDCLASSW wc = {};
    // The procedure's own: the address of DefWindowProcW links as 0 in the test program.
    wc.lpfnWndProc = FullScreenWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // a second registration fails harmlessly
    return CreateWindowExW(WS_EX_TOPMOST, kClass, L"player", WS_POPUP | WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}
