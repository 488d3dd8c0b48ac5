#pragma once
// The host's utility DLL (zoralib.dll): its exports and the objects they hand out.
// Every export uses the C calling convention.
#include <windows.h>
#include <oaidl.h>

// A statistics record: named fields turned into one text.
struct IReportRecord : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetName(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetValue(const wchar_t* key, const wchar_t* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE Serialize(BSTR* text) = 0;
};
__CRT_UUID_DECL(IReportRecord, 0x821c4888, 0x34b2, 0x475a, 0xba, 0x81, 0x9b, 0x21, 0xb4, 0x39, 0x83, 0x36)

// The host's COM manager. Through IDispatch, dispid 4 posts a report with the arguments
// (empty string, "1", report text, 0); GetService finds a host service by contract path.
struct IHostComManager : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE GetService(BSTR contractPath, REFIID iid, void** out) = 0;
};
__CRT_UUID_DECL(IHostComManager, 0x38d61294, 0x935a, 0x4428, 0xba, 0x28, 0xc6, 0xc0, 0xc9, 0xd5, 0x1e, 0x76)

constexpr DISPID kDispidComManagerPostReport = 4;
constexpr wchar_t kZoraLibDll[] = L"zoralib.dll";
constexpr WORD kCreateReportRecordOrdinal = 5;

extern "C" {
typedef int(__cdecl* VyroLogOutWFunc)(const wchar_t* module, int level, const char* sourceFile, int line,
                                      const wchar_t* format, ...);
typedef BOOL(__cdecl* Ky_GetAllUserAppDataFunc)(wchar_t* buffer);  // 260 characters
typedef BSTR(__cdecl* Ky_GetZoralibPathFunc)();                       // caller frees
typedef BOOL(__cdecl* Ky_GetUsableFolderFunc)(const wchar_t* folder);
typedef BOOL(__cdecl* Ky_GetMaxUsableDiskFunc)(const wchar_t* folderName, BSTR* path, int create, int fixedOnly);
typedef DWORD(__cdecl* Ky_ElapsedTickSinceFunc)(DWORD tick);
typedef IReportRecord*(__cdecl* CreateReportRecordFunc)(int kind);  // one reference, or null
typedef BOOL(__cdecl* Ky_GetDiskIdFunc)(wchar_t* buffer, int length);
typedef HRESULT(__cdecl* Ky_GetComManagerFunc)(IDispatch** manager);
typedef BOOL(__cdecl* Ky_QrcodeToHBmpFunc)(const wchar_t* text, int reserved, HBITMAP* bitmap);
typedef BOOL(__cdecl* Ky_GetFullScreenWindowFunc)();
// A play link's token of a narrow text: a new text the caller frees with Ky_free, and its length.
typedef BOOL(__cdecl* Ky_URLXXXFunc)(const char* text, char** token, int* length);
typedef void(__cdecl* Ky_freeFunc)(void* block);
// The standard Base64 text ("+", "/", "=" padding) of bytes: a new text the caller frees with
// Ky_free. The last two arguments are reserved (0).
typedef BOOL(__cdecl* Ky_Base64EncoderAFunc)(const unsigned char* bytes, int length, char** text, int, int);
}
