// The header under the mouse: clicks, double clicks, divider drags with the mouse confined,
// cursors, the right click of the report header and the row count it shows, with the
// notifications the parent receives.
#include <windows.h>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/ReportModel.h"
#include "tests/ReportCtrl_download/header/HeaderFixture.h"

namespace header_test {
namespace {

// What the report control's model sends goes to the test parent as the control's would.
class ParentSink : public CNullReportSink {
public:
    // The window is borrowed, so it has to outlive the sink and the model that sends through it.
    explicit ParentSink(HWND parent) : m_parent(parent) {}
    LRESULT SendNotify(NMHDR* record) override {
        record->hwndFrom = m_parent;
        record->idFrom = 1;
        // SendMessage waits for the parent, so a NotifyLog has the record before the model goes
        // on, and the parent's answer returns to the model.
        return SendMessageW(m_parent, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(record));
    }

private:
    HWND m_parent;
};

// A model of one column with `rows` rows, in the download lists' tree style.
void FillModel(CReportModel& model, int rows) {
    model.SetStyle(0x5600A010);
    RPTCOLUMN column;
    column.flags = RPTCF_TEXT;
    column.width = 100;
    model.InsertColumn(0, &column);
    model.ShowColumn(0, 0);
    for (int i = 0; i < rows; ++i) {
        RPTITEM item;
        item.mask = RPTIF_TEXT;
        item.text = const_cast<wchar_t*>(L"row");
        // The assertion leaves only this helper, so tests that depend on the rows check a count of
        // their own afterwards.
        ASSERT_NE(nullptr, model.InsertItem(&item, RPTI_ROOT, RPTI_LAST));
    }
}

// Confinement of the cursor belongs to the whole desktop, not to a window, so the rectangle in
// force before a press is kept for comparison.
class HeaderInput : public HeaderFixture {
protected:
    void SetUp() override {
        HeaderFixture::SetUp();
        MakeHeader(Header(), {{L"a", 100}, {L"b", 100}, {L"c", 100}});
        GetClipCursor(&m_unconfined);
    }
    void TearDown() override {
        // Frees the cursor even when a test stopped in the middle of a drag; otherwise the
        // confinement would carry over into the next test.
        ClipCursor(nullptr);
        HeaderFixture::TearDown();
    }
    RECT Confinement() {
        RECT clip = {};
        GetClipCursor(&clip);
        return clip;
    }
    bool Confined() {
        const RECT clip = Confinement();
        // GetClipCursor answers a rectangle even when nothing is confined, so only a difference
        // from the first one counts as confinement.
        return !EqualRect(&m_unconfined, &clip);
    }
    void SetLimits(int index, UINT flags, int minWidth) {
        FlatHeaderItemInfo info;
        info.flags = flags;
        info.minWidth = minWidth;
        ASSERT_TRUE(Header().SetItemEx(index, info));
    }
    std::vector<UINT> Codes(const NotifyLog& log) {
        std::vector<UINT> codes;
        for (const HeaderNote& n : log.notes()) codes.push_back(n.code);
        return codes;
    }

