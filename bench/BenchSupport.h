/*
 * Gives a benchmark a scratch directory tied to a scope and an event sink that does next to
 * nothing. BenchFolder creates its directory in the constructor and has the shell delete it in the
 * destructor. CountingListener answers the download events with S_OK and records progress alone,
 * which keeps its own cost small in a measurement. The two classes share no state.
 */
#pragma once
// What the download benchmarks share: a folder of their own and a listener that only counts.
#include <windows.h>
#include <shellapi.h>
#include <string>

#include "tamrel.h"

namespace bench {

// A folder of its own under the temporary folder, removed with everything in it at scope end.
class BenchFolder {
public:
    explicit BenchFolder(const wchar_t* tag) {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // Shared by all folders of the process: it tells apart two made within the same tick,
        // while the process id separates benchmarks running side by side.
        static LONG counter = 0;
        m_path = std::wstring(base) + L"tamrel-bench-" + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(InterlockedIncrement(&counter));
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~BenchFolder() {
        std::wstring from = m_path;
        from.push_back(L'\0');  // the list of paths ends with an empty one
        SHFILEOPSTRUCTW op = {};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        // The flags suppress prompts and error boxes, so an unattended run does not stop here.
        op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
        SHFileOperationW(&op);
    }
    // A copy would delete the directory in its own destructor while the first object still used
    // it.
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;  // absolute, without a trailing backslash
};

class CountingListener : public IDownloadEventFilter {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, IID_IDownloadEventFilter))
            return E_NOINTERFACE;
        *out = static_cast<IDownloadEventFilter*>(this);
        return S_OK;
    }
    // The counts are fixed and Release never deletes, so the listener can live on the stack but
    // must outlive whoever holds a pointer to it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Calls through IDispatch are refused, so progress is counted only when it arrives through the
    // interface's own method.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnStartBinding() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG cur, LONGLONG, long, long, long, IDispatch*) override {
        // Keeps the latest position, not a sum: calls with 100 and then 250 leave last at 250 and
        // calls at 2.
        last = cur;
        ++calls;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnStopBinding(VARIANT_BOOL, long, IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnItemAdd(IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnItemRemove(IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnAttributeChange(long, IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE playingChannelChanged(long, long, long, BSTR, BSTR) override { return S_OK; }
    // volatile makes a loop that waits on this value read it from memory each time.
    volatile LONGLONG last = 0;
    long calls = 0;
};

}  // namespace bench
