#pragma once
// A report model without a window: the sink records what would go to the parent window and
// can answer notifications the way an owner would.
#include <windows.h>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/ReportModel.h"

namespace report_test {

// What one notification carried.
struct Note {
    UINT code;
    int row;
    int subitem;
    int value;
    LPARAM lParam;
};

struct ScrollState {
    int bar, position, page, maximum;
};

class RecordingSink : public IReportModelSink {
public:
    LRESULT SendNotify(NMHDR* record) override;
    void Invalidate(const RECT* rect, bool) override {
        if (rect) invalidated.push_back(*rect);
        else ++wholeInvalidations;
    }
    void InvalidateHeader() override { ++headerInvalidations; }
    void UpdateNow() override {}
    void SetRedraw(bool on) override { redraws.push_back(on); }
    void ScrollStateChanged(int bar, int position, int page, int maximum) override {
        scrollStates.push_back({bar, position, page, maximum});
    }
    void RowsMoved() override {}
    bool MoveRows(const RECT&, int dx, int dy) override {
        moves.push_back({dx, dy});
        return acceptMoves;
    }
    bool ForwardProperty(ReportPropertyTarget target, int id, LONG_PTR) override {
        forwarded.push_back({target, id});
        return true;
    }
    void ShowSortMark(int column, bool ascending) override { sortMarks.push_back({column, ascending}); }
    // Seven pixels a character, bold or not.
    int MeasureText(const wchar_t*, int length, bool) override { return 7 * length; }

    void Clear();
    std::vector<UINT> Codes() const;
    std::vector<Note> Of(UINT code) const;

    CReportModel* model = nullptr;        // read while answering, when set
    std::set<int> vetoSelChanging;        // rows whose RPTN_SELCHANGING is answered 1
    LRESULT expandingAnswer = 0;          // answer to RPTN_ITEMEXPANDING
    std::vector<Note> notes;              // every NMREPORT-style notification
    std::vector<std::pair<int, int>> selCounts;  // RPTN_SELCOUNT classes
    std::vector<int> selectedAtSelCount;  // model's selected count when RPTN_SELCOUNT arrived
    std::vector<NMREPORTSCROLL> scrolls;  // RPTN_SCROLL records
    std::vector<ScrollState> scrollStates;
    std::vector<bool> redraws;
    std::vector<std::pair<ReportPropertyTarget, int>> forwarded;
    std::vector<std::pair<int, bool>> sortMarks;
    int hitTests = 0;
    std::vector<RECT> invalidated;        // repaint requests for parts of the client area
    int wholeInvalidations = 0;           // repaint requests for all of it
    std::vector<std::pair<int, int>> moves;  // scrolls offered as moved pixels (dx, dy)
    bool acceptMoves = false;             // answer to them: the window moved the pixels
    int headerInvalidations = 0;          // repaint requests for the header
};

// Style of the download lists: tree with insertion, hover tracking, tall rows.
constexpr DWORD kListStyle = 0x5600A010;

// A model with `columns` shown columns of `width` pixels, laid out in a client of the given size.
void SetUpModel(CReportModel& model, int columns = 3, int width = 100, int clientWidth = 300, int clientHeight = 200);

// Appends an item with a text in subitem 0 and lParam = `param`.
HRPTITEM AddRow(CReportModel& model, HRPTITEM parent, const wchar_t* text, LPARAM param,
                HRPTITEM after = RPTI_LAST);

// The lParams of the shown rows in display order.
std::vector<LPARAM> ShownParams(const CReportModel& model);

inline bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// Rows selected, in row order.
std::vector<int> SelectedRows(const CReportModel& model);

}  // namespace report_test
