#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ContractId.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComObject.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListHost.h"
#include "playlist/PlayListTypes.h"
#include "playlist/PlayListWnd.h"
#include "standins/common/RefCounted.h"
#include "standins/host/HostStandins.h"
#include "standins/host/PassportStandin.h"
#include "standins/ubex/Ubex.h"
#include "tamrel.h"
#include "tests/support/TestSupport.h"

namespace {

using host_standins::CPassportStandin;

// The host's observer service, recording who asked for which topic, in order.
class RecordingObserverService : public host_standins::RefCounted<IHostObserverService> {
public:
    // The topic is copied, as the caller's string need not outlive the call. The observer is a
    // bare pointer without a reference, so recording a call cannot keep the host alive.
    struct Call { bool add; std::string topic; IObserver* observer; };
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
        calls.push_back({true, topic, observer});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveObserver(const char* topic, IObserver* observer) override {
        calls.push_back({false, topic, observer});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyObservers(IUnknown*, const char*, const wchar_t*) override { return S_OK; }
    // Calls of the other kind are skipped and the order is kept, so comparing the result with
    // AllTopics checks order and repeats as well as content.
    std::vector<std::string> Topics(bool add) const {
        std::vector<std::string> out;
        for (const Call& c : calls) if (c.add == add) out.push_back(c.topic);
        return out;
    }
    std::vector<Call> calls;
};

// A passport that answers the VIP question with any raw value.
class RawVipPassport : public CPassportStandin {
public:
    // The raw value is passed on without being turned into VARIANT_TRUE or VARIANT_FALSE, which
    // lets a test feed the host odd values such as -2.
    HRESULT STDMETHODCALLTYPE IsVip(VARIANT_BOOL* vip) override {
        if (!vip) return E_POINTER;
        *vip = raw;
        return S_OK;
    }
    VARIANT_BOOL raw = VARIANT_FALSE;
};

// A passport whose events cannot be listened to.
class DeafPassport : public CPassportStandin {
public:
    // The cookie is zeroed and the call fails, which drives the host's construction down its
    // failure path.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown*, DWORD* cookie) override {
        if (cookie) *cookie = 0;
        return CONNECT_E_ADVISELIMIT;
    }
};

// A window whose holder sees whether it was deleted behind its back.
class HeldWindow : public CPlayListWnd {
public:
    ~HeldWindow() override {
        if (m_deleted) *m_deleted = true;
    }
    // A new object with one reference for the caller.
    static HeldWindow* Make(bool* deleted) {
        // Null is returned when creation fails. The flag is attached after creation has succeeded,
        // so an object lost on the way does not set it.
        CComObject<HeldWindow>* object = nullptr;
        if (FAILED(CComObject<HeldWindow>::CreateInstance(&object))) return nullptr;
        object->AddRef();
        object->m_deleted = deleted;
        return object;
    }

private:
    bool* m_deleted = nullptr;
};

// The expected order is that of the host's own topic array, so a topic added there is expected
// here without a change to the tests.
std::vector<std::string> AllTopics() { return std::vector<std::string>(std::begin(kPlayListHostTopics), std::end(kPlayListHostTopics)); }

class PlayListHostTest : public ::testing::Test {
protected:
    // The object manager has to run before a service can be registered, and the observer service
    // has to be there before a test creates its host.
    void SetUp() override {
        ASSERT_EQ(S_OK, UbexStartup());
        // Attach takes over the reference the new object starts with. Plain assignment would add a
        // second one and leak the object.
        m_observers.Attach(new RecordingObserverService());
        ASSERT_EQ(S_OK, host_standins::RegisterStandin(kObserverServiceContract, m_observers.p));
    }
    void TearDown() override {
        m_observers.Release();
        UbexShutdown();
    }
    // The passport must be installed before Create, since the host looks it up during
    // construction. The pointer returned lets the test change the login state later. The check is
    // non-fatal because a fatal one cannot be used in a function that returns a value.
    template <class Passport>
    CComPtr<Passport> Install() {
        CComPtr<Passport> passport;
        passport.Attach(new Passport());
        EXPECT_EQ(S_OK, host_standins::RegisterStandin(kPassportContract, static_cast<IPassport*>(passport.p)));
        return passport;
    }
    // A host of this test's own, as the singleton factory makes it; its registration under the
    // contract holds a reference, which the host's service manager drops when it shuts down.
    HRESULT Create(IPlayListHost** host) {
        *host = nullptr;
        // A failed construction skips the interface query, so its code reaches the caller
        // unchanged and the out pointer stays null. The refused-advise test relies on both.
        CComObjectCached<CPlayListHost>* object = nullptr;
        HRESULT hr = CComObjectCached<CPlayListHost>::CreateInstance(&object);
        if (SUCCEEDED(hr)) hr = object->QueryInterface(IID_IPlayListHost, reinterpret_cast<void**>(host));
        return hr;
    }
    // The cast is unchecked. It holds for hosts made by Create, which are CPlayListHost objects
    // underneath.
    static CPlayListHost* Object(IPlayListHost* host) { return static_cast<CPlayListHost*>(host); }
    // What the service manager does with its services when it goes.
    static void DropRegistration() { UnregisterHostService(kPlayListHostContract); }

