// Painting of the report control: rows from the first visible one down to the bottom of the
// paint area, cells in header order from the left of the paint area, the separators, the
// pinned group row, the empty view and the rubber band, with the owner's hooks in between.
#include "ReportCtrl_download/ReportCtrl3.h"

#include <algorithm>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"

namespace {
// Paints one frame onto a borrowed canvas, asking the model for rows, geometry and style along the
// way. DrawControl walks the display positions and hands each row to DrawRowParts, which paints it
// through DrawRow, DrawCell and DrawText and moves the row rectangle down for the next one. Later
// layers cover earlier ones, so the order of the calls in DrawControl matters. SendDraw asks the
// owner, whose nonzero answer replaces the default row background, cell or empty view. DrawRow
// picks the row's font through m_pCurFont and puts the normal one back.
constexpr wchar_t kEmptyViewText[] = L"no items to show in this view.";
constexpr GfxColor kEmptyViewColor = 0xFF7C7C7C;
constexpr int kTextBufferLength = 256;
constexpr int kExpandBoxSize = 9;   // the small square, pixels
constexpr int kExpandBarLength = 5;

RectF ToRectF(const RECT& rect) noexcept {
    RectF out;
    RectToRectF(&out, &rect);
    return out;
}

// The canvas's clip as a rectangle of whole pixels.
RECT ClipBounds(GfxHandle canvas, int width, int height) noexcept {
    // Without a region the whole canvas counts as the clip, so more may be painted than needed but
    // nothing is left out.
    RECT area{0, 0, width, height};
    GfxHandle region = nullptr;
    GfxCreateRegion(&region);
    if (!region) return area;
    GfxGetClip(canvas, region);
    RectF bounds{0, 0, 0, 0};
    GfxGetRegionBounds(region, &bounds);
    GfxDeleteRegion(region);
    // Right and bottom are rounded by adding a half before the cut: an edge at 50.6 becomes 51,
    // one at 50.4 becomes 50. Left and top simply lose their fraction.
    RECT clip{static_cast<LONG>(bounds.x), static_cast<LONG>(bounds.y), static_cast<LONG>(bounds.x + bounds.width + 0.5f),
              static_cast<LONG>(bounds.y + bounds.height + 0.5f)};
    // A clip larger than the canvas is cut down to it; one wholly outside gives an empty
    // rectangle.
    IntersectRect(&area, &area, &clip);
    return area;
}

// Puts the canvas's clip back when the scope ends.
class SavedClip {
public:
    // Takes its copy at construction, so it must be created before the clip is changed. If no
    // region could be made, the destructor leaves the clip as it then is.
    explicit SavedClip(GfxHandle canvas) noexcept : m_canvas(canvas) {
        GfxCreateRegion(&m_region);
        if (m_region) GfxGetClip(canvas, m_region);
    }
    ~SavedClip() noexcept {
        if (!m_region) return;
        GfxSetClipRegion(m_canvas, m_region, kGfxCombineReplace);
        GfxDeleteRegion(m_region);
    }
    // Two copies would delete the same region twice.
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;

private:
    GfxHandle m_canvas;            // borrowed
    GfxHandle m_region = nullptr;  // owned copy of the clip, null when none could be made
};
}  // namespace

// Painting reads these stored copies instead of asking the system, so a new system colour shows
// only once they are refreshed here. No repaint is requested.
void CReportCtrl3::SysColorChange() {
    ColorRefToArgb(&m_highlight, GetSysColor(COLOR_HIGHLIGHT));
    ColorRefToArgb(&m_buttonFace, GetSysColor(COLOR_BTNFACE));
    ColorRefToArgb(&m_windowText, GetSysColor(COLOR_WINDOWTEXT));
}

// Copies the table. Entry 0 doubles as the colour of odd rows under RPTS_ALTROWS, and an item's
// bkIndex selects any entry, so changing entry 0 can affect both.
void CReportCtrl3::SetRowColors(const std::vector<GfxColor>& colors) {
    m_rowColors = colors;
}

