// The rows' answer to records the host added: the group the record goes to, the row that is
// there already, and the lists that take no such rows.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "host/IPlayRecordEventFilter.h"
#include "module/HostServices.h"
#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// Hands records to OnRecordAdded directly and checks where their rows end up. The outcome depends
// on the kind of the record, on the list shown and on whether a row with that id exists already,
// so each test picks its list with FilterList before it adds anything. Records carry the time
// m_now that the window's group clock is set to, which puts them into the groups for today. The
// last test has an observer destroy the panel while a record is being handled.
class PlayListRecordAdded : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        m_now = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        m_wnd->GroupClock().SetNow(m_now);
    }
    CComPtr<CChannelNodeStandin> Record(long id, const wchar_t* name, bool programme = false) {
        ChannelNodeValues values;
        values.id = id;
        values.name = name;
        values.isCollection = programme;
        values.time = static_cast<LONGLONG>(m_now);
        return NewChannelNode(values);
    }
    // The titles below a group row, or "<no group>".
    std::wstring Group(long id) {
        // The marker keeps a group that is not there apart from one that is there without rows,
        // which gives an empty text.
        HRPTITEM group = m_wnd->FindGroupRow(id, false);
        return group ? Tree(group) : L"<no group>";
    }
    ULONGLONG m_now = 0;
};

TEST_F(PlayListRecordAdded, AWatchRecordGoesFirstIntoItsDateGroup) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    m_wnd->OnRecordAdded(kRecordKindWatch, Record(1, L"one"));
    // A later record goes above the earlier one, hence "two,one" and not the order of the calls.
    m_wnd->OnRecordAdded(kRecordKindWatch, Record(2, L"two"));
    EXPECT_EQ(L"two,one", Group(WatchGroupToday));
    HRPTITEM group = m_wnd->FindGroupRow(WatchGroupToday, false);
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(group)));
}

TEST_F(PlayListRecordAdded, ARecordOfAShownChannelExpandsItsRowInstead) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    CComPtr<CChannelNodeStandin> show = Record(10, L"show", true);
    m_wnd->OnRecordAdded(kRecordKindWatch, show);
    HRPTITEM row = m_wnd->FindRowById(10, false);
    ASSERT_NE(nullptr, row);
    // Put in by hand so that the programme has a child. The row must still be collapsed
    // afterwards, or the check after the second record would prove nothing.
    m_wnd->InsertChannelRow(&Ctrl(), Record(11, L"e11"), row, RPTI_LAST, 0);
    ASSERT_FALSE(Model().IsItemExpanded(Model().GetItemIndex(row)));
    // The same id with another name and another node. The title stays "show", so the existing row
    // is matched by id and keeps what it shows.
    m_wnd->OnRecordAdded(kRecordKindWatch, Record(10, L"show again", true));
    EXPECT_EQ(L"show{e11}", Group(WatchGroupToday)) << "no second row";
    // Expanding a programme asks for its episodes first: the row loads them.
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(row)) || (State(row) & ROWSTATE_LOADING));
}

TEST_F(PlayListRecordAdded, AFavouriteReplacesTheEmptyFavouritesRow) {
    m_wnd->FilterList(LISTTYPE_FAVORITES, true);
    // The view mode that groups favourites by date; the group checked at the end belongs to it.
    m_wnd->SortList(VIEWMODE_FAVDATE);
    // The placeholder row is then inserted by hand, so the test does not depend on what the list
    // held after the switch.
    Model().DeleteAllItems();
    m_wnd->InsertGroupRow(EmptyFavorGroup, RPTI_FIRST);
    ASSERT_NE(nullptr, m_wnd->FindGroupRow(EmptyFavorGroup, false));
    m_wnd->OnRecordAdded(kRecordKindFavorite, Record(20, L"favourite", true));
    EXPECT_EQ(nullptr, m_wnd->FindGroupRow(EmptyFavorGroup, false));
    EXPECT_EQ(L"favourite", Group(FavGroupToday));
}

