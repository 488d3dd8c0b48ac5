// The batch download dialog of a collection, opened as the playlist opens it and driven as the
// host's dialog script and its user drive it.
#include "tests/downloadui/batch/BatchDialogFixture.h"

#include <set>
#include "tests/support/PrintChecks.h"

#include "testsupport/ResourceCounters.h"

using testing_support::TraceLines;

namespace {

// A null BSTR stands for an empty string, so it is mapped to one before a pointer and length reach
// the wstring constructor. Length() is passed so that the text is not cut at an embedded null.
std::wstring Text(const CComBSTR& text) { return text ? std::wstring(text, text.Length()) : std::wstring(); }

// Windows paths ignore case, so the comparison does too. The size test makes a text shorter than
// the prefix a mismatch, and the count limits the comparison to the prefix.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

TEST_F(BatchDialog, RowsCarryTheirEpisodesDefinitionsAndCheckBoxes) {
    // The third field holds the offered definitions as bits: 1 流畅, 2 高清, 4 超清, 8 蓝光, 16 原画. The
    // three rows cover a normal episode, a disabled one with no check box, and one that offers no
    // bits at all.
    Add({{101, L"One", 1 | 8}, {102, L"Two", 2, -1, 1}, {103, L"Three", 0, -1, 0, 50, L"Series", 2}});
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        // The sink is connected once the dialog is open, so m_clicks.counts holds what is told
        // from here on and nothing from the filling of the list.
        ASSERT_TRUE(m_clicks.Advise(s.component));
        CReportCtrl3* report = wnd.GetReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(3, report->Model().GetItemCount());
        EXPECT_EQ(1, Check(report, 101));
        EXPECT_EQ(-1, Check(report, 102)) << "a disabled episode has no check box";
        EXPECT_EQ(L"蓝光", SelFtName(report, 101)) << "no preference: the best offered";
        EXPECT_EQ(L"高清", SelFtName(report, 103)) << "no definitions: 高清";
        long selFt = 0;
        // The text in the row and the value in the task differ here: the row shows 高清 as a
        // fallback, while the task's selFt stays at -1 because nothing was chosen from real
        // definitions.
        RowTask(report, 103)->get_selFt(&selFt);
        EXPECT_EQ(-1, selFt);
        long count = 0;
        EXPECT_EQ(S_OK, s.batch->GetSelectedItemCounts(&count));
        EXPECT_EQ(2, count);

        CComQIPtr<IDispatch> again(RowTask(report, 101));
        EXPECT_EQ(S_OK, s.batch->AddHjTaskToWnd(again));
        EXPECT_EQ(3, report->Model().GetItemCount()) << "the same channel again adds no row";
        EXPECT_EQ(std::vector<long>{2}, m_clicks.counts) << "but the count is told again";
        EXPECT_EQ(S_FALSE, s.batch->AddHjTaskToWnd(nullptr));

        // The argument is an index, not a bit: 2 means 超清, whose bit is 1 << 2 = 4. Channel 101
        // offers 1 | 8, which are indices 0 and 3; 3 is above the wish, so the row falls to 0, 流畅.
        EXPECT_EQ(S_OK, s.batch->SelectAllAs(2));
        EXPECT_EQ(L"超清", SelFtName(report, 103)) << "a high-definition channel without bits";
        EXPECT_EQ(L"流畅", SelFtName(report, 101)) << "2 over 1 + 8: the best at or below it";
        m_clicks.Unadvise();
    }));
}

TEST_F(BatchDialog, TheSettingsChooseThePreferredDefinition) {
    const struct {
        // With CustomDown 0 the best offered definition wins. With 1, DefinitionDownEx decides,
        // and it counts down from 蓝光 while the definition index counts up from 流畅: value 1 gives
        // index 3 - 1 = 2, which is 超清, and value 3 gives index 0, 流畅.
        DWORD customDown, definitionDownEx;
        const wchar_t* chosen;
    } cases[] = {{0, 0, L"原画"}, {1, 0, L"蓝光"}, {1, 3, L"流畅"}, {1, 1, L"超清"}, {1, 2, L"高清"}};
    long channelId = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.customDown << "/" << c.definitionDownEx);
        SetSetting(L"CustomDown", c.customDown);
        SetSetting(L"DefinitionDownEx", c.definitionDownEx);
        // The bits 31 offer all five definitions, so the setting alone decides the outcome. A new
        // channel id per case keeps one dialog's episode apart from the last one's.
        Add({{++channelId, L"Ep", 31}});
        ASSERT_TRUE(Open([&](BatchDialogSession&, CBatchDownloadWnd& wnd) {
            EXPECT_EQ(c.chosen, SelFtName(wnd.GetReport(), channelId));
        }));
    }
}

