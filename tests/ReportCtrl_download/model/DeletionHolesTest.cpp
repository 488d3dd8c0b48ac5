// Deleted rows leave holes that later close in one pass: after any mix of deletions, insertions,
// sorts, expansion and selection changes, every answer the model gives must be the one a model
// built afresh with the same rows gives; and the ranks behind item indices must match counting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReportCtrl_download/ReportSlotRanks.h"
#include "tests/ReportCtrl_download/model/ReportFixture.h"

using namespace report_test;

namespace {

// A vector of flags mirrors the slots. After each stage the lambda walks it and compares liveness,
// ranks and selects with a plain running count. The fixed seed makes the mixed stage repeat the
// same frees and appends on every run.
TEST(SlotRanks, RankAndSelectMatchCountingThroughFreesAppendsAndResets) {
    CSlotRanks ranks;
    std::vector<bool> live;  // the same slots, counted by hand
    std::mt19937 random(7);
    // An ASSERT that fails in here leaves the lambda and not the test, so later stages still run;
    // the trace text tells which stage failed.
    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_EQ(static_cast<int>(live.size()), ranks.Slots());
        int rank = 0;
        for (size_t slot = 0; slot < live.size(); ++slot) {
            ASSERT_EQ(live[slot], ranks.IsLive(static_cast<int>(slot))) << slot;
            // The rank of a slot is the number of live slots before it, and a freed slot has one
            // too. For slots live, free, live the ranks are 0, 1, 1, and Select(1) gives slot 2.
            ASSERT_EQ(rank, ranks.Rank(static_cast<int>(slot))) << slot;
            if (live[slot]) {
                ASSERT_EQ(static_cast<int>(slot), ranks.Select(rank)) << rank;
                ++rank;
            }
        }
        EXPECT_EQ(rank, ranks.Live());
        // One past the last slot is a valid argument for Rank and yields the live count. As a
        // rank, that count is already one too many, so Select answers -1, as it does for a
        // negative rank.
        EXPECT_EQ(rank, ranks.Rank(ranks.Slots()));
        EXPECT_EQ(-1, ranks.Select(rank));
        EXPECT_EQ(-1, ranks.Select(-1));
    };
    // Across several words, so that the sums over words and the bits inside one both count.
    for (int i = 0; i < 300; ++i) {
        ranks.Append();
        live.push_back(true);
    }
    check("appends");
    // Words hold 64 slots here: 0 and 63 bound the first, 64 and 127 the second, 128 begins the
    // third, and 299 is the last slot of a word that is only partly used.
    for (int slot : {0, 63, 64, 65, 127, 128, 200, 299}) {
        ranks.Free(slot);
        live[static_cast<size_t>(slot)] = false;
    }
    check("frees at word edges");
    for (int i = 0; i < 400; ++i) {
        // The slot drawn may already be free. Freeing it again must change no count, just as the
        // mirror merely stores false a second time.
        const int slot = static_cast<int>(random() % live.size());
        if (random() % 3 == 0) {
            ranks.Append();
            live.push_back(true);
        } else {
            ranks.Free(slot);
            live[static_cast<size_t>(slot)] = false;
        }
    }
    check("frees and appends mixed");
    // Takes slots off the end, live or free, until the last word holds a single one. There are at
    // least 300 slots here, so this ends at 257 = 4 * 64 + 1 at the latest. Zero slots would not
    // satisfy the remainder test, hence the check for empty.
    while (!live.empty() && live.size() % 64 != 1) {
        ranks.PopBack();
        live.pop_back();
    }
    // This pop empties the last word and the append starts it again, so nothing left over from the
    // popped slots may show in the new word's count.
    ranks.PopBack();
    live.pop_back();
    ranks.Append();
    live.push_back(true);
    check("the last word taken back and begun again");
    // Taken before Reset, which replaces the slots with this many live ones. With no holes, a slot
    // and its rank are the same number.
    const int count = ranks.Live();
    ranks.Reset(count);
    live.assign(static_cast<size_t>(count), true);
    check("reset to the rows left");
    EXPECT_EQ(0, ranks.Holes());
}

// The rows of a model, written so that a fresh model can be built from them.
HRPTITEM ByParam(CReportModel& model, LPARAM param) {
    for (int row = 0; row < model.GetItemCount(); ++row) {
        if (model.GetItemData(row) == param) return model.GetItemHandle(row);
    }
    ADD_FAILURE() << "no row with lParam " << param;
    return nullptr;
}

