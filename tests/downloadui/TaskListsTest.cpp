// The two task lists: sorting by their columns, starting, pausing and deleting tasks (also
// while a task leaves the list in the middle of the walk), the finished list's menu, moving,
// opening and playing files, and what the rows paint.
#include <set>

#include "tests/downloadui/DownloadWindowFixture.h"
#include "tests/downloadui/TaskFixtures.h"

namespace {

using namespace downloadui_tests;

// Drives the task lists as a user would, through window messages, and compares three views of the
// result: the rows in the list's model, the tasks the manager holds, and the dialogs that were
// asked for. A test adds tasks at a given step, selects rows and sets the tip's answer where the
// command needs them, then sends the command. The send returns only after the list has handled it,
// so the checks can follow at once. Rows are matched to tasks by channel id, since sorting and
// deleting shift positions.
class TaskLists : public DownloadWindow {
protected:
    // A user's click on a column header, as the control reports it to the list.
    void ClickColumn(CBaseTaskWnd* list, int column) {
        // The record can live on the stack because SendMessageW returns only after the list has
        // handled the notification.
        NMREPORTCOLUMN record = {{Report(list).m_hWnd, list->GetListCtrlId(), RPTN_COLUMNCLICK}, column};
        SendMessageW(list->m_hWnd, WM_NOTIFY, list->GetListCtrlId(), reinterpret_cast<LPARAM>(&record));
    }
    // Walks the rows by displayed position, not by item index, so the result shows the order a
    // sort produced.
    std::vector<long> ChannelsInRowOrder(CBaseTaskWnd* list) {
        std::vector<long> channels;
        for (int position = 0; position < Report(list).Model().GetItemCount(); ++position)
            channels.push_back(KeyOfPosition(list, position));
        return channels;
    }
    long KeyOfPosition(CBaseTaskWnd* list, int position) {
        // A position must be turned into an index before the item data can be read. That data is
        // an interface pointer, and querying it for ITask takes a reference that the smart pointer
        // releases on return.
        CComQIPtr<ITask> task(reinterpret_cast<IUnknown*>(Report(list).Model().GetItemData(Report(list).Model().PositionToIndex(position))));
        // A row whose item gives no ITask reports channel 0, an id no test here uses, so it shows
        // up as a mismatch.
        long channelId = 0;
        if (task) task->get_channelId(&channelId);
        return channelId;
    }
    std::wstring Title(CBaseTaskWnd* list, int column) {
        wchar_t text[64] = {};
        RPTCOLUMN definition;
        Report(list).Model().GetColumn(&definition, column);
        // A column without text falls back to the zeroed buffer and so compares as an empty title;
        // building a wstring from a null pointer would be undefined.
        return definition.text ? definition.text : text;
    }
    // The manager's tip dialog answers as a person would, the same answer every time.
    void AnswerTips(long answer) { SetDownloadMgrWndAnswer(answer); }
    // Counts over the whole dialog record and does not reset it, so an expected number is a
    // running total for the test.
    size_t TipsAsked() const {
        size_t n = 0;
        for (const auto& d : DownloadMgrWndDialogs()) n += d.file == kTipDialog ? 1 : 0;
        return n;
    }
    // Also a running total: an unchanged count after a second command means that command showed no
    // failure dialog.
    size_t FailureDialogs() const {
        size_t n = 0;
        for (const auto& d : m_mainWindow->DialogsShown()) n += d == L"DeleteFileFailTip.xml" ? 1 : 0;
        return n;
    }
    void SendCommand(CBaseTaskWnd* list, UINT command) { SendMessageW(list->m_hWnd, WM_COMMAND, command, 0); }
};

// The clicks form one sequence in which each expected row depends on the clicks before it. Column
// 1 cycles through four states, name up, name down, size up, size down, so the fifth click must
// match the first.
TEST_F(TaskLists, ColumnClicksSortByTheirKeysAndPutTitlesBack) {
    ASSERT_TRUE(Open());
    // Sizes and names in opposite orders, so the two keys of the name column sort differently.
    const struct {
        long channel;
        const wchar_t* name;
        LONGLONG size;
    } tasks[] = {{1, L"Bravo", 300}, {2, L"Alpha", 100}, {3, L"Charlie", 200}};
    for (const auto& t : tasks) {
        CComPtr<IDownloadingTask> task = AddTaskInStep(t.channel, 7);
        task->put_origName(CComBSTR(t.name));
        // The same leading "2" on each key leaves the names to decide: Alpha, Bravo, Charlie gives
        // channels 2, 1, 3, while the sizes 100, 200, 300 give 2, 3, 1.
        task->put_QuanPin(CComBSTR((std::wstring(L"2") + t.name).c_str()));
        task->put_fileSize(t.size);
    }
    const struct {
        int column;
        std::vector<long> order;
        const wchar_t* title1;
        const wchar_t* title3;
    } clicks[] = {
        {1, {2, 1, 3}, L"视频名称", L"下载进度"},   // name ascending
        {1, {3, 1, 2}, L"视频名称", L"下载进度"},   // name descending
        {1, {2, 3, 1}, L"大小", L"下载进度"},       // size ascending
        {1, {1, 3, 2}, L"大小", L"下载进度"},       // size descending
        {1, {2, 1, 3}, L"视频名称", L"下载进度"},   // name ascending again
        {1, {3, 1, 2}, L"视频名称", L"下载进度"},
        {1, {2, 3, 1}, L"大小", L"下载进度"},
        {3, {}, L"视频名称", L"下载进度"},         // another column puts the name title back
        {3, {}, L"视频名称", L"下载进度"},
        {3, {}, L"视频名称", L"剩余时间"},
        {0, {}, L"视频名称", L"下载进度"},
    };
    int i = 0;
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << "click " << i++ << " on column " << c.column);
        ClickColumn(Downloading(), c.column);
        // An empty order means the click is checked for its titles only, as for columns 3 and 0.
        if (!c.order.empty()) {
            EXPECT_EQ(c.order, ChannelsInRowOrder(Downloading()));
        }
        EXPECT_EQ(c.title1, Title(Downloading(), 1));
        EXPECT_EQ(c.title3, Title(Downloading(), 3));
    }
    EXPECT_EQ(nullptr, Report(Downloading()).Model().GetSortCallback()) << "the list's comparer stayed installed";
}

