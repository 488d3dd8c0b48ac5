/*
 * Answers interface queries from a class's map and implements the plain class factory, which hands
 * creation to its stored creator and turns LockServer into module locks.
 */
#include "platform/ComObject.h"

namespace platform {

HRESULT ComMapQuery(void* self, const ComMapEntry* entries, size_t count, REFIID iid, void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (count == 0) return E_NOINTERFACE;
    IUnknown* found = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        found = entries[0].cast(self);
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (IsEqualIID(iid, *entries[i].piid)) {
                found = entries[i].cast(self);
                break;
            }
        }
    }
    if (!found) return E_NOINTERFACE;
    // Counted through the interface found, so a contained object's reference lands on its outer
    // object.
    found->AddRef();
    *ppv = found;
    return S_OK;
}

}  // namespace platform

HRESULT STDMETHODCALLTYPE CComClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An outer object has to ask for the inner IUnknown first, so other IIDs are refused before
    // anything is created.
    if (outer && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    if (!m_pfnCreateInstance) return E_UNEXPECTED;
    return m_pfnCreateInstance(outer, riid, ppv);
}

HRESULT STDMETHODCALLTYPE CComClassFactory::LockServer(BOOL lock) {
    if (lock) AtlModuleLock();
    else AtlModuleUnlock();
    return S_OK;
}
