/*
 * Runs a pop-up window through its hover cycle. OnOwnerMouseMove notes the list row and the band
 * to avoid and starts a timer; OnTimer has the rows filled through RequestData, then places the
 * window and shows it without activating it. The receiver's SetRowText calls split the text and
 * end in Resize, which places a visible tool again from m_band and m_placedFor. Painting goes from
 * OnPaint to Draw, which takes each row's place from RowRect. Rows appear only once AddRow has
 * counted them, and moves do nothing until Create has made the window.
 */
#include "ReportCtrl_download/HoverTool3.h"

#include <algorithm>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "platform/DebugTrace.h"
#include "platform/GdiScope.h"
#include "ReportCtrl_download/PopupPlacement.h"

namespace {

constexpr wchar_t kFontFace[] = L"tahoma";
constexpr float kFontSize = 11.0f;

RectF ToRectF(const RECT& rect) noexcept {
    RectF out;
    RectToRectF(&out, &rect);
    return out;
}

// Checks against the slots, not m_rowCount, so a slot can be reached before AddRow counts it. It
// is not drawn until then, and AddRow overwrites what it held.
bool IsRowIndex(int index) noexcept {
    return index >= 0 && index < kHoverToolMaxRows;
}

}  // namespace

size_t HoverToolFitLength(size_t length, int room, const std::function<int(size_t)>& measure) {
    if (room <= 0 || length == 0) return 0;
    size_t low = 0, high = length;  // the first low characters fit (none always do), the first high do not
    // With 7 pixels per character, a room of 30 and 10 characters, the middles 5, 2, 3 and 4 are
    // tried and the result is 4 (28 pixels). The full length is never measured; the caller must
    // know that it does not fit.
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (measure(middle) < room) low = middle;
        else high = middle;
    }
    return low;
}

size_t HoverToolBreakLength(const std::wstring& text, size_t fits) noexcept {
    if (fits >= text.size()) return text.size();
    // For C:\Data\Reports with 10 characters fitting, the search steps back to 8, just after the
    // second separator. The separator or blank stays on the first line, so both pieces joined give
    // the original text, which SetRowText relies on.
    for (size_t n = fits; n > 0; --n) {
        const wchar_t c = text[n - 1];
        if (c == L'\\' || c == L'/' || c == L' ') return n;
    }
    return fits;
}

bool CHoverTool3::Create(DWORD style, HWND parent, int left, int top, int right, int bottom, UINT id,
                         CWindow* owner) noexcept {
    using Base = CWindowImpl<CHoverTool3, CWindow, CWinTraits<WS_POPUP, WS_EX_TOOLWINDOW>>;
    m_pOwner = owner;
    // This rectangle goes to the window alone; m_rect keeps its own values until a property or
    // Resize changes it.
    const RECT rect{left, top, right, bottom};
    if (!Base::Create(parent, &rect, nullptr, style, WS_EX_TOOLWINDOW, id)) return false;
    // A missing font does not fail the creation: Draw then paints the background and frame without
    // text.
    m_font.reset(CGfxFont::Create(kFontFace, kGfxFontRegular, kFontSize));
    return true;
}

bool CHoverTool3::ModifyProperty(UINT type, LONG_PTR value) noexcept {
    const int number = static_cast<int>(value);
    switch (type) {
    case kHoverToolBkColor: ColorRefToArgb(&m_bkColor, static_cast<COLORREF>(value)); break;
    case kHoverToolFrameColor: ColorRefToArgb(&m_frameColor, static_cast<COLORREF>(value)); break;
    case kHoverToolTitleColor: ColorRefToArgb(&m_titleColor, static_cast<COLORREF>(value)); break;
    case kHoverToolTextColor: ColorRefToArgb(&m_textColor, static_cast<COLORREF>(value)); break;
    // Changes m_rect but not the window, which takes the new width when a later AddRow or
    // SetRowText reaches Resize.
    case kHoverToolWidth:
        m_width = number;
        m_rect.right = m_rect.left + m_width;
        break;
    case kHoverToolRowHeight:
        m_rowHeight = number;
        m_rect.bottom = m_rect.top + (m_rowGap + m_rowHeight) * m_rowCount + m_topMargin;
        break;
    case kHoverToolMargins: {
        // The pointer travels inside the LONG_PTR. The four ints are copied, so the caller's array
        // need only last for the call.
        const int* margins = reinterpret_cast<const int*>(value);
        if (!margins) {
            DebugTrace(L"[Ch_HoverTool]margins refused: null pointer");
            break;
        }
        m_leftMargin = margins[0];
        m_rightMargin = margins[1];
        m_rowGap = margins[2];
        m_topMargin = margins[3];
        break;
    }
    case kHoverToolFrameWidth: m_frameWidth = number; break;
    case kHoverToolMoveThreshold: m_moveThreshold = number; break;
    default: break;
    }
    // Properties may be set before the window exists; they are stored, and there is nothing to
    // repaint yet.
    if (m_hWnd) InvalidateRect(nullptr, FALSE);
    return true;
}