TEST_F(TaskLists, StartAllBeginsWhatWaitsUpToTheLimitAndLeavesRunningTasksAlone) {
    SetUpLimit(2);
    ASSERT_TRUE(Open());
    // Starting needs a logged-in user; the refused login test shows that nothing begins without
    // one.
    m_passport->SetLoggedIn(true);
    CComPtr<IDownloadingTask> running = AddTaskInStep(1, 6);
    std::vector<CComPtr<IDownloadingTask>> paused;
    for (long id = 2; id <= 6; ++id) paused.push_back(AddTaskInStep(id, 7));
    SendCommand(Downloading(), kCmdStartAll);
    EXPECT_EQ(6, Step(running)) << "a running task was marked as waiting";
    int begun = 0, waiting = 0;
    for (const auto& t : paused) {
        // Steps 4 to 6 count as begun and 10 as waiting. A task still at 7 falls in neither count,
        // so the sum drops below 5.
        begun += (Step(t) >= 4 && Step(t) <= 6) ? 1 : 0;
        waiting += Step(t) == 10 ? 1 : 0;
    }
    EXPECT_EQ(5, begun + waiting) << "a paused task was left paused";
    // Only the upper bound is fixed: one begun with four waiting passes, as does two with three,
    // but three begun exceeds the limit set above.
    EXPECT_LE(begun, 2);
    // Pausing leaves none of the begun tasks running when the fixture is torn down.
    for (const auto& t : paused) t->PauseDownload(VARIANT_FALSE);
    running->PauseDownload(VARIANT_FALSE);
}