TEST_F(BatchDialog, ClicksAndSelectOptTickRowsAndTellTheDialog) {
    Add({{111, L"A"}, {112, L"B"}, {113, L"C", 2, -1, 1}});
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        ASSERT_TRUE(m_clicks.Advise(s.component));
        CReportCtrl3* report = wnd.GetReport();
        // Both rows with a box start ticked, so the first click takes 111 off and leaves 112, a
        // count of 1.
        ClickRow(report, 111);
        EXPECT_EQ(0, Check(report, 111));
        EXPECT_EQ(1, s.settings->ChangeSelectStateCalls());
        EXPECT_EQ(std::vector<long>{1}, m_clicks.counts);
        ClickRow(report, 113);
        EXPECT_EQ(-1, Check(report, 113)) << "a row without a check box stays so";
        EXPECT_EQ(1, s.settings->ChangeSelectStateCalls());
        EXPECT_EQ(std::vector<long>{1}, m_clicks.counts) << "and tells nobody";
        ClickRow(report, 111);
        EXPECT_EQ(1, Check(report, 111));

        EXPECT_EQ(S_OK, s.batch->SelectOpt(VARIANT_FALSE));
        EXPECT_EQ(0, Check(report, 111)) << "inverted";
        EXPECT_EQ(0, Check(report, 112));
        EXPECT_EQ(S_OK, s.batch->SelectOpt(VARIANT_TRUE));
        EXPECT_EQ(S_OK, s.batch->SelectOpt(VARIANT_FALSE));
        EXPECT_EQ(0, Check(report, 111));
        EXPECT_EQ(0, Check(report, 112));
        EXPECT_EQ(-1, Check(report, 113));
        // The counts in order: 1 after 111 is unticked, 2 after it is ticked again, 0 after the
        // inversion of two ticked rows, 2 after ticking both, 0 after the second inversion. Row
        // 113 has no box and adds to none of them. VARIANT_TRUE ticks, VARIANT_FALSE inverts.
        EXPECT_EQ((std::vector<long>{1, 2, 0, 2, 0}), m_clicks.counts);
        // This comes after the counts are compared, so a count told by the script's own tick does
        // not enter the list above.
        EXPECT_EQ(S_OK, s.batch->SetItemCheck(112, VARIANT_TRUE));
        EXPECT_EQ(1, Check(report, 112));
        EXPECT_EQ(S_FALSE, s.batch->SetItemCheck(999, VARIANT_TRUE)) << "an unknown channel";
        m_clicks.Unadvise();
    }));
}

// Whether the row's check box still waits for WM_PAINT each time the dialog hears a count.
class PaintAtClick : public ClickCounts {
public:
    // The event arrives inside the click, before the message loop can deliver another WM_PAINT, so
    // the update region read here shows whether the tick was already drawn. The base class then
    // records the count, which keeps counts and boxPending in step.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* arg) override {
        // GetUpdateRgn copies into an existing region, so an empty one is made first. FALSE leaves
        // the window unerased, and reading the region does not validate it, so the probe does not
        // change what it measures.
        HRGN pending = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(report, pending, FALSE);
        boxPending.push_back(RectInRegion(pending, &box) != FALSE);
        DeleteObject(pending);
        return ClickCounts::Invoke(id, iid, lcid, flags, params, result, info, arg);
    }
    HWND report = nullptr;
    // In the client coordinates of the report, the same as those of the update region it is tested
    // against.
    RECT box = {};
    std::vector<bool> boxPending;
};

TEST_F(BatchDialog, AClickedTickIsPaintedBeforeTheDialogHearsOfIt) {
    Add({{141, L"First"}, {142, L"Second"}});
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        CReportCtrl3* report = wnd.GetReport();
        PaintAtClick sink;
        ASSERT_TRUE(sink.Advise(s.component));
        sink.report = report->m_hWnd;
        RECT cell{};
        report->Model().GetItemRect(report->Model().FindIndexByKey(142), 0, &cell, 0);
        // The box is taken to sit in a square as wide as the row is high, at the left of the first
        // cell. For a cell with left 0, top 30 and bottom 60 and a row height of 30, the centre is
        // (15, 45) and the probe runs from (11, 41) to (19, 49).
        const int middle = (cell.top + cell.bottom) / 2, boxX = cell.left + report->Model().GetItemHeight() / 2;
        sink.box = RECT{boxX - 4, middle - 4, boxX + 4, middle + 4};
        // Paints whatever the opening left invalid. Otherwise the box could still be pending from
        // that, and the sink would report a late tick that the click did not cause.
        report->UpdateWindow();
        ClickRow(report, 142);
        ClickRow(report, 142);
        EXPECT_EQ((std::vector<long>{1, 2}), sink.counts);
        EXPECT_EQ((std::vector<bool>{false, false}), sink.boxPending) << "the tick waited for the next paint";
        sink.Unadvise();
    }));
}

TEST_F(BatchDialog, AnEpisodeThatMayNotBeDownloadedIsNeverTickedNorStarted) {
    for (long id : {131, 132}) Channel(id, L"small.bin");
    Add({{131, L"Allowed"}, {132, L"Forbidden", 2, -1, 1}});
    TraceLines log;
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        CReportCtrl3* report = wnd.GetReport();
        ASSERT_EQ(-1, Check(report, 132));
        // S_FALSE is the answer for an unknown channel as well, so a script cannot tell the two
        // refusals apart by the result alone.
        EXPECT_EQ(S_FALSE, s.batch->SetItemCheck(132, VARIANT_TRUE)) << "the script cannot tick it";
        EXPECT_EQ(-1, Check(report, 132));
        // The dialog's skip of existing files unticks rows through the same method: an empty
        // box given there would be ticked by the next click.
        RowTask(report, 132)->put_FileExist(VARIANT_FALSE);
        EXPECT_EQ(S_OK, s.batch->SkipExistFileTask());
        EXPECT_EQ(-1, Check(report, 132));
        ClickRow(report, 132);
        EXPECT_EQ(-1, Check(report, 132));
        EXPECT_TRUE(log.Has({L"channelId=132 has no check box"}));

        // Ticked by any other way, the start still asks the episode.
        report->Model().SetItemCheck(report->Model().FindIndexByKey(132), 0, 1);
        EXPECT_EQ(S_FALSE, s.batch->StartDownloadCollection(CComBSTR(m_folder->path().c_str()), VARIANT_FALSE, VARIANT_FALSE))
            << "a ticked row not started";
    }));
    // Row 131 was ticked from the opening, so the same start that refuses 132 still makes its
    // task: one refused row does not stop the others.
    EXPECT_TRUE(Made(131));
    EXPECT_FALSE(Made(132));
    EXPECT_TRUE(log.Has({L"batch row skipped", L"channelId=132", L"download not allowed"}));
}