// The caller zeroes the record and fills the union member that belongs to the code; only the code
// is set here.
LRESULT CReportCtrl3::SendDraw(NMREPORTDRAW& record, UINT code) noexcept {
    record.hdr.code = code;
    return m_model.Notify(&record.hdr);
}

void CReportCtrl3::DrawControl(CGfxCanvas* canvas) {
    if (!canvas || !canvas->Handle()) return;
    const RECT area = ClipBounds(canvas->Handle(), canvas->Width(), canvas->Height());
    const GfxColor background = (m_model.GetStyle() & RPTS_DISABLEDLOOK) ? m_buttonFace : m_model.GetProperties().bkColor;
    DrawBackground(canvas, area, background);
    // The order must be current before any row is painted, because DrawRow looks up its columns by
    // header position.
    if (m_headerOrderChanged) {
        m_headerOrderChanged = false;
        ReloadHeaderOrder();
    }
    m_pCurFont = m_pFont;
    if (m_model.GetShownCount() > 0) {
        int hidden = 0;
        int position = m_model.GetScrollPos(SB_VERT, &hidden);
        const RECT& rows = m_model.GetRowsArea();
        RECT rect;
        rect.left = rows.left - m_model.GetScrollPixelPos(SB_HORZ);
        rect.right = rect.left + m_model.GetTotalColumnWidth();
        // The first row may be partly scrolled out: with the rows area at 24 and 6 hidden pixels
        // it starts at 18.
        rect.top = rows.top - hidden;
        wchar_t text[kTextBufferLength];
        // DrawRowParts advances rect.top, so the loop ends at the first row that starts at or
        // below the paint area.
        while (position < m_model.GetShownCount() && rect.top < area.bottom) {
            RPTITEM item;
            item.mask = RPTIF_TEXT | RPTIF_STATE | RPTIF_PARAM;
            item.row = m_model.PositionToIndex(position);
            item.text = text;
            item.textMax = kTextBufferLength;
            text[0] = L'\0';
            // A row that cannot be read ends the rows only; the pinned row, the post-paint hook
            // and the rubber band still follow.
            if (!m_model.GetItem(&item)) break;
            rect.bottom = rect.top + m_model.DrawnHeight(item.row);
            DrawRowParts(canvas, item, rect, area, position);
            ++position;
        }
        // Comes after the rows because it lies over them, and before the post-paint hook so that
        // the owner can draw over both.
        DrawPinnedRow(canvas, area);
        NMREPORTDRAW post{};
        post.post.canvas = canvas;
        SendDraw(post, RPTN_POSTPAINT);
    } else {
        DrawEmptyView(canvas);
    }
    DrawSlider(canvas);
}

void CReportCtrl3::DrawPinnedRow(CGfxCanvas* canvas, const RECT& area) noexcept {
    int head = RPT_NOROW;
    if (!m_model.GetPinnedRow(&head, nullptr)) return;
    const RECT& rows = m_model.GetRowsArea();
    RECT rect;
    rect.left = rows.left - m_model.GetScrollPixelPos(SB_HORZ);
    rect.right = rect.left + m_model.GetTotalColumnWidth();
    // Pushed up by the next group's head as it arrives; kept below the header.
    rect.top = rows.top + m_model.GetPinnedRowOffset();
    // The full row height is used for the background and the owner's record, while the row itself
    // is painted with its drawn height below.
    rect.bottom = rect.top + m_model.GetFullRowHeight(head);
    SavedClip saved(canvas->Handle());
    const RectF rowsClip = ToRectF(rows);
    // Cuts off the part pushed above the rows area, which would otherwise cover the header.
    // Intersecting keeps the limits of the clip already set.
    GfxSetClipRect(canvas->Handle(), &rowsClip, kGfxCombineIntersect);
    const GfxColor background = (m_model.GetStyle() & RPTS_DISABLEDLOOK) ? m_buttonFace : m_model.GetProperties().bkColor;
    // DrawRow skips its fill when the row colour equals the background, so without this the rows
    // scrolled beneath would show through.
    DrawBackground(canvas, rect, background);
    wchar_t text[kTextBufferLength];
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_STATE | RPTIF_PARAM;
    item.row = head;
    item.text = text;
    item.textMax = kTextBufferLength;
    text[0] = L'\0';
    if (!m_model.GetItem(&item)) return;
    // DrawRowParts moves the top of the rectangle it is given, so it gets a copy and rect stays
    // intact for the owner's record.
    RECT drawn = rect;
    drawn.bottom = rect.top + m_model.DrawnHeight(head);
    DrawRowParts(canvas, item, drawn, area, m_model.IndexToPosition(head));
    NMREPORTDRAW pinned{};
    pinned.pinned.row = head;
    pinned.pinned.state = item.state;
    pinned.pinned.canvas = canvas;
    pinned.pinned.rect = rect;
    SendDraw(pinned, RPTN_DRAWPINNEDROW);
}

