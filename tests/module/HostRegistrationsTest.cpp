// The owners of what a window registers with the host: each registration is undone exactly
// once, by hand or when its owner goes; a moved-from owner and a failed registration undo
// nothing.
#include <windows.h>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "host/ISkinManagerObserver.h"
#include "module/HostRegistrations.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/SkinManagerStandin.h"

namespace {

using namespace host_standins;

// A message manager that counts the calls it gets.
class CountingMsgManager final : public NoTypeInfoDispatch<IMsgManager> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IMsgManager)))
            return E_NOINTERFACE;
        *out = static_cast<IMsgManager*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long left = --refs;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    // A refusal returns before anything is counted, so adds holds accepted filters only, and last
    // keeps the one accepted before.
    HRESULT STDMETHODCALLTYPE AddMsgFilter(IMsgFilter* filter) override {
        if (FAILED(addResult)) return addResult;
        ++adds;
        last = filter;
        return addResult;
    }
    // Only the last accepted filter is remembered, which is enough because each table row uses a
    // single filter for all its registrations.
    HRESULT STDMETHODCALLTYPE RemoveMsgFilter(IMsgFilter* filter) override {
        ++removes;
        EXPECT_EQ(last, filter);
        return S_OK;
    }
    // The count starts at 1 for the creator, which is why SetUp takes the object with Attach; a
    // plain assignment would add a second reference and the object would not be deleted.
    long refs = 1;
    HRESULT addResult = S_OK;
    int adds = 0, removes = 0;
    IMsgFilter* last = nullptr;
};

// Lives on the stack: its references are not counted.
class StackFilter : public IMsgFilter, public ISkinManagerObserver {
public:
    // Both bases derive from IUnknown and have their own addresses in the object, so each
    // interface needs its own cast. IUnknown is answered with the IMsgFilter base, which gives the
    // object one identity to compare.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IMsgFilter)))
            *out = static_cast<IMsgFilter*>(this);
        else if (IsEqualIID(iid, __uuidof(ISkinManagerObserver)))
            *out = static_cast<ISkinManagerObserver*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    // Fixed non-zero counts: nothing deletes the object through them, so it must outlive the
    // registrations made with it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE PreTranslateMessage(MSG*, VARIANT_BOOL* consumed) override {
        if (consumed) *consumed = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSkinChanged(ISkin*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSkinLayout() override { return S_OK; }
};

class HostRegistrations : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        messages.Attach(new CountingMsgManager());
        ASSERT_EQ(S_OK, RegisterStandin(kMsgManagerServiceName, static_cast<IMsgManager*>(messages.p)));
    }
    void TearDown() override {
        messages.Release();
        HostFixture::TearDown();
    }
    CComPtr<CountingMsgManager> messages;
};

struct FilterCase {
    const char* name;
    HRESULT addResult;                                                   // what the manager answers
    std::function<void(HostMsgFilterRegistration&, IMsgFilter*)> run;  // ends with the owner alive
    int adds, removesWhileAlive;  // removes counted before the owner goes
    int removesAtEnd;             // after it went
};

