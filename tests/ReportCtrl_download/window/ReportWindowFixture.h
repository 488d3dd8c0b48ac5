#pragma once
// A report control in a test parent window under the null driver: the parent records the
// control's notifications and answers them as a test asks; pictures are taken through the
// control's own paint path.
#include <windows.h>
#include <commctrl.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "testsupport/MessageRecorder.h"
#include "tests/support/TestSupport.h"
#include "testsupport/WindowPicture.h"

namespace report_window_test {

constexpr UINT kControlId = 4024;
constexpr int kRowHeight = 20;
constexpr int kHeaderHeight = 24;
// Three columns fit beside the vertical bar, so no horizontal bar takes height from the rows.
constexpr int kColumnWidth = 90;
// The report property handed to the header as its flex position.
constexpr int kHeaderFlexProperty = 38;
constexpr GfxColor kBackground = 0xFFFFFFFF;
constexpr COLORREF kLineColor = RGB(0x20, 0x80, 0x40);

// One notification as the parent saw it.
struct Note {
    UINT code;
    int row;
    int subitem;
};

// The parent: records every WM_NOTIFY of the control and answers by code.
class OwnerWindow {
public:
    OwnerWindow(int width, int height);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND hwnd() const { return m_parent.hwnd(); }

    std::map<UINT, LRESULT> answers;                      // by code; 0 when absent
    std::function<LRESULT(NMHDR*)> handler;               // asked first when set; -1 falls through
    std::vector<Note> notes;                              // NMREPORT-style records in order
    // Codes in order, without the hit tests and scroll reports every input makes.
    std::vector<UINT> Codes() const;
    const Note* First(UINT code) const;
    int Count(UINT code) const;
    void Clear() { notes.clear(); }

private:
    static LRESULT CALLBACK Subclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    testing_support::TestParentWindow m_parent;
};

class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A control of the given style and list kind, 300 x 200 at (0, 0), three shown columns
    // of kColumnWidth pixels, white background, rows 20 pixels, header 24.
    void MakeControl(DWORD style = 0x5600A010, UINT kind = kReportListDownloading);
    // Appends rows "r0".."r(n-1)" (subitem 0; subitem 1 gets "b<i>"), lParam = i.
    void AddRows(int count);
    HRPTITEM AddRow(HRPTITEM parent, const wchar_t* text, LPARAM param);
    // The picture of the control alone (no header child), through WM_PAINT with a DC.
    testing_support::Picture Paint();
    // Client point of a row's cell (display position, header position), its middle.
    POINT CellPoint(int position, int headerPos) const;
    void Click(UINT message, POINT point, UINT keys = 0);
    void Key(UINT key, bool ctrl = false, bool shift = false);
    std::vector<int> Selected() const;

    testing_support::TempDir m_temp;
    std::unique_ptr<OwnerWindow> m_owner;
    platform::WindowPtr<CReportCtrl3> m_control;  // an owner may let go of it inside a notification
};

// Colours in the picture's 0xAARRGGBB form.
DWORD PictureColor(COLORREF color);
// Pixels of one row of the picture equal to colour, between x0 and x1.
int CountColor(const testing_support::Picture& picture, int y, int x0, int x1, DWORD color);
// Pixels of a rectangle of the picture darker than light grey.
int CountDark(const testing_support::Picture& picture, const RECT& rect);

}  // namespace report_window_test
