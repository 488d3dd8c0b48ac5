#pragma once
// WM_PRINT for windows that have child windows. The system's default draws a window's frame,
// background and client area (through WM_PRINTCLIENT) but not its children, so a host's
// PrintWindow of a window made of children shows only the parent. A window with children
// answers WM_PRINT with PrintWithChildren: the default for itself, then, with PRF_CHILDREN,
// every visible child at its place, bottom of the Z order first, each with its own frame
// (child frames lie inside the parent's client area) and children.
#include <windows.h>

namespace platform {

LRESULT PrintWithChildren(HWND window, WPARAM wParam, LPARAM lParam) noexcept;

// The visible children of window printed into dc, whose origin is window's top-left corner
// (PRF_NONCLIENT in flags) or its client area's.
void PrintChildWindows(HWND window, HDC dc, LPARAM flags) noexcept;

}  // namespace platform

// The message-map entry (platform/MessageMap.h) of a window with children.
#define MSG_WM_PRINT_WITH_CHILDREN() MSG_MAP_ENTRY_(uMsg == WM_PRINT, ::platform::PrintWithChildren(hWnd, wParam, lParam))
