// What the lists do to tasks for the user: the context-menu events, the finished list's
// record commands, moving, opening, showing and playing files, the hover cards, and what the
// downloading rows paint.
#include "tests/downloadui/DownloadWindowFixture.h"
#include "tests/downloadui/TaskFixtures.h"
#include "tests/support/TraceLines.h"

namespace {

using namespace downloadui_tests;
using testing_support::TraceLines;

class TaskListActions : public DownloadWindow {
protected:
    void SetUp() override {
        DownloadWindow::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Open());
        ASSERT_TRUE(m_sink.Advise(m_widget));
    }
    void TearDown() override {
        m_sink.Unadvise();
        DownloadWindow::TearDown();
    }
    // A finished task in the finished list, its file made unless missing.
    CComPtr<IFinishTask> Finish(long channelId, const std::wstring& name, bool missing = false) {
        TaskValues v;
        v.channelId = channelId;
        v.name = name.c_str();
        const std::wstring path = m_data.File(name + L".mp4");
        v.savePath = path.c_str();
        v.fileSize = 5LL << 30;
        if (!missing) {
            EXPECT_TRUE(testing_support::WriteFileBytes(path, "programme " + Utf8(name)));
        }
        CComPtr<IFinishTask> task = MakeFinished(v);
        EXPECT_EQ(S_OK, m_finished->AddTask(task));
        return task;
    }
    // A right click at a point of the list's control (screen coordinates), or from the
    // keyboard; the OnContextMenu event it fired.
    std::vector<long> ContextMenu(CBaseTaskWnd* list, bool keyboard) {
        RECT client;
        GetClientRect(Report(list).m_hWnd, &client);
        POINT at = {client.right / 2, client.bottom - 5};
        ClientToScreen(Report(list).m_hWnd, &at);
        if (keyboard) at = POINT{-1, -1};
        m_sink.events.clear();
        SendMessageW(list->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->m_hWnd), MAKELPARAM(at.x, at.y));
        EXPECT_EQ(1u, m_sink.events.size());
        return m_sink.events.empty() ? std::vector<long>() : m_sink.events[0].args;
    }
    void Command(CBaseTaskWnd* list, UINT command) { SendMessageW(list->m_hWnd, WM_COMMAND, command, 0); }
    VARIANT_BOOL FileExist(ITask* task) {
        VARIANT_BOOL exists = VARIANT_FALSE;
        task->get_FileExist(&exists);
        return exists;
    }
    std::wstring PathOf(ITask* task) {
        CComBSTR path;
        task->get_savePath(&path);
        return std::wstring(path ? path.m_str : L"", path.Length());
    }
    // The text of the last tip dialog the manager showed, empty when none.
    static std::wstring LastTip() { return DownloadMgrWndDialogs().empty() ? L"" : DownloadMgrWndDialogs().back().text; }

    EventRecorder m_sink;
};

TEST_F(TaskListActions, RightClicksTellTheHostWhichMenuAndWhetherAnyFileIsThere) {
    m_host->SwitchTaskWnd(2);
    CComPtr<IFinishTask> gone = Finish(1, L"Gone", true), here = Finish(2, L"Here"), lost = Finish(3, L"Lost", true);
    const long noFile = VARIANT_TRUE, someFile = VARIANT_FALSE;
    // Nothing selected: the menu of the whole list; some file is there.
    std::vector<long> args = ContextMenu(Finished(), false);
    ASSERT_EQ(5u, args.size());
    EXPECT_EQ(2, args[0]);
    EXPECT_EQ(2, args[1]);
    EXPECT_EQ(someFile, args[4]);
    EXPECT_EQ(VARIANT_FALSE, FileExist(gone)) << "the menu of the list checks every row's file";
    // One task whose file is gone: the one-task menu, and its row goes grey.
    SelectRows(Finished(), {RowOf(Finished(), 1)});
    args = ContextMenu(Finished(), false);
    EXPECT_EQ(0, args[1]);
    EXPECT_EQ(someFile, args[4]);
    // From the keyboard, outside the list: the list's menu, not the task's.
    EXPECT_EQ(2, ContextMenu(Finished(), true)[1]);
    // Two selected, neither file there.
    SelectRows(Finished(), {RowOf(Finished(), 1), RowOf(Finished(), 3)});
    args = ContextMenu(Finished(), false);
    EXPECT_EQ(1, args[1]);
    EXPECT_EQ(noFile, args[4]);
    SelectRows(Finished(), {RowOf(Finished(), 1), RowOf(Finished(), 2)});
    EXPECT_EQ(someFile, ContextMenu(Finished(), false)[4]);
    // The downloading list: the same kinds, never a file flag.
    m_host->SwitchTaskWnd(1);
    AddTaskInStep(11, 7);
    AddTaskInStep(12, 7);
    SelectRows(Downloading(), {RowOf(Downloading(), 11)});
    args = ContextMenu(Downloading(), false);
    EXPECT_EQ(1, args[0]);
    EXPECT_EQ(0, args[1]);
    EXPECT_EQ(VARIANT_FALSE, args[4]);
    EXPECT_EQ(2, ContextMenu(Downloading(), true)[1]);
    SelectRows(Downloading(), {RowOf(Downloading(), 11), RowOf(Downloading(), 12)});
    EXPECT_EQ(1, ContextMenu(Downloading(), true)[1]) << "two rows give their menu wherever the click";
}