TEST_F(BatchDialog, TheDropDownOffersOnlyTheRowsDefinitions) {
    // The bits 1 | 4 | 16 leave gaps, so a position in the drop-down differs from the definition
    // index: positions 0, 1, 2 stand for indices 4, 2, 0.
    Add({{121, L"Multi", 1 | 4 | 16}, {122, L"Single", 2}});
    ASSERT_TRUE(Open([&](BatchDialogSession&, CBatchDownloadWnd& wnd) {
        CReportCtrl3* report = wnd.GetReport();
        // The last argument picks column 1, the definition column; without it ClickRow clicks the
        // check box column, as the tests above use it.
        ClickRow(report, 122, 1);
        EXPECT_EQ(nullptr, wnd.GetDefinitionList()) << "one definition: the combo box does not open";
        ClickRow(report, 121, 1);
        CEnHancedList2* list = wnd.GetDefinitionList();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->IsWindowVisible());
        ASSERT_EQ(3, list->GetItemCount());
        EXPECT_EQ(L"原画", list->GetItemText(0));
        EXPECT_EQ(L"超清", list->GetItemText(1));
        EXPECT_EQ(L"流畅", list->GetItemText(2));
        EXPECT_EQ(0, list->GetHotItem()) << "the row's definition is highlighted";
        // Calls the handler directly with a position in the list. Position 2 is 流畅, so the task
        // must end with selFt 0; storing the position itself would give 2, which is 超清.
        static_cast<IListFilter&>(wnd).OnFilterItem(2);
        EXPECT_EQ(L"流畅", SelFtName(report, 121));
        long selFt = -1;
        RowTask(report, 121)->get_selFt(&selFt);
        EXPECT_EQ(0, selFt);
        EXPECT_FALSE(list->IsWindowVisible());
    }));
}

TEST_F(BatchDialog, StartMakesTasksBottomUpAndBeginsThemTopDown) {
    // With room for a single running download, the waiting states show which task was begun first.
    // That is a separate question from which was made first, and the two orders are opposite.
    SetUpLimit(1);
    for (long id : {201, 202, 203}) Channel(id, L"small.bin");
    Add({{201, L"A"}, {202, L"B"}, {203, L"C"}});
    Listen(1);
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd&) {
        EXPECT_EQ(S_OK, s.batch->StartDownloadCollection(CComBSTR(m_folder->path().c_str()), VARIANT_FALSE, VARIANT_FALSE));
        // Code 1 marks an added task among the events heard. They are collected in the order of
        // arrival, so the vector is the order in which the tasks were made.
        std::vector<long> added;
        for (const Heard& h : m_heard)
            if (h.code == 1) added.push_back(h.channelId);
        EXPECT_EQ((std::vector<long>{203, 202, 201}), added) << "downloadChannel2 from the bottom row up";
        // One download at a time: the task begun first runs, the others wait.
        EXPECT_EQ(kTaskStepWaiting, Step(Made(202)));
        EXPECT_EQ(kTaskStepWaiting, Step(Made(203)));
        EXPECT_NE(kTaskStepWaiting, Step(Made(201))) << "BeginDownload reached the top row first";
        EXPECT_EQ(m_folder->File(L"C.MP4"), SavePathOf(203));
        // Starts at -1 so that a call that left the value alone would not pass for the expected 0.
        long lock = -1;
        m_mgr->GetLockShutDown(&lock);
        EXPECT_EQ(0, lock);
    }));
}

TEST_F(BatchDialog, TheAutomaticFolderAndTheCoverOption) {
    for (long id : {211, 212}) Channel(id, L"small.bin");
    Add({{211, L"Old"}, {212, L"New"}});
    // Episodes added without a collection name of their own belong to "Series", so with this
    // setting and VARIANT_TRUE in the start call the files go to a Series folder below the chosen
    // one.
    BatchSettings()->SetAutoBuildFolder(true);
    ASSERT_TRUE(CreateDirectoryW((m_folder->path() + L"\\Series").c_str(), nullptr));
    ASSERT_TRUE(testing_support::WriteFileBytes(m_folder->File(L"Series\\Old.MP4"), "kept"));
    TraceLines log;
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd&) {
        // The second argument asks for the collection folder and the third for overwriting. A row
        // passed over because its file exists still gives S_OK, unlike a row refused for its name
        // or permission, which gives S_FALSE.
        EXPECT_EQ(S_OK, s.batch->StartDownloadCollection(CComBSTR(m_folder->path().c_str()), VARIANT_TRUE, VARIANT_FALSE));
    }));
    EXPECT_FALSE(Made(211)) << "cover off: an existing file is skipped";
    EXPECT_TRUE(log.Has({L"so skip download this file", L"Series\\Old.MP4"}));
    EXPECT_EQ(m_folder->File(L"Series\\New.MP4"), SavePathOf(212));

    // The file from before is still on disk, so this second dialog differs from the first in the
    // cover argument, and the task for 211 must now be made on the same path.
    Add({{211, L"Old"}});
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd&) {
        EXPECT_EQ(S_OK, s.batch->StartDownloadCollection(CComBSTR(m_folder->path().c_str()), VARIANT_TRUE, VARIANT_TRUE));
    }));
    EXPECT_EQ(m_folder->File(L"Series\\Old.MP4"), SavePathOf(211)) << "cover on: downloaded again";
}

