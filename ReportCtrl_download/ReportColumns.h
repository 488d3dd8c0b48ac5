#pragma once
// The columns as plain data: the control's copy of each definition (the column id is its
// index) and the shown columns in header order with their widths. The window keeps the system
// header in step with this and hands back the header's order after it changes.
#include <windows.h>
#include <string>
#include <vector>

#include "ReportCtrl_download/HeaderWidths.h"
#include "ReportCtrl_download/ReportCtrlTypes.h"

// Every width a column takes lies within 0 and kUnboundedWidth, the header's own bound; the
// sums of widths are kept in 64 bits and answered up to this, so a client coordinate added to
// one stays an int.
constexpr int kReportMaxTotalExtent = 0x3FFFFFFF;

struct ReportColumn {
    UINT flags = 0;          // RPTCF_ bits and the HDF_ format
    int width = RPT_DEFAULT_COLUMN_WIDTH;
    int minWidth = 0;
    int maxWidth = 0;        // below 1: no maximum
    int image = 0;           // taken with RPTCF_IMAGE
    std::wstring text;       // taken with RPTCF_TEXT
    bool clickable = false;  // RPTCF_CLICKABLE: a header click sorts by it
};

class CReportColumns {
public:
    int Count() const noexcept { return static_cast<int>(m_columns.size()); }
    bool IsColumn(int id) const noexcept { return id >= 0 && id < Count(); }
    const ReportColumn& operator[](int id) const noexcept { return m_columns[static_cast<size_t>(id)]; }

    // Defines a column at `id` (clamped to the end) and raises the ids of shown columns at or
    // after it; the actual id. Throws std::bad_alloc.
    int Insert(int id, const RPTCOLUMN& definition);
    // Replaces a definition; false for an unknown id. Throws std::bad_alloc.
    bool Set(int id, const RPTCOLUMN& definition);
    // The definition; the text points at the kept copy. False for an unknown id.
    bool Get(int id, RPTCOLUMN* out) const noexcept;
    // Width after the column's limits; the change of the total width in *delta. False for an
    // unknown id.
    bool SetWidth(int id, int width, int* delta) noexcept;
    // The width the header gave the column, taken as it is (the header keeps the limits).
    bool SetHeaderWidth(int id, int width, int* delta) noexcept;
    // A change of format bits the header reports (alignment bits only).
    void SetAlignment(int id, UINT format) noexcept;

    int ShownCount() const noexcept { return static_cast<int>(m_order.size()); }
    int TotalWidth() const noexcept;
    // Shows a column at header position `order` (clamped); false when it is shown already or
    // unknown. Throws std::bad_alloc.
    bool Show(int id, int order);
    bool Hide(int id) noexcept;
    // The header's order after a drag: column ids by header position. Throws std::bad_alloc.
    void SetOrder(const std::vector<int>& ids);
    // Header position of a column, -1 when it is not shown or the id is negative.
    int HeaderPos(int id) const noexcept;
    // Column id at a header position, -1 outside.
    int ColumnAt(int headerPos) const noexcept;
    // Left edge of a header position relative to the rows' left edge (the total width at the end).
    int LeftOf(int headerPos) const noexcept;
    // The header position whose extent holds x (relative to the rows' left edge), -1 none.
    int HeaderPosFromX(int x) const noexcept;

private:
    static ReportColumn FromDefinition(const RPTCOLUMN& definition);
    void RecomputeTotal() noexcept;

    std::vector<ReportColumn> m_columns;  // by column id
    std::vector<int> m_order;             // column ids by header position
    long long m_totalWidth = 0;           // sum of the shown columns' widths
};