void CReportCtrl3::DrawEmptyView(CGfxCanvas* canvas) noexcept {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    NMREPORTDRAW empty{};
    empty.empty.canvas = canvas;
    empty.empty.client = client;
    // The owner is asked first, even when there is no font for the default text.
    if (SendDraw(empty, RPTN_DRAWEMPTY) != 0 || !m_pFont) return;
    CanvasDrawText(canvas->Handle(), kEmptyViewText, &client, m_pFont, &kEmptyViewColor,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, nullptr, 0);
}

void CReportCtrl3::DrawSlider(CGfxCanvas* canvas) noexcept {
    const ReportProperties& props = m_model.GetProperties();
    if (!props.sliderSelect || IsRectEmpty(&m_sliderRect)) return;
    // The property alpha goes into the top byte and replaces that of the colour: alpha 0x40 with
    // colour 0x00336699 gives 0x40336699.
    const GfxColor alpha = static_cast<GfxColor>(props.sliderAlpha) << 24;
    const GfxColor fill = alpha | (props.sliderBkColor & 0x00FFFFFFu);
    const GfxColor edge = alpha | (props.sliderEdgeColor & 0x00FFFFFFu);
    const RectF area = ToRectF(m_sliderRect);
    CanvasFillRect(canvas->Handle(), &area, &fill, 1);
    // One less in each direction puts the far edges on the last pixels inside: a 10 pixel wide
    // area at 5 has its right edge at 14.
    const RectF frame{area.x, area.y, area.width - 1, area.height - 1};
    GfxDrawRect(canvas->Handle(), &frame, &edge, 1);
}

// Paints one row and its separator, then leaves rect.top at the start of the next row. This step
// also happens for rows above the paint area, since the rows below depend on it. The caller sets
// rect.bottom anew for each row.
void CReportCtrl3::DrawRowParts(CGfxCanvas* canvas, RPTITEM& item, RECT& rect, const RECT& area, int position) {
    const ReportProperties& props = m_model.GetProperties();
    // A row ending where the paint area starts has no pixel in it.
    if (rect.bottom > area.top) {
        // The stored state marks the focused row as hot; while painting it means the hovered row.
        item.state &= ~RPTIS_HOT;
        if ((m_model.GetStyle() & RPTS_HOVERTRACK) && item.row == m_model.GetHotRow()) item.state |= RPTIS_HOT;
        // Odd and even follow the display position, not the item index, so the stripes alternate
        // on screen whatever order the items have.
        DrawRow(canvas, rect, area, position, item, (position & 1) != 0);
        if (props.rowExtraArea && item.rowHeight != 0) {
            NMREPORTDRAW extra{};
            extra.extra.item = m_model.GetItemHandle(item.row);
            extra.extra.row = item.row;
            extra.extra.state = item.state;
            extra.extra.canvas = canvas;
            // The extra area begins below the base height: a row from 100 to 160 with an item
            // height of 20 gives the owner 120 to 160.
            extra.extra.rect = RECT{rect.left, rect.top + m_model.GetItemHeight(), rect.right, rect.bottom};
            extra.extra.lParam = item.lParam;
            SendDraw(extra, RPTN_DRAWEXTRA);
        }
    }
    const int nextTop = rect.bottom + props.itemSpace;
    if (m_listKind != kReportListPlain) DrawSeparator(canvas, rect, nextTop);
    rect.top = nextTop;
}

