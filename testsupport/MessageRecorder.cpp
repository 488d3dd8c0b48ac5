/*
 * Records chosen messages on their way to a window, and supplies a plain parent window for tests.
 * The constructor installs Subclass with the recorder's address as its reference data; Subclass
 * then appends to the records and passes every message on. Create and destroy a recorder on the
 * window's own thread, since subclassing does not work across threads.
 */
#include "testsupport/MessageRecorder.h"

#include <commctrl.h>
#include <algorithm>

namespace testing_support {

std::ostream& operator<<(std::ostream& os, const RecordedMessage& m) {
    // The code is printed signed because common control notifications are negative: NM_CLICK reads
    // as -2, not 4294967294.
    return os << "{msg 0x" << std::hex << m.message << std::dec << ", code " << static_cast<int>(m.code) << ", item "
              << m.item << "}";
}

MessageRecorder::MessageRecorder(HWND window, std::initializer_list<UINT> messages)
    : m_window(window), m_messages(messages) {
    // Procedure and id together name a subclass, so a second recorder on the same window would
    // replace the first one's reference data.
    SetWindowSubclass(m_window, &MessageRecorder::Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

MessageRecorder::~MessageRecorder() { RemoveWindowSubclass(m_window, &MessageRecorder::Subclass, 1); }

LRESULT CALLBACK MessageRecorder::Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
    auto* recorder = reinterpret_cast<MessageRecorder*>(self);
    if (std::find(recorder->m_messages.begin(), recorder->m_messages.end(), msg) != recorder->m_messages.end()) {
        RecordedMessage r = {msg, 0, wParam};
        if (msg == WM_COMMAND) {
            // For example, wParam 0x00010064 gives code 1 and item 100.
            r.code = HIWORD(wParam);
            r.item = LOWORD(wParam);
        } else if (msg == WM_NOTIFY && lParam) {
            r.code = reinterpret_cast<const NMHDR*>(lParam)->code;
            r.item = reinterpret_cast<const NMHDR*>(lParam)->idFrom;
        }
        // Stored before the window handles the message, so messages sent during that handling come
        // later in the list.
        recorder->m_records.push_back(r);
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

namespace {
const wchar_t kParentClass[] = L"TamrelTestParent";
}

TestParentWindow::TestParentWindow(int width, int height) : m_hwnd(nullptr) {
    WNDCLASSEXW wc = {sizeof(wc)};
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The class stays registered for the process, so only the first window registers it.
    if (!GetClassInfoExW(instance, kParentClass, &wc)) {
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kParentClass;
        RegisterClassExW(&wc);
    }
    m_hwnd = CreateWindowExW(0, kParentClass, L"test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                             nullptr, nullptr, instance, nullptr);
}

TestParentWindow::~TestParentWindow() {
    if (m_hwnd) DestroyWindow(m_hwnd);
}

}  // namespace testing_support
