// The list control component's dialog: its report control, the skin it draws from, and the
// control's requests to draw rows and cells, hit-test check boxes, handle clicks, release the
// rows' tasks and show cell tips.
#include "ReportCtrl_download/KyListCtrl.h"

#include <cstdlib>
#include <string>

#include "graphics/GfxDraw.h"
#include "graphics/SkinImageCache.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/DebugTrace.h"
#include "platform/GdiScope.h"

namespace {

// Child, visible, clipping; tree with insertion, hover tracking, no header sort, tall rows,
// single selection.
constexpr DWORD kReportStyle = 0x5600A091;
constexpr wchar_t kCheckImage[] = L"\\batdownload\\volume_check.bmp";
constexpr int kCheckCells = 4;  // cells of the check strip
constexpr int kCheckedCell = 2;
constexpr int kHotCell = 1;     // added to the cell while the mouse is on the box
constexpr COLORREF kEvenRowColor = 0xEAEAEA;
constexpr COLORREF kOddRowColor = 0xFFFFFF;
constexpr GfxColor kTextColor = 0xFF000000;
constexpr UINT kCellText = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr wchar_t kFormatText[] = L"MP4";

// The area starts at x 0 and is as wide as the row is high: 21-pixel rows give x 0 to 21.
RECT CheckArea(int rowHeight, int top, int bottom) noexcept { return RECT{0, top, rowHeight, bottom}; }

}  // namespace

// --- The dialog ----------------------------------------------------------------------------

LRESULT CKyListCtrl::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    // The image cache gets its folders first, because the check image loaded below is named by a
    // path relative to the skin.
    ApplySkinFolders();
    platform::WindowPtr<CReportCtrl3> control(new (std::nothrow) CReportCtrl3(true));
    const RECT empty{0, 0, 0, 0};
    // The control starts with an empty rectangle and gets its size from OnSize. It moves into
    // m_pReport only after its window exists; on failure the member stays null, the dialog still
    // opens, and Control() makes the host's calls fail.
    if (!control || !control->Create(kReportStyle, kReportListPlain, &empty, m_hWnd, kKyListCtrlReportId)) {
        DebugTrace(L"[KyListCtrl] report control not created");
    } else {
        control->SetTipCallback(&CKyListCtrl::OnGetToolTip, this);
        m_pReport = std::move(control);
    }
    LoadCheckImage();
    return TRUE;
}

void CKyListCtrl::ApplySkinFolders() noexcept {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    if (!cache || !cache->SetFoldersFromCurrentSkin())
        DebugTrace(L"[KyListCtrl] no skin folder: the image cache keeps its folders");
}

void CKyListCtrl::LoadCheckImage() noexcept {
    m_checkImage.Clear();
    if (!m_checkImage.Load(kCheckImage, kImageTypeBmp)) {
        DebugTrace(L"[KyListCtrl] no check image %ls: check boxes are not drawn", kCheckImage);
        // An empty image is what the drawing code tests for, and it leaves nothing half loaded
        // behind.
        m_checkImage.Clear();
    }
    m_nCheckWidth = m_checkImage.GetWidth();
    // The cells are stacked vertically, so a strip 64 pixels high gives cells of 16; a remainder
    // is dropped, and 66 also gives 16.
    m_nCheckHeight = m_checkImage.GetHeight() / kCheckCells;
}

LRESULT CKyListCtrl::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    // The rows go while the control's window and m_pReport still exist, because a task is released
    // only in answer to the notification their deletion sends. The control object is let go of
    // last.
    if (m_pReport && m_pReport->m_hWnd) {
        m_pReport->Model().DeleteAllItems();  // each row's task goes with its RPTN_DELETEITEM
        m_pReport->DestroyWindow();
    }
    m_pReport.reset();
    m_nLoggedCheckRow = RPT_NOROW;
    return 0;
}

LRESULT CKyListCtrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept {
    // The control is null if its creation failed, and also when a size message arrives before
    // WM_INITDIALOG has made it.
    if (CReportCtrl3* control = Control()) control->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
    return 0;
}

LRESULT CKyListCtrl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    // The report control covers the dialog and paints itself.
    platform::PaintScope validate(m_hWnd, reinterpret_cast<HDC>(wParam));
    return 0;
}

// --- The report control's notifications ------------------------------------------------------

LRESULT CKyListCtrl::OnClick(int, NMHDR* header, BOOL&) noexcept {
    CReportCtrl3* control = Control();
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    // Clicks count only on the part that OnHitTest reports for a check box; those on text or empty
    // space change nothing.
    if (!control || record->part != kKyListCheckPart || record->row < 0) return 0;
    // Any value from 0 up turns into -1, and a negative one into 1.
    const int check = IsRowChecked(record->row) ? -1 : 1;
    control->Model().SetItemCheck(record->row, 0, check);
    control->Model().RedrawItems(record->row, RPT_NOROW);
    // The tick shows before anything else runs: the event below goes out to the host, and
    // the mouse handling after it may keep the thread from painting for a while.
    control->UpdateWindow();
    InvalidateRect(nullptr, FALSE);
    // This stays the last step: the host may destroy the list in its handler, and no member is
    // used after it.
    FireCheckedCount();
    return 0;
}

