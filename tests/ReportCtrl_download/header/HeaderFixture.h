#pragma once
// A header under test: a child of a test parent window, with items of given widths, a skin
// folder of the test's own behind the skin manager stand-in, and what the parent hears.
#include <windows.h>
#include <commctrl.h>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/ReportHeaderCtrl3.h"
#include "testsupport/MessageRecorder.h"
#include "tests/support/TestSupport.h"
#include "testsupport/WindowPicture.h"

namespace header_test {

using testing_support::Picture;

// The styles the report control gives its header: child, buttons, drag and drop, full drag.
constexpr DWORD kHeaderStyle = 0x400000C3 | WS_VISIBLE;
constexpr int kHeaderHeight = 30;
constexpr UINT kHeaderId = 7;

struct Column {
    const wchar_t* title;
    int width;
    int format = HDF_LEFT | HDF_STRING;
};

// A header notification as the parent received it.
struct HeaderNote {
    UINT code;
    int item;
    bool operator==(const HeaderNote& o) const { return code == o.code && item == o.item; }
};
std::ostream& operator<<(std::ostream& os, const HeaderNote& n);

// Keeps the code and item of every WM_NOTIFY the window receives.
class NotifyLog {
public:
    explicit NotifyLog(HWND window);
    ~NotifyLog();
    NotifyLog(const NotifyLog&) = delete;
    NotifyLog& operator=(const NotifyLog&) = delete;
    const std::vector<HeaderNote>& notes() const { return m_notes; }
    bool Has(UINT code) const;
    void Clear() { m_notes.clear(); }
    // The answer the window gives the next notifications of `code`.
    void Answer(UINT code, LRESULT answer) { m_answerCode = code; m_answer = answer; }
    // Called with every notification as it arrives.
    std::function<void(const NMHDR*)> onNotify;

private:
    static LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
    HWND m_window;  // borrowed, outlives the log
    std::vector<HeaderNote> m_notes;
    UINT m_answerCode = 0;
    LRESULT m_answer = 0;
};

class HeaderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `header` a child of the parent across its width, with the columns given.
    void MakeHeader(CFlatHeaderCtrl3& header, const std::vector<Column>& columns, int width = 300);
    CReportHeaderCtrl3& Header() { return m_header; }
    HWND Parent() const { return m_parent->hwnd(); }

    RECT ItemRect(int index);
    int Width(int index);
    void SetWidth(int index, int width);
    // A point on the item's divider (its right edge) and one in its middle, client coordinates.
    POINT OnDivider(int index);
    POINT InMiddle(int index);
    void Press(POINT p, UINT keys = MK_LBUTTON);
    void MoveTo(POINT p, UINT keys = MK_LBUTTON);
    void Release(POINT p);

    // Writes a skin image of the test's skin folder, every pixel argb.
    void WriteSkinImage(const wchar_t* name, int width, int height, DWORD argb);
    const std::wstring& SkinFolder() const { return m_skin.path(); }
    Picture Paint(HWND window);
    // Saves the picture as a PNG under the build's pictures folder and answers its path.
    std::wstring SavePicture(const Picture& picture, const wchar_t* name);

    testing_support::TempDir m_skin;
    std::unique_ptr<testing_support::TestParentWindow> m_parent;
    CReportHeaderCtrl3 m_header;
};

}  // namespace header_test
