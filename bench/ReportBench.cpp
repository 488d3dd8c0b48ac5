// The report control's model against the platform's list view (SysListView32 in report mode)
// with 100,000 rows of 3 columns, measured side by side in one run; then the model alone at
// 1,000, 100,000 and 1,000,000 rows, to show that hit tests and position lookups stay flat.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReportCtrl_download/ReportModel.h"
#include "bench/BenchTiming.h"

namespace {

using bench::Time;

// Also the stride of the flat text vector: the text of row r, column c is at r * 3 + c, so row 2,
// column 1 is texts[7]. MakeTexts appends exactly three texts per row, so this value and that loop
// body must change together.
constexpr int kColumns = 3;
constexpr int kWidth = 300;    // client size of both lists
constexpr int kHeight = 400;
// Counts both the points of a hit-test run and the rounds of ModelLookups; ModelAtScale divides by
// it to get the time per call.
constexpr int kHitTests = 10000;

// Cell texts of `rows` rows, in a fixed pseudo-random order so that sorting has work to do.
std::vector<std::wstring> MakeTexts(int rows) {
    // A constant seed gives the same texts on every call, so a run can be compared with the next
    // one.
    std::mt19937 random(20240601);
    std::vector<std::wstring> texts;
    texts.reserve(static_cast<size_t>(rows) * kColumns);
    wchar_t text[64];
    for (int row = 0; row < rows; ++row) {
        swprintf(text, 64, L"节目 %06d", row);
        texts.emplace_back(text);
        // Eight zero-padded hex digits make text order the same as numeric order. This is the
        // column both sides sort, and its random values leave the rows unsorted after a fill.
        swprintf(text, 64, L"Name-%08X", static_cast<unsigned>(random()));
        texts.emplace_back(text);
        swprintf(text, 64, L"%u MB", static_cast<unsigned>(random() % 4096));
        texts.emplace_back(text);
    }
    return texts;
}

// Points inside the client area but below `top`, which keeps them off the header band. With top =
// 30, x falls in 0..299 and y in 30 + (0..369), so 30..399. `top` must be less than kHeight, or
// the modulo has a zero or wrapped divisor.
std::vector<POINT> MakePoints(int top) {
    std::mt19937 random(7);
    std::vector<POINT> points;
    for (int i = 0; i < kHitTests; ++i) {
        points.push_back(POINT{static_cast<LONG>(random() % kWidth), static_cast<LONG>(top + random() % (kHeight - top))});
    }
    return points;
}

// --- The model ---------------------------------------------------------------------------------

// Sends the model's notifications to a real parent window, as the control window will, so that
// the model pays for them as the list view pays for its own.
class ParentSink final : public CNullReportSink {
public:
    // SendMessageW returns only after the parent has handled the message, so its cost falls inside
    // whatever operation is being timed. Without a parent the record is still filled in, but the
    // answer is 0 and no message is sent.
    LRESULT SendNotify(NMHDR* record) override {
        record->hwndFrom = nullptr;
        record->idFrom = 1;
        return m_parent ? SendMessageW(m_parent, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(record)) : 0;
    }
    void SetParent(HWND parent) { m_parent = parent; }

private:
    HWND m_parent = nullptr;  // receives WM_NOTIFY; borrowed
};
// Each model gets this object's address from NewModel, so it has to outlive them; changing its
// parent redirects all of them at once.
ParentSink g_sink;  // one parent for every model of the run

// An empty model with the same geometry as the list view: three columns of 100 pixels fill the
// 300-pixel width exactly. Each column's id is also its display place.
std::unique_ptr<CReportModel> NewModel() {
    auto model = std::make_unique<CReportModel>(&g_sink);
    model->SetStyle(0x5600A010);
    model->SetProperty(RPTP_ITEMHEIGHT, 20);
    for (int id = 0; id < kColumns; ++id) {
        RPTCOLUMN column;
        column.width = 100;
        model->InsertColumn(id, &column);
        model->ShowColumn(id, id);
    }
    model->Layout(kWidth, kHeight);
    return model;
}

// Expects an empty model: the cells of a row are addressed by the loop counter, which matches the
// row's index only when appending starts at 0. The update bracket spans the whole fill, so callers
// time BeginUpdate and EndUpdate too.
void FillModel(CReportModel& model, const std::vector<std::wstring>& texts) {
    const int rows = static_cast<int>(texts.size() / kColumns);
    model.BeginUpdate();
    for (int row = 0; row < rows; ++row) {
        RPTITEM item;
        item.mask = RPTIF_TEXT | RPTIF_PARAM;
        // The item structure takes a writable pointer, hence the cast; `texts` has to stay alive
        // during the call.
        item.text = const_cast<LPWSTR>(texts[static_cast<size_t>(row) * kColumns].c_str());
        item.lParam = row;
        model.InsertItem(&item, RPTI_ROOT, RPTI_LAST);
        for (int column = 1; column < kColumns; ++column) {
            RPTITEM cell;
            cell.mask = RPTIF_TEXT;
            cell.row = row;
            cell.subitem = column;
            cell.text = const_cast<LPWSTR>(texts[static_cast<size_t>(row) * kColumns + column].c_str());
            model.SetItem(&cell);
        }
    }
    model.EndUpdate(FALSE);
}

// Scrolls to the middle first, outside the timed part: 100,000 shown rows start at 50,000.
// Counting the hits uses each result and exposes a setup in which no point reaches a row.
double ModelHitTests(CReportModel& model, const std::vector<POINT>& points) {
    model.SetScrollPos(SB_VERT, model.GetShownCount() / 2);
    int hits = 0;
    const double seconds = Time([&] {
        for (const POINT& point : points) {
            RPTHITTESTINFO info;
            info.pt = point;
            if (model.HitTest(&info) >= 0) ++hits;
        }
    });
    if (hits == 0) std::printf("  (no model hit test found a row)\n");
    return seconds;
}

// Needs at least one shown row, because both the height and the count serve as divisors. Each
// round makes two lookups, one by pixel and one by index, so a call takes the returned time /
// 20,000.
double ModelLookups(CReportModel& model) {
    std::mt19937 random(11);
    const int count = model.GetShownCount();
    const int total = model.GetTotalRowsHeight();
    // Wider than int because 20,000 results of up to about a million each can add up to some
    // 20,000,000,000.
    long long sum = 0;
    const double seconds = Time([&] {
        for (int i = 0; i < kHitTests; ++i) {
            sum += model.PositionFromPixel(static_cast<int>(random() % static_cast<unsigned>(total)), nullptr);
            sum += model.IndexToPosition(static_cast<int>(random() % static_cast<unsigned>(count)));
        }
    });
    if (sum < 0) std::printf("  (a lookup failed)\n");
    return seconds;
}

// --- The list view -----------------------------------------------------------------------------

class ListView {
public:
    // The common controls must be initialised before the list is created, since that registers its
    // window class. The frame lacks WS_VISIBLE, so the list stays off screen despite its own
    // visible style.
    ListView() {
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        m_frame = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, kWidth + 50, kHeight + 50,
                                  nullptr, nullptr, nullptr, nullptr);
        m_list = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                                 kWidth, kHeight, m_frame, nullptr, nullptr, nullptr);
        for (int id = 0; id < kColumns; ++id) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 100;
            SendMessageW(m_list, LVM_INSERTCOLUMNW, id, reinterpret_cast<LPARAM>(&column));
        }
    }
    // Destroying the frame destroys its child list as well.
    ~ListView() { DestroyWindow(m_frame); }
    // Covers the frame too: a WS_CHILD window cannot be created without a parent, so a failed
    // frame also leaves m_list null.
    bool ok() const { return m_list != nullptr; }
    HWND frame() const { return m_frame; }

    // Expects an empty list, since each row is inserted at its own number. Redrawing is off during
    // the loop, the counterpart of the model's update bracket.
    void Fill(const std::vector<std::wstring>& texts) {
        const int rows = static_cast<int>(texts.size() / kColumns);
        SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
        for (int row = 0; row < rows; ++row) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = row;
            item.pszText = const_cast<LPWSTR>(texts[static_cast<size_t>(row) * kColumns].c_str());
            item.lParam = row;
            SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            // An insert sets only the first column's text; the others take one message each, with
            // the row in wParam and the column in iSubItem.
            for (int column = 1; column < kColumns; ++column) {
                LVITEMW cell{};
                cell.iSubItem = column;
                cell.pszText = const_cast<LPWSTR>(texts[static_cast<size_t>(row) * kColumns + column].c_str());
                SendMessageW(m_list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
            }
        }
        SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
    }
    void Clear() { SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0); }

    // LVM_SORTITEMSEX passes item indexes here, not the items' lParam values, so the texts must be
    // fetched from the list, two messages per comparison. The 256-character buffers are ample for
    // the 13 characters of a "Name-" text.
    static int CALLBACK CompareColumn1(LPARAM index1, LPARAM index2, LPARAM list) {
        wchar_t a[256], b[256];
        LVITEMW item{};
        item.iSubItem = 1;
        item.cchTextMax = 256;
        item.pszText = a;
        SendMessageW(reinterpret_cast<HWND>(list), LVM_GETITEMTEXTW, static_cast<WPARAM>(index1), reinterpret_cast<LPARAM>(&item));
        item.pszText = b;
        SendMessageW(reinterpret_cast<HWND>(list), LVM_GETITEMTEXTW, static_cast<WPARAM>(index2), reinterpret_cast<LPARAM>(&item));
        return wcscmp(a, b);
    }
    void SortByColumn1() {
        // The list's own handle goes in as the user value and comes back as the callback's third
        // argument, which a static function needs to reach the list.
        SendMessageW(m_list, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(m_list), reinterpret_cast<LPARAM>(&CompareColumn1));
    }
    double HitTests(const std::vector<POINT>& points) {
        const int rows = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
        SendMessageW(m_list, LVM_ENSUREVISIBLE, rows / 2, FALSE);
        int hits = 0;
        const double seconds = Time([&] {
            for (const POINT& point : points) {
                LVHITTESTINFO info{};
                info.pt = point;
                // The message returns the item's index, or -1 when the point is on no item, so
                // index 0 counts as a hit.
                if (SendMessageW(m_list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)) >= 0) ++hits;
            }
        });
        if (hits == 0) std::printf("  (no list view hit test found a row)\n");
        return seconds;
    }
    void SetAllSelected(bool selected) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = selected ? LVIS_SELECTED : 0;
        // Item -1 applies the state to all items in one message; stateMask confines the change to
        // the selection bit.
        SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    }

