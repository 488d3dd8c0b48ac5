#pragma once
// The cells of a row, one entry per column id, kept with their texts in one heap block. A list
// of a million rows would otherwise pay a vector and a text block per cell, each with its own
// heap header; here a cell stores a header word, the numbers that are set and its characters,
// so three short texts cost a few dozen bytes. Any text, separator characters included, reads
// back as it was written.
#include <windows.h>
#include <cstddef>
#include <cwchar>
#include <string>
#include <utility>

// A cell's text: characters and a count, not terminated. A view read from a list stays valid
// until that list changes.
class ReportTextView {
public:
    ReportTextView() noexcept = default;
    ReportTextView(const wchar_t* data, size_t size) noexcept : m_data(size ? data : L""), m_size(size) {}
    size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    const wchar_t* data() const noexcept { return m_data; }
    std::wstring str() const { return std::wstring(m_data, m_size); }

private:
    const wchar_t* m_data = L"";
    size_t m_size = 0;
};

// One cell as read from a list or given to one.
struct ReportCell {
    int image = -1;         // -1 none
    int value2 = -1;        // -1 none
    int check = -1;         // -1 no check box
    int value1 = -1;        // -1 none
    ReportTextView text;
    bool hasText = false;   // false: the cell has no text (distinct from an empty text)

    // A cell whose four numbers are -1 and that has no text holds nothing.
    bool IsEmpty() const noexcept { return image == -1 && value2 == -1 && check == -1 && value1 == -1 && !hasText; }
};

// The block is an array of 16-bit units: the entry count, then one record per entry. A record
// is a header unit (bits 0-3: image, value2, check, value1 stored; bit 4: has a text; bits
// 5-15: the text's length), each stored number in two units, then the characters. Reading
// entry i walks the records before it, which is cheap for a row's handful of columns.
class ReportCellList {
public:
    static constexpr size_t kMaxCells = 0xFFFF;
    // Longer texts are cut here; the row store cuts them far shorter.
    static constexpr size_t kMaxText = 0x7FF;

    ReportCellList() noexcept = default;
    ReportCellList(const ReportCellList&) = delete;
    ReportCellList(ReportCellList&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    ReportCellList& operator=(const ReportCellList&) = delete;
    ReportCellList& operator=(ReportCellList&& other) noexcept {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~ReportCellList() { delete[] m_block; }

    size_t size() const noexcept { return m_block ? static_cast<size_t>(m_block[0]) : 0; }
    // Entry `index` (below size()); its text views this list's block.
    ReportCell operator[](size_t index) const noexcept;

    // Writers leave the list as it was when they throw std::bad_alloc. The cell's text may view
    // this list's own block.
    // Inserts before entry `index` (at the end when it equals size()); false past the end or
    // when the list holds kMaxCells entries.
    bool Insert(size_t index, const ReportCell& cell);
    // Replaces entry `index`, in place when its record keeps its length; false when there is none.
    bool Replace(size_t index, const ReportCell& cell);
    // Removes entry `index` in place, without allocating.
    void Erase(size_t index) noexcept;
    // `count` empty entries (at most kMaxCells).
    void AssignEmpty(size_t count);
    void clear() noexcept;

private:
    size_t OffsetOf(size_t index) const noexcept;  // first unit of entry `index`; the block's length at size()
    // Builds a block of `count` entries: the records of this block's entries [0, cut), then
    // `cell` when given, then those from `resume` on.
    wchar_t* Rebuild(size_t count, size_t cut, const ReportCell* cell, size_t resume) const;

    wchar_t* m_block = nullptr;  // null: no entries
};

// The cell operations of the row store. Writers may throw std::bad_alloc; the model calls
// them inside its own barrier.
class CReportCells {
public:
    // Inserts a new entry before entry `subitem` (at the end when subitem equals the count);
    // a null text means no text. False when there are fewer than `subitem` entries or the list
    // is full.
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
