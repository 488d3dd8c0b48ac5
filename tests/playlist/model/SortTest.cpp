// The compare callbacks that order rows inside a group, the control's stable sort over rows
// that compare equal, and the sorted insertion of one new episode into a shown programme.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// Changes only the answer for equal rows. Two rows with time 3 then get 1 whichever way round they
// are passed, so each claims to belong after the other, and the sort must cope with that
// contradiction.
int CALLBACK CompareOneForEqual(int row1, int, int row2, int, LPARAM context) {
    const int order = CPlayListWnd::CompareByTime(row1, 0, row2, 0, context);
    return order == 0 ? 1 : order;
}

class PlayListSort : public PlayListFixture {
protected:
    // Ids count up from 1 within a test, so two rows with the same name and time are still
    // different tasks.
    HRPTITEM AddCloud(const wchar_t* name, bool folder, LONGLONG time) {
        CloudTaskValues values;
        values.id = ++m_nextId;
        values.name = name;
        values.folder = folder;
        values.createTime = time;
        return AddNodeRow(CComPtr<IDispatch>(NewCloudTaskNode(values)), name);
    }
    // Makes either a channel or a local file with the same time value, so that a mixed list can be
    // sorted by one callback.
    HRPTITEM AddTimed(const wchar_t* name, LONGLONG time, bool local = false) {
        if (local) {
            LocalFileValues values;
            values.id = ++m_nextId;
            values.name = name;
            values.time = time;
            return m_wnd->InsertLocalFileRow(&Ctrl(), NewLocalFileNode(values), RPTI_ROOT, RPTI_LAST, 0);
        }
        ChannelNodeValues values;
        values.id = ++m_nextId;
        values.name = name;
        values.time = time;
        return m_wnd->InsertChannelRow(&Ctrl(), NewChannelNode(values), RPTI_ROOT, RPTI_LAST, 0);
    }
    // A row holding any node, as the cloud list makes them.
    HRPTITEM AddNodeRow(CComPtr<IDispatch> node, const wchar_t* title) {
        RPTITEM item;
        // The mask names the fields filled in below; a field set without its flag would not be
        // taken from the structure.
        item.mask = RPTIF_TEXT | RPTIF_PARAM | RPTIF_CHECK | RPTIF_STATE;
        item.subitem = 0;
        item.text = const_cast<LPWSTR>(title);
        // The row stores a bare pointer, which holds no reference by itself. That is why one is
        // added below.
        item.lParam = reinterpret_cast<LPARAM>(node.p);
        item.check = 2;
        HRPTITEM row = Model().InsertItem(&item, RPTI_ROOT, RPTI_LAST, -1);
        // Added only once the row exists. After a failed insertion nobody would release it and the
        // node would leak.
        if (row) node.p->AddRef();  // the row's reference, released when it goes
        return row;
    }
    int Compare(PFNRPTCOMPARE compare, HRPTITEM a, HRPTITEM b) {
        // The callbacks take row indexes, not handles, so the indexes are looked up for each call.
        // The context must be the window pointer, as it is when the control sorts.
        return compare(Model().GetItemIndex(a), 0, Model().GetItemIndex(b), 0, reinterpret_cast<LPARAM>(m_wnd.get()));
    }
    void SortRoot(PFNRPTCOMPARE compare) {
        // The callback and its context have to be in place before SortItems runs, since the sort
        // call itself names neither.
        ASSERT_TRUE(Model().SetSortCallback(compare, reinterpret_cast<LPARAM>(m_wnd.get())));
        ASSERT_TRUE(Model().SortItems(0, RPTI_ROOT, TRUE, FALSE));
    }
    long m_nextId = 0;
};

