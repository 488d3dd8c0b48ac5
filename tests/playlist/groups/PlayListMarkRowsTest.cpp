// Watched and reverse marks on the rows: a mark spreads down a subtree and up to the group
// row, a programme's new-episode count follows the episodes that become watched, and the
// context-menu command leaves recommended programmes alone.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

constexpr long kProgrammeId = 100;
constexpr long kCatalogValue = 7;

class PlayListMarkRows : public PlayListFixture {
protected:
    // Today{P{E1,E2,E3,C{E4,E5}}}: a programme with three episodes and a catalogue of two.
    void SetUp() override {
        PlayListFixture::SetUp();
        m_group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        ChannelNodeValues p;
        p.id = kProgrammeId;
        p.name = L"P";
        p.isCollection = true;
        p.newCount = 5;
        m_programme = NewChannelNode(p);
        m_programmeRow = m_wnd->InsertNodes(static_cast<IChannelInfo*>(m_programme), m_group, RPTI_LAST);
        ASSERT_NE(nullptr, m_programmeRow);
        for (long i = 1; i <= 3; ++i) AddEpisode(m_programmeRow, 100 + i);
        std::vector<CComPtr<IDispatch>> inCatalog{Episode(104), Episode(105)};
        CatalogNodeValues c;
        c.id = kCatalogValue;
        c.name = L"C";
        m_wnd->InsertNodes(static_cast<ICatalogInfo*>(NewCatalogNode(c, inCatalog)), m_programmeRow, RPTI_LAST);
        ASSERT_EQ(L"Today{P{E101,E102,E103,C{E104,E105}}}", Tree());
    }
    CComPtr<IDispatch> Episode(long id) {
        ChannelNodeValues e;
        e.id = id;
        e.name = L"E" + std::to_wstring(id);
        e.progressText = L"12:30";
        e.newCount = 1;
        CComPtr<CChannelNodeStandin> node = NewChannelNode(e);
        m_episodes[id] = node;
        return CComPtr<IDispatch>(static_cast<IChannelInfo*>(node));
    }
    void AddEpisode(HRPTITEM parent, long id) { m_wnd->InsertNodes(Episode(id), parent, RPTI_LAST); }
    HRPTITEM Row(const wchar_t* path) {
        HRPTITEM row = RowAt(std::wstring(L"Today/P") + (*path ? L"/" : L"") + path);
        EXPECT_NE(nullptr, row) << path;
        return row;
    }
    bool Watched(const wchar_t* path) { return m_wnd->IsMarkedWatched(Row(path)); }
    bool HasKey(const wchar_t* key) { return m_wnd->Marks().IsWatchedKey(key); }
    long NewCount() { return m_programme->values().newCount; }

    HRPTITEM m_group = nullptr;
    HRPTITEM m_programmeRow = nullptr;
    CComPtr<CChannelNodeStandin> m_programme;
    std::map<long, CComPtr<CChannelNodeStandin>> m_episodes;
};

TEST_F(PlayListMarkRows, EpisodesMarkTheirProgrammeOnceAllAreWatchedAndCountDownOnce) {
    m_wnd->MarkWatched(Row(L"E101"), true);
    EXPECT_TRUE(HasKey(L"101"));
    EXPECT_EQ(4, NewCount());
    EXPECT_EQ(L"", m_episodes[101]->values().progressText);
    EXPECT_EQ(L"12:30", m_episodes[102]->values().progressText);
    // Marking an episode that is watched already changes no count.
    m_wnd->MarkWatched(Row(L"E101"), true);
    EXPECT_EQ(4, NewCount());

    m_wnd->MarkWatched(Row(L"E102"), true);
    m_wnd->MarkWatched(Row(L"E103"), true);
    EXPECT_EQ(2, NewCount());
    EXPECT_FALSE(HasKey(L"100"));  // the catalogue is not watched yet

    // The catalogue marks its episodes and, its programme's last unwatched child, the programme.
    m_wnd->MarkWatched(Row(L"C"), true);
    EXPECT_TRUE(HasKey(L"100_7"));
    EXPECT_TRUE(HasKey(L"104"));
    EXPECT_TRUE(HasKey(L"105"));
    EXPECT_TRUE(HasKey(L"100"));
    EXPECT_EQ(1, NewCount());
    EXPECT_EQ(0, m_episodes[104]->values().newCount);
    EXPECT_FALSE(m_wnd->IsMarkedWatched(m_group));

    // Unmarking an episode takes the marks of its ancestors with it, up to the group row.
    m_wnd->MarkWatched(Row(L"C/E104"), false);
    EXPECT_FALSE(HasKey(L"104"));
    EXPECT_FALSE(HasKey(L"100_7"));
    EXPECT_FALSE(HasKey(L"100"));
    EXPECT_TRUE(Watched(L"C/E105"));
    EXPECT_TRUE(Watched(L"E101"));
    EXPECT_FALSE(Watched(L"C/E104"));
}

