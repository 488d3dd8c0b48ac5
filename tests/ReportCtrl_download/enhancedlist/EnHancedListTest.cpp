// The enhanced list views: where their rows lie and what a point hits, the highlight under
// the mouse and the arrow keys, what the listener of CEnHancedList2 hears, the properties
// that resize or empty a list, and what the lists paint.
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/EnHancedList.h"
#include "ReportCtrl_download/EnHancedList2.h"
#include "ReportCtrl_download/EnHancedListListener.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/WindowPicture.h"

using testing_support::Picture;
using testing_support::TestParentWindow;

namespace {

// Numbers the rows from 0, so it expects an empty list.
void AddRows(HWND list, std::initializer_list<const wchar_t*> texts) {
    int i = 0;
    for (const wchar_t* text : texts) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = i++;
        item.pszText = const_cast<wchar_t*>(text);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// Not a pure query: a hit also moves the list's highlight to that row, and some tests call it just
// for that.
int HitTest(HWND list, int x, int y) {
    LVHITTESTINFO info = {};
    info.pt = {x, y};
    return static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

CSize ClientSize(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return CSize(r.right - r.left, r.bottom - r.top);
}

// Every call a listener hears, as text.
struct RecordingListener : IListFilter {
    std::vector<std::wstring> calls;
    CEnHancedList2* removeFrom = nullptr;  // removes itself from this list when called
    void Heard(const std::wstring& call) {
        // The call is recorded before the listener removes itself, so the call that triggers the
        // removal still counts.
        calls.push_back(call);
        if (removeFrom) removeFrom->RemoveListener(this);
    }
    void OnFilterText(const wchar_t* text) override { Heard(L"text:" + std::wstring(text)); }
    void OnFilterKillFocus() override { Heard(L"killfocus"); }
    void OnFilterNotify(WPARAM, LPARAM) override { Heard(L"notify"); }
    void OnFilterItem(int row) override { Heard(L"item:" + std::to_wstring(row)); }
};

// Lists are locals of the test bodies, so they are destroyed before the parent window, which
// belongs to the fixture.
class EnhancedLists : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, m_parent.hwnd()); }
    // A child list 100 wide at (10, 10) with three rows, sized to them.
    template <class List>
    void Make(List& list, int spacing = 0) {
        // A fatal assertion in a helper leaves only the helper; the test that called Make would go
        // on with a list that has no window.
        ASSERT_NE(nullptr, list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 110, 40}, m_parent.hwnd(), 77));
        list.ModifyProperty(kElpSpacing, spacing);
        AddRows(list, {L"alpha", L"beta", L"gamma"});
        // Comes last because the size is worked out from the rows and spacing in force at the time
        // of the call.
        list.AdjustSize();
    }
    TestParentWindow m_parent{400, 300};
};

TEST_F(EnhancedLists, CreateTakesTheWidthAndMakesChildOrPopupOnly) {
    CEnHancedList child, popup, neither;
    ASSERT_NE(nullptr, child.Create(WS_CHILD | WS_BORDER, RECT{0, 0, 150, 20}, m_parent.hwnd(), 42));
    EXPECT_EQ(42, GetDlgCtrlID(child));
    // The list drops the requested system border and draws its own frame, which is why sizes here
    // are compared with the client area.
    EXPECT_EQ(0u, child.GetStyle() & WS_BORDER);
    EXPECT_EQ(static_cast<DWORD>(LVS_NOSCROLL | LVS_SMALLICON), child.GetStyle() & (LVS_NOSCROLL | LVS_SMALLICON));
    child.AdjustSize();
    EXPECT_EQ(CSize(150 + 2, 2), ClientSize(child)) << "width plus the frame on both sides, no rows";
    ASSERT_NE(nullptr, popup.Create(WS_POPUP, RECT{0, 0, 80, 20}, m_parent.hwnd(), 42));
    EXPECT_EQ(0u, popup.GetStyle() & WS_CHILD);
    // Neither WS_CHILD nor WS_POPUP is given, so creation must fail and leave the object without a
    // window.
    EXPECT_EQ(nullptr, neither.Create(WS_VISIBLE, RECT{0, 0, 80, 20}, m_parent.hwnd(), 42));
    EXPECT_FALSE(neither.IsWindow());
    // The hand cursor is the class's, so every list of the class shows it.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(LoadCursorW(nullptr, IDC_HAND)), GetClassLongPtrW(child, GCLP_HCURSOR));
}

