/*
 * Stores the report's rows as records in slots, with m_ranks telling which slots hold a row and
 * which are holes. m_rows and m_ranks have to describe the same slots, so the methods that add,
 * drop or close up slots change both. Cells are added and removed for the band row and the live
 * rows together, which keeps their column ids aligned. The static methods copy between a row and
 * an RPTITEM, using the item's mask when they write. Anything else that keeps slot numbers has to
 * translate them through the ranks before Squeeze renumbers the slots.
 */
#include "ReportCtrl_download/ReportRowStore.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

int CReportRowStore::Append(int columns) {
    ReportRow row;
    CReportCells::FillEmptyCells(row.cells, columns);
    m_rows.push_back(std::move(row));
    try {
        // If the ranks can't grow, the record just added is taken off again, so both keep the same
        // number of slots.
        m_ranks.Append();
    } catch (...) {
        m_rows.pop_back();
        throw;
    }
    // This is an item index, not a slot: with 5 slots of which 2 are holes, the new row lands in
    // slot 5 but the result is 3.
    return Count() - 1;
}

void CReportRowStore::PopBack() noexcept {
    if (m_rows.empty()) return;
    m_rows.pop_back();
    m_ranks.PopBack();
}

void CReportRowStore::Remove(const std::vector<int>& slots) noexcept {
    for (int slot : slots) {
        // A slot listed twice is already a hole the second time, so it is freed once.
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
        // out never passes slot, so a move can't overwrite a row still to be read. With holes at 1
        // and 3 of five slots, slot 2 moves to 1 and slot 4 to 2, and out ends at 3.
        if (out != slot) m_rows[out] = std::move(m_rows[slot]);
        ++out;
    }
    m_rows.erase(m_rows.begin() + static_cast<ptrdiff_t>(out), m_rows.end());
    // Has to come last: the loop above still asks the old ranks which slots are live.
    m_ranks.Reset(static_cast<int>(out));
}

void CReportRowStore::Clear() noexcept {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<ReportRow>().swap(m_rows);
    m_ranks.Reset(0);
}

bool CReportRowStore::InsertColumn(int column) {
    // The band row gets and loses cells with every live row, so its size stands for theirs.
    if (m_band.cells.size() >= ReportCellList::kMaxCells) return false;
    const ReportCell empty;
    // Where the new cell goes in a list of `count` cells: at the end when the id is past it.
    auto at = [&](size_t count) { return std::min(static_cast<size_t>(column), count); };
    auto live = [&](size_t slot) { return m_ranks.IsLive(static_cast<int>(slot)); };  // a hole keeps no cells
    // Stands outside the try block because a failure here comes before any row has changed.
    m_band.cells.Insert(at(m_band.cells.size()), empty);
    // A failed allocation takes the new cell out of the rows that have it, so no row is left
    // with a cell too many.
    size_t done = 0;
    try {
        for (; done < m_rows.size(); ++done) {
            if (live(done)) m_rows[done].cells.Insert(at(m_rows[done].cells.size()), empty);
        }
    } catch (...) {
        // done is the row whose insertion failed, so just the rows before it have the new cell.
        for (size_t slot = 0; slot < done; ++slot) {
            // Size minus one is the count before the insertion, so at() gives the same place
            // again: for column 5 in a row of 3 cells, the cell went in at 3 and comes out at 3.
            if (live(slot)) m_rows[slot].cells.Erase(at(m_rows[slot].cells.size() - 1));
        }
        m_band.cells.Erase(at(m_band.cells.size() - 1));
        throw;
    }
    return true;
}

void CReportRowStore::RemoveColumn(int column) noexcept {
    CReportCells::RemoveCell(m_band.cells, column);
    for (size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (m_ranks.IsLive(static_cast<int>(slot))) CReportCells::RemoveCell(m_rows[slot].cells, column);
    }
}

