/*
 * Checks the COM wrappers that the module's objects are built on, from handle, pointer and string
 * owners to factories, aggregation, dispatch, events and class information. The fixture starts the
 * module with the test classes' object map and terminates it after each test, when no lock may be
 * left. Most tests get a factory from the module, create an object through it and then look at
 * counters: references, live objects, creations and module locks. Tests that terminate or abandon
 * the module themselves have to start it again before they end, since later steps and the fixture
 * rely on it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "module/Module.h"
#include "platform/ComVariant.h"
#include "platform/UniqueHandle.h"

namespace {

class ComLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, _Module.Init(GetTestObjectMap(), GetModuleHandleW(nullptr), &LIBID_TestLib));
    }
    void TearDown() override {
        _Module.Term();
        // A lock left over means that the test, or the code under it, lost a reference.
        EXPECT_EQ(0, _Module.GetLockCount());
    }
    // Uses EXPECT because an ASSERT returns without a value and cannot stand in a function that
    // returns one. On failure the pointer comes back null.
    CComPtr<IClassFactory> Factory(REFCLSID clsid) {
        CComPtr<IClassFactory> cf;
        EXPECT_EQ(S_OK, _Module.GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&cf)));
        return cf;
    }
};

// A minimal controlling unknown for aggregation.
class Outer : public IUnknown {
public:
    // Answers IUnknown itself, so that the outer object is the identity of the whole, and leaves
    // other interfaces to the inner object once there is one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown)) { *out = this; AddRef(); return S_OK; }
        return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Starts at 1 for the test itself. Release only counts and deletes nothing, because the object
    // lives on the stack.
    ULONG refs = 1;
    IUnknown* inner = nullptr;  // owned by the test
};

// Reads the count from the return value of Release after a matching AddRef, which leaves it
// unchanged.
ULONG RefCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

TEST(Wrappers, UniqueHandleKeepsLastErrorAndFreesOnPut) {
    platform::UniqueHandleKernel ev(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ASSERT_TRUE(static_cast<bool>(ev));
    // Sets an error code that closing the handle must not replace, so code that cleans up before
    // it reads GetLastError still sees its own error.
    SetLastError(ERROR_FILE_EXISTS);
    ev.reset();
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
    EXPECT_FALSE(static_cast<bool>(ev));

    platform::UniqueHandleKernel a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    // Keeps the bare value to check two things: that the move hands over the same handle, and
    // further down that this handle has been closed.
    HANDLE raw = a.get();
    platform::UniqueHandleKernel b(std::move(a));
    EXPECT_EQ(raw, b.get());
    EXPECT_FALSE(static_cast<bool>(a));
    *b.put() = nullptr;  // put() closed the old event
    DWORD flags = 0;
    // Fails because the value no longer names an open handle.
    EXPECT_FALSE(GetHandleInformation(raw, &flags));
}

TEST(Wrappers, ComPtrCountsEveryTransfer) {
    CComObject<CTestNoAgg>* raw = nullptr;
    ASSERT_EQ(S_OK, CComObject<CTestNoAgg>::CreateInstance(&raw));
    // A new object starts without a reference. This one keeps it alive beyond the block, so the
    // count can still be read afterwards.
    raw->AddRef();  // the test's own reference
    {
        CComPtr<ITestDual> a(raw);
        // One reference is the test's own and one belongs to a.
        EXPECT_EQ(2u, RefCount(raw));
        // If the assignment released the old pointer before taking the new one, an object with a
        // single owner would die here.
        a = a;  // self-assignment keeps the object alive
        EXPECT_EQ(2u, RefCount(raw));
        CComPtr<ITestDual> b = a;
        EXPECT_EQ(3u, RefCount(raw));
        // Detach hands the reference over without releasing it and Attach takes it back without
        // adding one, so the count stays at 3 throughout.
        ITestDual* detached = b.Detach();
        EXPECT_EQ(3u, RefCount(raw));
        b.Attach(detached);
        EXPECT_EQ(3u, RefCount(raw));
        // Asks the object for IDispatch and holds the answer, which makes the fourth reference
        // beside the test's own, a and b.
        CComQIPtr<IDispatch> disp(static_cast<IUnknown*>(a.p));
        EXPECT_TRUE(disp.p != nullptr);
        EXPECT_EQ(4u, RefCount(raw));
    }
    EXPECT_EQ(1u, RefCount(raw));
    raw->Release();
}

TEST(Wrappers, BstrNullIsEmptyAndAppendGrows) {
    CComBSTR s;
    EXPECT_EQ(0u, s.Length());
    EXPECT_TRUE(s.IsEqual(L""));
    EXPECT_EQ(S_OK, s.Append(L"ab"));
    // The explicit length carries the zero in the middle along: 2 characters and 3 more give 5.
    EXPECT_EQ(S_OK, s.Append(L"c\0d", 3));
    EXPECT_EQ(5u, s.Length());
    CComBSTR copy(s);
    // Compares memory, since a string comparison would stop at the embedded zero.
    EXPECT_EQ(0, memcmp(copy.m_str, L"abc\0d", 5 * sizeof(wchar_t)));
    BSTR out = nullptr;
    EXPECT_EQ(E_POINTER, s.CopyTo(nullptr));
    // Copying a null string succeeds and gives null, in line with null standing for empty.
    EXPECT_EQ(S_OK, CComBSTR().CopyTo(&out));
    EXPECT_EQ(nullptr, out);
}

TEST_F(ComLayer, UnknownClassIsNotAvailable) {
    const CLSID other = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    // Not null on purpose, so the check below proves that a failed call clears the output.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, _Module.GetClassObject(other, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
}

TEST_F(ComLayer, LockCountFollowsFactoriesObjectsAndLockServer) {
    EXPECT_EQ(0, _Module.GetLockCount());
    CComPtr<IClassFactory> cf = Factory(CLSID_TestObject);
    EXPECT_GT(_Module.GetLockCount(), 0);
    CComPtr<ITestDual> obj;
    ASSERT_EQ(S_OK, cf->CreateInstance(nullptr, IID_ITestDual, reinterpret_cast<void**>(&obj)));
    EXPECT_EQ(1, CTestObject::s_live);
    // From here on the object is the only client, and it must hold the module without the
    // factory's help.
    cf.Release();
    EXPECT_GT(_Module.GetLockCount(), 0) << "a live object holds the module";
    obj.Release();
    EXPECT_EQ(0, CTestObject::s_live);
    // The module keeps the factory cached after its clients have gone. If that reference counted
    // as a lock, the count would not return to 0.
    EXPECT_EQ(0, _Module.GetLockCount()) << "the cached factory alone does not hold the module";

    cf = Factory(CLSID_TestObject);
    cf->LockServer(TRUE);
    cf.Release();
    // LockServer holds the module although the factory pointer it was called through has been
    // released.
    EXPECT_EQ(1, _Module.GetLockCount());
    // The lock belongs to the module and not to one pointer, so it can be undone through a factory
    // asked for anew.
    cf = Factory(CLSID_TestObject);
    cf->LockServer(FALSE);
    cf.Release();
    EXPECT_EQ(0, _Module.GetLockCount());
}

// A binary that links no module object still gets working objects and factories from the
// wrappers: they count nothing and do not crash.
TEST(ComLayerWithoutModule, ObjectsAndLockServerNeedNoModuleObject) {
    CComModule* module = _pAtlModule;
    const LONG before = module->GetLockCount();
    // Stands for the missing module object. Until it is put back, the results are gathered in
    // locals and checked later, so that no failed ASSERT can leave the test with a null pointer in
    // place.
    _pAtlModule = nullptr;
    CComObject<CTestObject>* raw = nullptr;
    HRESULT created = CComObject<CTestObject>::CreateInstance(&raw);
    CComPtr<ITestDual> object;
    // Takes the first reference to the new object, so that the Release below destroys it.
    if (SUCCEEDED(created)) object = raw;
    CComPtr<IClassFactory> factory;
    HRESULT madeFactory = CTestObject::_ClassFactoryCreatorClass::CreateInstance(
        reinterpret_cast<void*>(&CTestObject::_CreatorClass::CreateInstance), IID_IClassFactory,
        reinterpret_cast<void**>(&factory));
    HRESULT locked = factory ? factory->LockServer(TRUE) : E_UNEXPECTED;
    if (factory) factory->LockServer(FALSE);
    long sum = 0;
    HRESULT added = object ? object->Add(2, 3, &sum) : E_UNEXPECTED;
    // Both are released while the pointer is still null, so that destruction is tried without a
    // module as well.
    object.Release();
    factory.Release();
    _pAtlModule = module;
    EXPECT_EQ(S_OK, created);
    EXPECT_EQ(S_OK, madeFactory);
    EXPECT_EQ(S_OK, locked);
    EXPECT_EQ(S_OK, added);
    EXPECT_EQ(5, sum);
    EXPECT_EQ(0, CTestObject::s_live);
    EXPECT_EQ(before, module->GetLockCount()) << "nothing was counted on the module object";
}

TEST_F(ComLayer, SingletonIsOneObjectWhoeverAsks) {
    LONG before = CTestSingleton::s_created;
    CComPtr<IUnknown> a, b;
    ASSERT_EQ(S_OK, Factory(CLSID_TestSingleton)->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&a)));
    ASSERT_EQ(S_OK, Factory(CLSID_TestSingleton)->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&b)));
    // Both pointers are IUnknown, and COM identity is decided by comparing exactly those.
    EXPECT_EQ(a.p, b.p);
    EXPECT_EQ(before + 1, CTestSingleton::s_created);
    EXPECT_GT(_Module.GetLockCount(), 0);
    a.Release();
    b.Release();
    // The singleton lives on in its factory, which must not keep the module loaded once the
    // clients are gone.
    EXPECT_EQ(0, _Module.GetLockCount()) << "the factory's own reference does not hold the module";
}

// A cached object that registers itself while it is constructed, as the playlist host does
// with the host's service manager: the registration is one reference like any other.
class CSelfRegistering : public CComObjectRootEx<CComMultiThreadModel>, public IUnknown {
public:
    BEGIN_COM_MAP(CSelfRegistering)
        COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()
    HRESULT FinalConstruct() {
        // Storing the pointer adds a reference while the object is still being constructed, before
        // CreateInstance has returned.
        registration = GetUnknown();
        return S_OK;
    }
    static CComPtr<IUnknown> registration;  // what a service manager would hold
};
CComPtr<IUnknown> CSelfRegistering::registration;

TEST_F(ComLayer, ACachedObjectThatRegistersItselfHoldsTheModuleOnlyForClients) {
    CComObjectCached<CSelfRegistering>* object = nullptr;
    ASSERT_EQ(S_OK, CComObjectCached<CSelfRegistering>::CreateInstance(&object));
    EXPECT_EQ(0, _Module.GetLockCount()) << "its own registration is no client";
    CComPtr<IUnknown> client;
    // The second reference, beside the registration, is the one that counts as a client and locks
    // the module.
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&client)));
    EXPECT_GT(_Module.GetLockCount(), 0);
    client.Release();
    EXPECT_EQ(0, _Module.GetLockCount());
    // Drops the reference held in the static member; left there, it would outlast this test.
    CSelfRegistering::registration.Release();
    EXPECT_EQ(0, _Module.GetLockCount());
}

// At process exit the module lets everything go with the process: the singleton and the
// factory that holds it stay, and a Term that follows (the module object's destructor) keeps
// them too.
TEST_F(ComLayer, AbandonedAtProcessExitTheModuleReleasesNothing) {
    CComPtr<IUnknown> single;
    ASSERT_EQ(S_OK,
              Factory(CLSID_TestSingleton)->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&single)));
    // No client is left, so from here on the singleton is kept alive by its cached factory alone.
    single.Release();
    // Walks the object map, whose end is marked by an entry with a null pclsid; the check after
    // the loop catches a class that is not in it.
    _ATL_OBJMAP_ENTRY* entry = _Module.GetObjectMap();
    while (entry->pclsid && !IsEqualCLSID(*entry->pclsid, CLSID_TestSingleton)) ++entry;
    ASSERT_NE(nullptr, entry->pclsid);
    // Copied without a reference of its own, so it does not itself keep the factory alive during
    // the test.
    IUnknown* const factory = entry->pCF;
    ASSERT_NE(nullptr, factory);

    _Module.Abandon();
    EXPECT_FALSE(_Module.IsInitialized());
    EXPECT_EQ(factory, entry->pCF) << "the factory and its singleton were released";
    _Module.Term();
    EXPECT_EQ(factory, entry->pCF) << "a Term after the abandon released them";

    // This process goes on: the module is taken up again and ended properly.
    ASSERT_EQ(S_OK, _Module.Init(GetTestObjectMap(), GetModuleHandleW(nullptr), &LIBID_TestLib));
    // After a proper start, Term does release the cached factory and clears its entry, in contrast
    // to the one after Abandon.
    _Module.Term();
    EXPECT_EQ(nullptr, entry->pCF);
    // The fixture's TearDown terminates the module once more and needs it started.
    ASSERT_EQ(S_OK, _Module.Init(GetTestObjectMap(), GetModuleHandleW(nullptr), &LIBID_TestLib));
}

TEST_F(ComLayer, AggregationRefusedWhereTheClassSaysSo) {
    Outer outer;
    struct Case { const CLSID* clsid; REFIID iid; HRESULT expected; };
    // Two classes refuse an outer object altogether. The third allows it, but only when IUnknown
    // is asked for, because the outer object must first get hold of the inner object's own
    // IUnknown.
    const Case cases[] = {
        {&CLSID_TestSingleton, IID_IUnknown, CLASS_E_NOAGGREGATION},
        {&CLSID_TestNoAgg, IID_IUnknown, CLASS_E_NOAGGREGATION},
        {&CLSID_TestObject, IID_ITestDual, CLASS_E_NOAGGREGATION},  // aggregation asks for IUnknown only
    };
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.expected, Factory(*c.clsid)->CreateInstance(&outer, c.iid, &out));
        EXPECT_EQ(nullptr, out);
    }
    // The refused request must not leave a half-made object behind.
    EXPECT_EQ(0, CTestObject::s_live);
}

TEST_F(ComLayer, AggregatedObjectDelegatesToItsOuter) {
    Outer outer;
    // Fills outer.inner with the inner object's own IUnknown, the one interface that does not pass
    // its calls to the outer object. It is what controls the inner object's life.
    ASSERT_EQ(S_OK, Factory(CLSID_TestObject)->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)));
    ITestDual* dual = nullptr;
    ASSERT_EQ(S_OK, outer.inner->QueryInterface(IID_ITestDual, reinterpret_cast<void**>(&dual)));
    ULONG outerBefore = outer.refs;
    dual->AddRef();
    EXPECT_EQ(outerBefore + 1, outer.refs) << "the inner interface counts on the outer object";
    dual->Release();
    IUnknown* viaInner = nullptr;
    // Asked through an interface of the inner object, the question still goes to the outer one,
    // which answers with itself.
    ASSERT_EQ(S_OK, dual->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaInner)));
    EXPECT_EQ(static_cast<IUnknown*>(&outer), viaInner) << "identity is the outer object";
    viaInner->Release();
    // Gives back the reference that QueryInterface added. It was counted on the outer object, so
    // it does not destroy the inner one.
    dual->Release();
    // This release acts on the inner object itself and destroys it.
    outer.inner->Release();
    EXPECT_EQ(0, CTestObject::s_live);
}

TEST_F(ComLayer, FailedSingletonCreationIsRememberedAndNotRetried) {
    LONG before = CTestFailing::s_attempts;
    // The first request tries to create the object and fails; the next two must return the same
    // error without another attempt, so the counter rises by 1.
    for (int i = 0; i < 3; ++i) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(E_ACCESSDENIED, Factory(CLSID_TestFailing)->CreateInstance(nullptr, IID_IUnknown, &out));
        EXPECT_EQ(nullptr, out);
    }
    EXPECT_EQ(before + 1, CTestFailing::s_attempts);
}

TEST_F(ComLayer, DispatchByNameThroughTheModulesTypeLibrary) {
    CComPtr<IDispatch> disp;
    ASSERT_EQ(S_OK, Factory(CLSID_TestObject)->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&disp)));
    UINT count = 0;
    EXPECT_EQ(S_OK, disp->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);

    struct Case { const wchar_t* name; HRESULT hr; DISPID id; };
    const Case cases[] = {
        {L"Add", S_OK, 1},
        {L"Name", S_OK, 2},
        {L"add", S_OK, 1},   // not in the case-sensitive cache; the type information resolves it
        {L"NAME", S_OK, 2},
        {L"Missing", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        // A value that none of the names has, so a call that reports success without setting the
        // id is noticed. The id is compared only for names that are found.
        DISPID id = 12345;
        EXPECT_EQ(c.hr, disp->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(c.id, id);
        }
    }

    // IDispatch takes arguments last first: 40 is the second parameter and 2 the first.
    CComVariant args[2] = {CComVariant(40L), CComVariant(2L)};  // reversed: b, a
    DISPPARAMS params = {args, nullptr, 2, 0};
    CComVariant result;
    ASSERT_EQ(S_OK, disp->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(42, result.lVal);

    CComVariant value(L"renamed");
    // A property put has to name its value argument with DISPID_PROPERTYPUT, hence one named
    // argument among one in all.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS putParams = {&value, &put, 1, 1};
    ASSERT_EQ(S_OK, disp->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &putParams, nullptr, nullptr, nullptr));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    CComVariant got;
    ASSERT_EQ(S_OK, disp->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &got, nullptr, nullptr));
    ASSERT_EQ(VT_BSTR, got.vt);
    EXPECT_STREQ(L"renamed", got.bstrVal);
}

TEST_F(ComLayer, TypeInformationIsReleasedAtTerminationAndLoadsAgain) {
    using Dual = IDispatchImpl<ITestDual, &IID_ITestDual, &LIBID_TestLib>;
    CComPtr<IDispatch> disp;
    ASSERT_EQ(S_OK, Factory(CLSID_TestObject)->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&disp)));
    LPOLESTR name = const_cast<LPOLESTR>(L"Ping");
    DISPID id = 0;
    // The type information is loaded at the latest by this first lookup, so the checks on the
    // static holder have to come after it.
    ASSERT_EQ(S_OK, disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    EXPECT_NE(nullptr, Dual::_tih.m_pInfo);
    EXPECT_GE(Dual::_tih.m_nCount, 4) << "one cache entry per function description";
    // The object has to be gone before the module is terminated.
    disp.Release();

    _Module.Term();
    // The holder is static and outlives the module's run, so Term has to empty it for a later
    // start to load afresh.
    EXPECT_EQ(nullptr, Dual::_tih.m_pInfo);
    EXPECT_EQ(nullptr, Dual::_tih.m_pMap);
    ASSERT_EQ(S_OK, _Module.Init(GetTestObjectMap(), GetModuleHandleW(nullptr), &LIBID_TestLib));

    ASSERT_EQ(S_OK, Factory(CLSID_TestObject)->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&disp)));
    id = 0;
    EXPECT_EQ(S_OK, disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    // The lookup works again after the restart and gives the same id for Ping.
    EXPECT_EQ(3, id);
}

TEST_F(ComLayer, EventsReachSinksAndASinkMayLeaveInsideItsCall) {
    CComPtr<ITestDual> obj;
    ASSERT_EQ(S_OK, Factory(CLSID_TestObject)->CreateInstance(nullptr, IID_ITestDual, reinterpret_cast<void**>(&obj)));
    CTestSink first, second;
    ASSERT_EQ(S_OK, first.DispEventAdvise(obj));
    ASSERT_EQ(S_OK, second.DispEventAdvise(obj));
    // Makes the first sink unadvise itself from within its event call, so the list of connections
    // changes while the source is still going through it.
    first.unadviseInside = true;

    CComBSTR text(L"hello");
    EXPECT_EQ(S_OK, obj->Ping(7, text));
    EXPECT_EQ(S_OK, obj->Ping(8, text));

    // The first sink hears event 7 and no more, while the second hears both; it must not be
    // skipped because the one before it left.
    ASSERT_EQ(1u, first.pings.size());
    EXPECT_EQ(7, first.pings[0].first);
    EXPECT_EQ(L"hello", first.pings[0].second);
    ASSERT_EQ(2u, second.pings.size());
    EXPECT_EQ(8, second.pings[1].first);
    // The second sink is still connected and undoes its advise by hand; the first has already done
    // so.
    EXPECT_EQ(S_OK, second.DispEventUnadvise());
}

TEST_F(ComLayer, ConnectionPointRefusesUnknownInterfacesAndWrongSinks) {
    CComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(S_OK, Factory(CLSID_TestObject)->CreateInstance(nullptr, IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)));
    CComPtr<IConnectionPoint> cp;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, cpc->FindConnectionPoint(IID_ITestDual, &cp));
    ASSERT_EQ(S_OK, cpc->FindConnectionPoint(DIID__ITestEvents, &cp));
    IID iid = IID_NULL;
    EXPECT_EQ(S_OK, cp->GetConnectionInterface(&iid));
    EXPECT_TRUE(IsEqualIID(iid, DIID__ITestEvents));

    // An object that does not offer the event interface, so the connection point has to refuse it
    // as a sink.
    CComPtr<IUnknown> notASink;
    ASSERT_EQ(S_OK, Factory(CLSID_TestNoAgg)->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&notASink)));
    // Starts at 99, so the check for 0 proves that a refused advise clears the cookie.
    DWORD cookie = 99;
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, cp->Advise(notASink, &cookie));
    EXPECT_EQ(0u, cookie);
    // A cookie that was not handed out is reported as an error and not ignored.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, cp->Unadvise(12345));
}

TEST_F(ComLayer, ClassInfoNamesTheCoclassAndItsSource) {
    CComPtr<IProvideClassInfo2> pci;
    ASSERT_EQ(S_OK, Factory(CLSID_TestObject)->CreateInstance(nullptr, IID_IProvideClassInfo2, reinterpret_cast<void**>(&pci)));
    GUID g = GUID_NULL;
    EXPECT_EQ(S_OK, pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &g));
    // A client learns from this id which interface its sink has to offer for the default events.
    EXPECT_TRUE(IsEqualGUID(g, DIID__ITestEvents));
    EXPECT_EQ(E_INVALIDARG, pci->GetGUID(12345, &g));
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, pci->GetClassInfo(&info));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_EQ(TKIND_COCLASS, attr->typekind);
    EXPECT_TRUE(IsEqualGUID(attr->guid, CLSID_TestObject));
    // The attributes belong to the type information, so they are given back to it and not freed by
    // the caller.
    info->ReleaseTypeAttr(attr);
}

}  // namespace