    CComPtr<RecordingObserverService> m_observers;
};

TEST(PlayListHostMaps, FilterAndSortTypes) {
    struct FilterCase { long filter, listType; };
    // Filters 0 to 3 each name a list. Values on either side, such as -1 and 4, give -1 and not a
    // default list.
    const FilterCase filters[] = {
        {0, LISTTYPE_RECENT}, {1, LISTTYPE_FAVORITES}, {2, LISTTYPE_LOCALFILES}, {3, LISTTYPE_LIVETV},
        {4, -1}, {-1, -1}, {5, -1},
    };
    for (const FilterCase& c : filters) EXPECT_EQ(c.listType, PlayListFilterToListType(c.filter)) << c.filter;
    struct SortCase { long sortType, mode; };
    // Sort types 0 and 1 keep their number and 2 to 5 move up by two, so 3 becomes mode 5.
    // Whatever lies outside that range falls back to mode 0.
    const SortCase sorts[] = {{0, 0}, {1, 1}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 0}, {9, 0}, {-1, 0}};
    for (const SortCase& c : sorts) EXPECT_EQ(c.mode, PlayListSortTypeToMode(c.sortType)) << c.sortType;
}

TEST_F(PlayListHostTest, DlnaIsOnUnlessTheSettingIsExactlyOne) {
    const wchar_t* key = L"Software\\Tesavo\\Config\\DLNA";
    CComPtr<IPlayListHost> host;
    ASSERT_EQ(S_OK, Create(&host));
    struct Case { bool present; DWORD value; long expected; };
    // A missing value, 0 and 2 all leave DLNA on; a stored 1 alone turns it off. The value is
    // named for disabling, so the answer is its opposite.
    const Case cases[] = {{false, 0, 1}, {true, 1, 0}, {true, 0, 1}, {true, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << " " << c.value);
        // Removing the value first makes the "not present" case real and keeps one round's setting
        // out of the next.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"DisableDMR");
        if (c.present) {
            HKEY k = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
            RegSetValueExW(k, L"DisableDMR", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.value), sizeof(c.value));
            RegCloseKey(k);
        }
        // The start value is neither 0 nor 1, so a method that returned S_OK without writing would
        // be noticed.
        long value = -5;
        EXPECT_EQ(S_OK, host->IsDLNAEnabled(&value)) << "no window is needed";
        EXPECT_EQ(c.expected, value);
    }
    // The test writes to the current user's real registry, so the value is taken out again at the
    // end.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"DisableDMR");
    DropRegistration();
}

TEST_F(PlayListHostTest, TopicsComeAndGoInOneOrderAndTheRegistrationWithThem) {
    CComPtr<IPlayListHost> host;
    ASSERT_EQ(S_OK, Create(&host));
    EXPECT_EQ(AllTopics(), m_observers->Topics(true));
    EXPECT_TRUE(m_observers->Topics(false).empty());
    CComPtr<IUnknown> registered;
    // Both sides are asked for IID_IUnknown, since pointers to other interfaces of one object may
    // differ.
    ASSERT_EQ(S_OK, GetHostService(kPlayListHostContract, IID_IUnknown, reinterpret_cast<void**>(&registered)));
    CComPtr<IUnknown> identity;
    host->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity.p, registered.p);
    // Both references must go now, or the release of host further down would not be the last one
    // and the host would live on.
    registered.Release();
    identity.Release();
    EXPECT_EQ(Object(host), CPlayListHost::GetInstance());

    // The registration's reference goes first and the test's second. The host ends with the
    // latter, and its observers are then removed in the same order in which they were added.
    DropRegistration();
    host.Release();
    EXPECT_EQ(AllTopics(), m_observers->Topics(false));
    EXPECT_EQ(nullptr, CPlayListHost::GetInstance());
}