TEST_F(TaskLists, ARefusedLoginStartsNothingAndUnlocksTheDialog) {
    ASSERT_TRUE(Open());
    m_passport->SetLoggedIn(false);
    std::vector<CComPtr<IDownloadingTask>> tasks;
    for (long id = 1; id <= 3; ++id) tasks.push_back(AddTaskInStep(id, 7));
    SendCommand(Downloading(), kCmdStartAll);
    for (const auto& t : tasks) EXPECT_EQ(7, Step(t));
    // The rows are selected so that the second command has tasks to act on; with no selection,
    // unchanged steps would prove nothing about the login.
    SelectRows(Downloading(), {0, 1});
    SendCommand(Downloading(), kCmdStartSelected);
    for (const auto& t : tasks) EXPECT_EQ(7, Step(t));
    EXPECT_EQ(S_OK, m_mgr->lockVasDlg(VARIANT_FALSE));
}

TEST_F(TaskLists, WalksSurviveATaskThatCompletesAndLeavesInTheMiddle) {
    ASSERT_TRUE(Open());
    m_passport->SetLoggedIn(true);
    // Keeps counting across both commands, so the rounds use channels 1 to 3 and 4 to 6 and never
    // share a task.
    long id = 0;
    for (UINT command : {kCmdStartAll, kCmdStartSelected}) {
        SCOPED_TRACE(command);
        // The middle task's file is complete on disk and in the store: beginning it moves it
        // to the finished folder at once, and its row goes while the walk is on it.
        std::vector<CComPtr<IDownloadingTask>> tasks;
        for (int i = 0; i < 3; ++i) tasks.push_back(AddTaskInStep(++id, 7));
        MarkComplete(tasks[1]);
        // After three additions the new tasks are id - 2, id - 1 and id. Their rows are looked up
        // because the two tasks paused in the first round are still listed in the second, so fixed
        // rows 0 to 2 could select the wrong ones.
        SelectRows(Downloading(), {RowOf(Downloading(), id - 2), RowOf(Downloading(), id - 1), RowOf(Downloading(), id)});
        SendCommand(Downloading(), command);
        // The middle task must have no row here, which RowOf reports as -2, and must have one in
        // the finished list.
        EXPECT_EQ(-2, RowOf(Downloading(), id - 1));
        EXPECT_GE(RowOf(Finished(), id - 1), 0);
        // The test's own reference keeps the task object alive after its row has gone, so its step
        // can still be read.
        EXPECT_NE(10, Step(tasks[1])) << "the finished task was made to wait";
        EXPECT_NE(7, Step(tasks[0])) << "the walk stopped at the task that left";
        EXPECT_NE(7, Step(tasks[2]));
        tasks[0]->PauseDownload(VARIANT_FALSE);
        tasks[2]->PauseDownload(VARIANT_FALSE);
    }
}

