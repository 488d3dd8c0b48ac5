// Calls into the host's main window by member name, and the script texts sent to it.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/ScriptCall.h"

namespace {

using namespace host_standins;

// Tests call through m_dispatch, the pointer GetMainWindow returns, and read what arrived from
// m_window.
class MainWindow : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        m_window = InstallMainWindow();
        ASSERT_TRUE(m_window);
        ASSERT_EQ(S_OK, GetMainWindow(&m_dispatch));
    }
    void TearDown() override {
        // Both references go before the base class shuts the host down.
        m_dispatch.Release();
        m_window.Release();
        HostFixture::TearDown();
    }
    CComPtr<CMainWindowStandin> m_window;
    CComPtr<IDispatch> m_dispatch;  // as the library finds it
};

TEST_F(MainWindow, UnknownMemberIsSkipped) {
    CComVariant arg(L"x");
    CComVariant result;
    // The name lookup fails before any invoke, so nothing is recorded and result stays untouched.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, InvokeScriptMember(m_dispatch, L"noSuchMember", DISPATCH_METHOD, &arg, 1, &result));
    EXPECT_TRUE(m_window->Calls().empty());
    EXPECT_EQ(VT_EMPTY, result.vt);
}

TEST_F(MainWindow, ArgumentsArriveInCallOrder) {
    m_window->SetDialogResult(L"downloadTipDlg.xml", 1);
    // IDispatch::Invoke expects arguments last to first. Callers list them in reading order, so
    // the helper has to reverse them; ArgText(0) must be the file name again.
    CComVariant args[] = {CComVariant(L"downloadTipDlg.xml"), CComVariant(L"替换已有的任务？")};
    CComVariant result;
    ASSERT_EQ(S_OK, InvokeScriptMember(m_dispatch, kScriptShowModalDialog, DISPATCH_METHOD, args, 2, &result));
    // The fallback -1 differs from both dialog answers, 1 and 0, so a result that cannot be read
    // as a number would show.
    EXPECT_EQ(1, ScriptResultToLong(result, -1));
    ASSERT_EQ(1u, m_window->Calls().size());
    const MainWindowCall& call = m_window->Calls()[0];
    EXPECT_EQ(L"showModalDialog", call.member);
    EXPECT_EQ(L"downloadTipDlg.xml", call.ArgText(0));
    EXPECT_EQ(L"替换已有的任务？", call.ArgText(1));
    EXPECT_EQ(static_cast<LCID>(LOCALE_USER_DEFAULT), call.lcid);
    EXPECT_EQ(0u, call.namedArgs);

    CComVariant tip[] = {CComVariant(L"timingshutdown.xml")};
    ASSERT_EQ(S_OK, InvokeScriptMember(m_dispatch, kScriptShowModalDialog, DISPATCH_METHOD, tip, 1, &result));
    EXPECT_EQ(0, ScriptResultToLong(result, -1));  // not configured: the dialog answers 0
}

TEST_F(MainWindow, VipFlowAndStartDownloadWindowState) {
    CComVariant args[] = {CComVariant(L"VipPrivilegeFlow.xml"), CComVariant(L"signin2.xml"), CComVariant(L"p=1")};
    // Each pass adds one VasVip call and the list is not cleared, hence the two calls counted
    // after the loop.
    for (bool granted : {false, true}) {
        m_window->SetVipGranted(granted);
        CComVariant result;
        ASSERT_EQ(S_OK, InvokeScriptMember(m_dispatch, kScriptVasVip, DISPATCH_METHOD, args, 3, &result));
        EXPECT_EQ(VT_BOOL, result.vt);
        EXPECT_EQ(granted ? VARIANT_TRUE : VARIANT_FALSE, result.boolVal);
        m_window->SetStartDownloadWndShown(granted);
        CComVariant shown;
        ASSERT_EQ(S_OK, InvokeScriptMember(m_dispatch, kScriptShowStartDownloadWnd, DISPATCH_PROPERTYGET, nullptr, 0,
                                           &shown));
        EXPECT_EQ(granted ? VARIANT_TRUE : VARIANT_FALSE, shown.boolVal);
    }
    EXPECT_EQ(2u, m_window->CallsOf(L"VasVip").size());
    EXPECT_EQ(L"signin2.xml", m_window->CallsOf(L"VasVip")[0]->ArgText(1));
}

// The fallback is for values that cannot be converted, such as abc. An empty variant converts to 0
// and so does not give -1.
TEST(ScriptResult, ReadAsLong) {
    CComVariant text(L"1");
    CComVariant number(2L);
    CComVariant words(L"abc");
    CComVariant empty;
    EXPECT_EQ(1, ScriptResultToLong(text, -1));
    EXPECT_EQ(2, ScriptResultToLong(number, -1));
    EXPECT_EQ(-1, ScriptResultToLong(words, -1));
    EXPECT_EQ(0, ScriptResultToLong(empty, -1));
}

