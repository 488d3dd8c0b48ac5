// What the context menus offer: one row by its kind and level, a selection of several rows
// with the row under the pointer as reference, the space below the rows; the availability of
// single actions for the buttons and tooltips.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "module/HostServices.h"
#include "playlist/PlayListTexts.h"
#include "standins/host/SidePanelPageStandin.h"
#include "tests/playlist/menus/MenuFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

using PlayListMenus = MenuFixture;

// A row's menu by its kind and level; nullopt-like `none` when the row gets no menu.
struct RowCase {
    const char* what;
    // Gets a fresh Today group, which a builder may leave unused: the to-watch and recommended
    // cases make a group of their own.
    std::function<HRPTITEM(MenuFixture&, HRPTITEM group)> build;  // the row the menu is asked for
    // When set, expected is not read; the test checks instead that the entries were left alone.
    bool none;
    PlayListMenuEntries expected;
};

// Builds one row per case and compares the whole set of entries. 1 offers an action, 0 withholds
// it, and -1 offers the opposite one, such as removing a favourite or taking back the watched
// mark. Cases that list nine values leave refresh, upload and resume at 0.
TEST_F(PlayListMenus, OneRowGetsTheMenuOfItsKindAndLevel) {
    using F = MenuFixture;
    // Takes away the download and nothing else: the fifth value of the programme menu goes from 1
    // to 0. The disabled flag below has the same effect by another field.
    const auto live = [](ChannelValues& v) { v.channelType = 5; };
    const auto disabled = [](ChannelValues& v) { v.downloadDisabled = 1; };
    // Flag and number are set together. On a programme this removes share, download and both link
    // entries, while detail, favourite and watched stay.
    const auto subId = [](ChannelValues& v) {
        v.subIdFlag = true;
        v.subId = 77;
    };
    // On a programme this leaves only play, delete and watched. On an episode that also has a sub
    // id, favourite, detail and the play link are still expected.
    const auto cloud = [](ChannelValues& v) { v.cloudItem = true; };
    // The inner lambda copies k, because it runs after the outer call has returned and its
    // parameter is gone.
    const auto kind = [](long k) { return [k](ChannelValues& v) { v.kind = k; }; };
    const RowCase cases[] = {
        // Programmes (level 1): everything, minus what the channel cannot do.
        {"programme", [](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true); }, false,
         Menu(1, 1, 1, 1, 1, 1, 1, 1, 1)},
        {"favourite programme",
         [](F& f, HRPTITEM g) {
             // The row goes in with state bits 0, as in the plain programme case. The store's
             // record for id 10 is the only difference, and it turns the favourite value from 1 to
             // -1.
             f.AddFavourite(10, true);
             return f.AddChannel(g, 10, true);
         },
         false, Menu(1, 1, -1, 1, 1, 1, 1, 1, 1)},
        {"watched programme",
         [](F& f, HRPTITEM g) {
             // MarkWatched works on a row, so the row has to be inserted first; the ninth value
             // then becomes -1.
             HRPTITEM row = f.AddChannel(g, 10, true);
             f.m_wnd->MarkWatched(row, true);
             return row;
         },
         false, Menu(1, 1, 1, 1, 1, 1, 1, 1, -1)},
        {"live programme", [live](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true, live); }, false,
         Menu(1, 1, 1, 1, 0, 1, 1, 1, 1)},
        {"download disabled", [disabled](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true, disabled); }, false,
         Menu(1, 1, 1, 1, 0, 1, 1, 1, 1)},
        {"sub-id programme", [subId](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true, subId); }, false,
         Menu(1, 1, 1, 0, 0, 1, 0, 0, 1)},
        {"cloud programme", [cloud](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true, cloud); }, false,
         Menu(1, 1, 0, 0, 0, 0, 0, 0, 1)},
        // Rows of the to-watch group are level 2 but their own top rows: the programme menu.
        {"programme to watch",
         [](F& f, HRPTITEM) {
             // Compared with the same programme under Today, this group takes away download and
             // the watched entry; delete and both links stay.
             return f.AddChannel(f.AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"To watch"), 10, true);
         },
         false, Menu(1, 1, 1, 1, 0, 1, 1, 1, 0)},
        // Episodes (level 2 under their programme): never delete.
        {"episode", [](F& f, HRPTITEM g) { return f.AddChannel(f.AddChannel(g, 10, true), 11, false); }, false,
         Menu(1, 0, 1, 1, 1, 1, 1, 1, 1)},
        {"episode of a favourite programme",
         [](F& f, HRPTITEM g) {
             // Only programme 10 is in the store. Episode 11 still answers -1, so its favourite
             // entry is decided by the programme above it.
             f.AddFavourite(10, true);
             return f.AddChannel(f.AddChannel(g, 10, true), 11, false);
         },
         false, Menu(1, 0, -1, 1, 1, 1, 1, 1, 1)},
        {"episode of a favourite standalone programme",
         [](F& f, HRPTITEM g) {
             // Program type 2 breaks the tie to the programme: episode 11 is looked up for itself,
             // is not in the store, and offers adding (1) although programme 10 is a favourite.
             f.AddFavourite(10, true);
             HRPTITEM top = f.AddChannel(g, 10, true, [](ChannelValues& v) { v.programType = 2; });
             return f.AddChannel(top, 11, false);
         },
         false, Menu(1, 0, 1, 1, 1, 1, 1, 1, 1)},
        {"episode under a catalogue of value 2 is its own favourite",
         [](F& f, HRPTITEM g) {
             // The catalogue stands between episode and programme. With value 2 the record of
             // programme 10 no longer counts for episode 11, so the entry is 1 and not -1.
             f.AddFavourite(10, true);
             return f.AddChannel(f.AddCatalogue(f.AddChannel(g, 10, true), 2), 11, false);
         },
         false, Menu(1, 0, 1, 1, 1, 1, 1, 1, 1)},
        {"cloud episode with a sub id",
         [cloud, subId](F& f, HRPTITEM g) {
             // The captures by reference hold, because the change is applied inside AddChannel,
             // before cloud and subId can go out of scope.
             return f.AddChannel(f.AddChannel(g, 10, true), 11, false, [&](ChannelValues& v) {
                 cloud(v);
                 subId(v);
             });
         },
         false, Menu(1, 0, 1, 0, 0, 1, 1, 0, 1)},
        {"virtual channel episode", [kind](F& f, HRPTITEM g) { return f.AddChannel(f.AddChannel(g, 10, true), 11, false, kind(7)); },
         false, Menu(1, 0, 1, 1, 1, 1, 1, 1, 1)},
        {"virtual channel on top", [kind](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true, kind(7)); }, true, {}},
        // Recommended programmes.
        {"recommended",
         [kind](F& f, HRPTITEM) {
             // The same kind directly under the Today group gets no menu, as the next case shows,
             // so the place below the recommended group matters. There delete, download and
             // watched are withheld.
             return f.AddChannel(f.AddKindRow(RPTI_ROOT, WatchGroupRecommend, L"Recommended"), 10, true, kind(5));
         },
         false, Menu(1, 0, 1, 1, 0, 1, 1, 1, 0)},
        {"recommended on top", [kind](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true, kind(5)); }, true, {}},
        // Catalogues: their programme decides the download. A catalogue of value 1 to 3 acts
        // for itself and keeps no favourite record; one of another value acts for its programme.
        {"catalogue", [](F& f, HRPTITEM g) { return f.AddCatalogue(f.AddChannel(g, 10, true), 1); }, false,
         Menu(1, 0, 0, 1, 1, 1, 1, 1, 1)},
        {"catalogue of value 5", [](F& f, HRPTITEM g) { return f.AddCatalogue(f.AddChannel(g, 10, true), 5); },
         false, Menu(1, 0, 1, 1, 1, 1, 1, 1, 1)},
        {"catalogue of value 5 of a favourite programme",
         [](F& f, HRPTITEM g) {
             // A catalogue of value 5 takes over the record of programme 10 and shows -1; with
             // value 1 the favourite entry would be 0 whatever the store holds.
             f.AddFavourite(10, true);
             return f.AddCatalogue(f.AddChannel(g, 10, true), 5);
         },
         false, Menu(1, 0, -1, 1, 1, 1, 1, 1, 1)},
        {"catalogue of a live programme",
         [live](F& f, HRPTITEM g) { return f.AddCatalogue(f.AddChannel(g, 10, true, live), 5); }, false,
         Menu(1, 0, 1, 1, 0, 1, 1, 1, 1)},
        {"catalogue of a cloud programme",
         [cloud](F& f, HRPTITEM g) { return f.AddCatalogue(f.AddChannel(g, 10, true, cloud), 1); }, false,
         Menu(1, 0, 0, 1, 0, 1, 1, 1, 1)},
        {"catalogue of a download-disabled programme",
         [disabled](F& f, HRPTITEM g) { return f.AddCatalogue(f.AddChannel(g, 10, true, disabled), 1); }, false,
         Menu(1, 0, 0, 1, 0, 1, 1, 1, 1)},
        {"catalogue of a sub-id programme",
         [subId](F& f, HRPTITEM g) { return f.AddCatalogue(f.AddChannel(g, 10, true, subId), 1); }, false,
         Menu(1, 0, 0, 0, 0, 1, 0, 0, 1)},
        // Local files: play only while the file is there, nothing that names it to others.
        {"local file on top", [](F& f, HRPTITEM) { return f.AddLocalFile(RPTI_ROOT, 40, true); }, false,
         Menu(1, 1, 0, 0, 0, 0, 0, 0, 1)},
        {"missing local file", [](F& f, HRPTITEM g) { return f.AddLocalFile(g, 40, false); }, false,
         Menu(0, 1, 0, 0, 0, 0, 0, 0, 1)},
        {"watched local file",
         [](F& f, HRPTITEM g) {
             // Takes the same path as the watched programme, but the file keeps only play and
             // delete beside the -1.
             HRPTITEM row = f.AddLocalFile(g, 40, true);
             f.m_wnd->MarkWatched(row, true);
             return row;
         },
         false, Menu(1, 1, 0, 0, 0, 0, 0, 0, -1)},
        {"local file to watch",
         [](F& f, HRPTITEM) { return f.AddLocalFile(f.AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"To watch"), 40, true); },
         false, Menu(1, 1, 0, 0, 0, 0, 0, 0, 0)},
        // Cloud tasks: never share; upload by state; folders refresh.
        {"uploading cloud file", [](F& f, HRPTITEM g) { return f.AddCloudTask(g, 50, false, ROWSTATE_CLOUD_UPLOADING); },
         false, Menu(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1)},
        {"paused cloud file", [](F& f, HRPTITEM g) { return f.AddCloudTask(g, 50, false, ROWSTATE_CLOUD_PAUSED); },
         false, Menu(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1)},
        {"cloud folder", [](F& f, HRPTITEM g) { return f.AddCloudTask(g, 50, true, 0); }, false,
         Menu(1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0)},
        {"failed cloud folder",
         [](F& f, HRPTITEM g) { return f.AddCloudTask(g, 50, true, ROWSTATE_CLOUD_UPLOADFAILED); }, false,
         Menu(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1)},
        {"cloud folder four deep",
         [](F& f, HRPTITEM g) {
             // Folder 53 lies below the group, 51 and 52. At that depth play and refresh, which a
             // folder right under the group has, are both 0 and only delete is left.
             return f.AddCloudTask(f.AddCloudTask(f.AddCloudTask(g, 51, true, 0), 52, true, 0), 53, true, 0);
         },
         false, Menu(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        // Rows without a menu.
        {"group row", [](F&, HRPTITEM g) { return g; }, true, {}},
        {"fetch failed row",
         [](F& f, HRPTITEM g) { return f.m_wnd->InsertSpecialRow(&f.Ctrl(), g, RPTI_LAST, ROW_FETCHFAILED, 0); }, true,
         {}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        Model().DeleteAllItems();
        // The favourites store and the watched marks are not part of the model, so DeleteAllItems
        // leaves them. The cases reuse ids such as 10 and 40, and a record left by one case would
        // turn a later 1 into -1.
        InstalledFavorites()->Clear();
        ClearWatchedMarks();
        HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        HRPTITEM row = c.build(*this, group);
        ASSERT_NE(nullptr, row);
        // No expected menu contains a 9, so an entry that GetRowMenu forgets to fill shows up, and
        // so does one it writes for a row without a menu.
        PlayListMenuEntries entries = Menu(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
        const bool got = m_wnd->GetRowMenu(&Ctrl(), row, &entries);
        EXPECT_EQ(!c.none, got);
        if (!c.none) {
            EXPECT_EQ(c.expected, entries);
        } else {
            EXPECT_EQ(Menu(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9), entries) << "untouched";
        }
    }
}

// What the favourite entry offers is what the favourite command changes: adding turns the
// entry into removal, removing turns it back.
TEST_F(PlayListMenus, TheFavouriteEntryFollowsTheFavouriteCommand) {
    using F = MenuFixture;
    struct Case {
        const char* what;
        std::function<HRPTITEM(MenuFixture&, HRPTITEM group)> build;
        // Kind of the group the row is built in; the loop makes the group, the builder only the
        // rows below it.
        long group;
    };
    const Case cases[] = {
        {"programme", [](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true); }, WatchGroupToday},
        {"episode", [](F& f, HRPTITEM g) { return f.AddChannel(f.AddChannel(g, 10, true), 11, false); }, WatchGroupToday},
        {"episode under a catalogue of value 2",
         [](F& f, HRPTITEM g) { return f.AddChannel(f.AddCatalogue(f.AddChannel(g, 10, true), 2), 11, false); },
         WatchGroupToday},
        {"catalogue of value 5", [](F& f, HRPTITEM g) { return f.AddCatalogue(f.AddChannel(g, 10, true), 5); },
         WatchGroupToday},
        // It stands for itself there, and is kept and found again by its own collection flag.
        {"programme to watch", [](F& f, HRPTITEM g) { return f.AddChannel(g, 10, true); }, WatchGroupUnWatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model().DeleteAllItems();
        InstalledFavorites()->Clear();
        HRPTITEM row = c.build(*this, AddKindRow(RPTI_ROOT, c.group, L"Group"));
        ASSERT_NE(nullptr, row);
        // HandleMenuCmd is given no row and works on the selection, so the row must be selected
        // before the commands are sent.
        Select({row});
        PlayListMenuEntries entries;
        ASSERT_TRUE(m_wnd->GetRowMenu(&Ctrl(), row, &entries));
        // Starting from 1 is part of the test: without it the -1 after the first command would not
        // prove that the command added anything.
        ASSERT_EQ(1, entries.favourite);
        // 3 is the command offered while the favourite entry is 1, and 6 the one offered while it
        // is -1. The menu is asked for again after each, so command and menu must look up the same
        // record: the programme's for a plain episode, the episode's own under a catalogue of
        // value 2.
        m_wnd->HandleMenuCmd(3);
        ASSERT_TRUE(m_wnd->GetRowMenu(&Ctrl(), row, &entries));
        EXPECT_EQ(-1, entries.favourite) << "added";
        m_wnd->HandleMenuCmd(6);
        ASSERT_TRUE(m_wnd->GetRowMenu(&Ctrl(), row, &entries));
        EXPECT_EQ(1, entries.favourite) << "removed";
    }
}

// The level chooses the rule, not the row alone: a programme asked for the child rules of a
// level it does not have still gets the programme menu (its own top row), an episode asked
// for the top-row rules gets the programme rules.
TEST_F(PlayListMenus, TheLevelChoosesTheRule) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM programme = AddChannel(group, 10, true);
    HRPTITEM episode = AddChannel(programme, 11, false);
    PlayListMenuEntries entries;
    ASSERT_TRUE(m_wnd->GetTopRowMenu(&Ctrl(), episode, &entries));
    EXPECT_EQ(1, entries.remove) << "the programme rules offer delete";
    ASSERT_TRUE(m_wnd->GetChildRowMenu(&Ctrl(), programme, &entries));
    EXPECT_EQ(1, entries.remove) << "its own top row: the programme rules";
    ASSERT_TRUE(m_wnd->GetChildRowMenu(&Ctrl(), episode, &entries));
    EXPECT_EQ(0, entries.remove);
    // Control, row and result pointer are each null in turn; the answer is false in all three
    // cases, so a caller need not check them first.
    EXPECT_FALSE(m_wnd->GetRowMenu(nullptr, episode, &entries));
    EXPECT_FALSE(m_wnd->GetRowMenu(&Ctrl(), nullptr, &entries));
    EXPECT_FALSE(m_wnd->GetRowMenu(&Ctrl(), episode, nullptr));
}

// The lists give their rows other levels (every channel of the favourites is level 2): a
// programme keeps the programme rules and its episode the episode rules in each of them.
TEST_F(PlayListMenus, EveryListKeepsTheRulesOfItsRows) {
    // The row tree is built again under each list type, after the switch, so rows of one list
    // never serve for another. The two menus differ only in their second value: the programme
    // offers delete, the episode does not.
    for (long listType : {LISTTYPE_RECENT, LISTTYPE_FAVORITES, LISTTYPE_LIVETV, LISTTYPE_LOCALFILES}) {
        SCOPED_TRACE(listType);
        m_wnd->FilterList(listType, true);
        Model().DeleteAllItems();
        HRPTITEM programme = AddChannel(AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today"), 10, true);
        HRPTITEM episode = AddChannel(programme, 11, false);
        ASSERT_TRUE(programme && episode);
        PlayListMenuEntries entries;
        ASSERT_TRUE(m_wnd->GetRowMenu(&Ctrl(), programme, &entries));
        EXPECT_EQ(Menu(1, 1, 1, 1, 1, 1, 1, 1, 1), entries);
        ASSERT_TRUE(m_wnd->GetRowMenu(&Ctrl(), episode, &entries));
        EXPECT_EQ(Menu(1, 0, 1, 1, 1, 1, 1, 1, 1), entries);
    }
}

// Has no flag for a missing menu, because every case here must get one.
struct SelectionCase {
    const char* what;
    // Selects the rows and answers the reference row (the one under the pointer).
    std::function<HRPTITEM(MenuFixture&, HRPTITEM group)> build;
    // The menu for the whole selection, which can differ from what the reference row would get
    // alone.
    PlayListMenuEntries expected;
};

// In all cases share and both link entries are 0 and delete is 1, even for episodes, whose own
// menu has no delete. The other entries depend on the reference row, on the rows selected with it
// and on the programme or group above them.
TEST_F(PlayListMenus, SelectionMenuFollowsEverySelectedRow) {
    using F = MenuFixture;
    const auto kind = [](long k) { return [k](ChannelValues& v) { v.kind = k; }; };
    const SelectionCase cases[] = {
        {"two episodes",
         [](F& f, HRPTITEM g) {
             // Alone, each of these episodes would get delete 0, share 1 and both links 1;
             // selected together they get delete 1, share 0 and no links.
             HRPTITEM top = f.AddChannel(g, 10, true);
             HRPTITEM a = f.AddChannel(top, 11, false);
             HRPTITEM b = f.AddChannel(top, 12, false);
             f.Select({a, b});
             return a;
         },
         Menu(1, 1, 1, 0, 1, 1, 0, 0, 1)},
        {"two episodes of a live programme",
         [](F& f, HRPTITEM g) {
             // The live type is set on the programme only, and the episodes keep the default.
             // Download still becomes 0, so it is the programme above the rows that decides it.
             HRPTITEM top = f.AddChannel(g, 10, true, [](ChannelValues& v) { v.channelType = 5; });
             HRPTITEM a = f.AddChannel(top, 11, false);
             HRPTITEM b = f.AddChannel(top, 12, false);
             f.Select({a, b});
             return b;
         },
         Menu(1, 1, 1, 0, 0, 1, 0, 0, 1)},
        {"two watched episodes",
         [](F& f, HRPTITEM g) {
             HRPTITEM top = f.AddChannel(g, 10, true);
             HRPTITEM a = f.AddChannel(top, 11, false);
             HRPTITEM b = f.AddChannel(top, 12, false);
             // Marks the programme and not the episodes; both episodes count as watched through
             // it, and the entry becomes -1.
             f.m_wnd->MarkWatched(top, true);
             f.Select({a, b});
             return a;
         },
         Menu(1, 1, 1, 0, 1, 1, 0, 0, -1)},
        {"one of two episodes watched",
         [](F& f, HRPTITEM g) {
             HRPTITEM top = f.AddChannel(g, 10, true);
             HRPTITEM a = f.AddChannel(top, 11, false);
             HRPTITEM b = f.AddChannel(top, 12, false);
             // One watched row is not enough: the entry turns to -1 only when the whole selection
             // is watched. Episode 12 is not, so marking is still offered, although the reference
             // row itself is already marked.
             f.m_wnd->MarkWatched(a, true);
             f.Select({a, b});
             return a;
         },
         Menu(1, 1, 1, 0, 1, 1, 0, 0, 1)},
        {"two watched local files",
         [](F& f, HRPTITEM g) {
             HRPTITEM a = f.AddLocalFile(g, 40, true);
             HRPTITEM b = f.AddLocalFile(g, 41, true);
             // The marks are set by id and not through the rows, so the ids must be those the file
             // nodes were made with.
             f.m_wnd->Marks().AddWatchedId(40);
             f.m_wnd->Marks().AddWatchedId(41);
             f.Select({a, b});
             return a;
         },
         Menu(1, 1, 0, 0, 0, 0, 0, 0, -1)},
        {"a missing local file under the pointer",
         [](F& f, HRPTITEM g) {
             // Play is 0 although file 41 exists, while delete and the watched entry are not
             // affected by the missing file.
             HRPTITEM a = f.AddLocalFile(g, 40, false);
             HRPTITEM b = f.AddLocalFile(g, 41, true);
             f.Select({a, b});
             return a;
         },
         Menu(0, 1, 0, 0, 0, 0, 0, 0, 1)},
        {"programmes to watch",
         [](F& f, HRPTITEM) {
             // As for a single row of this group, download and the watched entry are 0.
             HRPTITEM group = f.AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"To watch");
             HRPTITEM a = f.AddChannel(group, 10, true);
             HRPTITEM b = f.AddChannel(group, 12, true);
             f.Select({a, b});
             return b;
         },
         Menu(1, 1, 1, 0, 0, 1, 0, 0, 0)},
        {"recommended programmes",
         [kind](F& f, HRPTITEM) {
             // A single recommended programme has delete 0, yet the selection of two offers it.
             HRPTITEM group = f.AddKindRow(RPTI_ROOT, WatchGroupRecommend, L"Recommended");
             HRPTITEM a = f.AddChannel(group, 10, true, kind(5));
             HRPTITEM b = f.AddChannel(group, 12, true, kind(5));
             f.Select({a, b});
             return a;
         },
         Menu(1, 1, 1, 0, 0, 1, 0, 0, 0)},
        {"a virtual channel under the pointer",
         [kind](F& f, HRPTITEM g) {
             HRPTITEM top = f.AddChannel(g, 10, true);
             // The virtual channel costs the selection its download, although such an episode on
             // its own has download 1.
             HRPTITEM a = f.AddChannel(top, 11, false, kind(7));
             HRPTITEM b = f.AddChannel(top, 12, false);
             f.Select({a, b});
             return a;
         },
         Menu(1, 1, 1, 0, 0, 1, 0, 0, 1)},
        {"cloud files uploading and paused",
         [](F& f, HRPTITEM g) {
             // One value could not show both states, so the selection uses two: upload 1 stands
             // for the uploading file and resume 1 for the paused one. A single paused file would
             // instead show -1 in the upload entry.
             HRPTITEM folder = f.AddCloudTask(g, 50, true, 0);
             HRPTITEM a = f.AddCloudTask(folder, 51, false, ROWSTATE_CLOUD_UPLOADING);
             HRPTITEM b = f.AddCloudTask(folder, 52, false, ROWSTATE_CLOUD_PAUSED);
             f.Select({a, b});
             return a;
         },
         Menu(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1)},
        {"a childless cloud folder under the pointer",
         [](F& f, HRPTITEM g) {
             // Play follows from the empty folder under the pointer and is 0. Resume is 1 because
             // of the other folder, whose upload failed, so the reference row alone does not
             // decide the menu.
             HRPTITEM a = f.AddCloudTask(g, 50, true, 0);
             HRPTITEM b = f.AddCloudTask(g, 51, true, ROWSTATE_CLOUD_UPLOADFAILED);
             f.Select({a, b});
             return a;
         },
         Menu(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)},
        {"cloud episodes",
         [](F& f, HRPTITEM g) {
             // Here the cloud flag sits on the episodes and the programme above has none. That is
             // enough to take away favourite, download, detail and watched.
             HRPTITEM top = f.AddChannel(g, 10, true);
             const auto cloud = [](ChannelValues& v) { v.cloudItem = true; };
             HRPTITEM a = f.AddChannel(top, 11, false, cloud);
             HRPTITEM b = f.AddChannel(top, 12, false, cloud);
             f.Select({a, b});
             return a;
         },
         Menu(1, 1, 0, 0, 0, 0, 0, 0, 0)},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Model().DeleteAllItems();
        // Marks set by an earlier case would otherwise make rows with the same ids count as
        // watched. The favourites store needs no clearing, since no case adds to it.
        ClearWatchedMarks();
        HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        HRPTITEM reference = c.build(*this, group);
        ASSERT_NE(nullptr, reference);
        // Makes sure the builder's selection really holds both rows; with fewer, the result would
        // say nothing about the rules for several rows.
        ASSERT_EQ(2, Model().GetSelectedCount());
        PlayListMenuEntries entries;
        ASSERT_TRUE(m_wnd->GetSelectionMenu(&Ctrl(), reference, &entries));
        EXPECT_EQ(c.expected, entries);
        EXPECT_NE(-1, entries.favourite) << "a selection never offers removal";
    }
}

// The space below the rows offers only the cloud view's refresh.
TEST_F(PlayListMenus, EmptyAreaOffersRefreshOnlyInTheCloudView) {
    // The state is shared with the installed page, so changing localToCloud below changes what the
    // window reads from it.
    std::shared_ptr<SidePanelPageState> page;
    CComPtr<CScriptObjectStandin> pageObject = InstallSidePanelPage(&page);
    ASSERT_TRUE(pageObject && page);
    struct Case {
        long listType;
        bool cloudView;
        bool menu;
    };
    const Case cases[] = {
        {LISTTYPE_LOCALFILES, true, true},
        {LISTTYPE_LOCALFILES, false, false},
        {LISTTYPE_RECENT, true, false},
        {LISTTYPE_FAVORITES, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.listType << " cloud view " << c.cloudView);
        // The cloud view is off while the list is switched and set only afterwards, so FilterList
        // runs under the same condition in each case and only the question for the menu sees the
        // case's value.
        page->localToCloud = false;
        m_wnd->FilterList(c.listType, true);
        page->localToCloud = c.cloudView;
        PlayListMenuEntries entries;
        EXPECT_EQ(c.menu, m_wnd->GetEmptyAreaMenu(&entries));
        if (c.menu) {
            // Only the tenth value, refresh, is set; there is no row that play or delete could act
            // on.
            EXPECT_EQ(Menu(0, 0, 0, 0, 0, 0, 0, 0, 0, 1), entries);
        }
    }
    // Takes the page out of the host services again, so that later tests do not find it there.
    UnregisterHostService(kSidePanelPageName);
}

// The row buttons, the click handling and the tooltips ask single actions.
TEST_F(PlayListMenus, ActionsAvailablePerRowKind) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    const auto kind = [](long k) { return [k](ChannelValues& v) { v.kind = k; }; };
    HRPTITEM programme = AddChannel(group, 10, true);
    HRPTITEM episode = AddChannel(programme, 11, false);
    HRPTITEM recommended = AddChannel(group, 12, false, kind(5));
    HRPTITEM virtualChannel = AddChannel(group, 13, true, kind(7));
    // Gives the virtual channel a row beneath it, as the programme and the group have. These three
    // are the rows expected to offer reverse in the table.
    AddChannel(virtualChannel, 14, false);
    HRPTITEM tvChannel = AddChannel(group, 15, false, kind(NODE_TVCHANNEL));
    HRPTITEM cloudItem = AddChannel(group, 16, false, [](ChannelValues& v) { v.cloudItem = true; });
    HRPTITEM catalogue = AddCatalogue(programme, 1);
    HRPTITEM file = AddLocalFile(group, 40, true);
    HRPTITEM missing = AddLocalFile(group, 41, false);
    HRPTITEM cloudTask = AddCloudTask(group, 50, false, 0);
    // A programme of the guide carries the same bit as a missing file, meaning "upcoming".
    HRPTITEM upcoming = AddChannel(group, 17, false, kind(NODE_TVCHANNEL));
    // The row kind has to be looked at before the bit is: read as a missing file, this row would
    // lose every action, but it is expected to answer like the plain TV channel.
    CPlayListUtils::SetRowStateBits(&Ctrl(), upcoming, ROWSTATE_UPCOMING, false);
    // A null row makes every action unavailable, so a failed insertion could pass for a correct
    // false in the table.
    ASSERT_TRUE(programme && episode && recommended && virtualChannel && tvChannel && cloudItem && catalogue && file &&
                missing && cloudTask && upcoming);
    // Inserting the row must already have noticed that the file is not there; the false answers
    // expected for it rest on this bit.
    ASSERT_TRUE(State(missing) & ROWSTATE_FILEMISSING);

    struct Case {
        const char* what;
        HRPTITEM row;
        // Actions 0 (play), 3 (favourite), 6 (remove favourite), 8 (reverse), 9 (pin), 14 (refresh).
        bool play, favourite, removeFavourite, reverse, pin, refresh;
    };
    // Actions 3 and 6 are true together for programmes that this test never adds to the
    // favourites. Availability follows from the kind of row and not from the store, whereas the
    // menu offers only one of the two. The virtual channel also has actions here, although its
    // menu on top is refused.
    const Case cases[] = {
        {"programme", programme, true, true, true, true, true, true},
        {"episode", episode, true, true, true, false, true, true},
        {"recommended", recommended, true, true, true, false, false, true},
        {"virtual channel", virtualChannel, true, true, true, true, true, true},
        {"tv channel", tvChannel, true, true, true, false, false, true},
        {"cloud item", cloudItem, true, false, false, false, true, true},
        {"catalogue", catalogue, true, false, false, false, false, true},
        {"local file", file, true, false, false, false, false, true},
        {"missing local file", missing, false, false, false, false, false, false},
        {"cloud task", cloudTask, true, false, false, false, false, true},
        {"group", group, true, false, false, true, false, true},
        {"upcoming guide programme", upcoming, true, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.play, m_wnd->IsActionAvailable(&Ctrl(), c.row, 0));
        EXPECT_EQ(c.favourite, m_wnd->IsActionAvailable(&Ctrl(), c.row, 3));
        EXPECT_EQ(c.removeFavourite, m_wnd->IsActionAvailable(&Ctrl(), c.row, 6));
        EXPECT_EQ(c.reverse, m_wnd->IsActionAvailable(&Ctrl(), c.row, 8));
        EXPECT_EQ(c.pin, m_wnd->IsActionAvailable(&Ctrl(), c.row, 9));
        EXPECT_EQ(c.refresh, m_wnd->IsActionAvailable(&Ctrl(), c.row, 14));
    }
    // Runs through the numbers 0 to 16, including those the table leaves out. For the missing file
    // this is stricter than its context menu, which still offers delete and the watched entry.
    for (long action = 0; action <= 16; ++action) {
        SCOPED_TRACE(action);
        EXPECT_FALSE(m_wnd->IsActionAvailable(&Ctrl(), missing, action)) << "a missing file offers nothing";
        EXPECT_FALSE(m_wnd->IsActionAvailable(nullptr, programme, action));
        EXPECT_FALSE(m_wnd->IsActionAvailable(&Ctrl(), nullptr, action));
    }
    // Both variables keep the old handle after the deletion, and the call must notice that it no
    // longer names a row. This comes last because the table above still needs the episode.
    HRPTITEM gone = episode;
    Model().DeleteItem(episode, FALSE);
    EXPECT_FALSE(m_wnd->IsActionAvailable(&Ctrl(), gone, 0)) << "a row that went";
}

