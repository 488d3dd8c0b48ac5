// What a control gives back when it is destroyed: its header, its custom scroll bars and their
// tooltip, its cell tooltip, its hover tool, its fonts and its memory.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

#include "ReportCtrl_download/CoolSB.h"
#include "ReportCtrl_download/HoverTool3.h"
#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"
#include "testsupport/ResourceCounters.h"

namespace report_window_test {
namespace {

// One tool per cell, its text the row's first cell (the control frees the text).
int CellTip(CReportCtrl3* control, void*, int x, int y, TOOLINFOW* tool) {
    RPTHITTESTINFO hit;
    hit.pt = POINT{x, y};
    if (control->Model().HitTest(&hit) < 0) return -1;
    tool->uId = static_cast<UINT_PTR>(100 + hit.row * 10 + hit.subitem);
    tool->rect = hit.rect;
    const std::wstring text = control->Model().GetItemText(hit.row, 0);
    tool->lpszText = static_cast<LPWSTR>(malloc((text.size() + 1) * sizeof(wchar_t)));
    if (tool->lpszText) wcscpy(tool->lpszText, text.c_str());
    return static_cast<int>(tool->uId);
}

TEST_F(ReportWindowTest, MakingUsingAndDestroyingTheControlLeavesNothingBehind) {
    m_owner->handler = [&](NMHDR* header) -> LRESULT {
        if (header->code != HTN_NEEDDATA) return -1;
        auto* need = reinterpret_cast<NMHOVERTOOL*>(header);
        HoverToolRow row;
        row.title = L"名称";
        row.text = m_control->Model().GetItemText(static_cast<int>(need->item), 0);
        need->tool->AddRow(row);
        return 0;
    };
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            MakeControl();
            AddRows(30);  // more than fit: the vertical bar shows
            ASSERT_TRUE(CoolSB_GetWindowState(*m_control) && CoolSB_GetWindowState(*m_control)->vert.visible);
            ASSERT_TRUE(CoolSB_GetWindowState(*m_control)->tooltip);
            m_control->SetTipCallback(CellTip, nullptr);
            ASSERT_TRUE(m_control->CreateHoverTool());
            Click(WM_MOUSEMOVE, CellPoint(1, 0));
            ASSERT_TRUE(m_control->ToolTip().Window());
            CHoverTool3* tool = m_control->GetHoverTool();
            SendMessageW(*tool, WM_TIMER, kHoverToolShowTimer, 0);
            ASSERT_TRUE(IsWindowVisible(*tool));
            Paint();
            m_control.reset();
            m_owner->Clear();
        },
        3, 100);
    EXPECT_EQ("", growth.Leaks());
}

}  // namespace
}  // namespace report_window_test
