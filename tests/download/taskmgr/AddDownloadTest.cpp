// Downloads added through IDownloadMgr as the host adds them: the duplicate questions, the
// new-download dialog and the download information in either order, download slots,
// completion, restore at start, privilege checks and the default save path.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include "download/SqliteDb.h"

namespace {

struct DuplicateCase {
    const char* name;
    bool finishedToo;
    long firstAnswer;   // the downloading question (main window)
    long secondAnswer;  // the finished question (download window)
    HRESULT expected;
    size_t questions;
    bool removed;       // the old tasks are gone
};

TEST_F(AddDownload, DuplicateQuestionsRemoveNothingUntilEveryAnswerIsYes) {
    const DuplicateCase cases[] = {
        {"downloading, refused", false, 0, 1, S_FALSE, 1, false},
        {"downloading and finished, second refused", true, 1, 0, S_FALSE, 2, false},
        {"downloading and finished, both agreed", true, 1, 1, S_OK, 2, true},
        {"downloading, agreed", false, 1, 0, S_OK, 1, true},
    };
    SetPlayerHoldAnswers(true);
    long channelId = 600;
    for (const DuplicateCase& dc : cases) {
        SCOPED_TRACE(dc.name);
        const CatalogueChannel c = Channel(++channelId, L"small.bin");
        CComPtr<IDownloadingTask> running = AddTask(c);
        ASSERT_EQ(S_OK, running->BeginDownload());
        ASSERT_EQ(kTaskStepBegun, Step(running));
        if (dc.finishedToo) AddFinished(c);
        m_window->ClearCalls();
        DownloadMgrWndDialogs().clear();
        m_window->SetDialogResult(kTipDialog, dc.firstAnswer);
        SetDownloadMgrWndAnswer(dc.secondAnswer);
        const int opened = NewDownloadLog().opened, answered = NewDownloadLog().answered;

        // Another catalogue id: the channel alone makes the duplicate.
        EXPECT_EQ(dc.expected, m_mgr->downloadChannel(c.channelId, c.catalogId + 5, CComBSTR(c.name.c_str()), 0,
                                                      nullptr));
        EXPECT_EQ(dc.questions, Questions());
        EXPECT_EQ(!dc.removed, Downloading(c.channelId) != nullptr);
        if (!dc.removed) {
            EXPECT_EQ(kTaskStepBegun, Step(running)) << "the running task was touched";
            EXPECT_EQ(S_OK, m_mgr->GetVideoDownloadState(VARIANT_TRUE, c.channelId, c.catalogId));
        }
        EXPECT_EQ(opened + (dc.removed ? 1 : 0), NewDownloadLog().opened) << "new-download dialog";
        if (dc.finishedToo) {
            // The finished task stays until the dialog's confirmation made the new download.
            CComPtr<ITask> finished;
            EXPECT_EQ(S_OK, m_finished->GetItemByChannelId(c.channelId, &finished));
            if (dc.removed) {
                ASSERT_TRUE(PumpUntil([&] { return NewDownloadLog().answered == answered + 1; }));
                finished.Release();
                EXPECT_EQ(S_FALSE, m_finished->GetItemByChannelId(c.channelId, &finished));
                EXPECT_TRUE(Downloading(c.channelId));
                m_mgr->RemoveTaskByChannelId(c.channelId, VARIANT_FALSE);  // its download slot is for the next case
            }
        }
    }
}

struct OrderCase {
    const char* name;
    bool informationFirst;
};

TEST_F(AddDownload, InformationAndConfirmationInEitherOrderDownloadTheFile) {
    const OrderCase cases[] = {{"information first", true}, {"confirmation first", false}};
    long channelId = 620;
    for (const OrderCase& oc : cases) {
        SCOPED_TRACE(oc.name);
        const CatalogueChannel c = Channel(++channelId, L"medium.bin");
        SetPlayerHoldAnswers(true);
        SetNewDownloadHold(true);
        NewDownloadAnswer answer;
        answer.folder = m_data.path();
        SetNewDownloadAnswer(answer);
        ASSERT_EQ(S_OK, m_mgr->downloadChannel(c.channelId, c.catalogId, CComBSTR(c.name.c_str()), 0, nullptr));
        ASSERT_FALSE(Downloading(c.channelId)) << "a task before the dialog answered";

        if (oc.informationFirst) {
            ASSERT_EQ(1, PlayerDeliverHeld());  // the answer comes on the next pump
            CComPtr<IDispatch> option;
            EXPECT_TRUE(PumpUntil([&] {
                option.Release();
                return m_mgr->GetTaskPlayInfo(c.channelId, &option) == S_OK && option;
            })) << "the information was not kept for the dialog";
            ASSERT_EQ(1, NewDownloadDeliverHeld());
            CComPtr<IDownloadingTask> task = Downloading(c.channelId);
            ASSERT_TRUE(task);
            EXPECT_TRUE(TaskStepIsRunning(Step(task))) << "the task did not start with its information: " << Step(task);
        } else {
            ASSERT_EQ(1, NewDownloadDeliverHeld());
            CComPtr<IDownloadingTask> task = Downloading(c.channelId);
            ASSERT_TRUE(task) << "the confirmation made no task";
            CComPtr<IDispatch> option;
            task->get_PlayOption(&option);
            EXPECT_FALSE(option);
            ASSERT_EQ(1, PlayerDeliverHeld());
        }
        EXPECT_EQ(S_FALSE, m_mgr->GetTaskPlayInfo(c.channelId, nullptr)) << "the record outlived the task";
        ASSERT_TRUE(WaitForFinish(c.channelId));
        ExpectSameBytes(kyvod_test::LoopbackFile(L"medium.bin"), m_data.File(c.name + L".MP4"));
    }
}

TEST_F(AddDownload, ACancelledDialogLeavesNothingBehind) {
    const CatalogueChannel c = Channel(630, L"small.bin");
    NewDownloadAnswer answer;
    answer.confirm = false;
    SetNewDownloadAnswer(answer);
    ASSERT_EQ(S_OK, m_mgr->downloadChannel(c.channelId, c.catalogId, CComBSTR(c.name.c_str()), 0, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return NewDownloadLog().answered == 1; }));
    kyvod_test::PumpPending();
    EXPECT_EQ(S_FALSE, m_mgr->GetTaskPlayInfo(c.channelId, nullptr));
    EXPECT_EQ(0, Length(m_downloading));
    EXPECT_EQ(S_FALSE, m_mgr->GetVideoDownloadState(VARIANT_TRUE, c.channelId, c.catalogId));
}