HRESULT CHoverTool3::AddRow(const HoverToolRow& row) {
    if (m_rowCount >= kHoverToolMaxRows) return E_INVALIDARG;
    // Stored as given, without measuring: only SetRowText splits a text into text and rest.
    m_rows[m_rowCount] = row;
    ++m_rowCount;
    // With the default sizes, two rows make (21 + 10) * 2 + 10 = 72 pixels.
    Resize(RECT{0, 0, m_width, (m_rowHeight + m_rowGap) * m_rowCount + m_topMargin});
    return S_OK;
}

HRESULT CHoverTool3::GetRow(int index, HoverToolRow** row) noexcept {
    if (!row) return E_POINTER;
    *row = nullptr;
    // The pointer handed out leads into m_rows itself, so changes made through it bypass the
    // measuring and resizing of SetRowText.
    if (!IsRowIndex(index)) return E_INVALIDARG;
    *row = &m_rows[index];
    return S_OK;
}

HRESULT CHoverTool3::SetRowText(int index, const wchar_t* text) {
    if (!IsRowIndex(index)) return E_INVALIDARG;
    HoverToolRow& row = m_rows[index];
    const std::wstring value = text ? text : L"";
    // Both lines together are the text last set, so repeating it costs neither a measurement nor a
    // resize.
    if (value == row.text + row.rest) return S_OK;
    // The height changes only when the number of lines does: one row height more from one line to
    // two, one less on the way back, none when a wrapped text stays wrapped.
    const bool wasWrapped = !row.rest.empty();
    RECT rect = m_rect;
    row.text = value;
    row.rest.clear();
    if (!row.wrap) {
        if (wasWrapped) rect.bottom -= m_rowHeight;
    } else {
        CGfxCanvas scratch;  // the font measures on a canvas; one pixel is enough
        scratch.Create(1, 1);
        // Measured with the same trailing blank that Draw adds, so the room worked out here
        // matches the room when drawing.
        const int titleWidth = MeasureWidth(scratch.Handle(), row.title + L" ");
        // A width of 188 with margins of 6 and 6 and a title of 50 leaves 126 for the text.
        const int room = rect.right - m_leftMargin - m_rightMargin - titleWidth - rect.left;
        if (MeasureWidth(scratch.Handle(), value) > room) {
            // First the longest beginning that fits, then back to a separator. When the title
            // leaves no room, fits is 0 and the whole of a non-empty text goes to the second line.
            const size_t fits = HoverToolBreakLength(value, HoverToolFitLength(value.size(), room, [&](size_t n) {
                return MeasureWidth(scratch.Handle(), value.substr(0, n));
            }));
            row.text = value.substr(0, fits);
            row.rest = value.substr(fits);
            if (!wasWrapped) rect.bottom += m_rowHeight;
        } else if (wasWrapped) {
            rect.bottom -= m_rowHeight;
        }
    }
    Resize(rect);
    return S_OK;
}

bool CHoverTool3::SetFont(const wchar_t* face, float size, int style) noexcept {
    if (!face) return false;
    // The new font is made before the old one is let go, so a failure leaves the current font in
    // use.
    CGfxFont* font = CGfxFont::Create(face, style, size);
    if (!font) return false;
    m_font.reset(font);
    return true;
}

void CHoverTool3::OnOwnerMouseMove(int mode, long item, const RECT* band) noexcept {
    if (!m_hWnd || mode != 1) return;
    if (item != m_currentItem) {
        m_currentItem = item;
        m_band = band ? *band : RECT{};
        // Stops a show still pending for the previous row; without this, leaving the list within
        // the delay would still bring the tool up.
        KillTimer(kHoverToolShowTimer);
        ShowWindow(SW_HIDE);
        // Moves within the same row do not restart this timer, so the delay counts from entering
        // the row.
        if (item != kHoverToolNoItem) SetTimer(kHoverToolShowTimer, kHoverToolShowDelayMs);
        return;
    }
    if (item == kHoverToolNoItem) {
        ShowWindow(SW_HIDE);
        return;
    }
    // The band can change while the row stays the same; a null band keeps the last one.
    if (band) m_band = *band;
    POINT cursor;
    GetCursorPos(&cursor);
    const long long dx = cursor.x - m_lastPos.x, dy = cursor.y - m_lastPos.y;
    // Compares squares, which saves a root. With a threshold of 10, a move of 6 and 8 gives 100
    // and the tool follows, while 6 and 7 give 85 and it stays. m_lastPos changes only when the
    // tool follows, so small steps add up.
    if (dx * dx + dy * dy < static_cast<long long>(m_moveThreshold) * m_moveThreshold) return;
    m_lastPos = cursor;
    Place(cursor);
}