// A negative answer puts the first row ahead. Folders win before time or name is looked at: the
// folder of time 100 precedes the file of time 900. Names compare by their numbers, so "file 9"
// comes before "file 10", which a letter by letter comparison would reverse. The row without a
// node goes after the folders in both orders, but after the file by time and before it by name.
TEST_F(PlayListSort, CloudRowsPutFoldersFirstThenLaterOrByName) {
    HRPTITEM oldFolder = AddCloud(L"folder 10", true, 100);
    HRPTITEM newFile = AddCloud(L"file 9", false, 900);
    HRPTITEM oldFile = AddCloud(L"file 10", false, 100);
    HRPTITEM otherFolder = AddCloud(L"folder 9", true, 500);
    HRPTITEM twin = AddCloud(L"file 9", false, 900);
    HRPTITEM none = AddKindRow(RPTI_ROOT, 2, L"no node");
    const struct {
        HRPTITEM a, b;
        int byTime, byName;
    } cases[] = {
        {oldFolder, newFile, -1, -1}, {newFile, oldFolder, 1, 1},   {newFile, oldFile, -1, -1},
        {oldFile, newFile, 1, 1},     {otherFolder, oldFolder, -1, -1}, {newFile, twin, 0, 0},
        {none, oldFile, 1, -1},       {oldFolder, none, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Title(c.a) + L" against " + Title(c.b));
        EXPECT_EQ(c.byTime, Compare(CPlayListWnd::CompareCloudByTime, c.a, c.b));
        const int byName = Compare(CPlayListWnd::CompareCloudByName, c.a, c.b);
        // The name comparison promises only a sign, so it is reduced to -1, 0 or 1 before
        // checking. The time comparison is expected to give those exact values.
        EXPECT_EQ(c.byName, byName < 0 ? -1 : (byName > 0 ? 1 : 0));
    }
}

TEST_F(PlayListSort, ChannelsAndLocalFilesSortLaterFirst) {
    HRPTITEM a = AddTimed(L"a", 300);
    HRPTITEM b = AddTimed(L"b", 100, true);
    HRPTITEM c = AddTimed(L"c", 300, true);
    // Time 100 against 300 gives 1, so the earlier row goes below. A channel and a file with the
    // same time compare equal, which shows that the kind plays no part.
    EXPECT_EQ(1, Compare(CPlayListWnd::CompareByTime, b, a));
    EXPECT_EQ(-1, Compare(CPlayListWnd::CompareByTime, c, b));
    EXPECT_EQ(0, Compare(CPlayListWnd::CompareByTime, a, c));
}

// Rows of the same time keep the order they were inserted in: the sort is stable whatever
// sign a callback gives equal rows.
TEST_F(PlayListSort, EqualTimesKeepTheirInsertionOrder) {
    AddTimed(L"a", 3);
    AddTimed(L"b", 1);
    AddTimed(L"c", 3);
    AddTimed(L"d", 2);
    AddTimed(L"e", 1, true);
    AddTimed(L"f", 3);
    // Time 3 gives a, c, f, then 2 gives d, then 1 gives b, e; within each time the letters keep
    // the order they were added in.
    SortRoot(CPlayListWnd::CompareByTime);
    EXPECT_EQ(L"a,c,f,d,b,e", Tree());
    // A callback that answers 1 for equal rows, as the host's own lists do, leaves every row
    // once, in a stable order.
    SortRoot(CompareOneForEqual);
    EXPECT_EQ(L"a,c,f,d,b,e", Tree());
}

class PlayListNewEpisode : public PlayListFixture {
protected:
    // Today{Show{e<order>...}} with the given order numbers, episode ids 100 + order.
    void Build(const std::vector<long>& orders, bool reversed) {
        // The mark belongs to programme 10 and is set before its rows exist, so it already applies
        // when they are inserted.
        if (reversed) m_wnd->Marks().SetReversed(10, false, true);
        HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        ChannelNodeValues show;
        show.id = 10;
        show.name = L"Show";
        show.isCollection = true;
        m_show = m_wnd->InsertChannelRow(&Ctrl(), NewChannelNode(show), today, RPTI_LAST, 0);
        ASSERT_NE(nullptr, m_show);
        // Episodes are appended as given, not sorted, so a reversed case has to pass its orders
        // already descending.
        for (long order : orders) m_wnd->InsertChannelRow(&Ctrl(), Episode(order), m_show, RPTI_LAST, 0);
    }
    // Id and name follow from the order: 7 gives id 107 and the name "e7". A catalogue of 0 leaves
    // the episode outside any catalogue.
    static CComPtr<CChannelNodeStandin> Episode(long order, long catalogue = 0) {
        ChannelNodeValues values;
        values.id = 100 + order;
        values.name = L"e" + std::to_wstring(order);
        values.orderNumber = order;
        values.episodeCatalogId = catalogue;
        return NewChannelNode(values);
    }
    HRPTITEM m_show = nullptr;
};

