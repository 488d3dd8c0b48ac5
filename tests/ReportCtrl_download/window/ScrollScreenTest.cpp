// Scrolling on the real display: every way of scrolling leaves on the screen what a full
// repaint of the same state shows (rows, pinned row, bars, hot row), pixel for pixel, and
// paints only the rows the move uncovered.
#include <windows.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/SkinImageCache.h"
#include "standins/host/SkinManagerStandin.h"
#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"
#include "testsupport/ScreenPicture.h"

namespace report_window_test {
namespace {

using testing_support::Picture;
using testing_support::PictureDifference;

// Compares pictures of the display: a test acts on a visible control, reads the screen, forces a
// full repaint, reads again and expects no differing pixel. The order matters, because the forced
// repaint would wipe out whatever the action left wrong. ScrollOnScreen supplies the picture and
// input helpers, and three parameterized suites on top of it cover scrolling, drawing switched
// off, and inserting rows. Each suite takes its actions from a table of lambdas that receive the
// fixture or its model. The scroll suite also counts the row notifications the owner window
// recorded, to limit how much was painted.
constexpr int kRows = 40;
constexpr int kAnyRows = -1;  // a scroll that uncovers the whole view: rows painted not counted

// The case lambdas are not members of the fixture, and ReportWindowTest keeps its members
// protected, so whatever a case needs has to be passed on publicly here.
class ScrollOnScreen : public ReportWindowTest {
public:
    // What the cases below reach of the fixture.
    CReportCtrl3& Control() { return *m_control; }
    OwnerWindow& Owner() { return *m_owner; }
    void PressKey(UINT key) { Key(key); }
    POINT Cell(int position, int headerPos) const { return CellPoint(position, headerPos); }
    void MouseMove(POINT client) { Click(WM_MOUSEMOVE, client); }
    // The base class name in the call is required: without it this wrapper would call itself
    // without end.
    HRPTITEM AddRow(HRPTITEM parent, const wchar_t* text, LPARAM param) {
        return ReportWindowTest::AddRow(parent, text, param);
    }

protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        // The bars as the lists show them, from the default skin's images.
        const std::wstring skin = testing_support::ExeDir() + L"\\..\\skins\\default";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no pictures are
        // compared when the skin could not be registered.
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(skin.c_str()));
        CSkinImageCache::GetInstance()->SetSkinPath(skin.c_str());
        // The wheel case with a resting mouse leaves the cursor over the control, so each test
        // starts by moving it away.
        MoveCursorAway();
    }
public:
    // The pump lets messages caused by the move be handled before a picture is taken. It is static
    // because ClickScreen, also static, ends with it.
    static void MoveCursorAway() {
        SetCursorPos(1200, 780);
        testing_support::PumpMessagesFor(30);
    }
    // The whole control as the display shows it, frame and bars included, once its paints ran.
    Picture Shown() {
        // UpdateWindow paints only what is already invalid. A wrong pixel that nobody invalidated
        // therefore stays on the screen and shows up in the comparison.
        UpdateWindow(*m_control);
        Picture picture;
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a picture.
        EXPECT_EQ(S_OK, testing_support::ReadScreenSettled(testing_support::WindowScreenRect(*m_control), &picture));
        return picture;
    }
    Picture Repainted() {
        // Invalidates the client area, the frame and the child windows, and paints them before
        // returning. The result does not depend on what an earlier scroll or insert invalidated,
        // which makes it the reference picture.
        RedrawWindow(*m_control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return Shown();
    }
    // SendMessageW runs the control's handler directly, and the loop dispatches no queued messages
    // between steps, so several scrolls can add up before the next paint.
    void VScroll(int code, int times = 1) {
        for (int i = 0; i < times; ++i) SendMessageW(*m_control, WM_VSCROLL, code, 0);
    }
    // A press and release of the left button at a point of the screen, as a user's.
    static void ClickScreen(POINT at, POINT releaseAt) {
        // The button events below carry no coordinates and act where the cursor is, so the cursor
        // has to be placed first.
        SetCursorPos(at.x, at.y);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        SendInput(1, &input, sizeof(input));
        testing_support::PumpMessagesFor(30);
        // Moves to the release point in four steps, so a drag arrives as a series of moves. From
        // top + 20 to top + 60 the steps end at 30, 40, 50 and 60. Multiplying before dividing
        // makes the last step land exactly on the release point; for a plain click the steps stay
        // in place.
        for (int step = 1; step <= 4; ++step) {
            SetCursorPos(at.x + (releaseAt.x - at.x) * step / 4, at.y + (releaseAt.y - at.y) * step / 4);
            testing_support::PumpMessagesFor(20);
        }
        input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(1, &input, sizeof(input));
        testing_support::PumpMessagesFor(50);
        // The cursor must not rest on the bar or a row when the next picture is taken, as a hover
        // effect would be in it.
        MoveCursorAway();
    }
    RECT Window() const {
        RECT rect;
        GetWindowRect(*m_control, &rect);
        return rect;
    }
    // Two groups of twelve items under one list item, all expanded, the group heads pinned.
    void MakeGroups() {
        // Gives 27 rows: the list item at position 0, the first head at 1 with items at 2 to 13,
        // the second head at 14 with items at 15 to 26. With 20 pixel rows the heads start at 20
        // and 280, and the scroll offsets in the cases below are chosen from these numbers.
        m_control->Model().SetProperty(RPTP_PINGROUP, 1);
        const HRPTITEM list = AddRow(RPTI_ROOT, L"list", 100);
        for (int group = 0; group < 2; ++group) {
            const std::wstring name = L"group " + std::to_wstring(group);
            const HRPTITEM head = AddRow(list, name.c_str(), 200 + group);
            for (int i = 0; i < 12; ++i) {
                const std::wstring item = name + L" item " + std::to_wstring(i);
                // The lParams stay distinct: 300 to 311 in the first group and 400 to 411 in the
                // second, apart from the heads' 200 and 201.
                AddRow(head, item.c_str(), 300 + group * 100 + i);
            }
            m_control->Model().Expand(head, 1, FALSE);
        }
        m_control->Model().Expand(list, 1, FALSE);
    }
    // Gives the control the keyboard focus and selects a single row, which is where the arrow or
    // End key of a case starts from.
    void Focus(int position) {
        SetForegroundWindow(m_owner->hwnd());
        SetFocus(*m_control);
        m_control->Model().SetSelection(position, position, TRUE, FALSE, FALSE, FALSE);
    }
};

struct ScrollCase {
    // Also becomes the test's name once everything but letters and digits is dropped, so two cases
    // must still differ after that.
    const char* what;
    std::function<void(ScrollOnScreen&)> setUp;  // after the rows came, before the first picture
    // Must be set, since the test calls it without a check; setUp may be null.
    std::function<void(ScrollOnScreen&)> scroll;
    int maxRowsPainted;  // kAnyRows: not counted
};

class ScrollEachWay : public ScrollOnScreen, public ::testing::WithParamInterface<ScrollCase> {};

std::vector<ScrollCase> AllScrollCases();

// The picture check catches too little painting and the row count catches too much. Either alone
// would let a wrong scroll pass: repainting everything gives a right picture, and painting nothing
// gives a low count.
TEST_P(ScrollEachWay, LeavesTheScreenAFullRepaintWouldShowAndPaintsOnlyWhatItUncovered) {
    const ScrollCase& c = GetParam();
    MakeControl();
    AddRows(kRows);
    if (c.setUp) c.setUp(*this);
    Repainted();
    // Drops the notifications of the first full paint, so that the count below starts with the
    // scroll.
    m_owner->Clear();
    c.scroll(*this);
    const Picture scrolled = Shown();
    // Has to be read before the second Repainted, which draws every row in view and would add
    // those to the count.
    const int rowsPainted = m_owner->Count(RPTN_DRAWROWBK);
    const Picture full = Repainted();
    const PictureDifference difference = testing_support::ComparePictures(full, scrolled);
    EXPECT_EQ(0, difference.differing) << difference.Describe();
    if (difference.differing != 0) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The full test name ends in a slash and the case name, so "a line down" is saved under
        // "scroll-alinedown".
        testing_support::SaveComparison(full, scrolled, 0, L"scroll-" + std::wstring(name.begin() + name.rfind('/') + 1, name.end()));
    }
    if (c.maxRowsPainted != kAnyRows) {
        // An upper bound, not an exact number: a scroll may paint fewer rows than the case allows.
        EXPECT_LE(rowsPainted, c.maxRowsPainted);
    }
    // Something moved at all: the first row in view is another one than before.
    EXPECT_GT(rowsPainted, 0);
}