TEST_F(TaskLists, TasksWhoseRowsTheStoreKeepsStayInTheListWithTheirFiles) {
    ASSERT_TRUE(Open());
    const struct {
        const char* why;
        UINT command;
        long answer;
        bool selectAll;
        bool filesGo;
    } cases[] = {
        {"every task, the files kept", kCmdDeleteAll, 1, false, false},
        {"every task with the files", kCmdDeleteAllWithFiles, 2, false, true},
        {"the selection with the files", kCmdDeleteSelectedWithFiles, 2, true, true},
    };
    // Collects ids into a set, so row order does not matter. An item that is no task adds 0 and
    // breaks the comparison.
    const auto channelsShown = [&] {
        std::set<long> channels;
        for (int row = 0; row < Report(Downloading()).Model().GetItemCount(); ++row) {
            CComQIPtr<ITask> task(reinterpret_cast<IUnknown*>(Report(Downloading()).Model().GetItemData(row)));
            long channelId = 0;
            if (task) task->get_channelId(&channelId);
            channels.insert(channelId);
        }
        return channels;
    };
    // The same set built from the manager's collection, to be held against the rows.
    const auto channelsHeld = [&] {
        std::set<long> channels;
        for (long i = 0; i < Length(m_downloading); ++i) {
            CComPtr<ITask> task;
            long channelId = 0;
            if (SUCCEEDED(m_downloading->get_item(i, &task)) && task) task->get_channelId(&channelId);
            channels.insert(channelId);
        }
        return channels;
    };
    long next = 30;
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.why);
        // Fresh ids for each case, 31 to 33 and then 34 to 36, keep the files of one case from
        // satisfying the next. The refused task is the middle one, so the deletion has to carry on
        // past a refusal.
        const long first = ++next, kept = ++next, last = ++next;
        for (long id : {first, kept, last}) {
            AddTaskInStep(id, 7);
            ASSERT_TRUE(testing_support::WriteFileBytes(SavePath(Channel(id, L"small.bin")), "part"));
        }
        // The refusal covers this channel alone and must be in force before the command is sent;
        // AllowDeletes lifts it for the second attempt.
        RefuseDeletes(kept);
        if (rc.selectAll) SelectRows(Downloading(), {0, 1, 2});
        AnswerTips(rc.answer);
        SendCommand(Downloading(), rc.command);
        AllowDeletes();
        EXPECT_EQ((std::set<long>{kept}), channelsHeld());
        EXPECT_EQ(channelsHeld(), channelsShown()) << "the list and the manager disagree";
        EXPECT_TRUE(testing_support::FileExists(SavePath(Channel(kept, L"small.bin"))));
        for (long id : {first, last})
            EXPECT_EQ(!rc.filesGo, testing_support::FileExists(SavePath(Channel(id, L"small.bin")))) << id;
        // With the store free again the same command takes what stayed.
        if (rc.selectAll) SelectRows(Downloading(), {0});
        // The tip still gives the answer set above. This run must empty the list, because the next
        // case selects rows 0 to 2 and expects them to be its own tasks.
        SendCommand(Downloading(), rc.command);
        EXPECT_EQ(0, Length(m_downloading));
        EXPECT_EQ(0, Report(Downloading()).Model().GetItemCount());
    }
}

// Four tasks with three selected leave one, so the count shows both that the selection went and
// that the unselected task stayed.
TEST_F(TaskLists, DeletingTheSelectionRemovesEachTaskOnceAndReportsFailuresOnce) {
    ASSERT_TRUE(Open());
    std::vector<CComPtr<IDownloadingTask>> tasks;
    for (long id = 1; id <= 4; ++id) tasks.push_back(AddTaskInStep(id, 7));
    // The second task's file is held by another program: its deletion fails.
    ASSERT_TRUE(testing_support::WriteFileBytes(SavePath(Channel(2, L"small.bin")), "held"));
    // A share mode of 0 denies other openers delete access, so the file cannot be removed while
    // this handle is open, which is until the test ends.
    platform::UniqueFile hold(CreateFileW(SavePath(Channel(2, L"small.bin")).c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(hold);
    SelectRows(Downloading(), {0, 1, 2});
    AnswerTips(2);  // delete the files too
    SendCommand(Downloading(), kCmdDeleteSelected);
    // The task whose file is held leaves the list like the others; only its file stays behind, and
    // the dialog reports that.
    EXPECT_EQ(1, Length(m_downloading));
    EXPECT_EQ(1, Report(Downloading()).Model().GetItemCount());
    // One question covers all three selected tasks, and one dialog the failure among them.
    EXPECT_EQ(1u, TipsAsked());
    EXPECT_EQ(1u, FailureDialogs());
    // The next deletion must not report the old failure again.
    SelectRows(Downloading(), {0});
    SendCommand(Downloading(), kCmdDeleteSelected);
    EXPECT_EQ(0, Length(m_downloading));
    EXPECT_EQ(1u, FailureDialogs()) << "an old failure was reported again";
    // A cancelled confirmation changes nothing.
    AddTaskInStep(9, 7);
    SelectRows(Downloading(), {0});
    // Answer 0 is the cancel. The list was emptied above, so the one task counted afterwards is
    // the one just added.
    AnswerTips(0);
    SendCommand(Downloading(), kCmdDelete);
    EXPECT_EQ(1, Length(m_downloading));
}

}  // namespace