// Used for the tested model and for its rebuilt twin alike; a setting made on just one of them
// would show up as a difference in heights or hit tests.
void Configure(CReportModel& model) {
    SetUpModel(model);
    model.SetProperty(RPTP_ITEMHEIGHT, 20);
}

void SetKey(CReportModel& model, int row, UINT key) {
    RPTITEM fields;
    fields.mask = RPTIF_KEY;
    fields.row = row;
    fields.key = key;
    EXPECT_TRUE(model.SetItem(&fields));
}

// The row's height and key are set through an index looked up from the handle, because the new row
// need not be the last one: callers also insert first, after a given row, or sorted.
HRPTITEM Add(CReportModel& model, LPARAM param, HRPTITEM parent = RPTI_ROOT, HRPTITEM after = RPTI_LAST) {
    // Multiplying by 37 modulo 101 scatters the texts: lParams 0, 1, 2, 3 give r0, r37, r74, r10.
    // Text order thus differs from insertion order and a sort has rows to move.
    const std::wstring text = L"r" + std::to_wstring((param * 37) % 101);
    const HRPTITEM item = AddRow(model, parent, text.c_str(), param, after);
    // Rows of different heights, so that positions and pixels disagree once rows move.
    model.SetItemExtraHeight(model.GetItemIndex(item), static_cast<int>(param % 3) * 4);
    // One more than the lParam, so keys are as distinct as the lParams and the row with lParam 0
    // gets key 1 rather than 0.
    SetKey(model, model.GetItemIndex(item), static_cast<UINT>(param) + 1);
    return item;
}

// Rows count from 0, so -9 stands for "no such item" in the answers without being taken for a row.
int IndexOf(CReportModel& model, HRPTITEM item) { return item ? model.GetItemIndex(item) : -9; }

// A model with the same rows under the same item indices, the same tree, expansion, heights,
// selection in the same order, focus, anchor, hot row and scroll position, made by inserting
// every row in item order.
std::unique_ptr<CReportModel> Rebuild(CReportModel& from) {
    auto to = std::make_unique<CReportModel>();
    Configure(*to);
    const int count = from.GetItemCount();
    std::vector<HRPTITEM> made(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        // A parent must have a lower item index than its children, since its new handle is read
        // from the rows already made.
        const HRPTITEM item = from.GetItemHandle(row);
        const HRPTITEM parent = from.GetNextItem(item, RPTGN_PARENT);
        // After the nearest earlier sibling that is also an earlier row: those are in place.
        HRPTITEM after = RPTI_FIRST;
        // Take siblings shown as A, C, B with item indices 0, 2, 1. B is inserted first of the
        // last two: C is skipped because 2 is not below 1, and B goes after A. C then also goes
        // after A, which pushes B down and gives A, C, B again.
        for (HRPTITEM sibling = from.GetNextItem(item, RPTGN_PREVIOUS); sibling;
             sibling = from.GetNextItem(sibling, RPTGN_PREVIOUS)) {
            if (from.GetItemIndex(sibling) < row) {
                after = made[static_cast<size_t>(from.GetItemIndex(sibling))];
                break;
            }
        }
        const std::wstring text = from.GetItemText(row, 0);
        RPTITEM fields;
        fields.mask = RPTIF_TEXT | RPTIF_PARAM;
        fields.text = const_cast<LPWSTR>(text.c_str());
        fields.lParam = from.GetItemData(row);
        made[static_cast<size_t>(row)] =
            to->InsertItem(&fields, parent ? made[static_cast<size_t>(from.GetItemIndex(parent))] : RPTI_ROOT, after);
        // Each insert must receive the next item index wherever it lands in the tree; the calls
        // below that take a row number depend on it.
        EXPECT_EQ(row, to->GetItemIndex(made[static_cast<size_t>(row)]));
        to->SetItemExtraHeight(row, from.GetItemExtraHeight(row));
        SetKey(*to, row, from.GetItemKey(row));
    }
    // A pass of its own, so that an item is expanded once its children exist. It also has to come
    // before the selection, focus and anchor, which are set by position, and positions depend on
    // what is expanded.
    for (int row = 0; row < count; ++row) {
        if (from.IsItemExpanded(row)) to->Expand(made[static_cast<size_t>(row)], 1, FALSE);
    }
    // The list holds item indices in the order of selection, while SetItemState takes a position.
    // Going through the list in its own order reproduces that order in the new model.
    for (int row : from.GetSelectionList()) to->SetItemState(to->IndexToPosition(row), RPTIS_SELECTED, RPTIS_SELECTED);
    const int focus = from.GetFocusedPosition();
    if (focus >= 0) {
        // RPTIS_HOT is the state that carries the focus here; the hot row is separate and is set
        // through SetHotRow below.
        to->SetItemState(focus, RPTIS_HOT, RPTIS_HOT);
    } else if (focus == RPT_NOROW && to->GetShownCount() > 0) {
        // A focus of RPT_NOROW is reproduced by giving position 0 the focus and taking it away
        // again, which needs a shown row. Other negative values are left as the new model has
        // them.
        to->SetItemState(0, RPTIS_HOT, RPTIS_HOT);
        to->SetItemState(0, 0, RPTIS_HOT);
    }
    // The anchor is a position and the hot row an item index. The scroll position comes last, when
    // rows, heights and expansion, which decide how far there is to scroll, are in place.
    to->SetSelectionAnchor(from.GetSelectionAnchor());
    to->SetHotRow(from.GetHotRow());
    to->SetScrollPixelPos(SB_VERT, from.GetScrollPixelPos(SB_VERT));
    return to;
}

