#pragma once
// The host service "DownloadMgrWnd" (stand-in): a script object whose "showModalDialog"
// records each dialog file and text and answers a configured value.
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace host_standins {

struct ShownDialog {
    std::wstring file;  // the dialog's XML file
    std::wstring text;  // its parameter text
};

// Also serves as the main window when registered under its contract id.
HRESULT RegisterDownloadMgrWnd(const wchar_t* name = L"DownloadMgrWnd");
void SetDownloadMgrWndAnswer(long answer);
std::vector<ShownDialog>& DownloadMgrWndDialogs();
// Runs while each dialog is open, before it answers (the user acting meanwhile); empty: none.
void SetDownloadMgrWndWhileOpen(std::function<void(const ShownDialog&)> whileOpen);

}  // namespace host_standins
