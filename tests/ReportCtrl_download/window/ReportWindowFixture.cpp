/*
 * Builds the windows in which the report control is tested and offers ways to drive it and to read
 * back what it did. OwnerWindow subclasses a parent window, records the control's notifications as
 * notes, and answers them through a handler or a table of answers. SetUp starts the libraries and
 * makes the owner; MakeControl has to follow before rows are added, input is sent or a picture is
 * taken. Input is sent, not posted, so the control has handled it when the helper returns.
 */
#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"

#include <commctrl.h>
#include <olectl.h>

#include "graphics/GfxLibrary.h"
#include "graphics/SkinImageCache.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"

namespace report_window_test {

OwnerWindow::OwnerWindow(int width, int height) : m_parent(width, height) {
    // The subclass keeps this object's address, so the object must stay where it was built. The
    // destructor removes the subclass while m_parent still exists, since members are destroyed
    // after its body.
    SetWindowSubclass(m_parent.hwnd(), Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

OwnerWindow::~OwnerWindow() {
    RemoveWindowSubclass(m_parent.hwnd(), Subclass, 1);
}

LRESULT CALLBACK OwnerWindow::Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* owner = reinterpret_cast<OwnerWindow*>(self);
    if (msg == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Owners send their children's notifications back to them: the control's bars need it.
        if (header->code == NM_COOLSB_CUSTOMDRAW) return SendMessageW(header->hwndFrom, OCM_NOTIFY, wParam, lParam);
        // Checked before the control's id, so a hover tool with another id reaches the handler
        // too. The handler's result is returned as it is, without a note.
        if (header->code == HTN_NEEDDATA && owner->handler) return owner->handler(header);
        if (header->idFrom == kControlId) {
            // The -2 and -1 stay in the note for codes that none of the branches below reads. What
            // lParam points to depends on the code, so a code listed in the wrong branch would be
            // read through the wrong structure.
            Note note{header->code, -2, -1};
            const UINT code = header->code;
            const bool isReport = code == RPTN_CLICK || code == RPTN_DBLCLICK || code == RPTN_RCLICK ||
                                  code == RPTN_SELCHANGED || code == RPTN_SELCHANGING || code == RPTN_ITEMEXPANDED ||
                                  code == RPTN_ITEMEXPANDING || code == RPTN_HOVERCHANGED || code == RPTN_KEYDOWN ||
                                  code == RPTN_COLUMNRESIZED || code == RPTN_MOUSELEAVE;
            if (isReport) {
                const auto* record = reinterpret_cast<const NMREPORT*>(lParam);
                note.row = record->row;
                note.subitem = record->subitem;
            } else if (code == RPTN_DRAWROWBK) {
                note.row = reinterpret_cast<const NMREPORTDRAW*>(lParam)->rowBk.row;
            } else if (code == RPTN_COLUMNCLICK || code == RPTN_DIVIDERDBLCLICK) {
                note.subitem = reinterpret_cast<const NMREPORTCOLUMN*>(lParam)->column;
            }
            owner->notes.push_back(note);
            if (owner->handler) {
                const LRESULT answer = owner->handler(header);
                // Here -1 means the handler gave no answer. The table then decides, and a code
                // missing from it gets 0.
                if (answer != -1) return answer;
            }
            auto it = owner->answers.find(code);
            return it != owner->answers.end() ? it->second : 0;
        }
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

std::vector<UINT> OwnerWindow::Codes() const {
    std::vector<UINT> codes;
    for (const Note& n : notes) {
        if (n.code != RPTN_HITTEST && n.code != RPTN_SCROLL) codes.push_back(n.code);
    }
    return codes;
}

// Points into the vector of notes, so the next notification may invalidate the result.
const Note* OwnerWindow::First(UINT code) const {
    for (const Note& n : notes) {
        if (n.code == code) return &n;
    }
    return nullptr;
}

int OwnerWindow::Count(UINT code) const {
    int count = 0;
    for (const Note& n : notes) count += n.code == code ? 1 : 0;
    return count;
}

void ReportWindowTest::SetUp() {
    ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test";
    ASSERT_EQ(S_OK, UbexStartup());
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_temp.path().c_str()));
    CSkinImageCache::GetInstance()->SetSkinPath(m_temp.path().c_str());
    m_owner = std::make_unique<OwnerWindow>(400, 300);
}

// Also runs when an assertion ended SetUp early, and resetting an empty pointer does nothing. The
// control goes before the owner, its parent window.
void ReportWindowTest::TearDown() {
    m_control.reset();
    m_owner.reset();
    CSkinImageCache::GetInstance()->ClearCache();
    UbexShutdown();
}

void ReportWindowTest::MakeControl(DWORD style, UINT kind) {
    m_control.reset(new CReportCtrl3());
    const RECT rect{0, 0, 300, 200};
    ASSERT_TRUE(m_control->Create(style, kind, &rect, m_owner->hwnd(), kControlId));
    m_control->Model().SetProperty(RPTP_BKCOLOR, RGB(255, 255, 255));
    m_control->Model().SetProperty(RPTP_ITEMSPACECOLOR, kLineColor);
    m_control->Model().SetProperty(RPTP_HEADERHEIGHT, kHeaderHeight);
    m_control->Model().SetProperty(kHeaderFlexProperty, -1);  // no column takes the free width
    m_control->Model().SetItemHeight(kRowHeight);
    // Ids equal positions and the widths are equal, which CellPoint's arithmetic relies on.
    for (int id = 0; id < 3; ++id) {
        RPTCOLUMN column;
        column.flags = RPTCF_TEXT | RPTCF_CLICKABLE;
        column.width = kColumnWidth;
        const std::wstring text = L"Column " + std::to_wstring(id);
        column.text = text.c_str();
        ASSERT_EQ(id, m_control->InsertColumn(id, &column));
        ASSERT_EQ(id, m_control->ShowColumn(id, id));
    }
    m_owner->Clear();
}

HRPTITEM ReportWindowTest::AddRow(HRPTITEM parent, const wchar_t* text, LPARAM param) {
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_PARAM;
    item.subitem = 0;
    item.text = const_cast<LPWSTR>(text);
    item.lParam = param;
    return m_control->Model().InsertItem(&item, parent, RPTI_LAST);
}

void ReportWindowTest::AddRows(int count) {
    for (int i = 0; i < count; ++i) {
        const std::wstring text = L"r" + std::to_wstring(i);
        HRPTITEM handle = AddRow(RPTI_ROOT, text.c_str(), i);
        ASSERT_NE(nullptr, handle);
        const std::wstring second = L"b" + std::to_wstring(i);
        RPTITEM cell;
        cell.mask = RPTIF_TEXT;
        // SetItem addresses a cell by row index, so the handle from the insertion is translated
        // first.
        cell.row = m_control->Model().GetItemIndex(handle);
        cell.subitem = 1;
        cell.text = const_cast<LPWSTR>(second.c_str());
        ASSERT_TRUE(m_control->Model().SetItem(&cell));
    }
    m_owner->Clear();
}

testing_support::Picture ReportWindowTest::Paint() {
    testing_support::Picture picture;
    RECT client;
    GetClientRect(*m_control, &client);
    picture.width = client.right;
    picture.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    // A negative height stores the top row first, so y counts downwards as in the window.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(*m_control, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // GDI may batch its drawing; without the flush the bits could be read too early.
    GdiFlush();
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    picture.argb.assign(pixels, pixels + picture.width * picture.height);
    // GDI leaves the alpha byte unset, so it is filled in to match the opaque values PictureColor
    // makes.
    for (DWORD& p : picture.argb) p |= 0xFF000000u;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

// Gives the cell's middle in client coordinates, for an unscrolled control with its columns still
// kColumnWidth wide.
POINT ReportWindowTest::CellPoint(int position, int headerPos) const {
    return POINT{headerPos * kColumnWidth + kColumnWidth / 2, kHeaderHeight + position * kRowHeight + kRowHeight / 2};
}

void ReportWindowTest::Click(UINT message, POINT point, UINT keys) {
    SendMessageW(*m_control, message, keys, MAKELPARAM(point.x, point.y));
}

void ReportWindowTest::Key(UINT key, bool ctrl, bool shift) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    SendMessageW(*m_control, WM_KEYDOWN, key, 1);
    // Leaves both keys up, whatever their state was before, so the next key press starts without
    // modifiers.
    state[VK_CONTROL] = state[VK_SHIFT] = 0;
    SetKeyboardState(state);
}

std::vector<int> ReportWindowTest::Selected() const {
    std::vector<int> rows;
    for (int row = m_control->Model().GetFirstSelectedItem(); row >= 0; row = m_control->Model().GetNextSelectedItem(row)) {
        rows.push_back(row);
    }
    return rows;
}

// A COLORREF keeps red in its lowest byte and a picture keeps blue there. RGB(0x10, 0x40, 0xC0)
// becomes 0xFF1040C0.
DWORD PictureColor(COLORREF color) {
    return 0xFF000000u | (static_cast<DWORD>(GetRValue(color)) << 16) | (static_cast<DWORD>(GetGValue(color)) << 8) |
           GetBValue(color);
}

int CountColor(const testing_support::Picture& picture, int y, int x0, int x1, DWORD color) {
    int count = 0;
    for (int x = x0; x < x1; ++x) count += picture.at(x, y) == color ? 1 : 0;
    return count;
}

int CountDark(const testing_support::Picture& picture, const RECT& rect) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const DWORD p = picture.at(x, y);
            const int luma = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
            // Compares the plain sum of the channels with 480: grey 0x80 gives 384 and counts,
            // grey 0xA0 gives exactly 480 and does not.
            count += luma < 3 * 0xA0 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace report_window_test
