#pragma once
// COM object layer: reference counting and the interface map (CComObjectRootEx), the
// object wrappers (CComObject, CComObjectCached, CComAggObject), creators, the plain and
// singleton class factories, and CComCoClass.
#include <windows.h>
#include <objbase.h>
#include <climits>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/ComModule.h"
#include "platform/ComPtr.h"
#include "platform/CritSec.h"

namespace platform {

// One interface-map row: the IID and a cast from the object to that interface.
struct ComMapEntry {
    const IID* piid;
    IUnknown* (*cast)(void* self);
};

// Looks iid up in the map; IUnknown answers the first row, the object's identity.
HRESULT ComMapQuery(void* self, const ComMapEntry* entries, size_t count, REFIID iid, void** ppv) noexcept;

// A class part that is a window object (WindowImpl.h) decides when the object around it may
// go: its handlers may still be on the stack when the last reference goes.
template <class T, class = void>
struct IsWindowObject : std::false_type {};
template <class T>
struct IsWindowObject<T, std::void_t<decltype(std::declval<T&>().DeleteWholeWhenIdle(nullptr, nullptr))>>
    : std::true_type {};

}  // namespace platform

class CComMultiThreadModel {
public:
    using AutoCriticalSection = CComAutoCriticalSection;
    static ULONG Increment(LONG* p) noexcept { return static_cast<ULONG>(InterlockedIncrement(p)); }
    static ULONG Decrement(LONG* p) noexcept { return static_cast<ULONG>(InterlockedDecrement(p)); }
};

template <class ThreadModel>
class CComObjectRootEx {
public:
    using _ThreadModel = ThreadModel;

    CComObjectRootEx() noexcept = default;
    CComObjectRootEx(const CComObjectRootEx&) = delete;
    CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;

    HRESULT FinalConstruct() noexcept { return S_OK; }
    void FinalRelease() noexcept {}
    void SetVoid(void*) noexcept {}

