/*
 * Checks the COM module from three sides: the built tamrel.dll through its exports and type
 * library, nsGenericModule over a small test object map, and the host service helpers with and
 * without a running Ubex runtime. Recording fakes take the place of the registrar and the
 * observer, so the tests can compare what was passed and see whether reference counts return to
 * their starting value. The fixtures hold the order of calls: the library is loaded before an
 * export is looked up, _Module is initialised before the nsGenericModule that points to it and
 * terminated after that object is released, and UbexStartup is paired with UbexShutdown.
 */
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dll/ObjectMap.h"
#include "TestClasses.h"
#include "host/ContractId.h"
#include "module/HostServices.h"
#include "module/Module.h"
#include "module/NsGenericModule.h"
#include "standins/ubex/Ubex.h"
#include "tamrel.h"
#include "tests/support/TestSupport.h"

namespace {

// The DLL as a host sees it: through its exports and type library only.
class LoadedLibrary : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can use m_dll
    // without checking it again.
    void SetUp() override {
        m_dll = LoadLibraryW(L"tamrel.dll");
        ASSERT_NE(nullptr, m_dll);
    }
    void TearDown() override { FreeLibrary(m_dll); }
    // Looks an export up by its plain name and gives null when the DLL has no such name. Nothing
    // checks F against the real function, so the caller must supply the right signature and
    // calling convention. The step through void* also lets F be void* itself, as the name test
    // uses it.
    template <class F>
    F Export(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_dll, name)));
    }
    // LoadLibraryW got a bare file name, so the folder is known only after the load. The type
    // library test needs the full path to open the very file that was loaded.
    std::wstring Path() {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(m_dll, path, MAX_PATH);
        return path;
    }
    HMODULE m_dll = nullptr;
};

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT(WINAPI*)();

TEST_F(LoadedLibrary, ExportsKeepTheirUndecoratedNames) {
    for (const char* name : {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer",
                             "NSGetModule"}) {
        EXPECT_NE(nullptr, Export<void*>(name)) << name;
    }
    // The pointer starts non-null so that the later null check proves the failing call cleared it.
    void* out = reinterpret_cast<void*>(1);
    const CLSID unknown = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, Export<GetClassObjectFn>("DllGetClassObject")(unknown, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    // S_OK right after a refused class request shows that the refusal left no lock behind.
    EXPECT_EQ(S_OK, Export<CanUnloadFn>("DllCanUnloadNow")());
}

TEST_F(LoadedLibrary, TypeLibraryDeclaresEveryCoclass) {
    CComPtr<ITypeLib> lib;
    // REGKIND_NONE opens the library without registering it, so this test leaves the registry
    // alone.
    ASSERT_EQ(S_OK, LoadTypeLibEx(Path().c_str(), REGKIND_NONE, &lib));
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, lib->GetLibAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(attr->guid, LIBID_tamrelLib));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    // The attribute block belongs to the type library and must go back through the same object.
    // The checks above it are EXPECTs, so a mismatch still reaches this line.
    lib->ReleaseTLibAttr(attr);

    struct Case { const CLSID* clsid; const wchar_t* name; };
    const Case cases[] = {
        {&CLSID_DownloadMgr, L"DownloadMgr"}, {&CLSID_DownloadHost, L"DownloadHost"},
        {&CLSID_BatchDownloadWnd, L"BatchDownloadWnd"}, {&CLSID_KyListCtrl, L"KyListCtrl"},
        {&CLSID_QelSearchList, L"QelSearchList"}, {&CLSID_PlayListHost, L"PlayListHost"},
        {&CLSID_RecentPlayList, L"RecentPlayList"}, {&CLSID_Task, L"Task"},
        {&CLSID_DownloadingTask, L"DownloadingTask"}, {&CLSID_FinishTask, L"FinishTask"},
        {&CLSID_TaskFolder, L"TaskFolder"}, {&CLSID_CollectionFolder, L"CollectionFolder"},
        {&CLSID_Tamrel, L"Tamrel"}, {&CLSID_FavPlayList, L"FavPlayList"}, {&CLSID_LocalPlayList, L"LocalPlayList"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        CComPtr<ITypeInfo> info;
        // The lookup is by CLSID and the name is compared afterwards, so a coclass that kept its
        // name but changed its GUID fails here. Being an ASSERT, the first missing class ends the
        // loop.
        ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(*c.clsid, &info));
        BSTR name = nullptr;
        // MEMBERID_NIL asks for the name of the type itself instead of one of its members. The
        // returned BSTR is owned by the caller.
        ASSERT_EQ(S_OK, info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr));
        EXPECT_STREQ(c.name, name);
        SysFreeString(name);
    }
}

