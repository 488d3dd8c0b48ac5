// The window layer: the window-to-object link under a subclass on top, the handled flag
// around nested dispatch, reflection, the exception barrier, superclassed system controls,
// dialogs from the module's resources, and what happens when an object or module goes first.
#include <windows.h>
#include <commctrl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "module/Module.h"
#include "platform/Barrier.h"
#include "platform/DialogImpl.h"
#include "platform/GdiScope.h"
#include "platform/WindowImpl.h"
#include "testsupport/MessageRecorder.h"
#include "tests/support/TraceLines.h"

using testing_support::TestParentWindow;
using testing_support::TraceLines;

namespace {

constexpr UINT kMsgPing = WM_APP + 1;     // answered 42
constexpr UINT kMsgOuter = WM_APP + 2;    // sends kMsgInner from its handler, answers 7
constexpr UINT kMsgInner = WM_APP + 3;    // its handler asks for the default processing too
constexpr UINT kMsgThrow = WM_APP + 4;    // its handler throws what wParam says
constexpr UINT kMsgDestroy = WM_APP + 5;  // its handler destroys its own window
constexpr UINT kThrowRuntimeError = 1, kThrowBadAlloc = 2;
constexpr UINT kNotifyPing = 0x7001;      // a notification code the child answers itself
constexpr UINT kNotifyOther = 0x7002;     // one it has no entry for

// The system hands out the number at run time, so it cannot be a compile-time constant such as a
// case label. The static keeps the first answer for later calls.
UINT RuntimeMessage() {
    static const UINT id = RegisterWindowMessageW(L"TamrelTestRuntimeMessage");
    return id;
}

// Each handler returns its own distinctive number, so a test can tell from SendMessageW's result
// which code answered. The public fields record what happened besides.
class TestWindow : public CWindowImpl<TestWindow> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelTestWindow", CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(TestWindow)
        MESSAGE_HANDLER(kMsgPing, OnPing)
        MESSAGE_HANDLER(kMsgOuter, OnOuter)
        MESSAGE_HANDLER(kMsgInner, OnInner)
        MESSAGE_HANDLER(kMsgThrow, OnThrow)
        MESSAGE_HANDLER(kMsgDestroy, OnDestroyMe)
        MESSAGE_HANDLER(RuntimeMessage(), OnRuntime)
        REFLECTED_NOTIFY_CODE_HANDLER(kNotifyPing, OnReflectedPing)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL&) { ++pings; return 42; }
    // The window belongs to the calling thread, so this send runs the inner handler to its end
    // before the outer one returns. Both dispatches therefore overlap on one object.
    LRESULT OnOuter(UINT, WPARAM, LPARAM, BOOL&) {
        innerAnswer = ::SendMessageW(m_hWnd, kMsgInner, 0, 0);
        return 7;
    }
    LRESULT OnInner(UINT, WPARAM, LPARAM, BOOL& handled) {
        // Gives up the message after running: the 99 must be discarded and the default
        // processing's 0 returned instead.
        handled = FALSE;
        return 99;
    }
    LRESULT OnThrow(UINT, WPARAM wParam, LPARAM, BOOL&) {
        // Values other than kThrowBadAlloc end in the runtime_error below.
        if (wParam == kThrowBadAlloc) throw std::bad_alloc();
        throw std::runtime_error("handler failure");
    }
    LRESULT OnDestroyMe(UINT, WPARAM, LPARAM, BOOL&) {
        ::DestroyWindow(m_hWnd);
        // Read after DestroyWindow has returned but while this handler still runs. A 0 here and a
        // 1 after the send show that OnFinalMessage was held back.
        finalSeenInsideHandler = finals;
        return 5;
    }
    LRESULT OnRuntime(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam) + 1; }
    LRESULT OnReflectedPing(int, NMHDR* header, BOOL&) {
        // Proves that the notification header came through the parent unchanged.
        reflectedFrom = header->hwndFrom;
        return 11;
    }
    void OnFinalMessage(HWND hwnd) override {
        ++finals;
        finalHwnd = hwnd;
    }

    int pings = 0;
    int finals = 0;
    // Starts at -1 so that a handler that never ran cannot pass for one that saw 0 final messages.
    int finalSeenInsideHandler = -1;
    LRESULT innerAnswer = -1;
    HWND finalHwnd = nullptr;
    HWND reflectedFrom = nullptr;
};

// A parent that sends its children's notifications back to them.
class ReflectingParent : public CWindowImpl<ReflectingParent> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelTestReflectingParent", 0, COLOR_WINDOW)
    BEGIN_MSG_MAP(ReflectingParent)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

