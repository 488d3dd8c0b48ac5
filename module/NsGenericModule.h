#pragma once
#include "host/nsIModule.h"
#include "platform/ComModule.h"

// The host-style module object: registers the object map's classes with the host's
// registrar and forwards class-object requests to the module.
class nsGenericModule : public nsIModule {
public:
    explicit nsGenericModule(CComModule* module) noexcept : m_module(module) {}
    virtual ~nsGenericModule() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    nsresult STDMETHODCALLTYPE GetClassObject(nsIComponentManager* compMgr, const nsCID& cid, const nsIID& iid,
                                              void** result) override;
    nsresult STDMETHODCALLTYPE RegisterSelf(nsIComponentManager* compMgr, nsIFile* location,
                                            const char* loaderStr, const char* type) override;
    nsresult STDMETHODCALLTYPE UnregisterSelf(nsIComponentManager* compMgr, nsIFile* location,
                                              const char* loaderStr) override;
    nsresult STDMETHODCALLTYPE CanUnload(nsIComponentManager* compMgr, PRBool* result) override;

private:
    volatile LONG m_refCount = 0;     // interlocked
    const char* m_moduleName = "";    // always empty
    CComModule* m_module;             // borrowed; the library's module object
};

// A new heap copy of a wide string in the calling thread's ANSI code page, sized by the
// conversion itself; null for a null string or a failed conversion. Free with delete[].
char* WideToThreadAnsi(const wchar_t* text) noexcept;
