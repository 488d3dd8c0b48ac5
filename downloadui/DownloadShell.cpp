/*
 * Supplies one constant table of forwarders to the Windows calls, shared by its callers for the
 * life of the program.
 */
#include "downloadui/DownloadShell.h"

#include <shellapi.h>

namespace {

// A plain function fits the table's pointer type, which does not carry the WINAPI calling
// convention.
HINSTANCE RealShellExecute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                           const wchar_t* directory, int show) {
    return ShellExecuteW(owner, verb, file, parameters, directory, show);
}

BOOL RealGetSaveFileName(OPENFILENAMEW* dialog) { return GetSaveFileNameW(dialog); }

const DownloadShellCalls kRealCalls = {RealShellExecute, RealGetSaveFileName};

}  // namespace

const DownloadShellCalls* RealDownloadShellCalls() noexcept { return &kRealCalls; }