TEST_F(TaskListActions, RecordCommandsRemoveRecordsAndFilesAsAnswered) {
    CComPtr<IFinishTask> a = Finish(1, L"Alpha"), b = Finish(2, L"Bravo"), c = Finish(3, L"Charlie");
    const std::wstring aFile = PathOf(a), bFile = PathOf(b), cFile = PathOf(c);
    // Removing the record asks nothing and keeps the file.
    SelectRows(Finished(), {RowOf(Finished(), 1)});
    Command(Finished(), kCmdRemoveRecord);
    EXPECT_TRUE(DownloadMgrWndDialogs().empty());
    EXPECT_EQ(-2, RowOf(Finished(), 1));
    EXPECT_TRUE(testing_support::FileExists(aFile));
    // Record and file: cancelled, then the record only, then both.
    SelectRows(Finished(), {RowOf(Finished(), 2)});
    SetDownloadMgrWndAnswer(0);
    Command(Finished(), kCmdRemoveRecordAndFile);
    EXPECT_GE(RowOf(Finished(), 2), 0);
    EXPECT_NE(std::wstring::npos, LastTip().find(L"该操作将彻底删除此任务"));
    SetDownloadMgrWndAnswer(2);
    Command(Finished(), kCmdRemoveRecordAndFile);
    EXPECT_EQ(-2, RowOf(Finished(), 2));
    EXPECT_FALSE(testing_support::FileExists(bFile));
    // The selection with answer 1: the records go, the files stay.
    SelectRows(Finished(), {RowOf(Finished(), 3)});
    SetDownloadMgrWndAnswer(1);
    Command(Finished(), kCmdDeleteSelectedWithFiles);
    EXPECT_EQ(0, Length(m_finished));
    EXPECT_TRUE(testing_support::FileExists(cFile));
}

