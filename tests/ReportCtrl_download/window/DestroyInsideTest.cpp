// An owner that destroys the control and lets go of it from inside each notification it
// receives: nothing crashes, every row's data is handed back once through RPTN_DELETEITEM,
// and the control says nothing more once it is gone.
#include <memory>
#include <vector>

#include "ReportCtrl_download/HoverTool3.h"
#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"
#include "tests/support/FreedMemoryRefill.h"
#include "tests/support/TraceLines.h"

namespace report_window_test {
namespace {

// Drives the control into one notification after another and lets the owner destroy it in the
// middle of each. Each case builds a new control with known rows, installs a handler in the owner
// and calls its provoke function; the handler destroys the window and the object at the first
// matching code, and the control's interrupted code then resumes on the way back. Row data doubles
// as an index, so the handler can count the RPTN_DELETEITEM notifications per row, and the checks
// run once provoke has returned.
constexpr int kRows = 12;  // more than the control shows, so that it scrolls

// The table's functions reach the fixture through a ReportDestroyInside reference, where protected
// members would be out of reach, so the using-declarations make the ones they need public.
class ReportDestroyInside : public ReportWindowTest {
public:
    using ReportWindowTest::CellPoint;
    using ReportWindowTest::m_control;

    // A parent with one child (rows 0 and 1), then leaves; row i holds data i.
    void Fill() {
        // The parent has to be row 0 with its child at row 1: the expanding cases double-click row
        // 0, and one deletion case removes row 0 to take the child along.
        HRPTITEM parent = AddRow(RPTI_ROOT, L"parent", 0);
        ASSERT_NE(nullptr, AddRow(parent, L"child", 1));
        for (int i = 2; i < kRows; ++i) ASSERT_NE(nullptr, AddRow(RPTI_ROOT, (L"leaf" + std::to_wstring(i)).c_str(), i));
        // Forgets what filling the control reported, so the notes start with the provocation.
        m_owner->Clear();
    }
    // Goes through the stored handle, not the object, so a sequence whose first message destroys
    // the control can still send its next one, which then simply fails.
    void Send(UINT message, POINT at, WPARAM keys = 0) { SendMessageW(m_hwnd, message, keys, MAKELPARAM(at.x, at.y)); }

