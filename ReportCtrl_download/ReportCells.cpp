/*
 * Packs a row's cells into one block of 16-bit units and reads them back. HeaderOf decides what a
 * record stores, RecordUnits derives its length from that header alone, and OffsetOf finds an
 * entry by adding up the lengths before it, so these must agree with WriteRecord and operator[].
 * Changes that alter a record's length go through Rebuild, which fills a new block while the old
 * one is still readable; Erase and same-length replacements work in place. The static CReportCells
 * functions turn int indexes and plain strings into calls on the list. A list without entries has
 * a null block, never a block with count 0.
 */
#include "ReportCtrl_download/ReportCells.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {
constexpr unsigned kImageBit = 0x1;
constexpr unsigned kValue2Bit = 0x2;
constexpr unsigned kCheckBit = 0x4;
constexpr unsigned kValue1Bit = 0x8;
constexpr unsigned kTextBit = 0x10;
constexpr unsigned kLengthShift = 5;

size_t NumbersIn(unsigned header) noexcept {
    // Each flag is shifted down to 0 or 1 and added: header 0x5 (image and check) gives 2.
    return (header & kImageBit) + ((header & kValue2Bit) >> 1) + ((header & kCheckBit) >> 2) +
           ((header & kValue1Bit) >> 3);
}

// An image with a three-character text has header 0x71: one header unit, two for the number and
// three characters make 6.
size_t RecordUnits(unsigned header) noexcept { return 1 + 2 * NumbersIn(header) + (header >> kLengthShift); }

// A number equal to -1 is not stored; reading gets it back from ReportCell's default.
unsigned HeaderOf(const ReportCell& cell) noexcept {
    unsigned header = 0;
    if (cell.image != -1) header |= kImageBit;
    if (cell.value2 != -1) header |= kValue2Bit;
    if (cell.check != -1) header |= kCheckBit;
    if (cell.value1 != -1) header |= kValue1Bit;
    if (cell.hasText) {
        // The cut to kMaxText keeps the header within 16 bits: 0x7FF shifted by 5 is 0xFFE0, which
        // leaves the five flag bits free.
        header |= kTextBit | static_cast<unsigned>(std::min(cell.text.size(), ReportCellList::kMaxText)) << kLengthShift;
    }
    return header;
}

// Writes the record of `cell` at `at` and answers the unit after it. A text read from the record
// being rewritten in place already lies where it goes, hence the move.
wchar_t* WriteRecord(wchar_t* at, const ReportCell& cell) noexcept {
    const unsigned header = HeaderOf(cell);
    *at++ = static_cast<wchar_t>(header);
    auto put = [&](unsigned bit, int value) {
        if (!(header & bit)) return;
        // Copied bytewise because a number can start at any 16-bit unit, which need not be aligned
        // for an int.
        std::memcpy(at, &value, sizeof(value));
        at += 2;
    };
    put(kImageBit, cell.image);
    put(kValue2Bit, cell.value2);
    put(kCheckBit, cell.check);
    put(kValue1Bit, cell.value1);
    // Taken from the header, not from the text's size, so a cut text writes just the units
    // RecordUnits counted.
    const size_t length = header >> kLengthShift;
    wmemmove(at, cell.text.data(), length);
    return at + length;
}
}  // namespace

size_t ReportCellList::OffsetOf(size_t index) const noexcept {
    // Unit 0 holds the count, so records start at 1. The index must not exceed size(); at size()
    // the result is the end of the used units, and without a block it is 1, which lets Rebuild
    // size a first block by the same sum.
    size_t offset = 1;
    if (!m_block) return offset;
    for (size_t i = 0; i < index; ++i) offset += RecordUnits(m_block[offset]);
    return offset;
}

ReportCell ReportCellList::operator[](size_t index) const noexcept {
    ReportCell cell;
    if (index >= size()) return cell;
    const wchar_t* at = m_block + OffsetOf(index);
    const unsigned header = *at++;
    auto take = [&](unsigned bit, int* value) {
        if (!(header & bit)) return;
        std::memcpy(value, at, sizeof(*value));
        at += 2;
    };
    // The numbers must be taken in the order WriteRecord puts them, since nothing but the header
    // tells them apart.
    take(kImageBit, &cell.image);
    take(kValue2Bit, &cell.value2);
    take(kCheckBit, &cell.check);
    take(kValue1Bit, &cell.value1);
    if (header & kTextBit) {
        cell.hasText = true;
        cell.text = ReportTextView(at, header >> kLengthShift);
    }
    return cell;
}

// Equal `cut` and `resume` insert a cell; `resume` one past `cut` replaces one. The old block is
// left untouched, so a throwing allocation changes nothing, and freeing it is up to the caller.
wchar_t* ReportCellList::Rebuild(size_t count, size_t cut, const ReportCell* cell, size_t resume) const {
    const size_t cutAt = OffsetOf(cut);
    const size_t resumeAt = OffsetOf(resume);
    const size_t end = OffsetOf(size());
    // Inserting "ab" at 1 into two empty entries: cutAt and resumeAt are 2, end is 3, so 2 + 3 + 1
    // = 6 units.
    wchar_t* block = new wchar_t[cutAt + (cell ? RecordUnits(HeaderOf(*cell)) : 0) + (end - resumeAt)];
    block[0] = static_cast<wchar_t>(count);
    if (m_block) wmemcpy(block + 1, m_block + 1, cutAt - 1);
    wchar_t* at = block + cutAt;
    if (cell) at = WriteRecord(at, *cell);
    if (m_block) wmemcpy(at, m_block + resumeAt, end - resumeAt);
    return block;
}

