// The task lists' columns as rows come and go: a vertical scroll bar that appears takes its
// width from the name column first, and the columns come back as they were when it goes.
#include "tests/downloadui/DownloadWindowFixture.h"
#include "tests/downloadui/TaskFixtures.h"
#include "tests/support/PrintChecks.h"

namespace {

using namespace downloadui_tests;

// The default skin's widths ("dtHeader" of both lists), the name column (the flex one) aside.
const std::vector<int> kDownloadingWidths = {56, 0, 70, 170, 90, 80, 60};
// The 0 at index 1 of both tables only holds the name column's place, and Expected writes over it.
// The fixed columns add up to 526 pixels for the downloading list and 346 here.
const std::vector<int> kFinishedWidths = {56, 0, 90, 200};

class ListColumns : public DownloadWindow {
protected:
    // The header's widths in display order.
    std::vector<int> Widths(CBaseTaskWnd* list) {
        std::vector<int> widths;
        CReportHeaderCtrl3* header = Report(list).GetHeaderCtrl();
        // The order array gives the column index at each display position, so walking it yields
        // the widths from left to right, as the tables above list them.
        const int count = header->GetItemCount();
        std::vector<int> order(static_cast<size_t>(count));
        header->GetOrderArray(count, order.data());
        for (int index : order) {
            HDITEMW item = {};
            item.mask = HDI_WIDTH;
            header->GetItem(index, &item);
            widths.push_back(item.cxy);
        }
        return widths;
    }
    int ClientWidth(CBaseTaskWnd* list) {
        // The client area leaves out a vertical scroll bar, so a smaller result is how the tests
        // notice that the bar has come. A client rectangle starts at 0, which makes its right edge
        // the width.
        RECT client = {};
        GetClientRect(Report(list).m_hWnd, &client);
        return client.right;
    }
    // The skin's widths with the name column filling what the others leave of the list.
    std::vector<int> Expected(CBaseTaskWnd* list, std::vector<int> skin) {
        // The name column's own 0 adds nothing to the sum. With a downloading client 800 wide it
        // gets 800 - 526 = 274, and a bar 17 wide would leave 257 with the others unchanged.
        int others = 0;
        for (int w : skin) others += w;
        skin[1] = ClientWidth(list) - others;
        return skin;
    }
    void AddFinishedRows(long from, long to) {
        for (long id = from; id <= to; ++id) {
            TaskValues v;
            v.channelId = id;
            v.name = L"Finished programme";
            // Kept so that RemoveTasks can take out these same tasks later; both ends of the id
            // range are included.
            m_tasks.push_back(CComQIPtr<ITask>(MakeFinished(v)).p);
            EXPECT_EQ(S_OK, m_finished->AddTask(m_tasks.back()));
        }
        kyvod_test::PumpPending();
    }
    // Removes the tasks as the manager does for a user, the rows with them.
    void RemoveTasks() {
        for (const CComPtr<ITask>& task : m_tasks) {
            CComQIPtr<IDispatch> dispatch(task.p);
            EXPECT_EQ(S_OK, m_mgr->RemoveTask(dispatch, VARIANT_FALSE));
        }
        // Emptied only after the loop, which walks this vector, and so that a second call does not
        // remove the same tasks again.
        m_tasks.clear();
        kyvod_test::PumpPending();
    }
    std::vector<CComPtr<ITask>> m_tasks;
};

TEST_F(ListColumns, TheDownloadingListKeepsTheSkinsWidthsAsItsScrollBarComesAndGoes) {
    ASSERT_TRUE(Open());
    const int wide = ClientWidth(Downloading());
    EXPECT_EQ(Expected(Downloading(), kDownloadingWidths), Widths(Downloading())) << "empty";
    long id = 0;
    // Adds one row at a time until the bar narrows the client area, checking the columns after
    // each row. The limit of 40 ends the loop if no bar comes, and the assertion below then fails.
    while (ClientWidth(Downloading()) == wide && id < 40) {
        m_tasks.push_back(CComQIPtr<ITask>(AddTaskInStep(++id, 7)).p);
        kyvod_test::PumpPending();
        EXPECT_EQ(Expected(Downloading(), kDownloadingWidths), Widths(Downloading())) << id << " rows";
    }
    ASSERT_LT(ClientWidth(Downloading()), wide) << "a vertical bar took its width";
    testing_support::ExpectScreenShowsWindow(Report(Downloading()).m_hWnd, "downloading-list-with-bar");
    // One row past the bar's arrival: the id goes on from the loop, and the widths must not give
    // way a second time.
    m_tasks.push_back(CComQIPtr<ITask>(AddTaskInStep(++id, 7)).p);
    kyvod_test::PumpPending();
    EXPECT_EQ(Expected(Downloading(), kDownloadingWidths), Widths(Downloading())) << "one more row";
    RemoveTasks();
    ASSERT_EQ(wide, ClientWidth(Downloading())) << "the bar went";
    EXPECT_EQ(Expected(Downloading(), kDownloadingWidths), Widths(Downloading())) << "the columns came back";
    testing_support::ExpectScreenShowsWindow(Report(Downloading()).m_hWnd, "downloading-list-bar-gone");
}

TEST_F(ListColumns, ListsOpenedOverRowsShowTheSkinsWidths) {
    // The rows go in before the window opens, so the columns are first laid out over filled lists.
    // The two id ranges do not overlap.
    for (long id = 1; id <= 30; ++id) AddTaskInStep(id, 7);
    AddFinishedRows(101, 130);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Expected(Downloading(), kDownloadingWidths), Widths(Downloading()));
    SendMessageW(m_window, WM_COMMAND, kIdShowFinished, 0);
    kyvod_test::PumpPending();
    EXPECT_EQ(Expected(Finished(), kFinishedWidths), Widths(Finished()));
}

TEST_F(ListColumns, TheFinishedListKeepsTheSkinsWidthsAsItsScrollBarComesAndGoes) {
    ASSERT_TRUE(Open());
    SendMessageW(m_window, WM_COMMAND, kIdShowFinished, 0);
    kyvod_test::PumpPending();
    const int wide = ClientWidth(Finished());
    EXPECT_EQ(Expected(Finished(), kFinishedWidths), Widths(Finished())) << "empty";
    // Thirty rows at once; the next assertion proves they were enough to bring the bar.
    AddFinishedRows(101, 130);
    ASSERT_LT(ClientWidth(Finished()), wide) << "a vertical bar took its width";
    EXPECT_EQ(Expected(Finished(), kFinishedWidths), Widths(Finished()));
    testing_support::ExpectScreenShowsWindow(Report(Finished()).m_hWnd, "finished-list-with-bar");
    RemoveTasks();
    ASSERT_EQ(wide, ClientWidth(Finished())) << "the bar went";
    EXPECT_EQ(Expected(Finished(), kFinishedWidths), Widths(Finished())) << "the columns came back";
    testing_support::ExpectScreenShowsWindow(Report(Finished()).m_hWnd, "finished-list-bar-gone");
}

}  // namespace
