// The definition drop-down of the batch download dialog used as a user uses it, on the real
// display: the mouse and the keys go through the system's input queue, so the drop-down's
// hold on the mouse decides which window a click reaches, and the pictures are read back from
// the screen.
#include "tests/downloadui/batch/BatchDialogFixture.h"
#include "testsupport/ScreenPicture.h"

namespace {

using testing_support::PumpUntil;

void SendMouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

// The pointer moves onto a point of window's client area from a little beside it, as a hand
// moves it, then the left button goes down and up.
void UserClick(HWND window, POINT client) {
    ClientToScreen(window, &client);
    SetCursorPos(client.x - 3, client.y - 3);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    move.mi.dx = MulDiv(client.x, 65536, GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = MulDiv(client.y, 65536, GetSystemMetrics(SM_CYSCREEN));
    SendInput(1, &move, sizeof(move));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
}

void UserKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

bool InputHandled() { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }

class BatchDropDown : public BatchDialog {
protected:
    // The episodes of every test: two rows offering several definitions, one offering one.
    void AddEpisodes() { Add({{151, L"Cliffs", 1 | 4 | 16}, {152, L"Dunes", 1 | 2 | 4 | 8}, {153, L"Reefs", 2}}); }

    static POINT NamePoint(CReportCtrl3* report, long channelId) {
        RECT cell{};
        report->Model().GetItemRect(report->Model().FindIndexByKey(static_cast<UINT>(channelId)), 0, &cell, 0);
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
    // A point inside the row's definition box, nearer its left end or its middle.
    static POINT ComboPoint(CReportCtrl3* report, long channelId, bool middle = false) {
        RECT cell{};
        report->Model().GetItemRect(report->Model().FindIndexByKey(static_cast<UINT>(channelId)), 1, &cell, 0);
        return POINT{cell.left + 14 + (middle ? 50 : 20), (cell.top + cell.bottom) / 2};
    }
    // A user's click on the row's definition box; null when no drop-down came up. The spot
    // alternates, so that two opens in a row are two single clicks, not a double click.
    CEnHancedList2* OpenDropDown(CBatchDownloadWnd& wnd, long channelId) {
        CReportCtrl3* report = wnd.GetReport();
        m_openInTheMiddle = !m_openInTheMiddle;
        UserClick(report->m_hWnd, ComboPoint(report, channelId, m_openInTheMiddle));
        if (!PumpUntil([&] { return wnd.GetDefinitionList() && wnd.GetDefinitionList()->IsWindowVisible(); }, 3000))
            return nullptr;
        return wnd.GetDefinitionList();
    }
    // The middle of the drop-down's row, in its client coordinates.
    static POINT OptionPoint(CEnHancedList2* list, int row) {
        RECT client{};
        list->GetClientRect(&client);
        const int height = (client.bottom - client.top) / list->GetItemCount();
        return POINT{(client.left + client.right) / 2, client.top + row * height + height / 2};
    }

    // What a drop-down must leave alone: every row's tick and definition, and what the dialog heard.
    struct Untouched {
        std::vector<int> checks;
        std::vector<std::wstring> definitions;
        int changeSelectState = 0;
        size_t counts = 0;
        friend std::ostream& operator<<(std::ostream& out, const Untouched& u) {
            out << "checks";
            for (int c : u.checks) out << ' ' << c;
            out << ", definitions";
            for (const std::wstring& d : u.definitions) out << ' ' << testing::PrintToString(d);
            return out << ", ChangeSelectState " << u.changeSelectState << ", counts heard " << u.counts;
        }
        bool operator==(const Untouched& o) const {
            return checks == o.checks && definitions == o.definitions && changeSelectState == o.changeSelectState &&
                   counts == o.counts;
        }
    };
    Untouched Now(BatchDialogSession& s, CReportCtrl3* report) {
        Untouched now;
        for (long id : {151L, 152L, 153L}) {
            now.checks.push_back(Check(report, id));
            now.definitions.push_back(SelFtName(report, id));
        }
        now.changeSelectState = s.settings->ChangeSelectStateCalls();
        now.counts = m_clicks.counts.size();
        return now;
    }

    bool m_openInTheMiddle = false;
};

TEST_F(BatchDropDown, AClickOnAnOptionChoosesItAndClosesTheList) {
    AddEpisodes();
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        ASSERT_TRUE(m_clicks.Advise(s.component));
        CReportCtrl3* report = wnd.GetReport();
        ASSERT_EQ(L"原画", SelFtName(report, 151));
        CEnHancedList2* list = OpenDropDown(wnd, 151);
        ASSERT_TRUE(list);
        ASSERT_EQ(L"流畅", list->GetItemText(2));
        const int changeSelectState = s.settings->ChangeSelectStateCalls();
        UserClick(list->m_hWnd, OptionPoint(list, 2));
        EXPECT_TRUE(PumpUntil([&] { return !list->IsWindowVisible() && InputHandled(); }, 3000));
        EXPECT_EQ(L"流畅", SelFtName(report, 151));
        long selFt = -1;
        RowTask(report, 151)->get_selFt(&selFt);
        EXPECT_EQ(0, selFt);
        EXPECT_EQ(-1, wnd.GetComboRow());
        EXPECT_EQ(1, Check(report, 151)) << "choosing a definition does not tick or untick";
        EXPECT_EQ(changeSelectState, s.settings->ChangeSelectStateCalls());
        m_clicks.Unadvise();
    }));
}