std::vector<ScrollCase> AllScrollCases() {
    auto tallRows = [](ScrollOnScreen& t) {
        // The extras are 9, 16, 17 and 20, all different, so a row's place can no longer be
        // computed as its position times 20.
        for (int row : {2, 9, 10, 13}) t.Control().Model().SetItemExtraHeight(row, 7 + row);
    };
    auto wideColumns = [](ScrollOnScreen& t) {
        // Three columns of 150 make 450 pixels in a control 300 wide, which gives it something to
        // scroll sideways. The fixture's usual 3 x 90 = 270 would not.
        for (int id = 0; id < 3; ++id) t.Control().SetColumnWidth(id, 150);
    };
    return {
        {"a line down", nullptr, [](ScrollOnScreen& t) { t.VScroll(SB_LINEDOWN); }, 2},
        {"lines down and up before a paint", nullptr,
         [](ScrollOnScreen& t) {
             // Nothing in the case asks for a paint between the moves down and the move up, so the
             // area uncovered first must be shifted along with the second move or it is painted in
             // the wrong place. The net move is two lines.
             t.VScroll(SB_LINEDOWN, 3);
             t.VScroll(SB_LINEUP);
         },
         5},
        {"a line up from the middle", [](ScrollOnScreen& t) { t.Control().Model().SetScrollPos(SB_VERT, 10); },
         [](ScrollOnScreen& t) { t.VScroll(SB_LINEUP); }, 2},
        {"a page down", nullptr, [](ScrollOnScreen& t) { t.VScroll(SB_PAGEDOWN); }, kAnyRows},
        {"the wheel, one notch", nullptr,
         [](ScrollOnScreen& t) { SendMessageW(t.Control(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); }, 4},
        {"the down arrow key past the last row in view", [](ScrollOnScreen& t) { t.Focus(8); },
         [](ScrollOnScreen& t) { t.PressKey(VK_DOWN); }, 5},
        {"the end key", [](ScrollOnScreen& t) { t.Focus(0); }, [](ScrollOnScreen& t) { t.PressKey(VK_END); }, kAnyRows},
        {"EnsureVisible of a row just below", nullptr,
         [](ScrollOnScreen& t) { t.Control().Model().EnsureVisible(9, FALSE); }, 3},
        {"SetScrollPos by two rows", nullptr, [](ScrollOnScreen& t) { t.Control().Model().SetScrollPos(SB_VERT, 2); },
         3},
        {"rows with extra heights", tallRows, [](ScrollOnScreen& t) { t.VScroll(SB_LINEDOWN, 3); }, 4},
        {"sideways by the arrow key", wideColumns, [](ScrollOnScreen& t) { t.PressKey(VK_RIGHT); }, kAnyRows},
        {"sideways back", [](ScrollOnScreen& t) {
             for (int id = 0; id < 3; ++id) t.Control().SetColumnWidth(id, 150);
             t.Control().Model().SetScrollPos(SB_HORZ, 100);
         },
         [](ScrollOnScreen& t) { t.PressKey(VK_LEFT); }, kAnyRows},
        {"a pinned group head over the rows", [](ScrollOnScreen& t) {
             // The test body has already added its 40 plain rows when setUp runs, so they are
             // removed before the groups are built.
             t.Control().Model().DeleteAllItems();
             t.MakeGroups();
             // At 50 the first head, at 20 to 40, has left the view, and the view begins halfway
             // through the item at 40 to 60. The pinned head thus covers rows that move beneath
             // it.
             t.Control().Model().SetScrollPixelPos(SB_VERT, 50);
         },
         [](ScrollOnScreen& t) { t.VScroll(SB_LINEDOWN); }, 5},
        {"a line up under a pinned group head", [](ScrollOnScreen& t) {
             t.Control().Model().DeleteAllItems();
             t.MakeGroups();
             // At 130 the view begins inside the item at 120 to 140, so scrolling up uncovers
             // pixels exactly where the pinned head lies.
             t.Control().Model().SetScrollPixelPos(SB_VERT, 130);
         },
         [](ScrollOnScreen& t) { t.VScroll(SB_LINEUP); }, 5},
        {"the next group's head pushing the pinned one", [](ScrollOnScreen& t) {
             t.Control().Model().DeleteAllItems();
             t.MakeGroups();
             // The second head starts at 280. At 252 it is 28 pixels below the top of the view and
             // clear of the 20 pixel pinned head; at 264 it is only 16 below and has pushed the
             // pinned one up by 4.
             t.Control().Model().SetScrollPixelPos(SB_VERT, 20 * 13 - 8);
         },
         [](ScrollOnScreen& t) { t.Control().Model().SetScrollPixelPos(SB_VERT, 20 * 13 + 4); }, 5},
        {"lines while the parent was hidden", nullptr,
         [](ScrollOnScreen& t) {
             // A hidden window has no pixels on the screen to move, so the scroll and the new
             // selection can only appear through the paint that follows when the parent is shown
             // again.
             ShowWindow(t.Owner().hwnd(), SW_HIDE);
             t.VScroll(SB_LINEDOWN, 3);
             t.Control().Model().SetSelection(4, 4, TRUE, FALSE, FALSE, FALSE);
             ShowWindow(t.Owner().hwnd(), SW_SHOWNOACTIVATE);
         },
         kAnyRows},
        {"the bar's down arrow clicked", nullptr,
         [](ScrollOnScreen& t) {
             const RECT w = t.Window();
             // The window rectangle is in screen coordinates and includes the bars, so a point
             // just inside its lower right corner lies on the vertical bar's down arrow. This
             // relies on there being no horizontal bar.
             const POINT arrow{w.right - 5, w.bottom - 4};
             ScrollOnScreen::ClickScreen(arrow, arrow);
         },
         3},
        {"the bar's thumb dragged", nullptr,
         [](ScrollOnScreen& t) {
             const RECT w = t.Window();
             // The list is at its top, so the thumb is at the upper end of the bar, and the press
             // 20 pixels down is meant to catch it.
             ScrollOnScreen::ClickScreen(POINT{w.right - 5, w.top + 20}, POINT{w.right - 5, w.top + 60});
         },
         kAnyRows},
        {"the wheel under a resting mouse: the hot row follows", nullptr,
         [](ScrollOnScreen& t) {
             POINT cell = t.Cell(3, 1);
             ClientToScreen(t.Control(), &cell);
             // The real cursor has to rest on the cell as well, because after the wheel the hot
             // row must follow the cursor without another mouse move.
             SetCursorPos(cell.x, cell.y);
             testing_support::PumpMessagesFor(30);
             t.MouseMove(t.Cell(3, 1));
             t.Shown();
             // Making row 3 hot was painted just above; clearing here leaves only the wheel's own
             // painting in the count.
             t.Owner().Clear();
             SendMessageW(t.Control(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
             // One notch moves three rows, so the cell that showed row 3 now shows row 6. The hot
             // row may follow later, hence the wait. A failed ASSERT leaves only this lambda, and
             // the test still compares the pictures.
             ASSERT_TRUE(testing_support::PumpUntil([&] { return t.Control().Model().GetHotRow() == 6; }, 2000));
         },
         6},
    };
}

INSTANTIATE_TEST_SUITE_P(Ways, ScrollEachWay, ::testing::ValuesIn(AllScrollCases()),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 // GoogleTest does not accept spaces or punctuation in these
                                 // names. The cast is needed because isalnum is undefined for
                                 // negative char values.
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

// Drawing switched off by the owner, directly or for an update: paints asked for meanwhile show
// nothing new, and switching it on shows the whole new state at once.
struct DrawingOffCase {
    // Used unchanged as the test's name, so it may hold only letters and digits.
    const char* what;
    std::function<void(CReportModel&)> off, on;
};

class DrawingOff : public ScrollOnScreen, public ::testing::WithParamInterface<DrawingOffCase> {};

TEST_P(DrawingOff, PaintsShowTheOldPictureUntilDrawingIsOnAgain) {
    const DrawingOffCase& c = GetParam();
    MakeControl();
    AddRows(kRows);
    const Picture before = Repainted();
    CReportModel& model = Control().Model();
    const int top = model.PositionToIndex(0);  // inside an update positions do not resolve
    c.off(model);
    RPTITEM text;
    text.mask = RPTIF_TEXT;
    // The item is addressed by the index taken before drawing went off. It is the top row, so the
    // new text is certain to be in view later.
    text.row = top;
    text.subitem = 0;
    text.text = const_cast<LPWSTR>(L"changed while off");
    ASSERT_TRUE(model.SetItem(&text));
    // The list grows from 40 to 65 rows, so the bar's thumb has to change along with the text of
    // the top row.
    for (int i = 0; i < 25; ++i) AddRow(RPTI_ROOT, L"added while off", 2000 + i);
    // Asks for an erase and a paint while drawing is off; neither may blank the old picture or let
    // the new state through.
    InvalidateRect(Control(), nullptr, TRUE);
    testing_support::PumpMessagesFor(30);
    const PictureDifference meanwhile = testing_support::ComparePictures(before, Shown());
    EXPECT_EQ(0, meanwhile.differing) << meanwhile.Describe();
    c.on(model);
    testing_support::PumpMessagesFor(30);
    const Picture after = Shown();
    const Picture full = Repainted();
    const PictureDifference difference = testing_support::ComparePictures(full, after);
    EXPECT_EQ(0, difference.differing) << difference.Describe();
    // Without this check the test would also pass if the edits were lost and the picture had
    // simply never changed.
    EXPECT_NE(0, testing_support::ComparePictures(before, after).differing) << "the change shows";
}

INSTANTIATE_TEST_SUITE_P(Ways, DrawingOff,
                         ::testing::Values(DrawingOffCase{"SetRedraw", [](CReportModel& m) { m.SetRedraw(FALSE); },
                                                          [](CReportModel& m) { m.SetRedraw(TRUE); }},
                                           DrawingOffCase{"Update", [](CReportModel& m) { m.BeginUpdate(); },
                                                          [](CReportModel& m) { m.EndUpdate(FALSE); }}),
                         [](const ::testing::TestParamInfo<DrawingOffCase>& info) { return std::string(info.param.what); });

// Rows added while the list is shown: the bars, the rows and the pinned row on the screen are
// what a full repaint shows once the message loop has run, however few of them the insert
// asked to repaint.
struct InsertCase {
    const char* what;
    // May be 0 when the insert builds its own rows.
    int rowsBefore;
    std::function<void(ScrollOnScreen&)> insert;
};

class InsertEachWay : public ScrollOnScreen, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertEachWay, LeavesTheScreenAFullRepaintWouldShow) {
    const InsertCase& c = GetParam();
    MakeControl();
    AddRows(c.rowsBefore);
    Repainted();
    c.insert(*this);
    // The insert may leave work to posted messages, so the loop runs before the picture is read.
    testing_support::PumpMessagesFor(30);
    const Picture inserted = Shown();
    const Picture full = Repainted();
    const PictureDifference difference = testing_support::ComparePictures(full, inserted);
    EXPECT_EQ(0, difference.differing) << difference.Describe();
    if (difference.differing != 0) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        testing_support::SaveComparison(full, inserted, 0, L"insert-" + std::wstring(name.begin() + name.rfind('/') + 1, name.end()));
    }
}

std::vector<InsertCase> AllInsertCases() {
    auto append = [](int count) {
        // The count is captured by value because the returned lambda outlives the call that made
        // it.
        return [count](ScrollOnScreen& t) {
            for (int i = 0; i < count; ++i) t.AddRow(RPTI_ROOT, L"appended", 1000 + i);
        };
    };
    // Three rows take 60 pixels and need no bar, while 33 take 660 and do. Going from 40 to 65
    // rows keeps the bar but shortens its thumb.
    return {
        {"appended below the view: the thumb shrinks", kRows, append(25)},
        {"the rows that bring the bar", 3, append(30)},
        {"appended below the view while scrolled to the end", kRows,
         [](ScrollOnScreen& t) {
             // The last position is 39, so this asks for more than the list can scroll and is
             // meant to end at the bottom.
             t.Control().Model().SetScrollPos(SB_VERT, kRows);
             // The test's own first repaint came before this scroll, so the scrolled state needs a
             // full paint of its own before the rows are added.
             t.Repainted();
             for (int i = 0; i < 3; ++i) t.AddRow(RPTI_ROOT, L"appended", 1000 + i);
         }},
        {"inserted at the top", kRows,
         [](ScrollOnScreen& t) {
             RPTITEM item;
             item.mask = RPTIF_TEXT;
             item.text = const_cast<LPWSTR>(L"first");
             t.Control().Model().InsertItem(&item, RPTI_ROOT, RPTI_FIRST);
         }},
        {"inserted at the top while drawing is off", kRows,
         [](ScrollOnScreen& t) {
             t.Control().Model().SetRedraw(FALSE);
             RPTITEM item;
             item.mask = RPTIF_TEXT;
             item.text = const_cast<LPWSTR>(L"first");
             t.Control().Model().InsertItem(&item, RPTI_ROOT, RPTI_FIRST);
             t.Control().Model().SetRedraw(TRUE);
         }},
        {"appended inside an update", kRows,
         [](ScrollOnScreen& t) {
             t.Control().Model().BeginUpdate();
             for (int i = 0; i < 25; ++i) t.AddRow(RPTI_ROOT, L"appended", 1000 + i);
             t.Control().Model().EndUpdate(FALSE);
         }},
        {"a child below the view under a pinned group head", 0,
         [](ScrollOnScreen& t) {
             t.MakeGroups();
             t.Control().Model().SetScrollPixelPos(SB_VERT, 50);
             t.Repainted();
             // Rows by insertion: the list item, the first head and its twelve, the second head.
             t.AddRow(t.Control().Model().GetItemHandle(14), L"late item", 900);
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Ways, InsertEachWay, ::testing::ValuesIn(AllInsertCases()),
                         [](const ::testing::TestParamInfo<InsertCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

}  // namespace
}  // namespace report_window_test
