// Columns of the report control as the header shows them: every shown column is a header item
// whose item data is its column id, in the header's display order. The model keeps the
// definitions, widths and order; the header is kept in step with it here.
#include "ReportCtrl_download/ReportCtrl3.h"

#include <cwchar>
#include <string>
#include <vector>

#include "graphics/GfxOps.h"
#include "platform/DebugTrace.h"

namespace {
constexpr int kHeaderTextColorProperty = 11;

// The header item's tip of a sortable column: the format with the column text for its "%s".
std::wstring SortTipText(const std::wstring& format, const std::wstring& text) {
    // Only the first "%s" is replaced, and at + 2 steps over its two characters: "Sort by %s" with
    // "Size" gives "Sort by Size". The column text is spliced in and never read as a format, so a
    // percent sign in a title does no harm.
    const size_t at = format.find(L"%s");
    if (at == std::wstring::npos) return format;
    return format.substr(0, at) + text + format.substr(at + 2);
}
}  // namespace

// Searches by item data because an item's index follows the order in which columns were shown, not
// the column id. A negative column is turned away first: HeaderItemColumn answers -1 for an item
// it can't read, and a search for -1 would match that failure.
int CReportCtrl3::FindHeaderItem(int column) const noexcept {
    if (!m_wndHeader.m_hWnd || column < 0) return -1;
    const int count = static_cast<int>(::SendMessageW(m_wndHeader.m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
        if (HeaderItemColumn(item) == column) return item;
    }
    return -1;
}

int CReportCtrl3::HeaderItemColumn(int item) const noexcept {
    HDITEMW hdi{};
    hdi.mask = HDI_LPARAM;
    if (!m_wndHeader.m_hWnd || !::SendMessageW(m_wndHeader.m_hWnd, HDM_GETITEMW, item, reinterpret_cast<LPARAM>(&hdi))) {
        return -1;
    }
    return static_cast<int>(hdi.lParam);
}

// The header reports its order as item indices from left to right, while the model wants column
// ids, so each index is translated. With items 0, 1, 2 showing columns 4, 7, 1 and the order 2, 0,
// 1, the model gets 1, 4, 7. An empty header hands over an empty list.
void CReportCtrl3::ReloadHeaderOrder() noexcept {
    if (!m_wndHeader.m_hWnd) return;
    const int count = static_cast<int>(::SendMessageW(m_wndHeader.m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    try {
        std::vector<int> ids;
        if (count > 0) {
            std::vector<int> items(static_cast<size_t>(count));
            // If the order can't be read, the model keeps the one it has instead of getting a list
            // of zeros.
            if (!::SendMessageW(m_wndHeader.m_hWnd, HDM_GETORDERARRAY, count, reinterpret_cast<LPARAM>(items.data()))) {
                return;
            }
            for (int item : items) ids.push_back(HeaderItemColumn(item));
        }
        m_model.SetHeaderOrder(ids);
    } catch (...) {
        DebugTrace(L"[ReportCtrl] header order not read: out of memory");
    }
}

void CReportCtrl3::SetHeaderItemRecord(int item, const ReportColumn& column) noexcept {
    try {
        FlatHeaderItemInfo info;
        // Bits 16 to 23 of the column flags go to the header's own record; the low 16 bits are the
        // item format, which ShowColumn passes. Flags of 0x00020001 give 2 here and 1 there.
        info.flags = (column.flags >> 16) & 0xFF;
        info.minWidth = column.minWidth;
        info.maxWidth = column.maxWidth;
        info.clickable = column.clickable ? 1 : 0;
        if (column.flags & RPTCF_SORTTIP) info.tip = SortTipText(m_model.GetProperties().sortTipFormat, column.text);
        m_wndHeader.SetItemEx(item, info);
    } catch (...) {
        DebugTrace(L"[ReportCtrl] header item %d keeps its record: out of memory", item);
    }
}

// Adds the definition to the model only; the column gets a header item when ShowColumn is called
// for it. A negative result from the model is passed on with the header untouched.
int CReportCtrl3::InsertColumn(int id, const RPTCOLUMN* definition) noexcept {
    const int at = m_model.InsertColumn(id, definition);
    if (at < 0 || !m_wndHeader.m_hWnd) return at;
    const int count = static_cast<int>(::SendMessageW(m_wndHeader.m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
        const int column = HeaderItemColumn(item);
        // Columns from the insertion point on have moved up by one id, so the items showing them
        // must follow. After an insertion at 2, items showing 0, 2, 3 must say 0, 3, 4. An item
        // that can't be read gives -1 and is skipped.
        if (column < at) continue;
        HDITEMW hdi{};
        hdi.mask = HDI_LPARAM;
        hdi.lParam = column + 1;
        ::SendMessageW(m_wndHeader.m_hWnd, HDM_SETITEMW, item, reinterpret_cast<LPARAM>(&hdi));
    }
    return at;
}

// Returns the index of the new header item, or -1 when the column doesn't exist, is already shown,
// there is no header, or the header refuses it. The model is told only after the header has
// accepted the item.
int CReportCtrl3::ShowColumn(int id, int order) noexcept {
    if (!m_model.Columns().IsColumn(id)) {
        DebugTrace(L"[ReportCtrl] ShowColumn %d: no such column", id);
        return -1;
    }
    if (!m_wndHeader.m_hWnd || FindHeaderItem(id) >= 0) return -1;
    const ReportColumn& column = m_model.Columns()[id];
    HDITEMW hdi{};
    hdi.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_ORDER;
    hdi.cxy = column.width;
    hdi.fmt = static_cast<int>(column.flags & 0xFFFF);
    hdi.lParam = id;
    hdi.iOrder = order;
    // Declared out here because pszText points into it until the insert message has been sent.
    std::wstring text;
    if (column.flags & RPTCF_TEXT) {
        hdi.mask |= HDI_TEXT;
        text = column.text;
        hdi.pszText = const_cast<LPWSTR>(text.c_str());
        hdi.fmt |= HDF_STRING;
    }
    if (column.flags & RPTCF_IMAGE) {
        hdi.mask |= HDI_IMAGE;
        hdi.iImage = column.image;
    }
    const int count = static_cast<int>(::SendMessageW(m_wndHeader.m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    // Inserting at the item count appends, so the indices of the existing items, and a sort mark
    // naming one of them, stay valid. Where the column appears is decided by iOrder.
    const int item = static_cast<int>(::SendMessageW(m_wndHeader.m_hWnd, HDM_INSERTITEMW, count, reinterpret_cast<LPARAM>(&hdi)));
    if (item < 0) {
        DebugTrace(L"[ReportCtrl] ShowColumn %d: the header refused the item", id);
        return -1;
    }
    SetHeaderItemRecord(item, column);
    m_model.ShowColumn(id, order);
    ReloadHeaderOrder();
    return item;
}

// Works on shown columns only: for a column without a header item it returns FALSE and leaves the
// model as it was.
BOOL CReportCtrl3::DeleteColumn(int id) noexcept {
    const int item = FindHeaderItem(id);
    if (item < 0) return FALSE;
    // The sort mark names a header item: it goes with this one and moves down with those after it.
    BOOL ascending = FALSE;
    // With the mark on item 3, deleting item 1 moves the mark to 2 and keeps its direction.
    const int sorted = m_wndHeader.GetSortColumn(&ascending);
    if (sorted == item) m_wndHeader.SetSortColumn(-1, FALSE);
    else if (sorted > item) m_wndHeader.SetSortColumn(sorted - 1, ascending);
    const BOOL deleted = static_cast<BOOL>(::SendMessageW(m_wndHeader.m_hWnd, HDM_DELETEITEM, item, 0));
    m_model.DeleteColumn(id);
    ReloadHeaderOrder();
    return deleted;
}

// The model takes the definition first, and the header is then filled from the model's copy. A
// column that isn't shown still counts as success, since ShowColumn will read the stored
// definition later.
BOOL CReportCtrl3::SetColumn(int id, const RPTCOLUMN* definition) noexcept {
    if (!m_model.SetColumn(id, definition)) return FALSE;
    // The header item showing this column, whatever its place: item indices follow show order.
    const int item = FindHeaderItem(id);
    if (item < 0) return TRUE;
    const ReportColumn& column = m_model.Columns()[id];
    std::wstring text = column.text;
    HDITEMW hdi{};
    hdi.mask = HDI_TEXT | HDI_WIDTH;
    hdi.pszText = const_cast<LPWSTR>(text.c_str());
    hdi.cxy = column.width;
    SetHeaderItemRecord(item, column);
    return static_cast<BOOL>(::SendMessageW(m_wndHeader.m_hWnd, HDM_SETITEMW, item, reinterpret_cast<LPARAM>(&hdi)));
}

BOOL CReportCtrl3::SetColumnWidth(int id, int width) noexcept {
    if (!m_model.SetColumnWidth(id, width)) return FALSE;
    const int item = FindHeaderItem(id);
    if (item >= 0) {
        HDITEMW hdi{};
        hdi.mask = HDI_WIDTH;
        // The width is read back from the model, so the header gets what was stored, not what was
        // asked for.
        hdi.cxy = m_model.Columns()[id].width;
        ::SendMessageW(m_wndHeader.m_hWnd, HDM_SETITEMW, item, reinterpret_cast<LPARAM>(&hdi));
    }
    return TRUE;
}

int CReportCtrl3::HeaderSortItem(bool* ascending) const noexcept {
    BOOL up = FALSE;
    const int item = m_wndHeader.GetSortColumn(&up);
    if (ascending) *ascending = up != FALSE;
    return item;
}

void CReportCtrl3::SetHeaderTextColor(COLORREF color) noexcept {
    m_wndHeader.SetProperty(kHeaderTextColorProperty, color);
}

bool CReportCtrl3::CreateFonts(const wchar_t* face, int size) noexcept {
    CGfxFont* normal = CGfxFont::Create(face, kGfxFontRegular, static_cast<float>(size));
    CGfxFont* bold = CGfxFont::Create(face, kGfxFontBold, static_cast<float>(size));
    // Both new fonts must exist before the old pair is let go; on failure the control goes on
    // drawing with the fonts it had.
    if (!normal || !bold) {
        CGfxFont::Destroy(normal);
        CGfxFont::Destroy(bold);
        DebugTrace(L"[ReportCtrl] font %ls %d not made", face, size);
        return false;
    }
    DestroyFonts();
    m_pFont = normal;
    m_pBoldFont = bold;
    m_pCurFont = m_pFont;
    return true;
}

void CReportCtrl3::DestroyFonts() noexcept {
    CGfxFont::Destroy(m_pFont);
    CGfxFont::Destroy(m_pBoldFont);
    m_pFont = m_pBoldFont = nullptr;
    // m_pCurFont only borrows one of the two fonts, so it is cleared and not destroyed.
    m_pCurFont = nullptr;
}

BOOL CReportCtrl3::SetFont(const wchar_t* face, int size) noexcept {
    if (!face) return FALSE;
    if (!CreateFonts(face, size)) return FALSE;
    // The font's height factor is scaled by the size, and adding 0.5 before the cast rounds to the
    // nearest pixel: a factor of 1.33 at size 12 is 15.96 and gives 16, or 17 with RPTS_TALLROWS.
    int height = static_cast<int>(GfxGetFontHeight(m_pFont->m_hFont) * static_cast<float>(size) + 0.5f);
    if (m_model.GetStyle() & RPTS_TALLROWS) ++height;
    m_model.SetProperty(RPTP_BOXSIZE, MAKELONG(height, height));
    if (m_hWnd) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        m_model.Layout(client.right, client.bottom);
    }
    return TRUE;
}

// A null folder still reaches the header and drops the separator image, but returns before the
// repaint. m_separatorHeight is nonzero only while an image is loaded.
void CReportCtrl3::SetSkinPath(const wchar_t* folder) noexcept {
    m_wndHeader.SetSkinPath(folder);
    m_separator.Clear();
    m_separatorHeight = 0;
    if (!folder) return;
    try {
        const std::wstring name = std::wstring(folder) + L"\\dt_item_gap.png";
        if (m_separator.Load(name.c_str(), kImageTypePng)) m_separatorHeight = m_separator.GetHeight();
        else m_separator.Clear();
    } catch (...) {
        m_separator.Clear();
    }
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}