TEST_F(BatchDropDown, EscapeAndClicksOutsideOnlyCloseTheList) {
    AddEpisodes();
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        ASSERT_TRUE(m_clicks.Advise(s.component));
        CReportCtrl3* report = wnd.GetReport();
        const RECT box = [&] {
            RECT cell{};
            report->Model().GetItemRect(report->Model().FindIndexByKey(152), 0, &cell, 0);
            const int side = report->Model().GetItemHeight();
            return RECT{cell.left, cell.top, cell.left + side - 15, cell.bottom};
        }();
        // The drop-down of 151 hangs over the definition box of 152 below it: a click there
        // is a click on an option.
        const struct {
            const char* name;
            long opened;
            std::function<void()> act;
        } cases[] = {
            {"Escape", 151, [] { UserKey(VK_ESCAPE); }},
            {"a click on another row's name", 151, [&] { UserClick(report->m_hWnd, NamePoint(report, 152)); }},
            {"a click on another row's box", 151,
             [&] { UserClick(report->m_hWnd, POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2}); }},
            {"a click on the box it came from", 151, [&] { UserClick(report->m_hWnd, ComboPoint(report, 151)); }},
            {"a click on another definition box", 152, [&] { UserClick(report->m_hWnd, ComboPoint(report, 151)); }},
            {"a right click outside", 151, [&] {
                 POINT at = NamePoint(report, 153);
                 ClientToScreen(report->m_hWnd, &at);
                 SetCursorPos(at.x, at.y);
                 SendMouse(MOUSEEVENTF_RIGHTDOWN);
                 SendMouse(MOUSEEVENTF_RIGHTUP);
             }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            CEnHancedList2* list = OpenDropDown(wnd, c.opened);
            ASSERT_TRUE(list);
            const Untouched before = Now(s, report);
            c.act();
            EXPECT_TRUE(PumpUntil([&] { return !list->IsWindowVisible() && InputHandled(); }, 3000));
            EXPECT_EQ(-1, wnd.GetComboRow());
            EXPECT_EQ(before, Now(s, report)) << "something beside closing happened";
            EXPECT_NE(list->m_hWnd, GetCapture()) << "the mouse is let go";
        }
        m_clicks.Unadvise();
    }));
}

TEST_F(BatchDropDown, TheKeysMoveTheHighlightAndEnterChooses) {
    AddEpisodes();
    ASSERT_TRUE(Open([&](BatchDialogSession&, CBatchDownloadWnd& wnd) {
        CReportCtrl3* report = wnd.GetReport();
        ASSERT_EQ(L"蓝光", SelFtName(report, 152));
        CEnHancedList2* list = OpenDropDown(wnd, 152);
        ASSERT_TRUE(list);
        ASSERT_EQ(0, list->GetHotItem()) << "蓝光, the best of the four, highlighted";
        UserKey(VK_DOWN);
        UserKey(VK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return list->GetHotItem() == 2 && InputHandled(); }, 3000));
        EXPECT_TRUE(list->IsWindowVisible()) << "moving the highlight chooses nothing yet";
        EXPECT_EQ(L"蓝光", SelFtName(report, 152));
        UserKey(VK_RETURN);
        EXPECT_TRUE(PumpUntil([&] { return !list->IsWindowVisible() && InputHandled(); }, 3000));
        EXPECT_EQ(L"高清", SelFtName(report, 152));
        long selFt = -1;
        RowTask(report, 152)->get_selFt(&selFt);
        EXPECT_EQ(1, selFt);
    }));
}