TEST_F(PlayListMarkRows, MarksOfAncestorsMakeTheirSubtreeReadAsWatched) {
    const struct {
        const wchar_t* key;  // the one mark there is
        bool episode, catalogEpisode, programme;
    } cases[] = {
        {L"100", true, true, true},
        {L"100_7", false, true, false},
        {L"102", false, false, false},
        {L"7", false, false, false},  // a catalogue's value alone is no mark of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        m_wnd->Marks().AddWatchedKey(c.key);
        EXPECT_EQ(c.episode, Watched(L"E101"));
        EXPECT_EQ(c.catalogEpisode, Watched(L"C/E104"));
        EXPECT_EQ(c.programme, Watched(L""));
        m_wnd->Marks().RemoveWatchedKey(c.key);
    }
    EXPECT_FALSE(m_wnd->IsMarkedWatched(nullptr));
}

TEST_F(PlayListMarkRows, AProgrammeAddressedByItsSubIdIsMarkedByIt) {
    m_programme->values().subIdFlag = true;
    m_programme->values().subId = 555;
    m_wnd->MarkWatched(Row(L""), true);
    EXPECT_TRUE(HasKey(L"555"));
    EXPECT_TRUE(HasKey(L"555_7"));
    EXPECT_FALSE(HasKey(L"100"));
    m_programme->values().subId = 0;  // a sub id of 0 does not count
    EXPECT_EQ(kProgrammeId, CPlayListWnd::GetMarkId(m_programme));
}

TEST_F(PlayListMarkRows, SelectedRowsAreMarkedButRecommendedOnesAndTopRowsAreNot) {
    ChannelNodeValues r;
    r.kind = NODE_RECOMMENDED;
    r.id = 300;
    r.name = L"R";
    r.isCollection = true;
    HRPTITEM recommended = m_wnd->InsertNodes(MakeChannelNode(r), m_programmeRow, RPTI_LAST);
    ASSERT_NE(nullptr, recommended);
    AddEpisode(recommended, 301);
    Model().Expand(m_group, 1, FALSE);
    Model().Expand(m_programmeRow, 1, FALSE);
    Model().Expand(recommended, 1, FALSE);
    for (const wchar_t* path : {L"Today", L"Today/P/E101", L"Today/P/R", L"Today/P/R/E301"}) {
        Model().SelectItem(RowAt(path), TRUE);
    }
    m_wnd->MarkSelectedWatched(true);
    EXPECT_TRUE(HasKey(L"101"));
    EXPECT_FALSE(HasKey(L"300"));
    EXPECT_FALSE(HasKey(L"301"));
    EXPECT_FALSE(HasKey(L"102"));

    // The same command unmarks: a selected row three levels deep is cleared, not marked.
    Model().Expand(RowAt(L"Today/P/C"), 1, FALSE);
    Model().SelectItem(RowAt(L"Today/P/C/E104"), TRUE);
    m_wnd->Marks().AddWatchedKey(L"104");
    m_wnd->MarkSelectedWatched(false);
    EXPECT_FALSE(HasKey(L"104"));
    EXPECT_FALSE(HasKey(L"101"));
}

TEST_F(PlayListMarkRows, ReverseMarksGoByTheRowKey) {
    EXPECT_FALSE(m_wnd->IsReversed(Row(L""), false));
    m_wnd->SetReversed(Row(L""), false, true);
    EXPECT_TRUE(m_wnd->Marks().IsReversed(kProgrammeId, false));
    EXPECT_TRUE(m_wnd->IsReversed(Row(L""), false));
    EXPECT_FALSE(m_wnd->IsReversed(Row(L""), true));
    m_wnd->SetReversed(Row(L""), false, false);
    EXPECT_FALSE(m_wnd->IsReversed(Row(L""), false));
    m_wnd->SetReversed(nullptr, false, true);  // nothing, no crash
    EXPECT_FALSE(m_wnd->IsReversed(nullptr, false));
}

}  // namespace
}  // namespace playlist_tests
