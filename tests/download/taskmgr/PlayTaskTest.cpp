// Playing a task through the host's player: online for a downloading task, from disk for a
// finished one, the question when a finished file is gone; and the privilege check.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include "standins/host/PlayerStandin.h"

namespace {

// Hands tasks to the manager's PlayTask and compares, line by line, the calls that reach the
// player standin, so both the values and their order are fixed. Describe gives downloading and
// finished tasks the same values, which reappear in the expected lines. The player, the window and
// the dialog list record across calls, so a test with several cases clears what it reads before
// each one. This number is passed as the source and comes back as the first argument of Play.
constexpr long kSource = 5;

class PlayTask : public AddDownload {
protected:
    void SetUp() override {
        AddDownload::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the player would be installed on a half-built fixture.
        if (HasFatalFailure()) return;
        m_player = InstallPlayer();
        ASSERT_TRUE(m_player);
    }
    void TearDown() override {
        // Let go before the base fixture takes down what the player was registered with.
        m_player.Release();
        AddDownload::TearDown();
    }
    // A task with the values every play reads.
    template <class T>
    void Describe(T* task, long channelId, const std::wstring& path, long hjId) {
        // A template because the two task interfaces share these setters by name. The format is 1
        // and the selected format 2, so a mix-up of the two shows in the player's calls.
        task->put_channelId(channelId);
        task->put_catalogId(7);
        task->put_channelType(3);
        task->put_startMode(2);
        task->put_hjId(hjId);
        task->put_hjName(CComBSTR(L"Hj"));
        task->put_origName(CComBSTR(L"Show"));
        task->put_savePath(CComBSTR(path.c_str()));
        task->put_ft(1);
        task->put_selFt(2);
        task->put_vtp(4);
        task->put_openEpg(VARIANT_TRUE);
    }
    CComPtr<IDownloadingTask> Downloading(long channelId, long step, long hjId = 0) {
        CComObject<CDownloadingTask>* object = nullptr;
        // Not a fatal assertion, since those cannot be used in a function that returns a value.
        EXPECT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
        CComPtr<IDownloadingTask> task(object);
        task->put_taskType(1);
        Describe(task.p, channelId, m_data.File(L"d.MP4"), hjId);
        // Sets the state directly; no download is started, and the task is not put into a folder.
        task->put_curState(step);
        return task;
    }
    CComPtr<IFinishTask> Finished(long channelId, const std::wstring& path, long hjId = 0) {
        CComObject<CFinishTask>* object = nullptr;
        EXPECT_EQ(S_OK, CComObject<CFinishTask>::CreateInstance(&object));
        CComPtr<IFinishTask> task(object);
        task->put_taskType(2);
        Describe(task.p, channelId, path, hjId);
        EXPECT_EQ(S_OK, m_finished->AddTask(task));  // ReDownload reaches the manager through the folder
        return task;
    }

    // Held by the fixture so that its call list can be read even after a test unregisters the
    // service.
    CComPtr<CPlayerStandin> m_player;
};

using Lines = std::vector<std::wstring>;

// The item calls shared by single programmes and collection episodes. The collection id must stay
// first, as the test below replaces it by position.
const Lines kOnlineItem = {L"item.SetCollectionId 0", L"item.SetFlagWord -2147483648", L"item.SetProgrammeName Show",
                           L"item.SetSelectedFormat 2", L"item.SetFormat 1", L"item.SetVtp 4",
                           L"item.SetFirstBitFlag 1", L"item.SetProgrammeGuide 1", L"Play 5 0"};

TEST_F(PlayTask, ADownloadingTaskIsPlayedOnlineUnlessItFailed) {
    struct Case {
        const char* why;
        long step, hjId;
        HRESULT result;
        Lines calls;
    };
    // The channel ids in these lists, 1701 and 1702, follow from the order of the cases below;
    // moving a case means changing them.
    Lines collection = {L"info.BeginPlayItems", L"info.SetStartMode 2", L"info.SetCollectionMark -1",
                        L"info.SetCollectionName Hj", L"info.AddOnlineItem 7 1702 0 0"};
    for (const std::wstring& l : kOnlineItem) collection.push_back(l);
    // Five info lines come first, at 0 to 4, so 5 is the first item line, the collection id.
    collection[5] = L"item.SetCollectionId 9";
    Lines single = {L"info.BeginPlayItems", L"info.SetStartMode 2", L"info.AddOnlineItem 7 1701 0 0"};
    for (const std::wstring& l : kOnlineItem) single.push_back(l);
    const Case cases[] = {
        {"receiving", kTaskStepReceiving, 0, S_OK, single},
        {"a collection episode", kTaskStepPaused, 9, S_OK, collection},
        {"failed", kTaskStepFailed, 0, S_FALSE, {}},
    };
    // Raised before each use: the first case plays 1701, the second 1702.
    long channelId = 1700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        m_player->ClearCalls();
        const int created = PlayerLog().createPlayerCalls;
        EXPECT_EQ(c.result, m_mgr->PlayTask(Downloading(++channelId, c.step, c.hjId), kSource));
        EXPECT_EQ(c.calls, m_player->calls());
        // Holds for the failed task too: the player is made before the task is turned down, though
        // it receives no calls.
        EXPECT_EQ(created + 1, PlayerLog().createPlayerCalls) << "the player was not made first";
    }
}