bool ReportCellList::Insert(size_t index, const ReportCell& cell) {
    const size_t count = size();
    // The count has a single 16-bit unit, so one entry more than kMaxCells would wrap it to 0.
    if (index > count || count >= kMaxCells) return false;
    wchar_t* block = Rebuild(count + 1, index, &cell, index);
    // Freed only after Rebuild, because the cell's text may point into this block.
    delete[] m_block;
    m_block = block;
    return true;
}

bool ReportCellList::Replace(size_t index, const ReportCell& cell) {
    if (index >= size()) return false;
    const size_t at = OffsetOf(index);
    // A record that keeps its length is rewritten where it is; a text read from it keeps its
    // place there too.
    if (RecordUnits(HeaderOf(cell)) == RecordUnits(m_block[at])) {
        WriteRecord(m_block + at, cell);
        return true;
    }
    wchar_t* block = Rebuild(size(), index, &cell, index + 1);
    delete[] m_block;
    m_block = block;
    return true;
}

void ReportCellList::Erase(size_t index) noexcept {
    const size_t count = size();
    if (index >= count) return;
    if (count == 1) {
        clear();
        return;
    }
    const size_t at = OffsetOf(index);
    // Read before the move below overwrites this record's header.
    const size_t next = at + RecordUnits(m_block[at]);
    const size_t end = OffsetOf(count);
    // The block keeps its length; the units past the last record are unused.
    wmemmove(m_block + at, m_block + next, end - next);
    m_block[0] = static_cast<wchar_t>(count - 1);
}

void ReportCellList::AssignEmpty(size_t count) {
    count = std::min(count, kMaxCells);
    if (count == 0) {
        clear();
        return;
    }
    wchar_t* block = new wchar_t[count + 1];
    block[0] = static_cast<wchar_t>(count);
    // A zero header means no numbers and no text, so an empty entry takes exactly one unit.
    wmemset(block + 1, 0, count);
    delete[] m_block;
    m_block = block;
}

void ReportCellList::clear() noexcept {
    delete[] m_block;
    m_block = nullptr;
}

namespace {
// The cell only views `text`, so the string must outlive the use of the result. A null pointer
// gives no text, while L"" gives an empty text that is still recorded as present.
ReportCell MakeCell(int image, int value2, int check, int value1, const wchar_t* text) {
    ReportCell cell;
    cell.image = image;
    cell.value2 = value2;
    cell.check = check;
    cell.value1 = value1;
    if (text) {
        cell.hasText = true;
        cell.text = ReportTextView(text, wcslen(text));
    }
    return cell;
}
}  // namespace

bool CReportCells::WriteCell(ReportCellList& cells, int subitem, int image, int value2, int check, int value1,
                             const wchar_t* text) {
    // Checked before the cast, which would turn -1 into a huge index.
    if (subitem < 0) return false;
    return cells.Insert(static_cast<size_t>(subitem), MakeCell(image, value2, check, value1, text));
}

bool CReportCells::RemoveCell(ReportCellList& cells, int index) noexcept {
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) return false;
    cells.Erase(static_cast<size_t>(index));
    return true;
}

bool CReportCells::ReplaceCell(ReportCellList& cells, int subitem, int image, int value2, int check, int value1,
                               const wchar_t* text) {
    if (subitem < 0) return false;
    return cells.Replace(static_cast<size_t>(subitem), MakeCell(image, value2, check, value1, text));
}

int CReportCells::ParseCell(const ReportCellList& cells, int subitem, int* image, int* value2, int* check,
                            int* value1, wchar_t* text, int textMax, bool* hasText) noexcept {
    const bool exists = subitem >= 0 && static_cast<size_t>(subitem) < cells.size();
    const ReportCell cell = exists ? cells[static_cast<size_t>(subitem)] : ReportCell();
    if (image) *image = cell.image;
    if (value2) *value2 = cell.value2;
    if (check) *check = cell.check;
    if (value1) *value1 = cell.value1;
    if (hasText) *hasText = cell.hasText;
    if (text && textMax > 0) {
        // One place is kept for the terminator: with textMax 4, "hello" is copied as "hel". A
        // missing entry has an empty text, so the buffer then holds just the terminator.
        const size_t n = std::min(cell.text.size(), static_cast<size_t>(textMax - 1));
        wmemcpy(text, cell.text.data(), n);
        text[n] = L'\0';
    }
    return exists && !cell.IsEmpty() ? 1 : 0;
}

void CReportCells::FillEmptyCells(ReportCellList& cells, int count) {
    cells.AssignEmpty(count > 0 ? static_cast<size_t>(count) : 0);
}
