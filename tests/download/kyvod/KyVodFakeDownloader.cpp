/*
 * Gives the adapter a downloader that transfers nothing and only records how it is used. The
 * adapter finds DllGetClassObject in this program, gets the static factory from it and has that
 * make the downloader. Calls to Start, Stop and Pause are counted in one shared state, which also
 * holds the Pause result and a hook for Stop. Making a downloader clears that state, so a test
 * creates its adapter first and sets results or hooks afterwards. The state outlives the
 * downloader and can be read after its release.
 */
#include "tests/download/kyvod/KyVodFakeDownloader.h"

#include <new>

namespace kyvod_test {
namespace {

FakeDownloader g_state;     // of the last downloader made
// Kept apart from g_state, so that clearing the state for a new downloader does not lose the
// count.
volatile LONG g_live = 0;   // downloaders alive

class CFakeDownloader final : public IKyVodDownloader {
public:
    CFakeDownloader() { InterlockedIncrement(&g_live); }
    ~CFakeDownloader() { InterlockedDecrement(&g_live); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IKyVodDownloader))) return E_NOINTERFACE;
        *out = static_cast<IKyVodDownloader*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&m_ref);
        // The count is returned from the local copy, because no member may be read after the
        // delete.
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT STDMETHODCALLTYPE Start(BSTR, long, BSTR, IKyDownloadCallBack* callback) override {
        ++g_state.starts;
        // No report is made from here; the callback is kept for the test to call.
        g_state.callback = callback;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override {
        // Counted before the hook runs, so the hook already sees this call.
        ++g_state.stops;
        if (g_state.onStop) g_state.onStop();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Pause() override {
        ++g_state.pauses;
        return g_state.pauseResult;
    }
    HRESULT STDMETHODCALLTYPE Reserved1() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPlayParams(BSTR, VARIANT, long, BSTR, long) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetClientParams(BSTR, BSTR, BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFtParam(long) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetChannelId(LONGLONG) override { return S_OK; }

private:
    volatile LONG m_ref = 1;
};

class CFakeFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // a static object
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        CFakeDownloader* object = new (std::nothrow) CFakeDownloader();
        if (!object) return E_OUTOFMEMORY;
        g_state = FakeDownloader();
        const HRESULT hr = object->QueryInterface(iid, out);
        // The object starts with one reference and a successful query makes it two, so this leaves
        // the caller's one. After a failed query it drops the count to zero and deletes the
        // object.
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

CFakeFactory g_factory;

}  // namespace

// A null name gives the handle of the running program, which exports DllGetClassObject below.
HMODULE FakeDownloaderModule() { return GetModuleHandleW(nullptr); }
FakeDownloader& LastFakeDownloader() { return g_state; }
LONG LiveFakeDownloaders() { return g_live; }

}  // namespace kyvod_test

// Found by the adapter with GetProcAddress on this program (linked with --kill-at, so the
// export carries no stdcall decoration).
extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_KyVodDownloader)) return CLASS_E_CLASSNOTAVAILABLE;
    return kyvod_test::g_factory.QueryInterface(iid, out);
}