// Each row runs against a live owner in an inner scope. The counters are read once before the
// scope ends and once after, which tells removals done by hand or by a move from those done by the
// destructor.
TEST_F(HostRegistrations, AMessageFilterIsRemovedOnceWhicheverWayItsOwnerLetsGo) {
    const FilterCase cases[] = {
        {"owner destroyed", S_OK,
         [](HostMsgFilterRegistration& owner, IMsgFilter* f) {
             EXPECT_EQ(S_OK, owner.Register(kMsgManagerServiceName, f));
             EXPECT_TRUE(owner.IsRegistered());
         },
         1, 0, 1},
        {"reset by hand, again, then destroyed", S_OK,
         [](HostMsgFilterRegistration& owner, IMsgFilter* f) {
             owner.Register(kMsgManagerServiceName, f);
             owner.Reset();
             EXPECT_FALSE(owner.IsRegistered());
             owner.Reset();
         },
         1, 1, 1},
        {"moved out: only the new owner removes it", S_OK,
         [](HostMsgFilterRegistration& owner, IMsgFilter* f) {
             // first is destroyed when the lambda returns, before the counters are read, so a
             // removal by the moved-from owner would show as 1 where the row expects 0.
             HostMsgFilterRegistration first;
             first.Register(kMsgManagerServiceName, f);
             owner = std::move(first);
             EXPECT_FALSE(first.IsRegistered());
             first.Reset();
         },
         1, 0, 1},
        {"moved over a registered owner: its filter goes first", S_OK,
         [](HostMsgFilterRegistration& owner, IMsgFilter* f) {
             owner.Register(kMsgManagerServiceName, f);
             HostMsgFilterRegistration second;
             second.Register(kMsgManagerServiceName, f);
             // The assignment undoes the owner's own registration, the one removal counted while
             // it lives. second is left empty and removes nothing, and the owner's destructor
             // makes the second removal.
             owner = std::move(second);
         },
         2, 1, 2},
        {"registered again: the first registration is undone", S_OK,
         [](HostMsgFilterRegistration& owner, IMsgFilter* f) {
             owner.Register(kMsgManagerServiceName, f);
             // Two adds and one removal are counted when this returns; the last removal comes from
             // the destructor.
             owner.Register(kMsgManagerServiceName, f);
         },
         2, 1, 2},
        {"refused by the manager: nothing to remove", E_OUTOFMEMORY,
         [](HostMsgFilterRegistration& owner, IMsgFilter* f) {
             EXPECT_EQ(E_OUTOFMEMORY, owner.Register(kMsgManagerServiceName, f));
             EXPECT_FALSE(owner.IsRegistered());
         },
         0, 0, 0},
        {"no such service: nothing to remove", S_OK,
         [](HostMsgFilterRegistration& owner, IMsgFilter* f) {
             EXPECT_TRUE(FAILED(owner.Register(L"noSuchManager", f)));
             // The manager would count a null filter too, so zero adds shows that the null did not
             // reach it.
             EXPECT_TRUE(FAILED(owner.Register(kMsgManagerServiceName, nullptr)));
             EXPECT_FALSE(owner.IsRegistered());
         },
         0, 0, 0},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the owner's scope, because the owner's destructor still hands this
        // pointer to RemoveMsgFilter.
        StackFilter filter;
        messages->adds = messages->removes = 0;
        messages->addResult = c.addResult;
        {
            HostMsgFilterRegistration owner;
            c.run(owner, &filter);
            EXPECT_EQ(c.adds, messages->adds);
            EXPECT_EQ(c.removesWhileAlive, messages->removes);
        }
        EXPECT_EQ(c.removesAtEnd, messages->removes);
    }
}

TEST_F(HostRegistrations, ASkinObserverIsRemovedByItsCookieWhenItsOwnerGoes) {
    ASSERT_EQ(S_OK, RegisterSkinManager(nullptr));
    StackFilter observer;
    {
        SkinObserverRegistration owner;
        ASSERT_EQ(S_OK, owner.Register(static_cast<ISkinManagerObserver*>(&observer)));
        EXPECT_EQ(1u, SkinObserverCount());
        // moved is destroyed first and takes the observer off; the emptied owner follows and must
        // do nothing. The count of 1 on both sides of the move shows that moving neither adds nor
        // removes.
        SkinObserverRegistration moved(std::move(owner));
        EXPECT_EQ(1u, SkinObserverCount());
    }
    EXPECT_EQ(0u, SkinObserverCount());
}

// Only the object that holds the contract is taken off it: a later registration over ours
// stays when our owner goes.
TEST_F(HostRegistrations, AServiceIsUnregisteredOnlyWhileItIsStillTheOneRegistered) {
    constexpr wchar_t kContract[] = HOST_CONTRACT(L"registrationsTest;1");
    StackFilter ours, theirs;
    CComPtr<IHostServiceManager> services;
    services.Attach(GetServiceManager());
    ASSERT_TRUE(services);
    // object stays null when the contract has no object, so the lambda then returns null.
    auto registered = [&]() -> IUnknown* {
        CComPtr<IUnknown> object;
        services->GetRegisteredObject(kContract, 0, &object);
        return object.p;  // the stack objects' identities; no reference is kept
    };
    {
        HostServiceRegistration owner;
        ASSERT_EQ(S_OK, owner.Register(kContract, static_cast<IMsgFilter*>(&ours)));
        // The cast goes through IMsgFilter because a direct one to IUnknown is ambiguous with two
        // such bases; QueryInterface answers the same base.
        EXPECT_EQ(static_cast<IUnknown*>(static_cast<IMsgFilter*>(&ours)), registered());
    }
    EXPECT_EQ(nullptr, registered());
    {
        HostServiceRegistration owner;
        ASSERT_EQ(S_OK, owner.Register(kContract, static_cast<IMsgFilter*>(&ours)));
        // This replaces ours while owner still counts itself as registered, so owner has to
        // compare the registered object before it unregisters.
        ASSERT_EQ(S_OK, RegisterStandin(kContract, static_cast<IMsgFilter*>(&theirs)));
    }
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IMsgFilter*>(&theirs)), registered());
    // theirs lives on this stack frame, so the contract must be cleared before the function
    // returns.
    UnregisterStandin(kContract);
}

}  // namespace