// Works on the real HKEY_CLASSES_ROOT, so the process needs the right to write there. The steps
// depend on each other: the type library key must be seen after registration before its removal
// means anything.
TEST_F(LoadedLibrary, RegisterServerWritesTheTypeLibraryAndNoClassKeys) {
    using RegFn = HRESULT(WINAPI*)();
    ASSERT_EQ(S_OK, Export<RegFn>("DllRegisterServer")());
    wchar_t clsid[64];
    StringFromGUID2(CLSID_DownloadMgr, clsid, 64);
    HKEY key = nullptr;
    // The missing CLSID key is the expected result: registration must not publish the classes to
    // COM clients that look them up in the registry.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + clsid).c_str(), 0, KEY_READ, &key));
    wchar_t libid[64];
    StringFromGUID2(LIBID_tamrelLib, libid, 64);
    const std::wstring libKey = std::wstring(L"TypeLib\\") + libid;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, libKey.c_str(), 0, KEY_READ, &key));
    RegCloseKey(key);
    EXPECT_EQ(S_OK, Export<RegFn>("DllUnregisterServer")());
    // Removal is checked at the version subkey, 1.0, which matches the major 1 and minor 0 read
    // from the type library. The parent key may therefore remain without failing the test.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, (libKey + L"\\1.0").c_str(), 0, KEY_READ, &key));
}

// Registrar that records what the module presents.
class RecordingRegistrar : public nsIComponentManager, public nsIComponentRegistrar {
public:
    // Text is copied, so a record stays valid after the call that delivered it. A null contract id
    // and an empty one both become an empty string, which is why nullContract is kept apart. The
    // location is stored as a bare pointer and never dereferenced.
    struct Call { CLSID cid; bool nullClass; std::string contract; bool nullContract; nsIFile* location; std::string loader, type; };
    // Both bases derive from IUnknown, so each answer is cast to the base that was asked for, and
    // IUnknown itself is answered through nsIComponentManager. Clearing offerRegistrar makes the
    // object refuse only the registrar interface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, __uuidof(nsIComponentRegistrar)) && offerRegistrar) {
            *out = static_cast<nsIComponentRegistrar*>(this);
        } else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(nsIComponentManager))) {
            *out = static_cast<nsIComponentManager*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ++refs;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Release never deletes, because the tests create these objects on the stack and read the
    // count afterwards.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    nsresult STDMETHODCALLTYPE AutoRegister(nsIFile*) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE AutoUnregister(nsIFile*) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE RegisterFactory(const nsCID&, const char*, const char*, IClassFactory*) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE UnregisterFactory(const nsCID&, IClassFactory*) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE RegisterFactoryLocation(const nsCID& cid, const char* className, const char* contract,
                                                       nsIFile* location, const char* loader, const char* type) override {
        calls.push_back(Call{cid, className == nullptr, contract ? contract : "", contract == nullptr, location,
                             loader ? loader : "", type ? type : ""});
        return E_FAIL;  // the module must not care
    }
    nsresult STDMETHODCALLTYPE UnregisterFactoryLocation(const nsCID& cid, nsIFile* location) override {
        unregistered.push_back(cid);
        (void)location;
        return S_OK;
    }
    nsresult STDMETHODCALLTYPE IsCIDRegistered(const nsCID&, PRBool*) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE IsContractIDRegistered(const char*, PRBool*) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE EnumerateCIDs(nsISimpleEnumerator**) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE EnumerateContractIDs(nsISimpleEnumerator**) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE CIDToContractID(const nsCID&, char**) override { return E_NOTIMPL; }
    nsresult STDMETHODCALLTYPE ContractIDToCID(const char*, nsCID**) override { return E_NOTIMPL; }

    std::vector<Call> calls;
    std::vector<CLSID> unregistered;
    bool offerRegistrar = true;
    // The starting 1 stands for the test's own hold, so a balanced caller leaves the count at 1.
    ULONG refs = 1;
};

class HostModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, _Module.Init(GetTestObjectMap(), GetModuleHandleW(nullptr), &LIBID_TestLib));
        m_module = new nsGenericModule(&_Module);
        // Takes the fixture's own reference, which TearDown gives back.
        m_module->AddRef();
    }
    // The order matters: the module object was built with a pointer to _Module, so it is released
    // before _Module is terminated.
    void TearDown() override {
        m_module->Release();
        _Module.Term();
    }
    nsGenericModule* m_module = nullptr;
};

TEST_F(HostModule, RegistersEveryClassInMapOrderWithWhatTheHostPassed) {
    RecordingRegistrar registrar;
    // An invented address is enough because the pointer is only passed through and compared. Code
    // that called a method on it would crash.
    nsIFile* location = reinterpret_cast<nsIFile*>(0x1234);
    // The registrar answers E_FAIL to each registration, yet the result must be S_OK and all four
    // classes must arrive, so one refusal may not stop the walk.
    EXPECT_EQ(S_OK, m_module->RegisterSelf(&registrar, location, "rel:tamrel.dll", "application/x-native"));
    ASSERT_EQ(4u, registrar.calls.size());
    const CLSID* order[] = {&CLSID_TestObject, &CLSID_TestSingleton, &CLSID_TestNoAgg, &CLSID_TestFailing};
    const char* contracts[] = {"@test/object;1", "@test/singleton;1", nullptr, nullptr};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& c = registrar.calls[i];
        EXPECT_TRUE(IsEqualCLSID(*order[i], c.cid));
        EXPECT_TRUE(c.nullClass);
        // Entries 2 and 3 are null in the table because they are checked separately below: one
        // contract id depends on the code page and the other is absent.
        if (contracts[i]) {
            EXPECT_EQ(contracts[i], c.contract);
        }
        EXPECT_EQ(location, c.location);
        EXPECT_EQ("rel:tamrel.dll", c.loader);
        EXPECT_EQ("application/x-native", c.type);
    }
    // A non-ASCII contract id arrives in the thread's ANSI code page.
    char expected[64] = {};
    WideCharToMultiByte(CP_THREAD_ACP, 0, L"@test/noagg\u00e9;1", -1, expected, sizeof expected, nullptr, nullptr);
    EXPECT_EQ(std::string(expected), registrar.calls[2].contract);
    EXPECT_TRUE(registrar.calls[3].nullContract) << "a class without a description registers a null contract id";
    EXPECT_EQ(1u, registrar.refs) << "every registrar reference was released";

    EXPECT_EQ(S_OK, m_module->UnregisterSelf(&registrar, location, "rel:tamrel.dll"));
    EXPECT_EQ(4u, registrar.unregistered.size());
}

TEST_F(HostModule, RegistrationWithoutARegistrarDoesNothingAndSucceeds) {
    RecordingRegistrar manager;
    // Covers a manager that refuses the registrar interface. The next call but one passes no
    // manager at all, and both count as success with nothing to do.
    manager.offerRegistrar = false;
    EXPECT_EQ(S_OK, m_module->RegisterSelf(&manager, nullptr, "x", "y"));
    EXPECT_EQ(S_OK, m_module->RegisterSelf(nullptr, nullptr, "x", "y"));
    EXPECT_TRUE(manager.calls.empty());
    // The same refusing manager gave S_OK above, so E_FAIL here can only come from the absent
    // module pointer, which must take precedence over the absent registrar.
    nsGenericModule* orphan = new nsGenericModule(nullptr);
    orphan->AddRef();
    EXPECT_EQ(E_FAIL, orphan->RegisterSelf(&manager, nullptr, "x", "y"));
    orphan->Release();
}

