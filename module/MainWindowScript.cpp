/*
 * Runs script in the host's main window through IDispatch and helps build script text and read
 * results. ExecMainWindowScript fetches the window, wraps the script in a variant and hands it to
 * InvokeScriptMember, which resolves the member by name on each call. A caller that passes a
 * result variant owns what is returned in it and must clear it.
 */
#include "module/MainWindowScript.h"

#include <cwchar>
#include <vector>

#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComVariant.h"
#include "platform/Result.h"

HRESULT InvokeScriptMember(IDispatch* target, const wchar_t* name, WORD flags, const VARIANT* args, UINT argCount,
                           VARIANT* result) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, target);
    RETURN_HR_IF_NULL(E_INVALIDARG, name);
    // Done before the name lookup, so result is a valid empty variant even if that fails. Earlier
    // contents are overwritten, not freed.
    if (result) VariantInit(result);
    DISPID dispid = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    RETURN_IF_FAILED_EXPECTED(target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid));

    // IDispatch takes the arguments last first; the copies are shallow, the caller owns them.
    std::vector<VARIANT> reversed;
    try {
        reversed.resize(argCount);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // With three arguments, args[0] lands in reversed[2] and args[2] in reversed[0].
    for (UINT i = 0; i < argCount; ++i) reversed[argCount - 1 - i] = args[i];
    DISPPARAMS params = {argCount ? reversed.data() : nullptr, nullptr, argCount, 0};
    // Receives and frees a return value the caller did not ask for.
    CComVariant ignored;
    return target->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result : &ignored, nullptr,
                          nullptr);
}

HRESULT GetMainWindow(IDispatch** window) noexcept {
    return GetHostService(kMainWindowContract, IID_IDispatch, reinterpret_cast<void**>(window));
}

HRESULT ExecMainWindowScript(const wchar_t* script, VARIANT* result) noexcept {
    if (result) VariantInit(result);
    CComPtr<IDispatch> window;
    RETURN_IF_FAILED_EXPECTED(GetMainWindow(&window));
    CComVariant arg(script ? script : L"");
    // The constructor cannot return an error, so a type other than BSTR reveals that copying the
    // script failed.
    if (arg.vt != VT_BSTR) return E_OUTOFMEMORY;
    return InvokeScriptMember(window, kScriptExecScript, DISPATCH_METHOD, &arg, 1, result);
}

long ScriptResultToLong(const VARIANT& value, long fallback) noexcept {
    CComVariant number;
    // Converts into a separate variant, so value stays unchanged despite the cast. The text "12"
    // gives 12, while "abc" gives the fallback.
    if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_I4))) return fallback;
    return number.lVal;
}

// Returns the text with its surrounding single quotes; null gives the empty literal ''.
std::wstring QuoteScriptString(const wchar_t* text) {
    std::wstring out = L"'";
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        const wchar_t c = *p;
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'\'': out += L"\\'"; break;
        case L'"': out += L"\\\""; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default:
            // Other control characters and the two script line terminators as \uXXXX.
            if (c < 0x20 || c == 0x2028 || c == 0x2029) {
                wchar_t escape[8];
                swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += L'\'';
    return out;
}

std::wstring MakeQrcodeDownloadScript(HWND owner, const wchar_t* pngPath) {
    wchar_t head[160];
    swprintf(head, 160, L"window.openEx('QrcodeDownloadWnd.xml','', 'hidden=1;toolwindow=1;owner=%d', {path:",
             static_cast<int>(reinterpret_cast<INT_PTR>(owner)));
    // The path is appended outside the fixed buffer, so its length is not limited by it. Quoting
    // doubles the backslashes; otherwise the script would read the \n in C:\new as a line feed.
    return head + QuoteScriptString(pngPath) + L"});";
}
