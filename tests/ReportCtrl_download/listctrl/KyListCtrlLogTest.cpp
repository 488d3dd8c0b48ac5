// The list control component made in this process, where its log can be heard: the mouse
// resting on a check box is logged once, however often the box is painted or hit-tested.
#include <windows.h>
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "ReportCtrl_download/KyListCtrl.h"
#include "platform/ComBSTR.h"
#include "tests/ReportCtrl_download/listctrl/ListCtrlFixture.h"
#include "tests/support/TraceLines.h"

using namespace listctrl_tests;

namespace {

class KyListCtrlLog : public ListCtrlTest {};

long CountLines(const testing_support::TraceLines& trace, const wchar_t* part) {
    return static_cast<long>(std::count_if(trace.lines().begin(), trace.lines().end(),
                                           [&](const std::wstring& line) { return line.find(part) != std::wstring::npos; }));
}

TEST_F(KyListCtrlLog, TheMouseOnACheckBoxIsLoggedOncePerBoxItReaches) {
    CComObject<CKyListCtrl>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CKyListCtrl>::CreateInstance(&object));
    m_list = object;
    ASSERT_EQ(S_OK, m_list->QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&m_widget)));
    m_dialog = m_widget->Create(m_parent.hwnd(), 0);
    ASSERT_NE(nullptr, m_dialog);
    SetWindowPos(m_dialog, nullptr, 0, 0, 360, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_report = GetDlgItem(m_dialog, kReportId);
    ASSERT_NE(nullptr, m_report);
    AddColumns();
    ASSERT_EQ(S_OK, m_list->EnableCheckBox(VARIANT_TRUE, VARIANT_FALSE));
    CComBSTR text(L"行");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(S_OK, m_list->InsertItem2(text));

    testing_support::TraceLines trace;
    const wchar_t kLine[] = L"[MPos]mouse on download status icon";
    // The mouse goes to a point and rests there while the list paints itself three times.
    auto moveTo = [&](POINT client) {
        const POINT screen = ScreenPoint(client);
        SetCursorPos(screen.x, screen.y);
        SendMessageW(m_report, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
        for (int i = 0; i < 3; ++i) Picture();
    };
    moveTo(CheckBoxPoint(1));
    moveTo(CheckBoxPoint(1));
    EXPECT_EQ(1, CountLines(trace, kLine));
    // Off the box and back, then onto another one.
    moveTo(TextPoint(1));
    moveTo(CheckBoxPoint(1));
    moveTo(CheckBoxPoint(2));
    EXPECT_EQ(3, CountLines(trace, kLine));
}

}  // namespace
