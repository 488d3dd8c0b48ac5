// The report control window against the platform's list view (SysListView32 in report mode) in
// one run, at 1,000, 100,000 and 1,000,000 rows of three short cells, each driven through its
// window as an owner drives it:
// - operations on the rows: inserting them inside an update (BeginUpdate / WM_SETREDRAW) and
//   without one, deleting one row from the middle, selecting all, sorting with an owner's compare
//   callback and deleting all, against a list view that keeps its own rows; bulk inserts also
//   against the report model alone, without a window; rows appended one by one to a shown list,
//   a message-loop turn after each (what a user sees as they come); memory per row beside the
//   list view's. Beside the bulk inserts, one resize of a plain child window against the same
//   model fill: a list filled from empty shows its vertical bar, which moves two windows (the
//   control's frame and its header), and this is what the platform takes for one of them. What a window leaves for the message loop (a posted message, a paint) is run
//   inside the time of the operation that left it, on both sides;
// - one page painted through WM_PAINT into a memory DC, 10,000 hit tests by mouse position, and
//   scrolling, against a virtual list view of the same texts: to the end by pages in a hidden
//   window (what a scroll costs besides its paint), then shown, each step painted before the
//   next as a user sees it: by pages to the end, and by lines.
// Both lists have the same size, three columns and the same texts; each ratio is report / list
// view (or window / model), the median of pairs that alternate which side runs first.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "bench/BenchTiming.h"
#include "graphics/GfxLibrary.h"
#include "testsupport/ResourceCounters.h"

namespace {

using bench::Time;

constexpr int kColumns = 3;
constexpr int kWidth = 300;
constexpr int kHeight = 400;
constexpr int kHitTests = 10000;
constexpr int kPairs = 5;
constexpr int kDeletes = 5;     // single rows deleted from the middle per pair
// Rows appended one by one without an update to a list holding the others: the list view
// repaints and re-scrolls for every row then, which takes it minutes at a million rows, so
// both sides are timed for the last thousand rows only; the whole list without an update is
// timed for the report against its model alone.
constexpr int kAppended = 1000;

std::wstring CellText(int row, int column) {
    wchar_t text[32];
    if (column == 0) swprintf(text, 32, L"节目 %07d", row);
    else if (column == 1) swprintf(text, 32, L"Name-%08X", static_cast<unsigned>(row) * 2654435761u);
    else swprintf(text, 32, L"%u MB", static_cast<unsigned>(row % 4096));
    return text;
}

// Every cell text of a run, made once before any side is timed: one buffer of terminated texts.
class TextTable {
public:
    explicit TextTable(int rows) : m_rows(rows) {
        m_offsets.reserve(static_cast<size_t>(rows) * kColumns);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const std::wstring text = CellText(row, column);
                m_offsets.push_back(m_chars.size());
                m_chars.insert(m_chars.end(), text.begin(), text.end());
                m_chars.push_back(L'\0');
            }
        }
    }
    int Rows() const { return m_rows; }
    LPWSTR At(int row, int column) const {
        return const_cast<LPWSTR>(m_chars.data() + m_offsets[static_cast<size_t>(row) * kColumns + column]);
    }

private:
    int m_rows;
    std::vector<wchar_t> m_chars;
    std::vector<size_t> m_offsets;
};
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

// One turn of the message loop: everything the windows posted or left to paint, done now.
void RunMessageLoopTurn() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// An empty report control with the three columns, as the paint runs make it.
std::unique_ptr<CReportCtrl3> MakeEmptyReport(HWND frame) {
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
    return control;
}

