#pragma once
// The host's main window ("ui/mainwindow;1"): script members called by name through its
// IDispatch, and a second interface that opens XML windows.
#include <windows.h>
#include <oaidl.h>

struct IMainWindowEx : public IUnknown {
    // Opens a host XML window; window receives its dispatch object (null when none).
    virtual HRESULT STDMETHODCALLTYPE OpenWindow(BSTR fileName, BSTR text, BSTR options, IDispatch** window) = 0;
};
__CRT_UUID_DECL(IMainWindowEx, 0x700c5b82, 0xc601, 0x4cf7, 0xb2, 0x08, 0xf6, 0xc3, 0x56, 0xa6, 0x78, 0x03)

// Script members of the main window.
constexpr wchar_t kScriptExecScript[] = L"execScript";
constexpr wchar_t kScriptShowModalDialog[] = L"showModalDialog";
constexpr wchar_t kScriptAddDownloadTask[] = L"AddDwonloadTask";  // the host's spelling
constexpr wchar_t kScriptVasVip[] = L"VasVip";
constexpr wchar_t kScriptShowStartDownloadWnd[] = L"showStartDownloadWnd";  // property
// The download window's: the finish tip (name, save path), a task's attributes (name,
// folder, user name, size, channel id) and moving the main frame ("move").
constexpr wchar_t kScriptDownloadFinishTip[] = L"DownloadFinishTip";
constexpr wchar_t kScriptShowDownloadTask[] = L"ShowDownloadTask";
constexpr wchar_t kScriptSize[] = L"size";

// Script members of the search box.
constexpr wchar_t kScriptShowSearchWindow[] = L"ShowSearchWindow";
constexpr wchar_t kScriptSetSearchEditInputChange[] = L"setSearchEditInputChange";
constexpr wchar_t kScriptShowSearchDetail[] = L"showSearchDetail";
constexpr wchar_t kScriptSkipSearchResult[] = L"skipSearchResult";