TEST_F(TaskListActions, MovingAFileAsksWhereAndKeepsTheFileWhateverTheAnswer) {
    CComPtr<IFinishTask> task = Finish(1, L"Show");
    const std::wstring from = PathOf(task);
    SelectRows(Finished(), {0});
    const struct {
        const char* name;
        std::wstring answer;
        std::wstring where;  // where the file is afterwards
    } cases[] = {
        {"cancelled", L"", from},
        {"a new name", m_data.File(L"Renamed.MP4"), m_data.File(L"Renamed.MP4")},
        {"itself in another case", m_data.File(L"RENAMED.mp4"), m_data.File(L"RENAMED.mp4")},
        {"onto an existing file", m_data.File(L"Old.MP4"), m_data.File(L"Old.MP4")},
    };
    ASSERT_TRUE(testing_support::WriteFileBytes(m_data.File(L"Old.MP4"), "an old file"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShell::Get() = FakeShell();
        FakeShell::Get().saveAnswer = c.answer;
        const std::wstring before = PathOf(task);
        Command(Finished(), kCmdMoveFile);
        ASSERT_EQ(1u, FakeShell::Get().calls.size());
        const DWORD flags = FakeShell::Get().calls[0].dialogFlags;
        EXPECT_EQ(before, FakeShell::Get().calls[0].file) << "the dialog starts at the file";
        EXPECT_FALSE(flags & OFN_FILEMUSTEXIST) << "a new name cannot be chosen";
        EXPECT_TRUE((flags & OFN_OVERWRITEPROMPT) && (flags & OFN_PATHMUSTEXIST));
        EXPECT_EQ(c.where, PathOf(task));
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(c.where, &bytes)) << "the file is lost";
        EXPECT_EQ("programme Show", bytes);
        CComBSTR userName;
        task->get_userName(&userName);
        if (!c.answer.empty()) {
            EXPECT_EQ(c.where.substr(c.where.find_last_of(L'\\') + 1), std::wstring(userName, userName.Length()));
        }
    }
    // A file in use is not moved: the original stays and the user is told.
    const std::wstring at = PathOf(task);
    platform::UniqueFile hold(CreateFileW(at.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(hold);
    FakeShell::Get().saveAnswer = m_data.File(L"Elsewhere.MP4");
    Command(Finished(), kCmdMoveFile);
    EXPECT_EQ(at, PathOf(task));
    EXPECT_FALSE(testing_support::FileExists(m_data.File(L"Elsewhere.MP4")));
    EXPECT_NE(std::wstring::npos, LastTip().find(L"文件被占用,移动失败!"));
    hold.reset();
    // A task whose file is no longer there: nothing is copied, nothing changes.
    DeleteFileW(at.c_str());
    Command(Finished(), kCmdMoveFile);
    EXPECT_EQ(at, PathOf(task));
    EXPECT_FALSE(testing_support::FileExists(m_data.File(L"Elsewhere.MP4")));
}

TEST_F(TaskListActions, OpeningTheFolderSelectsTheFileWhenItCan) {
    CComPtr<IFinishTask> task = Finish(1, L"Show");
    const std::wstring path = PathOf(task);
    SelectRows(Finished(), {0});
    Command(Finished(), kCmdOpenFolder);
    ASSERT_EQ(1u, FakeShell::Get().calls.size());
    EXPECT_EQ(L"open", FakeShell::Get().calls[0].verb);
    EXPECT_EQ(L"explorer.exe", FakeShell::Get().calls[0].file);
    EXPECT_EQ(L"/select,\"" + path + L"\"", FakeShell::Get().calls[0].parameters);
    EXPECT_EQ(m_data.path(), FakeShell::Get().calls[0].directory);
    {
        // Held without sharing by another program: the folder opens without the selection.
        platform::UniqueFile hold(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        Command(Finished(), kCmdOpenFolder);
        ASSERT_EQ(2u, FakeShell::Get().calls.size());
        EXPECT_EQ(L"explore", FakeShell::Get().calls[1].verb);
        EXPECT_EQ(m_data.path(), FakeShell::Get().calls[1].file);
    }
    // A save path whose folder is gone: the user is told, nothing opens.
    task->put_savePath(CComBSTR(m_data.File(L"gone\\Show.mp4").c_str()));
    Command(Finished(), kCmdOpenFolder);
    EXPECT_EQ(2u, FakeShell::Get().calls.size());
    EXPECT_NE(std::wstring::npos, LastTip().find(L"目标路径不存在,请检查!"));
}

TEST_F(TaskListActions, AttributesShowTheWholeSizeOfABigFile) {
    CComPtr<IFinishTask> task = Finish(7, L"Big");
    SelectRows(Finished(), {0});
    Command(Finished(), kCmdAttributes);
    const auto calls = m_mainWindow->CallsOf(L"ShowDownloadTask");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(L"Big", calls[0]->ArgText(0));
    EXPECT_EQ(m_data.path(), calls[0]->ArgText(1));
    EXPECT_EQ(L"Big", calls[0]->ArgText(2));
    EXPECT_EQ(L"5368709120", calls[0]->ArgText(3));
    EXPECT_EQ(L"7", calls[0]->ArgText(4));
}

TEST_F(TaskListActions, PlayingAFinishedFileOrOfferingItsDownloadAgain) {
    CComPtr<IFinishTask> here = Finish(1, L"Here"), gone = Finish(2, L"Gone", true);
    SelectRows(Finished(), {RowOf(Finished(), 1)});
    Command(Finished(), kCmdPlay);
    const PlayerCallLog& calls = m_player->calls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), L"PlayLocal 23 0 -1")) << "the file was not played";
    m_player->ClearCalls();
    // The file is gone: the user is asked; no keeps the task and greys it, yes downloads again.
    SelectRows(Finished(), {RowOf(Finished(), 2)});
    SetDownloadMgrWndAnswer(0);
    Command(Finished(), kCmdPlay);
    EXPECT_NE(std::wstring::npos, LastTip().find(L"对应文件已被删除或移动"));
    EXPECT_EQ(VARIANT_FALSE, FileExist(gone));
    EXPECT_TRUE(m_player->calls().empty());
    TraceLines log;
    SetDownloadMgrWndAnswer(1);
    Command(Finished(), kCmdPlay);
    EXPECT_TRUE(log.Has({L"user select to re-download"}));
    // Downloading tasks play online, unless they failed.
    m_host->SwitchTaskWnd(1);
    CComPtr<IDownloadingTask> running = AddTaskInStep(5, 6), failed = AddTaskInStep(6, 8);
    SelectRows(Downloading(), {RowOf(Downloading(), 5)});
    Command(Downloading(), kCmdPlay);
    EXPECT_NE(m_player->calls().end(), std::find(m_player->calls().begin(), m_player->calls().end(), L"Play 31 0"));
    m_player->ClearCalls();
    SelectRows(Downloading(), {RowOf(Downloading(), 6)});
    Command(Downloading(), kCmdPlay);
    EXPECT_TRUE(m_player->calls().empty()) << "a failed task was played";
}

