// Shift and Ctrl clicks through the control's own mouse handling: which rows end selected and
// which programmes are selected as a whole.
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/playlist/notify/NotifyFixture.h"

namespace playlist_tests {
namespace {

// Today{P1{a1,a2},P2{b1},P3{c1}}, everything open.
class SelectionRules : public NotifyFixture {
protected:
    // Runs once per case: the new window means no selection or last click carries over from the
    // case before.
    void Build() {
        RecreateWindow();
        Model().SetProperty(43, 1);
        HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        const std::pair<const wchar_t*, std::vector<const wchar_t*>> programmes[] = {
            {L"P1", {L"a1", L"a2"}}, {L"P2", {L"b1"}}, {L"P3", {L"c1"}}};
        long id = 1;
        // Ids count up through programmes and episodes together: P1 is 1, a1 2, a2 3, P2 4, b1 5,
        // P3 6, c1 7, so no two rows share one.
        for (const auto& p : programmes) {
            HRPTITEM programme = m_wnd->InsertChannelRow(&Ctrl(), Record(id++, p.first, true), today, RPTI_LAST, 0);
            ASSERT_NE(nullptr, programme);
            for (const wchar_t* child : p.second) m_wnd->InsertChannelRow(&Ctrl(), Record(id++, child), programme, RPTI_LAST, 0);
        }
        Model().Expand(today, 1, FALSE);
        for (const auto& p : programmes) Model().Expand(RowAt(std::wstring(L"Today/") + p.first), 1, FALSE);
    }
    // Tries the name under each parent in turn and takes the first hit: "a1" misses as Today/a1
    // and is found as Today/P1/a1. Names must therefore be unique across the tree. An unknown name
    // fails the test and gives null.
    HRPTITEM Row(const std::wstring& name) {
        for (const wchar_t* path : {L"Today/", L"Today/P1/", L"Today/P2/", L"Today/P3/"})
            if (HRPTITEM row = RowAt(path + name)) return row;
        ADD_FAILURE() << "no row " << std::string(name.begin(), name.end());
        return nullptr;
    }
    // The rows with the mark, in tree order.
    std::wstring Listed(bool whole) {
        std::wstring text;
        // This fixed order, not the order of the clicks, decides the text, so expected lists must
        // follow it. The Today row is not reported.
        for (const wchar_t* name : {L"P1", L"a1", L"a2", L"P2", L"b1", L"P3", L"c1"}) {
            HRPTITEM row = Row(name);
            if (whole ? Whole(row) : Selected(row)) text += (text.empty() ? L"" : L",") + std::wstring(name);
        }
        return text;
    }
};

TEST_F(SelectionRules, ModifiedClicksSelectProgrammesAsAWhole) {
    // Hides the fixture's Press inside this test, which is why the call below is qualified.
    struct Press {
        const wchar_t* row;
        UINT keys;
    };
    const UINT ctrl = MK_CONTROL, shift = MK_SHIFT;
    // An empty text means no row has the mark. With a1 clicked and b1 added by Ctrl, the selected
    // list holds both programmes and their episodes, while the whole list names just P1 and P2.
    const struct {
        const char* name;
        std::vector<Press> presses;
        const wchar_t* selected;
        const wchar_t* whole;
    } cases[] = {
        {"ctrl in another programme, both selected", {{L"a1", 0}, {L"b1", ctrl}}, L"P1,a1,a2,P2,b1", L"P1,P2"},
        {"ctrl beside the last click", {{L"a1", 0}, {L"a2", ctrl}}, L"P1,a1,a2", L"P1"},
        {"ctrl inside a whole programme releases it", {{L"a1", 0}, {L"a2", ctrl}, {L"a1", ctrl}}, L"", L""},
        {"ctrl on the clicked row alone", {{L"a1", 0}, {L"a1", ctrl}}, L"", L""},
        {"ctrl into a third programme", {{L"a1", 0}, {L"b1", ctrl}, {L"c1", ctrl}}, L"P1,a1,a2,P2,b1,P3,c1", L"P1,P2,P3"},
        {"ctrl again on the row just added", {{L"a1", 0}, {L"b1", ctrl}, {L"b1", ctrl}}, L"P1,a1,a2", L"P1"},
        {"shift forwards", {{L"a1", 0}, {L"c1", shift}}, L"P1,a1,a2,P2,b1,P3,c1", L"P1,P2,P3"},
        {"shift backwards", {{L"c1", 0}, {L"a2", shift}}, L"P1,a1,a2,P2,b1,P3,c1", L"P1,P2,P3"},
        {"shift without an earlier click", {{L"b1", shift}}, L"", L""},
        {"a plain click ends the whole selections", {{L"a1", 0}, {L"b1", ctrl}, {L"c1", 0}}, L"c1", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        for (const auto& p : c.presses) NotifyFixture::Press(Row(p.row), p.keys);
        // Both lists are compared because a row can be selected without its programme being whole,
        // as c1 is after the last case's plain click.
        EXPECT_EQ(c.selected, Listed(false));
        EXPECT_EQ(c.whole, Listed(true));
    }
}

}  // namespace
}  // namespace playlist_tests
