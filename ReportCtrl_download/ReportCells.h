#pragma once
// The per-cell fields of a row, one entry per column id. Each cell keeps its text as a string
// of its own, so any text, separator characters included, reads back as it was written.
#include <windows.h>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

// A cell's text in one heap block: its length, the characters and a terminator. A list of a
// million rows holds millions of these, so a cell pays one pointer for its text, not a string
// object's 24 bytes; copying throws std::bad_alloc, moving never does.
class ReportText {
public:
    ReportText() noexcept = default;
    ReportText(const ReportText& other) { assign(other.data(), other.size()); }
    ReportText(ReportText&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    ReportText& operator=(const ReportText& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    ReportText& operator=(ReportText&& other) noexcept {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~ReportText() { delete[] m_block; }

    // Texts longer than 65,535 characters are cut there (the store cuts them far shorter).
    void assign(const wchar_t* text, size_t length);
    void assign(const wchar_t* text) { assign(text, text ? wcslen(text) : 0); }
    void clear() noexcept {
        delete[] m_block;
        m_block = nullptr;
    }
    size_t size() const noexcept { return m_block ? m_block[0] : 0; }
    bool empty() const noexcept { return size() == 0; }
    // Terminated; an empty string when there is no text.
    const wchar_t* data() const noexcept { return m_block ? m_block + 1 : L""; }
    const wchar_t* c_str() const noexcept { return data(); }
    std::wstring str() const { return std::wstring(data(), size()); }

private:
    wchar_t* m_block = nullptr;  // [0] the length, then the characters and a terminator; null when empty
};

struct ReportCell {
    int image = -1;         // -1 none
    int value2 = -1;        // -1 none
    int check = -1;         // -1 no check box
    int value1 = -1;        // -1 none
    ReportText text;
    bool hasText = false;   // false: the cell has no text (distinct from an empty text)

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