void CHoverTool3::RemoveTool() noexcept {
    DebugTrace(L"[Ch_HoverTool]attempt to RemoveTool");
    // Forgetting the row makes the next move over the same row count as a new one, which starts
    // the delay again.
    m_currentItem = kHoverToolNoItem;
    if (!m_hWnd) return;
    KillTimer(kHoverToolShowTimer);
    ShowWindow(SW_HIDE);
}

void CHoverTool3::RequestData() noexcept {
    if (!m_hWnd || !m_pOwner || !m_pOwner->m_hWnd) return;
    HWND parent = ::GetParent(m_pOwner->m_hWnd);
    if (!parent) return;
    // The request can live on the stack because SendMessage returns only after the receiver is
    // done. The receiver may destroy the window meanwhile, hence the second test of m_hWnd after
    // the call.
    NMHOVERTOOL request{};
    // The message's wParam is sent as 0, so the receiver must identify the tool from this header.
    request.hdr.hwndFrom = m_hWnd;
    request.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    request.hdr.code = HTN_NEEDDATA;
    request.item = m_currentItem;
    request.tool = this;
    ::SendMessageW(parent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    // Rows filled without a size change (a text of the same length) still show at once.
    if (m_hWnd) InvalidateRect(nullptr, FALSE);
}

LRESULT CHoverTool3::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    // WM_PRINTCLIENT also arrives here and carries its DC in wParam.
    platform::PaintScope paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    if (!paint.dc()) return 0;
    RECT client, clip;
    GetClientRect(&client);
    // Without a usable clip box the whole client area is painted.
    if (GetClipBox(paint.dc(), &clip) == ERROR) clip = client;
    if (!IntersectRect(&clip, &clip, &client)) return 0;
    // The canvas is the off-screen buffer: it is copied onto the DC when it goes.
    CGfxCanvas canvas(paint.dc(), ToRectF(clip));
    if (canvas.Handle()) Draw(canvas.Handle(), clip);
    return 0;
}

LRESULT CHoverTool3::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    m_font.reset();
    KillTimer(kHoverToolShowTimer);
    // Clears all slots, not just the counted ones, since SetRowText can fill a slot beyond
    // m_rowCount.
    for (HoverToolRow& row : m_rows) row = HoverToolRow();
    m_rowCount = 0;
    return 0;
}