// The path goes into a string literal inside the script, so quotes, backslashes and line
// terminators, including U+2028 and U+2029, must be escaped. In the third path an unescaped quote
// would close the literal and add a window.close call; one parsed openEx call with four arguments
// shows that it stayed text.
TEST_F(MainWindow, QrcodePathArrivesIntact) {
    const wchar_t* paths[] = {
        L"C:\\Users\\me\\AppData\\Local\\Temp\\qr.png",
        L"C:\\下载\\it's here\\qr.png",
        L"C:\\a\\'});window.close('x\\qr.png",
        L"C:\\quote\"and\\\\double\\qr.png",
        L"C:\\line\nbreak\x2028sep\\qr.png",
        L"C:\\para\x2029graph\r\n\\qr.png",
    };
    // 0x1234 is 4660, the decimal owner value expected in the options.
    const HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    for (const wchar_t* path : paths) {
        SCOPED_TRACE(testing::Message() << path);
        // The window keeps its calls between paths, so without this the count of 1 would hold only
        // for the first.
        m_window->ClearCalls();
        CComVariant result;
        ASSERT_EQ(S_OK, ExecMainWindowScript(MakeQrcodeDownloadScript(owner, path).c_str(), &result));
        ASSERT_EQ(1u, m_window->Calls().size());
        const MainWindowCall& call = m_window->Calls()[0];
        ASSERT_TRUE(call.scriptParsed) << call.ArgText(0);
        EXPECT_EQ(L"openEx", call.script.function);
        ASSERT_EQ(4u, call.script.args.size());
        EXPECT_EQ(L"QrcodeDownloadWnd.xml", call.script.args[0].text);
        EXPECT_EQ(L"hidden=1;toolwindow=1;owner=4660", call.script.args[2].text);
        const ScriptValue* got = call.script.args[3].Member(L"path");
        ASSERT_NE(nullptr, got);
        EXPECT_EQ(path, got->text);

        // The popup the script opened answers its window handle.
        ASSERT_EQ(VT_DISPATCH, result.vt);
        // The handle travels as a long. Windows keeps handles to 32 significant bits, so widening
        // it through INT_PTR gives back a usable one.
        CComVariant hwnd;
        ASSERT_EQ(S_OK, InvokeScriptMember(result.pdispVal, L"hwnd", DISPATCH_PROPERTYGET, nullptr, 0, &hwnd));
        EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(static_cast<INT_PTR>(ScriptResultToLong(hwnd, 0)))));
    }
}

// The stand-in reads string literals as the host's script engine does, so a script the
// library sends with a raw line break in a literal fails there as it would in the host.
TEST(StandinScriptParser, LineTerminatorsEndALiteralWithAnError) {
    // A doubled backslash leaves an escape for the parser to read, while \x2028 puts the character
    // itself into the script. The text is split after \x2028 and \x2029 where b or c follows,
    // because C++ would take these letters as further hex digits.
    struct Case {
        const wchar_t* script;
        bool parses;
        const wchar_t* text;  // the first argument's text when it parses
    } cases[] = {
        {L"window.f('a\\u2028b\\x41')", true, L"a\x2028" L"bA"},
        {L"window.f('a\nb')", false, nullptr},
        {L"window.f('a\rb')", false, nullptr},
        {L"window.f('a\x2028" L"b')", false, nullptr},
        {L"window.f(\"a\x2029" L"b\")", false, nullptr},
        {L"window.f('a\\\r\nb\\\x2029" L"c')", true, L"abc"},  // escaped: a line continuation
        {L"window.f('a\\u20')", false, nullptr},
        {L"window.f('open", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.script);
        ScriptCall call;
        ASSERT_EQ(c.parses, ParseScriptCall(c.script, &call));
        if (!c.parses) continue;
        ASSERT_EQ(1u, call.args.size());
        EXPECT_EQ(c.text, call.args[0].text);
    }
}

TEST_F(MainWindow, SecondInterfaceOpensWindows) {
    CComPtr<IMainWindowEx> ex;
    ASSERT_EQ(S_OK, m_dispatch->QueryInterface(__uuidof(IMainWindowEx), reinterpret_cast<void**>(&ex)));
    bool shown = false;
    // OpenWindow reaches the same dialog handlers as the script calls, looked up by file name. The
    // handler sees the options as argument 2, so shown proves that it ran and got them unchanged.
    m_window->SetDialogHandler(L"BatchDownload.xml", [&](const MainWindowCall& call) {
        shown = call.ArgText(2) == L"center=1;modal=1";
        return 0L;
    });
    CComBSTR file(L"BatchDownload.xml"), text(L""), options(L"center=1;modal=1");
    CComPtr<IDispatch> popup;
    EXPECT_EQ(S_OK, ex->OpenWindow(file, text, options, &popup));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(popup);
    ASSERT_EQ(1u, m_window->CallsOf(L"OpenWindow").size());
    EXPECT_EQ(L"BatchDownload.xml", m_window->CallsOf(L"OpenWindow")[0]->ArgText(0));
}

}  // namespace
