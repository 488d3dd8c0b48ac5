#pragma once
// The exports of the host's utility DLL, bound at run time. The DLL is loaded on first use
// from the ordinary search path and stays loaded; when it or an export is missing, each
// wrapper answers its failure value.
#include <windows.h>
#include <string>

#include "host/ZoraLib.h"

namespace zoralib {

// Writes the all-users application-data folder into a buffer of MAX_PATH characters.
bool GetAllUserAppData(wchar_t* buffer) noexcept;
// The folder of the utility DLL; the caller frees it. Null when unavailable.
BSTR GetZoralibPath() noexcept;
bool GetUsableFolder(const wchar_t* folder) noexcept;
bool GetMaxUsableDisk(const wchar_t* folderName, BSTR* path, int create, int fixedOnly) noexcept;
// Milliseconds since tick, correct across a wrap of the tick count. Without the DLL it is
// computed here the same way.
DWORD ElapsedTickSince(DWORD tick) noexcept;
// A new report record with one reference, or null.
IReportRecord* CreateReportRecord(int kind) noexcept;
bool GetDiskId(wchar_t* buffer, int length) noexcept;
HRESULT GetComManager(IDispatch** manager) noexcept;
// A new bitmap the caller deletes, or null.
bool QrcodeToHBmp(const wchar_t* text, HBITMAP* bitmap) noexcept;
bool GetFullScreenWindow() noexcept;
// The play-link token of a narrow text; false (and an empty token) when the DLL gives none.
bool UrlToken(const char* text, std::string* token);
// The standard Base64 text of bytes; false (and an empty text) when the DLL gives none.
bool Base64Encode(const unsigned char* bytes, int length, std::string* text);
// The host logger, or null when the DLL does not offer it.
VyroLogOutWFunc VyroLogOutWProc() noexcept;

}  // namespace zoralib
