// The list control component through the host's door: creation by contract id and by CLSID,
// its window, columns and rows, check boxes toggled by clicks and by SelectOpt, the checked
// count its sinks receive, the tasks its rows hold, the item handles it hands out and takes
// back, its look and its cell tips.
#include <windows.h>
#include <commctrl.h>
#include <ocidl.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ContractId.h"
#include "host/ISkinManagerObserver.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "standins/host/SkinManagerStandin.h"
#include "tests/ReportCtrl_download/listctrl/ListCtrlFixture.h"
#include "testsupport/ResourceCounters.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetChecks.h"
#include "tests/support/PrintChecks.h"
#include "testsupport/ScreenPicture.h"

using namespace listctrl_tests;

namespace {

// Rows are counted from 0, so the first row painted has this background, and so have rows 2 and 4.
constexpr DWORD kEvenRow = 0xFFEAEAEA;
// Also the colour expected where nothing is drawn: below the last row, and at the edge of row 1's
// box when the skin has no strip. That row is an odd one, so its bare background is white.
constexpr DWORD kOddRow = 0xFFFFFFFF;
constexpr DWORD kBoxEdge = 0xFF8A96A8;     // the strip's frame, unchecked and checked
constexpr DWORD kHotBoxEdge = 0xFF3C7CD8;  // the frame under the mouse
constexpr DWORD kTick = 0xFF1F5FBF;

// The check box of a row as painted: its left frame column at x 4 and the tick's pixel
// (4 + 7, top + 4 + 6).
DWORD BoxEdge(const testing_support::Picture& p, int row) { return p.at(4, kHeaderHeight + row * kRowHeight + 10); }
DWORD BoxTick(const testing_support::Picture& p, int row) { return p.at(11, kHeaderHeight + row * kRowHeight + 10); }

// Carried through the LPARAM of EnumThreadWindows: control is the question, found the answer. It
// stays null when no tooltip window matches.
struct ToolTipSearch {
    HWND control;
    HWND found;
};

// Returns TRUE to go on to the next window and FALSE to stop at the first match. It asks each
// tooltip for its tool at index 0 alone, so a tooltip whose first tool belongs to another window
// is passed over.
BOOL CALLBACK MatchToolTip(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<ToolTipSearch*>(lp);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (std::wstring(name) != TOOLTIPS_CLASSW) return TRUE;
    TOOLINFOW tool{};
    // The size has to be set before the message goes out, since the tooltip control uses it to
    // tell which layout of the structure it was given. lpszText stays null because just the owner
    // window is wanted here.
    tool.cbSize = sizeof(tool);
    if (SendMessageW(hwnd, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)) && tool.hwnd == search->control) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The tooltip window holding a tool of the control (a pop-up: its owner is the top window).
HWND FindToolTip(HWND control) {
    ToolTipSearch search{control, nullptr};
    // This walks the top-level windows of the calling thread, so a tooltip made on another thread
    // would not be found. The return value is no sign of failure: it is FALSE exactly when the
    // callback stopped at a match, which is why the result is read from the structure.
    EnumThreadWindows(GetCurrentThreadId(), &MatchToolTip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Adds to the shared fixture a list that is already filled. The tests address rows by position and
// tasks by channel id, and compare reference counts with what m_tasks holds.
class KyListCtrl : public ListCtrlTest {
protected:
    // Columns, check boxes as asked, and one row per channel id, each with its task.
    void Fill(const std::vector<long>& channels, bool checkBoxes = true, bool initChecked = false) {
        // The order matters: the window comes first, because rows and columns are refused without
        // one, and the check box mode is set before the rows so that initChecked can apply to them
        // as they are inserted. A failed ASSERT leaves Fill but not the test that called it.
        Embed();
        AddColumns();
        ASSERT_EQ(S_OK, m_list->EnableCheckBox(checkBoxes ? VARIANT_TRUE : VARIANT_FALSE,
                                               initChecked ? VARIANT_TRUE : VARIANT_FALSE));
        // Rows are appended in the order given, so after Fill({21, 22, 23}) row 0 has channel 21
        // and row 1 has channel 22.
        for (long channel : channels) {
            m_tasks.push_back(MakeTask(channel));
            CComBSTR text((L"节目 " + std::to_wstring(channel)).c_str());
            ASSERT_EQ(S_OK, m_list->InsertItem(text, m_tasks.back()));
        }
    }
    // One reference of the test's own per task: a count of 2 means the row holds its task too, 1
    // that the row has let go. Fill appends and does not clear, so a test that fills again has to
    // empty this itself.
    std::vector<CComPtr<ITask>> m_tasks;
};

TEST_F(KyListCtrl, ContractIdAndClsidEachMakeANewListThatShowsItsDialog) {
    Embed();
    EXPECT_EQ(m_parent.hwnd(), GetParent(m_dialog));
    EXPECT_EQ(m_dialog, m_widget->Create(m_parent.hwnd(), 0)) << "a second Create keeps the window";
    EXPECT_EQ(m_dialog, m_widget->GetHwnd());
    EXPECT_TRUE(GetWindowLongW(m_dialog, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(GetWindowLongW(m_dialog, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    RECT dialog, report;
    GetClientRect(m_dialog, &dialog);
    GetWindowRect(m_report, &report);
    // The report's rectangle is in screen coordinates, so its width is a difference, while a
    // client rectangle starts at 0 and its right edge is the width.
    EXPECT_EQ(dialog.right, report.right - report.left) << "the report control fills the dialog";
    EXPECT_EQ(dialog.bottom, report.bottom - report.top);

    CComPtr<IClassFactory> factory = testing_support::LibraryClassFactory(L"tamrel.dll", CLSID_KyListCtrl);
    ASSERT_TRUE(factory);
    IUnknown* aggregated = nullptr;
    // COM lets an aggregating caller ask for IUnknown alone. Asking for that here means the
    // refusal can come from the outer object and not from the interface requested.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(m_list, IID_IUnknown, reinterpret_cast<void**>(&aggregated)));
    EXPECT_EQ(nullptr, aggregated);
    CComPtr<IKyListCtrl> byClsid;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, __uuidof(IKyListCtrl), reinterpret_cast<void**>(&byClsid)));
    // The first list is still alive, so a different pointer shows that the factory made a second
    // object and did not hand out the same one.
    EXPECT_NE(m_list.p, byClsid.p);
    CComQIPtr<IWidget> widget(byClsid);
    testing_support::ExpectWidgetLifecycle(widget, m_parent.hwnd(), m_dialog);

    // The host reaches the members by name and learns the event interface.
    DISPID id = 0;
    // GetIDsOfNames takes a pointer to non-const text although it just reads the name, hence the
    // cast.
    LPOLESTR name = const_cast<LPOLESTR>(L"SelectOpt");
    EXPECT_EQ(S_OK, byClsid->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
    // A caller may keep the number once it has looked it up, so renumbering the members of the
    // interface would break such callers.
    EXPECT_EQ(8, id);
    CComQIPtr<IProvideClassInfo2> info(byClsid);
    ASSERT_TRUE(info);
    GUID events = GUID_NULL;
    // This is how a host finds out which event interface to ask the connection point container
    // for. The answer has to be the same id under which the sinks are advised.
    EXPECT_EQ(S_OK, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events));
    EXPECT_TRUE(IsEqualGUID(DIID__IKyListCtrlEvents, events));
    CComQIPtr<ISkinManagerObserver> observer(byClsid);
    ASSERT_TRUE(observer);
    EXPECT_EQ(S_OK, observer->OnSkinLayout());
}

// The component is made but Create is not called, so there is no dialog or report control behind
// these calls.
TEST_F(KyListCtrl, WithoutAWindowTheCallsFailAndChangeNothing) {
    ASSERT_EQ(S_OK, CreateHostInstance(HOST_CONTRACT(L"kylistctrl;1"), __uuidof(IKyListCtrl),
                                       reinterpret_cast<void**>(&m_list)));
    CComBSTR text(L"x");
    // Starts at 7 so that the 0 expected after a failed call proves that the method wrote the
    // out-value. It is set to 7 again before GetFirstItem for the same reason.
    long value = 7;
    EXPECT_EQ(E_FAIL, m_list->InsertHdItem(text, 100, VARIANT_FALSE));
    EXPECT_EQ(E_FAIL, m_list->InsertItem(text, nullptr));
    EXPECT_EQ(S_FALSE, m_list->InsertItem2(text));
    EXPECT_EQ(E_FAIL, m_list->GetItemCount(&value));
    EXPECT_EQ(0, value);
    value = 7;
    EXPECT_EQ(E_FAIL, m_list->GetFirstItem(VARIANT_FALSE, &value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(S_FALSE, m_list->SelectOpt(VARIANT_TRUE)) << "no check boxes";
    EXPECT_EQ(S_FALSE, m_list->GetSelectedItemCounts(&value));
    // The check box mode belongs to the component and can be set before there is a window. From
    // here S_FALSE turns into S_OK with a count of 0: S_FALSE says that there are no check boxes,
    // S_OK with 0 that there are some but none is checked.
    ASSERT_EQ(S_OK, m_list->EnableCheckBox(VARIANT_TRUE, VARIANT_FALSE));
    EXPECT_EQ(S_OK, m_list->SelectOpt(VARIANT_TRUE));
    EXPECT_EQ(S_OK, m_list->GetSelectedItemCounts(&value));
    EXPECT_EQ(0, value);
    CComPtr<ITask> task;
    EXPECT_EQ(S_FALSE, m_list->GetSelectedItem(0, VARIANT_TRUE, &task));
    EXPECT_EQ(nullptr, task.p);
    // Null out-pointers.
    EXPECT_EQ(E_POINTER, m_list->GetItemCount(nullptr));
    EXPECT_EQ(E_POINTER, m_list->GetFirstItem(VARIANT_FALSE, nullptr));
    EXPECT_EQ(E_POINTER, m_list->GetNextItem(1, VARIANT_FALSE, nullptr));
    EXPECT_EQ(E_POINTER, m_list->GetLPARAM(1, nullptr));
    EXPECT_EQ(E_POINTER, m_list->GetSelectedItemCounts(nullptr));
    EXPECT_EQ(E_POINTER, m_list->GetSelectedItem(0, VARIANT_TRUE, nullptr));
}

TEST_F(KyListCtrl, ColumnsAndRowsGoInThroughTheInterface) {
    Fill({11, 12, 13}, false);
    HWND header = FindWindowExW(m_report, nullptr, L"TamrelFlatHeaderCtrl3", nullptr);
    ASSERT_NE(nullptr, header);
    ASSERT_EQ(2, SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const wchar_t* titles[] = {L"名称", L"格式"};
    RECT client = {};
    GetClientRect(m_report, &client);
    // The first column takes the width the second leaves.
    const int widths[] = {client.right - kFormatWidth, kFormatWidth};
    for (int i = 0; i < 2; ++i) {
        wchar_t title[32] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = title;
        item.cchTextMax = 32;
        ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item)));
        EXPECT_STREQ(titles[i], title);
        EXPECT_EQ(widths[i], item.cxy);
    }
    long count = 0;
    ASSERT_EQ(S_OK, m_list->GetItemCount(&count));
    EXPECT_EQ(3, count);
    CComBSTR empty(L"");
    // The two insert methods refuse missing text differently: InsertItem2 with S_FALSE, which
    // SUCCEEDED() takes for success, and InsertItem with E_FAIL. A caller has to compare with S_OK
    // to know that a row was added.
    EXPECT_EQ(S_FALSE, m_list->InsertItem2(empty));
    EXPECT_EQ(S_FALSE, m_list->InsertItem2(nullptr));
    EXPECT_EQ(E_FAIL, m_list->InsertItem(nullptr, nullptr));
    CComBSTR plain(L"无任务");
    EXPECT_EQ(S_OK, m_list->InsertItem2(plain));
    ASSERT_EQ(S_OK, m_list->GetItemCount(&count));
    // Three rows from Fill and the one without a task: the three refused inserts above added
    // nothing.
    EXPECT_EQ(4, count);
    // Without check boxes nothing is counted and no event goes out.
    Advise();
    // The sink is advised by now, so its empty list at the end covers SelectOpt, an insert and a
    // click at the place where a box would be.
    EXPECT_EQ(S_FALSE, m_list->GetSelectedItemCounts(&count));
    EXPECT_EQ(S_FALSE, m_list->SelectOpt(VARIANT_TRUE));
    ASSERT_EQ(S_OK, m_list->InsertItem2(plain));
    Click(CheckBoxPoint(0));
    EXPECT_TRUE(m_sink.counts.empty());
}

TEST_F(KyListCtrl, InitiallyCheckedRowsReportTheGrowingCount) {
    Embed();
    AddColumns();
    // The events come from inside InsertItem, so a sink advised after the loop would have missed
    // them.
    Advise();
    ASSERT_EQ(S_OK, m_list->EnableCheckBox(VARIANT_TRUE, VARIANT_TRUE));
    for (long channel : {1, 2, 3}) {
        m_tasks.push_back(MakeTask(channel));
        CComBSTR text(L"行");
        ASSERT_EQ(S_OK, m_list->InsertItem(text, m_tasks.back()));
    }
    // The event carries the total of checked rows after the change, not the row concerned: one
    // event per insert, with 1, 2 and then 3.
    EXPECT_EQ((std::vector<long>{1, 2, 3}), m_sink.counts);
    EXPECT_EQ(0, m_sink.malformed);
    EXPECT_EQ(3, CheckedCount());
    EXPECT_EQ((std::vector<long>{1, 2, 3}), TaskChannels(true));
    EXPECT_TRUE(TaskChannels(false).empty());
}

TEST_F(KyListCtrl, AClickOnACheckBoxTogglesItAndAClickBesideItDoesNot) {
    Fill({21, 22, 23});
    Advise();
    Click(CheckBoxPoint(1));
    EXPECT_EQ((std::vector<long>{1}), m_sink.counts);
    EXPECT_EQ((std::vector<long>{22}), TaskChannels(true));
    EXPECT_EQ((std::vector<long>{21, 23}), TaskChannels(false));
    const std::vector<long> all = Handles(false);
    ASSERT_EQ(3u, all.size());
    // The walk over checked rows hands out the same handle for row 1 as the walk over all rows, so
    // handles from either can be mixed.
    EXPECT_EQ((std::vector<long>{all[1]}), Handles(true));

    // Beside the box (the row's text, the second column, below the rows): no toggle, no event.
    for (POINT beside : {TextPoint(1), RowPoint(1, kNameWidth + 20), RowPoint(5, 10)}) {
        Click(beside);
    }
    EXPECT_EQ((std::vector<long>{1}), m_sink.counts);
    EXPECT_EQ(1, CheckedCount());

    Click(CheckBoxPoint(1));
    Click(CheckBoxPoint(2));
    // Row 1 was ticked for a count of 1, is unticked for 0, and then row 2 is ticked for 1. Just
    // row 2, channel 23, remains checked.
    EXPECT_EQ((std::vector<long>{1, 0, 1}), m_sink.counts);
    EXPECT_EQ((std::vector<long>{23}), TaskChannels(true));
}

TEST_F(KyListCtrl, EachClickOfAQuickPairOnACheckBoxTogglesIt) {
    Fill({27, 28});
    Advise();
    // What the system sends for two quick clicks on one spot.
    auto quickPair = [this](POINT at) {
        const LPARAM where = MAKELPARAM(at.x, at.y);
        // The second press of a quick pair reaches a window that accepts double clicks as
        // WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN. A control that toggled on WM_LBUTTONDOWN
        // alone would lose every second click.
        SendMessageW(m_report, WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessageW(m_report, WM_LBUTTONUP, 0, where);
        SendMessageW(m_report, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        SendMessageW(m_report, WM_LBUTTONUP, 0, where);
    };
    quickPair(CheckBoxPoint(0));
    EXPECT_EQ((std::vector<long>{1, 0}), m_sink.counts) << "ticked, then unticked";
    EXPECT_EQ(0, CheckedCount());
    Click(CheckBoxPoint(1));
    quickPair(CheckBoxPoint(1));
    // The sink still holds 1, 0 from the first pair. The single click on row 1 adds 1, and the
    // pair after it adds 0 and 1, which leaves that row ticked.
    EXPECT_EQ((std::vector<long>{1, 0, 1, 0, 1}), m_sink.counts);
    EXPECT_EQ((std::vector<long>{28}), TaskChannels(true));
    quickPair(TextPoint(0));
    EXPECT_EQ(5u, m_sink.counts.size()) << "beside the box a double click ticks nothing";
    EXPECT_EQ((std::vector<long>{28}), TaskChannels(true));
}

TEST_F(KyListCtrl, AClickedBoxIsPaintedBeforeTheClickReturns) {
    Fill({25, 26});
    // Paints what filling the list left pending. Otherwise the update region could hold the boxes
    // before a click was made, and the check below would fail for the wrong reason.
    UpdateWindow(m_report);
    // Row 1 comes twice, so its second click unticks it: removing a tick has to be painted at once
    // as well.
    for (int row : {1, 0, 1}) {
        SCOPED_TRACE(row);
        Click(CheckBoxPoint(row));
        // Nothing has pumped messages since the click: a tick that waits for WM_PAINT is
        // still in the update region.
        const POINT box = CheckBoxPoint(row);
        const RECT around{box.x - 4, box.y - 4, box.x + 4, box.y + 4};
        // GetUpdateRgn fills a region that already exists, so an empty one is made first. The
        // FALSE keeps the query from erasing the background, which would change the very state
        // being looked at. Region and rectangle are both in the client coordinates of the report.
        HRGN pending = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(m_report, pending, FALSE);
        EXPECT_FALSE(RectInRegion(pending, &around));
        DeleteObject(pending);
    }
}

TEST_F(KyListCtrl, SelectOptChecksAllOrInvertsAndTwiceGivesTheStatesBack) {
    Fill({31, 32, 33, 34});
    Advise();
    Click(CheckBoxPoint(0));
    Click(CheckBoxPoint(2));
    // Drops the events of the two clicks, so that the list compared below holds those of SelectOpt
    // alone.
    m_sink.counts.clear();
    ASSERT_EQ(S_OK, m_list->SelectOpt(VARIANT_FALSE));
    EXPECT_EQ((std::vector<long>{32, 34}), TaskChannels(true));
    ASSERT_EQ(S_OK, m_list->SelectOpt(VARIANT_FALSE));
    EXPECT_EQ((std::vector<long>{31, 33}), TaskChannels(true));
    ASSERT_EQ(S_OK, m_list->SelectOpt(VARIANT_TRUE));
    EXPECT_EQ((std::vector<long>{31, 32, 33, 34}), TaskChannels(true));
    ASSERT_EQ(S_OK, m_list->SelectOpt(VARIANT_FALSE));
    EXPECT_TRUE(TaskChannels(true).empty());
    // One event per call and not one per row. Starting from rows 0 and 2 of four: inverting gives
    // 2, inverting again 2, checking all 4, and inverting that 0.
    EXPECT_EQ((std::vector<long>{2, 2, 4, 0}), m_sink.counts);
    // A row inverted to the value 0 counts as checked, and a click unchecks it.
    ASSERT_EQ(S_OK, m_list->SelectOpt(VARIANT_FALSE));
    Click(CheckBoxPoint(3));
    EXPECT_EQ((std::vector<long>{31, 32, 33}), TaskChannels(true));
}

TEST_F(KyListCtrl, GetSelectedItemAnswersSFalseAndNullWhenNoRowMatches) {
    Fill({41, 42});
    CComBSTR plain(L"无任务");
    ASSERT_EQ(S_OK, m_list->InsertItem2(plain));
    struct Case {
        long index;
        VARIANT_BOOL checked;
        HRESULT hr;
        long channel;  // 0: no task
    };
    // Index 2 is the row without a task, 3 lies past the last row and -1 before the first. All
    // three answer S_FALSE with null, so a caller cannot tell a row without a task from a row that
    // does not exist.
    const Case none[] = {{0, VARIANT_TRUE, S_FALSE, 0}, {0, VARIANT_FALSE, S_OK, 41}, {1, VARIANT_FALSE, S_OK, 42},
                         {2, VARIANT_FALSE, S_FALSE, 0}, {3, VARIANT_FALSE, S_FALSE, 0}, {-1, VARIANT_FALSE, S_FALSE, 0}};
    for (const Case& c : none) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " checked " << (c.checked == VARIANT_TRUE));
        // Not null on purpose: if the method left the pointer alone on S_FALSE, the branch below
        // would call through address 1 and the test would not pass unnoticed.
        ITask* task = reinterpret_cast<ITask*>(1);
        EXPECT_EQ(c.hr, m_list->GetSelectedItem(c.index, c.checked, &task));
        long channel = 0;
        if (task) {
            task->get_channelId(&channel);
            // The reference handed out belongs to the caller. Left unreleased, it would keep the
            // task alive after the test.
            task->Release();
        }
        EXPECT_EQ(c.channel, channel);
    }
}

TEST_F(KyListCtrl, TheRowsHoldTheirTasksUntilTheWindowGoes) {
    Fill({51, 52});
    ASSERT_EQ(2u, m_tasks.size());
    EXPECT_EQ(2u, RefCount(m_tasks[0])) << "ours and the row's";
    long first = 0;
    ASSERT_EQ(S_OK, m_list->GetFirstItem(VARIANT_FALSE, &first));
    CComPtr<IDispatch> data;
    ASSERT_EQ(S_OK, m_list->GetLPARAM(first, &data));
    // The interface pointers IDispatch and ITask of one object may differ. COM promises a stable
    // pointer just for IUnknown, so identity is compared through that.
    CComPtr<IUnknown> dataIdentity, taskIdentity;
    ASSERT_EQ(S_OK, data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&dataIdentity)));
    ASSERT_EQ(S_OK, m_tasks[0]->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&taskIdentity)));
    EXPECT_EQ(taskIdentity.p, dataIdentity.p);
    // These three references to the first task have to go before the count is taken, or it would
    // not fall to 1 after Destroy.
    data.Release();
    dataIdentity.Release();
    taskIdentity.Release();
    // m_list and m_widget still hold the component here, so the counts of 1 below show that the
    // rows give up their tasks with the window and not with the component.
    EXPECT_TRUE(m_widget->Destroy());
    EXPECT_EQ(1u, RefCount(m_tasks[0]));
    EXPECT_EQ(1u, RefCount(m_tasks[1]));
}

TEST_F(KyListCtrl, ItemHandlesAreCheckedAgainstTheLiveRows) {
    Fill({61, 62, 63});
    CComBSTR plain(L"无任务");
    ASSERT_EQ(S_OK, m_list->InsertItem2(plain));
    const std::vector<long> handles = Handles(false);
    ASSERT_EQ(4u, handles.size());
    long next = 0;
    EXPECT_EQ(E_FAIL, m_list->GetNextItem(handles[3], VARIANT_FALSE, &next)) << "the last row has no next";
    EXPECT_EQ(0, next);

    // A handle of a window that is gone: the new window's rows know nothing of it.
    ASSERT_TRUE(m_widget->Destroy());
    // The same component makes a new window after Destroy. The columns went with the old one, so
    // they are inserted again before the rows.
    m_dialog = m_widget->Create(m_parent.hwnd(), 0);
    ASSERT_NE(nullptr, m_dialog);
    AddColumns();
    ASSERT_EQ(S_OK, m_list->InsertItem2(plain));
    ASSERT_EQ(S_OK, m_list->InsertItem2(plain));
    const long freed = handles[1];
    // The constant does not fit a signed 32-bit long, so the cast turns it into -65536, the form
    // in which the interface passes handles.
    const long root = static_cast<long>(0xFFFF0000u);
    // The two methods answer differently for one handle, hence two expected results. Zero and the
    // root are known values without data, so GetLPARAM gives S_FALSE, while a handle that belongs
    // to no live row is refused by both with E_INVALIDARG.
    struct Case {
        const char* what;
        long handle;
        HRESULT next;   // GetNextItem
        HRESULT param;  // GetLPARAM
    };
    const Case cases[] = {
        {"zero", 0, E_POINTER, S_FALSE},
        {"the root", root, E_FAIL, S_FALSE},
        {"a freed handle", freed, E_INVALIDARG, E_INVALIDARG},
        {"a made-up number", 0x12345678, E_INVALIDARG, E_INVALIDARG},
        {"minus one", -1, E_INVALIDARG, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 99 here and address 1 below are marks that have to be overwritten: a failing call must
        // still leave 0 and null in the out-values.
        long item = 99;
        EXPECT_EQ(c.next, m_list->GetNextItem(c.handle, VARIANT_FALSE, &item));
        EXPECT_EQ(0, item);
        IDispatch* data = reinterpret_cast<IDispatch*>(1);
        EXPECT_EQ(c.param, m_list->GetLPARAM(c.handle, &data));
        EXPECT_EQ(nullptr, data);
    }
    // A live row without a task has no data.
    const std::vector<long> live = Handles(false);
    ASSERT_EQ(2u, live.size());
    IDispatch* data = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(S_FALSE, m_list->GetLPARAM(live[0], &data));
    EXPECT_EQ(nullptr, data);
    long item = 0;
    EXPECT_EQ(S_OK, m_list->GetNextItem(live[0], VARIANT_FALSE, &item));
    EXPECT_EQ(live[1], item);
    EXPECT_EQ(E_FAIL, m_list->GetFirstItem(VARIANT_TRUE, &item)) << "no check boxes, nothing checked";
    EXPECT_EQ(0, item);
}

TEST_F(KyListCtrl, RowsAlternateTheirBackgroundAndShowTheirChecks) {
    Fill({71, 72, 73, 74});
    Click(CheckBoxPoint(1));
    Click(CheckBoxPoint(2));
    // The mouse away from every box.
    const POINT away = ScreenPoint(RowPoint(7, 300));
    SetCursorPos(away.x, away.y);
    const testing_support::Picture p = Picture();
    ASSERT_EQ(S_OK, testing_support::SavePicture(p, testing_support::ExeDir() + L"\\listctrl-rows.png"));
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        // Two pixels below the top of the row is above the check box, which starts four pixels
        // down. For row 1 that is kHeaderHeight + kRowHeight + 2.
        const int y = kHeaderHeight + row * kRowHeight + 2;
        EXPECT_EQ(row % 2 == 0 ? kEvenRow : kOddRow, p.at(kNameWidth - 4, y));
        EXPECT_EQ(row % 2 == 0 ? kEvenRow : kOddRow, p.at(kNameWidth + 4, y));
        EXPECT_EQ(kBoxEdge, BoxEdge(p, row));
        const bool checked = row == 1 || row == 2;
        // Compares two truth values, so a tick that shows on an unchecked row fails just as a
        // missing one does. Rows 1 and 2 are checked, one on each background.
        EXPECT_EQ(checked, BoxTick(p, row) == kTick);
    }
    // Below the rows the list's own white background.
    EXPECT_EQ(kOddRow, p.at(100, kHeaderHeight + 6 * kRowHeight));
}

TEST_F(KyListCtrl, TheBoxUnderTheMouseIsDrawnHot) {
    Fill({81, 82, 83});
    Click(CheckBoxPoint(2));
    // Row 0 is unchecked and row 2 checked, so the hot frame is seen in both states. The test
    // sends no WM_MOUSEMOVE itself: the cursor is placed and the list is painted.
    for (int hot : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "mouse on row " << hot);
        const POINT on = ScreenPoint(CheckBoxPoint(hot));
        SetCursorPos(on.x, on.y);
        const testing_support::Picture p = Picture();
        for (int row = 0; row < 3; ++row) EXPECT_EQ(row == hot ? kHotBoxEdge : kBoxEdge, BoxEdge(p, row)) << row;
        EXPECT_EQ(kTick, BoxTick(p, 2)) << "checked and hot";
    }
    // Beside the box, inside the row: nothing is hot.
    const POINT beside = ScreenPoint(TextPoint(0));
    SetCursorPos(beside.x, beside.y);
    EXPECT_EQ(kBoxEdge, BoxEdge(Picture(), 0));
}