// Draws upward from nextTop, so whatever exceeds the item space covers the bottom of the row. With
// a row ending at 120 and a space of 1, nextTop is 121: the line fills pixel row 120, while an
// image 3 high covers 118 to 120. Both start at x 0, not at the scrolled left edge of the row.
void CReportCtrl3::DrawSeparator(CGfxCanvas* canvas, const RECT& row, int nextTop) noexcept {
    if (m_separator.IsValid() && m_separatorHeight > 0) {
        // The image ends where the next row starts, as the line does.
        const RECT dest{0, nextTop - m_separatorHeight, row.right, nextTop};
        m_separator.Draw(canvas->Handle(), &dest);
        return;
    }
    // Property 22 is kept as opaque ARGB, the form the library's lines take.
    const GfxColor color = m_model.GetProperties().itemSpaceColor;
    const float y = static_cast<float>(nextTop - 1);
    const RectF line{0, y, static_cast<float>(row.right), 1};
    CanvasFillRect(canvas->Handle(), &line, &color, 1);
}

// Later choices win: background, odd-row colour, the row's own colour, then selection. A selected
// row without focus turns to the button face only with RPTS_SHOWSELALWAYS; otherwise it keeps the
// colour found so far.
GfxColor CReportCtrl3::RowColor(const RPTITEM& item, bool odd) const noexcept {
    const GfxColor background = (m_model.GetStyle() & RPTS_DISABLEDLOOK) ? m_buttonFace : m_model.GetProperties().bkColor;
    GfxColor color = background;
    // A row colour the table lacks means no colour of its own, not a failure of the paint.
    if ((m_model.GetStyle() & RPTS_ALTROWS) && odd && !m_rowColors.empty()) color = m_rowColors[0];
    if (item.bkIndex >= 0 && static_cast<size_t>(item.bkIndex) < m_rowColors.size()) {
        color = m_rowColors[static_cast<size_t>(item.bkIndex)];
    }
    if (item.state & RPTIS_SELECTED) {
        if (m_model.HasFocus()) color = m_highlight;
        else if (m_model.GetStyle() & RPTS_SHOWSELALWAYS) color = m_buttonFace;
    }
    return color;
}

