// The recent list as a switch to it builds it from the host's watch records and favourites:
// every row with its title, level, state bits, key, node and expansion, in order, for record
// sets of every shape the history takes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/RecordListStandin.h"
#include "tests/playlist/groups/TestClock.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// Noon of the 20th of May 2026 in Central Europe (UTC+2).
const ULONGLONG kNow = Utc(2026, 5, 20, 10, 0);

// One watch record (or favourite) as the host holds it; id 0 with no name is an entry the
// host cannot hand out.
struct Record {
    long id;
    const wchar_t* name;
    ULONGLONG time;
    bool programme = false;
    bool pinned = false;
};

struct BuildCase {
    const char* what;
    std::vector<Record> history;
    std::vector<Record> favourites;
    std::vector<long> reversed;  // ids the user reversed
    const wchar_t* rows;         // what the list shows, as RecentListBuild::Rows writes it
};

class RecentListBuild : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        m_wnd->GroupClock().SetZone(CentralEurope());
        m_wnd->GroupClock().SetNow(kNow);
    }

    CComPtr<IDispatch> Node(const Record& r) {
        ChannelNodeValues v;
        v.id = r.id;
        v.name = r.name;
        v.time = static_cast<LONGLONG>(r.time);
        v.isCollection = r.programme;
        v.pinned = r.pinned;
        return CComPtr<IDispatch>(static_cast<IChannelInfo*>(NewChannelNode(v)));
    }

    // Each row as title, then in brackets its level, its state bits by letter (P playing,
    // L last watched, F favourite, R reversed, N pinned, and any other bit in hex) and, for a
    // row with a node, its key; '+' after an expanded row; children in braces.
    std::wstring Rows(HRPTITEM parent = RPTI_ROOT) {
        std::wstring text;
        for (HRPTITEM row = Model().GetNextItem(parent, RPTGN_CHILD); row; row = Model().GetNextItem(row, RPTGN_NEXT)) {
            if (!text.empty()) text += L",";
            text += Title(row) + L"[" + std::to_wstring(Level(row));
            UINT state = State(row) & ~(RPTIS_OWNERDRAW | RPTIS_EXPANDED);
            const struct {
                UINT bit;
                wchar_t letter;
            } letters[] = {{ROWSTATE_PLAYING, L'P'}, {ROWSTATE_LASTWATCHED, L'L'}, {ROWSTATE_FAVORITE, L'F'}, {ROWSTATE_REVERSED, L'R'},
                           {ROWSTATE_PINNED, L'N'}};
            for (const auto& l : letters) {
                if (state & l.bit) text += l.letter;
                state &= ~l.bit;
            }
            if (state) {
                wchar_t rest[16];
                swprintf(rest, 16, L"%x", state);
                text += L" " + std::wstring(rest);
            }
            IDispatch* node = CPlayListUtils::GetRowNode(&Ctrl(), row);
            if (node) text += L" " + std::to_wstring(Key(row));
            text += L"]";
            if (Model().IsItemExpanded(Model().GetItemIndex(row))) text += L"+";
            if (Model().ItemHasChildren(row)) text += L"{" + Rows(row) + L"}";
        }
        return text;
    }

    // Every row with a node holds the record's own node, the one the host answers for its id.
    void ExpectEachRowHoldsItsRecord(HRPTITEM parent = RPTI_ROOT) {
        for (HRPTITEM row = Model().GetNextItem(parent, RPTGN_CHILD); row; row = Model().GetNextItem(row, RPTGN_NEXT)) {
            if (IDispatch* node = CPlayListUtils::GetRowNode(&Ctrl(), row)) {
                CComPtr<IDispatch> expected;
                m_manager->History()->FindNode(NODE_CHANNEL, static_cast<long>(Key(row)), &expected);
                if (!expected) InstalledFavorites()->FindItem(VARIANT_FALSE, static_cast<long>(Key(row)), &expected);
                if (!expected) InstalledFavorites()->FindItem(VARIANT_TRUE, static_cast<long>(Key(row)), &expected);
                EXPECT_EQ(expected.p, node) << "row " << Model().GetItemIndex(row);
            }
            ExpectEachRowHoldsItsRecord(row);
        }
    }
};

