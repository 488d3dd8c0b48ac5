/*
 * Plays the host's main window for scripts and for callers of OpenWindow. GetIDsOfNames turns a
 * name into a dispid, Invoke records the call with its arguments in call order and then checks and
 * answers it, and ExecScript parses a script text and acts on the two functions that open windows.
 * Dialogs from these paths end in RunDialog, which takes the outcome from what the test set up;
 * windows that stay open are script objects made by MakePopup. Recorded calls and shown dialogs
 * pile up until ClearCalls.
 */
#include "standins/host/MainWindowStandin.h"

#include <oleauto.h>
#include <memory>
#include <new>

#include "host/ContractId.h"
#include "standins/host/BatchDialogStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/ScriptObjectStandin.h"

namespace host_standins {
namespace {

constexpr wchar_t kMainWindowContract[] = HOST_CONTRACT(L"ui/mainwindow;1");
constexpr UINT kAddDownloadTaskArgs = 11;
constexpr UINT kVasVipArgs = 3;
constexpr wchar_t kQrcodeDownloadWnd[] = L"QrcodeDownloadWnd.xml";
constexpr long kQrcodeKeepOpen = 2;  // "returnValue" of a popup that wants to stay

struct MemberName {
    const wchar_t* name;
    DISPID id;
};
// GetIDsOfNames looks names up here, and Invoke uses the same table through MemberOf to refuse
// unknown ids. A new member needs a row here and handling in Invoke; with the row alone its calls
// are recorded but answered with DISP_E_MEMBERNOTFOUND.
const MemberName kMembers[] = {
    {kScriptExecScript, CMainWindowStandin::kExecScript},
    {kScriptShowModalDialog, CMainWindowStandin::kShowModalDialog},
    {kScriptAddDownloadTask, CMainWindowStandin::kAddDownloadTask},
    {kScriptVasVip, CMainWindowStandin::kVasVip},
    {kScriptShowStartDownloadWnd, CMainWindowStandin::kShowStartDownloadWnd},
    {L"OnDragDownloadTask", CMainWindowStandin::kOnDragDownloadTask},
    {kScriptDownloadFinishTip, CMainWindowStandin::kDownloadFinishTip},
    {kScriptShowDownloadTask, CMainWindowStandin::kShowDownloadTask},
    {kScriptSize, CMainWindowStandin::kSize},
    {kScriptShowSearchWindow, CMainWindowStandin::kShowSearchWindow},
    {kScriptSetSearchEditInputChange, CMainWindowStandin::kSetSearchEditInputChange},
    {kScriptShowSearchDetail, CMainWindowStandin::kShowSearchDetail},
    {kScriptSkipSearchResult, CMainWindowStandin::kSkipSearchResult},
    {L"infobtnfunc2", CMainWindowStandin::kInfoButton},
    {L"infobtnfuncNoSwitch", CMainWindowStandin::kInfoButtonNoSwitch},
    {L"SetSelectedTabName", CMainWindowStandin::kSetSelectedTabName},
};

// Argument counts of the members that are only recorded (the search box's and the download
// window's).
UINT RecordedMemberArgs(DISPID id) {
    switch (id) {
    case CMainWindowStandin::kShowSearchWindow:
    case CMainWindowStandin::kShowSearchDetail:
    case CMainWindowStandin::kSize:
    case CMainWindowStandin::kSetSelectedTabName: return 1;
    case CMainWindowStandin::kSetSearchEditInputChange:
    case CMainWindowStandin::kSkipSearchResult:
    case CMainWindowStandin::kInfoButton:
    case CMainWindowStandin::kDownloadFinishTip: return 2;
    case CMainWindowStandin::kShowDownloadTask: return 5;
    }
    // This is the count for kInfoButtonNoSwitch, which takes no arguments. Another member added to
    // the recorded ones needs its own case, or a call with arguments is refused.
    return 0;
}

const wchar_t* MemberOf(DISPID id) {
    for (const MemberName& m : kMembers) {
        if (m.id == id) return m.name;
    }
    return nullptr;
}

std::wstring FromBstr(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

void SetLongResult(VARIANT* result, long value) {
    if (!result) return;
    VariantInit(result);
    result->vt = VT_I4;
    result->lVal = value;
}

// A window a script opened: a hidden real window, with the script object's "hwnd" and
// "returnValue".
class CPopupWindow {
public:
    CPopupWindow(const std::wstring& title, CMainWindowStandin* owner)
        : m_keepsOpenUnderMouse(title == kQrcodeDownloadWnd), m_owner(owner) {
        // Created without WS_VISIBLE, so nothing appears on screen, yet scripts get a real handle
        // they can show, move or query.
        m_window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
    }
    ~CPopupWindow() {
        // DestroyWindow works only on the thread that created the window, so the last reference to
        // the popup has to go on that thread.
        if (m_window) DestroyWindow(m_window);
    }
    CPopupWindow(const CPopupWindow&) = delete;
    CPopupWindow& operator=(const CPopupWindow&) = delete;

    HWND Window() const noexcept { return m_window; }
    // The QR-code download window stays while the mouse is over it, as the host's does.
    long ReturnValue() const {
        POINT cursor;
        RECT placed;
        // A hidden window does not count as under the mouse, and the main window's value is
        // answered instead. PtInRect leaves out the right and bottom edges: for a window at 0,0 of
        // size 10 by 10, point 9,9 is inside and 10,10 is not.
        if (m_keepsOpenUnderMouse && m_window && IsWindowVisible(m_window) && GetCursorPos(&cursor) &&
            GetWindowRect(m_window, &placed) && PtInRect(&placed, cursor)) {
            return kQrcodeKeepOpen;
        }
        return m_owner->popupReturnValue();
    }

private:
    HWND m_window = nullptr;                // owned hidden window, null when it could not be made
    bool m_keepsOpenUnderMouse;             // the window is "QrcodeDownloadWnd.xml"
    // A counted reference, so ReturnValue can still ask the main window when its other holders are
    // gone.
    CComPtr<CMainWindowStandin> m_owner;    // the window that opened the popup
};

}  // namespace

// Copies the arguments with VariantCopy, strings included, because each record's destructor clears
// its own: a plain member copy would free the same strings twice.
MainWindowCall::MainWindowCall(const MainWindowCall& other)
    : member(other.member), flags(other.flags), lcid(other.lcid), namedArgs(other.namedArgs),
      scriptParsed(other.scriptParsed), script(other.script) {
    args.resize(other.args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        VariantInit(&args[i]);
        VariantCopy(&args[i], const_cast<VARIANT*>(&other.args[i]));
    }
}

MainWindowCall::~MainWindowCall() {
    for (VARIANT& v : args) VariantClear(&v);
}

// An index past the end and an argument of another type both give an empty text, so a test cannot
// tell them from an empty string argument.
std::wstring MainWindowCall::ArgText(size_t i) const {
    return i < args.size() && args[i].vt == VT_BSTR ? FromBstr(args[i].bstrVal) : std::wstring();
}

HRESULT STDMETHODCALLTYPE CMainWindowStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered through the IDispatch base each time, because COM compares IUnknown
    // pointers to tell whether two interfaces belong to one object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *out = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, __uuidof(IMainWindowEx))) {
        *out = static_cast<IMainWindowEx*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMainWindowStandin::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMainWindowStandin::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CMainWindowStandin::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    for (const MemberName& m : kMembers) {
        // Letter case matters here. names[0] is the member; further names would be its parameters,
        // which are not known, so they stay DISPID_UNKNOWN and the call reports DISP_E_UNKNOWNNAME
        // although ids[0] is filled.
        if (names[0] && wcscmp(names[0], m.name) == 0) {
            ids[0] = m.id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE CMainWindowStandin::Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags,
                                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                                                     UINT* argErr) {
    const wchar_t* member = MemberOf(dispid);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    if (!params) return E_INVALIDARG;
    if (result) VariantInit(result);
    try {
        MainWindowCall call;
        call.member = member;
        call.flags = flags;
        call.lcid = lcid;
        call.namedArgs = params->cNamedArgs;
        call.args.resize(params->cArgs);
        for (UINT i = 0; i < params->cArgs; ++i) {
            VariantInit(&call.args[i]);
            // With three arguments, args[0] comes from rgvarg[2] and args[2] from rgvarg[0].
            VariantCopy(&call.args[i], &params->rgvarg[params->cArgs - 1 - i]);  // last argument first
        }
        // Recorded before the checks, so a test also sees calls that are refused below for named
        // arguments, a wrong count or wrong flags. Unknown ids and null params return earlier and
        // leave no record.
        m_calls.push_back(call);
        // The stored copy is passed on instead of the local one, so the script that ExecScript
        // parses ends up in the record.
        MainWindowCall& recorded = m_calls.back();
        if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;

        // This member is read as a property, so it is handled before the DISPATCH_METHOD test,
        // which a pure property read would fail.
        if (dispid == kShowStartDownloadWnd) {
            if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = m_startDownloadWndShown ? VARIANT_TRUE : VARIANT_FALSE;
            }
            return S_OK;
        }
        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        switch (dispid) {
        case kExecScript:
            if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            if (recorded.args[0].vt != VT_BSTR) {
                if (argErr) *argErr = 0;
                return DISP_E_TYPEMISMATCH;
            }
            return ExecScript(recorded, result, excep);
        case kShowModalDialog:
            if (params->cArgs < 1 || params->cArgs > 3) return DISP_E_BADPARAMCOUNT;
            if (recorded.args[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
            SetLongResult(result, RunDialog(recorded.ArgText(0), recorded));
            return S_OK;
        case kAddDownloadTask:
            if (params->cArgs != kAddDownloadTaskArgs) return DISP_E_BADPARAMCOUNT;
            if (m_addDownloadTaskHandler) m_addDownloadTaskHandler(recorded);
            return S_OK;
        case kOnDragDownloadTask:
            return params->cArgs == 2 ? S_OK : DISP_E_BADPARAMCOUNT;
        case kShowSearchWindow:
        case kSetSearchEditInputChange:
        case kShowSearchDetail:
        case kSkipSearchResult:
        case kInfoButton:
        case kInfoButtonNoSwitch:
        case kDownloadFinishTip:
        case kShowDownloadTask:
        case kSize:
        case kSetSelectedTabName:
            if (params->cArgs != RecordedMemberArgs(dispid)) return DISP_E_BADPARAMCOUNT;
            if (m_memberHandler) {
                const auto handler = m_memberHandler;  // a copy: the handler may set another one
                handler(recorded);
            }
            return S_OK;
        case kVasVip:
            if (params->cArgs != kVasVipArgs) return DISP_E_BADPARAMCOUNT;
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = m_vipGranted ? VARIANT_TRUE : VARIANT_FALSE;
            }
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CMainWindowStandin::ExecScript(MainWindowCall& call, VARIANT* result, EXCEPINFO* excep) {
    call.scriptParsed = ParseScriptCall(call.ArgText(0), &call.script);
    // Both functions take the window's file as first argument, so a missing one, or one that is
    // not a string, is treated like a script that did not parse.
    const bool opensWindow = call.script.function == L"showModalDialog" || call.script.function == L"openEx";
    if (!call.scriptParsed || (opensWindow && (call.script.args.empty() ||
                                               call.script.args[0].kind != ScriptValue::Kind::String))) {
        // The host's script engine reports a script it cannot run as an exception.
        if (excep) {
            *excep = EXCEPINFO();
            excep->scode = E_INVALIDARG;
            excep->bstrDescription = SysAllocString(L"script error");
        }
        return DISP_E_EXCEPTION;
    }
    if (!opensWindow) return S_OK;  // other script runs and gives nothing
    const std::wstring& file = call.script.args[0].text;
    if (call.script.function == L"showModalDialog") {
        SetLongResult(result, RunDialog(file, call));
        return S_OK;
    }
    if (call.script.function == L"openEx") {
        const bool modal = call.script.args.size() > 2 && call.script.args[2].text.find(L"modal=1") != std::wstring::npos;
        // A modal openEx runs the dialog first and drops its outcome: the script still gets a
        // popup object and reads the result from its returnValue.
        if (modal) RunDialog(file, call);
        CComPtr<IDispatch> popup;
        HRESULT hr = MakePopup(file, &popup);
        if (FAILED(hr)) return hr;
        if (result) {
            result->vt = VT_DISPATCH;
            // Detach hands the reference to the caller. When no result is wanted, the popup is
            // released on return and its window goes with it.
            result->pdispVal = popup.Detach();
        }
    }
    return S_OK;
}

HRESULT CMainWindowStandin::MakePopup(const std::wstring& file, IDispatch** popup) {
    *popup = nullptr;
    try {
        CComPtr<CScriptObjectStandin> object = MakeScriptObject();
        if (!object) return E_OUTOFMEMORY;
        // The window goes with the script object, whose members share it.
        const auto window = std::make_shared<CPopupWindow>(file, this);
        object->AddMember(L"hwnd", [window](DISPPARAMS*, VARIANT* result) {
            // Window handles have 32 significant bits on 64-bit Windows too, so a long can carry
            // one; a window that could not be made gives 0.
            SetLongResult(result, static_cast<long>(reinterpret_cast<INT_PTR>(window->Window())));
            return S_OK;
        });
        object->AddMember(L"returnValue", [window](DISPPARAMS*, VARIANT* result) {
            SetLongResult(result, window->ReturnValue());
            return S_OK;
        });
        *popup = static_cast<IDispatch*>(object.Detach());
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE CMainWindowStandin::OpenWindow(BSTR fileName, BSTR text, BSTR options, IDispatch** window) {
    if (window) *window = nullptr;
    try {
        MainWindowCall call;
        call.member = L"OpenWindow";
        for (BSTR arg : {fileName, text, options}) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            // A null argument has length 0 and is recorded as an empty string. The record owns
            // these strings and frees them in its destructor.
            v.bstrVal = SysAllocStringLen(arg, SysStringLen(arg));
            call.args.push_back(v);
        }
        m_calls.push_back(call);
        if (FromBstr(options).find(L"modal=1") != std::wstring::npos) RunDialog(FromBstr(fileName), m_calls.back());
        // A caller that passes no window pointer gets no popup, though a modal dialog has already
        // run by then.
        return window ? MakePopup(FromBstr(fileName), window) : S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

long CMainWindowStandin::RunDialog(const std::wstring& dialog, const MainWindowCall& call) {
    m_dialogsShown.push_back(dialog);
    auto handler = m_dialogHandlers.find(dialog);
    // The first match decides: the test's handler, then the built-in batch dialog, then a result
    // set in advance, then 0. So for kBatchDialogName a handler takes effect, but a set result is
    // not looked at.
    if (handler != m_dialogHandlers.end()) return handler->second(call);
    if (dialog == kBatchDialogName) return RunBatchDialog();
    auto result = m_dialogResults.find(dialog);
    return result != m_dialogResults.end() ? result->second : 0;
}

void CMainWindowStandin::SetDialogResult(const std::wstring& dialog, long result) { m_dialogResults[dialog] = result; }

void CMainWindowStandin::SetDialogHandler(const std::wstring& dialog, DialogHandler handler) {
    m_dialogHandlers[dialog] = std::move(handler);
}

std::vector<const MainWindowCall*> CMainWindowStandin::CallsOf(const std::wstring& member) const {
    std::vector<const MainWindowCall*> out;
    for (const MainWindowCall& call : m_calls) {
        // These are pointers into m_calls, not copies: ClearCalls ends them, so a test has to read
        // them before.
        if (call.member == member) out.push_back(&call);
    }
    return out;
}

void CMainWindowStandin::ClearCalls() {
    // Handlers and results set for dialogs stay in force; just the recordings go.
    m_calls.clear();
    m_dialogsShown.clear();
}

CComPtr<CMainWindowStandin> InstallMainWindow() {
    CComPtr<CMainWindowStandin> window;
    window.Attach(new (std::nothrow) CMainWindowStandin());
    if (!window || FAILED(RegisterStandin(kMainWindowContract, static_cast<IDispatch*>(window.p)))) return nullptr;
    return window;
}

}  // namespace host_standins