private:
    HWND m_frame = nullptr;  // top-level parent, owned
    HWND m_list = nullptr;   // child of m_frame
};

void CompareWithListView() {
    constexpr int kRows = 100000;
    const std::vector<std::wstring> texts = MakeTexts(kRows);
    ListView list;
    if (!list.ok()) {
        std::printf("SysListView32 could not be created; list view comparison skipped\n");
        return;
    }
    // The sink borrows a handle that dies with `list`. The models below are created after `list`
    // and so are destroyed before it.
    g_sink.SetParent(list.frame());
    std::printf("model vs SysListView32, %d rows x %d columns (ratio below 1: the model is faster)\n", kRows, kColumns);

    bench::PrintRatio("insert (model inside BeginUpdate/EndUpdate)", bench::PairedRatio(3,
        [&] {
            auto model = NewModel();
            // The elapsed time is computed before `model` goes out of scope, so freeing 100,000
            // rows is not counted. Emptying the list view likewise happens before its clock
            // starts.
            return Time([&] { FillModel(*model, texts); });
        },
        [&] {
            list.Clear();
            return Time([&] { list.Fill(texts); });
        }), "<= 1");

    // Shared by the hit-test and selection pairs, which leave its rows in place; sorting and
    // deleting use up their input and build a fresh model each round.
    auto model = NewModel();
    FillModel(*model, texts);
    bench::PrintRatio("sort by the text of one column", bench::PairedRatio(3,
        [&] {
            // Refilled every round so that each sort meets unsorted rows; sorting the previous
            // round's result would measure a different case.
            auto fresh = NewModel();
            FillModel(*fresh, texts);
            return Time([&] { fresh->SortItems(1, RPTI_ROOT, TRUE, FALSE); });
        },
        [&] {
            list.Clear();
            list.Fill(texts);
            return Time([&] { list.SortByColumn1(); });
        }), "<= 0.1");

    const std::vector<POINT> points = MakePoints(30);
    bench::PrintRatio("10,000 hit tests", bench::PairedRatio(5,
        [&] { return ModelHitTests(*model, points); },
        [&] { return list.HitTests(points); }), "<= 1");

    bench::PrintRatio("select all", bench::PairedRatio(5,
        [&] {
            // Undone before the clock starts, so every round selects from an empty selection, as
            // on the list view's side.
            model->ClearSelection(FALSE);
            return Time([&] { model->SelectAll(); });
        },
        [&] {
            list.SetAllSelected(false);
            return Time([&] { list.SetAllSelected(true); });
        }));

    bench::PrintRatio("delete all", bench::PairedRatio(3,
        [&] {
            auto fresh = NewModel();
            FillModel(*fresh, texts);
            return Time([&] { fresh->DeleteAllItems(); });
        },
        [&] {
            list.Clear();
            list.Fill(texts);
            return Time([&] { list.Clear(); });
        }));
}

