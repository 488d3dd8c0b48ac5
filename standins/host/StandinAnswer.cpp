#include "standins/host/StandinAnswer.h"

#include <map>
#include <set>

namespace host_standins {
namespace {

constexpr UINT kAnswerMsg = WM_APP + 1;  // WPARAM the id, LPARAM the TIMERPROC
constexpr wchar_t kClass[] = L"TamrelStandinAnswers";

UINT_PTR g_lastId = 0;           // ids handed out; the stand-ins run on one thread
std::set<UINT_PTR>& Armed() {    // ids posted and neither delivered nor cancelled
    static std::set<UINT_PTR>* armed = new std::set<UINT_PTR>();  // answers may come after a test's end
    return *armed;
}

LRESULT CALLBACK AnswerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kAnswerMsg) return DefWindowProcW(hwnd, msg, wp, lp);
    const UINT_PTR id = static_cast<UINT_PTR>(wp);
    if (Armed().erase(id) == 0) return 0;
    reinterpret_cast<TIMERPROC>(lp)(nullptr, WM_TIMER, id, GetTickCount());
    return 0;
}

// One message-only window per thread; it lives as long as the thread.
HWND AnswerWindow() {
    static thread_local HWND wnd = nullptr;
    if (wnd && IsWindow(wnd)) return wnd;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &AnswerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // fails harmlessly when another thread registered it
    wnd = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    return wnd;
}

}  // namespace

UINT_PTR StandinPostAnswer(TIMERPROC proc) {
    HWND wnd = AnswerWindow();
    if (!wnd || !proc) return 0;
    const UINT_PTR id = ++g_lastId;
    Armed().insert(id);
    if (!PostMessageW(wnd, kAnswerMsg, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(proc))) {
        Armed().erase(id);
        return 0;
    }
    return id;
}

void StandinCancelAnswer(UINT_PTR id) { Armed().erase(id); }

namespace {
std::map<UINT_PTR, std::function<void()>>& PostedCalls() {
    static auto* calls = new std::map<UINT_PTR, std::function<void()>>;  // outlives the tests' statics
    return *calls;
}
void CALLBACK RunPostedCall(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = PostedCalls().find(id);
    if (it == PostedCalls().end()) return;
    std::function<void()> call = std::move(it->second);
    PostedCalls().erase(it);
    call();
}
}  // namespace

UINT_PTR StandinPostCall(std::function<void()> call) {
    const UINT_PTR id = StandinPostAnswer(&RunPostedCall);
    if (id) PostedCalls()[id] = std::move(call);
    return id;
}

}  // namespace host_standins
