// DLL entry point and the exported functions.
#include <windows.h>
#include <objbase.h>
#include <new>

#include "dll/ObjectMap.h"
#include "host/nsIModule.h"
#include "module/Module.h"
#include "module/NsGenericModule.h"
#include "tamrel.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInst, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(hInst);
        // A module that cannot initialise must not stay loaded half-made.
        if (FAILED(_Module.Init(GetTamrelObjectMap(), hInst, &LIBID_tamrelLib))) return FALSE;
    } else if (reason == DLL_PROCESS_DETACH) {
        // This runs under the loader lock: an object released here must not wait for a thread,
        // and at process exit (reserved set) the threads are gone, perhaps holding its locks.
        if (reserved)
            _Module.Abandon();
        else
            _Module.Term();
    }
    return TRUE;
}

STDAPI DllCanUnloadNow() { return _Module.GetLockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) { return _Module.GetClassObject(clsid, iid, out); }

namespace {
HRESULT ModulePath(wchar_t (&path)[MAX_PATH]) {
    DWORD n = GetModuleFileNameW(_Module.GetModuleInstance(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return E_FAIL;
    return S_OK;
}
}  // namespace

// Only the type library is registered: the classes keep no registry entries.
STDAPI DllRegisterServer() {
    wchar_t path[MAX_PATH];
    HRESULT hr = ModulePath(path);
    if (FAILED(hr)) return hr;
    ITypeLib* lib = nullptr;
    hr = LoadTypeLibEx(path, REGKIND_NONE, &lib);
    if (FAILED(hr)) return hr;
    hr = RegisterTypeLib(lib, path, nullptr);
    lib->Release();
    return hr;
}

STDAPI DllUnregisterServer() {
    return UnRegisterTypeLib(LIBID_tamrelLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN32);
}

extern "C" nsresult __cdecl NSGetModule(nsIComponentManager*, nsIFile*, nsIModule** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto* module = new (std::nothrow) nsGenericModule(&_Module);
    if (!module) return E_OUTOFMEMORY;
    module->AddRef();
    *result = module;
    return S_OK;
}
