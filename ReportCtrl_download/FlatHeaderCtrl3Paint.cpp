// The flat header's painting: a dark fill or the skin's background, each item's title with
// its hot look and sort mark, and the separators between items.
#include "ReportCtrl_download/FlatHeaderCtrl3.h"

#include <algorithm>
#include <string>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "platform/GdiScope.h"

namespace {

constexpr GfxColor kHeaderFill = 0xFF0F0F0F;
constexpr UINT kTextLeft = DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE;  // 0x8024
constexpr UINT kTextRight = kTextLeft | DT_RIGHT;                          // 0x8026
constexpr int kSortMarkGap = 4;  // pixels between a centred title and its sort mark

const wchar_t* const kSkinFiles[] = {L"dt_header_normal_bg.png",        L"dt_header_select_bg.png",
                                     L"dt_header_separator.png",        L"dt_header_separator_select.png",
                                     L"dt_header_asc.png",              L"dt_header_des.png"};

// One pixel wide, over the item's height.
RECT Column(int x, const RECT& item) { return RECT{x, item.top, x + 1, item.bottom}; }

}  // namespace

void CFlatHeaderCtrl3::SetSkinPath(const wchar_t* folder) noexcept {
    static_assert(sizeof(kSkinFiles) / sizeof(kSkinFiles[0]) == kSkinImageCount, "one file per image");
    try {
        std::wstring base = folder ? folder : L"";
        if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
        for (int i = 0; i < kSkinImageCount; ++i) {
            m_images[i].Clear();
            if (!m_images[i].Load((base + kSkinFiles[i]).c_str(), kImageTypePng)) m_images[i].Clear();
        }
    } catch (const std::bad_alloc&) {
        DebugTrace(L"header %p: no memory for the skin's image names", m_hWnd);
    }
    Repaint();
}

LRESULT CFlatHeaderCtrl3::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    platform::PaintScope paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    if (paint.dc()) DoPaint(paint.dc());
    return 0;
}

LRESULT CFlatHeaderCtrl3::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) {
    // The header has no frame: its client area is painted at once instead.
    Invalidate(FALSE);
    platform::PaintScope paint(m_hWnd, nullptr);
    if (paint.dc()) DoPaint(paint.dc());
    return 0;
}

LRESULT CFlatHeaderCtrl3::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The system header lays its items out for a new size only here: a move that shows the
    // window has painted it before this with the old layout (WM_NCPAINT paints at once), and a
    // window that grows keeps what it showed. Titles are centred on the whole height and lines
    // and backgrounds stretched over it, so all of it is painted again.
    const LRESULT result = DefWindowProc(msg, wParam, lParam);
    // Hidden, it is painted whole when it shows.
    if (IsWindowVisible()) Invalidate(FALSE);
    return result;
}

void CFlatHeaderCtrl3::DoPaint(HDC dc) {
    RECT clip;
    if (GetClipBox(dc, &clip) == NULLREGION || IsRectEmpty(&clip)) return;
    CMemoryDC memory(dc, clip);
    RectF area;
    CGfxCanvas canvas(memory, *RectToRectF(&area, &clip));
    if (canvas.Handle()) DrawHeader(canvas.Handle());
}

void CFlatHeaderCtrl3::DrawHeader(GfxHandle canvas) {
    RECT client = {};
    GetClientRect(&client);
    RectF box;
    CanvasFillRect(canvas, RectToRectF(&box, &client), &kHeaderFill, 1);
    if (m_images[kNormalBg].IsValid()) m_images[kNormalBg].Draw(canvas, &client);
    const int count = GetItemCount();
    for (int order = 0; order < count; ++order) {
        const int index = OrderToIndex(order);
        HDITEMW item;
        wchar_t title[kTitleChars];
        RECT rect;
        if (!ReadItem(index, &item, title) || !GetItemRect(index, &rect)) continue;
        const BOOL hot = IsItemClickable(index) && m_bMouseInside && index == m_hotItem;
        RECT inner = rect;
        inner.left += m_margin;
        inner.right -= m_margin;
        DrawItem(canvas, inner, item, index, order, count - 1, index == m_sortItem, m_bSortAscending, hot);
        if (m_bSeparators) DrawSeparators(canvas, rect, order, count - 1, hot);
    }
}

