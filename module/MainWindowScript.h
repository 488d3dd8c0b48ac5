#pragma once
// Calls into the host's main window ("ui/mainwindow;1"): script members by name through
// IDispatch, and the script texts the library hands to "execScript".
#include <windows.h>
#include <oaidl.h>
#include <string>

#include "host/ContractId.h"
#include "host/IMainWindowEx.h"

constexpr wchar_t kMainWindowContract[] = HOST_CONTRACT(L"ui/mainwindow;1");

// Asks target for the dispatch id of name, then invokes it with flags (DISPATCH_METHOD or
// DISPATCH_PROPERTYGET), the user-default locale and no named arguments. args are in call
// order. A name the target does not know gives DISP_E_UNKNOWNNAME and no call is made.
HRESULT InvokeScriptMember(IDispatch* target, const wchar_t* name, WORD flags, const VARIANT* args, UINT argCount,
                           VARIANT* result) noexcept;

// The main window as IDispatch, or a failure when the host has none.
HRESULT GetMainWindow(IDispatch** window) noexcept;

// Runs script through the main window's "execScript" and waits for it.
HRESULT ExecMainWindowScript(const wchar_t* script, VARIANT* result) noexcept;

// A script result read as a long (a number or a numeric string); fallback otherwise.
long ScriptResultToLong(const VARIANT& value, long fallback) noexcept;

// text as a single-quoted script string literal: quotes, backslashes, line breaks and other
// control characters are escaped, so the text arrives unchanged and cannot end the literal.
std::wstring QuoteScriptString(const wchar_t* text);

// The script that opens the QR-code download popup for a PNG file, owned by window owner.
std::wstring MakeQrcodeDownloadScript(HWND owner, const wchar_t* pngPath);
