#pragma once
// The host's component framework: module, component manager, file and registrar.
// All methods use the stdcall convention of the host's interfaces.
#include <windows.h>
#include <unknwn.h>

typedef IUnknown nsISupports;
typedef HRESULT nsresult;
typedef GUID nsCID;
typedef GUID nsIID;
typedef int PRBool;

// What the host passes as the component manager; the library asks it for the registrar.
struct nsIComponentManager : public IUnknown {};
__CRT_UUID_DECL(nsIComponentManager, 0x3e622aeb, 0x5bdd, 0x471e, 0x8f, 0x20, 0xe0, 0xa0, 0x8a, 0x32, 0x9c, 0xb3)

// The location of a component library; opaque to the library.
struct nsIFile : public IUnknown {};
__CRT_UUID_DECL(nsIFile, 0x04310971, 0x671a, 0x44eb, 0x84, 0xfe, 0x50, 0xb0, 0x47, 0x38, 0x6e, 0x21)

struct nsIModule : public IUnknown {
    virtual nsresult STDMETHODCALLTYPE GetClassObject(nsIComponentManager* compMgr, const nsCID& cid,
                                                      const nsIID& iid, void** result) = 0;
    virtual nsresult STDMETHODCALLTYPE RegisterSelf(nsIComponentManager* compMgr, nsIFile* location,
                                                    const char* loaderStr, const char* type) = 0;
    virtual nsresult STDMETHODCALLTYPE UnregisterSelf(nsIComponentManager* compMgr, nsIFile* location,
                                                      const char* loaderStr) = 0;
    virtual nsresult STDMETHODCALLTYPE CanUnload(nsIComponentManager* compMgr, PRBool* result) = 0;
};
__CRT_UUID_DECL(nsIModule, 0x7392D032, 0x5371, 0x11D3, 0x99, 0x4E, 0x00, 0x80, 0x5F, 0xD2, 0x6F, 0xEE)

struct nsISimpleEnumerator;

// Published operation order: RegisterFactoryLocation and UnregisterFactoryLocation are the
// eighth and ninth operations counting the three of IUnknown.
struct nsIComponentRegistrar : public IUnknown {
    virtual nsresult STDMETHODCALLTYPE AutoRegister(nsIFile* file) = 0;
    virtual nsresult STDMETHODCALLTYPE AutoUnregister(nsIFile* file) = 0;
    virtual nsresult STDMETHODCALLTYPE RegisterFactory(const nsCID& cid, const char* className,
                                                       const char* contractId, IClassFactory* factory) = 0;
    virtual nsresult STDMETHODCALLTYPE UnregisterFactory(const nsCID& cid, IClassFactory* factory) = 0;
    virtual nsresult STDMETHODCALLTYPE RegisterFactoryLocation(const nsCID& cid, const char* className,
                                                               const char* contractId, nsIFile* location,
                                                               const char* loaderStr, const char* type) = 0;
    virtual nsresult STDMETHODCALLTYPE UnregisterFactoryLocation(const nsCID& cid, nsIFile* location) = 0;
    virtual nsresult STDMETHODCALLTYPE IsCIDRegistered(const nsCID& cid, PRBool* result) = 0;
    virtual nsresult STDMETHODCALLTYPE IsContractIDRegistered(const char* contractId, PRBool* result) = 0;
    virtual nsresult STDMETHODCALLTYPE EnumerateCIDs(nsISimpleEnumerator** result) = 0;
    virtual nsresult STDMETHODCALLTYPE EnumerateContractIDs(nsISimpleEnumerator** result) = 0;
    virtual nsresult STDMETHODCALLTYPE CIDToContractID(const nsCID& cid, char** result) = 0;
    virtual nsresult STDMETHODCALLTYPE ContractIDToCID(const char* contractId, nsCID** result) = 0;
};
__CRT_UUID_DECL(nsIComponentRegistrar, 0x2417CBFE, 0x65AD, 0x48A6, 0xB4, 0xB6, 0xEB, 0x84, 0xDB, 0x17, 0x43, 0x92)

// The library's export the host's loader calls (C calling convention).
typedef nsresult(__cdecl* NSGetModuleFunc)(nsIComponentManager* compMgr, nsIFile* location, nsIModule** result);
