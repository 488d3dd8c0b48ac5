/*
 * Hands out downloader objects through a static class factory. Factory references and LockServer
 * calls share one module-wide counter, which the DLL's unload check reads through ModuleLocks.
 */
#include "standins/kyvoddownload/KyVodClassFactory.h"

#include "standins/kyvoddownload/KyVodDownloader.h"

namespace {
volatile LONG g_moduleLocks = 0;  // factory references and LockServer(TRUE) calls
}  // namespace

LONG CKyVodClassFactory::ModuleLocks() noexcept { return g_moduleLocks; }

HRESULT STDMETHODCALLTYPE CKyVodClassFactory::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CKyVodClassFactory::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&g_moduleLocks)); }

// Reaching zero deletes nothing; it just means the factory no longer holds the module. With one
// reference and one LockServer(TRUE) the count is 2, and this call returns 1.
ULONG STDMETHODCALLTYPE CKyVodClassFactory::Release() { return static_cast<ULONG>(InterlockedDecrement(&g_moduleLocks)); }

HRESULT STDMETHODCALLTYPE CKyVodClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The new object is not counted here; the downloader class keeps its own live count.
    return CKyVodDownloader::CreateInstance(iid, out);
}

HRESULT STDMETHODCALLTYPE CKyVodClassFactory::LockServer(BOOL lock) {
    if (lock) InterlockedIncrement(&g_moduleLocks); else InterlockedDecrement(&g_moduleLocks);
    return S_OK;
}