TEST_F(EnhancedLists, AdjustSizeFitsTheRowsFrameAndSpacing) {
    CEnHancedList list;
    Make(list, 3);
    // (20 + 3) x 3 + 3 + 2 x 1 high, 100 + 2 x (3 + 1) wide.
    EXPECT_EQ(CSize(108, 74), ClientSize(list));
    CEnHancedList2 list2;
    Make(list2, 3);
    // The first two margins widen the list and the last two heighten it, as top and bottom. They
    // take the place of the one-pixel frame: 100 + 6 + 3 = 109 wide and 69 + 3 + 12 = 84 high.
    int margins[4] = {1, 2, 4, 8};
    list2.ModifyProperty(kElpMargins, reinterpret_cast<LONG_PTR>(margins));
    list2.AdjustSize();
    EXPECT_EQ(CSize(100 + 6 + 1 + 2, 69 + 3 + 4 + 8), ClientSize(list2));
}

TEST_F(EnhancedLists, HitTestFindsRowsAndNotTheGaps) {
    // Rows are 20 pixels high and start at 1 + spacing. With spacing 3 they cover 4 to 23, 27 to
    // 46 and 50 to 69, so the cases probe the first and last pixel of rows and the gaps next to
    // them.
    struct Case {
        int spacing;
        int y;
        int expected;
    } cases[] = {
        // No spacing: every pixel of a row's height hits it (the frame is 1 pixel).
        {0, 0, -1}, {0, 1, 0}, {0, 20, 0}, {0, 21, 1}, {0, 40, 1}, {0, 41, 2}, {0, 60, 2}, {0, 61, -1},
        // Spacing 3: the 3 pixels above each row hit nothing.
        {3, 1, -1}, {3, 3, -1}, {3, 4, 0}, {3, 23, 0}, {3, 24, -1}, {3, 26, -1}, {3, 27, 1}, {3, 69, 2},
        {3, 70, -1},  // the spacing below the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " y " << c.y);
        CEnHancedList list;
        Make(list, c.spacing);
        // The point is y = 14 without spacing and y = 17 with 3, both inside row 0, so a miss has
        // a highlight that it could wrongly change.
        HitTest(list, 50, 10 + 4 + c.spacing);  // start from a known row
        const int before = list.GetHotItem();
        const int got = HitTest(list, 50, c.y);
        if (c.expected < 0) {
            EXPECT_EQ(-1, got);
            EXPECT_EQ(before, list.GetHotItem()) << "a miss keeps the highlight";
        } else {
            EXPECT_EQ(c.expected, got);
            EXPECT_EQ(c.expected, list.GetHotItem());
        }
    }
}

TEST_F(EnhancedLists, HitTestWithoutARecordAnswersNoRow) {
    CEnHancedList list;
    Make(list);
    // A null record must be answered with -1 and not be read.
    EXPECT_EQ(-1, SendMessageW(list, LVM_HITTEST, 0, 0));
}

TEST_F(EnhancedLists, TheMouseMovesTheHighlight) {
    CEnHancedList list;
    Make(list);
    // Without spacing the rows cover 1 to 20, 21 to 40 and 41 to 60, so y = 45 is row 2 and y = 5
    // is row 0.
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(50, 45));
    EXPECT_EQ(2, list.GetHotItem());
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(50, 5));
    EXPECT_EQ(0, list.GetHotItem());
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(50, 500));
    EXPECT_EQ(0, list.GetHotItem()) << "outside the rows the highlight stays";
}