TEST_F(KyListCtrl, WithoutTheSkinsStripTheCheckAreaStaysClickable) {
    testing_support::TempDir bare;
    // Has to come before Fill, so that the list is made while the skin manager already points at
    // the folder without the strip.
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(bare.path().c_str()));
    Fill({91, 92});
    Advise();
    Click(CheckBoxPoint(1));
    EXPECT_EQ((std::vector<long>{1}), m_sink.counts);
    EXPECT_EQ((std::vector<long>{92}), TaskChannels(true));
    const POINT away = ScreenPoint(RowPoint(7, 300));
    SetCursorPos(away.x, away.y);
    EXPECT_EQ(kOddRow, BoxEdge(Picture(), 1)) << "no box is drawn";
}

TEST_F(KyListCtrl, ACellTipShowsTheCellsTextUnderItsOwnId) {
    Fill({101, 102});
    const POINT text = TextPoint(1);
    // The message takes the place of a real mouse, so the cursor itself does not have to be over
    // the list for the tip to be set up.
    SendMessageW(m_report, WM_MOUSEMOVE, 0, MAKELPARAM(text.x, text.y));
    HWND tip = FindToolTip(m_report);
    ASSERT_NE(nullptr, tip);
    ASSERT_EQ(1, SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    wchar_t buffer[80] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // Unlike the search in MatchToolTip, this query supplies a buffer, so the text of the tool is
    // copied out with the rest.
    tool.lpszText = buffer;
    ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    // Row 1 is the second row and the text is in the first column: 2 * 100 + 1 * 10 makes 210.
    EXPECT_EQ(static_cast<UINT_PTR>(2 * 100 + 1 * 10), tool.uId);
    EXPECT_EQ(m_report, tool.hwnd);
    EXPECT_STREQ(L"节目 102", buffer);
    // The tool covers the height of row 1 exactly, from one row below the header to two.
    EXPECT_EQ(kHeaderHeight + kRowHeight, tool.rect.top);
    EXPECT_EQ(kHeaderHeight + 2 * kRowHeight, tool.rect.bottom);
}

// Every list made, filled, clicked and destroyed under one frame gives back its dialog, its
// report control with its header, bars and tooltips, its tasks' references and its memory.
TEST_F(KyListCtrl, MakingAndDestroyingTheListLeavesNothingBehind) {
    // The lambda runs many times on one fixture, so each run has to leave the members as it found
    // them: the pointers released, the tasks and the recorded counts emptied. Anything kept would
    // pile up and be measured as growth.
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            Fill({11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, true);
            Advise();
            Click(CheckBoxPoint(0));
            SendMessageW(m_report, WM_MOUSEMOVE, 0, MAKELPARAM(TextPoint(1).x, TextPoint(1).y));
            UpdateWindow(m_dialog);
            Unadvise();
            EXPECT_TRUE(m_widget->Destroy());
            // Both pointers hold the same component, so it can go only after the second Release.
            m_widget.Release();
            m_list.Release();
            for (const CComPtr<ITask>& task : m_tasks) EXPECT_EQ(1u, RefCount(task)) << "a row kept its task";
            m_tasks.clear();
            m_sink.counts.clear();
        },
        3, 100);
    // The result is text, so a failure prints what grew. An empty string means that nothing did.
    EXPECT_EQ("", growth.Leaks());
}

