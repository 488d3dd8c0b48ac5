// Collections: episodes entering the collection folder (AddHjTask, AddHjTask2, play links)
// and the batch download dialog over them.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

namespace {

// Used both as the key under which a dialog handler is installed and as the name expected in the
// recorded window and script calls, so the two have to stay the same string.
constexpr wchar_t kBatchDialog[] = L"BatchDownload.xml";

// A null BSTR becomes an empty string, so a getter that leaves its output unset reads as "" in a
// comparison. Passing the length keeps characters after an embedded null.
std::wstring Text(const CComBSTR& s) { return s ? std::wstring(s, s.Length()) : std::wstring(); }

// Adds a logged-in passport to the download fixture, plus helpers that look episodes up through
// the manager's public interfaces. The helpers fetch the collection folder anew on each call,
// because it may not exist until something has been added.
class Collections : public AddDownload {
protected:
    void SetUp() override {
        AddDownload::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the passport would be installed on a half-built fixture.
        if (HasFatalFailure()) return;
        m_passport = InstallPassport();
        ASSERT_TRUE(m_passport);
        m_passport->SetLoggedIn(true);
    }
    void TearDown() override {
        // The reference is dropped before the base class takes down the environment the passport
        // was installed in.
        m_passport.Release();
        AddDownload::TearDown();
    }

    // Gives 0 both for a missing folder and for an empty one; tests that must tell these apart ask
    // the manager directly.
    long CollectionLength() {
        CComPtr<ICollectionFolder> folder;
        m_mgr->GetCollectionFolder(&folder);
        long n = 0;
        if (folder) folder->get_length(&n);
        return n;
    }
    // The collection item of a channel, or null.
    CComPtr<IDownloadingTask> Episode(long channelId) {
        CComPtr<ICollectionFolder> folder;
        m_mgr->GetCollectionFolder(&folder);
        CComPtr<IDispatch> item;
        if (folder) folder->GetCollectionItemByChannelId(channelId, &item);
        // The query on a null item yields null, so a missing folder, an unknown channel and an
        // item without this interface all end as a null result.
        CComQIPtr<IDownloadingTask> task(item);
        return CComPtr<IDownloadingTask>(task.p);
    }
    std::wstring OrigName(long channelId) {
        CComBSTR name;
        // An absent episode leaves the name empty, so a comparison with a real name fails instead
        // of dereferencing null.
        if (CComPtr<IDownloadingTask> task = Episode(channelId)) task->get_origName(&name);
        return Text(name);
    }
    // Reads one long property through a pointer to its getter. The start value -99 matches no
    // expected value here, so a getter that fails without writing shows up as a mismatch. The task
    // must not be null.
    static long Get(IDownloadingTask* t, HRESULT (STDMETHODCALLTYPE ITask::*get)(long*)) {
        long v = -99;
        (t->*get)(&v);
        return v;
    }