    RECT m_unconfined = {};
};

TEST_F(HeaderInput, AClickOnAnItemIsReportedOnce) {
    NotifyLog log(Parent());
    Press(InMiddle(1));
    // The header style has drag and drop on, so without the header's own handling this move of 40
    // pixels could begin an item drag with its own notifications.
    MoveTo(POINT{InMiddle(1).x + 40, 15});  // a drag of the item would start here
    MoveTo(InMiddle(1));
    Release(InMiddle(1));
    // The comparison is exact: one click for item 1, then the released capture, which is no header
    // code and is logged with item -1.
    EXPECT_EQ((std::vector<HeaderNote>{{HDN_ITEMCLICKW, 1}, {static_cast<UINT>(NM_RELEASEDCAPTURE), -1}}), log.notes());
    EXPECT_FALSE(Confined()) << "a press on an item confines nothing";
}

TEST_F(HeaderInput, DoubleClicksDoNothing) {
    NotifyLog log(Parent());
    // On a divider the system header would normally report HDN_DIVIDERDBLCLICK, and on an item
    // HDN_ITEMDBLCLICK; the empty log shows that neither gets through.
    for (POINT p : {OnDivider(0), InMiddle(1)}) {
        SendMessageW(Header(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    EXPECT_EQ(std::vector<HeaderNote>(), log.notes());
    EXPECT_EQ(100, Width(0));
}

TEST_F(HeaderInput, ADividerDragStopsAtTheMinimum) {
    SetLimits(0, 0, 40);
    NotifyLog log(Parent());
    const POINT divider = OnDivider(0);
    Press(divider);
    ASSERT_TRUE(Confined());
    POINT onScreen = divider;
    ClientToScreen(Header(), &onScreen);
    const RECT clip = Confinement();
    // The press is at x 98, two pixels short of the edge at 100. The mouse may go back to 98 - 100
    // + 40 = 38, which keeps those two pixels and leaves the edge at 40.
    EXPECT_EQ(onScreen.x - 100 + 40, clip.left) << "the divider can come no nearer than 40 to the item's left edge";
    EXPECT_EQ(m_unconfined.top, clip.top) << "only horizontally";
    EXPECT_EQ(m_unconfined.bottom, clip.bottom);
    // The system header follows the mouse during the drag (full drag) and ends it at the release.
    MoveTo(POINT{divider.x + 20, divider.y});
    // The mouse is now at 118, and with the two pixels from the press the edge stands at 120. The
    // release at 128 gives 130 in the same way.
    EXPECT_EQ(120, Width(0));
    Release(POINT{divider.x + 30, divider.y});
    EXPECT_EQ(130, Width(0));
    EXPECT_FALSE(Confined()) << "the release ends the confinement";
    const std::vector<UINT> codes = Codes(log);
    ASSERT_FALSE(codes.empty());
    // Only the first code is pinned down. How many changes the system header reports in between is
    // left open.
    EXPECT_EQ(HDN_BEGINTRACKW, codes.front());
    EXPECT_TRUE(log.Has(HDN_ENDTRACKW));
    EXPECT_TRUE(log.Has(HDN_ITEMCHANGEDW));
    EXPECT_FALSE(log.Has(HDN_ITEMCLICKW));
}

TEST_F(HeaderInput, AFixedColumnCannotBeResized) {
    SetLimits(0, kFlatItemFixedWidth, 0);
    NotifyLog log(Parent());
    const POINT divider = OnDivider(0);
    Press(divider);
    EXPECT_FALSE(Confined());
    MoveTo(POINT{divider.x + 20, divider.y});
    Release(POINT{divider.x + 20, divider.y});
    EXPECT_EQ(100, Width(0));
    // The width alone would not show a drag that began and came to nothing, so the absence of its
    // notifications is checked too.
    EXPECT_FALSE(log.Has(HDN_BEGINTRACKW));
    EXPECT_FALSE(log.Has(HDN_ITEMCHANGEDW));
}

TEST_F(HeaderInput, CursorsOverDividers) {
    SetLimits(0, kFlatItemFixedWidth, 0);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), wait = LoadCursorW(nullptr, IDC_WAIT);
    // kSystems stands for a cursor that the system header loads for itself. The test has no handle
    // to compare it with and can only rule out the other two.
    enum Want { kArrow, kUnchanged, kSystems };
    struct Case {
        const char* name;
        int item;
        bool fitMode;
        Want want;
    } cases[] = {
        {"fixed column: the arrow", 0, false, kArrow},
        {"fixed column in fit mode: the arrow", 0, true, kArrow},
        {"resizable column outside fit mode: left alone", 1, false, kUnchanged},
        {"resizable column in fit mode: the system header's divider cursor", 1, true, kSystems},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switching fit mode changes the column widths, so the divider's position is read only
        // after this.
        Header().SetProperty(7, c.fitMode);
        const POINT divider = OnDivider(c.item);
        POINT onScreen = divider;
        ClientToScreen(Header(), &onScreen);
        SetCursorPos(onScreen.x, onScreen.y);  // where the system header looks
        // No button is held: this is hovering, not a drag.
        MoveTo(divider, 0);
        // The wait cursor serves as a mark. If it is still there after the message, the header set
        // no cursor.
        SetCursor(wait);
        // WM_SETCURSOR carries the hit-test code in the low word and the mouse message that caused
        // it in the high word.
        const LRESULT answer = SendMessageW(Header(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Header().m_hWnd),
                                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (c.want != kSystems) {
            EXPECT_EQ(TRUE, answer) << "the header's own answer";
        }
        const HCURSOR now = GetCursor();
        switch (c.want) {
        case kArrow: EXPECT_EQ(arrow, now); break;
        case kUnchanged: EXPECT_EQ(wait, now); break;
        case kSystems:
            EXPECT_NE(wait, now);
            EXPECT_NE(arrow, now);
            break;
        }
    }
}

TEST_F(HeaderInput, TheConfinementEndsWhenTheDragIsBrokenOff) {
    struct Case {
        const char* name;
        void (*breakOff)(HWND header, HWND parent);
    } cases[] = {
        {"cancel mode", [](HWND header, HWND) { SendMessageW(header, WM_CANCELMODE, 0, 0); }},
        {"the mouse taken by another window", [](HWND, HWND parent) { SetCapture(parent); }},
    };
    SetLimits(1, 0, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The divider is looked up again for each case, since the drag before it may have moved
        // the edge.
        Press(OnDivider(1));
        ASSERT_TRUE(Confined());
        ASSERT_EQ(Header().m_hWnd, GetCapture()) << "the system header holds the mouse during the drag";
        c.breakOff(Header(), Parent());
        EXPECT_FALSE(Confined());
        // In the second case the parent still holds the mouse. It is let go here, and the button
        // released, so that the next press starts from rest.
        ReleaseCapture();
        Release(OnDivider(1));
    }
}

TEST_F(HeaderInput, TheReportHeaderShowsItsControlsRowCount) {
    CFlatHeaderCtrl3 flat;
    // The plain header answers 0, while the report header answers -1 without a model, which sets
    // it apart from a control with no rows.
    EXPECT_EQ(0, flat.GetOwnerItemCount());
    EXPECT_EQ(-1, Header().GetOwnerItemCount()) << "a header of no report control";
    ParentSink sink(Parent());
    // The sink is declared first, so it is destroyed after the model that points to it.
    CReportModel model(&sink);
    FillModel(model, 12);
    Header().SetReportModel(&model);
    EXPECT_EQ(12, Header().GetOwnerItemCount());
}

TEST_F(HeaderInput, ARightClickClearsTheSelectionAndNamesTheColumn) {
    ParentSink sink(Parent());
    CReportModel model(&sink);
    FillModel(model, 1);
    NotifyLog log(Parent());
    const POINT p = InMiddle(2);
    SendMessageW(Header(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_FALSE(log.Has(RPTN_HEADERRCLICK)) << "no report control, no report notification";
    Header().SetReportModel(&model);
    model.SetSelection(0, 0, TRUE, FALSE, FALSE, FALSE);
    // Makes sure that there is a selection to clear; otherwise the count of 0 after the click
    // would prove nothing.
    ASSERT_EQ(1, model.GetSelectedCount());
    // Selecting the row may itself notify the parent, so the log is emptied before the click under
    // test.
    log.Clear();
    SendMessageW(Header(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(0, model.GetSelectedCount());
    // The selection cleared with its notification, then the column (its id in the item's data).
    EXPECT_EQ((std::vector<HeaderNote>{{RPTN_SELCOUNT, -1}, {RPTN_HEADERRCLICK, 102}}), log.notes());
    log.Clear();
    // A notification's bit is its distance below -2048, so a code of -2052 would have bit 4.
    // Clearing this one bit leaves the other notifications on.
    model.SetProperty(6, ~(1u << ((-2048 - static_cast<int>(RPTN_HEADERRCLICK)) & 31)));
    SendMessageW(Header(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_FALSE(log.Has(RPTN_HEADERRCLICK)) << "the control's notify mask applies";
}

}  // namespace
}  // namespace header_test