// Expects item.state to hold the painting meaning of RPTIS_HOT already, as DrawRowParts arranges.
// The cells are then fetched one by one into a local buffer, because item carries only the row's
// own data.
void CReportCtrl3::DrawRow(CGfxCanvas* canvas, const RECT& rect, const RECT& area, int position, RPTITEM& item,
                           bool odd) {
    const ReportProperties& props = m_model.GetProperties();
    const GfxColor background = (m_model.GetStyle() & RPTS_DISABLEDLOOK) ? m_buttonFace : props.bkColor;
    const GfxColor color = RowColor(item, odd);
    if ((item.state & RPTIS_BOLD) && m_pBoldFont) m_pCurFont = m_pBoldFont;
    NMREPORTDRAW rowBk{};
    rowBk.rowBk.item = m_model.GetItemHandle(item.row);
    rowBk.rowBk.row = item.row;
    rowBk.rowBk.canvas = canvas;
    rowBk.rowBk.left = rect.left;
    rowBk.rowBk.top = rect.top;
    rowBk.rowBk.right = rect.right;
    rowBk.rowBk.bottom = rect.bottom;
    rowBk.rowBk.rowItem = &item;
    // A row in the plain background colour needs no fill, since that colour is already beneath it.
    // The band row is filled regardless, unless the owner has answered for it.
    if (SendDraw(rowBk, RPTN_DRAWROWBK) == 0 && (color != background || item.row == RPT_BANDROW)) {
        DrawBackground(canvas, rect, color);
    }
    const bool tree = (m_model.GetStyle() & (RPTS_TREE | RPTS_EDITTREE)) != 0;
    const bool focusedRow = m_model.HasFocus() && position == m_model.GetFocusedPosition();
    // Cells stay above the variable extra area: a row ending at 160 with a rowHeight of 40 has
    // cells ending at 120.
    const int cellBottom = rect.bottom - (props.rowExtraArea ? item.rowHeight : 0);
    const int pad = props.cellPadding;
    const UINT paintBits = item.state & (RPTIS_HOT | RPTIS_SELECTED);
    wchar_t text[kTextBufferLength];
    int left = rect.left;
    for (int headerPos = 0; headerPos < m_model.GetShownColumnCount(); ++headerPos) {
        const int column = m_model.GetColumnAtHeaderPos(headerPos);
        if (column < 0) break;
        const int cellLeft = left;
        const int cellRight = left + m_model.Columns()[column].width;
        // Moved on before the visibility checks, so a skipped column still takes up its width.
        left = cellRight;
        // Right edges are exclusive: for a paint area from 100 to 300, a cell from 40 to 100 is
        // skipped and one starting at 300 ends the loop.
        if (cellRight <= area.left) continue;
        if (cellLeft >= area.right) break;
        RPTITEM cell;
        cell.mask = RPTIF_TEXT | RPTIF_STATE;
        cell.row = item.row;
        cell.subitem = column;
        cell.text = text;
        cell.textMax = kTextBufferLength;
        // The buffer still holds the previous cell's text.
        text[0] = L'\0';
        m_model.GetItem(&cell);
        // The fetched state has the stored meaning of the hot bit, so hot and selected are taken
        // from the row being painted.
        cell.state = (cell.state & ~(RPTIS_HOT | RPTIS_SELECTED)) | paintBits;
        if (headerPos == 0 && tree && cell.level >= 0) {
            if (cell.state & (RPTIS_COLLAPSED | RPTIS_EXPANDED)) {
                NMREPORTDRAW box{};
                box.custom.stage = kReportDrawStageTreeBox;
                box.custom.canvas = canvas;
                box.custom.rect = RECT{cellLeft, rect.top, cellRight, cellBottom};
                box.custom.itemSpec = 1;
                box.custom.lParam = item.lParam;
                SendDraw(box, NM_CUSTOMDRAW);
            }
            // A spanning subitem replaces the first cell's content and runs to the right end of
            // the row. The loop then stops, so neither the other columns nor a cell focus frame
            // are drawn.
            const int span = m_model.GetSpanSubitem(item.row);
            if (span >= 0) {
                cell.subitem = span;
                text[0] = L'\0';
                m_model.GetItem(&cell);
                cell.state = (cell.state & ~(RPTIS_HOT | RPTIS_SELECTED)) | paintBits;
                DrawCell(canvas, cellLeft + pad, rect.top, rect.right - pad, cellBottom, cell);
                break;
            }
        }
        DrawCell(canvas, cellLeft + pad, rect.top, cellRight - pad, cellBottom, cell);
        const bool cellFocus = (m_model.GetStyle() & RPTS_CELLFOCUS) || m_model.GetFocusedPosition() == RPT_BANDROW;
        if (focusedRow && headerPos == m_model.GetFocusedColumn() && cellFocus) {
            DrawFocusFrame(canvas, RECT{cellLeft, rect.top, cellRight, cellBottom});
        }
    }
    // Puts the normal font back after a bold row. The loop above leaves by break, never by return,
    // so this line is always reached.
    m_pCurFont = m_pFont;
}

// The inset moves left, right and bottom by one pixel but leaves the top. A cell from 0 to 100
// gets its right edge at 99, or at 98 when inset.
void CReportCtrl3::DrawFocusFrame(CGfxCanvas* canvas, const RECT& cell) noexcept {
    RECT frame = cell;
    if (m_model.GetStyle() & (RPTS_TALLROWS | RPTS_FOCUSINSET)) {
        frame.left += 1;
        frame.right -= 1;
        frame.bottom -= 1;
    }
    const RectF box{static_cast<float>(frame.left), static_cast<float>(frame.top),
                    static_cast<float>(frame.right - frame.left - 1), static_cast<float>(frame.bottom - frame.top - 1)};
    GfxDrawRect(canvas->Handle(), &box, &m_windowText, 1);
}