TEST_F(PlayTask, AFinishedTaskIsPlayedFromItsFile) {
    const std::wstring path = m_data.File(L"done.MP4");
    // The file needs some content, because an empty one is treated as gone.
    ASSERT_TRUE(testing_support::WriteFileBytes(path, "video"));
    // 0 is a single programme, 9 an episode of a collection; the channel ids become 1711 and 1720.
    for (long hjId : {0L, 9L}) {
        SCOPED_TRACE(hjId);
        m_player->ClearCalls();
        const int refreshes = LocalListRefreshCount();
        EXPECT_EQ(S_OK, m_mgr->PlayTask(Finished(1711 + hjId, path, hjId), kSource));
        Lines expected = {L"info.BeginPlayItems", L"info.AddLocalItem " + path,
                          L"item.SetChannelId " + std::to_wstring(1711 + hjId), L"item.SetCatalogId 7",
                          L"item.SetStartMode 2", L"item.SetProgrammeName Show",
                          L"item.SetCollectionId " + std::to_wstring(hjId), L"item.SetFlagWord -2147483648",
                          L"item.SetFirstBitFlag 1", L"item.SetFormat 1", L"item.SetSelectedFormat 2",
                          L"item.SetVtp 4", L"item.SetPlayChannelId " + std::to_wstring(1711 + hjId),
                          L"item.SetMark -1", L"item.SetCollectionMark 0"};
        // The collection name is passed on only for an episode; the id is passed in both cases, as
        // 0 for a single programme.
        if (hjId > 0) expected.push_back(L"item.SetCollectionName Hj");
        // The formats are given a second time, now with the selected one first. Both rounds are
        // part of the expected sequence.
        for (const wchar_t* l : {L"item.SetSelectedFormat 2", L"item.SetFormat 1", L"item.SetVtp 4",
                                 L"item.SetProgrammeGuide 1", L"Play 5 0"})
            expected.push_back(l);
        EXPECT_EQ(expected, m_player->calls());
        EXPECT_EQ(refreshes + 1, LocalListRefreshCount()) << "the channel manager was not told";
    }
}

// Covers both ways a file can be gone, empty or missing, and both answers to the question.
TEST_F(PlayTask, AFinishedTaskWhoseFileIsGoneIsOfferedAgain) {
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);
    const std::wstring empty = m_data.File(L"empty.MP4");
    ASSERT_TRUE(testing_support::WriteFileBytes(empty, ""));
    struct Case {
        const char* why;
        std::wstring path;
        long answer;
        size_t offered;  // new-download dialogs opened
    };
    const Case cases[] = {
        {"an empty file, refused", empty, 0, 0},
        {"a missing file, accepted", m_data.File(L"gone.MP4"), 1, 1},
    };
    long channelId = 1720;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        m_player->ClearCalls();
        m_window->ClearCalls();
        DownloadMgrWndDialogs().clear();
        SetDownloadMgrWndAnswer(c.answer);
        // The result is S_OK whichever answer is given; what tells the cases apart is whether the
        // new-download script was called.
        EXPECT_EQ(S_OK, m_mgr->PlayTask(Finished(++channelId, c.path), kSource));
        // Fatal, because the next check reads the first dialog.
        ASSERT_EQ(1u, DownloadMgrWndDialogs().size());
        EXPECT_NE(std::wstring::npos, DownloadMgrWndDialogs()[0].text.find(L"对应文件已被删除或移动"));
        EXPECT_EQ(c.offered, m_window->CallsOf(kScriptAddDownloadTask).size());
        EXPECT_TRUE(m_player->calls().empty()) << "nothing plays";
    }
}

// Each refusal has its own cause, and the causes are added one after another, since the player's
// changes stay in force.
TEST_F(PlayTask, NothingPlaysWithoutAPlayerAPathOrATask) {
    // An object that is not a task gives S_OK, unlike the S_FALSE of a task that cannot be played.
    EXPECT_EQ(S_OK, m_mgr->PlayTask(static_cast<IDispatch*>(m_window.p), kSource)) << "not a task";
    CComPtr<IDownloadingTask> pathless = Downloading(1731, kTaskStepPaused);
    // Takes back the path that Describe filled in.
    pathless->put_savePath(nullptr);
    EXPECT_EQ(S_FALSE, m_mgr->PlayTask(pathless, kSource));
    m_player->SetPlayingItem(false, false);
    EXPECT_EQ(S_FALSE, m_mgr->PlayTask(Downloading(1732, kTaskStepPaused), kSource)) << "no play information";
    EXPECT_TRUE(m_player->calls().empty());
    // Last, as there is no player for any call after this.
    ASSERT_EQ(S_OK, UnregisterStandin(kPlayerServiceName));
    EXPECT_EQ(S_FALSE, m_mgr->PlayTask(Downloading(1733, kTaskStepPaused), kSource)) << "no player";
}

TEST_F(PlayTask, APrivilegeIsEnoughOnlyForADownloadingTaskThatHasIt) {
    // With no privilege granted, the answers below depend on the tasks alone.
    m_window->SetVipGranted(false);
    CComPtr<IDownloadingTask> vip = Downloading(1741, kTaskStepPaused);
    vip->put_channelType(1);
    CComPtr<IDownloadingTask> plain = Downloading(1742, kTaskStepPaused);
    // Describe set 3 and 2 for these two values, so both have to be overridden to get a task that
    // needs no privilege.
    plain->put_channelType(0);
    plain->put_selFt(-1);
    EXPECT_EQ(S_FALSE, m_mgr->IsPrivilegeEnough(vip));
    EXPECT_EQ(S_OK, m_mgr->IsPrivilegeEnough(plain));
    CComPtr<IFinishTask> finished = Finished(1743, m_data.File(L"f.MP4"));
    // The same two values as the plain downloading task, so the different answer comes from the
    // kind of task.
    finished->put_channelType(0);
    finished->put_selFt(-1);
    EXPECT_EQ(S_FALSE, m_mgr->IsPrivilegeEnough(finished));
    EXPECT_EQ(S_FALSE, m_mgr->IsPrivilegeEnough(nullptr));
}

}  // namespace