std::unique_ptr<CReportCtrl3> MakeReport(HWND frame, int rows) {
    auto control = MakeEmptyReport(frame);
    if (!control) return nullptr;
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

// --- Operations on the rows --------------------------------------------------------------------

// The report model alone with the style, properties and columns of the window's.
std::unique_ptr<CReportModel> MakeModel() {
    auto model = std::make_unique<CReportModel>();
    model->SetStyle(0x5600A010);
    model->SetItemHeight(20);
    for (int id = 0; id < kColumns; ++id) {
        RPTCOLUMN column;
        column.width = 90;
        model->InsertColumn(id, &column);
        model->ShowColumn(id, id);
    }
    model->Layout(kWidth, kHeight);
    return model;
}

// Appends row `source` of the table: the first cell with the row, the others one by one, as
// owners fill their lists.
void AppendRow(CReportModel& model, const TextTable& texts, int source) {
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_PARAM;
    item.text = texts.At(source, 0);
    item.lParam = source;
    const int row = model.GetItemIndex(model.InsertItem(&item, RPTI_ROOT, RPTI_LAST));
    for (int column = 1; column < kColumns; ++column) {
        RPTITEM cell;
        cell.mask = RPTIF_TEXT;
        cell.row = row;
        cell.subitem = column;
        cell.text = texts.At(source, column);
        model.SetItem(&cell);
    }
}

void FillModel(CReportModel& model, const TextTable& texts, int from, int to) {
    for (int row = from; row < to; ++row) AppendRow(model, texts, row);
}

// With `window`, the model is a window's: the message-loop turn after the fill is timed with it.
double FillModelTimed(CReportModel& model, const TextTable& texts, bool inUpdate, int from = 0, int to = -1,
                      bool window = false) {
    if (to < 0) to = texts.Rows();
    return Time([&] {
        if (inUpdate) model.BeginUpdate();
        FillModel(model, texts, from, to);
        if (inUpdate) model.EndUpdate(FALSE);
        if (window) RunMessageLoopTurn();
    });
}

HWND MakeEmptyListView(HWND frame) {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                                kWidth, kHeight, frame, reinterpret_cast<HMENU>(3), GetModuleHandleW(nullptr), nullptr);
    for (int id = 0; id < kColumns; ++id) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 90;
        column.pszText = const_cast<LPWSTR>(L"Column");
        SendMessageW(list, LVM_INSERTCOLUMNW, id, reinterpret_cast<LPARAM>(&column));
    }
    return list;
}

double FillListViewTimed(HWND list, const TextTable& texts, bool inUpdate, int from = 0, int to = -1) {
    if (to < 0) to = texts.Rows();
    return Time([&] {
        if (inUpdate) SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        for (int row = from; row < to; ++row) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = row;
            item.pszText = texts.At(row, 0);
            item.lParam = row;
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            for (int column = 1; column < kColumns; ++column) {
                LVITEMW cell{};
                cell.iSubItem = column;
                cell.pszText = texts.At(row, column);
                SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
            }
        }
        if (inUpdate) SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        RunMessageLoopTurn();
    });
}

// Appends `count` rows one by one to a shown list holding some, the texts of `from` on, with a
// message-loop turn after each: the rows a user watches arriving.
double AppendShownReport(CReportModel& model, const TextTable& texts, int from, int count) {
    return Time([&] {
        for (int i = 0; i < count; ++i) {
            AppendRow(model, texts, from + i);
            RunMessageLoopTurn();
        }
    });
}

double AppendShownListView(HWND list, const TextTable& texts, int from, int count) {
    return Time([&] {
        for (int i = 0; i < count; ++i) {
            const int source = from + i;
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            item.pszText = texts.At(source, 0);
            item.lParam = source;
            const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            for (int column = 1; column < kColumns; ++column) {
                LVITEMW cell{};
                cell.iSubItem = column;
                cell.pszText = texts.At(source, column);
                SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
            }
            RunMessageLoopTurn();
        }
    });
}

// The frame shown and painted, for what a user watches; hidden again by the caller.
void ShowFrame(HWND frame) {
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    UpdateWindow(frame);
    RunMessageLoopTurn();
}

// The owner's sort keys (the second column's texts by row) for both sides' compare callbacks.
struct SortContext {
    const TextTable* texts;
    CReportModel* model;  // the report's, to read a row's lParam; null for the list view
};

