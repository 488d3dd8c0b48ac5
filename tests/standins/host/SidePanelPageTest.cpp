// The side-panel page object keeps the local-to-cloud switch its caller sets and records the
// page calls with their arguments in the order the script receives them.
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standins/host/SidePanelPageStandin.h"
#include "standins/ubex/Ubex.h"

using namespace host_standins;

namespace {

// Calls a page member as late-bound script does: the name is first turned into a DISPID, then
// Invoke runs with the given flags. An unknown name returns its failure before anything is
// invoked. The arguments are copied as plain structs, so the caller still owns any string in them.
HRESULT CallByName(IDispatch* page, const wchar_t* name, WORD flags, std::vector<VARIANT> args, VARIANT* result) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = page->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    // IDispatch takes its arguments last first, so the script's (-1, tip, 0, empty) is passed as
    // empty, 0, tip, -1.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return page->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

VARIANT I2(short v) {
    VARIANT out;
    out.vt = VT_I2;
    out.iVal = v;
    return out;
}

}  // namespace

TEST(SidePanelPage, KeepsTheCloudSwitchAndRecordsCallsInScriptOrder) {
    ASSERT_EQ(S_OK, UbexStartup());
    std::shared_ptr<SidePanelPageState> state;
    CComPtr<CScriptObjectStandin> page = InstallSidePanelPage(&state);
    ASSERT_TRUE(page);
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(S_OK, CallByName(page, L"localToCloudList", DISPATCH_PROPERTYGET, {}, &result));
    EXPECT_EQ(VARIANT_FALSE, result.boolVal);
    // The switch goes in as the VT_I2 number -1, the value of VARIANT_TRUE, and must read back as
    // a VT_BOOL.
    ASSERT_EQ(S_OK, CallByName(page, L"SetLocalToCloudList", DISPATCH_METHOD, {I2(-1)}, nullptr));
    ASSERT_EQ(S_OK, CallByName(page, L"localToCloudList", DISPATCH_PROPERTYGET, {}, &result));
    EXPECT_EQ(VT_BOOL, result.vt);
    EXPECT_EQ(VARIANT_TRUE, result.boolVal);
    VARIANT tip, empty;
    tip.vt = VT_BSTR;
    tip.bstrVal = SysAllocString(L"failed");
    empty.vt = VT_BSTR;
    empty.bstrVal = SysAllocString(L"");
    ASSERT_EQ(S_OK, CallByName(page, L"ShowCloudVodTip", DISPATCH_METHOD, {I2(-1), tip, I2(0), empty}, nullptr));
    VariantClear(&tip);
    VariantClear(&empty);
    EXPECT_EQ((std::vector<std::wstring>{L"SetLocalToCloudList -1", L"ShowCloudVodTip -1 failed 0 "}), state->calls);
    // Released by hand because the smart pointer would otherwise let go only at scope end, after
    // UbexShutdown.
    page.Release();
    UbexShutdown();
}
