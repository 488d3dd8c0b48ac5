// The report control's pop-ups on the real display: the hover tool and the cell tip show on
// the screen what they paint, and lie clear of the row under the mouse and the row below it.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"
#include "testsupport/ScreenPicture.h"

namespace report_window_test {
namespace {

using testing_support::CountPixelsNear;
using testing_support::Picture;
using testing_support::PictureDifference;
using testing_support::ReadWindowFromScreen;
using testing_support::WaitScreenShowsWindow;

constexpr COLORREF kCardBackground = RGB(0xF4, 0xF6, 0xFA);

int CellTip(CReportCtrl3* control, void*, int x, int y, TOOLINFOW* tool) {
    RPTHITTESTINFO hit;
    hit.pt = POINT{x, y};
    if (control->Model().HitTest(&hit) < 0) return -1;
    tool->uId = static_cast<UINT_PTR>(100 + hit.row * 10 + hit.subitem);
    tool->rect = hit.rect;
    const std::wstring text = L"the whole text of " + control->Model().GetItemText(hit.row, 0);
    tool->lpszText = static_cast<LPWSTR>(malloc((text.size() + 1) * sizeof(wchar_t)));
    if (tool->lpszText) wcscpy(tool->lpszText, text.c_str());
    return static_cast<int>(tool->uId);
}

class PopupOnScreen : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        MakeControl();
        AddRows(8);
        // The rows away from the screen's top edge, so that a pop-up has room above them.
        SetWindowPos(m_owner->hwnd(), nullptr, 200, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        testing_support::PumpMessagesFor(100);
    }
    // Puts the mouse on a row (display position) as a user's move does.
    POINT PointAt(int position) {
        const POINT cell = CellPoint(position, 1);
        POINT screen = cell;
        ClientToScreen(*m_control, &screen);
        SetCursorPos(screen.x, screen.y);
        testing_support::PumpMessagesFor(50);
        Click(WM_MOUSEMOVE, cell);
        return screen;
    }
    // The row and the row below it on the screen.
    RECT Band(int position) const {
        RECT row{}, next{};
        m_control->Model().GetItemRect(m_control->Model().PositionToIndex(position), -1, &row, 0);
        if (m_control->Model().GetItemRect(m_control->Model().PositionToIndex(position + 1), -1, &next, 0)) {
            UnionRect(&row, &row, &next);
        }
        MapWindowPoints(*m_control, nullptr, reinterpret_cast<POINT*>(&row), 2);
        return row;
    }
    static bool Overlap(const RECT& a, const RECT& b) {
        RECT both;
        return IntersectRect(&both, &a, &b) != FALSE;
    }
};

TEST_F(PopupOnScreen, TheHoverToolShowsItsPictureBesideTheRows) {
    ASSERT_TRUE(m_control->CreateHoverTool());
    CHoverTool3* tool = m_control->GetHoverTool();
    tool->ModifyProperty(kHoverToolBkColor, kCardBackground);
    tool->ModifyProperty(kHoverToolFrameColor, RGB(0x30, 0x30, 0x30));
    tool->ModifyProperty(kHoverToolTitleColor, RGB(0x60, 0x60, 0x60));
    tool->ModifyProperty(kHoverToolTextColor, RGB(0x10, 0x40, 0xC0));
    ASSERT_EQ(S_OK, m_control->AddHoverToolRow(L"Name:", L"", 0));
    ASSERT_EQ(S_OK, m_control->AddHoverToolRow(L"Saved in:", L"", 1));
    m_owner->handler = [&](NMHDR* header) -> LRESULT {
        if (header->code != HTN_NEEDDATA) return -1;
        auto* need = reinterpret_cast<NMHOVERTOOL*>(header);
        need->tool->SetRowText(0, m_control->Model().GetItemText(static_cast<int>(need->item), 0).c_str());
        need->tool->SetRowText(1, L"C:\\Users\\someone\\Videos\\Downloads\\Documentaries");
        return 0;
    };
    const POINT cursor = PointAt(3);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return IsWindowVisible(*tool) != FALSE; }, 3000));

    PictureDifference difference;
    Picture screen, own;
    EXPECT_EQ(S_OK, WaitScreenShowsWindow(*tool, 8, 3000, &difference, &screen, &own, 40)) << difference.Describe();
    // The card's own colour fills most of what the display shows of it: not a black box.
    const RECT whole{0, 0, screen.width, screen.height};
    EXPECT_GT(CountPixelsNear(screen, whole, 0xF4F6FA, 8), screen.width * screen.height / 2);
    RECT card;
    GetWindowRect(*tool, &card);
    EXPECT_FALSE(PtInRect(&card, cursor));
    EXPECT_FALSE(Overlap(card, Band(3))) << "card " << card.top << "-" << card.bottom;
}

TEST_F(PopupOnScreen, TheCellTipShowsItsTextBesideTheRows) {
    m_control->SetTipCallback(CellTip, nullptr);
    const POINT cursor = PointAt(4);
    HWND tip = m_control->ToolTip().Window();
    ASSERT_NE(nullptr, tip);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 3000));
    PictureDifference difference;
    EXPECT_EQ(S_OK, WaitScreenShowsWindow(tip, 8, 3000, &difference, nullptr, nullptr, 40)) << difference.Describe();
    RECT r;
    GetWindowRect(tip, &r);
    EXPECT_FALSE(PtInRect(&r, cursor));
    EXPECT_FALSE(Overlap(r, Band(4))) << "tip " << r.top << "-" << r.bottom;
}

}  // namespace
}  // namespace report_window_test