TEST_F(HostModule, ClassObjectFailuresAreClassNotRegisteredAndCanUnloadFollowsLocks) {
    const CLSID unknown = {0x99, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    void* out = nullptr;
    // The host-facing call reports an unknown class as REGDB_E_CLASSNOTREG, while the DLL export
    // reports CLASS_E_CLASSNOTAVAILABLE. The next line expects the same code for a known class
    // whose class object lacks the requested interface.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, m_module->GetClassObject(nullptr, unknown, IID_IClassFactory, &out));
    EXPECT_EQ(REGDB_E_CLASSNOTREG, m_module->GetClassObject(nullptr, CLSID_TestObject, IID_ITestDual, &out));

    PRBool canUnload = FALSE;
    EXPECT_EQ(E_POINTER, m_module->CanUnload(nullptr, nullptr));
    // The answer travels in the out parameter. The return value is S_OK whether or not unloading
    // is possible, so callers must read both.
    ASSERT_EQ(S_OK, m_module->CanUnload(nullptr, &canUnload));
    EXPECT_TRUE(canUnload);
    IClassFactory* cf = nullptr;
    // A class factory held by a client must block unloading by itself, before any object has been
    // created. Releasing it turns the answer back to true.
    ASSERT_EQ(S_OK, m_module->GetClassObject(nullptr, CLSID_TestObject, IID_IClassFactory, reinterpret_cast<void**>(&cf)));
    ASSERT_EQ(S_OK, m_module->CanUnload(nullptr, &canUnload));
    EXPECT_FALSE(canUnload);
    cf->Release();
    ASSERT_EQ(S_OK, m_module->CanUnload(nullptr, &canUnload));
    EXPECT_TRUE(canUnload);

    void* qi = nullptr;
    EXPECT_EQ(E_NOINTERFACE, m_module->QueryInterface(IID_IClassFactory, &qi));
    EXPECT_EQ(E_POINTER, m_module->QueryInterface(__uuidof(nsIModule), nullptr));
}

// An observer that records what it is told.
class RecordingObserver : public IObserver {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IObserver))) {
            *out = static_cast<IObserver*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // As with the registrar fake, the count is only recorded and reaching zero destroys nothing,
    // so instances can live on the stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&refs)); }
    HRESULT STDMETHODCALLTYPE Observe(IUnknown* subject, const char* topic, const wchar_t* data) override {
        // Topic and data are copied, with null stored as empty text. The subject is kept without a
        // reference, so it may only be compared by address.
        seen.push_back({subject, topic ? topic : "", data ? data : L""});
        return S_OK;
    }
    struct Seen { IUnknown* subject; std::string topic; std::wstring data; };
    std::vector<Seen> seen;
    LONG refs = 1;
};

TEST(HostServices, NoServiceManagerFailsEveryCall) {
    // Brings the runtime down first, so the result does not depend on which tests ran earlier in
    // the process.
    UbexShutdown();
    RecordingObserver o;
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(nullptr, GetServiceManager());
    EXPECT_EQ(E_FAIL, GetHostService(HOST_CONTRACT(L"passport;1"), IID_IUnknown, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_FAIL, CreateHostInstance(HOST_CONTRACT(L"timer;1"), IID_IUnknown, &out));
    EXPECT_EQ(E_FAIL, RegisterHostService(HOST_CONTRACT(L"x;1"), &o));
    EXPECT_EQ(E_FAIL, UnregisterHostService(HOST_CONTRACT(L"x;1")));
    EXPECT_EQ(E_FAIL, AddHostObserver("t", &o, 0));
    EXPECT_EQ(E_FAIL, RemoveHostObserver("t", &o));
    EXPECT_EQ(E_FAIL, NotifyHostObservers(&o, "t", L"d"));
    // A count still at 1 shows that none of the failed register, observer or notify calls kept a
    // reference.
    EXPECT_EQ(1, o.refs);
}

class HostServicesRunning : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, UbexStartup()); }
    void TearDown() override { UbexShutdown(); }
};

