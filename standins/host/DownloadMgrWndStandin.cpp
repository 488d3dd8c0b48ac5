/*
 * Registers a script object that takes the place of a dialog window: its member showModalDialog
 * turns both arguments into text, appends them to a list, runs the test's hook and answers a
 * configured number. The answer, the hook and the list are function-level statics, so the windows
 * registered here share them and they last until a test changes them.
 */
#include "standins/host/DownloadMgrWndStandin.h"

#include "host/IHostServiceManager.h"
#include "standins/host/ScriptObjectStandin.h"
#include "standins/ubex/Ubex.h"

namespace host_standins {
namespace {

long& Answer() {
    static long answer = 0;
    return answer;
}

std::function<void(const ShownDialog&)>& WhileOpen() {
    static std::function<void(const ShownDialog&)> whileOpen;
    return whileOpen;
}

// A number is given as text too, so a VT_I4 of 5 becomes "5"; a value that cannot be converted
// gives an empty text.
std::wstring ArgText(const VARIANT& v) {
    VARIANT s;
    VariantInit(&s);
    std::wstring text;
    if (SUCCEEDED(VariantChangeType(&s, const_cast<VARIANT*>(&v), 0, VT_BSTR)) && s.bstrVal)
        text.assign(s.bstrVal, SysStringLen(s.bstrVal));
    VariantClear(&s);
    return text;
}

// "showModalDialog(file, arguments)": recorded, shown to the test's hook, answered with the set answer.
HRESULT ShowModalDialog(DISPPARAMS* params, VARIANT* result) {
    if (!params || params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
    // Arguments arrive last first.
    const ShownDialog shown = {ArgText(params->rgvarg[1]), ArgText(params->rgvarg[0])};
    DownloadMgrWndDialogs().push_back(shown);
    if (WhileOpen()) {
        // A copy: the call may set another one, or none.
        const auto whileOpen = WhileOpen();
        whileOpen(shown);
    }
    // The answer is read after the hook has run, so a hook that sets it decides this very call.
    if (result) {
        result->vt = VT_I4;
        result->lVal = Answer();
    }
    return S_OK;
}

}  // namespace

HRESULT RegisterDownloadMgrWnd(const wchar_t* name) {
    IHostServiceManager* sm = nullptr;
    HRESULT hr = UbexGetServiceManager(&sm);
    // A success code without a manager counts as a failure too.
    if (FAILED(hr) || !sm) return FAILED(hr) ? hr : E_FAIL;
    CComPtr<CScriptObjectStandin> wnd = MakeScriptObject();
    if (!wnd) {
        sm->Release();
        return E_OUTOFMEMORY;
    }
    wnd->AddMember(L"showModalDialog", &ShowModalDialog);
    BSTR contract = SysAllocString(name);
    hr = sm->RegisterService(contract, static_cast<IDispatch*>(wnd.p));
    SysFreeString(contract);
    sm->Release();
    return hr;
}

void SetDownloadMgrWndAnswer(long answer) { Answer() = answer; }

void SetDownloadMgrWndWhileOpen(std::function<void(const ShownDialog&)> whileOpen) { WhileOpen() = std::move(whileOpen); }

std::vector<ShownDialog>& DownloadMgrWndDialogs() {
    static std::vector<ShownDialog> dialogs;
    return dialogs;
}

}  // namespace host_standins