struct UpLimitCase {
    const char* name;
    DWORD type;    // REG_NONE: value missing
    DWORD value;
    long expected;
};

TEST_F(AddDownload, ASavePathWithoutRoomForTheWorkingFilesIsRefused) {
    // "<save path>.kyd.cfg" must fit 259 characters: save paths stop at 251.
    const auto pathOf = [&](size_t length) {
        std::wstring path = m_data.path() + L"\\";
        path += std::wstring(length - path.size() - 4, L'n');
        return path + L".MP4";
    };
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);  // the test answers for the dialog
    const struct {
        size_t length;
        bool made;
    } cases[] = {{251, true}, {252, false}, {259, false}};
    long channelId = 640;
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.length);
        const CatalogueChannel c = Channel(++channelId, L"small.bin");
        ASSERT_EQ(S_OK, m_mgr->downloadChannel(c.channelId, c.catalogId, CComBSTR(c.name.c_str()), 0, nullptr));
        EXPECT_EQ(pc.made ? S_OK : E_INVALIDARG, m_mgr->newDownloadCallBack(c.channelId, VARIANT_TRUE,
                                                                            CComBSTR(pathOf(pc.length).c_str()), -1,
                                                                            VARIANT_FALSE));
        EXPECT_EQ(pc.made, Downloading(c.channelId) != nullptr) << "the new-download dialog's path";

        const CatalogueChannel e = Channel(++channelId, L"small.bin");
        const size_t questions = Questions();
        CComPtr<IDownloadingTask> made;
        EXPECT_EQ(pc.made ? S_OK : HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE),
                  m_mgr->downloadChannel2(PreparedEpisode(e, pathOf(pc.length)), &made));
        EXPECT_EQ(pc.made, made != nullptr) << "a prepared task's path";
        EXPECT_EQ(questions, Questions());
    }
}