TEST_F(EnhancedLists, ArrowKeysGoRoundThroughThePositionPastTheRows) {
    // Positions 0 to count - 1 are rows, position count stands for the edit box and -1 for none.
    // Three rows therefore make a ring of four: down goes 2, 3, 0 and up goes 0, 3, 2. In an empty
    // list the box is position 0.
    struct Case {
        int current;
        UINT key;
        int count;
        int expected;
    } cases[] = {
        {-1, VK_DOWN, 3, 0}, {0, VK_DOWN, 3, 1}, {2, VK_DOWN, 3, 3}, {3, VK_DOWN, 3, 0},
        {-1, VK_UP, 3, 2},   {0, VK_UP, 3, 3},   {3, VK_UP, 3, 2},   {2, VK_UP, 3, 1},
        // Without rows both keys reach the box, never row -1.
        {-1, VK_UP, 0, 0},   {-1, VK_DOWN, 0, 0}, {0, VK_UP, 0, 0},
        // A position put out of range from outside counts as none.
        {7, VK_UP, 3, 2},    {7, VK_DOWN, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << (c.key == VK_UP ? " up " : " down ") << c.count);
        EXPECT_EQ(c.expected, CEnHancedList::NextHotItem(c.current, c.key, c.count));
    }
}

TEST_F(EnhancedLists, DownFromTheFirstRowComesBackAfterCountPlusOneKeysAndReportsTheTypedText) {
    CEnHancedList2 list;
    Make(list);
    RecordingListener listener;
    list.AddListener(&listener);
    // This text is what the listener hears when the highlight reaches the position past the rows,
    // where there is no row text to report.
    SendMessageW(list, kEnhancedListSetTypedText, 0, reinterpret_cast<LPARAM>(L"typed"));
    // Setting the highlight from code tells the listener nothing: the first call expected below is
    // "beta", from the first key.
    ASSERT_TRUE(list.SetHotItem(0));
    // Three rows and the box make four positions, so four keys go 1, 2, 3 and back to 0, with one
    // call for each step.
    for (int i = 0; i < 4; ++i) SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(0, list.GetHotItem());
    const std::vector<std::wstring> expected = {L"text:beta", L"text:gamma", L"text:typed", L"text:alpha"};
    EXPECT_EQ(expected, listener.calls);
    SendMessageW(list, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(0, list.GetHotItem()) << "other keys leave the highlight";
    EXPECT_EQ(4u, listener.calls.size());
}

TEST_F(EnhancedLists, AClickTellsTheListenerOnlyAboutARow) {
    struct Case {
        const char* name;
        int hot;  // -2: leave as made (none)
        std::vector<std::wstring> expected;
    } cases[] = {
        {"nothing highlighted", -2, {}},
        {"the position past the rows", 3, {}},
        {"a row", 1, {L"text:beta", L"item:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEnHancedList2 list;
        Make(list);
        RecordingListener listener;
        list.AddListener(&listener);
        // SetHotItem refuses the position past the rows, so the test gets there as a user would,
        // with the down key from the last row. That key press is itself reported, hence the clear.
        if (c.hot == 3) {
            list.SetHotItem(2);
            SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
            listener.calls.clear();
        } else if (c.hot >= 0) {
            list.SetHotItem(c.hot);
        }
        // The point lies in row 1 in every case, yet only the case that highlights row 1 reports
        // anything. The click acts on the highlighted row, not on the row under the point.
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
        SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(50, 30));
        // The order matters too: the row's text is reported before its index.
        EXPECT_EQ(c.expected, listener.calls);
        EXPECT_TRUE(list.IsWindowVisible()) << "hiding is the listener's";
    }
}

TEST_F(EnhancedLists, RemovedAndDestroyedListsCallNoListener) {
    RecordingListener kept, removed, selfRemoving;
    CEnHancedList2 list;
    Make(list);
    list.AddListener(&kept);
    list.AddListener(&removed);
    list.AddListener(&selfRemoving);
    // Set after registering, so the listener leaves during its first notification. The list must
    // cope with its listeners changing while it is calling them.
    selfRemoving.removeFrom = &list;
    EXPECT_TRUE(list.RemoveListener(&removed));
    EXPECT_FALSE(list.RemoveListener(&removed));
    // Two rounds tell the listeners apart: the one that stays hears both, the one that removes
    // itself only the first.
    SendMessageW(list, WM_KILLFOCUS, 0, 0);
    SendMessageW(list, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(2u, kept.calls.size());
    EXPECT_TRUE(removed.calls.empty());
    EXPECT_EQ(1u, selfRemoving.calls.size()) << "removed itself inside its first call";
    EXPECT_EQ(DLGC_WANTALLKEYS, SendMessageW(list, WM_GETDLGCODE, 0, 0));
    // The window goes: its listeners with it, though the object stays.
    list.DestroyWindow();
    kept.calls.clear();
    EXPECT_FALSE(list.AddListener(nullptr));
    EXPECT_FALSE(list.RemoveListener(&kept)) << "emptied when the window was destroyed";
}

// The owner of a listener's place: it leaves once, when reset or gone; moved, only the new
// owner takes it away; a refused listener holds nothing.
TEST_F(EnhancedLists, AListenersOwnerTakesItOffTheListOnceWhenItGoes) {
    CEnHancedList2 list;
    Make(list);
    RecordingListener gone, reset, moved;
    // Losing the focus serves as the trigger: one message brings one call to a registered
    // listener, so the number of calls shows whether it is still on the list.
    auto tell = [&list] { SendMessageW(list, WM_KILLFOCUS, 0, 0); };
    {
        // The inner scope ends the owner's life before the second round, so the count of 1 shows
        // that its destructor took the listener off.
        EnHancedListListener owner;
        ASSERT_TRUE(owner.Register(&list, &gone));
        tell();
    }
    tell();
    EXPECT_EQ(1u, gone.calls.size());
    EXPECT_FALSE(list.RemoveListener(&gone)) << "already taken off";

    EnHancedListListener owner;
    ASSERT_TRUE(owner.Register(&list, &reset));
    owner.Reset();
    EXPECT_FALSE(owner.IsRegistered());
    // A second reset has nothing left to remove and must do no harm.
    owner.Reset();
    tell();
    EXPECT_TRUE(reset.calls.empty());

    {
        EnHancedListListener first;
        ASSERT_TRUE(first.Register(&list, &moved));
        // The source is destroyed at the end of this block. If it still held the registration, its
        // destructor would remove the listener and the next round would go unheard.
        owner = std::move(first);
        EXPECT_FALSE(first.IsRegistered());
    }
    tell();
    EXPECT_EQ(1u, moved.calls.size()) << "the moved-from owner left it on the list";
    // Assigning an empty owner must first give up the registration held so far, so the count stays
    // at 1.
    owner = EnHancedListListener();
    tell();
    EXPECT_EQ(1u, moved.calls.size());

    EXPECT_FALSE(owner.Register(&list, nullptr));
    EXPECT_FALSE(owner.Register(nullptr, &moved));
    EXPECT_FALSE(owner.IsRegistered());
}

TEST_F(EnhancedLists, RowHeightNotAboveTheFontChangesNothingAndWidthEmptiesTheList) {
    CEnHancedList list;
    Make(list);
    const CSize before = ClientSize(list);
    HDC dc = GetDC(list);
    // The row height is compared with the list's own font, so that font is measured here. The old
    // font is selected back before the DC is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    // A height equal to the font's is still refused; it has to be greater. Rows and size both stay
    // as they were.
    list.ModifyProperty(kElpRowHeight, tm.tmHeight);
    EXPECT_EQ(3, list.GetItemCount());
    EXPECT_EQ(before, ClientSize(list));
    list.ModifyProperty(kElpRowHeight, tm.tmHeight + 10);
    EXPECT_EQ(0, list.GetItemCount()) << "a new row height empties the list";
    AddRows(list, {L"one"});
    list.AdjustSize();
    // One row of the new height plus a frame pixel above and below; the width is still 100 + 2.
    EXPECT_EQ(CSize(102, tm.tmHeight + 10 + 2), ClientSize(list));
    list.ModifyProperty(kElpWidth, 60);
    EXPECT_EQ(0, list.GetItemCount());
    // Here the window resizes without a call to AdjustSize: 60 + 2 wide, and just the frame high
    // because the rows are gone.
    EXPECT_EQ(CSize(62, 2), ClientSize(list));
}

TEST_F(EnhancedLists, SetHotItemTakesRowsOnly) {
    CEnHancedList2 list;
    Make(list);
    ASSERT_TRUE(list.SetHotItem(1));
    // With three rows, index 3 is the position past them. A refused call also leaves the earlier
    // highlight in place.
    EXPECT_FALSE(list.SetHotItem(3));
    EXPECT_FALSE(list.SetHotItem(-1));
    EXPECT_EQ(1, list.GetHotItem());
}

TEST_F(EnhancedLists, TypedTextNeedsAStringAndIsBounded) {
    CEnHancedList list;
    Make(list);
    SendMessageW(list, kEnhancedListSetTypedText, 0, reinterpret_cast<LPARAM>(L"abc"));
    EXPECT_EQ(L"abc", list.GetTypedText());
    // A null pointer clears the stored text instead of being ignored.
    SendMessageW(list, kEnhancedListSetTypedText, 0, 0);
    EXPECT_EQ(L"", list.GetTypedText());
    const std::wstring huge(5000, L'x');
    SendMessageW(list, kEnhancedListSetTypedText, 0, reinterpret_cast<LPARAM>(huge.c_str()));
    // Longer text is cut to 1024 characters, not rejected.
    EXPECT_EQ(1024u, list.GetTypedText().size());
}

TEST_F(EnhancedLists, PaintsFrameRowsAndTheHighlight) {
    CEnHancedList list;
    Make(list, 2);
    list.ModifyProperty(kElpRowBackground, RGB(0, 0, 200));
    list.ModifyProperty(kElpHighlightBackground, RGB(0, 200, 0));
    list.ModifyProperty(kElpListBackground, RGB(200, 0, 0));
    list.ModifyProperty(kElpFrameColor, RGB(255, 255, 0));
    HitTest(list, 95, 30);  // row 1: rows start at 1 + 2 and follow every 22 pixels
    ASSERT_EQ(1, list.GetHotItem());
    Picture p;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(list, &p));
    // 100 + 2 x (2 + 1) = 106 wide and 3 x 22 + 2 + 2 = 70 high. The rows cover 3 to 22, 25 to 44
    // and 47 to 66, so the samples at y = 10, 30 and 50 fall in one row each.
    ASSERT_EQ(CSize(106, 70), CSize(p.width, p.height));
    EXPECT_EQ(0xFFFFFF00u, p.at(0, 0)) << "frame";
    EXPECT_EQ(0xFFFFFF00u, p.at(105, 69)) << "frame";
    // Picture values are alpha, red, green, blue from the top byte down, the reverse of a
    // COLORREF's colour order: RGB(200, 0, 0) reads as 0xFFC80000.
    EXPECT_EQ(0xFFC80000u, p.at(50, 2)) << "gap above the first row";
    EXPECT_EQ(0xFF0000C8u, p.at(100, 10)) << "row 0";
    EXPECT_EQ(0xFF00C800u, p.at(100, 30)) << "row 1, highlighted";
    EXPECT_EQ(0xFF0000C8u, p.at(100, 50)) << "row 2";
}

TEST_F(EnhancedLists, TheSecondListsStripsFollowItsMargins) {
    CEnHancedList2 list;
    Make(list);
    list.ModifyProperty(kElpRowBackground, RGB(0, 0, 200));
    list.ModifyProperty(kElpFrameColor, RGB(255, 255, 0));
    // The third value is the top strip. At 0 it lets row 0 begin at y = 0, so the rows fill 0 to
    // 59 and the bottom strip is y = 60, for a height of 61.
    int margins[4] = {1, 1, 0, 1};
    list.ModifyProperty(kElpMargins, reinterpret_cast<LONG_PTR>(margins));
    list.AdjustSize();
    Picture p;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(list, &p));
    ASSERT_EQ(CSize(102, 61), CSize(p.width, p.height));
    EXPECT_EQ(0xFF0000C8u, p.at(50, 0)) << "no top strip: row 0 starts at the very top";
    EXPECT_EQ(0xFFFFFF00u, p.at(0, 0)) << "left strip";
    EXPECT_EQ(0xFFFFFF00u, p.at(101, 30)) << "right strip";
    EXPECT_EQ(0xFFFFFF00u, p.at(50, 60)) << "bottom strip";
    EXPECT_EQ(0xFF0000C8u, p.at(50, 59)) << "row 2 ends above it";
}

}  // namespace