    HWND m_hwnd = nullptr;  // the control's window, kept by the test once the object may be gone
};

TEST_F(ReportDestroyInside, EveryRowIsHandedBackOnceWhicheverNotificationTheControlGoesIn) {
    struct Case {
        UINT code;             // the notification the owner destroys the control in
        const char* name;
        void (*provoke)(ReportDestroyInside& t, CReportCtrl3& control);
    };
    // Several cases share one gesture because it raises several notifications in turn. Pressing
    // the button on row 3 serves selection changing, changed and count, and each case cuts that
    // sequence at a different point.
    const Case cases[] = {
        {RPTN_HITTEST, "hit test", [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_MOUSEMOVE, t.CellPoint(3, 0)); }},
        {RPTN_HOVERCHANGED, "hover changed", [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_MOUSEMOVE, t.CellPoint(3, 0)); }},
        {RPTN_MOUSELEAVE, "mouse leave",
         [](ReportDestroyInside& t, CReportCtrl3&) {
             // The pointer has to be over a row before it can leave.
             t.Send(WM_MOUSEMOVE, t.CellPoint(3, 0));
             SendMessageW(t.m_hwnd, WM_MOUSELEAVE, 0, 0);
         }},
        {RPTN_SELCHANGING, "selection changing",
         [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_LBUTTONDOWN, t.CellPoint(3, 0), MK_LBUTTON); }},
        {RPTN_SELCHANGED, "selection changed",
         [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_LBUTTONDOWN, t.CellPoint(3, 0), MK_LBUTTON); }},
        {RPTN_SELCOUNT, "selection count",
         [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_LBUTTONDOWN, t.CellPoint(3, 0), MK_LBUTTON); }},
        {RPTN_CLICK, "click",
         [](ReportDestroyInside& t, CReportCtrl3&) {
             t.Send(WM_LBUTTONDOWN, t.CellPoint(3, 0), MK_LBUTTON);
             t.Send(WM_LBUTTONUP, t.CellPoint(3, 0));
         }},
        {RPTN_DBLCLICK, "double click", [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_LBUTTONDBLCLK, t.CellPoint(0, 0)); }},
        {RPTN_ITEMEXPANDING, "expanding", [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_LBUTTONDBLCLK, t.CellPoint(0, 0)); }},
        {RPTN_ITEMEXPANDED, "expanded", [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_LBUTTONDBLCLK, t.CellPoint(0, 0)); }},
        {RPTN_RCLICK, "right click", [](ReportDestroyInside& t, CReportCtrl3&) { t.Send(WM_RBUTTONDOWN, t.CellPoint(3, 0), MK_RBUTTON); }},
        {RPTN_KEYDOWN, "key", [](ReportDestroyInside&, CReportCtrl3& c) { SendMessageW(c.m_hWnd, WM_KEYDOWN, VK_DOWN, 1); }},
        {RPTN_SCROLL, "scroll", [](ReportDestroyInside&, CReportCtrl3& c) { SendMessageW(c.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0); }},
        {RPTN_DRAWROWBK, "row background painted",
         [](ReportDestroyInside&, CReportCtrl3& c) { RedrawWindow(c.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
        {RPTN_COLUMNCLICK, "column click",
         [](ReportDestroyInside&, CReportCtrl3& c) {
             // Taken once, before the clicks, because c may refer to a destroyed control after any
             // of these messages.
             HWND header = c.GetHeaderCtrl()->m_hWnd;
             SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(40, 10));
             SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
             SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
         }},
        {RPTN_DELETEITEM, "deletion of one row",
         [](ReportDestroyInside&, CReportCtrl3& c) { c.Model().DeleteItem(c.Model().GetItemHandle(5), FALSE); }},
        {RPTN_DELETEITEM, "deletion of a parent and its child",
         [](ReportDestroyInside&, CReportCtrl3& c) { c.Model().DeleteItem(c.Model().GetItemHandle(0), FALSE); }},
        {RPTN_DELETEITEM, "deletion of every row", [](ReportDestroyInside&, CReportCtrl3& c) { c.Model().DeleteAllItems(); }},
        // The owner's own calls, made outside any message, that tell it something on their way.
        {RPTN_SCROLL, "scrolling by the owner",
         [](ReportDestroyInside& t, CReportCtrl3&) { t.m_control->Model().SetScrollPos(SB_VERT, 3); }},
        {RPTN_SCROLL, "a row the owner brings into view",
         [](ReportDestroyInside& t, CReportCtrl3&) { t.m_control->Model().EnsureVisible(kRows - 1, FALSE); }},
        {RPTN_SCROLL, "a column width the owner sets",
         [](ReportDestroyInside& t, CReportCtrl3&) { t.m_control->SetColumnWidth(1, 200); }},
        {RPTN_SCROLL, "a column the owner removes", [](ReportDestroyInside& t, CReportCtrl3&) { t.m_control->DeleteColumn(2); }},
        {RPTN_HITTEST, "a hit test the owner asks for",
         [](ReportDestroyInside& t, CReportCtrl3&) {
             RPTHITTESTINFO hit{};
             hit.pt = t.CellPoint(3, 0);
             t.m_control->Model().HitTest(&hit);
         }},
        {RPTN_SELCHANGED, "a selection the owner sets",
         [](ReportDestroyInside& t, CReportCtrl3&) { t.m_control->Model().SetSelection(3, 3, TRUE, FALSE, FALSE, TRUE); }},
        // The tool's timer goes on to show it unless it finds itself gone (it logs that it shows).
        {HTN_NEEDDATA, "the hover tool's request for its rows",
         [](ReportDestroyInside&, CReportCtrl3& c) {
             ASSERT_TRUE(c.CreateHoverTool());
             // Sending the timer message directly runs the tool's handler at once, without waiting
             // for a real timer.
             SendMessageW(c.GetHoverTool()->m_hWnd, WM_TIMER, kHoverToolShowTimer, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeControl();
        Fill();
        // Copied while the object exists; m_control is empty by the time the window is checked.
        m_hwnd = m_control->m_hWnd;
        std::vector<int> handedBack(kRows, 0);
        bool destroyed = false;
        size_t notesAtDestruction = 0;
        // Declared outside the handler so that the refilled blocks stay occupied until provoke has
        // returned; released inside it, they would no longer cover the freed memory while the
        // control's code resumes.
        std::unique_ptr<testing_support::FreedMemoryRefill> refill[2];
        m_owner->handler = [&](NMHDR* header) -> LRESULT {
            // Counted before the destruction below, because the notification that triggers it may
            // itself be an RPTN_DELETEITEM. When row 5 is deleted, its own notification counts row
            // 5 and the other 11 rows have to follow from the destruction.
            if (header->code == RPTN_DELETEITEM) {
                const LPARAM data = reinterpret_cast<const NMREPORT*>(header)->lParam;
                if (data >= 0 && data < kRows) ++handedBack[static_cast<size_t>(data)];
            }
            if (header->code == c.code && !destroyed) {
                // Set before DestroyWindow, which hands rows back through this same handler;
                // otherwise the deletion cases would destroy the control again from within.
                destroyed = true;
                DestroyWindow(m_hwnd);
                m_control.reset();
                notesAtDestruction = m_owner->notes.size();
                // What went with the window is overwritten before the control's code resumes.
                refill[0] = std::make_unique<testing_support::FreedMemoryRefill>(sizeof(CReportCtrl3), 16);
                refill[1] = std::make_unique<testing_support::FreedMemoryRefill>(sizeof(CHoverTool3), 16);
            }
            return -1;
        };
        testing_support::TraceLines log;
        c.provoke(*this, *m_control);
        // The handler refers to locals of this loop pass, so it must not outlive them.
        m_owner->handler = nullptr;
        EXPECT_FALSE(log.Has({L"hover timer elapsed"})) << "the hover tool showed itself after it was destroyed";
        for (auto& r : refill) r.reset();
        // Without this a case whose notification never came would test nothing about destruction.
        // It ends the whole test, so later cases do not run.
        ASSERT_TRUE(destroyed) << "the notification never came";
        EXPECT_FALSE(IsWindow(m_hwnd));
        EXPECT_EQ(nullptr, m_control);
        // One for each of the 12 rows: a 0 is data the owner never got back, a 2 is data it would
        // free twice.
        EXPECT_EQ(std::vector<int>(kRows, 1), handedBack) << "a row's data was not handed back exactly once";
        // Handing back rows may still go on after this point, so RPTN_DELETEITEM is allowed; any
        // other code means the control went on talking to its owner.
        for (size_t i = notesAtDestruction; i < m_owner->notes.size(); ++i)
            EXPECT_EQ(RPTN_DELETEITEM, m_owner->notes[i].code) << "notification " << i << " came from a control that was gone";
        m_owner->Clear();
    }
}

}  // namespace
}  // namespace report_window_test
