#pragma once
// The row array: one record per item in a slot that stays its own while the row exists, plus the
// band row's record. A deleted row leaves a hole, so that a deletion moves nothing; a row's item
// index is the rank of its slot, and equals the slot until the first deletion. Holes are closed
// in one pass (Squeeze) once they are worth it. Rows hold only what the owner gave them; the
// selection, focus and expansion bits of a row's state are the model's and are added when an
// item is read.
#include <windows.h>
#include <memory>
#include <vector>

#include "ReportCtrl_download/ReportCells.h"
#include "ReportCtrl_download/ReportCtrlTypes.h"
#include "ReportCtrl_download/ReportSlotRanks.h"

// The fields few rows set: the row-colour index, the heights, a level of the row's own and the
// number group (RPTIF_NUMBERS). They live apart from the row, and only once one of them is
// written with a value other than its default.
struct ReportRowExtras {
    int bkIndex = -1;       // row-colour table index, -1 none
    int rowHeight = 0;      // variable height, counted with RPTP_ROWEXTRAAREA
    int extraHeight = 0;    // height always added
    int level = -1;         // tree level as last written; tree rows answer their node's level
    int number1 = 0;
    int number2 = 1;
    double real1 = 0.0;
    double real2 = 0.0;
};

struct ReportRow {
    ReportCellList cells;   // one entry per column id
    std::unique_ptr<ReportRowExtras> extras;  // null: each of those fields at its default
    UINT state = 0;         // owner bits and BOLD/OWNERDRAW; never the control's bits
    LPARAM lParam = 0;
    UINT key = 0;
    int node = -1;          // slot of the row's tree item, -1 none
    BYTE flag = 0;
    bool deleteNoticed = false;  // its owner has had its RPTN_DELETEITEM

    // The row's extra fields, the defaults when it has none.
    const ReportRowExtras& Extras() const noexcept {
        static const ReportRowExtras kDefaults;
        return extras ? *extras : kDefaults;
    }
    int RowHeight() const noexcept { return extras ? extras->rowHeight : 0; }
    int ExtraHeight() const noexcept { return extras ? extras->extraHeight : 0; }
};

// Texts longer than this are cut when written; reads go through buffers of one more.
constexpr int kReportTextMax = 255;

class CReportRowStore {
public:
    int Count() const noexcept { return m_ranks.Live(); }
    bool IsRow(int row) const noexcept { return row == RPT_BANDROW || (row >= 0 && row < Count()); }
    // Row -1 is the band row.
    ReportRow& operator[](int row) noexcept { return row == RPT_BANDROW ? m_band : m_rows[SlotIndex(row)]; }
    const ReportRow& operator[](int row) const noexcept { return row == RPT_BANDROW ? m_band : m_rows[SlotIndex(row)]; }

    // Slots: rows and holes, in item order.
    int Slots() const noexcept { return m_ranks.Slots(); }
    int Holes() const noexcept { return m_ranks.Holes(); }
    const CSlotRanks& Ranks() const noexcept { return m_ranks; }
    // The item index of a row's slot, -2 for a hole.
    int RowOfSlot(int slot) const noexcept { return m_ranks.IsLive(slot) ? m_ranks.Rank(slot) : -2; }
    ReportRow& AtSlot(int slot) noexcept { return m_rows[static_cast<size_t>(slot)]; }
    const ReportRow& AtSlot(int slot) const noexcept { return m_rows[static_cast<size_t>(slot)]; }

    // A new row at the end with `columns` empty cells; its item index. Throws std::bad_alloc.
    int Append(int columns);
    void PopBack() noexcept;
    // Removes the rows in `slots`: each leaves a hole, and every later row's item index drops by
    // one per removed row before it without anything moving.
    void Remove(const std::vector<int>& slots) noexcept;
    // Closes the holes: every row moves to the slot of its item index.
    void Squeeze() noexcept;
    void Clear() noexcept;
    // An empty cell at column id `column` in every row and in the band row; false when rows hold
    // as many cells as they can. Throws std::bad_alloc, leaving every row as it was.
    bool InsertColumn(int column);
    // Takes the cell at column id `column` out of every row and the band row again.
    void RemoveColumn(int column) noexcept;

    // The row fields of `item` (all but the cells), and the row's own state bits.
    static void ReadFields(const ReportRow& row, RPTITEM* item) noexcept;
    // Applies the masked row fields of `item`; state keeps the control's bits out. Throws
    // std::bad_alloc for a row's first extra fields, leaving the row as it was.
    static void ApplyFields(ReportRow& row, const RPTITEM& item);
    // Applies the masked cell fields of `item` to cell `subitem`, keeping unmasked ones;
    // without RPTIF_TEXT the old text stays. Text is cut at kReportTextMax. Throws std::bad_alloc.
    static void ApplyCell(ReportRow& row, int subitem, const RPTITEM& item);

private:
    size_t SlotIndex(int row) const noexcept { return static_cast<size_t>(m_ranks.Holes() == 0 ? row : m_ranks.Select(row)); }

    std::vector<ReportRow> m_rows;  // by slot; a hole's record is empty
    CSlotRanks m_ranks;             // which slots hold rows
    ReportRow m_band;               // the band row (-1)
};
