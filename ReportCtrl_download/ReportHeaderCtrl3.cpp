/*
 * Connects the flat header to the report control's model, which supplies the row count and
 * receives right clicks. Without a model the count is -1 and right clicks pass on unhandled. New
 * fonts replace m_font only once they exist, and width limits are stored in the item's own record.
 */
#include "ReportCtrl_download/ReportHeaderCtrl3.h"

#include "graphics/GfxOps.h"
#include "ReportCtrl_download/ReportModel.h"

int CReportHeaderCtrl3::GetOwnerItemCount() { return m_pModel ? m_pModel->GetItemCount() : -1; }

void CReportHeaderCtrl3::SetFont(const wchar_t* face, float size, int style) noexcept {
    if (!face) return;
    if (CGfxFont* font = CGfxFont::Create(face, style, size)) {
        m_font.reset(font);
        Repaint();
    }
}

void CReportHeaderCtrl3::CopyFont(const CGfxFont* font) noexcept {
    if (!font || !font->m_hFont) return;
    auto* copy = static_cast<CGfxFont*>(GfxAlloc(sizeof(CGfxFont)));
    if (!copy) return;
    // GfxAlloc returns raw memory, so the handle starts as null; if no variant is made, the check
    // below sees that and m_font stays as it was.
    copy->m_hFont = nullptr;
    copy->m_style = font->m_style;
    copy->m_size = font->m_size;
    GfxCreateFontVariant(font->m_hFont, &copy->m_hFont, font->m_style);
    UniqueGfxFont made(copy);  // freed again when no font came of it
    if (!copy->m_hFont) return;
    m_font = std::move(made);
    Repaint();
}

BOOL CReportHeaderCtrl3::SetItemWidthLimits(int index, int minWidth, int maxWidth) noexcept {
    FlatHeaderItemInfo* info = Record(index);
    if (!info) {
        DebugTrace(L"header %p: no item %d for width limits", m_hWnd, index);
        return FALSE;
    }
    info->minWidth = minWidth;
    info->maxWidth = maxWidth;
    return TRUE;
}

LRESULT CReportHeaderCtrl3::OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    if (!m_pModel) {
        handled = FALSE;
        return 0;
    }
    m_pModel->ClearSelection(TRUE);
    HDHITTESTINFO hit = {};
    hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int item = HitTest(&hit);
    HDITEMW data = {};
    data.mask = HDI_LPARAM;
    NMREPORTCOLUMN record = {};
    record.hdr.code = RPTN_HEADERRCLICK;
    // The column id comes from the item's lParam, not from its place in the header; -1 reports a
    // click off the items.
    record.column = item >= 0 && GetItem(item, &data) ? static_cast<int>(data.lParam) : -1;
    if (m_pModel->Notify(&record.hdr)) return 0;
    handled = FALSE;
    return 0;
}