// Covers the middle and both ends. Order 7 lands between 5 and 9 in either direction, while 12
// goes last in ascending order and first in a reversed list.
TEST_F(PlayListNewEpisode, GoesBetweenItsNeighboursInEitherOrder) {
    const struct {
        std::vector<long> shown;
        bool reversed;
        long order;
        const wchar_t* tree;
    } cases[] = {
        {{1, 5, 9}, false, 7, L"Today{Show{e1,e5,e7,e9}}"},
        {{9, 5, 1}, true, 7, L"Today{Show{e9,e7,e5,e1}}"},
        {{1, 5, 9}, false, 0, L"Today{Show{e0,e1,e5,e9}}"},
        {{1, 5, 9}, false, 12, L"Today{Show{e1,e5,e9,e12}}"},
        {{9, 5, 1}, true, 12, L"Today{Show{e12,e9,e5,e1}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        Model().DeleteAllItems();
        // Build only switches the mark on, so it has to be switched off here, or a reversed case
        // would turn round the ascending one that follows it.
        m_wnd->Marks().SetReversed(10, false, false);
        Build(c.shown, c.reversed);
        m_wnd->InsertNewEpisode(0, 10, 100 + c.order, Episode(c.order));
        EXPECT_EQ(c.tree, Tree());
    }
}

TEST_F(PlayListNewEpisode, GoesIntoItsCatalogue) {
    Build({}, false);
    CatalogNodeValues values;
    values.id = 1;
    values.name = L"1-5";
    HRPTITEM first = m_wnd->InsertCatalogRow(&Ctrl(), NewCatalogNode(values, {}), m_show, RPTI_LAST, true);
    values.id = 2;
    values.name = L"6-10";
    HRPTITEM second = m_wnd->InsertCatalogRow(&Ctrl(), NewCatalogNode(values, {}), m_show, RPTI_LAST, true);
    m_wnd->InsertChannelRow(&Ctrl(), Episode(2, 1), first, RPTI_LAST, 0);
    m_wnd->InsertChannelRow(&Ctrl(), Episode(8, 2), second, RPTI_LAST, 0);
    // By order alone 6 falls between e2 and e8, which lie in different catalogues. The episode's
    // catalogue id, 2, decides, and within that catalogue it goes before e8.
    m_wnd->InsertNewEpisode(0, 10, 106, Episode(6, 2));
    EXPECT_EQ(L"Today{Show{1-5{e2},6-10{e6,e8}}}", Tree());
}

// Each call breaks one condition and must leave the tree exactly as it was.
TEST_F(PlayListNewEpisode, IsIgnoredUnlessTheProgrammeShowsItsList) {
    Build({1, 5}, false);
    const std::wstring before = Tree();
    m_wnd->InsertNewEpisode(1, 10, 107, Episode(7));  // only flag 0 is an insertion
    // Episode 105 was added by Build, so accepting it would show the same episode twice.
    m_wnd->InsertNewEpisode(0, 10, 105, Episode(5));  // shown already
    m_wnd->InsertNewEpisode(0, 11, 107, Episode(7));  // no row for the programme
    m_wnd->InsertNewEpisode(0, 10, 107, nullptr);
    EXPECT_EQ(before, Tree());
    // With TRUE only the children go and the programme row stays, as the final tree shows. An
    // empty programme counts as one whose list is not loaded, so adding a single episode would
    // make a partial list look complete.
    Model().DeleteItem(m_show, TRUE);
    m_wnd->InsertNewEpisode(0, 10, 107, Episode(7));  // its list is not loaded
    EXPECT_EQ(L"Today{Show}", Tree());
}

}  // namespace
}  // namespace playlist_tests