TEST_F(RecentListBuild, RowsOrderTextsGroupsStatesAndNodes) {
    const ULONGLONG today8 = Utc(2026, 5, 20, 6, 0), today930 = Utc(2026, 5, 20, 7, 30), today7 = Utc(2026, 5, 20, 5, 0);
    // 23:30 on the 19th, local: yesterday, though the 20th already in some zones.
    const ULONGLONG lateYesterday = Utc(2026, 5, 19, 21, 30);
    const ULONGLONG threeDaysAgo = Utc(2026, 5, 17, 8, 0), tenDaysAgo = Utc(2026, 5, 10, 8, 0);
    const ULONGLONG tomorrow = Utc(2026, 5, 21, 8, 0);
    const BuildCase cases[] = {
        {"no records", {}, {}, {}, L""},
        {"one record", {{1, L"A", today8}}, {}, {}, L"今天[1P]+{A[2PL 1]}"},
        // Later first; equal times keep the history's order (B before D). The playing mark
    // goes to the history's newest record, its first.
        {"records of one day",
         {{1, L"A", today8}, {2, L"B", today930}, {3, L"C", today7}, {4, L"D", today930}},
         {},
         {},
         L"今天[1P]+{B[2 2],D[2 4],A[2PL 1],C[2 3]}"},
        // A future date counts as earlier; a record without a time is waiting, where even a
        // programme is a plain row.
        {"records across days",
         {{1, L"A", tenDaysAgo}, {2, L"B", lateYesterday}, {3, L"C", today7}, {4, L"D", threeDaysAgo, true},
          {5, L"E", tomorrow}, {6, L"F", 0, true}, {7, L"G", Utc(2026, 5, 19, 22, 30)}},
         {},
         {},
         L"今天[1]+{C[2 3],G[2 7]},昨天[1]+{B[2 2]},一周内[1]+{D[1 4]},更早[1P]+{E[2 5],A[2PL 1]},待看[1]+{F[2 6]}"},
        // An entry the host cannot hand out and a record without an id make no row.
        {"a record whose node is gone",
         {{1, L"A", today8}, {0, nullptr, 0}, {-1, L"X", today930}, {2, L"B", threeDaysAgo}},
         {},
         {},
         L"今天[1P]+{A[2PL 1]},一周内[1]+{B[2 2]}"},
        // Watched favourites come with their record, marked; the others wait. Reverse and pin
        // marks show on the record's row.
        {"favourites, reversed and pinned records",
         {{1, L"A", today8, true, true}, {2, L"B", today7}, {3, L"C", threeDaysAgo}},
         {{2, L"B", tenDaysAgo}, {9, L"Z", tenDaysAgo}, {8, L"Y", threeDaysAgo, true}},
         {1},
         L"今天[1P]+{A[1PLRN 1],B[2F 2]},一周内[1]+{C[2 3]},待看[1]+{Y[2F 8],Z[2F 9]}"},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager->History()->Clear();
        CRecordListStandin* store = InstalledFavorites();
        ASSERT_NE(nullptr, store);
        store->Clear();
        for (const Record& r : c.history) m_manager->History()->Append(r.name ? Node(r) : CComPtr<IDispatch>());
        for (const Record& r : c.favourites) store->Add(Node(r));
        for (long id : c.reversed) m_wnd->Marks().SetReversed(id, false, true);

        m_wnd->FilterList(LISTTYPE_FAVORITES, false);
        m_wnd->FilterList(LISTTYPE_RECENT, true);
        EXPECT_EQ(c.rows, Rows());
        ExpectEachRowHoldsItsRecord();
        for (long id : c.reversed) m_wnd->Marks().SetReversed(id, false, false);
    }
}

}  // namespace
}  // namespace playlist_tests