// The tips of the row buttons say what a click would do by the same rules.
TEST_F(PlayListMenus, ButtonTipsFollowTheActions) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM programme = AddChannel(group, 10, true);
    HRPTITEM episode = AddChannel(programme, 11, false);
    HRPTITEM file = AddLocalFile(group, 40, true);
    struct Case {
        HRPTITEM row;
        long part;
        const wchar_t* tip;  // null: no tip
    };
    // An unavailable favourite still gets a tip that says the programme cannot be added, while an
    // unavailable reverse or pin gets no tip at all.
    const Case cases[] = {
        {programme, kPartFavoriteButton, L"收藏当前节目"},
        {file, kPartFavoriteButton, L"此节目无法收藏"},
        {programme, kPartReverseButton, L"反序播放本组内的节目"},
        {episode, kPartReverseButton, nullptr},
        {programme, kPartPinButton, L"固定当前节目到播放列表顶部"},
        {file, kPartPinButton, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Title(c.row).c_str() << " part " << c.part);
        // Filled by hand in place of a real hit test, so item and row index must name the same
        // row.
        RPTHITTESTINFO hit;
        hit.item = c.row;
        hit.row = Model().GetItemIndex(c.row);
        hit.part = c.part;
        std::wstring text;
        // The returned number tells whether there is a tip; the text is compared only when one is
        // expected.
        const long number = m_wnd->GetToolTipText(&Ctrl(), hit, &text);
        if (c.tip) {
            EXPECT_NE(kNoToolTip, number);
            EXPECT_EQ(std::wstring(c.tip), text);
        } else {
            EXPECT_EQ(kNoToolTip, number);
        }
    }
}

