// The advise owner: one advise, undone once, by hand or when the owner goes.
#include <windows.h>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "module/Module.h"
#include "platform/AdviseCookie.h"
#include "platform/ComBSTR.h"
#include "tests/support/StackDispatch.h"

namespace {

using platform::AdviseCookie;

// Counts the events that reach it; lives on the test's stack.
class CountingSink : public testing_support::StackDispatch<IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Passes on the id of the event interface, because a connection point asks the sink for
        // that interface when it is advised.
        return QueryFor(iid, DIID__ITestEvents, out);
    }
    // Does not look at the event's id or arguments: any call counts as one event.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        ++events;
        return S_OK;
    }
    int events = 0;
};

// Reads the count from what Release returns after a matching AddRef, so the object ends with as
// many references as before.
ULONG RefCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

class AdviseOwner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, _Module.Init(GetTestObjectMap(), GetModuleHandleW(nullptr), &LIBID_TestLib));
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, _Module.GetClassObject(CLSID_TestObject, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_ITestDual, reinterpret_cast<void**>(&source)));
        // Taken while source is the test's own reference and nothing is advised; the cases compare
        // against this number to find a reference left behind.
        baseRefs = RefCount(source);
    }
    void TearDown() override {
        // The object has to go before the module that made it is terminated.
        source.Release();
        _Module.Term();
    }
    // Ping makes the source fire one event to the sinks that are advised at that moment.
    void Fire() { source->Ping(1, CComBSTR(L"x")); }

    CComPtr<ITestDual> source;
    ULONG baseRefs = 0;
};

// Each case advises and lets go in its own way; afterwards the sinks must hear nothing and the
// source must hold no reference it did not hold before.
struct LetGoCase {
    const char* name;
    int heardBeforeEnd;  // events the first sink hears from one event fired inside the case
    // Gets the owner, the sink and a way to fire. The owner still exists when this returns and is
    // destroyed right after, so a case may leave its advise in place.
    std::function<void(AdviseCookie&, CountingSink&, const std::function<void()>&)> run;
};

TEST_F(AdviseOwner, EveryWayOfLettingGoUndoesTheAdviseOnceAndReleasesTheSource) {
    const LetGoCase cases[] = {
        {"owner destroyed", 1,
         [this](AdviseCookie& owner, CountingSink& sink, const std::function<void()>& fire) {
             EXPECT_EQ(S_OK, owner.Advise(source, DIID__ITestEvents, &sink));
             // While advised, the owner keeps the source alive with a reference of its own.
             EXPECT_GT(RefCount(source), baseRefs);
             fire();
         }},
        {"unadvised by hand, then twice more and destroyed", 1,
         [this](AdviseCookie& owner, CountingSink& sink, const std::function<void()>& fire) {
             EXPECT_EQ(S_OK, owner.Advise(source, DIID__ITestEvents, &sink));
             fire();
             EXPECT_EQ(S_OK, owner.Unadvise());
             EXPECT_FALSE(owner.IsAdvised());
             EXPECT_EQ(S_FALSE, owner.Unadvise());
             fire();
         }},
        {"moved out: the moved-from owner undoes nothing, the new one undoes it", 2,
         [this](AdviseCookie& owner, CountingSink& sink, const std::function<void()>& fire) {
             {
                 AdviseCookie first;
                 EXPECT_EQ(S_OK, first.Advise(source, DIID__ITestEvents, &sink));
                 // The advise passes to the outer owner. The end of first's scope must then leave
                 // it alone, which the event fired after the block proves.
                 owner = std::move(first);
                 EXPECT_FALSE(first.IsAdvised());
                 EXPECT_EQ(S_FALSE, first.Unadvise());
             }
             fire();
             // taken ends with this lambda, so the advise is undone there and not by the outer
             // owner, which is empty by then. The sink hears one event before this move and one
             // after it.
             AdviseCookie taken(std::move(owner));
             fire();
         }},
        {"moved over an advised owner: its advise is undone", 1,
         [this](AdviseCookie& owner, CountingSink& sink, const std::function<void()>& fire) {
             EXPECT_EQ(S_OK, owner.Advise(source, DIID__ITestEvents, &sink));
             fire();
             // Assigning an empty owner has to undo the advise already held; otherwise the event
             // fired below would raise the count to 2.
             owner = AdviseCookie();
             EXPECT_FALSE(owner.IsAdvised());
             fire();
         }},
        {"a second advise while one is held does nothing", 1,
         [this](AdviseCookie& owner, CountingSink& sink, const std::function<void()>& fire) {
             EXPECT_EQ(S_OK, owner.Advise(source, DIID__ITestEvents, &sink));
             const DWORD cookie = owner.Cookie();
             // The second call reports S_FALSE and keeps the cookie. If it connected again, the
             // sink would hear the single event twice.
             EXPECT_EQ(S_FALSE, owner.Advise(source, DIID__ITestEvents, &sink));
             EXPECT_EQ(cookie, owner.Cookie());
             fire();
         }},
        {"a failed advise holds nothing", 0,
         [this](AdviseCookie& owner, CountingSink& sink, const std::function<void()>& fire) {
             // ITestDual is an interface of the source but not one of its event interfaces, so
             // there is no connection point for it.
             EXPECT_EQ(CONNECT_E_NOCONNECTION, owner.Advise(source, IID_ITestDual, &sink));
             EXPECT_FALSE(owner.IsAdvised());
             EXPECT_EQ(baseRefs, RefCount(source));
             EXPECT_EQ(E_POINTER, owner.Advise(nullptr, DIID__ITestEvents, &sink));
             fire();
         }},
    };
    for (const LetGoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block, so the sink outlives the owner and can still be asked
        // after the owner has let go.
        CountingSink sink;
        {
            AdviseCookie owner;
            c.run(owner, sink, [this] { Fire(); });
        }
        EXPECT_EQ(c.heardBeforeEnd, sink.events);
        // Fired after the owner has gone: an advise left behind would raise the count.
        Fire();
        EXPECT_EQ(c.heardBeforeEnd, sink.events);
        EXPECT_EQ(baseRefs, RefCount(source));
    }
}

// An event sink that goes while still advised takes its advise along: the source no longer
// calls into freed memory.
TEST_F(AdviseOwner, AnEventSinkGoneWhileAdvisedIsNoLongerCalled) {
    {
        // The sink is destroyed at the end of this block without being unadvised by hand; its own
        // destruction has to do that.
        CTestSink sink;
        ASSERT_EQ(S_OK, sink.DispEventAdvise(source));
        Fire();
        EXPECT_EQ(1u, sink.pings.size());
    }
    EXPECT_EQ(baseRefs, RefCount(source));
    Fire();
}

}  // namespace