LRESULT CHoverTool3::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept {
    if (wParam == kHoverToolShowTimer) {
        // Windows timers repeat until killed. Killing it first makes the delay a single shot, even
        // if the receiver runs a message loop during RequestData.
        KillTimer(kHoverToolShowTimer);
        // Must be set up before RequestData: once the receiver has destroyed the tool, no member
        // may be touched.
        AliveGuard alive(*this);
        RequestData();
        if (!alive) return 0;  // the receiver destroyed the tool
        DebugTrace(L"[Ch_HoverTool]hover timer elapsed, update data and ShowWindow");
        POINT cursor;
        GetCursorPos(&cursor);
        // Read only after the rows are filled, because SetRowText may have changed the window's
        // height.
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        const POINT placed = Placement(cursor, SIZE{window.right - window.left, window.bottom - window.top});
        // Lets Resize place the tool for the same cursor position if its rows change while it is
        // showing.
        m_placedFor = cursor;
        // Moved while still hidden, so it does not flash at its former place. Neither this call
        // nor the next activates it, so the keyboard focus stays where it was.
        SetWindowPos(HWND_TOPMOST, placed.x, placed.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(SW_SHOWNOACTIVATE);
    } else {
        handled = FALSE;
    }
    return 0;
}

void CHoverTool3::Draw(GfxHandle canvas, const RECT& clip) noexcept {
    RECT client;
    GetClientRect(&client);
    RECT inside = client;
    InflateRect(&inside, -m_frameWidth, -m_frameWidth);
    const RectF fill = ToRectF(inside);
    CanvasFillRect(canvas, &fill, &m_bkColor, 1);
    // The drawing library takes line colours as ARGB, like every other colour.
    const float left = static_cast<float>(client.left), top = static_cast<float>(client.top);
    const float right = static_cast<float>(client.right), bottom = static_cast<float>(client.bottom);
    GfxDrawLine(canvas, left, top, right, top, &m_frameColor, 1.0f);
    GfxDrawLine(canvas, left, top, left, bottom, &m_frameColor, 1.0f);
    // The client's right and bottom edges are exclusive, so the last visible pixel line lies at
    // bottom - 1 and the last column at right - 1.
    GfxDrawLine(canvas, left, bottom - 1, right, bottom - 1, &m_frameColor, 1.0f);
    GfxDrawLine(canvas, right - 1, top, right - 1, bottom, &m_frameColor, 1.0f);

    if (!m_font) return;
    // Every line sits vertically centred in a box of one row height, the title beside the
    // first: title and value share their baseline, and a second line stands a row below.
    const UINT line = DT_SINGLELINE | DT_VCENTER;
    for (int i = 0; i < m_rowCount; ++i) {
        RECT rect = RowRect(i), visible;
        if (!IntersectRect(&visible, &rect, &clip)) continue;
        const HoverToolRow& row = m_rows[i];
        RECT first = rect;
        first.bottom = first.top + m_rowHeight;
        const std::wstring title = row.title + L" ";
        SIZE titleSize{};
        CanvasDrawText(canvas, title.c_str(), &first, m_font.get(), &m_titleColor, line | DT_END_ELLIPSIS, &titleSize,
                       0);
        // The value starts where the drawn title ended, the blank in the title serving as the gap.
        first.left += titleSize.cx;
        if (!row.wrap) {
            CanvasDrawText(canvas, row.text.c_str(), &first, m_font.get(), &m_textColor, line | DT_END_ELLIPSIS,
                           nullptr, 0);
            continue;
        }
        // No ellipsis here, since SetRowText has cut this line to fit; the second line holds all
        // the rest and may need one.
        CanvasDrawText(canvas, row.text.c_str(), &first, m_font.get(), &m_textColor, line, nullptr, 0);
        // A copy of the shortened first box, so the second line starts below the value and not
        // below the title.
        RECT second = first;
        OffsetRect(&second, 0, m_rowHeight);
        CanvasDrawText(canvas, row.rest.c_str(), &second, m_font.get(), &m_textColor, line | DT_END_ELLIPSIS, nullptr,
                       0);
    }
}

RECT CHoverTool3::RowRect(int index) const noexcept {
    // The height depends on whether there is a second line, not on the wrap flag: a row that may
    // wrap but fits takes one line.
    auto height = [&](int i) { return m_rows[i].rest.empty() ? m_rowHeight : 2 * m_rowHeight; };
    int top = m_topMargin;
    // With the defaults and a wrapped row 0, row 1 starts at 10 + 42 + 10 = 62 and ends at 83.
    for (int i = 0; i < index; ++i) top += height(i) + m_rowGap;
    return RECT{m_leftMargin, top, m_width - m_rightMargin, top + height(index)};
}

POINT CHoverTool3::Placement(POINT cursor, SIZE size) const noexcept {
    RECT band = m_band;
    // Without a band the cursor's own pixel stands in, so the tool still has something to keep
    // clear of.
    if (IsRectEmpty(&band)) band = RECT{cursor.x, cursor.y, cursor.x + 1, cursor.y + 1};
    return PlacePopupOutsideBand(size, cursor, band, PopupWorkArea(cursor));
}

void CHoverTool3::Place(POINT cursor) noexcept {
    RECT window{};
    if (!::GetWindowRect(m_hWnd, &window)) return;
    const POINT placed = Placement(cursor, SIZE{window.right - window.left, window.bottom - window.top});
    m_placedFor = cursor;
    SetWindowPos(nullptr, placed.x, placed.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHoverTool3::Resize(const RECT& rect) noexcept {
    // Kept even without a window, because SetRowText takes its room and the next height from
    // m_rect.
    m_rect = rect;
    if (!m_hWnd) return;
    const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
    // A hidden tool only needs its size; OnTimer works out the position before showing it.
    if (!IsWindowVisible()) {
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A shown tool that grows must not grow into the band: it is placed again for its new size.
    const POINT placed = Placement(m_placedFor, size);
    // Position and size change in one call, so the tool is not seen at its old place with the new
    // size.
    SetWindowPos(nullptr, placed.x, placed.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

int CHoverTool3::MeasureWidth(GfxHandle canvas, const std::wstring& text) const noexcept {
    SIZE size{};
    // A failed measurement counts as width 0, so SetRowText leaves the text on one line as long as
    // the room is not negative.
    if (!CanvasMeasureText(canvas, text.c_str(), m_font.get(), &size)) return 0;
    return size.cx;
}