// Fills the fields whatever item->mask says. A row without extras answers from the shared
// defaults, so number2 reads as 1, not 0.
void CReportRowStore::ReadFields(const ReportRow& row, RPTITEM* item) noexcept {
    const ReportRowExtras& extras = row.Extras();
    item->bkIndex = extras.bkIndex;
    item->rowHeight = extras.rowHeight;
    item->extraHeight = extras.extraHeight;
    item->level = extras.level;
    item->state = row.state;
    item->lParam = row.lParam;
    item->key = row.key;
    item->flag = row.flag;
    item->number1 = extras.number1;
    item->number2 = extras.number2;
    item->real1 = extras.real1;
    item->real2 = extras.real2;
}

namespace {
// Bit for bit, so that a written -0.0 reads back as such.
bool SameReal(double a, double b) noexcept { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Whether the masked extra fields of `item` hold anything but the defaults.
bool NeedsExtras(const RPTITEM& item) noexcept {
    static const ReportRowExtras kDefaults;
    const UINT mask = item.mask;
    // Unmasked fields are not looked at, so they may hold anything. Zero is not the default
    // everywhere: a masked level, bkIndex or number2 of 0 makes the row need extras.
    return ((mask & RPTIF_BKINDEX) && item.bkIndex != kDefaults.bkIndex) ||
           ((mask & RPTIF_ROWHEIGHT) && item.rowHeight != kDefaults.rowHeight) ||
           ((mask & RPTIF_EXTRAHEIGHT) && item.extraHeight != kDefaults.extraHeight) ||
           ((mask & RPTIF_LEVEL) && item.level != kDefaults.level) ||
           ((mask & RPTIF_NUMBERS) && (item.number1 != kDefaults.number1 || item.number2 != kDefaults.number2 ||
                                       !SameReal(item.real1, kDefaults.real1) || !SameReal(item.real2, kDefaults.real2)));
}
}  // namespace

void CReportRowStore::ApplyFields(ReportRow& row, const RPTITEM& item) {
    const UINT mask = item.mask;
    // A row without extras keeps none while only defaults are written to them.
    if (!row.extras && NeedsExtras(item)) row.extras = std::make_unique<ReportRowExtras>();
    // The one allocation is already done, so no failure can leave the fields half written.
    if (mask & RPTIF_STATE) row.state = item.state & ~RPTIS_CONTROLBITS;
    if (mask & RPTIF_PARAM) row.lParam = item.lParam;
    if (mask & RPTIF_KEY) row.key = item.key;
    if (mask & RPTIF_FLAG) row.flag = item.flag;
    ReportRowExtras* extras = row.extras.get();
    // Without extras, the masked extra fields all equal their defaults, which is what reading the
    // row answers anyway.
    if (!extras) return;
    if (mask & RPTIF_BKINDEX) extras->bkIndex = item.bkIndex;
    if (mask & RPTIF_ROWHEIGHT) extras->rowHeight = item.rowHeight;
    if (mask & RPTIF_EXTRAHEIGHT) extras->extraHeight = item.extraHeight;
    if (mask & RPTIF_LEVEL) extras->level = item.level;
    if (mask & RPTIF_NUMBERS) {
        extras->number1 = item.number1;
        extras->number2 = item.number2;
        extras->real1 = item.real1;
        extras->real2 = item.real2;
    }
}

void CReportRowStore::ApplyCell(ReportRow& row, int subitem, const RPTITEM& item) {
    // Changes are made on a copy that carries the unmasked fields along, and Replace then writes
    // it in one step. subitem must be the index of an existing cell.
    ReportCell cell = row.cells[static_cast<size_t>(subitem)];
    const UINT mask = item.mask;
    if (mask & RPTIF_TEXT) {
        // A null text means the cell has none, while an empty string still counts as a text.
        cell.hasText = item.text != nullptr;
        // At most kReportTextMax characters are examined, so a longer text needs no terminator
        // within that range. The view points into the caller's buffer, which must stay valid until
        // Replace returns.
        cell.text = item.text ? ReportTextView(item.text, wcsnlen(item.text, kReportTextMax)) : ReportTextView();
    }
    if (mask & RPTIF_IMAGE) cell.image = item.image;
    if (mask & RPTIF_VALUE2) cell.value2 = item.value2;
    if (mask & RPTIF_CHECK) cell.check = item.check;
    if (mask & RPTIF_VALUE1) cell.value1 = item.value1;
    row.cells.Replace(static_cast<size_t>(subitem), cell);
}