// Needs no window or fixture, because both functions work on plain values.
TEST(PlayListMenuEntries, CommandsTheEntriesOffer) {
    struct Case {
        PlayListMenuEntries entries;
        long command;
        bool offered;
    };
    // Where an entry has two directions, each sign answers to its own command: favourite 1 to 3
    // and -1 to 6, upload 1 to 16 and -1 to 15. Command 15 is also offered by resume 1, which is
    // how a selection asks for it. Command 11 belongs to the page link and not to the play link,
    // and 7 and 17 are refused even with every entry at 1.
    const Case cases[] = {
        {Menu(1, 0, 0, 0, 0, 0, 0, 0, 0), 0, true},
        {Menu(0, 1, 0, 0, 0, 0, 0, 0, 0), 0, false},
        {Menu(0, 0, 1, 0, 0, 0, 0, 0, 0), 3, true},
        {Menu(0, 0, 1, 0, 0, 0, 0, 0, 0), 6, false},
        {Menu(0, 0, -1, 0, 0, 0, 0, 0, 0), 6, true},
        {Menu(0, 0, -1, 0, 0, 0, 0, 0, 0), 3, false},
        {Menu(0, 0, 0, 0, 1, 0, 0, 0, 0), 4, true},
        {Menu(0, 0, 0, 0, 0, 0, 0, 1, 0), 11, true},
        {Menu(0, 0, 0, 0, 0, 0, 1, 0, 0), 11, false},
        {Menu(0, 0, 0, 0, 0, 0, 0, 0, -1), 13, true},
        {Menu(0, 0, 0, 0, 0, 0, 0, 0, -1), 12, false},
        {Menu(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0), 15, true},
        {Menu(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), 15, true},
        {Menu(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0), 15, false},
        {Menu(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0), 16, true},
        {Menu(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 7, false},
        {Menu(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.offered, PlayListMenuOffers(c.entries, c.command));
    }
    // The selected bit is mixed in to show that bits outside the cloud state do not disturb the
    // result.
    EXPECT_EQ(1, PlayListCloudUploadState(ROWSTATE_CLOUD_UPLOADING | ROWSTATE_SELECTED));
    EXPECT_EQ(-1, PlayListCloudUploadState(ROWSTATE_CLOUD_STATUS6));
    EXPECT_EQ(-1, PlayListCloudUploadState(ROWSTATE_CLOUD_UPLOADFAILED));
    // A failed import gives 0, unlike a failed upload: such a row is offered neither command 15
    // nor 16.
    EXPECT_EQ(0, PlayListCloudUploadState(ROWSTATE_CLOUD_IMPORTFAILED));
}

}  // namespace
}  // namespace playlist_tests
