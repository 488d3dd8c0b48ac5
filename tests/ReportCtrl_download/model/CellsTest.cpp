// Cells, row fields and properties of the report model.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ReportCtrl_download/model/ReportFixture.h"
#include "tests/support/TraceLines.h"

using namespace report_test;

namespace {

// Follows one list through the static CReportCells operations: WriteCell inserts, ReplaceCell
// overwrites, RemoveCell closes the gap and ParseCell reads. The steps build on each other, so the
// indexes used later depend on the sizes left by the earlier ones.
TEST(ReportCells, OperationsOnTheCellListFollowTheirEntryRules) {
    ReportCellList cells;
    CReportCells::FillEmptyCells(cells, 3);
    ASSERT_EQ(3u, cells.size());
    EXPECT_TRUE(cells[0].IsEmpty() && cells[1].IsEmpty() && cells[2].IsEmpty());

    struct Case {
        const char* what;
        int subitem;
        bool expected;
    };
    const Case writes[] = {{"before the first", 0, true}, {"at the end", 4, true}, {"past the end", 6, false},
                           {"negative", -1, false}};
    // WriteCell inserts an entry instead of overwriting one. The write at 0 takes the list from 3
    // to 4 entries, and 4 is then the end, so that write appends and makes 5. Index 6 would leave
    // a gap and is refused, as is -1, hence the size of 5 after the loop.
    for (const Case& c : writes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, CReportCells::WriteCell(cells, c.subitem, 1, 2, 3, 4, L"t"));
    }
    EXPECT_EQ(5u, cells.size());
    // Five entries have indexes 0 to 4, so 5 is refused. Once entry 4 is gone the list has four,
    // and replacing at 4 fails, because ReplaceCell does not append the way WriteCell does.
    EXPECT_FALSE(CReportCells::RemoveCell(cells, 5));
    EXPECT_TRUE(CReportCells::RemoveCell(cells, 4));
    EXPECT_FALSE(CReportCells::ReplaceCell(cells, 4, -1, -1, -1, -1, nullptr));
    EXPECT_TRUE(CReportCells::ReplaceCell(cells, 1, 2, -1, -1, -1, L"abc"));