// Every answer about rows, positions, pixels, the tree and the selection, in item indices.
struct Answers {
    std::vector<int> scalars;     // counts, total height, focus, anchor, hot row, scroll
    std::vector<int> positions;   // per position: item index, its position, data, height, pixel lookups
    std::vector<int> rows;        // per row: handle round trip, position, data, state, level, tree neighbours
    std::vector<int> selection;   // in selection order, then in row order
    std::vector<int> hits;        // hit tests down the rows area
};

// Nothing is judged here: the numbers are only collected, in a fixed order, so that two models can
// be compared list by list.
Answers Ask(CReportModel& model) {
    Answers a;
    a.scalars = {model.GetItemCount(),
                 model.GetShownCount(),
                 model.GetTotalRowsHeight(),
                 model.GetFocusedPosition(),
                 IndexOf(model, model.GetNextItem(nullptr, RPTGN_FOCUSED)),
                 model.GetSelectionAnchor(),
                 model.GetHotRow(),
                 model.GetScrollPixelPos(SB_VERT),
                 model.GetScrollPos(SB_VERT),
                 model.GetSelectedCount()};
    // Running upper edge of the row: full heights of 20, 24 and 28 put the edges at 0, 20 and 44.
    // Each row is looked up one pixel below its edge and exactly on it, where an error of one row
    // would show.
    int top = 0;
    for (int position = 0; position < model.GetShownCount(); ++position) {
        const int row = model.PositionToIndex(position);
        int hidden = -1;
        const int atPixel = model.PositionFromPixel(top + 1, &hidden);
        a.positions.insert(a.positions.end(), {row, model.IndexToPosition(row), static_cast<int>(model.GetItemData(row)),
                                               model.GetFullRowHeight(row), atPixel, hidden,
                                               model.PositionFromPixel(top, nullptr)});
        top += model.GetFullRowHeight(row);
    }
    for (int row = 0; row < model.GetItemCount(); ++row) {
        const HRPTITEM item = model.GetItemHandle(row);
        RPTITEM fields;
        fields.row = row;
        model.GetItem(&fields);
        // The first and last values lead away from the row and back, through its handle and
        // through its key, so both should equal the row itself.
        a.rows.insert(a.rows.end(), {model.GetItemIndex(item), model.IndexToPosition(row),
                                     static_cast<int>(model.GetItemData(row)), static_cast<int>(fields.state),
                                     model.GetItemLevel(row), IndexOf(model, model.GetNextItem(item, RPTGN_PARENT)),
                                     IndexOf(model, model.GetNextItem(item, RPTGN_NEXT)),
                                     IndexOf(model, model.GetNextItem(item, RPTGN_PREVIOUS)),
                                     IndexOf(model, model.GetNextItem(item, RPTGN_CHILD)),
                                     model.GetChildCount(item, TRUE), model.GetVisibleChildCount(item, TRUE),
                                     model.FindIndexByKey(model.GetItemKey(row))});
    }
    a.selection = model.GetSelectionList();
    // Separates the three lists, so that a value missing from one cannot be made up for by an
    // extra value in the next.
    a.selection.push_back(-100);
    for (int row : SelectedRows(model)) a.selection.push_back(row);
    a.selection.push_back(-100);
    for (HRPTITEM item = model.GetFirstSelectedTopItem(); item; item = model.GetNextSelectedTopItem(item)) {
        a.selection.push_back(model.GetItemIndex(item));
    }
    const RECT area = model.GetRowsArea();
    // Steps of 7 pixels are well below the item height of 20, so rows in the area are not stepped
    // over.
    for (int y = static_cast<int>(area.top); y < area.bottom; y += 7) {
        RPTHITTESTINFO info;
        info.pt = POINT{static_cast<int>(area.left) + 5, y};
        // Values in braces are evaluated from left to right, so the position is read after HitTest
        // has filled it in.
        a.hits.insert(a.hits.end(), {model.HitTest(&info), info.position});
    }
    return a;
}

