/*
 * Adds constructors, comparisons and small calculations to the Win32 structs. The classes hold no
 * data of their own and no virtual functions; adding either would break the shared layout.
 * Conversions from the plain structs are implicit, so API results can be assigned directly.
 */
#pragma once
// WTL's rectangle, point and size conveniences over the plain Win32 structs: they are those
// structs (same layout), so they pass wherever a RECT*, POINT or SIZE is taken.
#include <windows.h>

class CPoint : public POINT {
public:
    CPoint() noexcept : POINT{0, 0} {}
    CPoint(int x0, int y0) noexcept : POINT{x0, y0} {}
    CPoint(POINT p) noexcept : POINT(p) {}
    bool operator==(const POINT& p) const noexcept { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const noexcept { return !(*this == p); }
};

class CSize : public SIZE {
public:
    CSize() noexcept : SIZE{0, 0} {}
    CSize(int cx0, int cy0) noexcept : SIZE{cx0, cy0} {}
    CSize(SIZE s) noexcept : SIZE(s) {}
    bool operator==(const SIZE& s) const noexcept { return cx == s.cx && cy == s.cy; }
    bool operator!=(const SIZE& s) const noexcept { return !(*this == s); }
};

class CRect : public RECT {
public:
    CRect() noexcept : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
    CRect(const RECT& r) noexcept : RECT(r) {}
    // Right and bottom are exclusive: point (10, 20) with size 30 x 40 gives {10, 20, 40, 60}.
    CRect(POINT topLeft, SIZE size) noexcept
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    // Negative when the edges are swapped; nothing here normalises them.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    CPoint TopLeft() const noexcept { return CPoint(left, top); }
    // Swapped edges count as empty too.
    bool IsRectEmpty() const noexcept { return Width() <= 0 || Height() <= 0; }
    // The left and top edges are inside, the right and bottom ones outside: {0, 0, 10, 10}
    // contains (9, 9) but not (10, 10).
    bool PtInRect(POINT p) const noexcept { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void OffsetRect(int dx, int dy) noexcept { left += dx; right += dx; top += dy; bottom += dy; }
    // Compares edges, so two empty rectangles at different places are unequal.
    bool operator==(const RECT& r) const noexcept {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const RECT& r) const noexcept { return !(*this == r); }

    // Lets a CRect be passed without & where an API fills in a RECT*.
    operator RECT*() noexcept { return this; }
    operator const RECT*() const noexcept { return this; }
};