void ModelAtScale() {
    // The comparison's frame no longer exists here. With a null parent the sink answers 0 at once,
    // so these figures hold no message cost.
    g_sink.SetParent(nullptr);
    std::printf("\nthe model alone, microseconds per row (insert, sort, select all, delete all) or per call\n");
    std::printf("%10s %10s %10s %10s %10s %10s %10s\n", "rows", "insert", "sort", "hit test", "lookups", "select", "delete");
    const std::vector<POINT> points = MakePoints(30);
    std::unique_ptr<CReportModel> small, large;
    // Both 1,000 and 1,000,000 must stay in this list: they fill `small` and `large`, which the
    // pairs after the loop dereference without a check.
    for (int rows : {1000, 100000, 1000000}) {
        const std::vector<std::wstring> texts = MakeTexts(rows);
        auto model = NewModel();
        const double insert = Time([&] { FillModel(*model, texts); });
        const double sort = Time([&] { model->SortItems(1, RPTI_ROOT, TRUE, FALSE); });
        const double hits = ModelHitTests(*model, points);
        const double lookups = ModelLookups(*model);
        const double select = Time([&] { model->SelectAll(); });
        model->ClearSelection(FALSE);
        if (rows == 1000 || rows == 1000000) {
            // Kept for the pairs below; deleting is timed on a copy of the same size.
            (rows == 1000 ? small : large) = std::move(model);
            // The move left `model` empty, so a new one is built and filled before the deletion is
            // timed.
            model = NewModel();
            FillModel(*model, texts);
        }
        const double remove = Time([&] { model->DeleteAllItems(); });
        // Turns seconds for a whole list into microseconds per row: 0.5 s over 100,000 rows gives
        // 0.5 * 10 = 5.
        const double perRow = 1e6 / rows;
        std::printf("%10d %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f\n", rows, insert * perRow, sort * perRow,
                    hits * 1e6 / kHitTests, lookups * 1e6 / (2 * kHitTests), select * perRow, remove * perRow);
    }
    bench::PrintRatio("hit test, 1,000,000 rows against 1,000", bench::PairedRatio(7,
        [&] { return ModelHitTests(*large, points); },
        [&] { return ModelHitTests(*small, points); }), "<= 2");
    // Lookups at random places of the whole list: at a million rows each one misses the cache a
    // few times, so this ratio measures memory latency more than the O(log n) walk.
    bench::PrintRatio("random position lookups, 1,000,000 rows against 1,000", bench::PairedRatio(7,
        [&] { return ModelLookups(*large); },
        [&] { return ModelLookups(*small); }));
}

}  // namespace

int main() {
    CompareWithListView();
    ModelAtScale();
    // Also the result when the list view could not be created: that comparison is skipped with a
    // message and the model's own table is still printed.
    return 0;
}