// The groups are compared with EXPECT, so one broken step shows every kind of answer it upset and
// not just the first.
void ExpectAsRebuilt(CReportModel& model) {
    std::unique_ptr<CReportModel> fresh = Rebuild(model);
    const Answers got = Ask(model);
    const Answers want = Ask(*fresh);
    EXPECT_EQ(want.scalars, got.scalars);
    EXPECT_EQ(want.positions, got.positions);
    EXPECT_EQ(want.rows, got.rows);
    EXPECT_EQ(want.selection, got.selection);
    EXPECT_EQ(want.hits, got.hits);
}

struct Step {
    const char* what;
    std::function<void(CReportModel&)> act;
};

// FALSE removes the item together with its subtree; TRUE, used in one tree step, removes the
// children and keeps the item.
void Delete(CReportModel& m, LPARAM p) { EXPECT_TRUE(m.DeleteItem(ByParam(m, p), FALSE)) << p; }
void Select(CReportModel& m, LPARAM p) { m.SelectItem(ByParam(m, p), TRUE); }
// Code 1 expands and 0 collapses.
void Expand(CReportModel& m, LPARAM p, int code) { m.Expand(ByParam(m, p), code, FALSE); }

// The steps run one after another on the same model, so each meets the holes its predecessors
// left. Moving or dropping a step changes what the later ones test.
struct Sequence {
    const char* what;
    std::function<void(CReportModel&)> fill;
    std::vector<Step> steps;
};