// An owner that answers zero gets the default drawing. It receives a pointer to the same item, so
// changes it makes there affect that drawing.
void CReportCtrl3::DrawCell(CGfxCanvas* canvas, int left, int top, int right, int bottom, RPTITEM& item) {
    if (item.state & RPTIS_OWNERDRAW) {
        NMREPORTDRAW owner{};
        owner.cell.item = &item;
        owner.cell.canvas = canvas;
        owner.cell.left = left;
        owner.cell.top = top;
        owner.cell.right = right;
        owner.cell.bottom = bottom;
        if (SendDraw(owner, RPTN_DRAWITEM) != 0) return;
    }
    RECT rect{left, top, right, bottom};
    const int used = DrawImage(canvas, rect, item);
    if (used > 0) rect.left += used + m_model.GetProperties().cellPadding;
    // A cell with an image value still shows its text: no image list ever gives it a picture.
    DrawText(canvas, rect, item);
}

// The result is the width taken up by a picture; zero makes DrawCell start the text at the left of
// the cell.
int CReportCtrl3::DrawImage(CGfxCanvas*, const RECT&, RPTITEM&) {
    return 0;
}

// Returns the width the text takes, limited to the cell: text measured at 120 in a cell 80 wide
// gives 80. Anything that prevents drawing gives 0.
int CReportCtrl3::DrawText(CGfxCanvas* canvas, const RECT& rect, RPTITEM& item) {
    const int width = rect.right - rect.left;
    if (width < 1 || !(item.mask & RPTIF_TEXT) || !item.text || !item.text[0]) return 0;
    // The low two bits are the header's alignment: 0 left, 1 right, 2 centre. An item whose
    // subitem is no column is drawn from the left.
    const UINT align = m_model.Columns().IsColumn(item.subitem) ? (m_model.Columns()[item.subitem].flags & 0x3u) : 0;
    if (align == 3) return 0;
    const CGfxFont* font = m_pCurFont ? m_pCurFont : m_pFont;
    if (!font) return 0;
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    flags |= align == 1 ? DT_RIGHT : (align == 2 ? DT_CENTER : DT_LEFT);
    SIZE size{0, 0};
    CanvasDrawText(canvas->Handle(), item.text, &rect, font, &m_windowText, flags, &size, 0);
    return std::max(0, std::min(width, static_cast<int>(size.cx)));
}

// Centres the box in a square as wide as the row is high, and returns the x after that square. For
// left 10, top 100 and bottom 120 the centre is 20, 110, the box spans 16 to 25 across, and the
// result is 30. Unusable input returns left unchanged, so no space is taken.
int CReportCtrl3::DrawExpandBox(CGfxCanvas* canvas, int left, int top, int right, int bottom, bool expanded) {
    const int side = bottom - top;
    if (!canvas || side <= 0 || right <= left) return left;
    const int cx = left + side / 2, cy = top + side / 2;
    const RECT box{cx - kExpandBoxSize / 2, cy - kExpandBoxSize / 2, cx + kExpandBoxSize / 2 + 1, cy + kExpandBoxSize / 2 + 1};
    DrawBackground(canvas, box, m_model.GetProperties().bkColor);
    const RectF across{static_cast<float>(cx - kExpandBarLength / 2), static_cast<float>(cy), kExpandBarLength, 1};
    CanvasFillRect(canvas->Handle(), &across, &m_windowText, 1);
    // The second bar turns the minus of an expanded item into the plus of a collapsed one.
    if (!expanded) {
        const RectF down{static_cast<float>(cx), static_cast<float>(cy - kExpandBarLength / 2), 1, kExpandBarLength};
        CanvasFillRect(canvas->Handle(), &down, &m_windowText, 1);
    }
    return left + side;
}

int CReportCtrl3::DrawBackground(CGfxCanvas* canvas, const RECT& rect, GfxColor color) {
    if (!canvas) return 0;
    const RectF area = ToRectF(rect);
    CanvasFillRect(canvas->Handle(), &area, &color, 1);
    return 0;
}