// The system header control under a class of ours.
class TestHeader : public CWindowImpl<TestHeader> {
public:
    DECLARE_WND_SUPERCLASS(L"TamrelTestHeader", WC_HEADERW)
    BEGIN_MSG_MAP(TestHeader)
        MESSAGE_HANDLER(kMsgPing, OnPing)
    END_MSG_MAP()
    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL&) { return 42; }
    void OnFinalMessage(HWND) override { ++finals; }
    int finals = 0;
};

class TestDialog : public CDialogImpl<TestDialog> {
public:
    // The id of the dialog template, which must exist in the module's resources for Create to
    // succeed.
    enum { IDD = 101 };
    BEGIN_MSG_MAP(TestDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(kMsgPing, OnPing)
    END_MSG_MAP()
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
        initParam = lParam;
        return TRUE;
    }
    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL&) { return 42; }
    void OnFinalMessage(HWND) override { ++finals; }
    LPARAM initParam = 0;
    int finals = 0;
};

// A layer chained on top of a window's procedure with SetWindowLongW(GWL_WNDPROC), the way
// the custom scrollbars install themselves; it takes itself off again at WM_NCDESTROY.
struct OnTop {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == kMsgPing) ++seen;
        // Taken before the call below, so the rest of this message uses one and the same
        // procedure.
        WNDPROC below = previous;
        // Unhooks before passing the message on, so the layer below handles the window's last
        // message with the chain already restored.
        if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(below));
        return CallWindowProcW(below, hwnd, msg, wParam, lParam);
    }
    // The procedure below is kept in a static, so this layer can sit on one window at a time; a
    // second Install would overwrite the first one's way down.
    static void Install(HWND hwnd) {
        previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    // Puts back the saved procedure whatever is on top now, so it is right only while this layer
    // is topmost.
    static void Remove(HWND hwnd) { SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous)); }
    static WNDPROC previous;
    static int seen;
};
WNDPROC OnTop::previous = nullptr;
int OnTop::seen = 0;

// Each test gets a new parent window, which outlives the windows declared in the test body because
// the fixture is destroyed after it.
class WindowLayer : public ::testing::Test {
protected:
    TestParentWindow m_parent{300, 200};
};

TEST_F(WindowLayer, ASubclassOnTopStillReachesTheObjectAndTheWindowDiesCleanly) {
    for (bool removeFirst : {true, false}) {
        SCOPED_TRACE(removeFirst ? "subclass removed before destruction" : "subclass still on top at destruction");
        TestWindow w;
        RECT r = {0, 0, 50, 20};
        HWND hwnd = w.Create(m_parent.hwnd(), &r);
        ASSERT_NE(nullptr, hwnd);
        // The host may keep its own data there; the link must not depend on it.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0x5A5A);
        // The counter is static and would otherwise carry the first round's ping into the second.
        OnTop::seen = 0;
        OnTop::Install(hwnd);
        EXPECT_EQ(42, SendMessageW(hwnd, kMsgPing, 0, 0));
        EXPECT_EQ(1, OnTop::seen);
        if (removeFirst) {
            OnTop::Remove(hwnd);
            EXPECT_EQ(42, SendMessageW(hwnd, kMsgPing, 0, 0));
            EXPECT_EQ(1, OnTop::seen);
        }
        // With early removal the object answers two pings, of which the layer saw one; otherwise
        // there is a single ping, seen by both.
        EXPECT_EQ(removeFirst ? 2 : 1, w.pings);
        EXPECT_EQ(0x5A5A, GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // In the second round the layer is still installed here and takes itself off during
        // WM_NCDESTROY.
        EXPECT_TRUE(DestroyWindow(hwnd));
        EXPECT_EQ(1, w.finals);
        EXPECT_EQ(hwnd, w.finalHwnd);
        EXPECT_EQ(nullptr, w.m_hWnd);
    }
}

TEST_F(WindowLayer, TheHandledFlagOfAMessageSurvivesANestedSendFromItsHandler) {
    TestWindow w;
    ASSERT_NE(nullptr, w.Create(m_parent.hwnd()));
    // The inner handler asks for the default processing: its answer is DefWindowProcW's 0.
    EXPECT_EQ(0, SendMessageW(w, kMsgInner, 0, 0));
    // The outer message keeps its own flag and its handler's answer.
    EXPECT_EQ(7, SendMessageW(w, kMsgOuter, 0, 0));
    EXPECT_EQ(0, w.innerAnswer);
    EXPECT_EQ(nullptr, w.GetCurrentMessage()) << "no message is being dispatched any more";
}

TEST_F(WindowLayer, AMessageIdKnownOnlyAtRunTimeReachesItsHandler) {
    TestWindow w;
    ASSERT_NE(nullptr, w.Create(m_parent.hwnd()));
    // The handler adds 1 to wParam, so 5 gives 6; an unhandled message would give 0.
    EXPECT_EQ(6, SendMessageW(w, RuntimeMessage(), 5, 0));
}

TEST_F(WindowLayer, ANotificationReflectedByTheParentReachesTheChild) {
    ReflectingParent parent;
    RECT r = {0, 0, 200, 100};
    ASSERT_NE(nullptr, parent.Create(m_parent.hwnd(), &r));
    TestWindow child;
    // 77 is the child's control id, repeated in the notification header and in wParam below, as
    // WM_NOTIFY expects.
    ASSERT_NE(nullptr, child.Create(parent, &r, nullptr, 0, 0, 77));
    struct Case {
        UINT code;
        LRESULT answer;       // what the parent's SendMessage returns
        bool childHandlerRan;
    } cases[] = {{kNotifyPing, 11, true}, {kNotifyOther, 0, false}};
    // The test sends WM_NOTIFY to the parent, which returns it to the window in hwndFrom. For
    // kNotifyPing the child's 11 travels back as the parent's result; kNotifyOther falls to the
    // default reflection handler and gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared so that the first case's window handle cannot satisfy the second.
        child.reflectedFrom = nullptr;
        NMHDR header = {child, 77, c.code};
        EXPECT_EQ(c.answer, SendMessageW(parent, WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&header)));
        EXPECT_EQ(c.childHandlerRan ? child.m_hWnd : nullptr, child.reflectedFrom);
    }
}

