/*
 * Binds the utility DLL's exports at run time and gives each a wrapper that can be called even
 * when the DLL or the export is absent. A wrapper looks its function up through Proc on each call,
 * and Proc gets the DLL from Module, which remembers the handle for all threads. Text buffers made
 * by the DLL are copied into a std::string and then handed back through its own Ky_free.
 */
#include "module/ZoraLibImports.h"

#include "platform/Result.h"

namespace zoralib {
namespace {

HMODULE g_zoralib = nullptr;  // loaded once, never freed (as an import would be)

HMODULE Module() noexcept {
    // Exchanging null for null changes nothing; the call serves as an atomic read of the shared
    // handle.
    HMODULE module = static_cast<HMODULE>(InterlockedCompareExchangePointer(
        reinterpret_cast<void* volatile*>(&g_zoralib), nullptr, nullptr));
    if (module) return module;
    module = GetModuleHandleW(kZoraLibDll);
    if (!module) module = LoadLibraryW(kZoraLibDll);
    // A failed load is not remembered, so the next call tries again.
    if (!module) return nullptr;
    // A second loader on another thread only adds one more load count to the same module.
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&g_zoralib), module);
    return module;
}

template <class F>
F Proc(const char* name) noexcept {
    // name may also be an ordinal packed by MAKEINTRESOURCEA, as CreateReportRecord passes it, so
    // it must not be read as text here.
    HMODULE module = Module();
    if (!module) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool GetAllUserAppData(wchar_t* buffer) noexcept {
    auto f = Proc<Ky_GetAllUserAppDataFunc>("Ky_GetAllUserAppData");
    return buffer && f && f(buffer);
}

BSTR GetZoralibPath() noexcept {
    auto f = Proc<Ky_GetZoralibPathFunc>("Ky_GetZoralibPath");
    return f ? f() : nullptr;
}

bool GetUsableFolder(const wchar_t* folder) noexcept {
    auto f = Proc<Ky_GetUsableFolderFunc>("Ky_GetUsableFolder");
    return folder && f && f(folder);
}

bool GetMaxUsableDisk(const wchar_t* folderName, BSTR* path, int create, int fixedOnly) noexcept {
    if (!path) return false;
    *path = nullptr;
    auto f = Proc<Ky_GetMaxUsableDiskFunc>("Ky_GetMaxUsableDisk");
    return f && f(folderName, path, create, fixedOnly);
}

DWORD ElapsedTickSince(DWORD tick) noexcept {
    auto f = Proc<Ky_ElapsedTickSinceFunc>("Ky_ElapsedTickSince");
    // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x00000010 it gives 0x20, which
    // is 32 milliseconds.
    return f ? f(tick) : GetTickCount() - tick;
}

IReportRecord* CreateReportRecord(int kind) noexcept {
    auto f = Proc<CreateReportRecordFunc>(MAKEINTRESOURCEA(kCreateReportRecordOrdinal));
    return f ? f(kind) : nullptr;
}

bool GetDiskId(wchar_t* buffer, int length) noexcept {
    auto f = Proc<Ky_GetDiskIdFunc>("Ky_GetDiskId");
    return buffer && length > 0 && f && f(buffer, length);
}

HRESULT GetComManager(IDispatch** manager) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, manager);
    *manager = nullptr;
    auto f = Proc<Ky_GetComManagerFunc>("Ky_GetComManager");
    return f ? f(manager) : E_FAIL;
}

bool QrcodeToHBmp(const wchar_t* text, HBITMAP* bitmap) noexcept {
    if (!bitmap) return false;
    *bitmap = nullptr;
    auto f = Proc<Ky_QrcodeToHBmpFunc>("Ky_QrcodeToHBmp");
    // A reported success that leaves no bitmap still counts as failure.
    return text && f && f(text, 0, bitmap) && *bitmap;
}

bool GetFullScreenWindow() noexcept {
    auto f = Proc<Ky_GetFullScreenWindowFunc>("Ky_GetFullScreenWindow");
    return f && f();
}

bool UrlToken(const char* text, std::string* token) {
    token->clear();
    auto make = Proc<Ky_URLXXXFunc>("Ky_URLXXX");
    auto release = Proc<Ky_freeFunc>("Ky_free");
    char* made = nullptr;
    int length = 0;
    // Ky_free must be found before anything is made, or the buffer could not be given back.
    if (!text || !make || !release || !make(text, &made, &length) || !made) return false;
    try {
        // The DLL gives the length, so no terminator is looked for; a length of zero or less
        // leaves the token empty and the answer false.
        token->assign(made, length > 0 ? static_cast<size_t>(length) : 0);
    } catch (...) {
        release(made);
        throw;
    }
    release(made);
    return !token->empty();
}

bool Base64Encode(const unsigned char* bytes, int length, std::string* text) {
    text->clear();
    auto encode = Proc<Ky_Base64EncoderAFunc>("Ky_Base64EncoderA");
    auto release = Proc<Ky_freeFunc>("Ky_free");
    char* made = nullptr;
    if (!bytes || length <= 0 || !encode || !release || !encode(bytes, length, &made, 0, 0) || !made) return false;
    try {
        // No length comes back here, so the text is read up to its terminator.
        text->assign(made);
    } catch (...) {
        release(made);
        throw;
    }
    release(made);
    return !text->empty();
}

VyroLogOutWFunc VyroLogOutWProc() noexcept { return Proc<VyroLogOutWFunc>("VyroLogOutW"); }

}  // namespace zoralib
