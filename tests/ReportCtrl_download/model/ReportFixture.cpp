/*
 * Records what a report model sends its owner and gives tests short ways to build a model and read
 * it back. SendNotify files each notification under its kind and returns the answer the test has
 * set up; Clear drops the records between steps. SetUpModel runs before rows are added, because
 * the style it sets permits insertion. ShownParams and SelectedRows then turn the model's state
 * into vectors that compare in one assertion.
 */
#include "tests/ReportCtrl_download/model/ReportFixture.h"

namespace report_test {

LRESULT RecordingSink::SendNotify(NMHDR* record) {
    switch (record->code) {
    case RPTN_SELCOUNT: {
        const auto* count = reinterpret_cast<NMREPORTSELCOUNT*>(record);
        selCounts.push_back({count->oldClass, count->newClass});
        if (model) selectedAtSelCount.push_back(model->GetSelectedCount());
        return 0;
    }
    case RPTN_HITTEST: ++hitTests; return 0;
    case RPTN_SCROLL: scrolls.push_back(*reinterpret_cast<NMREPORTSCROLL*>(record)); return 0;
    default: break;
    }
    // Only now is the record read as an NMREPORT: the count and scroll codes handled above come
    // with layouts of their own.
    const auto* note = reinterpret_cast<NMREPORT*>(record);
    notes.push_back({note->hdr.code, note->row, note->subitem, note->value, note->lParam});
    // The note is already stored here, so a vetoed or refused change still shows up in notes.
    if (note->hdr.code == RPTN_SELCHANGING && vetoSelChanging.count(note->row)) return 1;
    if (note->hdr.code == RPTN_ITEMEXPANDING) return expandingAnswer;
    return 0;
}

// Empties the records but keeps the test's settings: model, vetoSelChanging, expandingAnswer and
// acceptMoves survive, so a test that changes them resets them itself.
void RecordingSink::Clear() {
    notes.clear();
    selCounts.clear();
    selectedAtSelCount.clear();
    scrolls.clear();
    scrollStates.clear();
    redraws.clear();
    forwarded.clear();
    sortMarks.clear();
    hitTests = 0;
    invalidated.clear();
    wholeInvalidations = 0;
    moves.clear();
    headerInvalidations = 0;
}

std::vector<UINT> RecordingSink::Codes() const {
    std::vector<UINT> codes;
    for (const Note& note : notes) codes.push_back(note.code);
    return codes;
}

std::vector<Note> RecordingSink::Of(UINT code) const {
    std::vector<Note> found;
    for (const Note& note : notes) {
        if (note.code == code) found.push_back(note);
    }
    return found;
}

void SetUpModel(CReportModel& model, int columns, int width, int clientWidth, int clientHeight) {
    model.SetStyle(kListStyle);
    for (int id = 0; id < columns; ++id) {
        RPTCOLUMN column;
        column.flags = RPTCF_TEXT;
        column.width = width;
        model.InsertColumn(id, &column);
        model.ShowColumn(id, id);
    }
    model.Layout(clientWidth, clientHeight);
}

HRPTITEM AddRow(CReportModel& model, HRPTITEM parent, const wchar_t* text, LPARAM param, HRPTITEM after) {
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_PARAM;
    item.text = const_cast<LPWSTR>(text);
    item.lParam = param;
    return model.InsertItem(&item, parent, after);
}

std::vector<LPARAM> ShownParams(const CReportModel& model) {
    std::vector<LPARAM> params;
    for (int position = 0; position < model.GetShownCount(); ++position) {
        // Item data goes by item index, so the display position is converted first.
        params.push_back(model.GetItemData(model.PositionToIndex(position)));
    }
    return params;
}

std::vector<int> SelectedRows(const CReportModel& model) {
    std::vector<int> rows;
    for (int row = model.GetFirstSelectedItem(); row != RPT_NOROW; row = model.GetNextSelectedItem(row)) {
        rows.push_back(row);
    }
    return rows;
}

}  // namespace report_test