TEST_F(BatchDialog, CountingExistingFilesFollowsTheFolderAndTheDialogsSetting) {
    Add({{221, L"Here"}, {222, L"Elsewhere"}});
    BatchSettings()->SetAutoBuildFolder(true);
    TempDir other;
    ASSERT_TRUE(CreateDirectoryW((m_folder->path() + L"\\Series").c_str(), nullptr));
    ASSERT_TRUE(testing_support::WriteFileBytes(m_folder->File(L"Series\\Here.MP4"), "x"));
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        CReportCtrl3* report = wnd.GetReport();
        long count = -1;
        // Besides counting, the call marks the rows whose files exist, and SkipExistFileTask later
        // unticks the marked ones. The two therefore have to run in this order, with the same
        // folder chosen.
        EXPECT_EQ(S_OK, s.batch->TestCoverFiles(CComBSTR(m_folder->path().c_str()), &count));
        EXPECT_EQ(1, count);
        EXPECT_EQ(S_OK, s.batch->TestCoverFiles(CComBSTR((m_folder->path() + L"\\").c_str()), &count));
        EXPECT_EQ(1, count) << "a trailing backslash counts the same";
        EXPECT_EQ(S_FALSE, s.batch->TestCoverFiles(CComBSTR(L"x"), nullptr));

        // The user picks another folder and the dialog tests again: the first mark is gone.
        EXPECT_EQ(S_OK, s.batch->TestCoverFiles(CComBSTR(other.path().c_str()), &count));
        EXPECT_EQ(0, count);
        // The marks now come from the empty folder. A mark left over from the first test would
        // untick 221 here, although nothing would be overwritten.
        EXPECT_EQ(S_OK, s.batch->SkipExistFileTask());
        EXPECT_EQ(1, Check(report, 221)) << "no file there, so the row stays checked";

        EXPECT_EQ(S_OK, s.batch->TestCoverFiles(CComBSTR(m_folder->path().c_str()), &count));
        EXPECT_EQ(S_OK, s.batch->SkipExistFileTask());
        EXPECT_EQ(0, Check(report, 221));
        EXPECT_EQ(1, Check(report, 222));

        // The start writes where the files were counted, whatever its own argument says.
        EXPECT_EQ(S_OK, s.batch->StartDownloadCollection(CComBSTR(m_folder->path().c_str()), VARIANT_FALSE, VARIANT_FALSE));
    }));
    EXPECT_EQ(m_folder->File(L"Series\\Elsewhere.MP4"), SavePathOf(222));
}

TEST_F(BatchDialog, NamesFromTheCatalogueNeverLeadOutsideTheChosenFolder) {
    // Without the file-name service the names reach the dialog as the catalogue has them.
    ASSERT_EQ(S_OK, UnregisterStandin(kFilePathContract));
    const std::wstring folder = m_folder->path() + L"\\save";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Takes off one character for the backslash and four for ".MP4". With a limit of 200 and a
    // folder of 40 characters, room is 155, and 40 + 1 + 155 + 4 is exactly 200. Row 238 uses that
    // length, and row 239 is one character over it.
    const size_t room = kBatchTargetLimit - folder.size() - 1 - 4;  // for the longest target allowed
    // Episode names that climb or contain a separator come first, then two equal names, then
    // collection names that climb, then the length limits with an empty collection name so that no
    // folder takes up room. The last row is a plain one that must still pass.
    std::vector<Episode> episodes = {
        {231, L".."}, {232, L"..\\x"}, {233, L"a/b"}, {234, L"Same"}, {235, L"Same"}, {236, L"Ep", 2, -1, 0, 60, L".."},
        {237, L"Ep", 2, -1, 0, 61, L"..\\up"}, {238, std::wstring(room, L'n'), 2, -1, 0, 0, L""},
        {239, std::wstring(room + 1, L'o'), 2, -1, 0, 0, L""}, {240, std::wstring(300, L'p'), 2, -1, 0, 0, L""},
        {241, L"Fine", 2, -1, 0, 62, L"Shows"}};
    Add(episodes);
    BatchSettings()->SetAutoBuildFolder(true);
    TraceLines log;
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd&) {
        // Seven of the eleven rows are refused and four are made. The refusals turn the result to
        // S_FALSE but do not end the start.
        EXPECT_EQ(S_FALSE, s.batch->StartDownloadCollection(CComBSTR(folder.c_str()), VARIANT_TRUE, VARIANT_TRUE))
            << "skipped rows reported as a full start";
    }));
    std::set<std::wstring> targets;
    for (const Episode& e : episodes) {
        const std::wstring path = SavePathOf(e.channelId);
        // A row without a task has no save path, so the refused ones drop out here; the table
        // below checks that they are the right ones.
        if (path.empty()) continue;
        SCOPED_TRACE(testing::Message() << e.channelId);
        // The path is resolved first, so a ".." inside it cannot hide behind a matching beginning.
        // The backslash after the folder keeps a sibling such as "save2" from counting as inside
        // "save".
        EXPECT_TRUE(StartsWithNoCase(FullPathOf(path), folder + L"\\")) << "outside the folder";
        EXPECT_TRUE(targets.insert(FullPathOf(path)).second) << "two episodes on one file";
    }
    const struct {
        long channelId;
        bool made;
    } expected[] = {{231, false}, {232, false}, {233, false}, {234, true}, {235, true}, {236, false},
                    {237, false}, {238, true},  {239, false}, {240, false}, {241, true}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.channelId);
        EXPECT_EQ(e.made, static_cast<bool>(Made(e.channelId)));
        if (!e.made) {
            EXPECT_TRUE(log.Has({L"batch row skipped", (L"channelId=" + std::to_wstring(e.channelId)).c_str()}));
        }
    }
    // The number goes to the lower of the two rows, although tasks are made from the bottom row
    // up, so the order of making does not decide who keeps the plain name.
    EXPECT_EQ(folder + L"\\Series\\Same (2).MP4", SavePathOf(235)) << "the same name twice in one folder";
    EXPECT_EQ(kBatchTargetLimit, SavePathOf(238).size());
    EXPECT_EQ(folder + L"\\Shows\\Fine.MP4", SavePathOf(241));
}

