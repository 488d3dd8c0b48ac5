#pragma once
// Map entries that decode a message's parameters on the map line and call a typed handler
// (WTL's crackers), for the messages the library's windows handle this way. Mouse positions
// are signed (GET_X_LPARAM): they go negative under capture and on secondary monitors.
#include <windows.h>
#include <windowsx.h>

#include "platform/Geometry.h"
#include "platform/MessageMap.h"

// void OnSize(UINT type, CSize client)
#define MSG_WM_SIZE(func) \
    MSG_MAP_ENTRY_(uMsg == WM_SIZE, (func(static_cast<UINT>(wParam), CSize(LOWORD(lParam), HIWORD(lParam))), 0))

// BOOL OnSetCursor(HWND window, UINT hitTest, UINT mouseMessage)
#define MSG_WM_SETCURSOR(func)                                                                      \
    MSG_MAP_ENTRY_(uMsg == WM_SETCURSOR, static_cast<LRESULT>(func(reinterpret_cast<HWND>(wParam), \
                                                                   LOWORD(lParam), HIWORD(lParam))))

// void OnX(UINT keyFlags, CPoint point) for the mouse messages below
#define MSG_MOUSE_ENTRY_(msg, func) \
    MSG_MAP_ENTRY_(uMsg == (msg), (func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))), 0))
#define MSG_WM_LBUTTONDOWN(func) MSG_MOUSE_ENTRY_(WM_LBUTTONDOWN, func)
#define MSG_WM_LBUTTONUP(func) MSG_MOUSE_ENTRY_(WM_LBUTTONUP, func)
#define MSG_WM_LBUTTONDBLCLK(func) MSG_MOUSE_ENTRY_(WM_LBUTTONDBLCLK, func)
#define MSG_WM_MOUSEMOVE(func) MSG_MOUSE_ENTRY_(WM_MOUSEMOVE, func)

// void OnMouseLeave()
#define MSG_WM_MOUSELEAVE(func) MSG_MAP_ENTRY_(uMsg == WM_MOUSELEAVE, (func(), 0))

// void OnCaptureChanged(HWND gaining)
#define MSG_WM_CAPTURECHANGED(func) \
    MSG_MAP_ENTRY_(uMsg == WM_CAPTURECHANGED, (func(reinterpret_cast<HWND>(lParam)), 0))

// void OnSetFocus(HWND losing), void OnKillFocus(HWND gaining)
#define MSG_WM_SETFOCUS(func) MSG_MAP_ENTRY_(uMsg == WM_SETFOCUS, (func(reinterpret_cast<HWND>(wParam)), 0))
#define MSG_WM_KILLFOCUS(func) MSG_MAP_ENTRY_(uMsg == WM_KILLFOCUS, (func(reinterpret_cast<HWND>(wParam)), 0))

// void OnEnable(BOOL enabled)
#define MSG_WM_ENABLE(func) MSG_MAP_ENTRY_(uMsg == WM_ENABLE, (func(static_cast<BOOL>(wParam)), 0))
