// Host object manager stand-in: one process-wide host state behind the exports.
#include "standins/ubex/Ubex.h"

#include <oleauto.h>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "host/ContractId.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"

namespace {

using host_standins::RefCounted;

// Asks for the length first, then converts. The length counts the terminator: "abc" gives n = 4,
// so the string gets 3 characters and the second call writes the closing zero into the string's
// own terminator slot. Null, empty or unconvertible input gives an empty string.
std::wstring Widen(const char* s) {
    if (!s) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::wstring w(n > 0 ? static_cast<size_t>(n - 1) : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
    return w;
}

// Takes the length from the BSTR itself, so embedded zeros survive; a null BSTR counts as an empty
// name.
std::wstring FromBstr(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// lstrcpynA keeps room for the terminator: the 64-byte type field holds at most 63 bytes of text
// and the rest is cut. Null becomes an empty string.
void CopyNarrow(char* dst, size_t size, const char* src) {
    if (!src) { dst[0] = '\0'; return; }
    lstrcpynA(dst, src, static_cast<int>(size));
}

// One registration. With neither module nor factory set, the class counts as registered but cannot
// be created.
struct ClassEntry {
    CLSID cid;
    std::wstring contract;
    CComPtr<nsIModule> module;       // the library that registered it, or null
    CComPtr<IClassFactory> factory;  // a factory registered directly, or null
};

// Holds a critical section for the enclosing scope. Locals declared before a Lock are destroyed
// after it lets go, which the code below uses to release objects outside the lock.
class Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~Lock() { LeaveCriticalSection(&m_cs); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
private:
    CRITICAL_SECTION& m_cs;
};

class HostState;
HostState* g_host = nullptr;  // created by UbexStartup
// The owning thread may enter it again, so UbexStartup can call RegisterService while holding it.
CRITICAL_SECTION g_lock;       // guards g_host and everything it holds

class ObserverService : public RefCounted<IHostObserverService> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IHostObserverService))) return E_NOINTERFACE;
        *out = static_cast<IHostObserverService*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE AddObserver(const char* topic, IObserver* observer, long) override {
        if (!topic || !observer) return E_INVALIDARG;
        try {
            Lock l(g_lock);
            // Duplicates are kept: an observer added twice to a topic is called twice per
            // notification, and each RemoveObserver takes away one of the two.
            m_observers[topic].push_back(CComPtr<IObserver>(observer));
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveObserver(const char* topic, IObserver* observer) override {
        if (!topic) return E_INVALIDARG;
        Lock l(g_lock);
        auto it = m_observers.find(topic);
        if (it == m_observers.end()) return E_FAIL;
        for (auto o = it->second.begin(); o != it->second.end(); ++o) {
            // Compares plain pointers, so the caller must pass the same interface pointer it
            // added. Returning right after the erase matters, because the iterator is no longer
            // valid.
            if (o->p == observer) {
                it->second.erase(o);
                return S_OK;
            }
        }
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE NotifyObservers(IUnknown* subject, const char* topic, const wchar_t* data) override {
        if (!topic) return E_INVALIDARG;
        // The list is copied under the lock and called after it is released, so an observer may
        // add or remove observers while being notified. The copy holds references: an observer
        // removed meanwhile still gets this notification and stays alive through it.
        std::vector<CComPtr<IObserver>> targets;
        try {
            Lock l(g_lock);
            auto it = m_observers.find(topic);
            if (it != m_observers.end()) targets = it->second;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        // Results are ignored, so one failing observer does not stop the rest. A topic nobody
        // observes succeeds with no calls.
        for (auto& o : targets) o->Observe(subject, topic, data);
        return S_OK;
    }
    void Clear() {
        // Takes over the map's contents, so the references are dropped when gone is destroyed,
        // after the inner scope has left the lock.
        std::map<std::string, std::vector<CComPtr<IObserver>>> gone;
        {
            Lock l(g_lock);
            gone.swap(m_observers);
        }
    }

private:
    std::map<std::string, std::vector<CComPtr<IObserver>>> m_observers;  // by topic, in order added
};

// Records class registrations and creates objects from them. Both ways of registering append to
// m_classes, CreateByContract turns an entry into an instance, and the library loader uses
// SetLoading and AddLibrary to tie entries to the library that made them.
class ComponentManager : public RefCounted<nsIComponentManager, nsIComponentRegistrar> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown is answered through the same base each time, so callers can compare IUnknown
        // pointers to tell whether two interfaces belong to one object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(nsIComponentManager))) {
            *out = static_cast<nsIComponentManager*>(this);
        } else if (IsEqualIID(iid, __uuidof(nsIComponentRegistrar))) {
            *out = static_cast<nsIComponentRegistrar*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS

    nsresult STDMETHODCALLTYPE AutoRegister(nsIFile*) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE AutoUnregister(nsIFile*) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE RegisterFactory(const nsCID& cid, const char*, const char* contractId,
                                               IClassFactory* factory) override {
        if (!factory) return E_INVALIDARG;
        try {
            Lock l(g_lock);
            // Existing entries are not checked; if two share a contract, CreateByContract uses the
            // later one. Registrations made here do not go into m_log.
            m_classes.push_back(ClassEntry{cid, Widen(contractId), nullptr, factory});
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    nsresult STDMETHODCALLTYPE UnregisterFactory(const nsCID& cid, IClassFactory*) override {
        // The class id alone selects the entry; the factory argument is not compared.
        return Unregister(cid);
    }
    nsresult STDMETHODCALLTYPE RegisterFactoryLocation(const nsCID& cid, const char*, const char* contractId,
                                                       nsIFile* location, const char* loaderStr,
                                                       const char* type) override {
        try {
            UbexRegistration r = {};
            r.cid = cid;
            // Noted separately because CopyNarrow turns null into an empty string, which would
            // look the same as an empty contract id.
            r.contractNull = contractId == nullptr;
            CopyNarrow(r.contractId, sizeof r.contractId, contractId);
            CopyNarrow(r.loaderStr, sizeof r.loaderStr, loaderStr);
            CopyNarrow(r.type, sizeof r.type, type);
            r.location = location;
            r.fromLibrary = true;
            Lock l(g_lock);
            m_log.push_back(r);
            // m_loading is the module whose RegisterSelf is running, which is how the entry learns
            // its library. Outside a load it is null, and the class then cannot be created.
            m_classes.push_back(ClassEntry{cid, Widen(contractId), m_loading, nullptr});
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    nsresult STDMETHODCALLTYPE UnregisterFactoryLocation(const nsCID& cid, nsIFile*) override { return Unregister(cid); }
    nsresult STDMETHODCALLTYPE IsCIDRegistered(const nsCID& cid, PRBool* result) override {
        if (!result) return E_POINTER;
        Lock l(g_lock);
        *result = FALSE;
        for (auto& c : m_classes) if (IsEqualCLSID(c.cid, cid)) *result = TRUE;
        return S_OK;
    }
    nsresult STDMETHODCALLTYPE IsContractIDRegistered(const char* contractId, PRBool* result) override {
        if (!result) return E_POINTER;
        // A null contract id is looked up as the empty name, which matches classes registered with
        // null.
        std::wstring w = Widen(contractId);
        Lock l(g_lock);
        *result = FALSE;
        for (auto& c : m_classes) if (c.contract == w) *result = TRUE;
        return S_OK;
    }
    nsresult STDMETHODCALLTYPE EnumerateCIDs(nsISimpleEnumerator** r) override { if (r) *r = nullptr; return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE EnumerateContractIDs(nsISimpleEnumerator** r) override { if (r) *r = nullptr; return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE CIDToContractID(const nsCID&, char** r) override { if (r) *r = nullptr; return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE ContractIDToCID(const char*, nsCID** r) override { if (r) *r = nullptr; return E_NOTIMPL; }

    // A new instance of the class registered for contract.
    HRESULT CreateByContract(const std::wstring& contract, IUnknown** out) {
        CComPtr<IClassFactory> factory;
        {
            Lock l(g_lock);
            const ClassEntry* found = nullptr;
            // The loop does not stop at a match, so the last registration wins: with A then B
            // under one contract, found ends at B.
            for (auto& c : m_classes) if (c.contract == contract) found = &c;
            if (!found) return REGDB_E_CLASSNOTREG;
            if (found->factory) {
                factory = found->factory;
            } else if (found->module) {
                // found points into m_classes, which another thread may change once the lock is
                // left. The module and class id are therefore copied first, and found is not used
                // again.
                CComPtr<nsIModule> module = found->module;
                CLSID cid = found->cid;
                // The lock is dropped while library code runs, and entered again before any return
                // because the destructor of l leaves it once. The caller must not hold g_lock
                // itself, or this would release only one level of it.
                LeaveCriticalSection(&g_lock);
                HRESULT hr = module->GetClassObject(this, cid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
                EnterCriticalSection(&g_lock);
                if (FAILED(hr)) return hr;
            }
        }
        // Covers an entry with neither factory nor module, and a module that reported success
        // without giving a factory.
        if (!factory) return REGDB_E_CLASSNOTREG;
        return factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(out));
    }

    // The pointer is not counted; the loader's own reference keeps the module alive until it sets
    // this back to null.
    void SetLoading(nsIModule* m) { Lock l(g_lock); m_loading = m; }
    void AddLibrary(HMODULE lib, nsIModule* m) { Lock l(g_lock); m_libraries.push_back({lib, m}); }
    // Returns a copy, so callers read it without the lock and later registrations do not change
    // it.
    std::vector<UbexRegistration> Log() { Lock l(g_lock); return m_log; }

    // Has to run after the observers and services are let go, since their code may live in the
    // libraries unloaded here.
    void Clear() {
        std::vector<ClassEntry> classes;
        std::vector<std::pair<HMODULE, CComPtr<nsIModule>>> libs;
        {
            Lock l(g_lock);
            classes.swap(m_classes);
            libs.swap(m_libraries);
            m_log.clear();
        }
        // Class entries hold module references, so they go first, then each module, then its
        // library, last loaded first. Releasing a module after FreeLibrary would call code that
        // may no longer be mapped.
        classes.clear();
        for (auto it = libs.rbegin(); it != libs.rend(); ++it) {
            it->second.Release();
            FreeLibrary(it->first);
        }
    }

private:
    // Removes the first entry with this class id. An id registered twice needs two calls, and the
    // later entry stays usable after the first.
    nsresult Unregister(const nsCID& cid) {
        Lock l(g_lock);
        for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
            if (IsEqualCLSID(it->cid, cid)) { m_classes.erase(it); return S_OK; }
        }
        return REGDB_E_CLASSNOTREG;
    }

    std::vector<ClassEntry> m_classes;        // every class registration, in order
    std::vector<UbexRegistration> m_log;      // RegisterFactoryLocation calls as received
    std::vector<std::pair<HMODULE, CComPtr<nsIModule>>> m_libraries;  // loaded component libraries
    nsIModule* m_loading = nullptr;           // the library inside RegisterSelf, borrowed
};

// Maps contract names to shared objects. They arrive through RegisterService, or through
// GetService, which creates one on first request; CreateInstance bypasses the map and asks the
// class for a new object.
class ServiceManager : public RefCounted<IHostServiceManager> {
public:
    explicit ServiceManager(ComponentManager* components) : m_components(components) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Answers for IUnknown only; clients get the IHostServiceManager pointer from
        // UbexGetServiceManager.
        if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE Reserved1() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE CreateInstance(BSTR contract, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        try {
            return m_components->CreateByContract(FromBstr(contract), out);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT STDMETHODCALLTYPE RegisterService(BSTR contract, IUnknown* object) override {
        if (!object) return E_INVALIDARG;
        try {
            Lock l(g_lock);
            // Replaces an object already registered under the name, without an error.
            m_services[FromBstr(contract)] = object;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnregisterService(BSTR contract) override {
        // Declared before the lock so that it is destroyed after it: if this is the last
        // reference, the service's destructor runs with the lock free.
        CComPtr<IUnknown> gone;
        Lock l(g_lock);
        auto it = m_services.find(FromBstr(contract));
        if (it == m_services.end()) return E_FAIL;
        gone = it->second;
        m_services.erase(it);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetService(BSTR contract, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        try {
            std::wstring name = FromBstr(contract);
            {
                Lock l(g_lock);
                auto it = m_services.find(name);
                // The caller's reference is added while the lock is held, before another thread
                // could unregister the service.
                if (it != m_services.end()) return it->second.CopyTo(out);
            }
            // First request for a registered class: its instance becomes the shared one.
            CComPtr<IUnknown> created;
            // Called without the lock, as CreateByContract requires, so a class may ask for other
            // services while it is being built.
            HRESULT hr = m_components->CreateByContract(name, &created);
            if (FAILED(hr)) return hr;
            Lock l(g_lock);
            // Another thread may have stored an instance meanwhile. The stored one is kept and
            // returned, and this thread's extra instance is released with created, after the lock.
            auto it = m_services.find(name);
            if (it == m_services.end()) it = m_services.emplace(name, created).first;
            return it->second.CopyTo(out);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    // Unlike GetService this only looks: a name without an object fails even if a class is
    // registered for it.
    HRESULT STDMETHODCALLTYPE GetRegisteredObject(const wchar_t* name, long, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        try {
            Lock l(g_lock);
            auto it = m_services.find(name ? name : L"");
            if (it == m_services.end()) return E_FAIL;
            return it->second.CopyTo(out);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    // Releases the services outside the lock: their destructors may call back.
    void Clear() {
        std::map<std::wstring, CComPtr<IUnknown>> gone;
        {
            Lock l(g_lock);
            gone.swap(m_services);
        }
    }

private:
    ComponentManager* m_components;                      // borrowed; the host state owns both
    std::map<std::wstring, CComPtr<IUnknown>> m_services;  // shared instance per contract
};

// Holds the three managers, whose references UbexShutdown drops by hand. components is made first
// because ServiceManager keeps a plain pointer to it.
class HostState {
public:
    HostState() {
        components = new ComponentManager();
        services = new ServiceManager(components);
        observers = new ObserverService();
    }
    ComponentManager* components;  // one reference each
    ServiceManager* services;
    ObserverService* observers;
};

// Runs during static initialisation, so g_lock is ready before an export can enter it.
struct LockInit {
    LockInit() { InitializeCriticalSection(&g_lock); }
} g_lockInit;

}  // namespace

UBEX_API HRESULT UbexStartup() {
    Lock l(g_lock);
    // A second start leaves the running host as it is; S_FALSE still passes SUCCEEDED.
    if (g_host) return S_FALSE;
    try {
        g_host = new HostState();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    BSTR name = SysAllocString(HOST_CONTRACT(L"observer-service;1"));
    HRESULT hr = g_host->services->RegisterService(name, g_host->observers);
    SysFreeString(name);
    return hr;
}

UBEX_API void UbexShutdown() {
    HostState* host;
    {
        Lock l(g_lock);
        host = g_host;
        // Cleared before the teardown, so code called back from a destructor finds no host through
        // the exports.
        g_host = nullptr;
    }
    if (!host) return;
    // Observers and services may be objects from component libraries, so both are let go before
    // components->Clear unloads those libraries.
    host->observers->Clear();
    host->services->Clear();
    host->components->Clear();
    host->observers->Release();
    host->services->Release();
    host->components->Release();
    delete host;
}

UBEX_API HRESULT UbexGetServiceManager(IHostServiceManager** out) {
    if (!out) return E_POINTER;
    // Held across AddRef, so UbexShutdown cannot drop the host's reference between reading the
    // pointer and counting the new one.
    Lock l(g_lock);
    *out = g_host ? g_host->services : nullptr;
    if (!*out) return E_FAIL;
    (*out)->AddRef();
    return S_OK;
}

UBEX_API nsIComponentManager* UbexGetComponentManager() {
    Lock l(g_lock);
    if (!g_host) return nullptr;
    g_host->components->AddRef();
    return g_host->components;
}

UBEX_API HRESULT UbexLoadComponentLibrary(const wchar_t* path) {
    if (!path) return E_INVALIDARG;
    CComPtr<nsIComponentManager> mgr;
    // Attach takes over the reference UbexGetComponentManager already added; an assignment would
    // add another and leak the first.
    mgr.Attach(UbexGetComponentManager());
    if (!mgr) return E_FAIL;
    HMODULE lib = LoadLibraryW(path);
    if (!lib) return HRESULT_FROM_WIN32(GetLastError());
    auto getModule = reinterpret_cast<NSGetModuleFunc>(reinterpret_cast<void*>(GetProcAddress(lib, "NSGetModule")));
    if (!getModule) {
        FreeLibrary(lib);
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    CComPtr<nsIModule> module;
    HRESULT hr = getModule(mgr, nullptr, &module);
    if (FAILED(hr) || !module) {
        FreeLibrary(lib);
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The cast holds because UbexGetComponentManager hands out nothing but a ComponentManager.
    ComponentManager* components = static_cast<ComponentManager*>(mgr.p);
    components->SetLoading(module);
    hr = module->RegisterSelf(mgr, nullptr, "rel:component", "application/x-native-component");
    components->SetLoading(nullptr);
    // Recorded even if RegisterSelf failed, because classes it registered before failing still
    // refer to the module. The library stays loaded until UbexShutdown.
    components->AddLibrary(lib, module);
    return hr;
}

UBEX_API int UbexRegistrationCount() {
    CComPtr<nsIComponentManager> mgr;
    mgr.Attach(UbexGetComponentManager());
    if (!mgr) return 0;
    return static_cast<int>(static_cast<ComponentManager*>(mgr.p)->Log().size());
}

UBEX_API BOOL UbexGetRegistration(int index, UbexRegistration* out) {
    if (!out) return FALSE;
    CComPtr<nsIComponentManager> mgr;
    mgr.Attach(UbexGetComponentManager());
    if (!mgr) return FALSE;
    // One snapshot serves both the bounds check and the read.
    auto log = static_cast<ComponentManager*>(mgr.p)->Log();
    if (index < 0 || static_cast<size_t>(index) >= log.size()) return FALSE;
    *out = log[static_cast<size_t>(index)];
    return TRUE;
}