int CompareKeys(const TextTable& texts, LPARAM a, LPARAM b) {
    return lstrcmpW(texts.At(static_cast<int>(a), 1), texts.At(static_cast<int>(b), 1));
}
int CALLBACK ReportCompare(int row1, int, int row2, int, LPARAM context) {
    const auto* sort = reinterpret_cast<const SortContext*>(context);
    return CompareKeys(*sort->texts, sort->model->GetItemData(row1), sort->model->GetItemData(row2));
}
int CALLBACK ListViewCompare(LPARAM a, LPARAM b, LPARAM context) {
    return CompareKeys(*reinterpret_cast<const SortContext*>(context)->texts, a, b);
}

// What one side measured in one pair, in seconds.
struct OperationTimes {
    double insertInUpdate = 0, appendNoUpdate = 0, deleteOne = 0, selectAll = 0, sort = 0, deleteAll = 0;
    double insertNoUpdate = 0;  // the whole list without an update: the report only
    double appendShown = 0;     // kAppended more rows to the full list, shown, a loop turn each
};

// Bytes per row a fill left in the heaps and in committed private memory.
struct RowMemory {
    double heap = 0, committed = 0;
};

template <class Fill>
RowMemory MeasureFill(int rows, Fill&& fill) {
    const size_t heapBefore = testing_support::HeapBytesInUse();
    const size_t committedBefore = testing_support::CommittedPrivateBytes();
    fill();
    RowMemory memory;
    memory.heap = (static_cast<double>(testing_support::HeapBytesInUse()) - static_cast<double>(heapBefore)) / rows;
    memory.committed =
        (static_cast<double>(testing_support::CommittedPrivateBytes()) - static_cast<double>(committedBefore)) / rows;
    return memory;
}

void PrintMemory(int rows, const RowMemory& report, const RowMemory& list) {
    std::printf("%-52s report %.0f B heap, %.0f B committed; list view %.0f B heap, %.0f B committed; "
                "ratio %.3f heap, %.3f committed  goal <= 1\n",
                (std::string("memory per row, ") + std::to_string(rows) + " rows").c_str(), report.heap,
                report.committed, list.heap, list.committed, list.heap > 0 ? report.heap / list.heap : 0,
                list.committed > 0 ? report.committed / list.committed : 0);
}

OperationTimes RunReport(HWND frame, const TextTable& texts, RowMemory* memory) {
    OperationTimes times;
    std::unique_ptr<CReportCtrl3> report = MakeEmptyReport(frame);
    if (!report) return times;
    CReportModel& model = report->Model();
    auto fill = [&] { times.insertInUpdate = FillModelTimed(model, texts, true, 0, -1, true); };
    if (memory) *memory = MeasureFill(texts.Rows(), fill);
    else fill();
    std::vector<double> deletes;
    for (int i = 0; i < kDeletes; ++i) {
        const HRPTITEM middle = model.GetItemHandle(model.PositionToIndex(model.GetShownCount() / 2));
        deletes.push_back(Time([&] { model.DeleteItem(middle, FALSE); }));
    }
    times.deleteOne = bench::Median(deletes);
    times.selectAll = Time([&] { model.SelectAll(); });
    model.ClearSelection(FALSE);
    SortContext sort{&texts, &model};
    model.SetSortCallback(ReportCompare, reinterpret_cast<LPARAM>(&sort));
    times.sort = Time([&] { model.SortAllByColumn(1, TRUE); });
    model.SetSortCallback(nullptr, 0);
    times.deleteAll = Time([&] { model.DeleteAllItems(); });
    const int start = texts.Rows() - kAppended;
    FillModelTimed(model, texts, true, 0, start, true);
    times.appendNoUpdate = FillModelTimed(model, texts, false, start, texts.Rows(), true);
    ShowFrame(frame);
    times.appendShown = AppendShownReport(model, texts, start, kAppended);
    ShowWindow(frame, SW_HIDE);
    model.DeleteAllItems();
    RunMessageLoopTurn();
    // The whole list without an update, against the model alone doing the same.
    times.insertNoUpdate = FillModelTimed(model, texts, false, 0, -1, true);
    model.DeleteAllItems();
    return times;
}