TEST_F(TaskListActions, HoverCardsDescribeTheRowUnderTheMouse) {
    CComPtr<IDownloadingTask> task = AddTaskInStep(5, 6);
    task->put_origName(CComBSTR(L"Harbour"));
    task->put_fileSize(20 * 1024);
    task->put_currentSize(10 * 1024);
    task->put_costTime(500);
    CHoverTool3* tool = Report(Downloading()).GetHoverTool();
    ASSERT_TRUE(tool);
    NMHOVERTOOL record = {{tool->m_hWnd, 0, HTN_NEEDDATA}, RowOf(Downloading(), 5), tool};
    SendMessageW(Downloading()->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record));
    const wchar_t* want[] = {L"Harbour", L"20.0KB/S", L"00:00:00", L"00:00:00", nullptr};
    for (int i = 0; i < 4; ++i) {
        HoverToolRow* row = nullptr;
        ASSERT_EQ(S_OK, tool->GetRow(i, &row));
        EXPECT_EQ(std::wstring(want[i]), row->text) << i;
    }
    HoverToolRow* folder = nullptr;
    ASSERT_EQ(S_OK, tool->GetRow(4, &folder));
    EXPECT_EQ(m_data.path(), folder->text + folder->rest);
}

TEST_F(TaskListActions, ProgressBarsFillOnePixelPerPercent) {
    // Green pixels of the bar's first and last quarter (its middle holds the percentage text).
    const struct {
        long channel;
        LONGLONG current, size;
        int first, last;
    } rows[] = {{1, 0, 1000, 0, 0}, {2, 4, 1000, 0, 0}, {3, 500, 1000, 25, 0}, {4, 1000, 1000, 25, 25},
                {5, 1500, 1000, 0, 0}};
    for (const auto& r : rows) {
        CComPtr<IDownloadingTask> task = AddTaskInStep(r.channel, 7);
        task->put_currentSize(r.current);
        task->put_fileSize(r.size);
    }
    testing_support::Picture picture;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(Report(Downloading()).m_hWnd, &picture));
    auto green = [&](int y, int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x) {
            const DWORD c = picture.at(x, y);
            n += ((c >> 8) & 0xFF) > ((c >> 16) & 0xFF) + 60 ? 1 : 0;
        }
        return n;
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.channel);
        RECT cell = {};
        ASSERT_TRUE(Report(Downloading()).Model().GetItemRect(RowOf(Downloading(), r.channel), 3, &cell, 0));
        // The bar stands on the foot of the cell's upper half; the body starts after the
        // 6-pixel indent and the 4-pixel end.
        const int y = cell.top + (cell.bottom - cell.top) / 2 - 4, body = cell.left + 6 + 4;
        EXPECT_EQ(r.first, green(y, body, body + 25));
        EXPECT_EQ(r.last, green(y, body + 75, body + 100));
    }
}

}  // namespace