    CComPtr<CPassportStandin> m_passport;
};

struct NameCase {
    const char* why;
    std::wstring name;
    std::wstring stored;
};

TEST_F(Collections, AnEpisodeIsStoredUnderTheFileNameFormOfItsName) {
    // In the fifth row the ending is cut and then ':' and '?' each turn into '_', giving "a_b_".
    // The last row has 300 legal characters and keeps the first 255.
    const NameCase cases[] = {
        {"a .mp4 ending is cut", L"Ep1.mp4", L"Ep1"},
        {"in any letter case", L"Ep2.Mp4", L"Ep2"},
        {"no extension: unchanged", L"Ep3", L"Ep3"},
        {"another extension stays", L"Ep4.avi", L"Ep4.avi"},
        {"illegal characters replaced", L"a:b?.mp4", L"a_b_"},
        {"a legal form cut short keeps every character it has", std::wstring(300, L'n'), std::wstring(255, L'n')},
    };
    // Raised before each add, so the cases use 1001 to 1006 and the final check 1007. A channel
    // already in the collection would be refused.
    long channelId = 1000;
    for (const NameCase& nc : cases) {
        SCOPED_TRACE(nc.why);
        ASSERT_EQ(S_OK, m_mgr->AddHjTask(++channelId, 7, 5, 0, CComBSTR(nc.name.c_str()), nullptr));
        EXPECT_EQ(nc.stored, OrigName(channelId));
    }
    // Has to follow the loop, whose cases need the service. Afterwards both the colon and the .mp4
    // ending survive, so both changes depend on it.
    ASSERT_EQ(S_OK, UnregisterStandin(kFilePathContract));
    ASSERT_EQ(S_OK, m_mgr->AddHjTask(++channelId, 7, 5, 0, CComBSTR(L"a:b.mp4"), nullptr));
    EXPECT_EQ(L"a:b.mp4", OrigName(channelId)) << "without the file-name service the name stays as given";
}

struct EpisodeCase {
    const char* why;
    long hjId;
    const wchar_t* hjName;
    const wchar_t* epg;
    long storedHjId;
    const wchar_t* folderName;
    VARIANT_BOOL openEpg;
};

TEST_F(Collections, AddHjTask2KeepsTheFormatAndCollectionChoices) {
    // An empty collection name discards the id, so 55 is stored as 0. With an id and a name, only
    // the folder name is made legal; hjName keeps its colon in every case. An empty epg text
    // counts as false, like "0".
    const EpisodeCase cases[] = {
        {"no collection name: no collection", 55, L"", L"1", 0, L"", VARIANT_TRUE},
        {"collection folder made legal", 55, L"My: Show", L"0", 55, L"My_ Show", VARIANT_FALSE},
        {"collection id 0: name as given", 0, L"My: Show", L"", 0, L"My: Show", VARIANT_FALSE},
    };
    // Set before the adds because each episode is expected to report mode 6, a value that no
    // AddHjTask2 argument supplies.
    SetSkinManagerStartMode(6);
    long channelId = 1100;
    for (const EpisodeCase& ec : cases) {
        SCOPED_TRACE(ec.why);
        ++channelId;
        ASSERT_EQ(S_OK, m_mgr->AddHjTask2(channelId, 9, ec.hjId, 3, CComBSTR(L"Ep"), CComBSTR(ec.hjName), 1, 2, 4,
                                          CComBSTR(ec.epg), CComBSTR(L"0")));
        CComPtr<IDownloadingTask> task = Episode(channelId);
        ASSERT_TRUE(task);
        EXPECT_EQ(ec.storedHjId, Get(task, &ITask::get_hjId));
        CComBSTR folder, hjName;
        task->get_hjFolderName(&folder);
        task->get_hjName(&hjName);
        EXPECT_EQ(ec.folderName, Text(folder));
        EXPECT_EQ(ec.hjName, Text(hjName));
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an unwritten output cannot
        // pass.
        VARIANT_BOOL epg = 7;
        task->get_openEpg(&epg);
        EXPECT_EQ(ec.openEpg, epg);
        EXPECT_EQ(9, Get(task, &ITask::get_catalogId));
        EXPECT_EQ(3, Get(task, &ITask::get_channelType));
        EXPECT_EQ(1, Get(task, &ITask::get_disableDownload));
        EXPECT_EQ(2, Get(task, &ITask::get_ft));
        EXPECT_EQ(4, Get(task, &ITask::get_selFt));
        EXPECT_EQ(1, Get(task, &ITask::get_fileFmt));
        EXPECT_EQ(6, Get(task, &ITask::get_startMode));
        EXPECT_EQ(-1, Get(task, &ITask::get_taskIdInDb)) << "a collection episode has no row";
    }
    // The same channel again: refused, the first episode unchanged.
    EXPECT_EQ(S_FALSE, m_mgr->AddHjTask(1101, 1, 77, 0, CComBSTR(L"Other"), nullptr));
    EXPECT_EQ(L"Ep", OrigName(1101));
    EXPECT_EQ(9, Get(Episode(1101), &ITask::get_catalogId));
    EXPECT_EQ(3, CollectionLength());
    long downloading = -1;
    m_downloading->get_length(&downloading);
    EXPECT_EQ(0, downloading) << "episodes are not downloads";
}

struct LinkCase {
    const char* why;
    const wchar_t* links;
    std::vector<long> channels;   // episodes added, in order
};

TEST_F(Collections, PlayLinksAddOneEpisodeEachAndOpenTheDialog) {
    const LinkCase cases[] = {
        {"two links", L"vyro://play/12?cat=34&title=One||vyro://play/13?cat=34&title=Two", {12, 13}},
        {"a trailing separator hands over an empty link", L"vyro://play/14?cat=3&title=A||", {14}},
        {"an unparsable link is skipped", L"http://example/15||vyro://play/16?cat=3&title=B", {16}},
        {"a whole collection is ignored", L"vyro://play/17?cat=3&hj=1||vyro://play/18?cat=3&title=C", {18}},
    };
    for (const LinkCase& lc : cases) {
        SCOPED_TRACE(lc.why);
        CComPtr<ICollectionFolder> folder;
        // Episodes would otherwise carry over and appear in the next case's list. In the first
        // round the folder may not exist yet, hence the guard.
        if (SUCCEEDED(m_mgr->GetCollectionFolder(&folder)) && folder) folder->ClearCollection();
        m_window->ClearCalls();
        std::vector<long> seen;
        // Reading the folder inside the handler proves the episodes are already there when the
        // dialog opens. The lambda holds this round's list by reference, and the next round
        // installs a new handler before adding links.
        m_window->SetDialogHandler(kBatchDialog, [&](const MainWindowCall&) {
            CComPtr<ICollectionFolder> f;
            m_mgr->GetCollectionFolder(&f);
            long n = 0;
            f->get_length(&n);
            for (long i = 0; i < n; ++i) {
                CComPtr<IDispatch> item;
                f->get_item(i, &item);
                CComQIPtr<ITask> task(item);
                long id = 0;
                task->get_channelId(&id);
                seen.push_back(id);
            }
            return 0L;
        });
        EXPECT_EQ(S_OK, m_mgr->AddHjPlayLinks(CComBSTR(lc.links)));
        EXPECT_EQ(std::vector<std::wstring>{kBatchDialog}, m_window->DialogsShown());
        // Comparing vectors also checks the order, which must follow the order of the links.
        EXPECT_EQ(lc.channels, seen) << "what the batch dialog found in the collection folder";
    }
}

struct LinkValueCase {
    const char* why;
    const wchar_t* link;
    long channelId;
    const wchar_t* name;
    long channelType, ft, selFt;
    VARIANT_BOOL openEpg;
};

TEST_F(Collections, APlayLinkGivesTheEpisodeItsNameAndChoices) {
    // Without a title the name is built from channel and cat: 12 and 34 give "Channel_12_34". In
    // the fourth row i=2 arrives as selFt, j=3 as ft, vip as channelType and kind=1 as openEpg,
    // while the escaped UTF-8 title decodes to one character. A missing i leaves selFt at -1, but
    // a non-numeric one gives 0.
    const LinkValueCase cases[] = {
        {"no title", L"vyro://play/12?cat=34", 12, L"Channel_12_34", 0, 0, -1, VARIANT_FALSE},
        {"an mp4 title", L"vyro://play/21?cat=1&title=show.mp4", 21, L"show", 0, 0, -1, VARIANT_FALSE},
        {"another extension", L"vyro://play/22?cat=1&title=show.flv", 22, L"show.flv", 0, 0, -1, VARIANT_FALSE},
        {"vip, i, j and kind", L"vyro://play/23?cat=1&title=%E5%89%A7&vip=1&i=2&j=3&kind=1", 23, L"\x5267", 1, 3, 2,
         VARIANT_TRUE},
        {"i and j not numbers", L"vyro://play/24?cat=1&title=x&i=abc&j=z", 24, L"x", 0, 0, 0, VARIANT_FALSE},
    };
    for (const LinkValueCase& lc : cases) {
        SCOPED_TRACE(lc.why);
        // The collection is not cleared between cases; distinct channel ids keep the lookups
        // apart.
        EXPECT_EQ(S_OK, m_mgr->AddHjPlayLinks(CComBSTR(lc.link)));
        CComPtr<IDownloadingTask> task = Episode(lc.channelId);
        ASSERT_TRUE(task);
        EXPECT_EQ(lc.name, OrigName(lc.channelId));
        EXPECT_EQ(lc.channelType, Get(task, &ITask::get_channelType));
        EXPECT_EQ(lc.ft, Get(task, &ITask::get_ft));
        EXPECT_EQ(lc.selFt, Get(task, &ITask::get_selFt));
        EXPECT_EQ(0, Get(task, &ITask::get_hjId));
        VARIANT_BOOL epg = 7;
        task->get_openEpg(&epg);
        EXPECT_EQ(lc.openEpg, epg);
    }
}

TEST_F(Collections, TheBatchDialogOpensOnlyOverEpisodesAndALogin) {
    // Must run before the first add, while there is still no folder to show.
    EXPECT_EQ(E_FAIL, m_mgr->ShowCollectionDlg(-1)) << "no collection folder yet";
    ASSERT_EQ(S_OK, m_mgr->AddHjTask(1201, 1, 0, 0, CComBSTR(L"Ep"), nullptr));
    CComPtr<ICollectionFolder> folder;
    ASSERT_EQ(S_OK, m_mgr->GetCollectionFolder(&folder));
    folder->ClearCollection();
    EXPECT_EQ(E_FAIL, m_mgr->ShowCollectionDlg(-1)) << "an empty collection";
    // The same channel is accepted again because clearing the collection removed its earlier
    // episode.
    ASSERT_EQ(S_OK, m_mgr->AddHjTask(1201, 1, 0, 0, CComBSTR(L"Ep"), nullptr));

    // Each obstacle is raised alone and lifted before the next, so every S_FALSE has a single
    // cause. The check after them confirms that no refusal opened a window.
    m_window->SetStartDownloadWndShown(true);
    EXPECT_EQ(S_FALSE, m_mgr->ShowCollectionDlg(-1)) << "the start-download window shows";
    m_window->SetStartDownloadWndShown(false);
    m_passport->SetLoggedIn(false);
    EXPECT_EQ(S_FALSE, m_mgr->ShowCollectionDlg(-1)) << "the login was refused";
    m_passport->SetLoggedIn(true);
    EXPECT_TRUE(m_window->CallsOf(L"OpenWindow").empty());

    m_window->ClearCalls();
    EXPECT_EQ(S_OK, m_mgr->ShowCollectionDlg(-1));
    const auto opened = m_window->CallsOf(L"OpenWindow");
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(kBatchDialog, opened[0]->ArgText(0));
    EXPECT_EQ(L"", opened[0]->ArgText(1));
    EXPECT_EQ(L"center=1;modal=1", opened[0]->ArgText(2));
    wchar_t path[MAX_PATH] = {};
    // RegGetValueW takes the buffer size in bytes, not characters. Only the presence of a string
    // value is checked, not its content.
    DWORD size = sizeof(path);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path", RRF_RT_REG_SZ, nullptr, path, &size))
        << "the default save path was not settled before the dialog";

    m_window->ClearCalls();
    // A value of 2 takes another route than -1: the dialog is opened by a script call to openEx,
    // which carries the number as the favft member of its fourth argument, instead of by
    // OpenWindow.
    EXPECT_EQ(S_OK, m_mgr->ShowCollectionDlg(2));
    const auto scripts = m_window->CallsOf(kScriptExecScript);
    ASSERT_EQ(1u, scripts.size());
    // Parsing has to be confirmed first, since the checks below read the parsed function name and
    // arguments.
    ASSERT_TRUE(scripts[0]->scriptParsed) << scripts[0]->ArgText(0);
    const ScriptCall& call = scripts[0]->script;
    EXPECT_EQ(L"openEx", call.function);
    ASSERT_EQ(4u, call.args.size());
    EXPECT_EQ(kBatchDialog, call.args[0].text);
    EXPECT_EQ(L"center=1;modal=1", call.args[2].text);
    const ScriptValue* favft = call.args[3].Member(L"favft");
    ASSERT_NE(nullptr, favft);
    EXPECT_EQ(L"2", favft->text);
    EXPECT_EQ(std::vector<std::wstring>{kBatchDialog}, m_window->DialogsShown());
    EXPECT_EQ(S_OK, m_mgr->CloseAllCollectionWindow(VARIANT_TRUE));
}

}  // namespace
