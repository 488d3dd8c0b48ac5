/*
 * Builds the timer component on SetTimer: a Timer arms itself on a message-only window of the
 * calling thread and uses its own address as the timer id. Windows hands that id back to Proc,
 * which turns it into the object again and runs the stored callback, so the arming thread must
 * dispatch messages. Arm and Disarm keep the shared count of armed timers, and a static factory
 * creates the instances.
 */
#include "standins/host/TimerStandin.h"

#include <new>

#include "host/nsIModule.h"
#include "host/nsITimer.h"
#include "platform/ComPtr.h"
#include "standins/host/StandinFactory.h"
#include "standins/ubex/Ubex.h"

namespace host_standins {

namespace {

LONG g_armed = 0;       // timers armed now
UINT g_lastDelay = 0;   // milliseconds, the last delay set on any timer

// {6B0D3F21-8E52-4C1A-9B7E-2D5A41C0E913}
const CLSID kTimerClsid = {0x6b0d3f21, 0x8e52, 0x4c1a, {0x9b, 0x7e, 0x2d, 0x5a, 0x41, 0xc0, 0xe9, 0x13}};

// One message-only window per thread carries that thread's timers.
HWND TimerWindow() {
    static thread_local HWND wnd = nullptr;
    // The IsWindow test catches a window destroyed since the last call; a new one then takes its
    // place.
    if (!wnd || !IsWindow(wnd)) {
        wnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    return wnd;
}

class Timer final : public nsITimer {
public:
    virtual ~Timer() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(nsITimer))) return E_NOINTERFACE;
        *out = static_cast<nsITimer*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&m_ref);
        if (n == 0) {
            // An armed window timer holds this address but no reference, so it has to be killed
            // before the memory is freed.
            Disarm();
            delete this;
        }
        return static_cast<ULONG>(n);
    }
    HRESULT STDMETHODCALLTYPE InitWithFuncCallback(nsTimerCallbackFunc callback, void* closure, UINT32 delay,
                                                   UINT32 type) override {
        if (!callback) return E_INVALIDARG;
        m_callback = callback;
        m_closure = closure;
        m_type = type;
        return Arm(delay);
    }
    HRESULT STDMETHODCALLTYPE Cancel() override {
        Disarm();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDelay(UINT32* delay) override {
        if (!delay) return E_POINTER;
        *delay = m_delay;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDelay(UINT32 delay) override {
        // While the timer is idle the delay is just remembered; setting it does not start
        // anything.
        if (!m_wnd) {
            m_delay = delay;
            g_lastDelay = delay;
            return S_OK;
        }
        return Arm(delay);
    }

private:
    HRESULT Arm(UINT32 delay) {
        HWND wnd = TimerWindow();
        if (!wnd) return HRESULT_FROM_WIN32(GetLastError());
        if (m_wnd && m_wnd != wnd) Disarm();
        // The same window and id replace the running timer instead of adding a second one, so a
        // new delay restarts the interval.
        if (!SetTimer(wnd, reinterpret_cast<UINT_PTR>(this), delay, Proc)) return HRESULT_FROM_WIN32(GetLastError());
        // Counts the step from idle to armed, not a re-arm: a start with 500 followed by
        // SetDelay(200) leaves g_armed at 1 and g_lastDelay at 200.
        if (!m_wnd) InterlockedIncrement(&g_armed);
        m_wnd = wnd;
        m_delay = delay;
        g_lastDelay = delay;
        return S_OK;
    }
    void Disarm() {
        if (!m_wnd) return;
        KillTimer(m_wnd, reinterpret_cast<UINT_PTR>(this));
        m_wnd = nullptr;
        InterlockedDecrement(&g_armed);
    }
    static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD) {
        Timer* t = reinterpret_cast<Timer*>(id);
        CComPtr<nsITimer> hold(t);  // the callback may release the last outside reference
        // A window timer repeats until killed, so a one-shot is disarmed here. Doing it before the
        // callback lets the callback arm the timer again without that being undone.
        if (t->m_type == kTimerTypeOneShot) t->Disarm();
        if (t->m_callback) t->m_callback(t, t->m_closure);
    }

    volatile LONG m_ref = 1;
    nsTimerCallbackFunc m_callback = nullptr;  // null until armed
    void* m_closure = nullptr;                 // passed back, borrowed
    UINT32 m_type = kTimerTypeOneShot;
    UINT32 m_delay = 0;                        // milliseconds
    HWND m_wnd = nullptr;                      // window the timer is armed on, null when not armed
};

StandinFactory<Timer> g_factory;

}  // namespace

HRESULT RegisterTimerComponent() noexcept {
    return RegisterStandinFactory(kTimerClsid, "Timer", kTimerContract, &g_factory);
}

int ArmedTimerCount() noexcept { return static_cast<int>(g_armed); }

UINT LastTimerDelay() noexcept { return g_lastDelay; }

}  // namespace host_standins
