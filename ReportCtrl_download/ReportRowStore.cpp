#include "ReportCtrl_download/ReportRowStore.h"

#include <algorithm>
#include <cwchar>
#include <utility>

int CReportRowStore::Append(int columns) {
    ReportRow row;
    CReportCells::FillEmptyCells(row.cells, columns);
    m_rows.push_back(std::move(row));
    try {
        m_ranks.Append();
    } catch (...) {
        m_rows.pop_back();
        throw;
    }
    return Count() - 1;
}

void CReportRowStore::PopBack() noexcept {
    if (m_rows.empty()) return;
    m_rows.pop_back();
    m_ranks.PopBack();
}

void CReportRowStore::Remove(const std::vector<int>& slots) noexcept {
    for (int slot : slots) {
        if (!m_ranks.IsLive(slot)) continue;
        m_rows[static_cast<size_t>(slot)] = ReportRow();  // the hole keeps no cells
        m_ranks.Free(slot);
    }
}

void CReportRowStore::Squeeze() noexcept {
    if (m_ranks.Holes() == 0) return;
    size_t out = 0;
    for (size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (!m_ranks.IsLive(static_cast<int>(slot))) continue;
        if (out != slot) m_rows[out] = std::move(m_rows[slot]);
        ++out;
    }
    m_rows.erase(m_rows.begin() + static_cast<ptrdiff_t>(out), m_rows.end());
    m_ranks.Reset(static_cast<int>(out));
}

void CReportRowStore::Clear() noexcept {
    std::vector<ReportRow>().swap(m_rows);
    m_ranks.Reset(0);
}

void CReportRowStore::InsertColumn(int column) {
    // Reserve every row first so that a failed allocation leaves no row with a cell too many.
    m_band.cells.reserve(m_band.cells.size() + 1);
    for (size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (m_ranks.IsLive(static_cast<int>(slot))) m_rows[slot].cells.reserve(m_rows[slot].cells.size() + 1);
    }
    CReportCells::WriteCell(m_band.cells, std::min(column, static_cast<int>(m_band.cells.size())), -1, -1, -1, -1,
                            nullptr);
    for (size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (!m_ranks.IsLive(static_cast<int>(slot))) continue;  // a hole keeps no cells
        ReportRow& row = m_rows[slot];
        CReportCells::WriteCell(row.cells, std::min(column, static_cast<int>(row.cells.size())), -1, -1, -1, -1,
                                nullptr);
    }
}

void CReportRowStore::RemoveColumn(int column) noexcept {
    CReportCells::RemoveCell(m_band.cells, column);
    for (size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (m_ranks.IsLive(static_cast<int>(slot))) CReportCells::RemoveCell(m_rows[slot].cells, column);
    }
}

void CReportRowStore::ReadFields(const ReportRow& row, RPTITEM* item) noexcept {
    item->bkIndex = row.bkIndex;
    item->rowHeight = row.rowHeight;
    item->extraHeight = row.extraHeight;
    item->level = row.level;
    item->state = row.state;
    item->lParam = row.lParam;
    item->key = row.key;
    item->flag = row.flag;
    static const ReportRowNumbers kDefaults;
    const ReportRowNumbers& numbers = row.numbers ? *row.numbers : kDefaults;
    item->number1 = numbers.number1;
    item->number2 = numbers.number2;
    item->real1 = numbers.real1;
    item->real2 = numbers.real2;
}

void CReportRowStore::ApplyFields(ReportRow& row, const RPTITEM& item) {
    const UINT mask = item.mask;
    if ((mask & RPTIF_NUMBERS) && !row.numbers) row.numbers = std::make_unique<ReportRowNumbers>();
    if (mask & RPTIF_BKINDEX) row.bkIndex = item.bkIndex;
    if (mask & RPTIF_ROWHEIGHT) row.rowHeight = item.rowHeight;
    if (mask & RPTIF_EXTRAHEIGHT) row.extraHeight = item.extraHeight;
    if (mask & RPTIF_LEVEL) row.level = item.level;
    if (mask & RPTIF_STATE) row.state = item.state & ~RPTIS_CONTROLBITS;
    if (mask & RPTIF_PARAM) row.lParam = item.lParam;
    if (mask & RPTIF_KEY) row.key = item.key;
    if (mask & RPTIF_FLAG) row.flag = item.flag;
    if (mask & RPTIF_NUMBERS) {
        row.numbers->number1 = item.number1;
        row.numbers->number2 = item.number2;
        row.numbers->real1 = item.real1;
        row.numbers->real2 = item.real2;
    }
}

void CReportRowStore::ApplyCell(ReportRow& row, int subitem, const RPTITEM& item) {
    ReportCell& cell = row.cells[static_cast<size_t>(subitem)];
    const UINT mask = item.mask;
    if (mask & RPTIF_TEXT) {
        if (item.text) {
            const size_t length = wcsnlen(item.text, kReportTextMax);
            cell.text.assign(item.text, length);
            cell.hasText = true;
        } else {
            cell.text.clear();
            cell.hasText = false;
        }
    }
    if (mask & RPTIF_IMAGE) cell.image = item.image;
    if (mask & RPTIF_VALUE2) cell.value2 = item.value2;
    if (mask & RPTIF_CHECK) cell.check = item.check;
    if (mask & RPTIF_VALUE1) cell.value1 = item.value1;
}