TEST_F(BatchDialog, NamesNoFileMayHoldAreMadeLegalAndTheFilesArrive) {
    // Without the file-name service the names reach the dialog as the catalogue has them.
    ASSERT_EQ(S_OK, UnregisterStandin(kFilePathContract));
    for (long id : {261, 262}) Channel(id, L"small.bin");
    // U+202E is the right-to-left override, an invisible character that makes the following text
    // display reversed. The expected name drops it entirely, while the forbidden * and ? of the
    // first episode each become an underscore.
    const std::wstring spoofed = std::wstring(L"gpj.") + wchar_t(0x202E) + L"exe";
    // Windows drops trailing dots and spaces from a name, so "Show. " has to become "Show" before
    // it is used, or the path kept by the task and the folder on disk would differ. The third name
    // contains a separator and is refused, not repaired.
    Add({{261, L"Ep *1?", 2, -1, 0, 70, L"Show. "},
         {262, spoofed, 2, -1, 0, 70, L"Show. "},
         {263, std::wstring(200, L'z') + L"\\x", 2, -1, 0, 70, L"Show. "}});
    BatchSettings()->SetAutoBuildFolder(true);
    TraceLines log;
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd&) {
        // The refused row is nobody's longest name; the others count as their files are named.
        CComBSTR name;
        // "gpj.exe.MP4" has 11 characters and "Ep _1_.MP4" has 10, so the second episode wins. The
        // refused name has over 200 and would win if it were counted.
        EXPECT_EQ(S_OK, s.batch->GetMaxLengthName(VARIANT_FALSE, &name));
        EXPECT_EQ(L"gpj.exe.MP4", Text(name));
        // The & operator of CComBSTR hands out the raw pointer, so text still held would be leaked
        // by the next call. It is freed first.
        name.Empty();
        EXPECT_EQ(S_OK, s.batch->GetMaxLengthName(VARIANT_TRUE, &name));
        EXPECT_EQ(L"Show\\gpj.exe.MP4", Text(name));
        EXPECT_EQ(S_FALSE, s.batch->StartDownloadCollection(CComBSTR(m_folder->path().c_str()), VARIANT_TRUE, VARIANT_TRUE));
    }));
    EXPECT_EQ(m_folder->File(L"Show\\Ep _1_.MP4"), SavePathOf(261));
    EXPECT_EQ(m_folder->File(L"Show\\gpj.exe.MP4"), SavePathOf(262));
    EXPECT_FALSE(Made(263));
    EXPECT_TRUE(log.Has({L"batch episode", L"Ep _1_"}));
    EXPECT_TRUE(log.Has({L"batch collection folder", L"\"Show\""}));
    for (long id : {261L, 262L}) {
        SCOPED_TRACE(id);
        // The dialog is already closed here, so the downloads it started must go on and finish
        // without it.
        EXPECT_TRUE(WaitForFinish(id)) << "the download failed";
    }
    EXPECT_TRUE(testing_support::FileExists(m_folder->File(L"Show\\Ep _1_.MP4")));
    EXPECT_TRUE(testing_support::FileExists(m_folder->File(L"Show\\gpj.exe.MP4")));
}