TEST(ReportDeletionHoles, EveryAnswerAfterEachStepIsARebuiltModels) {
    const auto flat = [](int rows) {
        // The row count is captured by value because this function outlives the call that made it.
        return [rows](CReportModel& m) {
            for (int p = 0; p < rows; ++p) Add(m, p);
        };
    };
    // Eight top-level rows (0-7) with four children each (p * 10 + 100 + 0..3).
    const auto tree = [](CReportModel& m) {
        for (int p = 0; p < 8; ++p) {
            const HRPTITEM top = Add(m, p);
            for (int c = 0; c < 4; ++c) Add(m, 100 + p * 10 + c, top);
        }
        // Expanding three of the eight leaves 8 + 3 * 4 = 20 of the 40 rows shown, so positions
        // and item indices differ from the start.
        for (int p : {1, 3, 5}) m.Expand(ByParam(m, p), 1, FALSE);
    };
    const Sequence sequences[] = {
        {"a flat list: holes, inserts between them and at both ends, a squeeze, a sort",
         flat(40),
         {
             {"rows selected out of order, the focus on one", [](CReportModel& m) {
                  for (int p : {30, 10, 20, 25}) Select(m, p);
                  m.SetHotRow(m.GetItemIndex(ByParam(m, 33)));
                  m.SetSelectionAnchor(m.IndexToPosition(m.GetItemIndex(ByParam(m, 20))));
                  m.SetScrollPixelPos(SB_VERT, 150);
              }},
             {"a row from the middle", [](CReportModel& m) { Delete(m, 5); }},
             {"a row two further on", [](CReportModel& m) { Delete(m, 7); }},
             {"a row inserted between the holes", [](CReportModel& m) { Add(m, 200, RPTI_ROOT, ByParam(m, 6)); }},
             {"everything selected across the holes", [](CReportModel& m) { m.SelectAll(); }},
             {"the selection narrowed again", [](CReportModel& m) {
                  // The same rows in the same order as in the first step, so 25 is again the last
                  // one selected.
                  m.ClearSelection(FALSE);
                  for (int p : {30, 10, 20, 25}) Select(m, p);
              }},
             {"a selected row, the anchor's", [](CReportModel& m) { Delete(m, 20); }},
             {"rows inserted first and last", [](CReportModel& m) {
                  Add(m, 201, RPTI_ROOT, RPTI_FIRST);
                  Add(m, 202);
              }},
             {"the first row and the two before the end", [](CReportModel& m) {
                  Delete(m, 0);
                  Delete(m, 38);
                  Delete(m, 37);
              }},
             {"the focused row and the hot row", [](CReportModel& m) {
                  Delete(m, 25);
                  Delete(m, 33);
              }},
             {"a selection change with holes", [](CReportModel& m) {
                  Select(m, 12);
                  m.SetSelection(3, 6, TRUE, TRUE, TRUE, TRUE);
              }},
             {"runs of rows one by one", [](CReportModel& m) {
                  for (int p = 11; p <= 16; ++p) Delete(m, p);
              }},
             {"a sort", [](CReportModel& m) { m.SortAllByColumn(0, FALSE); }},
             {"rows after the sort", [](CReportModel& m) {
                  Delete(m, 1);
                  Delete(m, 39);
                  Add(m, 203, RPTI_ROOT, ByParam(m, 2));
              }},
         }},
        {"a tree: subtrees, children only, collapse and expand around holes",
         tree,
         {
             {"a child selected and focused", [](CReportModel& m) {
                  Select(m, 131);
                  Select(m, 3);
                  Select(m, 112);
              }},
             {"a shown child", [](CReportModel& m) { Delete(m, 111); }},
             {"a collapsed subtree: rows that were never shown", [](CReportModel& m) { Delete(m, 2); }},
             {"the children of an expanded item", [](CReportModel& m) {
                  // Takes the selected child 131 away while its parent 3, also selected, stays.
                  EXPECT_TRUE(m.DeleteItem(ByParam(m, 3), TRUE));
              }},
             {"collapse and expand across the holes", [](CReportModel& m) {
                  // Item 1 has already lost 111 and hides the selected 112 when it collapses; 4 is
                  // expanded for the first time, so positions move both above and below.
                  Expand(m, 1, 0);
                  Expand(m, 4, 1);
                  Expand(m, 1, 1);
              }},
             {"a child inserted sorted under a parent with holes", [](CReportModel& m) {
                  Delete(m, 142);
                  Add(m, 300, ByParam(m, 4), RPTI_SORT);
                  Add(m, 301, ByParam(m, 4), ByParam(m, 140));
              }},
             {"the parent of the focused row", [](CReportModel& m) {
                  Select(m, 141);
                  // Takes six rows at once: 4 itself, 140, 141, 143 and the two just inserted, 300
                  // and 301.
                  Delete(m, 4);
              }},
             {"a recursive sort", [](CReportModel& m) { m.SortItems(0, RPTI_ROOT, FALSE, TRUE); }},
             {"whole subtrees until the holes close", [](CReportModel& m) {
                  // Before this step 25 rows are left. Items 6 and 7 take five each and 151 one
                  // more, which leaves 14.
                  Delete(m, 6);
                  Delete(m, 7);
                  Delete(m, 151);
              }},
         }},
        {"selection order, focus and anchor through a squeeze",
         flat(16),
         {
             {"rows selected out of order", [](CReportModel& m) {
                  for (int p : {3, 9, 1, 14}) Select(m, p);
                  m.SetSelectionAnchor(m.IndexToPosition(m.GetItemIndex(ByParam(m, 9))));
                  m.SetHotRow(m.GetItemIndex(ByParam(m, 12)));
              }},
             {"two rows before them", [](CReportModel& m) {
                  // Deletions ahead of the selected rows shift them: the row with lParam 9 has
                  // index 9, then 7 after these two, and 6 once 4 is gone as well.
                  Delete(m, 0);
                  Delete(m, 2);
              }},
             {"a third, which closes the holes", [](CReportModel& m) { Delete(m, 4); }},
             {"a selected row after the squeeze", [](CReportModel& m) { Delete(m, 1); }},
             {"select all and clear with holes", [](CReportModel& m) {
                  Delete(m, 15);
                  m.SelectAll();
                  m.ClearSelection(FALSE);
                  Select(m, 10);
              }},
         }},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        CReportModel model;
        Configure(model);
        sequence.fill(model);
        // Checked before the first step too, so that a difference caused by filling alone is
        // reported without a step's name.
        ExpectAsRebuilt(model);
        for (const Step& step : sequence.steps) {
            SCOPED_TRACE(step.what);
            step.act(model);
            ExpectAsRebuilt(model);
            // Ends the whole test, not just this sequence, since later steps would work on a model
            // already known to be wrong. Failures from the helpers, such as a row not found, count
            // as well.
            if (HasFailure()) return;  // one broken step is enough to read
        }
    }
}

}  // namespace
