/*
 * Keeps the column definitions by id and, apart from them, the ids of the shown columns in header
 * order. Positions and hit tests are worked out by walking that order and adding widths. The
 * cached total covers shown columns only, so whatever changes a shown width or the order must
 * adjust it or call RecomputeTotal. The ids in the order are always valid indexes, which is why
 * the walks use them unchecked.
 */
#include "ReportCtrl_download/ReportColumns.h"

#include <algorithm>

namespace {

int BoundedWidth(int width) noexcept { return std::max(0, std::min(width, kUnboundedWidth)); }

int BoundedSum(long long sum) noexcept {
    return static_cast<int>(std::max<long long>(0, std::min<long long>(sum, kReportMaxTotalExtent)));
}

}  // namespace

ReportColumn CReportColumns::FromDefinition(const RPTCOLUMN& definition) {
    ReportColumn column;
    column.flags = definition.flags;
    // Only a negative width means the default; 0 is kept as a width. The minimum and maximum are
    // not applied here, but in SetWidth.
    column.width = definition.width < 0 ? RPT_DEFAULT_COLUMN_WIDTH : BoundedWidth(definition.width);
    column.minWidth = BoundedWidth(definition.minWidth);
    column.maxWidth = definition.maxWidth < 1 ? 0 : BoundedWidth(definition.maxWidth);
    if (definition.flags & RPTCF_IMAGE) column.image = definition.image;
    if ((definition.flags & RPTCF_TEXT) && definition.text) column.text = definition.text;
    column.clickable = (definition.flags & RPTCF_CLICKABLE) != 0;
    return column;
}

void CReportColumns::RecomputeTotal() noexcept {
    m_totalWidth = 0;
    for (int id : m_order) m_totalWidth += m_columns[static_cast<size_t>(id)].width;
}

int CReportColumns::Insert(int id, const RPTCOLUMN& definition) {
    const int at = std::min(std::max(id, 0), Count());
    // Built before the list is touched, so a failed copy of the text leaves the columns as they
    // were.
    ReportColumn column = FromDefinition(definition);
    m_columns.insert(m_columns.begin() + at, std::move(column));
    // Inserting at 1 turns the order {0, 2, 1} into {0, 3, 2}. The new column itself stays hidden
    // until Show, so the total does not change.
    for (int& shown : m_order) {
        if (shown >= at) ++shown;
    }
    return at;
}

bool CReportColumns::Set(int id, const RPTCOLUMN& definition) {
    if (!IsColumn(id)) return false;
    m_columns[static_cast<size_t>(id)] = FromDefinition(definition);
    // The replaced definition may bring a new width for a shown column.
    RecomputeTotal();
    return true;
}

bool CReportColumns::Get(int id, RPTCOLUMN* out) const noexcept {
    if (!out || !IsColumn(id)) return false;
    const ReportColumn& column = m_columns[static_cast<size_t>(id)];
    out->flags = column.flags;
    out->width = column.width;
    out->minWidth = column.minWidth;
    out->maxWidth = column.maxWidth;
    out->image = column.image;
    out->reserved = 0;
    // Points into the stored column, so it holds only until that column is replaced or the vector
    // moves its elements.
    out->text = column.text.c_str();
    return true;
}

bool CReportColumns::SetWidth(int id, int width, int* delta) noexcept {
    if (delta) *delta = 0;
    if (!IsColumn(id)) return false;
    const ReportColumn& column = m_columns[static_cast<size_t>(id)];
    int w = width < 0 ? RPT_DEFAULT_COLUMN_WIDTH : BoundedWidth(width);
    w = std::max(w, column.minWidth);
    // The maximum comes last and wins over a larger minimum: width 60 with minimum 80 and maximum
    // 50 ends at 50.
    if (column.maxWidth >= 1) w = std::min(w, column.maxWidth);
    return SetHeaderWidth(id, w, delta);
}

bool CReportColumns::SetHeaderWidth(int id, int width, int* delta) noexcept {
    if (delta) *delta = 0;
    if (!IsColumn(id)) return false;
    ReportColumn& column = m_columns[static_cast<size_t>(id)];
    width = BoundedWidth(width);
    const int change = width - column.width;
    column.width = width;
    // A hidden column takes the new width but leaves the total alone and reports a delta of 0.
    if (HeaderPos(id) >= 0) {
        m_totalWidth += change;
        if (delta) *delta = change;
    }
    return true;
}

void CReportColumns::SetAlignment(int id, UINT format) noexcept {
    if (!IsColumn(id)) return;
    ReportColumn& column = m_columns[static_cast<size_t>(id)];
    column.flags = (column.flags & ~0x3u) | (format & 0x3u);
}

bool CReportColumns::Show(int id, int order) {
    if (!IsColumn(id) || HeaderPos(id) >= 0) return false;
    const int at = std::min(std::max(order, 0), ShownCount());
    // Insertion may throw, so it comes before the total is changed.
    m_order.insert(m_order.begin() + at, id);
    m_totalWidth += m_columns[static_cast<size_t>(id)].width;
    return true;
}

bool CReportColumns::Hide(int id) noexcept {
    // Also -1 for an unknown id, since the order holds only existing columns.
    const int pos = HeaderPos(id);
    if (pos < 0) return false;
    m_order.erase(m_order.begin() + pos);
    m_totalWidth -= m_columns[static_cast<size_t>(id)].width;
    return true;
}

void CReportColumns::SetOrder(const std::vector<int>& ids) {
    std::vector<int> order;
    for (int id : ids) {
        // Unknown and repeated ids are dropped: with three columns, {2, 2, 7, 0} becomes {2, 0}.
        // Column 1, left out, is then hidden.
        if (IsColumn(id) && std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    }
    m_order.swap(order);
    RecomputeTotal();
}

int CReportColumns::HeaderPos(int id) const noexcept {
    if (id < 0) return -1;
    for (size_t pos = 0; pos < m_order.size(); ++pos) {
        if (m_order[pos] == id) return static_cast<int>(pos);
    }
    return -1;
}

int CReportColumns::ColumnAt(int headerPos) const noexcept {
    return headerPos >= 0 && headerPos < ShownCount() ? m_order[static_cast<size_t>(headerPos)] : -1;
}

int CReportColumns::TotalWidth() const noexcept { return BoundedSum(m_totalWidth); }

int CReportColumns::LeftOf(int headerPos) const noexcept {
    long long left = 0;
    // A negative position gives 0, and one past the end gives the total width.
    for (int pos = 0; pos < std::min(headerPos, ShownCount()); ++pos) left += m_columns[static_cast<size_t>(m_order[static_cast<size_t>(pos)])].width;
    return BoundedSum(left);
}

int CReportColumns::HeaderPosFromX(int x) const noexcept {
    long long left = 0;
    for (size_t pos = 0; pos < m_order.size(); ++pos) {
        const long long right = left + m_columns[static_cast<size_t>(m_order[pos])].width;
        // The right edge belongs to the next column, and a column of width 0 is never hit: with
        // widths 50, 0 and 30, x = 50 answers position 2.
        if (x >= left && x < right) return static_cast<int>(pos);
        left = right;
    }
    return -1;
}
