#include "ReportCtrl_download/ReportCells.h"

#include <algorithm>
#include <cwchar>

void ReportText::assign(const wchar_t* text, size_t length) {
    length = std::min<size_t>(length, 0xFFFF);
    if (length == 0) {
        clear();  // an empty text needs no block
        return;
    }
    wchar_t* block = new wchar_t[length + 2];
    block[0] = static_cast<wchar_t>(length);
    wmemcpy(block + 1, text, length);
    block[length + 1] = L'\0';
    delete[] m_block;
    m_block = block;
}

namespace {
ReportCell MakeCell(int image, int value2, int check, int value1, const wchar_t* text) {
    ReportCell cell;
    cell.image = image;
    cell.value2 = value2;
    cell.check = check;
    cell.value1 = value1;
    if (text) {
        cell.hasText = true;
        cell.text.assign(text);
    }
    return cell;
}
}  // namespace

bool CReportCells::WriteCell(ReportCellList& cells, int subitem, int image, int value2, int check, int value1,
                             const wchar_t* text) {
    if (subitem < 0 || static_cast<size_t>(subitem) > cells.size()) return false;
    cells.insert(cells.begin() + subitem, MakeCell(image, value2, check, value1, text));
    return true;
}

bool CReportCells::RemoveCell(ReportCellList& cells, int index) noexcept {
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) return false;
    cells.erase(cells.begin() + index);
    return true;
}

bool CReportCells::ReplaceCell(ReportCellList& cells, int subitem, int image, int value2, int check, int value1,
                               const wchar_t* text) {
    if (subitem < 0 || static_cast<size_t>(subitem) >= cells.size()) return false;
    cells[subitem] = MakeCell(image, value2, check, value1, text);
    return true;
}

int CReportCells::ParseCell(const ReportCellList& cells, int subitem, int* image, int* value2, int* check,
                            int* value1, wchar_t* text, int textMax, bool* hasText) noexcept {
    static const ReportCell kEmpty;
    const bool exists = subitem >= 0 && static_cast<size_t>(subitem) < cells.size();
    const ReportCell& cell = exists ? cells[subitem] : kEmpty;
    if (image) *image = cell.image;
    if (value2) *value2 = cell.value2;
    if (check) *check = cell.check;
    if (value1) *value1 = cell.value1;
    if (hasText) *hasText = cell.hasText;
    if (text && textMax > 0) {
        const size_t n = cell.hasText ? std::min(cell.text.size(), static_cast<size_t>(textMax - 1)) : 0;
        wmemcpy(text, cell.text.data(), n);
        text[n] = L'\0';
    }
    return exists && !cell.IsEmpty() ? 1 : 0;
}

void CReportCells::FillEmptyCells(ReportCellList& cells, int count) {
    cells.assign(count > 0 ? static_cast<size_t>(count) : 0, ReportCell());
}