TEST_F(BatchDialog, NothingOfOneDialogIsAnsweredInTheNext) {
    Add({{251, L"A rather long episode name"}});
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd&) {
        CComBSTR name;
        EXPECT_EQ(S_OK, s.batch->GetMaxLengthName(VARIANT_FALSE, &name));
        EXPECT_EQ(L"A rather long episode name.MP4", Text(name));
        name.Empty();
        EXPECT_EQ(S_OK, s.batch->GetMaxLengthName(VARIANT_TRUE, &name));
        // The folder part comes back shortened, "Ser~1" for "Series", although tasks of such
        // episodes are saved under the full name. The answer serves for measuring a name and is
        // not the path of the file.
        EXPECT_EQ(L"Ser~1\\A rather long episode name.MP4", Text(name));
        // The widget goes before the host's dialog: the dialog's own registration stays.
        CComQIPtr<IWidget> widget(s.component);
        EXPECT_TRUE(widget->Destroy());
        CComPtr<IHostServiceManager> services;
        ASSERT_EQ(S_OK, UbexGetServiceManager(&services));
        CComPtr<IUnknown> registered;
        EXPECT_EQ(S_OK, services->GetRegisteredObject(kBatchSettingsContract, 0, &registered));
        EXPECT_TRUE(registered) << "\"batDownload;1\" is the host's to remove";
    }));
    Add({{252, L"B"}});
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        EXPECT_EQ(1, wnd.GetReport()->Model().GetItemCount());
        CComBSTR name;
        EXPECT_EQ(S_OK, s.batch->GetMaxLengthName(VARIANT_FALSE, &name));
        EXPECT_EQ(L"B.MP4", Text(name)) << "not the longest name of the last dialog";
        // A null out pointer gives E_POINTER here, whereas TestCoverFiles answers S_FALSE to the
        // same mistake.
        EXPECT_EQ(E_POINTER, s.batch->GetMaxLengthName(VARIANT_FALSE, nullptr));
    }));
}

TEST_F(BatchDialog, ExistingTasksAreAnsweredOnlyForIndicesThatExist) {
    // The task exists before the dialog opens, so channel 261 is found as a running download and
    // 262 is new.
    AddTask(Channel(261, L"small.bin"));
    Add({{261, L"Again"}, {262, L"Fresh"}});
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd&) {
        VARIANT_BOOL found = VARIANT_FALSE;
        EXPECT_EQ(S_OK, s.batch->CheckExistingDownloadingTask(&found));
        EXPECT_EQ(VARIANT_TRUE, found);
        long count = 0;
        EXPECT_EQ(S_OK, s.batch->GetExistingTaskCounts(VARIANT_TRUE, &count));
        EXPECT_EQ(1, count);
        CComPtr<ITask> task;
        EXPECT_EQ(S_OK, s.batch->GetExistDownloadingTask(0, &task));
        long channelId = 0;
        ASSERT_TRUE(task);
        task->get_channelId(&channelId);
        EXPECT_EQ(261, channelId);
        // One existing task makes 0 the sole valid index: -1 lies below the range, 1 is just past
        // the end and 1000 is far outside.
        for (long bad : {-1L, 1L, 1000L}) {
            SCOPED_TRACE(bad);
            // Starts as a non-null value so that the null afterwards proves the method cleared it.
            // A raw pointer is used because a CComPtr would call Release on this made-up address
            // when it goes out of scope.
            ITask* out = reinterpret_cast<ITask*>(1);
            EXPECT_EQ(E_INVALIDARG, s.batch->GetExistDownloadingTask(bad, &out));
            EXPECT_EQ(nullptr, out);
            out = reinterpret_cast<ITask*>(1);
            EXPECT_EQ(E_INVALIDARG, s.batch->GetExistFinishTask(bad, &out));
            EXPECT_EQ(nullptr, out);
        }
        // The task of 261 is not finished, so the list of finished ones is empty, and the same
        // variable must be set back from VARIANT_TRUE.
        EXPECT_EQ(S_OK, s.batch->CheckExistingFinishTask(&found));
        EXPECT_EQ(VARIANT_FALSE, found);
        long privilege = -1;
        EXPECT_EQ(S_OK, s.batch->IsPriviledgeEnough(VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE, &privilege));
        EXPECT_EQ(0, privilege) << "a VIP may download anything";
    }));
}

}  // namespace

