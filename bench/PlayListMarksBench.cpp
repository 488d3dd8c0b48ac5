// The playlist's watched marks: 10,000 lookups of watched keys as painting asks for them,
// against a set of 10,000 keys and against a set of 10, side by side in one run (lookups that
// walked the key list would cost a thousand times more against the large set); and marking
// 10,000 episode rows watched (100 programmes of 100), against one pass over the same rows
// that reads each row's node and key.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/PlayListMarksBench.h"

#include "bench/BenchTiming.h"
#include "playlist/PlayListMarks.h"
#include "playlist/PlayListWnd.h"
#include "standins/host/ChannelNodeStandin.h"
#include "testsupport/MessageRecorder.h"

namespace {

constexpr int kPairs = 9;
constexpr long kLookups = 10000;
constexpr long kFirstId = 1000000;

// Marks of ids kFirstId, kFirstId + 2, ... so that half of the looked-up rows are watched.
void FillMarks(CPlayListMarks& marks, long count) {
    for (long i = 0; i < count; ++i) marks.AddWatchedKey(std::to_wstring(kFirstId + 2 * i));
}

// What a paint of kLookups rows asks: the key of each row's id, then whether it is watched.
long LookUp(const CPlayListMarks& marks) {
    long watched = 0;
    wchar_t key[16];
    for (long i = 0; i < kLookups; ++i) {
        swprintf(key, 16, L"%ld", kFirstId + i);
        if (marks.IsWatchedKey(key)) ++watched;
    }
    return watched;
}

bool BenchLookups() {
    CPlayListMarks large;
    CPlayListMarks small;
    FillMarks(large, 10000);
    FillMarks(small, 10);
    long largeHits = 0;
    long smallHits = 0;
    const bench::Ratio r = bench::PairedRatio(
        kPairs, [&] { return bench::Time([&] { largeHits = LookUp(large); }); },
        [&] { return bench::Time([&] { smallHits = LookUp(small); }); });
    bench::PrintRatio("10,000 watched-key lookups: 10,000-key set / 10-key set", r, "<= 2");
    if (largeHits != kLookups / 2 || smallHits != 10) {
        std::printf("  the lookups gave wrong answers!\n");
        return false;
    }
    return true;
}

constexpr long kProgrammes = 100;
constexpr long kEpisodesEach = 100;

// Rows Today{P1{E..},P2{E..},...} of new windows over one frame.
struct MarkedList {
    testing_support::TestParentWindow frame{320, 600};
    CComPtr<CPlayListWnd> wnd;
    std::vector<HRPTITEM> episodes;

    void Build() {
        wnd.Attach(CPlayListWnd::CreateObject());
        RECT client{0, 0, 320, 600};
        wnd->CreatePanel(frame.hwnd(), client);
        // A new panel shows the host's recent list: the bench's rows stand alone.
        if (CReportCtrl3* ctrl = wnd->GetReportCtrl()) ctrl->Model().DeleteAllItems();
        episodes.clear();
        HRPTITEM group = wnd->InsertGroupRow(WatchGroupToday, RPTI_LAST);
        for (long p = 0; p < kProgrammes; ++p) {
            host_standins::ChannelNodeValues programme;
            programme.id = 1 + p;
            programme.isCollection = true;
            programme.newCount = kEpisodesEach;
            HRPTITEM row = wnd->InsertNodes(host_standins::MakeChannelNode(programme), group, RPTI_LAST);
            for (long e = 0; e < kEpisodesEach; ++e) {
                host_standins::ChannelNodeValues episode;
                episode.id = kFirstId + p * kEpisodesEach + e;
                episodes.push_back(wnd->InsertNodes(host_standins::MakeChannelNode(episode), row, RPTI_LAST));
            }
        }
    }
};

bool BenchMarking() {
    MarkedList list;
    size_t keys = 0;
    long long passed = 0;
    const bench::Ratio r = bench::PairedRatio(
        3,
        [&] {
            list.Build();
            return bench::Time([&] {
                for (HRPTITEM row : list.episodes) list.wnd->MarkWatched(row, true);
                keys = list.wnd->Marks().WatchedKeys().size();
            });
        },
        [&] {
            list.Build();
            CReportCtrl3* ctrl = list.wnd->GetReportCtrl();
            return bench::Time([&] {
                for (HRPTITEM row : list.episodes) {
                    CComPtr<IChannelInfo> channel;
                    RPTITEM item;
                    item.mask = RPTIF_KEY;
                    item.row = ctrl->Model().GetItemIndex(row);
                    item.subitem = 0;
                    ctrl->Model().GetItem(&item);
                    CPlayListUtils::QueryRowNode(ctrl, row, &channel);
                    long id = 0;
                    if (channel) channel->GetId(&id);
                    passed += id + static_cast<long long>(item.key);
                }
            });
        });
    bench::PrintRatio("mark 10,000 episode rows watched / one pass reading the rows", r, "for information");
    if (keys != static_cast<size_t>(kProgrammes * (kEpisodesEach + 1)) || passed == 0) {
        std::printf("  marking gave %u keys, not one per episode and programme!\n", static_cast<unsigned>(keys));
        return false;
    }
    return true;
}

}  // namespace

bool RunPlayListMarksBenches() {
    const bool lookups = BenchLookups();
    const bool marking = BenchMarking();
    return lookups && marking;
}
