#pragma once
// What a window receives, for tests of the windows that talk to it: the recorder subclasses
// the window (SetWindowSubclass, removed again when the recorder goes) and keeps one record
// per message of the kinds it was asked for. Tests compare the records with a table.
#include <windows.h>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace testing_support {

struct RecordedMessage {
    UINT message;   // WM_COMMAND, WM_NOTIFY or whatever was asked for
    UINT code;      // notification code: WM_COMMAND's high word, WM_NOTIFY's code; 0 otherwise
    UINT_PTR item;  // control id: WM_COMMAND's low word, WM_NOTIFY's idFrom; wParam otherwise
    bool operator==(const RecordedMessage& o) const {
        return message == o.message && code == o.code && item == o.item;
    }
};
std::ostream& operator<<(std::ostream& os, const RecordedMessage& m);

class MessageRecorder {
public:
    // Records the listed messages; they still reach the window.
    explicit MessageRecorder(HWND window, std::initializer_list<UINT> messages = {WM_COMMAND, WM_NOTIFY});
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<RecordedMessage>& records() const { return m_records; }
    void Clear() { m_records.clear(); }

private:
    static LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);

    HWND m_window;                          // borrowed, outlives the recorder
    std::vector<UINT> m_messages;           // kinds to record
    std::vector<RecordedMessage> m_records; // in arrival order
};

// A top-level window of the tests' own plain class (white background, default processing
// only), to parent the windows under test; destroyed at scope end.
class TestParentWindow {
public:
    TestParentWindow(int width, int height);
    ~TestParentWindow();
    TestParentWindow(const TestParentWindow&) = delete;
    TestParentWindow& operator=(const TestParentWindow&) = delete;
    HWND hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd;  // owned
};

}  // namespace testing_support