TEST_F(AddDownload, TheLimitOfParallelDownloadsFollowsUplimit) {
    const UpLimitCase cases[] = {
        {"0", REG_DWORD, 0, 1},          {"2", REG_DWORD, 2, 2},          {"7", REG_DWORD, 7, 5},
        {"largest", REG_DWORD, 0xFFFFFFFF, 5}, {"missing", REG_NONE, 0, 3}, {"a string", REG_SZ, 0, 3},
    };
    for (const UpLimitCase& uc : cases) {
        SCOPED_TRACE(uc.name);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"UPLIMIT");
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, KEY_WRITE, &key));
        if (uc.type == REG_DWORD)
            RegSetValueExW(key, L"UPLIMIT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&uc.value), sizeof(DWORD));
        if (uc.type == REG_SZ) RegSetValueExW(key, L"UPLIMIT", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"2"), 4);
        RegCloseKey(key);
        long max = 0;
        EXPECT_EQ(S_OK, m_mgr->GetMaxDownloader(&max));
        EXPECT_EQ(uc.expected, max);
    }
    EXPECT_EQ(E_INVALIDARG, m_mgr->GetMaxDownloader(nullptr));
}

TEST_F(AddDownload, TheLimitSetIsTheLimitUsed) {
    SetUpLimit(2);
    SetPlayerHoldAnswers(true);
    long max = 0;
    ASSERT_EQ(S_OK, m_mgr->GetMaxDownloader(&max));
    ASSERT_EQ(2, max);
    EXPECT_EQ(S_FALSE, m_mgr->setMaxDownloader(4));
    std::vector<CComPtr<IDownloadingTask>> tasks;
    for (long id = 641; id <= 645; ++id) tasks.push_back(AddTask(Channel(id, L"small.bin")));
    for (auto& t : tasks) ASSERT_EQ(S_OK, t->BeginDownload());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kTaskStepBegun, Step(tasks[i])) << i;
    EXPECT_EQ(kTaskStepWaiting, Step(tasks[4]));
    EXPECT_EQ(S_OK, m_mgr->GetMaxDownloader(&max));
    EXPECT_EQ(4, max);
    for (long bad : {0L, 6L, 4L}) EXPECT_EQ(S_FALSE, m_mgr->setMaxDownloader(bad)) << bad;
    EXPECT_EQ(S_OK, m_mgr->GetMaxDownloader(&max));
    EXPECT_EQ(4, max);
}

TEST_F(AddDownload, ACompletionBeginsTheWaitingTaskAndTellsTheChannelManager) {
    SetUpLimit(1);
    Listen(1);
    const CatalogueChannel first = Channel(651, L"small.bin"), second = Channel(652, L"small.bin");
    CComPtr<IDownloadingTask> a = AddTask(first), b = AddTask(second);
    ASSERT_EQ(S_OK, a->BeginDownload());
    ASSERT_EQ(S_OK, b->BeginDownload());
    ASSERT_EQ(kTaskStepWaiting, Step(b));
    ASSERT_TRUE(WaitForFinish(first.channelId));
    EXPECT_NE(kTaskStepWaiting, Step(b)) << "the completion did not begin the waiting task";
    ASSERT_TRUE(WaitForFinish(second.channelId));
    EXPECT_EQ(2, LocalListRefreshCount());
    const std::vector<long> codes = Codes(1, first.channelId);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(std::vector<long>({1, 2}), std::vector<long>(codes.end() - 2, codes.end()));
    ExpectSameBytes(kyvod_test::LoopbackFile(L"small.bin"), SavePath(second));
}

