// Window objects destroyed and let go of from inside their own handlers (and from inside a
// handler of a window they own): the memory stays until the last handler has returned, the
// code after the call-out learns that its window is gone, and every object goes exactly once.
#include <windows.h>
#include <functional>

#include <gtest/gtest.h>

#include "module/Module.h"
#include "platform/ComObject.h"
#include "platform/WindowImpl.h"
#include "testsupport/MessageRecorder.h"

using testing_support::TestParentWindow;

namespace {

constexpr UINT kMsgCallOut = WM_APP + 20;  // its handler runs the test's call-out
constexpr UINT kMsgNested = WM_APP + 21;   // the same, one dispatch deeper

int g_destroyed = 0;  // window objects of this file deleted so far

// What a handler saw after its call-out; kept outside the object, which may be going.
struct AfterCallOut {
    bool ran = false;
    bool alive = true;       // the guard's answer
    int destroyedSoFar = -1;  // objects deleted by then (0: none went under the handler)
    int finalsSoFar = -1;
};

class LifeWindow : public CWindowImpl<LifeWindow> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelTestLifeWindow", 0, COLOR_WINDOW)
    ~LifeWindow() override {
        ++g_destroyed;
        // As controls do that must not outlive their window: its last messages still reach us.
        if (m_destroyOwnWindow && m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }

    BEGIN_MSG_MAP(LifeWindow)
        MESSAGE_HANDLER(kMsgCallOut, OnCallOut)
        MESSAGE_HANDLER(kMsgNested, OnNested)
    END_MSG_MAP()

    LRESULT OnCallOut(UINT, WPARAM, LPARAM, BOOL&) {
        AfterCallOut* after = m_after;
        AliveGuard alive(*this);
        if (m_callOut) m_callOut();
        after->ran = true;
        after->alive = static_cast<bool>(alive);
        after->destroyedSoFar = g_destroyed;
        after->finalsSoFar = *m_finals;
        return 1;
    }
    LRESULT OnNested(UINT, WPARAM, LPARAM, BOOL&) { return ::SendMessageW(m_hWnd, kMsgCallOut, 0, 0); }
    void OnFinalMessage(HWND) override { ++*m_finals; }

    std::function<void()> m_callOut;  // what the handler calls out to
    AfterCallOut* m_after = nullptr;  // borrowed, the test's record
    int* m_finals = nullptr;          // borrowed, the test's count of final messages
    bool m_destroyOwnWindow = false;  // the destructor destroys the window itself
};

// A window that owns itself (deleted by its final message) and owns a child window by value,
// the way a dialog holds its buttons.
class SelfOwnedParent : public CWindowImpl<SelfOwnedParent> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelTestSelfOwnedParent", 0, COLOR_WINDOW)
    ~SelfOwnedParent() override { ++g_destroyed; }
    BEGIN_MSG_MAP(SelfOwnedParent)
    END_MSG_MAP()
    void OnFinalMessage(HWND) override { delete this; }
    LifeWindow m_child;
};

// A window component as hosts get them: a COM object that is its own window, whose last
// release destroys the window if it still stands.
class LifeComWindow : public IUnknown, public CComObjectRootEx<CComMultiThreadModel>, public CWindowImpl<LifeComWindow> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelTestLifeComWindow", 0, COLOR_WINDOW)
    BEGIN_COM_MAP(LifeComWindow)
        COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()
    BEGIN_MSG_MAP(LifeComWindow)
        MESSAGE_HANDLER(kMsgCallOut, OnCallOut)
    END_MSG_MAP()
    ~LifeComWindow() override { ++g_destroyed; }

    void FinalRelease() noexcept {
        ++*m_finalReleases;
        if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }
    LRESULT OnCallOut(UINT, WPARAM, LPARAM, BOOL&) {
        AfterCallOut* after = m_after;
        int* finalReleases = m_finalReleases;
        AliveGuard alive(*this);
        if (m_callOut) m_callOut();
        after->ran = true;
        after->alive = static_cast<bool>(alive);
        after->destroyedSoFar = g_destroyed;
        after->finalsSoFar = *finalReleases;
        return 1;
    }

    std::function<void()> m_callOut;   // what the handler calls out to (the host's event)
    AfterCallOut* m_after = nullptr;   // borrowed, the test's record
    int* m_finalReleases = nullptr;    // borrowed, the test's count of FinalRelease calls
};