OperationTimes RunListView(HWND frame, const TextTable& texts, RowMemory* memory) {
    OperationTimes times;
    HWND list = MakeEmptyListView(frame);
    if (!list) return times;
    auto fill = [&] { times.insertInUpdate = FillListViewTimed(list, texts, true); };
    if (memory) *memory = MeasureFill(texts.Rows(), fill);
    else fill();
    std::vector<double> deletes;
    for (int i = 0; i < kDeletes; ++i) {
        const int middle = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) / 2;
        deletes.push_back(Time([&] { SendMessageW(list, LVM_DELETEITEM, middle, 0); }));
    }
    times.deleteOne = bench::Median(deletes);
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    times.selectAll = Time([&] { SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&selected)); });
    selected.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&selected));
    SortContext sort{&texts, nullptr};
    times.sort = Time([&] { SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&sort), reinterpret_cast<LPARAM>(ListViewCompare)); });
    times.deleteAll = Time([&] { SendMessageW(list, LVM_DELETEALLITEMS, 0, 0); });
    const int start = texts.Rows() - kAppended;
    FillListViewTimed(list, texts, true, 0, start);
    times.appendNoUpdate = FillListViewTimed(list, texts, false, start, texts.Rows());
    ShowFrame(frame);
    times.appendShown = AppendShownListView(list, texts, start, kAppended);
    ShowWindow(frame, SW_HIDE);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    DestroyWindow(list);
    return times;
}

bench::Ratio RatioOf(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    bench::Ratio r;
    r.pairs = static_cast<int>(ratios.size());
    r.median = bench::Median(ratios);
    r.min = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    r.max = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    r.aSeconds = bench::Median(a);
    r.bSeconds = bench::Median(b);
    return r;
}

// The median seconds of one row deleted from the middle of the report, by size, for the line
// that compares the largest list with the smallest.
std::vector<std::pair<int, std::vector<double>>> g_reportDeleteOne;

void RunOperations(HWND frame, int rows, int pairs) {
    const TextTable texts(rows);
    std::vector<OperationTimes> report, list;
    std::vector<double> modelInUpdate, modelNoUpdate, placements;
    RowMemory reportMemory, listMemory;
    HWND plainChild = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 30, frame, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    for (int pair = 0; pair < pairs; ++pair) {
        const bool first = pair == 0;
        if (pair % 2 == 0) {
            report.push_back(RunReport(frame, texts, first ? &reportMemory : nullptr));
            list.push_back(RunListView(frame, texts, first ? &listMemory : nullptr));
        } else {
            list.push_back(RunListView(frame, texts, nullptr));
            report.push_back(RunReport(frame, texts, nullptr));
        }
        for (bool inUpdate : {true, false}) {
            std::unique_ptr<CReportModel> model = MakeModel();
            (inUpdate ? modelInUpdate : modelNoUpdate).push_back(FillModelTimed(*model, texts, inUpdate));
        }
        const int width = 100 + pair % 2;
        placements.push_back(Time([&] { SetWindowPos(plainChild, nullptr, 0, 0, width, 30, SWP_NOZORDER | SWP_NOACTIVATE); }));
    }
    auto column = [](const std::vector<OperationTimes>& all, double OperationTimes::*field) {
        std::vector<double> values;
        for (const OperationTimes& times : all) values.push_back(times.*field);
        return values;
    };
    struct Line {
        const char* what;
        double OperationTimes::*field;
        const std::vector<double>* model;  // the model alone for bulk inserts
    };
    const Line lines[] = {
        {"insert inside an update", &OperationTimes::insertInUpdate, &modelInUpdate},
        {"append the last 1,000 without an update", &OperationTimes::appendNoUpdate, nullptr},
        {"append 1,000 more to it, shown, a loop turn each", &OperationTimes::appendShown, nullptr},
        {"delete one row from the middle", &OperationTimes::deleteOne, nullptr},
        {"select all", &OperationTimes::selectAll, nullptr},
        {"sort, owner's compare callback", &OperationTimes::sort, nullptr},
        {"delete all", &OperationTimes::deleteAll, nullptr},
    };
    char label[120];
    for (const Line& line : lines) {
        std::snprintf(label, sizeof(label), "%s, %d rows (report / list view)", line.what, rows);
        bench::PrintRatio(label, RatioOf(column(report, line.field), column(list, line.field)), "<= 1");
        if (line.model) {
            std::snprintf(label, sizeof(label), "%s, %d rows (window / model)", line.what, rows);
            bench::PrintRatio(label, RatioOf(column(report, line.field), *line.model), "<= 1.3");
        }
    }
    std::snprintf(label, sizeof(label), "insert without an update, %d rows (window / model)", rows);
    bench::PrintRatio(label, RatioOf(column(report, &OperationTimes::insertNoUpdate), modelNoUpdate), "<= 1.3");
    std::snprintf(label, sizeof(label), "one plain child window resized / model filling %d rows", rows);
    bench::PrintRatio(label, RatioOf(placements, modelInUpdate), "for information");
    DestroyWindow(plainChild);
    g_reportDeleteOne.emplace_back(rows, column(report, &OperationTimes::deleteOne));
    PrintMemory(rows, reportMemory, listMemory);
}