TEST_F(AddDownload, AFinishedRowThatCannotBeStoredKeepsTheDownloadingRow) {
    const CatalogueChannel c = Channel(661, L"small.bin");
    CComPtr<IDownloadingTask> task = AddTask(c);
    {
        SqliteDb db;
        ASSERT_TRUE(db.Open(Utf8(StorePath()).c_str()));
        ASSERT_TRUE(db.Exec(nullptr, "CREATE TRIGGER refuse_finished BEFORE INSERT ON TaskInfo "
                                     "WHEN NEW.IsCompleted <> 0 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    ASSERT_EQ(S_OK, task->BeginDownload());
    ASSERT_TRUE(PumpUntil([&] { return Step(task) == kTaskStepFailed; }, kDownloadTimeoutMs));
    EXPECT_EQ(0, Length(m_finished));
    EXPECT_EQ(S_OK, m_mgr->GetVideoDownloadState(VARIANT_TRUE, c.channelId, c.catalogId))
        << "the download lost its record";
    EXPECT_TRUE(testing_support::FileExists(SavePath(c)));
    // The task stays where it was: shown in the downloading folder and known as downloading.
    EXPECT_EQ(task.p, Downloading(c.channelId).p) << "the programme left every list";
    m_window->SetDialogResult(kTipDialog, 0);
    m_window->ClearCalls();
    EXPECT_EQ(S_FALSE, m_mgr->downloadChannel(c.channelId, c.catalogId, CComBSTR(c.name.c_str()), 0, nullptr));
    EXPECT_EQ(1u, m_window->DialogsShown().size()) << "no question about the channel still downloading";
}

struct RestoreCase {
    int downState;
    long step;
};

TEST_F(AddDownload, RestoreMapsEveryStoredStepAndKeepsTaskIdOrder) {
    const RestoreCase cases[] = {{0, 7}, {1, 7}, {2, 8}, {3, 9}, {4, 7}, {7, 8}, {-1, 8}};
    {
        TaskInfoStore store;
        ASSERT_TRUE(store.Open(StorePath()));
        int id = 10;
        for (const RestoreCase& rc : cases) {
            TaskInfoRecord r;
            r.TaskId = ++id;
            r.ChannelId = 700 + rc.downState + 1;  // 700 to 708
            r.CatalogId = 1;
            r.DownState = rc.downState;
            r.Size = 5000000000LL;
            r.CompSize = 1234;
            r.DownDir = L"C:\\x\\" + std::to_wstring(r.ChannelId) + L".mp4";
            r.IntField5 = 1;
            r.IntField8 = 1;
            ASSERT_TRUE(store.Insert(r));
        }
        for (int taskId : {5, 2}) {
            TaskInfoRecord r;
            r.TaskId = taskId;
            r.ChannelId = 800 + taskId;
            r.IsCompleted = taskId == 5 ? 2 : 1;
            r.CompTime = L"done";
            ASSERT_TRUE(store.Insert(r));
        }
        TaskInfoRecord zero;
        zero.TaskId = 40;
        zero.ChannelId = 0;
        ASSERT_TRUE(store.Insert(zero));
    }
    NewManager();
    ASSERT_EQ(static_cast<long>(std::size(cases)), Length(m_downloading)) << "channel 0 was added";
    for (long i = 0; i < Length(m_downloading); ++i) {
        CComPtr<ITask> item;
        ASSERT_EQ(S_OK, m_downloading->get_item(i, &item));
        CComQIPtr<IDownloadingTask> task(item);
        long channelId = 0, selFt = 0, taskId = 0;
        task->get_channelId(&channelId);
        task->get_selFt(&selFt);
        task->get_taskIdInDb(&taskId);
        const RestoreCase& rc = cases[i];
        SCOPED_TRACE(testing::Message() << "DownState " << rc.downState);
        EXPECT_EQ(700 + rc.downState + 1, channelId) << "order";
        EXPECT_EQ(rc.step, Step(task));
        EXPECT_EQ(rc.step, PreStep(task));
        LONGLONG size = 0, current = 0;
        task->get_fileSize(&size);
        task->get_currentSize(&current);
        EXPECT_EQ(5000000000LL, size);
        EXPECT_EQ(1234, current);
        EXPECT_EQ(1, selFt);
        VARIANT_BOOL epg = VARIANT_FALSE;
        task->get_openEpg(&epg);
        EXPECT_EQ(VARIANT_TRUE, epg);
    }
    ASSERT_EQ(2, Length(m_finished));
    long firstId = 0, secondId = 0;
    CComPtr<ITask> f0, f1;
    m_finished->get_item(0, &f0);
    m_finished->get_item(1, &f1);
    f0->get_taskIdInDb(&firstId);
    f1->get_taskIdInDb(&secondId);
    EXPECT_EQ(2, firstId);
    EXPECT_EQ(5, secondId);
    // A restored task downloads again.
    SetPlayerHoldAnswers(true);
    CComPtr<IDownloadingTask> first = Downloading(701);
    ASSERT_TRUE(first);
    EXPECT_EQ(S_OK, first->BeginDownload());
    EXPECT_EQ(kTaskStepBegun, Step(first)) << "a restored task does not begin";
    // The restored channels count as duplicates; nothing was written while restoring.
    m_window->SetDialogResult(kTipDialog, 0);
    EXPECT_EQ(S_FALSE, m_mgr->downloadChannel(701, 1, CComBSTR(L"again"), 0, nullptr));
    EXPECT_EQ(S_FALSE, m_mgr->downloadChannel(802, 9, CComBSTR(L"again"), 0, nullptr));
    EXPECT_EQ(S_OK, m_mgr->GetVideoDownloadState(VARIANT_TRUE, 701, 1));
}

struct PrivilegeCase {
    const char* name;
    long channelType, ft, selFt;
    bool vip;
    bool granted;   // what the VIP flow answers
    bool expected;
    size_t flows;   // VasVip calls
};

TEST_F(AddDownload, ThePrivilegeRuleAsksForTheVipFlowOnlyWhenRightsAreMissing) {
    const PrivilegeCase cases[] = {
        {"vip channel, vip user", 1, 0, -1, true, false, true, 0},
        {"vip channel, flow grants", 1, 0, -1, false, true, true, 1},
        {"vip channel, flow refuses", 1, 0, -1, false, false, false, 1},
        {"super HD selected", 0, 1, 2, false, false, false, 1},
        {"super HD by channel type", 2, 0, 1, false, true, true, 1},
        {"channel type 2 with a definition", 2, 1, 1, false, false, true, 0},
        {"plain", 0, 0, -1, false, false, true, 0},
    };
    CComPtr<CPassportStandin> passport = InstallPassport();
    ASSERT_TRUE(passport);
    for (const PrivilegeCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        passport->SetLoggedIn(true);
        passport->SetVip(pc.vip);
        NewManager();
        m_window->SetVipGranted(pc.granted);
        m_window->ClearCalls();
        CComObject<CDownloadingTask>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
        CComPtr<IDownloadingTask> task(object);
        task->put_channelId(671);
        task->put_channelType(pc.channelType);
        task->put_ft(pc.ft);
        task->put_selFt(pc.selFt);
        EXPECT_EQ(pc.expected, m_impl->CheckTaskPrivilege(task));
        const auto flows = m_window->CallsOf(L"VasVip");
        ASSERT_EQ(pc.flows, flows.size());
        if (!flows.empty()) {
            EXPECT_EQ(L"VipPrivilegeFlow.xml", flows[0]->ArgText(0));
            EXPECT_EQ(L"{parm1:'download',parm2:671,parm3:3}", flows[0]->ArgText(2));
        }
    }
    // Locked, the flow is offered once until the next lockVasDlg.
    m_window->SetVipGranted(false);
    m_window->ClearCalls();
    CComObject<CDownloadingTask>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
    CComPtr<IDownloadingTask> task(object);
    task->put_channelType(1);
    m_mgr->lockVasDlg(VARIANT_TRUE);
    EXPECT_FALSE(m_impl->CheckTaskPrivilege(task));
    EXPECT_FALSE(m_impl->CheckTaskPrivilege(task));
    EXPECT_EQ(1u, m_window->CallsOf(L"VasVip").size());
    m_mgr->lockVasDlg(VARIANT_TRUE);
    EXPECT_FALSE(m_impl->CheckTaskPrivilege(task));
    EXPECT_EQ(2u, m_window->CallsOf(L"VasVip").size());
}

TEST_F(AddDownload, AWaitingTaskRefusedByThePrivilegeCheckDoesNotHoldUpTheOthers) {
    SetUpLimit(1);
    SetPlayerHoldAnswers(true);
    m_window->SetVipGranted(false);
    CComPtr<IDownloadingTask> running = AddTask(Channel(681, L"small.bin"));
    CComPtr<IDownloadingTask> vip = AddTask(Channel(682, L"small.bin"));
    CComPtr<IDownloadingTask> plain = AddTask(Channel(683, L"small.bin"));
    vip->put_channelType(1);
    ASSERT_EQ(S_OK, running->BeginDownload());
    ASSERT_EQ(S_OK, plain->BeginDownload());
    ASSERT_EQ(kTaskStepWaiting, Step(plain));
    vip->put_curState(kTaskStepWaiting);  // waiting ahead of it, as after a lowered limit
    running->SetDownloadingStep(kTaskStepFailed);
    EXPECT_EQ(kTaskStepWaiting, Step(vip));
    EXPECT_EQ(kTaskStepBegun, Step(plain)) << "the refused task kept the free slot from the next one";
}

struct FolderCase {
    VARIANT_BOOL createdFolder;
    const wchar_t* expected;
};

TEST_F(AddDownload, TheConfirmedFolderBecomesTheDefaultSavePath) {
    const FolderCase cases[] = {{VARIANT_FALSE, L"\\Video\\Show"}, {VARIANT_TRUE, L"\\Video"}};
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);
    long channelId = 690;
    for (const FolderCase& fc : cases) {
        SCOPED_TRACE(fc.expected);
        ++channelId;
        Channel(channelId, L"small.bin");
        ASSERT_EQ(S_OK, m_mgr->downloadChannel(channelId, 7, CComBSTR(L"Ep1"), 0, nullptr));
        const std::wstring path = m_data.path() + L"\\Video\\Show\\Ep1.mp4";
        EXPECT_EQ(S_OK, m_mgr->newDownloadCallBack(channelId, VARIANT_TRUE, CComBSTR(path.c_str()), 1,
                                                   fc.createdFolder));
        CComBSTR stored;
        ASSERT_EQ(S_OK, m_mgr->GetDownloadDefaultSavePath(&stored));
        EXPECT_EQ(m_data.path() + fc.expected, std::wstring(stored, stored.Length()));
        CComPtr<IDownloadingTask> task = Downloading(channelId);
        ASSERT_TRUE(task);
        CComBSTR user;
        task->get_userName(&user);
        EXPECT_EQ(std::wstring(L"Ep1.mp4"), std::wstring(user, user.Length()));
    }
    EXPECT_EQ(S_OK, m_mgr->newDownloadCallBack(999, VARIANT_TRUE, CComBSTR(L"C:\\a.mp4"), 1, VARIANT_FALSE))
        << "an answer without a request";
}

TEST_F(AddDownload, TheDefaultSavePathIsChosenOnceAndStoredAsSet) {
    SetDiskRoots(m_data.path().c_str());
    CComBSTR first;
    ASSERT_EQ(S_OK, m_mgr->GetDownloadDefaultSavePath(&first));
    const std::wstring chosen(first, first.Length());
    EXPECT_NE(std::wstring::npos, chosen.find(L"KyDownload")) << chosen;
    wchar_t stored[MAX_PATH] = {};
    DWORD size = sizeof(stored);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path", RRF_RT_REG_SZ, nullptr, stored,
                                          &size));
    EXPECT_EQ(chosen, stored);

    EXPECT_EQ(E_INVALIDARG, m_mgr->setDefaultSavePath(CComBSTR((m_data.path() + L"\\missing").c_str())));
    EXPECT_EQ(E_INVALIDARG, m_mgr->setDefaultSavePath(nullptr));
    ASSERT_EQ(S_OK, m_mgr->setDefaultSavePath(CComBSTR(m_data.path().c_str())));
    CComBSTR now;
    ASSERT_EQ(S_OK, m_mgr->GetDownloadDefaultSavePath(&now));
    EXPECT_EQ(m_data.path(), std::wstring(now, now.Length()));
    EXPECT_EQ(E_POINTER, m_mgr->GetDownloadDefaultSavePath(nullptr));
}