class WindowLife : public ::testing::Test {
protected:
    void SetUp() override { g_destroyed = 0; }
    TestParentWindow m_parent{300, 200};
};

TEST_F(WindowLife, AnObjectLetGoInsideItsOwnHandlerGoesOnlyAfterTheHandlerReturns) {
    struct Case {
        const char* name;
        bool destroyWindow;  // the call-out destroys the window before letting go
        bool letGo;          // the owner lets go of the object there
        UINT message;        // the handler that calls out, directly or one dispatch deeper
        bool aliveAfter;
        int finalsAfter;     // final messages once everything returned
    };
    const Case cases[] = {
        {"destroyed and let go", true, true, kMsgCallOut, false, 1},
        {"let go with its window standing", false, true, kMsgCallOut, false, 0},
        {"destroyed only", true, false, kMsgCallOut, false, 1},
        {"destroyed and let go from a nested handler", true, true, kMsgNested, false, 1},
        {"nothing happens", false, false, kMsgCallOut, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_destroyed = 0;
        int finals = 0;
        AfterCallOut after;
        platform::WindowPtr<LifeWindow> owned(new LifeWindow());
        owned->m_after = &after;
        owned->m_finals = &finals;
        HWND hwnd = owned->Create(m_parent.hwnd());
        ASSERT_NE(nullptr, hwnd);
        owned->m_callOut = [&] {
            if (c.destroyWindow) ::DestroyWindow(hwnd);
            if (c.letGo) owned.reset();
        };
        EXPECT_EQ(1, ::SendMessageW(hwnd, c.message, 0, 0));
        ASSERT_TRUE(after.ran);
        EXPECT_EQ(c.aliveAfter, after.alive);
        EXPECT_EQ(0, after.destroyedSoFar) << "the object went while its handler ran";
        EXPECT_EQ(0, after.finalsSoFar) << "the final message came while a handler ran";
        EXPECT_EQ(c.letGo ? 1 : 0, g_destroyed);
        EXPECT_EQ(c.finalsAfter, finals);
        EXPECT_EQ(c.letGo || c.destroyWindow, !::IsWindow(hwnd)) << "a window outlived its object, or went alone";
        if (owned) {
            EXPECT_EQ(c.destroyWindow ? nullptr : hwnd, owned->m_hWnd);
            owned.reset();
            EXPECT_EQ(1, g_destroyed) << "let go outside every handler: deleted at once";
        }
    }
}

TEST_F(WindowLife, AComObjectLetGoInsideItsOwnHandlerGoesOnlyAfterTheHandlerReturns) {
    struct Case {
        const char* name;
        bool destroyFirst;  // the host destroys the window before letting go
        bool inside;        // the host lets go inside the object's handler, else outside any
    };
    const Case cases[] = {
        {"let go inside its handler, the window standing", false, true},
        {"destroyed and let go inside its handler", true, true},
        {"let go outside every handler", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_destroyed = 0;
        int finalReleases = 0;
        AfterCallOut after;
        const long locksBefore = _Module.GetLockCount();
        CComObject<LifeComWindow>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<LifeComWindow>::CreateInstance(&object));
        object->AddRef();
        object->m_after = &after;
        object->m_finalReleases = &finalReleases;
        HWND hwnd = object->Create(m_parent.hwnd());
        ASSERT_NE(nullptr, hwnd);
        EXPECT_EQ(locksBefore + 1, _Module.GetLockCount());
        int locksInside = -1;
        auto letGo = [&] {
            if (c.destroyFirst) ::DestroyWindow(hwnd);
            object->Release();
            locksInside = _Module.GetLockCount();
        };
        if (c.inside) {
            object->m_callOut = letGo;
            EXPECT_EQ(1, ::SendMessageW(hwnd, kMsgCallOut, 0, 0));
            ASSERT_TRUE(after.ran);
            EXPECT_FALSE(after.alive);
            EXPECT_EQ(0, after.destroyedSoFar) << "the object went while its handler ran";
            EXPECT_EQ(1, after.finalsSoFar) << "its last release did not finish it";
            EXPECT_EQ(locksBefore + 1, locksInside) << "the module was unlocked before the object went";
        } else {
            letGo();
            EXPECT_EQ(locksBefore, locksInside);
        }
        EXPECT_EQ(1, g_destroyed);
        EXPECT_EQ(1, finalReleases) << "FinalRelease runs once";
        EXPECT_FALSE(::IsWindow(hwnd)) << "the window outlived its object";
        EXPECT_EQ(locksBefore, _Module.GetLockCount());
    }
}

TEST_F(WindowLife, AnObjectWhoseDestructorDestroysItsWindowIsDeletedOnce) {
    for (bool insideHandler : {false, true}) {
        SCOPED_TRACE(insideHandler ? "let go inside its handler" : "let go outside every handler");
        g_destroyed = 0;
        int finals = 0;
        AfterCallOut after;
        platform::WindowPtr<LifeWindow> owned(new LifeWindow());
        owned->m_after = &after;
        owned->m_finals = &finals;
        owned->m_destroyOwnWindow = true;
        HWND hwnd = owned->Create(m_parent.hwnd());
        ASSERT_NE(nullptr, hwnd);
        if (insideHandler) {
            owned->m_callOut = [&] { owned.reset(); };
            ::SendMessageW(hwnd, kMsgCallOut, 0, 0);
            EXPECT_EQ(0, after.destroyedSoFar);
        } else {
            owned.reset();
        }
        EXPECT_EQ(1, g_destroyed);
        EXPECT_FALSE(::IsWindow(hwnd));
    }
}

TEST_F(WindowLife, AParentThatOwnsItselfGoesAfterTheHandlerOfItsOwnChildReturns) {
    // The parent's final message runs when its own dispatch of WM_NCDESTROY ends, which is
    // still inside the child's handler: the child, a part of the parent, must outlive it.
    int finals = 0;
    AfterCallOut after;
    auto* parent = new SelfOwnedParent();
    HWND parentHwnd = parent->Create(m_parent.hwnd());
    ASSERT_NE(nullptr, parentHwnd);
    LifeWindow& child = parent->m_child;
    child.m_after = &after;
    child.m_finals = &finals;
    HWND childHwnd = child.Create(parentHwnd);
    ASSERT_NE(nullptr, childHwnd);
    child.m_callOut = [&] { ::DestroyWindow(parentHwnd); };
    EXPECT_EQ(1, ::SendMessageW(childHwnd, kMsgCallOut, 0, 0));
    ASSERT_TRUE(after.ran);
    EXPECT_FALSE(after.alive);
    EXPECT_EQ(0, after.destroyedSoFar);
    EXPECT_EQ(2, g_destroyed) << "the parent and its child, once each";
    EXPECT_EQ(1, finals);
}

TEST_F(WindowLife, AGuardOutsideAnyHandlerHoldsTheObjectUntilItEnds) {
    // A COM method that opens a dialog runs outside every dispatch of the window.
    int finals = 0;
    AfterCallOut unused;
    platform::WindowPtr<LifeWindow> owned(new LifeWindow());
    owned->m_after = &unused;
    owned->m_finals = &finals;
    HWND hwnd = owned->Create(m_parent.hwnd());
    ASSERT_NE(nullptr, hwnd);
    LifeWindow* object = owned.get();
    bool aliveBefore = false, aliveAfter = true;
    int destroyedInside = -1;
    {
        LifeWindow::AliveGuard alive(*object);
        aliveBefore = static_cast<bool>(alive);
        ::DestroyWindow(hwnd);
        owned.reset();
        aliveAfter = static_cast<bool>(alive);
        destroyedInside = g_destroyed;
    }
    EXPECT_TRUE(aliveBefore);
    EXPECT_FALSE(aliveAfter);
    EXPECT_EQ(0, destroyedInside);
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ(1, finals);
}

TEST_F(WindowLife, AnObjectDeletedWhileItsFinalMessageWaitsIsForgottenByTheQueue) {
    // An object on the stack of a test, destroyed inside a handler of another window and then
    // gone before that handler returns: the owed final message must not reach freed memory.
    int finals = 0;
    AfterCallOut after;
    LifeWindow outer;
    outer.m_after = &after;
    outer.m_finals = &finals;
    ASSERT_NE(nullptr, outer.Create(m_parent.hwnd()));
    int innerFinals = 0;
    outer.m_callOut = [&] {
        LifeWindow inner;
        inner.m_finals = &innerFinals;
        HWND hwnd = inner.Create(m_parent.hwnd());
        ::DestroyWindow(hwnd);
    };
    EXPECT_EQ(1, ::SendMessageW(outer, kMsgCallOut, 0, 0));
    EXPECT_TRUE(after.alive);
    EXPECT_EQ(0, innerFinals) << "its final message was owed when it went";
    EXPECT_EQ(1, g_destroyed);
}

}  // namespace