TEST_F(WindowLayer, AnExceptionInAHandlerIsCaughtAtTheBoundaryAndLogged) {
    TestWindow w;
    ASSERT_NE(nullptr, w.Create(m_parent.hwnd()));
    struct Case {
        UINT kind;
        const wchar_t* what;
    } cases[] = {{kThrowRuntimeError, L"exception hr=0x8000FFFF"}, {kThrowBadAlloc, L"std::bad_alloc hr=0x8007000E"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A collector for each case, so a line logged by the previous exception cannot match.
        TraceLines log;
        // The message gets the default processing's answer.
        EXPECT_EQ(0, SendMessageW(w, kMsgThrow, c.kind, 0));
        // The line names the window layer's dispatch, where the barrier was called, not the barrier.
        EXPECT_TRUE(log.Has({L"WindowImpl.h(", c.what})) << (log.lines().empty() ? L"" : log.lines()[0]).c_str();
        EXPECT_FALSE(log.Has({L"Barrier.h"}));
        // kMsgThrow is WM_APP + 4, and WM_APP is 0x8000, hence 0x8004.
        EXPECT_TRUE(log.Has({L"message 0x8004", L"threw"}));
    }
    EXPECT_EQ(42, SendMessageW(w, kMsgPing, 0, 0)) << "the window goes on working";
}

TEST(Barrier, ComBarrierLogsThePlaceOfItsCaller) {
    TraceLines log;
    // The barrier call must stay on the very next line: the log is expected to name that line, and
    // a line put between them would shift it.
    const int line = __LINE__ + 1;
    HRESULT hr = platform::ComBarrier([]() -> HRESULT { throw std::runtime_error("x"); });
    EXPECT_EQ(E_UNEXPECTED, hr);
    EXPECT_TRUE(log.Has({(L"WindowLayerTest.cpp(" + std::to_wstring(line) + L")").c_str()}));
}

TEST_F(WindowLayer, AWindowDestroyedFromItsOwnHandlerGetsItsFinalMessageAfterTheHandler) {
    TestWindow w;
    HWND hwnd = w.Create(m_parent.hwnd());
    ASSERT_NE(nullptr, hwnd);
    // The handler's 5 still reaches the sender although the window is gone by then.
    EXPECT_EQ(5, SendMessageW(hwnd, kMsgDestroy, 0, 0));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(0, w.finalSeenInsideHandler) << "the final message waits for the running handler";
    EXPECT_EQ(1, w.finals);
    EXPECT_EQ(nullptr, w.m_hWnd);
}

TEST_F(WindowLayer, AnObjectThatGoesBeforeItsWindowTakesTheWindowWithIt) {
    HWND hwnd;
    {
        TestWindow w;
        hwnd = w.Create(m_parent.hwnd());
        ASSERT_NE(nullptr, hwnd);
        // The object's destructor has to destroy the window even when its own procedure is not the
        // topmost one. A window left alive would go on calling into a dead object.
        OnTop::Install(hwnd);
    }
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowLayer, ASuperclassedSystemControlKeepsItsBehaviourAndReachesTheObject) {
    TestHeader header;
    RECT r = {0, 0, 200, 24};
    HWND hwnd = header.Create(m_parent.hwnd(), &r);
    ASSERT_NE(nullptr, hwnd);
    wchar_t text[] = L"Name";
    HDITEMW item = {};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.cxy = 80;
    item.pszText = text;
    // The result is the index of the new item, 0 for the first.
    EXPECT_EQ(0, SendMessageW(hwnd, HDM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(1, SendMessageW(hwnd, HDM_GETITEMCOUNT, 0, 0)) << "the header's own procedure keeps the items";
    EXPECT_EQ(42, SendMessageW(hwnd, kMsgPing, 0, 0));
    WNDCLASSEXW system = {sizeof(system)}, ours = {sizeof(ours)};
    ASSERT_TRUE(GetClassInfoExW(nullptr, WC_HEADERW, &system));
    ASSERT_TRUE(GetClassInfoExW(platform::ModuleInstance(), L"TamrelTestHeader", &ours));
    // The superclass keeps the control's own extra bytes and appends room for one pointer-sized
    // value: 4 bytes more in a 32-bit build, 8 in a 64-bit one.
    EXPECT_EQ(system.cbWndExtra + static_cast<int>(sizeof(LONG_PTR)), ours.cbWndExtra);
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(1, header.finals);
}

TEST_F(WindowLayer, ADialogFromTheModuleTemplateAnswersThroughItsMap) {
    TestDialog dialog;
    // The second argument arrives as the lParam of WM_INITDIALOG, which is sent before Create
    // returns.
    HWND hwnd = dialog.Create(m_parent.hwnd(), 1234);
    ASSERT_NE(nullptr, hwnd);
    EXPECT_EQ(1234, dialog.initParam);
    EXPECT_EQ(42, SendMessageW(hwnd, kMsgPing, 0, 0)) << "answered through DWLP_MSGRESULT";
    EXPECT_EQ(WS_EX_TOOLWINDOW, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(1, dialog.finals);
    EXPECT_EQ(nullptr, dialog.m_hWnd);
}

TEST_F(WindowLayer, WindowClassesAreRegisteredOnceAndUnregisteredWhenTheModuleTerminates) {
    ASSERT_EQ(S_OK, _Module.Init(GetTestObjectMap(), GetModuleHandleW(nullptr), &LIBID_TestLib));
    TestWindow a, b;
    ASSERT_NE(nullptr, a.Create(m_parent.hwnd()));
    ASSERT_NE(nullptr, b.Create(m_parent.hwnd()));
    // Equal atoms mean that both windows share one registered class.
    EXPECT_EQ(GetClassLongPtrW(a, GCW_ATOM), GetClassLongPtrW(b, GCW_ATOM));
    // Both windows must go before Term, because Windows refuses to unregister a class that still
    // has windows.
    a.DestroyWindow();
    b.DestroyWindow();
    WNDCLASSEXW wc = {sizeof(wc)};
    // The class outlives its last window; it is Term that removes it.
    EXPECT_TRUE(GetClassInfoExW(platform::ModuleInstance(), L"TamrelTestWindow", &wc));
    _Module.Term();
    wc.cbSize = sizeof(wc);
    EXPECT_FALSE(GetClassInfoExW(platform::ModuleInstance(), L"TamrelTestWindow", &wc));
    // Creation works again only if the class's registration state was reset too, not just the
    // class removed from the system.
    TestWindow again;
    EXPECT_NE(nullptr, again.Create(m_parent.hwnd())) << "registered anew on the next use";
}

TEST(GdiScopes, AMemoryDcCopiesWhatWasDrawnToItsTargetAtItsPlace) {
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
    ReleaseDC(nullptr, screen);
    {
        // This scope must close before the bitmap is deleted below, since DeleteObject fails on a
        // bitmap still selected into a device context.
        platform::SelectScope select(target, bitmap);
        PatBlt(target, 0, 0, 40, 30, BLACKNESS);
        {
            // The copy to the target happens when this object goes out of scope, so the inner
            // braces decide when the pixels appear.
            CMemoryDC memory(target, RECT{10, 5, 30, 25});
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            RECT inside = {10, 5, 30, 25};  // the target's coordinates
            FillRect(memory, &inside, red);
            DeleteObject(red);
            EXPECT_EQ(RGB(0, 0, 0), GetPixel(target, 15, 10)) << "nothing reaches the target before the copy";
        }
        // A RECT leaves out its right and bottom edges, so {10, 5, 30, 25} covers x 10 to 29 and y
        // 5 to 24. The first two checks take opposite corners inside, the next two the pixels just
        // right and left of it.
        EXPECT_EQ(RGB(255, 0, 0), GetPixel(target, 10, 5));
        EXPECT_EQ(RGB(255, 0, 0), GetPixel(target, 29, 24));
        EXPECT_EQ(RGB(0, 0, 0), GetPixel(target, 30, 24));
        EXPECT_EQ(RGB(0, 0, 0), GetPixel(target, 9, 5));
    }
    DeleteObject(bitmap);
    DeleteDC(target);
}

}  // namespace