TEST_F(HostServicesRunning, ServiceWithoutTheInterfaceGivesENoInterfaceAndLeaksNothing) {
    RecordingObserver service;
    ASSERT_EQ(S_OK, RegisterHostService(HOST_CONTRACT(L"sample;1"), &service));
    // The baseline is taken after registration, so references held for the registration are part
    // of it and only those leaked by the failing lookup would show.
    LONG held = service.refs;
    IDispatch* disp = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(E_NOINTERFACE, GetHostService(HOST_CONTRACT(L"sample;1"), IID_IDispatch, reinterpret_cast<void**>(&disp)));
    EXPECT_EQ(nullptr, disp);
    EXPECT_EQ(held, service.refs);

    CComPtr<IObserver> found;
    ASSERT_EQ(S_OK, GetHostService(HOST_CONTRACT(L"sample;1"), &found));
    EXPECT_EQ(&service, found.p);
    // Dropped before unregistering; otherwise this reference would still be in the final count,
    // which must be 1.
    found.Release();
    EXPECT_EQ(S_OK, UnregisterHostService(HOST_CONTRACT(L"sample;1")));
    EXPECT_EQ(1, service.refs);
    // With the service manager running, an unknown contract gives REGDB_E_CLASSNOTREG, unlike the
    // E_FAIL returned when there is no manager.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, GetHostService(HOST_CONTRACT(L"sample;1"), IID_IUnknown, reinterpret_cast<void**>(&disp)));
}

TEST_F(HostServicesRunning, ObserverTopicsArriveWithTheirArgumentsInOrder) {
    RecordingObserver observer, subject;
    ASSERT_EQ(S_OK, AddHostObserver("downloadfolder.change", &observer, 0));
    EXPECT_EQ(S_OK, NotifyHostObservers(&subject, "downloadfolder.change", L"add"));
    // Notifying a topic nobody observes still succeeds, and the single record checked next shows
    // that it did not reach the observer of the other topic.
    EXPECT_EQ(S_OK, NotifyHostObservers(&subject, "other.topic", L"x"));
    ASSERT_EQ(1u, observer.seen.size());
    EXPECT_EQ(&subject, observer.seen[0].subject);
    EXPECT_EQ("downloadfolder.change", observer.seen[0].topic);
    EXPECT_EQ(L"add", observer.seen[0].data);
    EXPECT_EQ(S_OK, RemoveHostObserver("downloadfolder.change", &observer));
    EXPECT_EQ(S_OK, NotifyHostObservers(&subject, "downloadfolder.change", L"remove"));
    EXPECT_EQ(1u, observer.seen.size());
}

TEST_F(HostServicesRunning, HostLoadsTheLibraryThroughNSGetModule) {
    ASSERT_EQ(S_OK, UbexLoadComponentLibrary(L"tamrel.dll"));
    // One registration per object-map entry, each reachable by its contract id.
    int classes = 0;
    // The map ends at the entry whose pclsid is null. This count comes from the map linked into
    // the test program and is compared with what the loaded DLL registered.
    for (_ATL_OBJMAP_ENTRY* e = GetTamrelObjectMap(); e->pclsid; ++e) ++classes;
    // Guards against an empty map, with which the loop below would pass without checking anything.
    ASSERT_GT(classes, 0);
    ASSERT_EQ(classes, UbexRegistrationCount());
    for (int i = 0; i < classes; ++i) {
        UbexRegistration r;
        ASSERT_TRUE(UbexGetRegistration(i, &r));
        // Twelve characters is the whole prefix including the slash, so what follows it is left
        // open.
        EXPECT_EQ(0, strncmp(r.contractId, "@tesavo.com/", 12)) << r.contractId;
        wchar_t contract[260] = {};
        MultiByteToWideChar(CP_ACP, 0, r.contractId, -1, contract, 260);
        // Declared inside the loop so that each round starts with an empty pointer and releases
        // its object before the next lookup.
        CComPtr<IUnknown> object;
        EXPECT_EQ(S_OK, GetHostService(contract, IID_IUnknown, reinterpret_cast<void**>(&object))) << r.contractId;
        EXPECT_TRUE(object.p != nullptr);
    }
}

}  // namespace
