#pragma once
// The module object: lock count, critical sections, instance handle, object map, type
// library id and termination functions.
#include <windows.h>
#include <objbase.h>

#include "platform/CritSec.h"

typedef HRESULT(WINAPI _ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);
typedef const wchar_t*(WINAPI _ATL_DESCRIPTIONFUNC)();
typedef const void*(WINAPI _ATL_CATMAPFUNC)();
typedef void(WINAPI _ATL_TERMFUNC)(DWORD_PTR dw);

// One object-map entry; the field order is fixed.
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;                             // null ends the map
    HRESULT(WINAPI* pfnUpdateRegistry)(BOOL bRegister);
    _ATL_CREATORFUNC* pfnGetClassObject;             // makes the class factory
    _ATL_CREATORFUNC* pfnCreateInstance;             // makes one instance
    IUnknown* pCF;                                   // cached class factory, null until asked for
    DWORD dwRegister;                                // stays 0
    _ATL_DESCRIPTIONFUNC* pfnGetObjectDescription;   // full contract id
    _ATL_CATMAPFUNC* pfnGetCategoryMap;
    void(WINAPI* pfnObjectMain)(bool bStarting);
};

// Writes nothing: the classes keep no registry entries.
HRESULT WINAPI AtlUpdateRegistryNone(BOOL bRegister);

class CComModule {
public:
    CComModule() noexcept;
    virtual ~CComModule() noexcept;
    CComModule(const CComModule&) = delete;
    CComModule& operator=(const CComModule&) = delete;

    HRESULT Init(_ATL_OBJMAP_ENTRY* map, HINSTANCE hInst, const GUID* plibid = nullptr) noexcept;
    void Term() noexcept;
    // Ends the module at process exit without releasing anything: every other thread is gone
    // by then, maybe inside a lock an object's release would take, and the system reclaims it
    // all. Term does nothing afterwards.
    void Abandon() noexcept { m_bInit = false; }

    virtual LONG Lock() noexcept;
    virtual LONG Unlock() noexcept;
    LONG GetLockCount() const noexcept { return m_nLockCnt; }

    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) noexcept;
    HRESULT AddTermFunc(_ATL_TERMFUNC* func, DWORD_PTR dw) noexcept;

    HINSTANCE GetModuleInstance() const noexcept { return m_hInst; }
    _ATL_OBJMAP_ENTRY* GetObjectMap() const noexcept { return m_pObjMap; }
    const GUID* GetTypeLibId() const noexcept { return m_plibid; }
    bool IsInitialized() const noexcept { return m_bInit; }

    volatile LONG m_nLockCnt = 0;                   // live objects, factory locks and client-held caches
    CComCriticalSection m_csStaticDataInitAndTypeInfo;  // type information loading
    CComCriticalSection m_csObjMap;                 // class factory creation

private:
    struct TermFunc {
        _ATL_TERMFUNC* func;
        DWORD_PTR dw;
        TermFunc* next;
    };

    HINSTANCE m_hInst = nullptr;             // this DLL's instance, set at attach
    _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;  // borrowed static table
    const GUID* m_plibid = nullptr;          // type library id
    TermFunc* m_pTermFuncs = nullptr;        // owned list, newest first
    bool m_bInit = false;                    // Init succeeded, Term not yet run
};

// The one module object of this binary (set by the CComModule constructor).
extern CComModule* _pAtlModule;

// The module lock that every live object and every LockServer(TRUE) holds. A binary with no
// module object has no count to keep: the call is logged and does nothing, so the object
// wrappers never depend on which files the linker happened to pull in.
void AtlModuleLock() noexcept;
void AtlModuleUnlock() noexcept;