TEST_F(KyListCtrl, ColumnsGiveWayToAScrollBarAndComeBackWhenItGoes) {
    Fill({11, 12, 13, 14, 15, 16}, false);
    HWND header = FindWindowExW(m_report, nullptr, L"TamrelFlatHeaderCtrl3", nullptr);
    ASSERT_NE(nullptr, header);
    auto widths = [&] {
        std::vector<int> w;
        for (int i = 0; i < 2; ++i) {
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
            w.push_back(item.cxy);
        }
        return w;
    };
    // The client area leaves out a vertical scroll bar, so this width shrinks when the bar appears
    // and grows back when it goes.
    auto clientWidth = [&] {
        RECT client = {};
        GetClientRect(m_report, &client);
        return static_cast<int>(client.right);
    };
    // Screen coordinates, used for the size alone: the three resizes below keep the width and set
    // the height to one pixel more, then to the header and three of the six rows, and then back to
    // this one.
    RECT dialog = {};
    GetWindowRect(m_dialog, &dialog);
    // A first layout by the host, with room for every row.
    SetWindowPos(m_dialog, nullptr, 0, 0, dialog.right - dialog.left, dialog.bottom - dialog.top + 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int wide = clientWidth();
    const std::vector<int> before = widths();
    ASSERT_EQ((std::vector<int>{wide - kFormatWidth, kFormatWidth}), before) << "the first column fills the list";
    // The host makes the list lower than its rows: a vertical bar takes its width.
    SetWindowPos(m_dialog, nullptr, 0, 0, dialog.right - dialog.left, kHeaderHeight + 3 * kRowHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Makes sure that the bar really appeared. Without it the widths checked next would prove
    // nothing.
    ASSERT_LT(clientWidth(), wide);
    EXPECT_EQ((std::vector<int>{clientWidth() - kFormatWidth, kFormatWidth}), widths()) << "only the first gives way";
    SetWindowPos(m_dialog, nullptr, 0, 0, dialog.right - dialog.left, dialog.bottom - dialog.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(wide, clientWidth()) << "the bar went";
    EXPECT_EQ(before, widths()) << "the columns came back";
    testing_support::ExpectScreenShowsWindow(m_report, "list-control-bar-gone");
}

// The host places the list and then inserts its columns: the display shows them across the
// whole list at once, the second column's title and cells at the right edge, nothing beyond.
TEST_F(KyListCtrl, TheColumnsFillTheListAsSoonAsTheyAreInserted) {
    Fill({11, 12, 13}, false);
    testing_support::Picture shown;
    // Reads what the display already shows and does not ask the window to paint again, since a
    // fresh paint would hide a column that had been left stale after its insertion.
    ASSERT_EQ(S_OK, testing_support::ReadWindowFromScreen(m_report, &shown));
    const int right = shown.width;
    const int rowsBottom = kHeaderHeight + 3 * kRowHeight;
    struct Area {
        const char* name;
        RECT rect;
        bool written;  // holds a title or a cell's text
    };
    // The first two areas lie against the right edge, where the second column belongs. The other
    // two are the blank rest of the widened first column, where a title or cell drawn at an
    // earlier position would leave dark pixels.
    const Area areas[] = {
        {"the second title", {right - kFormatWidth, 0, right, kHeaderHeight}, true},
        {"the second column's cells", {right - kFormatWidth, kHeaderHeight, right, rowsBottom}, true},
        {"the header between the first title and the second", {kNameWidth, 0, right - kFormatWidth, kHeaderHeight}, false},
        {"the rows between their names and their formats", {kNameWidth, kHeaderHeight, right - kFormatWidth, rowsBottom}, false},
    };
    for (const Area& area : areas) {
        // Letters are counted as nearly black pixels. The row backgrounds are far too light to be
        // taken for them, so a blank area has to give exactly 0.
        const int dark = testing_support::CountPixelsNear(shown, area.rect, 0x000000, 48);
        if (area.written) EXPECT_GT(dark, 0) << area.name;
        else EXPECT_EQ(0, dark) << area.name;
    }
}

TEST_F(KyListCtrl, HostsPrintingTheComponentGetItsRows) {
    Fill({11, 12, 13}, false);
    testing_support::ExpectPrintsAsPainted(m_dialog);
}

}  // namespace
