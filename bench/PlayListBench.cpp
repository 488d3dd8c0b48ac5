// The playlist window building the recent list from 10,000 watch records (the switch to the
// list: rows made from the records, grouped by date and sorted within their groups) against
// the report control's own insert of the same 10,000 rows with the same texts, in one run.
// Both controls have the same size and style and live in the same frame; each side starts
// from an empty control. Then the host's "recentchanged" topic over that list of 10,000 rows
// with 10,000 records in the factory's recent list, against one pass over the same rows that
// reads each row's node as the sweep must. Then the marks (PlayListMarksBench.cpp) and row
// painting (PlayListPaintBench.cpp).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "bench/BenchTiming.h"
#include "bench/PlayListMarksBench.h"
#include "bench/PlayListPaintBench.h"
#include "graphics/GfxLibrary.h"
#include "platform/ComPtr.h"
#include "playlist/PlayListWnd.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/RecordListStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/ubex/Ubex.h"

namespace {

using bench::Time;

constexpr int kRecords = 10000;
constexpr int kPairs = 5;
// The topic takes milliseconds: more pairs for a steady median.
constexpr int kTopicPairs = 15;
constexpr int kWidth = 320;
constexpr int kHeight = 600;
// Records five minutes apart: 10,000 of them reach back about five weeks.
constexpr ULONGLONG kRecordStep = 5ull * 60 * 10000000;

std::wstring RecordName(int i) {
    wchar_t text[32];
    swprintf(text, 32, L"节目 %05d", i);
    return text;
}

HWND MakeFrame() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PlayListBenchFrame";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int CountRows(CReportModel& model, HRPTITEM parent) {
    int n = 0;
    for (HRPTITEM r = model.GetNextItem(parent, RPTGN_CHILD); r; r = model.GetNextItem(r, RPTGN_NEXT))
        n += 1 + CountRows(model, r);
    return n;
}

}  // namespace

int main() {
    if (!GetGfxLibrary()) {
        std::printf("the drawing library is missing\n");
        return 1;
    }
    if (FAILED(UbexStartup()) || FAILED(host_standins::RegisterChannelManagerFactory())) {
        std::printf("the host stand-ins did not start\n");
        return 1;
    }
    host_standins::CChannelManagerStandin* manager = host_standins::InstalledChannelManager();
    HWND frame = MakeFrame();
    if (!manager || !frame) {
        std::printf("no channel manager or frame\n");
        return 1;
    }

    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    const ULONGLONG now = (static_cast<ULONGLONG>(nowTime.dwHighDateTime) << 32) | nowTime.dwLowDateTime;
    std::vector<std::wstring> names;
    for (int i = 0; i < kRecords; ++i) {
        names.push_back(RecordName(i));
        host_standins::ChannelNodeValues values;
        values.id = i + 1;
        values.name = names.back();
        values.time = static_cast<LONGLONG>(now - static_cast<ULONGLONG>(i) * kRecordStep);
        manager->History()->Append(host_standins::MakeChannelNode(values));
    }

    const RECT rect{0, 0, kWidth, kHeight};
    int result = 0;
    {
        CComPtr<CPlayListWnd> playlist;
        playlist.Attach(CPlayListWnd::CreateObject());
        if (!playlist) {
            std::printf("the playlist window was not made\n");
            return 1;
        }
        playlist->GroupClock().SetNow(now);
        CReportCtrl3 plain;
        if (!playlist->CreatePanel(frame, rect) || !plain.Create(0x5600A050, kReportListPlain, &rect, frame, 2)) {
            std::printf("the lists were not created\n");
            return 1;
        }
        RPTCOLUMN column;
        column.flags = RPTCF_TEXT;
        column.width = kWidth;
        column.text = L"";
        plain.InsertColumn(0, &column);
        plain.ShowColumn(0, 0);

        int playlistRows = 0;
        auto buildRecent = [&] {
            CReportCtrl3* ctrl = playlist->GetReportCtrl();
            ctrl->Model().DeleteAllItems();
            // Switching away and back to the list is the host's way to rebuild it.
            playlist->FilterList(LISTTYPE_FAVORITES, false);
            const double seconds = Time([&] { playlist->FilterList(LISTTYPE_RECENT, true); });
            playlistRows = CountRows(ctrl->Model(), RPTI_ROOT);
            PumpPending();
            return seconds;
        };
        // The plain insert as an owner writes it, and the fastest the control offers: the same
        // inserts with the layout suspended until the last one.
        auto insertPlain = [&](bool suspended) {
            plain.Model().DeleteAllItems();
            return Time([&] {
                if (suspended) plain.Model().BeginUpdate();
                for (const std::wstring& name : names) {
                    RPTITEM item;
                    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_STATE;
                    item.subitem = 0;
                    item.text = const_cast<LPWSTR>(name.c_str());
                    item.check = 2;
                    item.state = RPTIS_OWNERDRAW;
                    plain.Model().InsertItem(&item, RPTI_ROOT, RPTI_LAST, -1);
                }
                if (suspended) plain.Model().EndUpdate(FALSE);
            });
        };
        const bench::Ratio ratio = bench::PairedRatio(kPairs, buildRecent, [&] { return insertPlain(false); });
        const bench::Ratio suspended = bench::PairedRatio(kPairs, buildRecent, [&] { return insertPlain(true); });
        std::printf("recent list of %d watch records: %d rows with their date groups\n", kRecords, playlistRows);
        bench::PrintRatio("recent list built from records vs plain insert", ratio, "<= 2");
        bench::PrintRatio("recent list built from records vs suspended insert", suspended, "<= 2");
        if (playlistRows < kRecords) {
            std::printf("the recent list lost records\n");
            result = 1;
        }

        // Every row's programme has a record: the sweep looks each one up and reads its node.
        host_standins::CRecordListStandin* recent = host_standins::InstalledRecentList();
        if (!recent) {
            std::printf("no recent list\n");
            return 1;
        }
        for (int i = 0; i < kRecords; ++i) {
            host_standins::ChannelNodeValues values;
            values.id = i + 1;
            values.episodeId = kRecords + i + 1;
            CComPtr<IChannelInfo> record = host_standins::MakeChannelNode(values);
            recent->Add(record);
        }
        playlist->FilterList(LISTTYPE_RECENT, true);
        PumpPending();
        CReportCtrl3* ctrl = playlist->GetReportCtrl();
        long newCounts = 0;
        auto sweep = [&] { return Time([&] { playlist->OnHostTopic(nullptr, "recentchanged", nullptr); }); };
        auto onePass = [&] {
            return Time([&] {
                CReportModel& model = ctrl->Model();
                for (HRPTITEM top = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); top; top = model.GetNextItem(top, RPTGN_NEXT)) {
                    for (HRPTITEM row = model.GetNextItem(top, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT)) {
                        CComPtr<IChannelInfo> channel;
                        long count = 0;
                        if (SUCCEEDED(CPlayListUtils::QueryRowNode(ctrl, row, &channel)) && channel &&
                            SUCCEEDED(channel->GetNewCount(&count)))
                            newCounts += count;
                    }
                }
            });
        };
        const bench::Ratio topic = bench::PairedRatio(kTopicPairs, sweep, onePass);
        bench::PrintRatio("recentchanged topic vs one pass over the rows", topic, "<= 2");
        if (newCounts < 0) result = 1;  // keeps the pass from being optimised away
        plain.DestroyWindow();
    }
    if (!RunPlayListMarksBenches()) result = 1;
    if (!RunPlayListPaintBenches(frame)) result = 1;
    DestroyWindow(frame);
    UbexShutdown();
    return result;
}