TEST_F(BatchDropDown, TheScreenShowsTheOpenListOverTheRowsAndNoTipOverIt) {
    AddEpisodes();
    ASSERT_TRUE(Open([&](BatchDialogSession&, CBatchDownloadWnd& wnd) {
        CReportCtrl3* report = wnd.GetReport();
        // The pointer rests on the definition box, as a user's does after the click: the row's
        // tip would come up there after its delay.
        CEnHancedList2* list = OpenDropDown(wnd, 151);
        ASSERT_TRUE(list);
        HWND tip = report->ToolTip().Window();
        ASSERT_TRUE(tip) << "the row's tip was made by the pointer's moves";
        const DWORD delay = static_cast<DWORD>(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
        EXPECT_FALSE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 3 * delay + 300))
            << "the tip came up over the open list";

        testing_support::PictureDifference difference;
        testing_support::Picture screen, own;
        EXPECT_EQ(S_OK, testing_support::WaitScreenShowsWindow(list->m_hWnd, 8, 3000, &difference, &screen, &own))
            << difference.Describe();
        // The list's own picture is its white rows in their grey frame, not an empty window.
        const RECT rows{2, 2, own.width - 2, own.height - 2};
        EXPECT_GT(testing_support::CountPixelsNear(own, rows, 0xFFFFFF, 8), own.width * own.height / 3);
        EXPECT_GT(testing_support::CountPixelsNear(screen, rows, 0xFFFFFF, 8), own.width * own.height / 3);
        UserKey(VK_ESCAPE);
        EXPECT_TRUE(PumpUntil([&] { return !list->IsWindowVisible(); }, 3000));
    }));
}

// The double-click time is long for the test's while, so that two clicks are one quick pair
// however slowly the machine runs.
class LongDoubleClickTime {
public:
    LongDoubleClickTime() : m_saved(GetDoubleClickTime()) { SetDoubleClickTime(5000); }
    ~LongDoubleClickTime() { SetDoubleClickTime(m_saved); }
    LongDoubleClickTime(const LongDoubleClickTime&) = delete;
    LongDoubleClickTime& operator=(const LongDoubleClickTime&) = delete;

private:
    UINT m_saved;
};

TEST_F(BatchDropDown, AQuickSecondClickOpensTheListAgainOrTogglesTheTickAgain) {
    AddEpisodes();
    ASSERT_TRUE(Open([&](BatchDialogSession& s, CBatchDownloadWnd& wnd) {
        ASSERT_TRUE(m_clicks.Advise(s.component));
        CReportCtrl3* report = wnd.GetReport();
        const LongDoubleClickTime quick;
        auto shown = [&] { return wnd.GetDefinitionList() && wnd.GetDefinitionList()->IsWindowVisible(); };
        // Closed with Escape, the list opens again at the next click on the same spot of the box.
        const POINT combo = ComboPoint(report, 151);
        UserClick(report->m_hWnd, combo);
        ASSERT_TRUE(PumpUntil(shown, 3000));
        UserKey(VK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return !shown() && InputHandled(); }, 3000));
        UserClick(report->m_hWnd, combo);
        EXPECT_TRUE(PumpUntil([&] { return shown() && InputHandled(); }, 3000)) << "the second click opened nothing";
        EXPECT_EQ(report->Model().FindIndexByKey(151), wnd.GetComboRow());
        UserKey(VK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return !shown() && InputHandled(); }, 3000));

        // Two quick clicks on a tick: ticked and unticked again, the dialog told of each.
        RECT cell{};
        report->Model().GetItemRect(report->Model().FindIndexByKey(152), 0, &cell, 0);
        const POINT tick{cell.left + (report->Model().GetItemHeight() - 15) / 2, (cell.top + cell.bottom) / 2};
        const int check = Check(report, 152);
        const int changes = s.settings->ChangeSelectStateCalls();
        const size_t counts = m_clicks.counts.size();
        UserClick(report->m_hWnd, tick);
        UserClick(report->m_hWnd, tick);
        EXPECT_TRUE(PumpUntil([&] { return s.settings->ChangeSelectStateCalls() >= changes + 2 && InputHandled(); }, 3000));
        EXPECT_EQ(changes + 2, s.settings->ChangeSelectStateCalls());
        EXPECT_EQ(counts + 2, m_clicks.counts.size());
        EXPECT_EQ(check, Check(report, 152));
        m_clicks.Unadvise();
    }));
}

}  // namespace