    int image = 0, value2 = 0, check = 0, value1 = 0;
    bool hasText = false;
    wchar_t text[3] = L"xx";
    // The return value says whether the cell holds anything. The outputs are written even when it
    // is 0, which is why image reads -1 and the buffer is emptied in the next two reads.
    EXPECT_EQ(1, CReportCells::ParseCell(cells, 1, &image, &value2, &check, &value1, text, 3, &hasText));
    EXPECT_EQ(2, image);
    EXPECT_EQ(-1, value2);
    EXPECT_TRUE(hasText);
    EXPECT_STREQ(L"ab", text);  // capacity 3: two characters and the terminator
    // An entry that holds nothing reads as absent; so does one that does not exist.
    EXPECT_EQ(0, CReportCells::ParseCell(cells, 2, &image, &value2, &check, &value1, text, 3, &hasText));
    EXPECT_EQ(-1, image);
    EXPECT_STREQ(L"", text);
    // Outputs the caller does not want can be null, the text buffer included when its capacity is
    // 0.
    EXPECT_EQ(0, CReportCells::ParseCell(cells, 9, &image, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    // A cell with an empty text is not empty.
    ASSERT_TRUE(CReportCells::ReplaceCell(cells, 2, -1, -1, -1, -1, L""));
    EXPECT_EQ(1, CReportCells::ParseCell(cells, 2, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &hasText));
    EXPECT_TRUE(hasText);
}

// What a cell should read back as, kept beside the list under test.
struct ExpectedCell {
    // For the four numbers -1 stands for "none". A text needs the separate hasText flag, since an
    // empty text counts as content and an absent one does not.
    int image = -1, value2 = -1, check = -1, value1 = -1;
    bool hasText = false;
    std::wstring text;
};

// Turns an expectation into the form the list takes. The text goes in as pointer and length, so an
// absent text and an empty one both have length 0 here, and hasText alone tells them apart.
ReportCell CellFrom(const ExpectedCell& e) {
    ReportCell cell;
    cell.image = e.image;
    cell.value2 = e.value2;
    cell.check = e.check;
    cell.value1 = e.value1;
    cell.hasText = e.hasText;
    cell.text = ReportTextView(e.text.data(), e.text.size());
    return cell;
}

void ExpectCells(const std::vector<ExpectedCell>& expected, const ReportCellList& cells) {
    // The size is asserted first so that the loop cannot index past the shorter list. A failed
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(expected.size(), cells.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        const ReportCell cell = cells[i];
        EXPECT_EQ(expected[i].image, cell.image);
        EXPECT_EQ(expected[i].value2, cell.value2);
        EXPECT_EQ(expected[i].check, cell.check);
        EXPECT_EQ(expected[i].value1, cell.value1);
        EXPECT_EQ(expected[i].hasText, cell.hasText);
        EXPECT_EQ(expected[i].text, cell.text.str());
    }
}

// Characters that differ from their neighbours, so that a text moved by a unit reads wrong.
std::wstring Pattern(size_t length, wchar_t first) {
    std::wstring text;
    // With first 'A' the text runs from A to W and starts again, so a shift by one unit changes
    // each character. Shifts by a multiple of 23 would not show.
    for (size_t i = 0; i < length; ++i) text += static_cast<wchar_t>(first + i % 23);
    return text;
}

// Applies each change to the list and to a plain vector, then compares all entries, so damage to a
// neighbour shows at the step that caused it and not just in the entry written. Texts of very
// different lengths take turns, which makes entries grow and shrink in front of others.
TEST(ReportCells, EveryValueAndTextReadsBackThroughWritesAroundIt) {
    const size_t kMax = ReportCellList::kMaxText;
    // Numbers at their bounds and next to the "none" value, texts from none to the longest kept.
    const std::vector<ExpectedCell> values = {
        {},
        {INT_MIN, INT_MAX, -2, 0, false, L""},
        {-1, -1, -1, 7, true, L""},
        {3, -1, 1, -1, true, L"x"},
        {-1, INT_MIN, -1, -1, true, Pattern(kMax, L'A')},
        {0, 0, 0, 0, true, L"第1集|高清"},
        {INT_MAX, -1, INT_MIN, -1, true, Pattern(kMax - 1, L'a')},
    };
    ReportCellList cells;
    std::vector<ExpectedCell> expected(4);
    cells.AssignEmpty(expected.size());
    ExpectCells(expected, cells);
    // Every value written over every other, in every entry, entries after it included.
    for (size_t step = 0; step < values.size() * values.size(); ++step) {
        // The entry index runs 0, 3, 2, 1 and repeats. The value index gains one extra for each
        // full round of seven: step 6 writes values[6] to entry 2, and step 7 writes values[1] to
        // entry 1, because (7 + 1) % 7 is 1. Successive rounds thus start one value further on.
        const size_t at = (step * 3) % expected.size();
        const ExpectedCell& value = values[(step + step / values.size()) % values.size()];
        SCOPED_TRACE(testing::Message() << "step " << step << ", entry " << at);
        ASSERT_TRUE(cells.Replace(at, CellFrom(value)));
        expected[at] = value;
        ExpectCells(expected, cells);
    }
    // A write that keeps the entry's own text, as a masked write of one number does.
    for (size_t at = 0; at < expected.size(); ++at) {
        ReportCell cell = cells[at];
        // The loop above leaves images 0, -1, 3 and -1, so entries 0 and 2 lose their image here
        // while 1 and 3 gain one. A number is thus both added and dropped beside a text that has
        // to stay the same.
        cell.image = cell.image == -1 ? 5 : -1;
        cell.check = 2;
        ASSERT_TRUE(cells.Replace(at, cell));
        expected[at].image = cell.image;
        expected[at].check = 2;
        ExpectCells(expected, cells);
    }
    // Entries inserted and removed anywhere keep the others as they were.
    for (size_t at : {size_t{0}, size_t{2}, size_t{5}, size_t{1}}) {
        SCOPED_TRACE(testing::Message() << "insert at " << at);
        // The list grows from 4 to 8 entries. At the third insertion it has 6, so index 5 lies
        // just before the last entry; the index 0 covers the front.
        const ExpectedCell& value = values[(at + 1) % values.size()];
        ASSERT_TRUE(cells.Insert(at, CellFrom(value)));
        expected.insert(expected.begin() + static_cast<ptrdiff_t>(at), value);
        ExpectCells(expected, cells);
    }
    for (size_t at : {size_t{3}, size_t{0}, size_t{5}, size_t{2}}) {
        SCOPED_TRACE(testing::Message() << "erase at " << at);
        // The list shrinks from 8 back to 4. The third removal, at 5, hits the last of six
        // entries, and the others take one from the front or the middle.
        cells.Erase(at);
        expected.erase(expected.begin() + static_cast<ptrdiff_t>(at));
        ExpectCells(expected, cells);
        // A removal leaves room behind the last entry; writes after it must not read it.
        ASSERT_TRUE(cells.Replace(expected.size() - 1, CellFrom(values[4])));
        expected.back() = values[4];
        ExpectCells(expected, cells);
    }
    // Four entries remain, so Insert is tried at 5 and Replace at 4. Insert's limit is one higher
    // because inserting at the size itself appends. The comparison afterwards shows that a refused
    // call changed nothing.
    EXPECT_FALSE(cells.Insert(expected.size() + 1, ReportCell()));
    EXPECT_FALSE(cells.Replace(expected.size(), ReportCell()));
    ExpectCells(expected, cells);
}

// Covers the two limits of a list, which behave differently: a text that is too long is cut and
// the call still succeeds, while an entry too many is refused and the size stays.
TEST(ReportCells, TextsAreCutAtTheLongestAListKeepsAndAFullListRefusesMore) {
    const std::wstring longest(ReportCellList::kMaxText, L'a');
    ReportCellList cells;
    cells.AssignEmpty(2);
    // Two characters more than the list keeps. The neighbour is written next and both are read
    // back, so a cut that disturbed the number beside the text or the following entry would show.
    ASSERT_TRUE(CReportCells::ReplaceCell(cells, 0, 1, -1, -1, -1, (longest + L"bc").c_str()));
    ASSERT_TRUE(CReportCells::ReplaceCell(cells, 1, 2, -1, -1, -1, L"next"));
    EXPECT_EQ(longest, cells[0].text.str());
    EXPECT_EQ(1, cells[0].image);
    EXPECT_EQ(L"next", cells[1].text.str());
    EXPECT_EQ(2, cells[1].image);

    cells.AssignEmpty(ReportCellList::kMaxCells);
    // Even an entry that holds nothing is refused in a full list, since the limit counts entries
    // and not their content.
    EXPECT_FALSE(CReportCells::WriteCell(cells, 0, -1, -1, -1, -1, nullptr));
    EXPECT_EQ(ReportCellList::kMaxCells, cells.size());
    ASSERT_TRUE(CReportCells::RemoveCell(cells, 0));
    // The removal made room for exactly one entry. Inserting it at 0 moves the others on, so the
    // last index is valid again and still holds an empty cell.
    EXPECT_TRUE(CReportCells::WriteCell(cells, 0, 4, -1, -1, -1, L"z"));
    EXPECT_EQ(4, cells[0].image);
    EXPECT_TRUE(cells[ReportCellList::kMaxCells - 1].IsEmpty());
}

// Writes single fields of one row through SetItem and reads cell 1 after each step. The steps
// share one model, so an expected value such as the image INT_MAX has to last through the later
// steps that do not name it.
TEST(ReportItems, MaskedCellWritesKeepWhatTheyDoNotNameAndTextsUpToTheCut) {
    CReportModel model;
    SetUpModel(model);
    AddRow(model, RPTI_ROOT, L"first", 0);
    // Fills in all fields whatever the mask says, so an unmasked value that leaked through would
    // show: the first step passes image 0 and check 0, yet both must still read -1.
    auto write = [&](UINT mask, int subitem, const wchar_t* text, int image, int check) {
        RPTITEM item;
        item.mask = mask;
        item.row = 0;
        item.subitem = subitem;
        item.text = const_cast<LPWSTR>(text);
        item.image = image;
        item.check = check;
        return model.SetItem(&item);
    };
    // Asks for the text alone, but takes image and check too, because GetItem fills those without
    // being asked. It clears RPTIF_TEXT from the mask when the cell has no text, which separates
    // "(none)" from an empty string. The buffer has 8 characters to spare, so it is not what cuts
    // a text.
    auto read = [&](int subitem, std::wstring* text, int* image, int* check) {
        RPTITEM item;
        wchar_t buffer[kReportTextMax + 8];
        item.mask = RPTIF_TEXT;
        item.row = 0;
        item.subitem = subitem;
        item.text = buffer;
        item.textMax = static_cast<int>(std::size(buffer));
        ASSERT_TRUE(model.GetItem(&item));
        *text = (item.mask & RPTIF_TEXT) ? std::wstring(buffer) : L"(none)";
        *image = item.image;
        *check = item.check;
    };
    const std::wstring atCut(kReportTextMax, L'k');
    struct Step {
        const char* what;
        UINT mask;
        int subitem;
        const wchar_t* text;
        int image, check;
        std::wstring text1;  // cell 1 afterwards
        int image1, check1;
    };
    const Step steps[] = {
        {"text", RPTIF_TEXT, 1, L"mid", 0, 0, L"mid", -1, -1},
        {"image alone keeps the text", RPTIF_IMAGE, 1, nullptr, INT_MAX, 0, L"mid", INT_MAX, -1},
        {"check alone keeps both", RPTIF_CHECK, 1, nullptr, 0, INT_MIN, L"mid", INT_MAX, INT_MIN},
        {"a longer text keeps the numbers", RPTIF_TEXT, 1, atCut.c_str(), 0, 0, atCut, INT_MAX, INT_MIN},
        {"a shorter one", RPTIF_TEXT, 1, L"s", 0, 0, L"s", INT_MAX, INT_MIN},
        {"no text, numbers stay", RPTIF_TEXT, 1, nullptr, 0, 0, L"(none)", INT_MAX, INT_MIN},
        {"numbers back to none", RPTIF_IMAGE | RPTIF_CHECK, 1, nullptr, -1, -1, L"(none)", -1, -1},
        {"the cell after it", RPTIF_TEXT | RPTIF_IMAGE, 2, L"last", 9, 0, L"(none)", -1, -1},
        {"the cell before it", RPTIF_TEXT | RPTIF_CHECK, 0, L"one more than the first", 0, 1, L"(none)", -1, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(write(s.mask, s.subitem, s.text, s.image, s.check));
        std::wstring text;
        int image = 0, check = 0;
        // Cell 1 is read even after the steps that write cell 2 or cell 0, since a change in a
        // neighbour's size must not reach it.
        read(1, &text, &image, &check);
        EXPECT_EQ(s.text1, text);
        EXPECT_EQ(s.image1, image);
        EXPECT_EQ(s.check1, check);
    }
    std::wstring text;
    int image = 0, check = 0;
    read(0, &text, &image, &check);
    EXPECT_EQ(L"one more than the first", text);
    EXPECT_EQ(1, check);
    read(2, &text, &image, &check);
    EXPECT_EQ(L"last", text);
    EXPECT_EQ(9, image);
    // A column inserted between them moves the cells, whatever they hold, one entry on.
    RPTCOLUMN column;
    // Old cell 1 held nothing by now and old cell 2 held "last", so index 1 must read as a new
    // empty cell and "last" must be found at 3. Cell 0 lies before the insertion and stays.
    ASSERT_EQ(1, model.InsertColumn(1, &column));
    read(1, &text, &image, &check);
    EXPECT_EQ(L"(none)", text);
    EXPECT_EQ(-1, image);
    read(3, &text, &image, &check);
    EXPECT_EQ(L"last", text);
    EXPECT_EQ(9, image);
    read(0, &text, &image, &check);
    EXPECT_EQ(L"one more than the first", text);
}

// Writes two row fields one after the other, in all 36 ordered pairs, and checks that the second
// write keeps the first, that the key lasts through both and that unwritten fields still read as
// defaults. Extreme values are used so that a narrowed or truncated field would show.
TEST(ReportItems, RowFieldsWrittenAfterOthersReadBackAndDefaultsStayDefaults) {
    // One optional row field, with a function that stores a non-default value and one that
    // recognises it on reading. The lambdas capture nothing, which lets them convert to these
    // plain function pointers.
    struct Field {
        const char* what;
        UINT mask;
        void (*set)(RPTITEM&);
        bool (*holds)(const RPTITEM&);
    };
    const Field fields[] = {
        {"colour index", RPTIF_BKINDEX, [](RPTITEM& i) { i.bkIndex = INT_MAX; },
         [](const RPTITEM& i) { return i.bkIndex == INT_MAX; }},
        {"row height", RPTIF_ROWHEIGHT, [](RPTITEM& i) { i.rowHeight = INT_MIN; },
         [](const RPTITEM& i) { return i.rowHeight == INT_MIN; }},
        {"extra height", RPTIF_EXTRAHEIGHT, [](RPTITEM& i) { i.extraHeight = INT_MAX; },
         [](const RPTITEM& i) { return i.extraHeight == INT_MAX; }},
        {"level", RPTIF_LEVEL, [](RPTITEM& i) { i.level = INT_MAX; }, [](const RPTITEM& i) { return i.level == INT_MAX; }},
        {"numbers", RPTIF_NUMBERS,
         [](RPTITEM& i) {
             i.number1 = INT_MIN;
             i.number2 = INT_MAX;
             i.real1 = 1e300;
             i.real2 = -0.0;
         },
         [](const RPTITEM& i) {
             // -0.0 == 0.0 is true, so a plain comparison could not tell whether the sign was
             // kept; signbit can.
             return i.number1 == INT_MIN && i.number2 == INT_MAX && i.real1 == 1e300 && std::signbit(i.real2);
         }},
        {"number group of defaults but a negative zero", RPTIF_NUMBERS,
         [](RPTITEM& i) {
             i.number1 = 0;
             i.number2 = 1;
             // Apart from this sign the group equals its defaults 0, 1, 0.0 and 0.0. A model that
             // compared with == to decide whether the group needs keeping would lose it.
             i.real1 = -0.0;
             i.real2 = 0.0;
         },
         [](const RPTITEM& i) { return std::signbit(i.real1) && i.number2 == 1; }},
    };
    // Picks the field by its mask, so both number entries end in the last branch. Defaults are not
    // uniformly zero: the colour index and the level are -1, and number2 is 1.
    auto isDefault = [](const Field& f, const RPTITEM& i) {
        switch (f.mask) {
        case RPTIF_BKINDEX: return i.bkIndex == -1;
        case RPTIF_ROWHEIGHT: return i.rowHeight == 0;
        case RPTIF_EXTRAHEIGHT: return i.extraHeight == 0;
        case RPTIF_LEVEL: return i.level == -1;
        default: return i.number1 == 0 && i.number2 == 1 && !std::signbit(i.real1) && i.real1 == 0.0 && i.real2 == 0.0;
        }
    };
    // The band row answers its own level; item rows answer their node's.
    for (const Field& first : fields) {
        for (const Field& later : fields) {
            SCOPED_TRACE(testing::Message() << first.what << ", then " << later.what);
            CReportModel model;
            SetUpModel(model);
            RPTITEM item;
            item.row = RPT_BANDROW;
            item.subitem = 0;
            // The key is written with the first field and left out of the second write's mask, so
            // reading 42 later proves that the second write kept it.
            item.mask = first.mask | RPTIF_KEY;
            first.set(item);
            item.key = 42;
            ASSERT_TRUE(model.SetItem(&item));
            RPTITEM other;
            other.row = RPT_BANDROW;
            other.subitem = 0;
            other.mask = later.mask;
            later.set(other);
            ASSERT_TRUE(model.SetItem(&other));
            RPTITEM read;
            read.row = RPT_BANDROW;
            read.subitem = 0;
            ASSERT_TRUE(model.GetItem(&read));
            EXPECT_TRUE(later.holds(read));
            // With equal masks the second write replaces the first, so the first value is gone:
            // "numbers" followed by the negative zero group leaves number1 at 0, not INT_MIN. This
            // covers a field paired with itself as well.
            if (first.mask != later.mask) {
                EXPECT_TRUE(first.holds(read));
            }
            EXPECT_EQ(42u, read.key);
            for (const Field& rest : fields) {
                // Compared by mask and not by entry, because the two number entries describe the
                // same stored group; writing one means the other can no longer be at its defaults.
                if (rest.mask != first.mask && rest.mask != later.mask) {
                    EXPECT_TRUE(isDefault(rest, read)) << rest.what;
                }
            }
        }
    }
    // Written back to their defaults, the fields read as defaults again.
    CReportModel model;
    SetUpModel(model);
    RPTITEM item;
    item.row = RPT_BANDROW;
    item.subitem = 0;
    item.mask = RPTIF_BKINDEX | RPTIF_ROWHEIGHT | RPTIF_EXTRAHEIGHT | RPTIF_LEVEL | RPTIF_NUMBERS;
    // The entries run in table order on one item, so the negative zero group overwrites the
    // extreme numbers before SetItem sees them.
    for (const Field& f : fields) f.set(item);
    ASSERT_TRUE(model.SetItem(&item));
    RPTITEM defaults;
    defaults.row = RPT_BANDROW;
    defaults.subitem = 0;
    // The number group is set by hand. The colour index, the heights and the level are written
    // with whatever a new RPTITEM holds, so the test relies on those being the defaults that
    // isDefault expects.
    defaults.mask = item.mask;
    defaults.number1 = 0;
    defaults.number2 = 1;
    defaults.real1 = defaults.real2 = 0.0;
    ASSERT_TRUE(model.SetItem(&defaults));
    RPTITEM read;
    read.row = RPT_BANDROW;
    read.subitem = 0;
    ASSERT_TRUE(model.GetItem(&read));
    for (const Field& f : fields) EXPECT_TRUE(isDefault(f, read)) << f.what;
    // Colour index, heights and level no longer appear in the returned mask once they are back at
    // their defaults, while state, param and numbers are reported regardless.
    EXPECT_EQ(RPTIF_STATE | RPTIF_PARAM | RPTIF_NUMBERS, read.mask);
}

// Stores texts that look like separators or like a serialised cell and expects them back
// unchanged. Cells 1 and 2 and the row's data are checked as well, since a text taken for
// structure would shift or alter those.
TEST(ReportCells, AnyTextRoundTripsWithoutDisturbingTheOtherCells) {
    // 300 characters, of which the first 255 are expected back.
    const std::wstring kLong(300, L'w');
    struct Case {
        const char* what;
        std::wstring written;
        std::wstring read;
    };
    const Case cases[] = {
        {"plain", L"abc", L"abc"},
        {"the separator inside", L"a|b", L"a|b"},
        {"only separators", L"||", L"||"},
        {"looks like an entry", L"(1,2,3,4,5)z|", L"(1,2,3,4,5)z|"},
        {"semicolons", L"x;y;", L"x;y;"},
        {"Chinese with a bar", L"第1集|高清", L"第1集|高清"},
        {"empty", L"", L""},
        {"longer than a cell keeps", kLong, kLong.substr(0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReportModel model;
        SetUpModel(model);
        const HRPTITEM item = AddRow(model, RPTI_ROOT, c.written.c_str(), 7);
        ASSERT_NE(nullptr, item);
        RPTITEM cell;
        cell.mask = RPTIF_TEXT | RPTIF_IMAGE;
        cell.row = 0;
        cell.subitem = 1;
        cell.text = const_cast<LPWSTR>(L"next");
        cell.image = 4;
        ASSERT_TRUE(model.SetItem(&cell));
        // The separator changes after the cells were written, so reading must not depend on it;
        // otherwise "x;y;" would now split.
        ASSERT_TRUE(model.SetProperty(RPTP_SEPARATOR, L';'));

        EXPECT_EQ(c.read, model.GetItemText(0, 0));
        EXPECT_EQ(L"next", model.GetItemText(0, 1));
        EXPECT_EQ(L"", model.GetItemText(0, 2));
        RPTITEM read;
        wchar_t buffer[300];
        read.mask = RPTIF_TEXT;
        read.row = 0;
        read.subitem = 1;
        read.text = buffer;
        read.textMax = 300;
        ASSERT_TRUE(model.GetItem(&read));
        EXPECT_EQ(4, read.image);
        EXPECT_EQ(-1, read.check);
        // The returned mask tells what the cell holds: the image was written and is reported, the
        // check never was, so its bit is clear and its value is -1.
        EXPECT_TRUE(read.mask & RPTIF_IMAGE);
        EXPECT_FALSE(read.mask & RPTIF_CHECK);
        EXPECT_EQ(7, model.GetItemData(0));
    }
}

// FormatText joins the cells of a row with the given separator and ends with a line feed. A
// separator inside a text turns into a blank, so "a|b" prints as "a b" with the bar but stays
// "a|b" with the semicolon. The leading blank is the place of the tree sign, and the third cell,
// which has no text, prints its check value 2.
TEST(ReportCells, FormatTextShowsTheSeparatorOnlyBetweenCells) {
    struct Case {
        const char* what;
        const wchar_t* text;
        wchar_t separator;
        std::wstring line;
    };
    const Case cases[] = {
        {"bar", L"a|b", L'|', L" a b|x|2\n"},
        {"semicolon", L"a;b", L';', L" a b;x;2\n"},
        {"other separator keeps the bar", L"a|b", L';', L" a|b;x;2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReportModel model;
        SetUpModel(model);
        AddRow(model, RPTI_ROOT, c.text, 0);
        RPTITEM cell;
        cell.mask = RPTIF_TEXT;
        cell.row = 0;
        cell.subitem = 1;
        cell.text = const_cast<LPWSTR>(L"x");
        model.SetItem(&cell);
        // The item is reused with its text pointer still set. As the mask names the check alone,
        // cell 2 gets no text.
        cell.mask = RPTIF_CHECK;
        cell.subitem = 2;
        cell.check = 2;
        model.SetItem(&cell);
        EXPECT_EQ(c.line, model.FormatText(0, c.separator));
    }
}

// The indent is repeated once per level below the top and followed by a sign: "-" for the expanded
// row, "+" for the one with an unexpanded child, a blank for the leaf. At depth 2 the indent ".."
// gives "....".
TEST(ReportCells, FormatTextIndentsTreeRowsWithTheControlsOwnIndent) {
    CReportModel model;
    SetUpModel(model, 1);
    const HRPTITEM top = AddRow(model, RPTI_ROOT, L"top", 0);
    const HRPTITEM child = AddRow(model, top, L"child", 1);
    AddRow(model, child, L"leaf", 2);
    model.Expand(top, 1, FALSE);
    ASSERT_TRUE(model.SetProperty(RPTP_INDENT, reinterpret_cast<LONG_PTR>(L"..")));
    CReportModel other;
    SetUpModel(other, 1);
    EXPECT_EQ(L"-top\n", model.FormatText(0, L'|'));
    EXPECT_EQ(L"..+child\n", model.FormatText(1, L'|'));
    EXPECT_EQ(L".... leaf\n", model.FormatText(2, L'|'));
    EXPECT_EQ(L"  ", other.GetProperties().indent);  // another control keeps the default
}

TEST(ReportItems, SetItemAppliesOnlyMaskedFieldsAndKeepsTheControlsStateBits) {
    CReportModel model;
    SetUpModel(model);
    AddRow(model, RPTI_ROOT, L"a", 11);
    AddRow(model, RPTI_ROOT, L"b", 12);
    model.SetSelection(0, 0, TRUE, FALSE, FALSE, FALSE);  // selected and focused

    RPTITEM fresh;
    // No mask bit was set by the test, so the call succeeds without touching text or data.
    fresh.row = 0;
    fresh.subitem = 0;
    ASSERT_TRUE(model.SetItem(&fresh));
    EXPECT_EQ(L"a", model.GetItemText(0, 0));
    EXPECT_EQ(11, model.GetItemData(0));

    // A row whose numbers were never written reads the group's defaults.
    RPTITEM unset;
    unset.row = 0;
    unset.subitem = 0;
    // Filled with -5 beforehand, so that a GetItem that skipped unwritten numbers would be
    // noticed.
    unset.number1 = unset.number2 = -5;
    unset.real1 = unset.real2 = -5.0;
    ASSERT_TRUE(model.GetItem(&unset));
    EXPECT_EQ(0, unset.number1);
    EXPECT_EQ(1, unset.number2);
    EXPECT_EQ(0.0, unset.real1);
    EXPECT_EQ(0.0, unset.real2);

    RPTITEM state;
    state.mask = RPTIF_STATE | RPTIF_KEY | RPTIF_NUMBERS;
    state.row = 0;
    state.subitem = 0;
    // The write carries neither the selected nor the hot bit, yet both must read back beside
    // 0x200: the model replaces the owner's bits and keeps its own.
    state.state = 0x200;  // an owner bit, and none of the control's
    state.key = 99;
    state.real2 = 2.5;
    state.number2 = 7;
    ASSERT_TRUE(model.SetItem(&state));

    RPTITEM read;
    read.row = 0;
    read.subitem = 0;
    ASSERT_TRUE(model.GetItem(&read));
    EXPECT_EQ(0x200u | RPTIS_SELECTED | RPTIS_HOT, read.state);
    EXPECT_EQ(99u, read.key);
    EXPECT_EQ(2.5, read.real2);
    EXPECT_EQ(7, read.number2);
    // The key reads back as 99 although its bit is not in the returned mask, so a caller cannot
    // use the mask to learn whether a key is set. The level bit is present here, and a row
    // directly under the root has level 1.
    EXPECT_EQ(RPTIF_STATE | RPTIF_PARAM | RPTIF_NUMBERS | RPTIF_LEVEL, read.mask);
    EXPECT_EQ(1, read.level);

    struct Bad {
        const char* what;
        int row;
        int subitem;
    };
    const Bad bad[] = {{"row past the end", 2, 0}, {"no row", -2, 0}, {"subitem past the columns", 0, 3}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        RPTITEM item;
        item.mask = RPTIF_PARAM;
        item.row = b.row;
        item.subitem = b.subitem;
        // Differs from the 11 and 12 the rows hold, so the checks after the loop would show a
        // refused write that still landed in a row.
        item.lParam = 5;
        testing_support::TraceLines trace;
        EXPECT_FALSE(model.SetItem(&item));
        EXPECT_FALSE(model.GetItem(&item));
        EXPECT_TRUE(trace.Has({L"SetItem refused"}));
    }
    EXPECT_EQ(11, model.GetItemData(0));
    EXPECT_EQ(12, model.GetItemData(1));
}

// Checks by numeric id which properties SetProperty takes, then how accepted values are converted
// and which ones are passed on to the sink. Pointer properties travel as LONG_PTR, so 0 is a null
// pointer for them; id 3 accepts it while the margins and pairs refuse it.
TEST(ReportProperties, EachIdAnswersAsItsTableSaysAndRefusesNullPointers) {
    static const RECT kMargin{1, 2, 3, 4};
    static const LONG kPair[2] = {16, 24};
    struct Case {
        const char* what;
        int id;
        LONG_PTR value;
        BOOL handled;
    };
    const Case cases[] = {
        {"padding", 1, 3, TRUE},
        {"mode 0", 4, 0, TRUE},
        {"mode 3", 4, 3, FALSE},
        {"tree mode 3", 11, 3, FALSE},
        {"tip colour is not handled", 21, 0x123456, FALSE},
        {"id 29", 29, 1, FALSE},
        {"id 0", 0, 1, FALSE},
        {"id 72", 72, 1, FALSE},
        {"null no-items text is the empty string", 3, 0, TRUE},
        {"item margin", 30, reinterpret_cast<LONG_PTR>(&kMargin), TRUE},
        {"null item margin", 30, 0, FALSE},
        {"null text margin", 31, 0, FALSE},
        {"pair 34", 34, reinterpret_cast<LONG_PTR>(kPair), TRUE},
        {"null pair 35", 35, 0, FALSE},
        {"null hover tool margin", 66, 0, FALSE},
        {"hover tool width", 60, 200, TRUE},
        {"header property", 36, 1, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReportModel model;
        testing_support::TraceLines trace;
        EXPECT_EQ(c.handled, model.SetProperty(c.id, c.value));
        // A refused pointer is logged; ids the control does not know are not.
        EXPECT_EQ(!c.handled && c.value == 0, trace.Has({L"property", L"null pointer"}));
    }

    RecordingSink sink;
    CReportModel model(&sink);
    ASSERT_TRUE(model.SetProperty(30, reinterpret_cast<LONG_PTR>(&kMargin)));
    EXPECT_TRUE(EqualRect(&kMargin, &model.GetProperties().itemMargin));
    ASSERT_TRUE(model.SetProperty(RPTP_BKCOLOR, 0x00332211));
    // A COLORREF keeps red in its lowest byte and the model stores ARGB, so 0x00332211 is red 11,
    // green 22, blue 33 and becomes FF112233 with full alpha.
    EXPECT_EQ(0xFF112233u, model.GetProperties().bkColor);
    EXPECT_EQ(0x00332211u, ArgbToColorref(model.GetProperties().bkColor));
    // The low word is the width and the high word the height.
    ASSERT_TRUE(model.SetProperty(RPTP_BOXSIZE, MAKELONG(11, 13)));
    EXPECT_EQ(11, model.GetProperties().boxWidth);
    EXPECT_EQ(13, model.GetProperties().boxHeight);
    ASSERT_TRUE(model.SetProperty(41, 0xFFFFFF));
    ASSERT_TRUE(model.SetProperty(64, 0xFF));
    ASSERT_TRUE(model.SetProperty(67, 5));
    // Exactly three are forwarded, so the margin, colour and box size set before stayed in the
    // model. Ids are renumbered for the receiver: 41 arrives as 11, 64 as 8 and 67 as 256.
    ASSERT_EQ(3u, sink.forwarded.size());
    EXPECT_EQ(ReportPropertyTarget::Header, sink.forwarded[0].first);
    EXPECT_EQ(11, sink.forwarded[0].second);
    EXPECT_EQ(ReportPropertyTarget::HoverTool, sink.forwarded[1].first);
    EXPECT_EQ(8, sink.forwarded[1].second);
    EXPECT_EQ(256, sink.forwarded[2].second);
}

// Column ids are indexes into the column list, while header positions count shown columns alone.
// The test inserts a column in front, checks that ids and cells move together, then shows it,
// limits its width and deletes it.
TEST(ReportColumns, InsertingAColumnShiftsShownIdsAndGivesEveryRowAnEmptyCell) {
    CReportModel model;
    SetUpModel(model, 2, 100);
    AddRow(model, RPTI_ROOT, L"a", 0);
    RPTITEM cell;
    cell.mask = RPTIF_TEXT;
    cell.row = 0;
    cell.subitem = 1;
    cell.text = const_cast<LPWSTR>(L"b");
    model.SetItem(&cell);

    RPTCOLUMN column;
    column.flags = RPTCF_TEXT | RPTCF_CLICKABLE;
    column.width = 50;
    column.minWidth = 40;
    column.maxWidth = 120;
    column.text = L"new";
    ASSERT_EQ(0, model.InsertColumn(0, &column));
    EXPECT_EQ(3, model.GetColumnCount());
    // The new column 0 is not shown yet and has no header position. The two old columns keep
    // positions 0 and 1 but are now ids 1 and 2.
    EXPECT_EQ(1, model.GetColumnAtHeaderPos(0));
    EXPECT_EQ(2, model.GetColumnAtHeaderPos(1));
    EXPECT_EQ(-1, model.GetHeaderPos(0));
    EXPECT_EQ(L"", model.GetItemText(0, 0));
    EXPECT_EQ(L"a", model.GetItemText(0, 1));
    EXPECT_EQ(L"b", model.GetItemText(0, 2));
    RPTITEM band;
    band.row = RPT_BANDROW;
    band.subitem = 2;
    // Subitem 2 is valid for the band row just after the insertion, so that row was given the
    // extra cell too.
    EXPECT_TRUE(model.GetItem(&band));
    RPTCOLUMN read;
    ASSERT_TRUE(model.GetColumn(&read, 0));
    EXPECT_EQ(50, read.width);
    EXPECT_STREQ(L"new", read.text);
    EXPECT_TRUE(model.Columns()[0].clickable);
    EXPECT_FALSE(model.GetColumn(&read, 3));
    EXPECT_EQ(-1, model.InsertColumn(1, nullptr));
    EXPECT_EQ(3, model.InsertColumn(9, &column));  // past the end: appended

    EXPECT_EQ(0, model.ShowColumn(0, 0));
    // Showing a column that is already shown is refused with -1.
    EXPECT_EQ(-1, model.ShowColumn(0, 1));
    // 50 for the column just shown plus twice 100. The appended column 3 is 50 wide as well, but
    // it is not shown and does not count.
    EXPECT_EQ(250, model.GetTotalColumnWidth());
    struct Width {
        int minWidth, maxWidth, set, kept;
    };
    // The maximum is applied after the minimum, so with 60 and 30 a width of 10 ends at 30. A
    // maximum of 0 sets no upper limit. A width of -1 ends at the maximum of 120, or at 200 where
    // there is none.
    const Width widths[] = {{40, 120, 10, 40}, {40, 120, 500, 120}, {40, 120, -1, 120}, {40, 0, -1, 200}, {60, 30, 10, 30}};
    for (const Width& w : widths) {
        SCOPED_TRACE(testing::Message() << w.set << " within " << w.minWidth << ".." << w.maxWidth);
        column.minWidth = w.minWidth;
        column.maxWidth = w.maxWidth;
        ASSERT_TRUE(model.SetColumn(0, &column));
        ASSERT_TRUE(model.SetColumnWidth(0, w.set));
        EXPECT_EQ(w.kept, model.Columns()[0].width);
        EXPECT_EQ(200 + w.kept, model.GetTotalColumnWidth());
    }
    EXPECT_TRUE(model.DeleteColumn(0));
    EXPECT_FALSE(model.DeleteColumn(0));
    EXPECT_EQ(200, model.GetTotalColumnWidth());
}

// Three columns of 200 make 600 in a view 300 wide, so the scroll position can reach 300. The same
// model then serves to check cell measuring and the row height style.
TEST(ReportColumns, HorizontalScrollingMovesCellsAndHitTests) {
    RecordingSink sink;
    CReportModel model(&sink);
    SetUpModel(model, 3, 200, 300, 200);
    AddRow(model, RPTI_ROOT, L"abc", 0);
    model.EnsureColumnVisible(2);
    EXPECT_EQ(300, model.GetScrollPos(SB_HORZ));  // as far as the columns go
    // The sink records the states of both bars in order; the loop keeps the last horizontal one.
    // Without any, the zeros left here fail the checks.
    ScrollState horizontal{-1, 0, 0, 0};
    for (const ScrollState& state : sink.scrollStates) {
        if (state.bar == SB_HORZ) horizontal = state;
    }
    EXPECT_EQ(300, horizontal.position);
    EXPECT_EQ(300, horizontal.page);
    EXPECT_EQ(600, horizontal.maximum);
    RECT rect;
    ASSERT_TRUE(model.GetCellRect(0, 2, &rect, 0));
    // Column 2 begins at 2 * 200 = 400, less the scroll of 300. The hit test adds the scroll back:
    // 150 + 300 = 450 falls between 400 and 600, again column 2.
    EXPECT_EQ(100, rect.left);
    RPTHITTESTINFO hit;
    hit.pt = POINT{150, 35};
    model.HitTest(&hit);
    EXPECT_EQ(2, hit.subitem);
    EXPECT_EQ(2, hit.headerPos);
    model.EnsureColumnVisible(0);
    EXPECT_EQ(0, model.GetScrollPos(SB_HORZ));

    // Seven pixels a character in the sink.
    model.SetProperty(RPTP_CELLPADDING, 2);
    model.SetItemCheck(0, 0, 1);
    struct Measure {
        int subitem;
        BOOL textOnly;
        int width;
    };
    // "abc" takes 3 * 7 = 21. With its check box the cell needs padding 2, box 8, padding 2, text
    // 21 and padding 2, 35 in all; the text alone needs 25. The empty cell 1 comes to a single
    // padding of 2, and subitem -1 answers 200.
    const Measure measures[] = {{0, FALSE, 2 + 8 + 2 + 21 + 2}, {0, TRUE, 2 + 21 + 2}, {-1, FALSE, 200}, {1, FALSE, 2}};
    for (const Measure& m : measures) {
        ASSERT_TRUE(model.MeasureCell(0, m.subitem, &rect, m.textOnly));
        EXPECT_EQ(m.width, rect.right) << m.subitem;
        EXPECT_EQ(10, rect.bottom);
    }
    // Tall rows are one pixel taller; the style word says so.
    EXPECT_TRUE(model.ModifyStyle(RPTS_TALLROWS, 0));
    EXPECT_EQ(9, model.GetItemHeight());
    EXPECT_FALSE(model.ModifyStyle(RPTS_TALLROWS, 0));
    EXPECT_TRUE(model.ModifyStyle(0, RPTS_TALLROWS));
    EXPECT_EQ(10, model.GetItemHeight());
}

// Sets three properties on one model and reads the other, which must still have its defaults: a
// bar, a tab and two blanks. Values shared between models would show up here.
TEST(ReportProperties, SeparatorCharacterAndIndentBelongToOneControl) {
    CReportModel first, second;
    ASSERT_TRUE(first.SetProperty(RPTP_SEPARATOR, L';'));
    ASSERT_TRUE(first.SetProperty(14, L'#'));
    ASSERT_TRUE(first.SetProperty(RPTP_INDENT, reinterpret_cast<LONG_PTR>(L"\t")));
    EXPECT_EQ(L';', first.GetProperties().separator);
    EXPECT_EQ(L'|', second.GetProperties().separator);
    EXPECT_EQ(L'\t', second.GetProperties().char14);
    EXPECT_EQ(L"  ", second.GetProperties().indent);
}

}  // namespace
