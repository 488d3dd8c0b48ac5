/*
 * Builds a script object whose members write each call as a line of text into a shared state, then
 * registers it under the page's name. The member functions and the caller share ownership of that
 * state, so it outlasts whichever of them goes first.
 */
#include "standins/host/SidePanelPageStandin.h"

#include <oleauto.h>

#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {

// One argument as text: numbers in decimal, texts as they are.
std::wstring ArgText(const VARIANT& v) {
    VARIANT text;
    VariantInit(&text);
    // The question mark stays when the argument has no text form, so the call is still recorded.
    std::wstring out = L"?";
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&v), 0, VT_BSTR))) {
        out.assign(text.bstrVal ? text.bstrVal : L"", SysStringLen(text.bstrVal));
    }
    VariantClear(&text);
    return out;
}

}  // namespace

CComPtr<CScriptObjectStandin> InstallSidePanelPage(std::shared_ptr<SidePanelPageState>* state) {
    CComPtr<CScriptObjectStandin> page = MakeScriptObject();
    auto shared = std::make_shared<SidePanelPageState>();
    if (!page) return nullptr;
    // Each member records its call with its arguments in call order.
    auto recorder = [shared](const std::wstring& name) {
        return [shared, name](DISPPARAMS* params, VARIANT*) -> HRESULT {
            std::wstring line = name;
            // rgvarg holds the last argument first, so counting down restores call order: for
            // ShowCloudVodTip(-1, "a"), rgvarg[1] is read before rgvarg[0] and the line is
            // "ShowCloudVodTip -1 a".
            for (UINT i = params ? params->cArgs : 0; i > 0; --i) line += L" " + ArgText(params->rgvarg[i - 1]);
            shared->calls.push_back(line);
            return S_OK;
        };
    };
    for (const wchar_t* name : {L"HideLogTip", L"ForceSwitchList", L"ShowCloudLoading", L"CheckShowEmptyPage",
                                L"HideCloudVodTip", L"ShowRecoverImport", L"ShowCloudVodTip", L"NotifyLogin"}) {
        page->AddMember(name, recorder(name));
    }
    page->AddMember(L"SetLocalToCloudList", [shared](DISPPARAMS* params, VARIANT*) -> HRESULT {
        if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT on;
        VariantInit(&on);
        if (FAILED(VariantChangeType(&on, &params->rgvarg[0], 0, VT_I4))) return DISP_E_TYPEMISMATCH;
        // A script true arrives as VARIANT_TRUE and converts to -1, so any nonzero number switches
        // it on and the line keeps the number itself.
        shared->localToCloud = on.lVal != 0;
        shared->calls.push_back(L"SetLocalToCloudList " + std::to_wstring(on.lVal));
        return S_OK;
    });
    page->AddMember(L"localToCloudList", [shared](DISPPARAMS*, VARIANT* result) -> HRESULT {
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = shared->localToCloud ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    });
    // Registration comes before the state is handed out, so on failure the caller's pointer is
    // left as it was.
    if (FAILED(RegisterStandin(kSidePanelPageName, static_cast<IDispatch*>(page.p)))) return nullptr;
    if (state) *state = shared;
    return page;
}

}  // namespace host_standins
