#pragma once
// The shell and common-dialog calls the download window and its lists make: opening and
// exploring folders and the save dialog of a move. The real calls by default; tests and the
// demo give their own, so nothing opens an explorer window there and a person's answer to a
// dialog can be given.
#include <windows.h>
#include <commdlg.h>

struct DownloadShellCalls {
    // ShellExecuteW: above 32 when it started something.
    HINSTANCE (*shellExecute)(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show);
    // GetSaveFileNameW.
    BOOL (*getSaveFileName)(OPENFILENAMEW* dialog);
};

const DownloadShellCalls* RealDownloadShellCalls() noexcept;
