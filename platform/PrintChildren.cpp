#include "platform/PrintChildren.h"

namespace platform {

void PrintChildWindows(HWND window, HDC dc, LPARAM flags) noexcept {
    if (!window || !dc) return;
    // Where the client area starts on the DC.
    POINT client = {0, 0};
    if (flags & PRF_NONCLIENT) {
        RECT frame = {};
        ::GetWindowRect(window, &frame);
        ::ClientToScreen(window, &client);
        client.x -= frame.left;
        client.y -= frame.top;
    }
    RECT area = {};
    ::GetClientRect(window, &area);
    const LPARAM childFlags = PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN | (flags & (PRF_ERASEBKGND | PRF_CHECKVISIBLE));
    // GW_HWNDLAST is the bottom of the Z order: the children are drawn upwards from it.
    for (HWND child = ::GetWindow(window, GW_CHILD) ? ::GetWindow(::GetWindow(window, GW_CHILD), GW_HWNDLAST) : nullptr;
         child; child = ::GetWindow(child, GW_HWNDPREV)) {
        if (!::IsWindowVisible(child)) continue;
        RECT place = {};
        ::GetWindowRect(child, &place);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        RECT shown = {};
        if (!::IntersectRect(&shown, &place, &area)) continue;
        const int saved = ::SaveDC(dc);
        if (!saved) continue;
        ::OffsetViewportOrgEx(dc, client.x + place.left, client.y + place.top, nullptr);
        // Clipped to the part of the child inside its parent, in the child's window coordinates.
        ::IntersectClipRect(dc, shown.left - place.left, shown.top - place.top, shown.right - place.left,
                            shown.bottom - place.top);
        ::SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), childFlags);
        ::RestoreDC(dc, saved);
    }
}

LRESULT PrintWithChildren(HWND window, WPARAM wParam, LPARAM lParam) noexcept {
    HDC dc = reinterpret_cast<HDC>(wParam);
    if ((lParam & PRF_CHECKVISIBLE) && !::IsWindowVisible(window)) return 0;
    const LRESULT result = ::DefWindowProcW(window, WM_PRINT, wParam, lParam & ~PRF_CHILDREN);
    if ((lParam & PRF_CHILDREN) && ::IsWindow(window)) PrintChildWindows(window, dc, lParam);
    return result;
}

}  // namespace platform