// Memory per row alone: one fill of each list inside an update, as the first pair measures it.
void RunMemory(HWND frame, int rows) {
    const TextTable texts(rows);
    RowMemory reportMemory, listMemory;
    if (std::unique_ptr<CReportCtrl3> report = MakeEmptyReport(frame)) {
        reportMemory = MeasureFill(rows, [&] { FillModelTimed(report->Model(), texts, true); });
    }
    if (HWND list = MakeEmptyListView(frame)) {
        listMemory = MeasureFill(rows, [&] { FillListViewTimed(list, texts, true); });
        DestroyWindow(list);
    }
    PrintMemory(rows, reportMemory, listMemory);
}

// One row deleted from the middle of the largest list against one from the smallest.
void PrintDeleteGrowth() {
    if (g_reportDeleteOne.size() < 2) return;
    const auto& small = g_reportDeleteOne.front();
    const auto& large = g_reportDeleteOne.back();
    char label[96];
    std::snprintf(label, sizeof(label), "delete one row, report, %d rows / %d rows", large.first, small.first);
    bench::PrintRatio(label, RatioOf(large.second, small.second), "<= 2");
}

// Seconds for one page painted through WM_PAINT with a memory DC, from the middle of the list.
double PaintPage(HWND window, HDC dc) {
    return Time([&] { SendMessageW(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0); });
}

// Seconds for WM_VSCROLL messages of `code` until atEnd() or `steps` of them; with `painted`,
// each is followed by the window's paint, as when a user holds a bar's button.
double ScrollBy(HWND window, int code, int steps, const std::function<bool()>& atEnd, bool painted) {
    return Time([&] {
        for (int step = 0; step < steps && !atEnd(); ++step) {
            SendMessageW(window, WM_VSCROLL, code, 0);
            if (painted) UpdateWindow(window);
        }
    });
}

