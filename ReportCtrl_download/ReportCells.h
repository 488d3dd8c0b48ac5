#pragma once
// The per-cell fields of a row, one entry per column id. Each cell keeps its text as a string
// of its own, so any text, separator characters included, reads back as it was written.
#include <windows.h>
#include <string>
#include <vector>

struct ReportCell {
    int image = -1;         // -1 none
    int value2 = -1;        // -1 none
    int check = -1;         // -1 no check box
    int value1 = -1;        // -1 none
    bool hasText = false;   // false: the cell has no text (distinct from an empty text)
    std::wstring text;

    // A cell whose four numbers are -1 and that has no text holds nothing.
    bool IsEmpty() const noexcept { return image == -1 && value2 == -1 && check == -1 && value1 == -1 && !hasText; }
};

using ReportCellList = std::vector<ReportCell>;

// The cell operations of the row store. Writers may throw std::bad_alloc; the model calls
// them inside its own barrier.
class CReportCells {
public:
    // Inserts a new entry before entry `subitem` (at the end when subitem equals the count);
    // a null text means no text. False when there are fewer than `subitem` entries.
    static bool WriteCell(ReportCellList& cells, int subitem, int image, int value2, int check, int value1,
                          const wchar_t* text);
    // Removes entry `index`; false when there is none.
    static bool RemoveCell(ReportCellList& cells, int index) noexcept;
    // Replaces entry `subitem`; false when there is none.
    static bool ReplaceCell(ReportCellList& cells, int subitem, int image, int value2, int check, int value1,
                            const wchar_t* text);
    // Reads entry `subitem`: 0 when it does not exist or holds nothing, else 1. The outputs are
    // set to the cell's values (-1 and no text for a missing or empty entry). With a buffer of
    // capacity textMax > 0, up to textMax - 1 characters of the text are copied and terminated.
    static int ParseCell(const ReportCellList& cells, int subitem, int* image, int* value2, int* check, int* value1,
                         wchar_t* text, int textMax, bool* hasText) noexcept;
    // Replaces the list by `count` empty entries.
    static void FillEmptyCells(ReportCellList& cells, int count);
};
