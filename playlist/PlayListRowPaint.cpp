/*
 * Draws the text, pictures and bars of one playlist row and keeps count of the room left for its
 * title. All methods work on the same PlayListRowPaint: Box sets its left edge, Progress pulls in
 * its right edge, and the others leave both alone. Progress reads the left edge, so Box has to run
 * before it. Positions of the box and the progress text come from the row-part geometry functions,
 * while Measure keeps text sizes in the row's facts, which therefore must not be null.
 */
#include "playlist/PlayListRowPaint.h"

#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "playlist/PlayListRowParts.h"
#include "playlist/PlayListUtils.h"

namespace {
constexpr size_t kKeptWidths = 6;  // texts a row keeps the widths of
}  // namespace

SIZE CPlayListRowPainter::Measure(const wchar_t* text, CGfxFont* font) const noexcept {
    if (!text || !*text || !font) return SIZE{0, 0};
    // Measuring is the dearest part of a row's paint; a row's texts change with its facts.
    std::vector<PlayListTextWidth>& kept = m_p.facts->widths;
    for (const PlayListTextWidth& w : kept) {
        // The size is compared as well as the pointer, so a font object whose size has changed
        // does not bring back an old measurement.
        if (w.font == font && w.size == font->m_size && w.text == text) return w.measured;
    }
    const SIZE size = RowTextSize(m_p.canvas->Handle(), text, font);
    try {
        // The entry stored first makes room: a seventh text pushes out the first. A hit does not
        // move an entry back in the queue.
        if (kept.size() >= kKeptWidths) kept.erase(kept.begin());
        kept.push_back(PlayListTextWidth{font, font->m_size, text, size});
    } catch (...) {
        // Not kept: measured again next time.
    }
    return size;
}

void CPlayListRowPainter::Text(const wchar_t* text, const RECT& rect, CGfxFont* font, DWORD color,
                               UINT flags) const noexcept {
    if (!text || !*text || !font) return;
    const GfxColor c = color;
    CanvasDrawText(m_p.canvas->Handle(), text, &rect, font, &c, flags, nullptr, 0);
}

void CPlayListRowPainter::Fill(const RECT& rect, DWORD color) const noexcept {
    RectF area{};
    RectToRectF(&area, &rect);
    const GfxColor c = color;
    CanvasFillRect(m_p.canvas->Handle(), &area, &c, 1);
}

void CPlayListRowPainter::Line(int x1, int y1, int x2, int y2, DWORD color) const noexcept {
    const GfxColor c = color;
    GfxDrawLine(m_p.canvas->Handle(), static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                static_cast<float>(y2), &c, 1);
}

SIZE CPlayListRowPainter::Aligned(CxImage* image, const RECT& rect, int flags) const noexcept {
    return CPlayListUtils::DrawImageAligned(m_p.canvas, image, rect, flags, 3);
}

int CPlayListRowPainter::Place(CxImage* image, const RECT& rect) const noexcept {
    return At(image, rect.left, rect.top);
}

// The width returned is the picture's natural one, and 0 when it has no bitmap or the canvas call
// fails, so callers can add it to a position unchecked.
int CPlayListRowPainter::At(CxImage* image, int x, int y) const noexcept {
    const GfxImageRef* ref = CPlayListUtils::GetImageBitmap(image);
    if (!ref || !CanvasDrawImageAt(m_p.canvas->Handle(), ref, x, y, 1)) return 0;
    return CPlayListUtils::GetImageSize(image).cx;
}

int CPlayListRowPainter::CentredFrom(CxImage* image, int x) const noexcept {
    const SIZE size = CPlayListUtils::GetImageSize(image);
    // The rectangle is exactly as wide as the picture, so the alignment only has the vertical
    // place to settle.
    return Aligned(image, RECT{x, m_p.draw.top, x + size.cx, m_p.draw.bottom}, kAlignVCenter).cx;
}

int CPlayListRowPainter::CentredTo(CxImage* image, int x) const noexcept {
    const SIZE size = CPlayListUtils::GetImageSize(image);
    return Aligned(image, RECT{x - size.cx, m_p.draw.top, x, m_p.draw.bottom}, kAlignVCenter).cx;
}

// The left edge moves even when nothing is drawn, so titles of rows with and without a visible box
// line up. With draw.left 10, a box 16 wide and a space of 4, it becomes 30.
void CPlayListRowPainter::Box(CxImage* box, bool draw) const noexcept {
    const SIZE size = RowPictureSize(box);
    if (draw) Place(box, RowTreeBoxRect(m_p.draw, size));
    m_p.left = RowContentLeft(m_p.draw, size, m_p.style->element_space());
}

bool CPlayListRowPainter::Progress(const std::wstring& text) const noexcept {
    if (text.empty()) return false;
    // Such a text takes no room: the right edge stays where it was, though the result is still
    // true.
    if (text[0] == L'e') return true;
    CGfxFont* font = m_p.style->GetInfoFont();
    const SIZE size = Measure(text.c_str(), font);
    const RECT place = RowProgressTextRect(m_p.draw, m_p.right, size);
    Text(text.c_str(), RECT{m_p.left, place.top, place.right, place.bottom}, font, Color(kPlColorWatchedText, m_p.cs),
         kRowRightFlags);
    // A right edge of 200 with a text 30 wide and a space of 4 becomes 166.
    m_p.right -= m_p.style->element_space() + size.cx;
    return true;
}

void CPlayListRowPainter::EdgeBar() const noexcept {
    const int width = m_p.style->itemToolBarEdge_width();
    // The bar spans the full cell rather than the drawing rectangle, and its colour is the normal
    // one whatever the row's state.
    Fill(RECT{m_p.cell.right - width, m_p.cell.top, m_p.cell.right, m_p.cell.bottom},
         Color(kPlColorItemToolBarEdge, 0));
}
