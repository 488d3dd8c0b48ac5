// The report control window against the platform's list view (SysListView32 in report mode,
// virtual so that it can hold a million rows) in one run, at 1,000, 100,000 and 1,000,000
// rows: one page painted through WM_PAINT into a memory DC, 10,000 hit tests by mouse
// position, and scrolling to the end by pages. Both lists have the same size, three columns
// and the same texts; each side's paint and scroll go through messages to its window.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "bench/BenchTiming.h"
#include "graphics/GfxLibrary.h"

namespace {

using bench::Time;

constexpr int kColumns = 3;
constexpr int kWidth = 300;
constexpr int kHeight = 400;
constexpr int kHitTests = 10000;
constexpr int kPairs = 5;

std::wstring CellText(int row, int column) {
    wchar_t text[32];
    if (column == 0) swprintf(text, 32, L"节目 %07d", row);
    else if (column == 1) swprintf(text, 32, L"Name-%08X", static_cast<unsigned>(row) * 2654435761u);
    else swprintf(text, 32, L"%u MB", static_cast<unsigned>(row % 4096));
    return text;
}

// The parent of both lists: answers the virtual list view's text requests.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        if (info->item.mask & LVIF_TEXT) {
            const std::wstring text = CellText(info->item.iItem, info->item.iSubItem);
            lstrcpynW(info->item.pszText, text.c_str(), info->item.cchTextMax);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeFrame() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ReportWindowBenchFrame";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW, 0, 0, kWidth + 50, kHeight + 50,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

std::unique_ptr<CReportCtrl3> MakeReport(HWND frame, int rows) {
    auto control = std::make_unique<CReportCtrl3>();
    const RECT rect{0, 0, kWidth, kHeight};
    if (!control->Create(0x5600A010, kReportListDownloading, &rect, frame, 1)) return nullptr;
    control->Model().SetProperty(RPTP_BKCOLOR, RGB(255, 255, 255));
    control->Model().SetItemHeight(20);
    for (int id = 0; id < kColumns; ++id) {
        RPTCOLUMN column;
        column.width = 90;
        control->InsertColumn(id, &column);
        control->ShowColumn(id, id);
    }
    control->Model().BeginUpdate();
    for (int row = 0; row < rows; ++row) {
        const std::wstring first = CellText(row, 0);
        RPTITEM item;
        item.mask = RPTIF_TEXT | RPTIF_PARAM;
        item.text = const_cast<LPWSTR>(first.c_str());
        item.lParam = row;
        control->Model().InsertItem(&item, RPTI_ROOT, RPTI_LAST);
        for (int column = 1; column < kColumns; ++column) {
            const std::wstring text = CellText(row, column);
            RPTITEM cell;
            cell.mask = RPTIF_TEXT;
            cell.row = row;
            cell.subitem = column;
            cell.text = const_cast<LPWSTR>(text.c_str());
            control->Model().SetItem(&cell);
        }
    }
    control->Model().EndUpdate(FALSE);
    return control;
}

HWND MakeListView(HWND frame, int rows) {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, kWidth,
                                kHeight, frame, reinterpret_cast<HMENU>(2), GetModuleHandleW(nullptr), nullptr);
    for (int id = 0; id < kColumns; ++id) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 90;
        column.pszText = const_cast<LPWSTR>(L"Column");
        SendMessageW(list, LVM_INSERTCOLUMNW, id, reinterpret_cast<LPARAM>(&column));
    }
    SendMessageW(list, LVM_SETITEMCOUNT, rows, 0);
    return list;
}

// Seconds for one page painted through WM_PAINT with a memory DC, from the middle of the list.
double PaintPage(HWND window, HDC dc) {
    return Time([&] { SendMessageW(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0); });
}

double ScrollToEnd(HWND window, const std::function<bool()>& atEnd) {
    return Time([&] {
        for (int guard = 0; guard < 200000 && !atEnd(); ++guard) SendMessageW(window, WM_VSCROLL, SB_PAGEDOWN, 0);
    });
}

void RunSize(HWND frame, int rows) {
    std::unique_ptr<CReportCtrl3> report = MakeReport(frame, rows);
    HWND list = MakeListView(frame, rows);
    if (!report || !list) {
        std::printf("  %d rows: the lists could not be made\n", rows);
        return;
    }
    report->Model().SetScrollPos(SB_VERT, rows / 2);
    SendMessageW(list, LVM_ENSUREVISIBLE, rows / 2, FALSE);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    char label[96];

    const bench::Ratio paint = bench::PairedRatio(kPairs * 4, [&] { return PaintPage(*report, dc); },
                                                  [&] { return PaintPage(list, dc); });
    std::snprintf(label, sizeof(label), "page paint, %d rows (report / list view)", rows);
    bench::PrintRatio(label, paint, "<= 1");

    std::mt19937 random(7);
    std::vector<POINT> points;
    for (int i = 0; i < kHitTests; ++i) {
        points.push_back(POINT{static_cast<LONG>(random() % kWidth), static_cast<LONG>(30 + random() % (kHeight - 40))});
    }
    const bench::Ratio hits = bench::PairedRatio(kPairs, [&] {
        return Time([&] {
            for (const POINT& p : points) {
                RPTHITTESTINFO info;
                info.pt = p;
                report->Model().HitTest(&info);
            }
        });
    }, [&] {
        return Time([&] {
            for (const POINT& p : points) {
                LVHITTESTINFO info{};
                info.pt = p;
                SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info));
            }
        });
    });
    std::snprintf(label, sizeof(label), "10,000 hit tests, %d rows (report / list view)", rows);
    bench::PrintRatio(label, hits, "<= 1");

    const int pairs = rows >= 1000000 ? 1 : 3;
    const bench::Ratio scroll = bench::PairedRatio(pairs, [&] {
        report->Model().SetScrollPos(SB_VERT, 0);
        const int end = report->Model().GetTotalRowsHeight() - (report->Model().GetRowsArea().bottom - report->Model().GetRowsArea().top);
        return ScrollToEnd(*report, [&] { return report->Model().GetScrollPixelPos(SB_VERT) >= end; });
    }, [&] {
        SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
        const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
        return ScrollToEnd(list, [&] {
            return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)) + perPage >= rows;
        });
    });
    std::snprintf(label, sizeof(label), "scroll to the end by pages, %d rows", rows);
    bench::PrintRatio(label, scroll);

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(list);
}

}  // namespace

int main() {
    if (!GetGfxLibrary()) {
        std::printf("libvanto.dll is missing beside the benchmark\n");
        return 1;
    }
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    HWND frame = MakeFrame();
    std::printf("report control window against the list view, %dx%d, %d columns\n", kWidth, kHeight, kColumns);
    for (int rows : {1000, 100000, 1000000}) RunSize(frame, rows);
    DestroyWindow(frame);
    return 0;
}