struct LinkCase {
    const wchar_t* url;
    VARIANT_BOOL expected;
};

TEST_F(AddDownload, DownloadLinksAreAskedOfTheChannelManagerFactory) {
    const LinkCase cases[] = {
        {L"vyro://download/123", VARIANT_TRUE}, {L"vyro://play/123", VARIANT_FALSE}, {L"http://x/", VARIANT_FALSE}};
    for (const LinkCase& lc : cases) {
        VARIANT_BOOL answer = 7;
        EXPECT_EQ(S_OK, m_mgr->IsDownloadUrl(CComBSTR(lc.url), &answer));
        EXPECT_EQ(lc.expected, answer) << lc.url;
    }
    EXPECT_EQ(E_POINTER, m_mgr->IsDownloadUrl(CComBSTR(L"vyro://download/1"), nullptr));
    EXPECT_EQ(E_POINTER, m_mgr->hasDownloadingTasks(nullptr));
}

TEST_F(AddDownload, FileValidity) {
    const std::wstring empty = m_data.File(L"empty.bin"), full = m_data.File(L"full.bin");
    ASSERT_TRUE(testing_support::WriteFileBytes(empty, ""));
    ASSERT_TRUE(testing_support::WriteFileBytes(full, "x"));
    EXPECT_FALSE(IsDownloadFileValid(empty));
    EXPECT_TRUE(IsDownloadFileValid(full));
    EXPECT_FALSE(IsDownloadFileValid(m_data.File(L"none.bin")));
    platform::UniqueFile held(CreateFileW(empty.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_TRUE(IsDownloadFileValid(empty)) << "a file another holder keeps open";
}

struct DialogArgsCase {
    const char* name;
    bool extended;
    long channelType, ft, selFt, vtp;
    const wchar_t* hjIdText;
    const wchar_t* hjName;
    long arg1;            // collection id
    const wchar_t* arg2;  // collection folder name
    VARIANT_BOOL arg8;
    const wchar_t* arg9;  // as text
    long arg10, arg11;
};

TEST_F(AddDownload, TheNewDownloadDialogIsOpenedWithTheCallersChoices) {
    const DialogArgsCase cases[] = {
        {"plain, VIP and super HD type", false, 3, 0, 0, 0, nullptr, nullptr, 0, L"", VARIANT_TRUE, L"2", 0, -1},
        {"plain, type 0", false, 0, 0, 0, 0, nullptr, nullptr, 0, L"", VARIANT_FALSE, L"0", 0, -1},
        {"extended, no definition", true, 0, 0, 3, 7, L"123", L"My: Show", 123, L"My_ Show", VARIANT_FALSE, L"7", 0, -1},
        {"extended, definition", true, 1, 2, 3, 0, L"", L"", 0, L"", VARIANT_TRUE, L"0", 2, 3},
    };
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);
    long channelId = 710;
    for (const DialogArgsCase& dc : cases) {
        SCOPED_TRACE(dc.name);
        ++channelId;
        m_window->ClearCalls();
        const HRESULT hr = dc.extended
            ? m_mgr->downloadChannelEx(channelId, 1, CComBSTR(L"Name"), dc.channelType, CComBSTR(dc.hjName), dc.ft,
                                       dc.selFt, dc.vtp, CComBSTR(dc.hjIdText), CComBSTR(L"0"))
            : m_mgr->downloadChannel(channelId, 1, CComBSTR(L"Name"), dc.channelType, nullptr);
        ASSERT_EQ(S_OK, hr);
        const auto calls = m_window->CallsOf(L"AddDwonloadTask");
        ASSERT_EQ(1u, calls.size());
        const MainWindowCall& call = *calls[0];
        ASSERT_EQ(11u, call.args.size());
        CComVariant a1(call.args[0]), a8(call.args[7]), a9(call.args[8]), a10(call.args[9]), a11(call.args[10]);
        a1.ChangeType(VT_I4);
        a9.ChangeType(VT_BSTR);
        a10.ChangeType(VT_I4);
        a11.ChangeType(VT_I4);
        EXPECT_EQ(dc.arg1, a1.lVal);
        EXPECT_EQ(dc.arg2, call.ArgText(1));
        EXPECT_EQ(L"Name", call.ArgText(2));
        EXPECT_EQ(std::to_wstring(channelId), call.ArgText(5));
        EXPECT_EQ(L".MP4", call.ArgText(6));
        EXPECT_EQ(VT_BOOL, a8.vt);
        EXPECT_EQ(dc.arg8, a8.boolVal);
        EXPECT_EQ(std::wstring(dc.arg9), std::wstring(a9.bstrVal ? a9.bstrVal : L""));
        EXPECT_EQ(dc.arg10, a10.lVal);
        EXPECT_EQ(dc.arg11, a11.lVal);
    }
}

TEST_F(AddDownload, ALogoutPausesTheTasksThatNeedVipAndBeginsAsManyWaitingOnes) {
    CComPtr<CPassportStandin> passport = InstallPassport();
    ASSERT_TRUE(passport);
    passport->SetLoggedIn(true);
    passport->SetVip(true);
    NewManager();
    SetUpLimit(2);
    SetPlayerHoldAnswers(true);
    CComPtr<IDownloadingTask> vip1 = AddTask(Channel(721, L"small.bin")), vip2 = AddTask(Channel(722, L"small.bin"));
    CComPtr<IDownloadingTask> plain = AddTask(Channel(723, L"small.bin"));
    vip1->put_channelType(1);
    vip2->put_channelType(1);
    for (auto* t : {vip1.p, vip2.p, plain.p}) ASSERT_EQ(S_OK, t->BeginDownload());
    ASSERT_EQ(kTaskStepBegun, Step(vip2));
    ASSERT_EQ(kTaskStepWaiting, Step(plain));
    // Still logged in, no longer a VIP.
    passport->SetVip(false);
    m_impl->OnPassportLogin(VARIANT_TRUE);
    EXPECT_EQ(kTaskStepPaused, Step(vip1));
    EXPECT_EQ(kTaskStepPaused, Step(vip2));
    EXPECT_EQ(kTaskStepBegun, Step(plain)) << "the freed slot was not used";
}

TEST_F(AddDownload, AHostKilledMidDownloadRestoresAndCompletesEveryTask) {
    const std::wstring marker = m_data.File(L"running");
    const std::wstring exe = testing_support::ExeDir() + L"\\downloadmgr-host.exe";
    std::wstring line = L"\"" + exe + L"\" \"" + m_data.path() + L"\" " + std::to_wstring(kyvod_test::LoopbackPort()) +
                        L" \"" + marker + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    const DWORD start = GetTickCount();
    bool ready = false;
    while (!ready && GetTickCount() - start < kDownloadTimeoutMs) {
        ready = testing_support::FileExists(marker);
        if (!ready && WaitForSingleObject(pi.hProcess, 50) != WAIT_TIMEOUT) break;  // the host ended by itself
    }
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(ready) << "the host did not get its downloads going";

    NewManager();
    struct Expected {
        long channelId;
        const wchar_t* name;
        const wchar_t* source;
    };
    const Expected expected[] = {{901, L"First", L"medium.bin"}, {902, L"Second", L"medium.bin"},
                                 {903, L"Third", L"small.bin"}};
    std::vector<CComPtr<IDownloadingTask>> restored;
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << e.channelId);
        CComPtr<IDownloadingTask> task = Downloading(e.channelId);
        if (!task) {  // the small one may have finished before the kill
            CComPtr<ITask> done;
            EXPECT_EQ(S_OK, m_finished->GetItemByChannelId(e.channelId, &done)) << "the task is lost";
            continue;
        }
        EXPECT_EQ(kTaskStepPaused, Step(task));
        LONGLONG current = 0, total = 0;
        task->get_currentSize(&current);
        task->get_fileSize(&total);
        EXPECT_GT(current, 0) << "the partial size was lost";
        EXPECT_LT(current, total);
        CComBSTR path;
        task->get_savePath(&path);
        EXPECT_GE(kyvod_test::FileSize(std::wstring(path, path.Length()) + L".kyd"), current)
            << "the row claims more than the working file holds";
        restored.push_back(task);
    }
    ASSERT_GE(restored.size(), 2u);
    for (const Expected& e : expected) Channel(e.channelId, e.source);  // the player side knows them here too
    for (auto& task : restored) ASSERT_EQ(S_OK, task->BeginDownload());
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << e.channelId);
        ASSERT_TRUE(WaitForFinish(e.channelId));
        ExpectSameBytes(kyvod_test::LoopbackFile(e.source), m_data.path() + L"\\Downloads\\" + e.name + L".MP4");
    }
}