// The scroll measurements of one size; each side starts from the same rows, painted there.
void RunScrolls(HWND frame, CReportCtrl3& report, HWND list, int rows) {
    char label[112];
    CReportModel& model = report.Model();
    const int view = model.GetRowsArea().bottom - model.GetRowsArea().top;
    const int end = model.GetTotalRowsHeight() - view;
    const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    auto reportAtEnd = [&] { return model.GetScrollPixelPos(SB_VERT) >= end; };
    auto listAtEnd = [&] { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)) + perPage >= rows; };
    auto never = [] { return false; };
    auto start = [&](int reportPixel, int listTop) {
        model.SetScrollPixelPos(SB_VERT, reportPixel);
        // The list view scrolls a row into view at the nearer edge: from the end back to its top.
        SendMessageW(list, LVM_ENSUREVISIBLE, rows - 1, FALSE);
        SendMessageW(list, LVM_ENSUREVISIBLE, listTop, FALSE);
        UpdateWindow(report);
        UpdateWindow(list);
    };

    const bench::Ratio hidden = bench::PairedRatio(3, [&] {
        start(0, 0);
        return ScrollBy(report, SB_PAGEDOWN, 200000, reportAtEnd, false);
    }, [&] {
        start(0, 0);
        return ScrollBy(list, SB_PAGEDOWN, 200000, listAtEnd, false);
    });
    std::snprintf(label, sizeof(label), "scroll to the end by pages, hidden, %d rows", rows);
    bench::PrintRatio(label, hidden, "<= 1");

    ShowWindow(frame, SW_SHOWNOACTIVATE);
    UpdateWindow(frame);
    // Painted, the last kPaintedPages pages at most: each page costs its paint at any size.
    constexpr int kPaintedPages = 1000;
    const int firstPage = std::max(0, rows / perPage - kPaintedPages);
    const bench::Ratio pages = bench::PairedRatio(3, [&] {
        start(std::min(firstPage * view, end), 0);
        return ScrollBy(report, SB_PAGEDOWN, kPaintedPages + 2, reportAtEnd, true);
    }, [&] {
        start(0, firstPage * perPage);
        return ScrollBy(list, SB_PAGEDOWN, kPaintedPages + 2, listAtEnd, true);
    });
    if (firstPage > 0) {
        std::snprintf(label, sizeof(label), "scroll to the end by pages, painted (last %d), %d rows", kPaintedPages, rows);
    } else {
        std::snprintf(label, sizeof(label), "scroll to the end by pages, painted, %d rows", rows);
    }
    bench::PrintRatio(label, pages, "<= 1");

    constexpr int kLines = 1000;
    const int middle = rows / 2;
    const bench::Ratio lines = bench::PairedRatio(3, [&] {
        start(std::max(0, middle - kLines) * model.GetItemHeight(), 0);
        return ScrollBy(report, SB_LINEDOWN, kLines, never, true);
    }, [&] {
        start(0, std::max(0, middle - kLines));
        return ScrollBy(list, SB_LINEDOWN, kLines, never, true);
    });
    std::snprintf(label, sizeof(label), "%d lines down, painted, %d rows", kLines, rows);
    bench::PrintRatio(label, lines, "<= 1");
    ShowWindow(frame, SW_HIDE);
}

// Painting, hit tests and scrolling, against a virtual list view of the same rows.
void RunPaintAndScroll(HWND frame, int rows) {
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

    RunScrolls(frame, *report, list, rows);

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(list);
}

}  // namespace

int main(int argc, char** argv) {
    if (!GetGfxLibrary()) {
        std::printf("libvanto.dll is missing beside the benchmark\n");
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // each line as it is measured, also into a pipe
    // Sizes may be given on the command line (e.g. 1000 100000); the default is all three.
    // --paint measures only painting, hit tests and scrolling; --memory only memory per row.
    std::vector<int> sizes;
    bool paintOnly = false;
    bool memoryOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--paint") paintOnly = true;
        else if (std::string(argv[i]) == "--memory") memoryOnly = true;
        else sizes.push_back(std::max(1000, std::atoi(argv[i])));
    }
    if (sizes.empty()) sizes = {1000, 100000, 1000000};
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    HWND frame = MakeFrame();
    std::printf("report control window against the list view, %dx%d, %d columns\n", kWidth, kHeight, kColumns);
    for (int rows : sizes) {
        if (memoryOnly) {
            RunMemory(frame, rows);
            continue;
        }
        if (!paintOnly) RunOperations(frame, rows, rows >= 1000000 ? 3 : kPairs);
        RunPaintAndScroll(frame, rows);
    }
    if (!paintOnly && !memoryOnly) PrintDeleteGrowth();
    DestroyWindow(frame);
    return 0;
}