namespace {

// The channel ids of the rows from the top.
std::vector<long> RowOrder(CReportCtrl3* report) {
    std::vector<long> order;
    for (int position = 0; position < report->Model().GetItemCount(); ++position) {
        // Sorting moves the positions and leaves the row indices as they were, so reading by index
        // would miss a new order. The position is translated first.
        const int row = report->Model().PositionToIndex(position);
        long channelId = 0;
        // The item data is the row's task pointer, borrowed without a reference. A row without one
        // is entered as 0, which keeps the vector as long as the list.
        if (ITask* task = reinterpret_cast<ITask*>(report->Model().GetItemData(row))) task->get_channelId(&channelId);
        order.push_back(channelId);
    }
    return order;
}

// Sends the window the notification that a click on a column header produces, without moving the
// mouse. SendMessage returns after the handler has run, so the new order can be read at once.
void ClickColumn(CBatchDownloadWnd& wnd, int column) {
    NMREPORTCOLUMN click{};
    click.hdr.hwndFrom = wnd.GetReport()->m_hWnd;
    click.hdr.idFrom = kBatchReportId;
    click.hdr.code = RPTN_COLUMNCLICK;
    click.column = column;
    SendMessageW(wnd.m_hWnd, WM_NOTIFY, kBatchReportId, reinterpret_cast<LPARAM>(&click));
}

TEST_F(BatchDialog, ColumnClicksSortByNameAndRestartAfterTheOtherColumn) {
    // The bits give three different best definitions: 高清 for 271, 蓝光 for 272 and 流畅 for 273.
    // Sorting by definition thus yields another order than sorting by name ascending.
    Add({{271, L"Bravo", 1 | 2}, {272, L"Alpha", 1 | 2 | 4 | 8}, {273, L"Charlie", 1}});
    ASSERT_TRUE(Open([&](BatchDialogSession&, CBatchDownloadWnd& wnd) {
        CReportCtrl3* report = wnd.GetReport();
        ClickColumn(wnd, 0);
        EXPECT_EQ((std::vector<long>{272, 271, 273}), RowOrder(report)) << "by name, ascending";
        ClickColumn(wnd, 0);
        EXPECT_EQ((std::vector<long>{273, 271, 272}), RowOrder(report)) << "then descending";
        ClickColumn(wnd, 0);
        EXPECT_EQ((std::vector<long>{272, 271, 273}), RowOrder(report)) << "and ascending again";
        ClickColumn(wnd, 1);
        EXPECT_EQ((std::vector<long>{273, 271, 272}), RowOrder(report)) << "by definition: 流畅, 高清, 蓝光";
        // The last click on column 0 sorted ascending, so a plain toggle would now sort
        // descending. Ascending shows that the click on column 1 in between reset the direction.
        ClickColumn(wnd, 0);
        EXPECT_EQ((std::vector<long>{272, 271, 273}), RowOrder(report)) << "column 0 starts again ascending";
    }));
}

// The dialog's look comes from the skin's "common\tamrel.ini": its image names reach files of
// the skin folder only, and a file that gives nothing is said so.
TEST_F(BatchDialog, TheSkinsIniNamesOnlyImagesOfTheSkinFolderAndAFileOfNoUseIsLogged) {
    TempDir root;
    const std::wstring skin = root.File(L"skins\\hostile");
    for (const wchar_t* folder : {L"skins", L"skins\\hostile", L"skins\\hostile\\batdownload", L"skins\\common", L"outside"})
        CreateDirectoryW(root.File(folder).c_str(), nullptr);
    const std::wstring image = SkinFolder() + L"\\batdownload\\bat_check.png";
    // The outside image is a copy of a good one, so when it is refused the reason is its place and
    // not its content.
    ASSERT_TRUE(CopyFileW(image.c_str(), root.File(L"outside\\x.png").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(image.c_str(), (skin + L"\\batdownload\\bat_check.png").c_str(), FALSE));
    std::string outside;
    for (wchar_t c : root.File(L"outside\\x.png")) outside += static_cast<char>(c);  // the temporary folder is ASCII
    // The skin is root\skins\hostile, so "..\..\outside\x.png" leads to root\outside\x.png, a file
    // that exists. The variant starting with batdownload needs one more ".." because it first goes
    // down a level, and it would get past a check of the beginning alone.
    const struct {
        const char* name;
        // A std::string with a given length, because two of the cases contain null bytes that
        // would end a plain C string. In the big-endian case the literal is split before "B",
        // which would otherwise be read as a further digit of the hex escape.
        std::string ini;
        const wchar_t* log;  // part of a line expected, null none
    } cases[] = {
        {"an image of the skin", "[BatDownload]\r\nvolumeCheck=batdownload\\bat_check.png\r\n", nullptr},
        {"a name that climbs out", "[BatDownload]\r\nvolumeCheck=..\\..\\outside\\x.png\r\n",
         L"not a file of the skin folder"},
        {"a name that climbs out through a folder", "[BatDownload]\r\nvolumeCheck=batdownload\\..\\..\\..\\outside\\x.png\r\n",
         L"not a file of the skin folder"},
        {"an absolute name", "[BatDownload]\r\nvolumeCheck=" + outside + "\r\n", L"not a file of the skin folder"},
        {"no section", "volumeCheck=batdownload\\bat_check.png\r\n", L"names no image"},
        {"binary junk", std::string("\x01\xFF\x00\x7F[[=\x02", 9), L"names no image"},
        {"big-endian text", std::string("\xFE\xFF\x00[\x00" "B", 6), L"does not parse"},
    };
    ASSERT_EQ(S_OK, RegisterSkinManager(skin.c_str()));
    long channelId = 140;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Add({{++channelId, L"Episode " + std::to_wstring(channelId)}});  // each dialog shows the episodes added last
        ASSERT_TRUE(testing_support::WriteFileBytes(root.File(L"skins\\common\\tamrel.ini"), c.ini));
        // Images cached by an earlier case could answer for this one, and the ini just written
        // would then not be tested.
        CSkinImageCache::GetInstance()->ClearCache();
        TraceLines log;
        // The body is empty because opening the dialog is enough to read the ini. The log is
        // created before it to catch those lines.
        ASSERT_TRUE(Open([&](BatchDialogSession&, CBatchDownloadWnd&) {}));
        if (c.log) {
            EXPECT_TRUE(log.Has({c.log})) << log.lines().size() << " lines";
        }
        // The refusal is an error in the one case that expects no log line; the cases that climb
        // out or name an absolute path are meant to produce it.
        EXPECT_FALSE(log.Has({L"not a file of the skin folder"}) && !c.log) << "the skin's own image was refused";
        EXPECT_FALSE(log.Has({L"bat_check.png", L"does not load"})) << "the skin's own image did not load";
    }
}

// The list made, filled, its drop-down opened and destroyed again and again inside one dialog,
// and the whole dialog opened and closed again and again, give back their windows (the bars'
// tooltips among them), fonts, images and memory.
TEST_F(BatchDialog, MakingAndDestroyingTheListLeavesNothingBehind) {
    // One row with several definitions can open the drop-down, one has no check box, and one uses
    // the defaults, so a cycle goes through the different ways a row is drawn.
    const std::vector<Episode> episodes = {{281, L"One", 1 | 4 | 16}, {282, L"Two", 2, -1, 1}, {283, L"Three"}};
    Add(episodes);
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        CComQIPtr<IWidget> widget(s.component);
        CComPtr<ICollectionFolder> folder;
        ASSERT_EQ(S_OK, m_mgr->GetCollectionFolder(&folder));
        long count = 0;
        folder->get_length(&count);
        ASSERT_EQ(3, count);
        const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
            [&] {
                // The cycle begins with a destroy because Open hands over a live widget, and it
                // ends with a new one in place for the next cycle. An ASSERT inside the lambda
                // leaves this cycle only, not the test.
                EXPECT_TRUE(widget->Destroy());
                ASSERT_TRUE(widget->Create(s.dialog, 0));
                // The new window needs a size and has to be visible, or the row could not be
                // clicked and the drop-down's visibility check below would fail.
                SetWindowPos(widget->GetHwnd(), nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
                s.batch->BeginAddTask();
                for (long i = 0; i < count; ++i) {
                    CComPtr<IDispatch> item;
                    if (SUCCEEDED(folder->get_item(i, &item))) s.batch->AddHjTaskToWnd(item);
                }
                s.batch->EndAddTask();
                ASSERT_EQ(3, wnd.GetReport()->Model().GetItemCount());
                ClickRow(wnd.GetReport(), 281, 1);  // its definitions' drop-down
                ASSERT_TRUE(wnd.GetDefinitionList() && wnd.GetDefinitionList()->IsWindowVisible());
                // Painting inside the cycle brings whatever drawing creates into the measurement.
                UpdateWindow(s.dialog);
            },
            3, 100);
        EXPECT_EQ("", growth.Leaks()) << "inside one dialog";
    }));
    const testing_support::ResourceGrowth dialogs = testing_support::MeasureCycles(
        [&] {
            // The episodes are added anew for each dialog, since a dialog shows the ones added
            // last.
            Add(episodes);
            ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd&) { UpdateWindow(s.dialog); }));
            // Left to grow, this record would be measured as memory the dialogs kept.
            m_window->ClearCalls();  // the stand-in's record of the windows opened
        },
        3, 50);
    EXPECT_EQ("", dialogs.Leaks()) << "one dialog each";
}