void CFlatHeaderCtrl3::DrawSeparators(GfxHandle canvas, const RECT& rect, int order, int lastOrder, BOOL hot) {
    CxImage& selected = m_images[kSeparatorSelect];
    if (hot && selected.IsValid()) {
        const RECT source = {0, 0, selected.GetWidth(), selected.GetHeight()};
        RECT left = Column(order == 0 ? rect.left + m_edgeInset : rect.left - 1, rect);
        RECT right = Column(order == lastOrder ? rect.right - 1 - m_edgeInset : rect.right - 1, rect);
        selected.DrawPart(canvas, &left, &source);
        selected.DrawPart(canvas, &right, &source);
        return;
    }
    if (order == lastOrder) return;
    if (m_images[kSeparator].IsValid()) {
        RECT line = Column(rect.right - 1, rect);
        m_images[kSeparator].Draw(canvas, &line);
        return;
    }
    const float x = static_cast<float>(rect.right);
    GfxDrawLine(canvas, x, static_cast<float>(rect.top - 1), x, static_cast<float>(rect.bottom - 1), &m_separatorColor,
                1.0f);
}

void CFlatHeaderCtrl3::DrawItem(GfxHandle canvas, RECT rect, const HDITEMW& item, int index, int order, int lastOrder,
                                BOOL isSortItem, BOOL ascending, BOOL hot) {
    const GfxColor color = hot ? m_hotTextColor : m_textColor;
    if ((item.fmt & HDF_JUSTIFYMASK) != HDF_CENTER) {
        DrawItemText(canvas, item, index, rect, color, isSortItem);
        return;
    }
    if (hot && m_images[kSelectBg].IsValid()) {
        RECT back = {rect.left - m_margin, rect.top, rect.right + m_margin, rect.bottom};
        if (order == 0) back.left += m_edgeInset;
        if (order == lastOrder) back.right -= m_edgeInset;
        m_images[kSelectBg].Draw(canvas, &back);
    }
    RECT text = rect;
    if (order == 0) text.left += m_edgeInset;
    const int width = DrawItemTextCentred(canvas, item.pszText, text, color);
    CxImage& mark = m_images[ascending ? kAscMark : kDescMark];
    if (m_bSortMark && isSortItem && mark.IsValid()) {
        const int markTop = rect.top + (rect.bottom - rect.top - mark.GetHeight()) / 2;
        const int markLeft = text.left + width + kSortMarkGap;
        RECT box = {markLeft, markTop, markLeft + mark.GetWidth(), markTop + mark.GetHeight()};
        mark.Draw(canvas, &box);
    }
}

int CFlatHeaderCtrl3::DrawItemTextCentred(GfxHandle canvas, const wchar_t* text, const RECT& rect, GfxColor color) {
    if (!text || !text[0]) return 0;
    SIZE measured = {};
    if (!CanvasDrawText(canvas, text, &rect, m_font.get(), &color, kTextLeft, &measured, 0)) return 0;
    return std::min<int>(measured.cx, rect.right - rect.left);
}

void CFlatHeaderCtrl3::DrawItemText(GfxHandle canvas, const HDITEMW& item, int index, const RECT& rect,
                                    GfxColor color, BOOL isSortItem) {
    if (rect.right - rect.left < 1 || !item.pszText || !item.pszText[0] || !(item.fmt & HDF_STRING)) return;
    std::wstring text = item.pszText;
    if (index == m_countItem) text += L" (" + std::to_wstring(GetOwnerItemCount()) + L")";
    // Room for a mark these alignments do not draw.
    if (m_bSortMark && isSortItem) text += L"      ";
    const UINT format = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? kTextRight : kTextLeft;
    CanvasDrawText(canvas, text.c_str(), &rect, m_font.get(), &color, format, nullptr, 0);
}
