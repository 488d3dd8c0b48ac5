/*
 * Prepares what a header test needs and records what the header tells its parent. SetUp starts the
 * libraries and the skin manager before it makes the parent window; TearDown takes the header
 * window down first, then the parent, the image cache and Ubex. MakeHeader puts a header with its
 * columns into that parent, and the mouse helpers send it messages at points worked out from the
 * current item rectangles. Notifications pass through a subclass procedure on the parent, which
 * notes each one, calls the test's hook and may answer in the window's place.
 */
#include "tests/ReportCtrl_download/header/HeaderFixture.h"

#include <algorithm>

#include "graphics/GfxLibrary.h"
#include "graphics/SkinImageCache.h"
#include "standins/host/SkinManagerStandin.h"
#include "ReportCtrl_download/ReportCtrlTypes.h"
#include "standins/ubex/Ubex.h"

namespace header_test {

std::ostream& operator<<(std::ostream& os, const HeaderNote& n) {
    // Header codes are negative numbers held in a UINT; as an int, HDN_ITEMCLICKW prints as -322.
    return os << "{code " << static_cast<int>(n.code) << ", item " << n.item << "}";
}

NotifyLog::NotifyLog(HWND window) : m_window(window) {
    // The log's own address travels as the reference data, so the log must stay where it is until
    // its destructor removes the subclass.
    SetWindowSubclass(m_window, &NotifyLog::Subclass, 2, reinterpret_cast<DWORD_PTR>(this));
}

NotifyLog::~NotifyLog() { RemoveWindowSubclass(m_window, &NotifyLog::Subclass, 2); }

bool NotifyLog::Has(UINT code) const {
    return std::any_of(m_notes.begin(), m_notes.end(), [&](const HeaderNote& n) { return n.code == code; });
}

LRESULT CALLBACK NotifyLog::Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* log = reinterpret_cast<NotifyLog*>(self);
    if (msg == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Header notifications carry their item; the report control's carry a column id.
        const bool fromHeader = static_cast<int>(header->code) <= static_cast<int>(HDN_FIRST) &&
                                static_cast<int>(header->code) > static_cast<int>(HDN_LAST);
        // Taken as signed numbers the header codes run downwards from -300, so -322 is in range
        // while NM_RELEASEDCAPTURE, -16, is not and gets item -1.
        int item = fromHeader ? reinterpret_cast<const NMHEADERW*>(lParam)->iItem : -1;
        if (header->code == RPTN_HEADERRCLICK) item = reinterpret_cast<const NMREPORTCOLUMN*>(lParam)->column;
        // Noted before the hook runs, so the hook already finds this notification in notes().
        log->m_notes.push_back(HeaderNote{header->code, item});
        if (log->onNotify) log->onNotify(header);
        // Returning here keeps the notification from the window's own procedure; the others go on
        // to it.
        if (header->code == log->m_answerCode) return log->m_answer;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// A failed assertion here skips the test body, but TearDown still runs and so has to cope with a
// header that was never created.
void HeaderFixture::SetUp() {
    ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test";
    ASSERT_EQ(S_OK, UbexStartup());
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.path().c_str()));
    m_parent = std::make_unique<testing_support::TestParentWindow>(400, 200);
    ASSERT_NE(nullptr, m_parent->hwnd());
}

void HeaderFixture::TearDown() {
    // The header object is a member and outlives TearDown, so its window is destroyed here, while
    // its parent and Ubex are still up.
    if (m_header.IsWindow()) m_header.DestroyWindow();
    m_parent.reset();
    CSkinImageCache::GetInstance()->ClearCache();
    UbexShutdown();
}

void HeaderFixture::MakeHeader(CFlatHeaderCtrl3& header, const std::vector<Column>& columns, int width) {
    const RECT rect = {0, 0, width, kHeaderHeight};
    ASSERT_NE(nullptr, header.Create(Parent(), &rect, nullptr, kHeaderStyle, 0, kHeaderId));
    for (size_t i = 0; i < columns.size(); ++i) {
        HDITEMW item = {};
        item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
        item.cxy = columns[i].width;
        item.pszText = const_cast<wchar_t*>(columns[i].title);
        item.fmt = columns[i].format;
        item.lParam = static_cast<LPARAM>(100 + i);  // the column id a report control keeps there
        ASSERT_EQ(static_cast<int>(i), header.InsertItem(static_cast<int>(i), &item));
    }
}

RECT HeaderFixture::ItemRect(int index) {
    RECT rect = {};
    EXPECT_TRUE(m_header.GetItemRect(index, &rect));
    return rect;
}

int HeaderFixture::Width(int index) {
    const RECT rect = ItemRect(index);
    return rect.right - rect.left;
}

void HeaderFixture::SetWidth(int index, int width) {
    HDITEMW item = {};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    EXPECT_TRUE(m_header.SetItem(index, &item));
}

// A rectangle's right edge lies outside the item. Two pixels back is inside it and still on the
// divider: x 98 for an item from 0 to 100.
POINT HeaderFixture::OnDivider(int index) { return POINT{ItemRect(index).right - 2, kHeaderHeight / 2}; }

POINT HeaderFixture::InMiddle(int index) {
    const RECT rect = ItemRect(index);
    return POINT{(rect.left + rect.right) / 2, kHeaderHeight / 2};
}

// The messages are sent, not posted, so the header has dealt with one before the test's next line.
void HeaderFixture::Press(POINT p, UINT keys) { SendMessageW(m_header, WM_LBUTTONDOWN, keys, MAKELPARAM(p.x, p.y)); }
void HeaderFixture::MoveTo(POINT p, UINT keys) { SendMessageW(m_header, WM_MOUSEMOVE, keys, MAKELPARAM(p.x, p.y)); }
void HeaderFixture::Release(POINT p) { SendMessageW(m_header, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }

void HeaderFixture::WriteSkinImage(const wchar_t* name, int width, int height, DWORD argb) {
    Picture p;
    p.width = width;
    p.height = height;
    p.argb.assign(static_cast<size_t>(width * height), argb);
    ASSERT_EQ(S_OK, testing_support::SavePicture(p, m_skin.File(name)));
}

Picture HeaderFixture::Paint(HWND window) {
    Picture p;
    EXPECT_EQ(S_OK, testing_support::PaintWindowPicture(window, &p));
    return p;
}

std::wstring HeaderFixture::SavePicture(const Picture& picture, const wchar_t* name) {
    const std::wstring folder = testing_support::ExeDir() + L"\\pictures";
    // The call fails when the folder exists already, which is no trouble; a folder that cannot be
    // made shows up when the picture is saved.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + name;
    EXPECT_EQ(S_OK, testing_support::SavePicture(picture, path));
    return path;
}

}  // namespace header_test