TEST_F(AddDownload, TheNewDownloadDialogHearsOfTheInformationAndClosesForADuplicate) {
    const CatalogueChannel c = Channel(731, L"small.bin");
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);
    ASSERT_EQ(S_OK, m_mgr->downloadChannel(c.channelId, c.catalogId, CComBSTR(c.name.c_str()), 0, nullptr));
    ASSERT_EQ(1, PlayerDeliverHeld());
    ASSERT_TRUE(PumpUntil([&] { return !m_window->CallsOf(L"OnDragDownloadTask").empty(); }))
        << "the dialog was not told that the information arrived";
    const MainWindowCall& update = *m_window->CallsOf(L"OnDragDownloadTask")[0];
    ASSERT_EQ(2u, update.args.size());
    EXPECT_EQ(L"0.000000", update.ArgText(0));
    EXPECT_EQ(std::to_wstring(c.channelId), update.ArgText(1));

    // The programme is queued meanwhile: the dialog for it is closed.
    AddTask(c);
    PreDownloadInfo again;
    again.channelId = c.channelId;
    again.catalogId = c.catalogId;
    EXPECT_FALSE(m_impl->InsertPreDownloadRecord(&again));
    EXPECT_EQ(1, NewDownloadLog().closed);
    ASSERT_FALSE(DownloadMgrWndDialogs().empty());
    EXPECT_EQ(L"该节目已在下载队列中!;delfile=0", DownloadMgrWndDialogs().back().text);
}

}  // namespace
