#pragma once
// A desktop of the test's own. What a test asks of the whole screen (the window at a point,
// every visible window) otherwise depends on the windows of the other test programs that run
// at the same time: a pop-up of theirs shown over the origin, or a full-screen window of
// theirs, changes the answer. Windows made on a thread of this desktop, and processes started
// on it, meet no other program's windows.
#include <windows.h>
#include <functional>
#include <string>

namespace testing_support {

class OwnDesktop {
public:
    OwnDesktop() {
        static LONG counter = 0;
        m_name = L"tamrel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(InterlockedIncrement(&counter));
        m_desktop = CreateDesktopW(m_name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    }
    ~OwnDesktop() {
        if (m_desktop) CloseDesktop(m_desktop);
    }
    OwnDesktop(const OwnDesktop&) = delete;
    OwnDesktop& operator=(const OwnDesktop&) = delete;

    bool Made() const { return m_desktop != nullptr; }
    // For STARTUPINFOW::lpDesktop: a process started with it shows its windows here.
    std::wstring StartupName() const { return L"WinSta0\\" + m_name; }

    // Runs body on a new thread of this desktop and waits for it; false when the thread could
    // not be made or not moved here (body did not run). The thread ends with body, and its
    // windows with it.
    bool Run(const std::function<void()>& body) {
        if (!m_desktop) return false;
        Call call = {m_desktop, &body, false};
        HANDLE thread = CreateThread(nullptr, 0, &OwnDesktop::ThreadBody, &call, 0, nullptr);
        if (!thread) return false;
        // This thread's windows go on answering what body sends them while it waits.
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        CloseHandle(thread);
        return call.ran;
    }

private:
    struct Call {
        HDESK desktop;
        const std::function<void()>* body;
        bool ran;
    };
    static DWORD WINAPI ThreadBody(void* p) {
        auto* c = static_cast<Call*>(p);
        if (!SetThreadDesktop(c->desktop)) return 1;
        c->ran = true;
        (*c->body)();
        return 0;
    }

    std::wstring m_name;
    HDESK m_desktop = nullptr;
};

}  // namespace testing_support