    ULONG InternalAddRef() noexcept { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() noexcept { return ThreadModel::Decrement(&m_dwRef); }

    ULONG OuterAddRef() noexcept { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() noexcept { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppv) noexcept { return m_pOuterUnknown->QueryInterface(iid, ppv); }

    void Lock() noexcept { m_critsec.Lock(); }
    void Unlock() noexcept { m_critsec.Unlock(); }

    LONG m_dwRef = 0;                     // reference count of a non-aggregated object
    IUnknown* m_pOuterUnknown = nullptr;  // borrowed controlling unknown when aggregated
    typename ThreadModel::AutoCriticalSection m_critsec;  // the object's own lock
};

#define BEGIN_COM_MAP(x)                                                                   \
public:                                                                                    \
    using _ComMapClass = x;                                                                \
    HRESULT _InternalQueryInterface(REFIID iid__, void** ppv__) noexcept {                 \
        size_t n__ = 0;                                                                    \
        const ::platform::ComMapEntry* e__ = _GetEntries(&n__);                            \
        return ::platform::ComMapQuery(this, e__, n__, iid__, ppv__);                      \
    }                                                                                      \
    IUnknown* GetUnknown() noexcept { return _GetEntries(nullptr)[0].cast(this); }        \
    static const ::platform::ComMapEntry* _GetEntries(size_t* count__) noexcept {          \
        static const ::platform::ComMapEntry kEntries__[] = {

#define COM_INTERFACE_ENTRY(I)                                                             \
    {&__uuidof(I), [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},

#define COM_INTERFACE_ENTRY_IID(iid, I)                                                    \
    {&iid, [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},

// I reached through the base I2, for interfaces that several bases derive from.
#define COM_INTERFACE_ENTRY2(I, I2)                                                        \
    {&__uuidof(I), [](void* p) -> IUnknown* {                                              \
         return static_cast<I*>(static_cast<I2*>(static_cast<_ComMapClass*>(p))); }},

#define END_COM_MAP()                                                                      \
        };                                                                                 \
        if (count__) *count__ = sizeof(kEntries__) / sizeof(kEntries__[0]);                \
        return kEntries__;                                                                 \
    }                                                                                      \
    ULONG STDMETHODCALLTYPE AddRef() override = 0;                                         \
    ULONG STDMETHODCALLTYPE Release() override = 0;                                        \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override = 0;

// A non-aggregated object: locks the module from construction to destruction.
template <class Base>
class CComObject : public Base {
public:
    explicit CComObject(void* = nullptr) noexcept { AtlModuleLock(); }
    virtual ~CComObject() noexcept {
        this->m_dwRef = -(LONG_MAX / 2);
        if (!m_bFinalReleased) this->FinalRelease();
        AtlModuleUnlock();
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG l = this->InternalRelease();
        if (l == 0) DeleteReleased();
        return l;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return this->_InternalQueryInterface(iid, ppv);
    }
    // A new object with reference count 0 after a successful FinalConstruct.
    static HRESULT CreateInstance(CComObject<Base>** pp) noexcept;

private:
    // A window object let go of inside one of the thread's handlers (a host answering its
    // event) finishes now, so its window goes as before, and its memory once that handler
    // and every one below it has returned; the module stays locked until then.
    void DeleteReleased() noexcept {
        if constexpr (platform::IsWindowObject<Base>::value) {
            if (this->DeleteWholeWhenIdle(this, [](void* whole) { delete static_cast<CComObject*>(whole); })) {
                this->m_dwRef = -(LONG_MAX / 2);
                m_bFinalReleased = true;
                this->FinalRelease();
                return;
            }
        }
        delete this;
    }

    bool m_bFinalReleased = false;  // FinalRelease ran ahead of a deletion that waits
};

namespace platform {
// new (nothrow), FinalConstruct under a temporary count, and the object with count 0.
template <class Obj>
HRESULT CreateConstructed(Obj** pp) noexcept {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    auto* p = new (std::nothrow) Obj();
    if (!p) return E_OUTOFMEMORY;
    p->InternalAddRef();
    HRESULT hr = p->FinalConstruct();
    p->InternalRelease();
    if (FAILED(hr)) {
        delete p;
        return hr;
    }
    *pp = p;
    return S_OK;
}
}  // namespace platform

template <class Base>
HRESULT CComObject<Base>::CreateInstance(CComObject<Base>** pp) noexcept {
    return platform::CreateConstructed(pp);
}

// Held by the module itself (cached factories, singletons): locks the module only while
// some client holds a reference besides the module's own.
template <class Base>
class CComObjectCached : public Base {
public:
    explicit CComObjectCached(void* = nullptr) noexcept {}
    virtual ~CComObjectCached() noexcept {
        this->m_dwRef = -(LONG_MAX / 2);
        this->FinalRelease();
        HoldModule(false);
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ULONG l = this->InternalAddRef();
        if (l >= 2) HoldModule(true);
        return l;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        else if (l == 1) HoldModule(false);
        return l;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return this->_InternalQueryInterface(iid, ppv);
    }
    // An object that hands itself out during FinalConstruct (registers itself as a service)
    // counted the construction's own reference as a client's: the lock follows what is left.
    static HRESULT CreateInstance(CComObjectCached<Base>** pp) noexcept {
        const HRESULT hr = platform::CreateConstructed(pp);
        if (SUCCEEDED(hr)) (*pp)->HoldModule((*pp)->m_dwRef >= 2);
        return hr;
    }

private:
    // Locks or unlocks the module once per change of state, whatever the order of calls.
    void HoldModule(bool hold) noexcept {
        if (InterlockedExchange(&m_lModuleHeld, hold ? 1 : 0) == (hold ? 1 : 0)) return;
        if (hold) AtlModuleLock();
        else AtlModuleUnlock();
    }

    LONG m_lModuleHeld = 0;  // 1 while this object holds a lock on the module
};

// The aggregated object's inner part: IUnknown goes to the controlling unknown.
template <class Base>
class CComContainedObject : public Base {
public:
    explicit CComContainedObject(void* outer) noexcept { this->m_pOuterUnknown = static_cast<IUnknown*>(outer); }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->OuterAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->OuterRelease(); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return this->OuterQueryInterface(iid, ppv);
    }
};

// Aggregated form: this object is the non-delegating IUnknown the outer object holds.
template <class contained>
class CComAggObject : public IUnknown, public CComObjectRootEx<typename contained::_ThreadModel> {
public:
    explicit CComAggObject(void* outer) noexcept : m_contained(outer) { AtlModuleLock(); }
    virtual ~CComAggObject() noexcept {
        this->m_dwRef = -(LONG_MAX / 2);
        if (!m_bFinalReleased) m_contained.FinalRelease();
        AtlModuleUnlock();
    }
    HRESULT FinalConstruct() noexcept { return m_contained.FinalConstruct(); }
    void FinalRelease() noexcept {}
    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG l = this->InternalRelease();
        if (l == 0) DeleteReleased();
        return l;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppv);
    }

    CComContainedObject<contained> m_contained;  // the class itself, delegating to the outer

private:
    // As CComObject's: a window object goes once no handler of its thread runs.
    void DeleteReleased() noexcept {
        if constexpr (platform::IsWindowObject<contained>::value) {
            if (m_contained.DeleteWholeWhenIdle(this, [](void* whole) { delete static_cast<CComAggObject*>(whole); })) {
                this->m_dwRef = -(LONG_MAX / 2);
                m_bFinalReleased = true;
                m_contained.FinalRelease();
                return;
            }
        }
        delete this;
    }

    bool m_bFinalReleased = false;  // FinalRelease ran ahead of a deletion that waits
};

// Creators: make one instance through new (nothrow), AddRef, FinalConstruct, QI, Release.
template <class T>
class CComCreator {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) noexcept {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        T* p = new (std::nothrow) T(pv);
        if (!p) return E_OUTOFMEMORY;
        p->SetVoid(pv);
        p->InternalAddRef();
        HRESULT hr = p->FinalConstruct();
        if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        p->Release();
        return hr;
    }
};