LRESULT CKyListCtrl::OnDrawRowBk(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORTDRAW*>(header);
    CGfxCanvas* canvas = record->rowBk.canvas;
    if (!canvas || !m_pReport) return 0;
    const int rowHeight = m_pReport->Model().GetItemHeight();
    // The fill starts one row height left of the reported edge, so the stripe also lies behind the
    // strip in front of it. With 21-pixel rows, a left of 21 becomes 0.
    const RECT rect{record->rowBk.left - rowHeight, record->rowBk.top, record->rowBk.right, record->rowBk.bottom};
    GfxColor color = 0;
    // Row indexes start at 0, so the first row gets the grey stripe and the second the white one.
    ColorRefToArgb(&color, record->rowBk.row % 2 == 0 ? kEvenRowColor : kOddRowColor);
    RectF area;
    CanvasFillRect(canvas->Handle(), RectToRectF(&area, &rect), &color, 1);
    return 1;
}

LRESULT CKyListCtrl::OnDrawItem(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORTDRAW*>(header);
    CGfxCanvas* canvas = record->cell.canvas;
    const RPTITEM* item = record->cell.item;
    const CGfxFont* font = m_pReport ? m_pReport->GetFont() : nullptr;
    if (!canvas || !item || !font) return 1;
    const int top = record->cell.top, bottom = record->cell.bottom;
    if (item->subitem == 0) {
        const int rowHeight = m_pReport->Model().GetItemHeight();
        if (m_bCheckBoxes) DrawCheckBox(canvas, item->row, top, bottom);
        // The text is indented by one row height whether or not check boxes are on, so it never
        // runs into the check area and does not shift.
        const RECT text{record->cell.left + rowHeight, top, record->cell.right, bottom};
        if ((item->mask & RPTIF_TEXT) && item->text) {
            CanvasDrawText(canvas->Handle(), item->text, &text, font, &kTextColor, kCellText, nullptr, 0);
        }
    } else if (item->subitem == 1) {
        // The second column shows the same fixed text in each row and ignores the item's own;
        // further columns draw nothing.
        const RECT cell{record->cell.left, top, record->cell.right, bottom};
        CanvasDrawText(canvas->Handle(), kFormatText, &cell, font, &kTextColor, kCellText | DT_CENTER, nullptr, 0);
    }
    return 1;
}

// Drawing and hit testing share this rectangle, so the clickable spot matches the picture. For a
// row from 42 to 63 and a 13 by 13 cell, the margin is (21 - 13) / 2 = 4, which gives x 4 to 17
// and y 46 to 59.
RECT CKyListCtrl::CheckBoxRect(int top, int bottom) const noexcept {
    const RECT area = CheckArea(m_pReport->Model().GetItemHeight(), top, bottom);
    if (!m_checkImage.IsValid()) return area;
    RECT box{0, 0, m_nCheckWidth, m_nCheckHeight};
    AlignRectInside(&area, &box, kAlignHCenter | kAlignVCenter);
    return box;
}

void CKyListCtrl::DrawCheckBox(CGfxCanvas* canvas, int row, int top, int bottom) noexcept {
    // Without an image nothing is drawn, yet OnHitTest still accepts the whole check area, so
    // clicks keep working.
    if (!m_checkImage.IsValid()) return;
    RECT box = CheckBoxRect(top, bottom);
    if (IsRectEmpty(&box)) return;
    int cell = IsRowChecked(row) ? kCheckedCell : 0;
    const RECT area = CheckArea(m_pReport->Model().GetItemHeight(), top, bottom);
    if (m_pReport->IsCursorOnPart(row, kKyListCheckPart, area)) cell += kHotCell;
    // Checked and hot is cell 2 + 1 = 3; with cells 16 pixels high, the source runs from y 48 to
    // 64.
    RECT source{0, cell * m_nCheckHeight, m_nCheckWidth, (cell + 1) * m_nCheckHeight};
    CanvasDrawImagePart(canvas->Handle(), &m_checkImage, &box, &source);
}

LRESULT CKyListCtrl::OnHitTest(int, NMHDR* header, BOOL&) noexcept {
    auto* info = reinterpret_cast<RPTHITTESTINFO*>(header);
    RECT cell;
    // Only the first column of a real row has a check box. Leaving it clears the remembered row,
    // so coming back is logged again.
    if (!m_pReport || info->subitem != 0 || info->row < 0 || !m_pReport->Model().GetItemRect(info->row, 0, &cell, 0)) {
        m_nLoggedCheckRow = RPT_NOROW;
        return 0;
    }
    const RECT box = CheckBoxRect(cell.top, cell.bottom);
    // PtInRect leaves out the right and bottom edges, so a box from x 4 to 17 is hit at 4 through
    // 16.
    if (!PtInRect(&box, info->pt)) {
        m_nLoggedCheckRow = RPT_NOROW;
        return 0;
    }
    // Painting and tips hit-test the same point again and again: one line per box the mouse reaches.
    if (m_nLoggedCheckRow != info->row) DebugTrace(L"[MPos]mouse on download status icon");
    m_nLoggedCheckRow = info->row;
    // The answer travels back in the record; OnClick acts on this part value alone.
    info->part = kKyListCheckPart;
    return 0;
}

LRESULT CKyListCtrl::OnDeleteItem(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    // This balances the AddRef in AddRow. Rows inserted without a task carry 0 and have nothing to
    // release.
    if (record->lParam) reinterpret_cast<IUnknown*>(record->lParam)->Release();
    return 0;
}

int CKyListCtrl::OnGetToolTip(CReportCtrl3* control, void* context, int x, int y, TOOLINFOW* tool) {
    RPTHITTESTINFO hit;
    if (!HitCellForTool(control, context, x, y, tool, &hit)) return -1;
    try {
        // The temporary string lives until FillCellTool returns, so its pointer is valid for that
        // call only.
        return FillCellTool(control, hit, control->Model().GetItemText(hit.row, hit.subitem).c_str(), tool);
    } catch (...) {
        // An exception, such as failed allocation of the text, must not escape into the control
        // that called; the cell simply shows no tip.
        return -1;
    }
}