TEST_F(PlayListRecordAdded, AFavouriteInTheRecentListMarksItsRow) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    m_wnd->OnRecordAdded(kRecordKindWatch, Record(30, L"thirty"));
    HRPTITEM row = m_wnd->FindRowById(30, false);
    ASSERT_NE(nullptr, row);
    EXPECT_FALSE(State(row) & ROWSTATE_FAVORITE);
    // A new node with the id of the shown row. The row handle taken earlier stays valid because
    // the state is changed in place.
    m_wnd->OnRecordAdded(kRecordKindFavorite, Record(30, L"thirty"));
    EXPECT_TRUE(State(row) & ROWSTATE_FAVORITE);
    EXPECT_EQ(L"thirty", Group(WatchGroupToday)) << "no second row";
}

TEST_F(PlayListRecordAdded, ALocalFileGoesIntoItsFolderRow) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    LocalFileValues values;
    values.id = 40;
    values.name = L"folder";
    values.folder = true;
    values.time = static_cast<LONGLONG>(m_now);
    m_wnd->OnRecordAdded(kRecordKindLocal, NewLocalFileNode(values));
    values.id = 41;
    values.name = L"file";
    values.folder = false;
    // Ties the file to the folder with id 40. The folder's record has to come first, since its row
    // is the parent the file is put under.
    values.parentId = 40;
    m_wnd->OnRecordAdded(kRecordKindLocal, NewLocalFileNode(values));
    EXPECT_EQ(L"folder{file}", Group(WatchGroupToday));
}

TEST_F(PlayListRecordAdded, ListsWithoutSuchRowsTakeNone) {
    // A watch record outside the recent list, any record in the live TV list.
    for (long listType : {LISTTYPE_FAVORITES, LISTTYPE_LIVETV}) {
        SCOPED_TRACE(listType);
        m_wnd->FilterList(listType, true);
        // Clears whatever the switch itself put there, so any row found later would come from the
        // record.
        Model().DeleteAllItems();
        m_wnd->OnRecordAdded(kRecordKindWatch, Record(50, L"fifty"));
        EXPECT_EQ(nullptr, m_wnd->FindRowById(50, false));
        EXPECT_EQ(nullptr, m_wnd->FindChannelItem(RPTI_ROOT, 50, true, false, false));
    }
    // A null record is accepted and adds nothing; the live TV list, emptied in the last pass,
    // stays empty.
    m_wnd->OnRecordAdded(kRecordKindWatch, nullptr);
    EXPECT_EQ(L"", Tree());
}

// Told of a new local file, a host observer destroys the panel: the record event stops there.
class DestroyingObserver : public IObserver {
public:
    explicit DestroyingObserver(HWND target) : m_target(target) {}
    // Hands out the pointer without counting it, which fits the fixed counts below.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = (iid == __uuidof(IUnknown) || iid == __uuidof(IObserver)) ? static_cast<IObserver*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The object lives on the test's stack, so AddRef and Release return constants and never
    // delete it. Whoever registers it must remove it before it goes out of scope.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Observe(IUnknown*, const char*, const wchar_t*) override {
        ++calls;
        // Runs inside OnRecordAdded, so the window is gone by the time that call carries on.
        DestroyWindow(m_target);
        return S_OK;
    }
    int calls = 0;

private:
    HWND m_target;
};

TEST_F(PlayListRecordAdded, APanelDestroyedByAnObserverTakesNoRow) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    DestroyingObserver observer(m_wnd->m_hWnd);
    ASSERT_EQ(S_OK, AddHostObserver("localfolder.change", &observer, 0));
    LocalFileValues values;
    values.id = 70;
    values.name = L"file";
    values.time = static_cast<LONGLONG>(m_now);
    // Held here so that the count can be read after the panel is gone; RefCount leaves out the
    // test's own reference.
    CComPtr<CLocalFileNodeStandin> file = NewLocalFileNode(values);
    m_wnd->OnRecordAdded(kRecordKindLocal, file);
    // Must happen before the test returns, or the host would be left with a pointer to a dead
    // stack object.
    RemoveHostObserver("localfolder.change", &observer);
    // Shows that the observer did run during the call; otherwise the checks below would not be
    // about a destroyed panel.
    EXPECT_EQ(1, observer.calls);
    EXPECT_EQ(nullptr, m_wnd->GetReportCtrl());
    EXPECT_EQ(0u, RefCount(file)) << "no row holds the file";
}

}  // namespace
}  // namespace playlist_tests