template <class T1, class T2>
class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) noexcept {
        return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT WINAPI CreateInstance(void*, REFIID, LPVOID* ppv) noexcept {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        return hr;
    }
};

// Standard class factory: a new object per request.
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    void SetVoid(void* pv) noexcept { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;  // the object-map entry's creator
};

// Singleton factory: the first request creates the one instance under the factory's lock;
// a failed creation is remembered and returned to every later request.
template <class T>
class CComClassFactorySingleton : public CComClassFactory {
public:
    void FinalRelease() noexcept { m_spObj.Release(); }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (m_hrCreate == S_OK && !m_spObj) {
            CComCritSecLock<CComAutoCriticalSection> lock(m_csCreate);
            if (m_hrCreate == S_OK && !m_spObj) {
                CComObjectCached<T>* p = nullptr;
                m_hrCreate = CComObjectCached<T>::CreateInstance(&p);
                if (SUCCEEDED(m_hrCreate)) {
                    m_hrCreate = p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_spObj));
                    if (FAILED(m_hrCreate)) delete p;
                }
            }
        }
        if (FAILED(m_hrCreate)) return m_hrCreate;
        return m_spObj->QueryInterface(riid, ppv);
    }

    CComPtr<IUnknown> m_spObj;          // the one instance, held until module termination
    HRESULT m_hrCreate = S_OK;          // result of the creation, kept once it failed
    CComAutoCriticalSection m_csCreate; // serialises the creation
};

#define DECLARE_CLASSFACTORY_EX(cf) using _ClassFactoryCreatorClass = CComCreator<CComObjectCached<cf>>;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(CComClassFactory)
#define DECLARE_CLASSFACTORY_SINGLETON(obj) DECLARE_CLASSFACTORY_EX(CComClassFactorySingleton<obj>)

#define DECLARE_AGGREGATABLE(x) \
    using _CreatorClass = CComCreator2<CComCreator<CComObject<x>>, CComCreator<CComAggObject<x>>>;
#define DECLARE_NOT_AGGREGATABLE(x) \
    using _CreatorClass = CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>>;

// Names the class's full contract id (namespace and path) for the object map.
#define DECLARE_CONTRACT_ID(id) \
    static const wchar_t* WINAPI GetObjectDescription() { return id; }

template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    static const wchar_t* WINAPI GetObjectDescription() { return nullptr; }
    static const void* WINAPI GetCategoryMap() { return nullptr; }
    static void WINAPI ObjectMain(bool) {}
};

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class)                                                          \
    {&clsid, AtlUpdateRegistryNone, class::_ClassFactoryCreatorClass::CreateInstance,       \
     class::_CreatorClass::CreateInstance, nullptr, 0, class::GetObjectDescription,          \
     class::GetCategoryMap, class::ObjectMain},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr}};