TEST_F(BatchDialog, ColumnsKeepTheirWidthsAsTheScrollBarComesAndGoes) {
    std::vector<Episode> many;
    // More rows than the dialog shows, few enough that a dialog tall for all of them stays on the screen.
    constexpr long kEpisodes = 10;
    for (long id = 1; id <= kEpisodes; ++id) many.push_back({200 + id, L"Episode " + std::to_wstring(id)});
    Add(many);
    ASSERT_TRUE(Open([&](BatchDialogSession& session, CBatchDownloadWnd& wnd) {
        CReportCtrl3* report = wnd.GetReport();
        ASSERT_TRUE(report);
        CReportHeaderCtrl3* header = report->GetHeaderCtrl();
        // The host's dialog and the window in it change size together, as a user sees them.
        auto resize = [&](int width, int height) {
            for (HWND window : {session.dialog, wnd.m_hWnd})
                SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        };
        auto widths = [&] {
            std::vector<int> w;
            for (int i = 0; i < header->GetItemCount(); ++i) {
                HDITEMW item{};
                item.mask = HDI_WIDTH;
                header->GetItem(i, &item);
                w.push_back(item.cxy);
            }
            return w;
        };
        // The client area leaves out a vertical scroll bar, so at an unchanged window width a
        // wider client area means that the bar is gone.
        auto clientWidth = [&] {
            RECT client = {};
            GetClientRect(report->m_hWnd, &client);
            return static_cast<int>(client.right);
        };
        RECT shown = {};
        GetWindowRect(wnd.m_hWnd, &shown);
        const int w = shown.right - shown.left, h = shown.bottom - shown.top;
        const int narrow = clientWidth();
        const std::vector<int> opened = widths();
        // Tall enough for every row: the bar goes and the first column takes its width.
        resize(w, h + kEpisodes * 40);
        ASSERT_GT(clientWidth(), narrow) << "the bar went";
        const std::vector<int> tall = widths();
        EXPECT_EQ(opened[1], tall[1]) << "the definition column keeps its width";
        // With a client width of 600 and a definition column of 100, the name column must be 500:
        // no gap at the right and no column reaching past the edge.
        EXPECT_EQ(clientWidth() - tall[1], tall[0]) << "the name column fills the list";
        testing_support::ExpectScreenShowsWindow(report->m_hWnd, "batch-list-without-bar");
        resize(w, h);
        ASSERT_EQ(narrow, clientWidth()) << "the bar came back";
        // Compares both columns with the widths at opening. A name column that kept the bar's
        // share would now be too wide by the width of the bar.
        EXPECT_EQ(opened, widths()) << "as the dialog opened";
        testing_support::ExpectScreenShowsWindow(report->m_hWnd, "batch-list-with-bar");
    }));
}

TEST_F(BatchDialog, HostsPrintingTheListGetItsRows) {
    // The rows differ in what they draw: a ticked box with a real definition, a row without a box,
    // and the fallback 高清. The window printed is the one that holds the report, so the rows must
    // come through it.
    Add({{101, L"One", 1 | 8}, {102, L"Two", 2, -1, 1}, {103, L"Three", 0, -1, 0, 50, L"Series", 2}});
    ASSERT_TRUE(Open([&](BatchDialogSession&, CBatchDownloadWnd& wnd) { testing_support::ExpectPrintsAsPainted(wnd.m_hWnd); }));
}

}  // namespace