TEST_F(PlayListHostTest, ARefusedAdviseFailsTheConstructionAndUndoesIt) {
    Install<DeafPassport>();
    CComPtr<IPlayListHost> host;
    EXPECT_EQ(CONNECT_E_ADVISELIMIT, Create(&host));
    EXPECT_FALSE(host);
    CComPtr<IUnknown> registered;
    // A failed lookup and a successful one that yields null both count as not registered.
    EXPECT_FALSE(SUCCEEDED(GetHostService(kPlayListHostContract, IID_IUnknown, reinterpret_cast<void**>(&registered))) &&
                 registered)
        << "the registration went with the failed object";
    EXPECT_EQ(nullptr, CPlayListHost::GetInstance());
}

TEST_F(PlayListHostTest, OnlyVariantTrueIsAVipAtConstructionAndAtLogin) {
    struct Case { VARIANT_BOOL raw; bool vip; };
    // VARIANT_TRUE is -1. The values -2 and 1 are non-zero, so a plain truth test would take them
    // for a VIP; the host has to compare with VARIANT_TRUE itself.
    const Case cases[] = {{VARIANT_TRUE, true}, {VARIANT_FALSE, false}, {static_cast<VARIANT_BOOL>(-2), false},
                          {static_cast<VARIANT_BOOL>(1), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        CComPtr<RawVipPassport> passport = Install<RawVipPassport>();
        // The answer and the login state are set before the host exists, because the first check
        // is about what it reads while being constructed.
        passport->raw = c.raw;
        passport->SetLoggedIn(true);
        CComPtr<IPlayListHost> host;
        ASSERT_EQ(S_OK, Create(&host));
        EXPECT_TRUE(Object(host)->IsLoggedIn());
        EXPECT_EQ(c.vip, Object(host)->IsVip()) << "at construction";
        passport->Logout();
        EXPECT_FALSE(Object(host)->IsVip());
        EXPECT_FALSE(Object(host)->IsLoggedIn());
        passport->raw = c.raw;
        passport->Login(L"someone", true);
        passport->raw = c.raw;
        EXPECT_TRUE(Object(host)->IsLoggedIn());
        EXPECT_EQ(c.vip, Object(host)->IsVip()) << "at login";
        // The registration still holds this round's host. Dropping it lets the host go when the
        // round's pointer does, so the next round builds a new one.
        DropRegistration();
    }
}

TEST_F(PlayListHostTest, WithoutAWindowMethodsAnswerAndTouchNothing) {
    CComPtr<IPlayListHost> host;
    ASSERT_EQ(S_OK, Create(&host));
    // The value 42 shows that an out parameter is left alone: the getters answer S_OK without a
    // window and write nothing, so a caller has to set its variable beforehand.
    long value = 42;
    EXPECT_EQ(S_OK, host->GetItemCounts(&value));
    EXPECT_EQ(42, value);
    EXPECT_EQ(S_OK, host->GetSelectItemCount(0, &value));
    EXPECT_EQ(42, value);
    EXPECT_EQ(S_OK, host->GetLoopMode(0, &value));
    EXPECT_EQ(42, value);
    // Playing the next channel is the exception here, as it reports E_FAIL where the other window
    // commands answer S_OK and do nothing.
    EXPECT_EQ(E_FAIL, host->PlayNextChannel(1, nullptr));
    EXPECT_EQ(S_OK, host->FilterList(1));
    EXPECT_EQ(S_OK, host->SortListEx(1, 2));
    EXPECT_EQ(S_OK, host->ClearRecord(1, 0));
    EXPECT_EQ(E_NOTIMPL, host->get_PlayLoopMode(&value));
    // The null check comes before the check for a window, so a null pointer is refused even when
    // there is nothing to count.
    EXPECT_EQ(E_POINTER, host->GetItemCounts(nullptr));
    CComBSTR name;
    EXPECT_EQ(S_OK, host->get_CloudvodRootName(&name));
    EXPECT_EQ(std::wstring(L"\u6765\u81ea" L"PC\u7684\u540c\u6b65"), std::wstring(name.m_str));
    DropRegistration();
}

TEST_F(PlayListHostTest, ReleasingTheHostLeavesTheLinkedWindowToItsHolder) {
    CComPtr<IPlayListHost> host;
    ASSERT_EQ(S_OK, Create(&host));
    // The panel needs a real parent window. This one is never shown and has to outlive both panels
    // made in it.
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    bool deleted = false;
    HeldWindow* wnd = HeldWindow::Make(&deleted);
    ASSERT_TRUE(wnd);
    RECT rect{0, 0, 300, 400};
    ASSERT_TRUE(wnd->CreatePanel(parent, rect));
    // The handle is kept apart from the object, because the object outlives its first window and
    // later makes another.
    const HWND panel = wnd->m_hWnd;
    ASSERT_EQ(wnd, Object(host)->GetWindow());

    DropRegistration();
    // This is the host's last reference. Its end destroys the panel's window and clears the link
    // on the window's side, but leaves the object's reference count to the holder.
    host.Release();
    EXPECT_FALSE(deleted) << "the window object belongs to its holder";
    EXPECT_FALSE(IsWindow(panel)) << "its window went with the host";
    EXPECT_EQ(nullptr, wnd->GetHost());
    // Still whole for its holder: it makes its window again and goes as usual.
    ASSERT_TRUE(wnd->CreatePanel(parent, rect));
    EXPECT_TRUE(wnd->GetReportCtrl() != nullptr);
    // The test's reference, taken in Make, was the last one left, so the flag changes here and not
    // earlier.
    wnd->Release();
    EXPECT_TRUE(deleted);
    DestroyWindow(parent);
}

// The host's own way in: the library loaded by the object manager, the component created by its
// contract, one object for every request, reachable by the same contract as a service, and
// described by the type library the host's script reads.
TEST_F(PlayListHostTest, TheLibraryServesOneHostByItsContractAndTypeLibrary) {
    // The other tests build the host class directly. Here it comes out of the library, so its
    // factory and registration are exercised as well.
    ASSERT_EQ(S_OK, UbexLoadComponentLibrary(L"tamrel.dll"));
    CComPtr<IPlayListHost> first, second;
    ASSERT_EQ(S_OK, CreateHostInstance(kPlayListHostContract, IID_IPlayListHost, reinterpret_cast<void**>(&first)));
    ASSERT_EQ(S_OK, CreateHostInstance(kPlayListHostContract, IID_IPlayListHost, reinterpret_cast<void**>(&second)));
    EXPECT_EQ(first.p, second.p) << "one object per process";
    CComPtr<IPlayListHost> service;
    ASSERT_EQ(S_OK, GetHostService(kPlayListHostContract, &service));
    EXPECT_EQ(first.p, service.p);

    // By name and dispatch id, as a script calls it.
    CComQIPtr<IDispatch> dispatch(first);
    ASSERT_TRUE(dispatch);
    // GetIDsOfNames takes a pointer to non-const text although it does not change the name, hence
    // the cast.
    LPOLESTR name = const_cast<LPOLESTR>(L"IsDLNAEnabled");
    DISPID id = 0;
    ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
    DISPPARAMS none{};
    CComVariant result;
    // The method's out parameter is its return value in the type library, so a script call passes
    // no arguments and gets a VT_I4 back.
    ASSERT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
    EXPECT_EQ(VT_I4, result.vt);

    // The type library keeps every method at the slot the host calls.
    CComQIPtr<IProvideClassInfo2> info(first);
    ASSERT_TRUE(info);
    CComPtr<ITypeInfo> coclass;
    ASSERT_EQ(S_OK, info->GetClassInfo(&coclass));
    BSTR className = nullptr;
    ASSERT_EQ(S_OK, coclass->GetDocumentation(MEMBERID_NIL, &className, nullptr, nullptr, nullptr));
    EXPECT_STREQ(L"PlayListHost", className);
    SysFreeString(className);
    CComPtr<ITypeInfo> iface;
    ASSERT_EQ(S_OK, dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &iface));
    CComPtr<ITypeInfo> vtable;
    HREFTYPE ref = 0;
    // For a dual interface the type information may describe the dispatch side. Index -1 asks for
    // its vtable side, which carries the real slots; if there is none, the first description is
    // used as it is.
    if (SUCCEEDED(iface->GetRefTypeOfImplType(-1, &ref))) iface->GetRefTypeInfo(ref, &vtable);
    ITypeInfo* described = vtable ? vtable.p : iface.p;
    struct Slot { const wchar_t* name; INVOKEKIND kind; int slot; };
    // Slots 0 to 6 belong to IUnknown (three) and IDispatch (four), so the interface's own methods
    // start at 7. A property has one slot for reading and another for writing under the same name,
    // which is why the kind is part of the match.
    const Slot slots[] = {
        {L"OnSyncEvent", INVOKE_FUNC, 7}, {L"playingChannel", INVOKE_FUNC, 8}, {L"GetItemCounts", INVOKE_FUNC, 9},
        {L"UploadDAC", INVOKE_FUNC, 10}, {L"HandleMenuCmd", INVOKE_FUNC, 11}, {L"playingLocalChannel", INVOKE_FUNC, 12},
        {L"PlayLoopMode", INVOKE_PROPERTYGET, 13}, {L"PlayLoopMode", INVOKE_PROPERTYPUT, 14},
        {L"PlayNextChannel", INVOKE_FUNC, 15}, {L"CurrentListType", INVOKE_PROPERTYGET, 16},
        {L"CurrentListType", INVOKE_PROPERTYPUT, 17}, {L"ClearRecord", INVOKE_FUNC, 18},
        {L"GetSelectItemCount", INVOKE_FUNC, 19}, {L"FilterList", INVOKE_FUNC, 20}, {L"OpenFolder", INVOKE_FUNC, 21},
        {L"PutLoopMode", INVOKE_FUNC, 22}, {L"GetLoopMode", INVOKE_FUNC, 23}, {L"IsDLNAEnabled", INVOKE_FUNC, 24},
        {L"EnableDLNA", INVOKE_FUNC, 25}, {L"AddLocalistToDMS", INVOKE_FUNC, 26}, {L"SortList", INVOKE_FUNC, 27},
        {L"SetLookAroundUpdateNum", INVOKE_FUNC, 28}, {L"playingChannelEx", INVOKE_FUNC, 29},
        {L"GetFirstReportItemPath", INVOKE_FUNC, 30}, {L"QrcodePath", INVOKE_PROPERTYGET, 31},
        {L"SortListEx", INVOKE_FUNC, 32}, {L"ForceFilterList", INVOKE_FUNC, 33},
        {L"CloudvodRootName", INVOKE_PROPERTYGET, 34}, {L"playingCloudChannel", INVOKE_FUNC, 35},
    };
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, described->GetTypeAttr(&attr));
    // The count is copied out because the attributes are freed on the next line.
    const int functions = attr->cFuncs;
    described->ReleaseTypeAttr(attr);
    int matched = 0;
    for (int i = 0; i < functions; ++i) {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(S_OK, described->GetFuncDesc(i, &f));
        BSTR fname = nullptr;
        UINT got = 0;
        described->GetNames(f->memid, &fname, 1, &got);
        for (const Slot& s : slots) {
            if (fname && wcscmp(fname, s.name) == 0 && f->invkind == s.kind) {
                // oVft is an offset in bytes, so it is divided by the size of a pointer: with
                // 8-byte pointers, offset 72 is slot 9, GetItemCounts.
                EXPECT_EQ(s.slot, f->oVft / static_cast<int>(sizeof(void*))) << s.name;
                ++matched;
            }
        }
        SysFreeString(fname);
        described->ReleaseFuncDesc(f);
    }
    // The loop above says nothing about a name that is missing from the library. Comparing the
    // count with the table's 29 entries catches that, while extra methods in the library do not
    // fail the test.
    EXPECT_EQ(static_cast<int>(sizeof(slots) / sizeof(slots[0])), matched) << "every method is described";
}

TEST_F(PlayListHostTest, AWindowLinksItselfAndUnlinksWhenItGoesFirst) {
    CComPtr<IPlayListHost> host;
    ASSERT_EQ(S_OK, Create(&host));
    CPlayListWnd* wnd = CPlayListWnd::CreateObject();
    ASSERT_TRUE(wnd);
    // The test never hands the window to the host; creating the object is enough to link the two,
    // provided the host already exists.
    EXPECT_EQ(wnd, Object(host)->GetWindow());
    // This is the window's last reference, so it goes while the host lives, the reverse of the
    // test in which the host goes first.
    wnd->Release();
    EXPECT_EQ(nullptr, Object(host)->GetWindow()) << "a host outliving its window keeps no pointer to it";
    DropRegistration();
}

}  // namespace
