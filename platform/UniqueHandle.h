#pragma once
// One RAII template for every handle-like resource: handle type, close function, invalid value.
#include <windows.h>
#include <utility>

namespace platform {

template <typename H, void (*Close)(H), H Invalid = H{}>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(H h) noexcept : m_h(h) {}
    ~UniqueHandle() noexcept { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : m_h(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }

    H get() const noexcept { return m_h; }
    explicit operator bool() const noexcept { return m_h != Invalid; }
    H release() noexcept { H h = m_h; m_h = Invalid; return h; }
    // Closing keeps the caller's last-error value.
    void reset(H h = Invalid) noexcept {
        if (m_h != Invalid) {
            DWORD err = GetLastError();
            Close(m_h);
            SetLastError(err);
        }
        m_h = h;
    }
    // Frees the current value before handing out the slot.
    H* put() noexcept { reset(); return &m_h; }

private:
    H m_h = Invalid;  // owned handle, Invalid when empty
};

inline void CloseKernelHandle(HANDLE h) { CloseHandle(h); }
inline void CloseFindHandle(HANDLE h) { FindClose(h); }
inline void CloseRegKey(HKEY k) { RegCloseKey(k); }
inline void CloseModuleHandle(HMODULE m) { FreeLibrary(m); }
inline void DeleteGdiObject(HGDIOBJ o) { DeleteObject(o); }
inline void DeleteGdiBitmap(HBITMAP b) { DeleteObject(b); }
inline void DeleteGdiFont(HFONT f) { DeleteObject(f); }
inline void DeleteMemDc(HDC dc) { DeleteDC(dc); }
inline void DestroyMenuHandle(HMENU m) { DestroyMenu(m); }
inline void DestroyIconHandle(HICON i) { DestroyIcon(i); }
inline void DestroyWindowHandle(HWND w) { DestroyWindow(w); }

using UniqueHandleKernel = UniqueHandle<HANDLE, CloseKernelHandle>;
// INVALID_HANDLE_VALUE is not a constant expression, so file and find handles wrap it.
class UniqueFile {
public:
    UniqueFile() noexcept = default;
    explicit UniqueFile(HANDLE h) noexcept : m_h(h) {}
    ~UniqueFile() noexcept { reset(); }
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;
    UniqueFile(UniqueFile&& o) noexcept : m_h(o.release()) {}
    UniqueFile& operator=(UniqueFile&& o) noexcept { if (this != &o) reset(o.release()); return *this; }
    HANDLE get() const noexcept { return m_h; }
    explicit operator bool() const noexcept { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE release() noexcept { HANDLE h = m_h; m_h = INVALID_HANDLE_VALUE; return h; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) noexcept {
        if (m_h != INVALID_HANDLE_VALUE) { DWORD e = GetLastError(); CloseHandle(m_h); SetLastError(e); }
        m_h = h;
    }
private:
    HANDLE m_h = INVALID_HANDLE_VALUE;  // owned file handle
};
using UniqueRegKey = UniqueHandle<HKEY, CloseRegKey>;
using UniqueModule = UniqueHandle<HMODULE, CloseModuleHandle>;
using UniqueGdiObject = UniqueHandle<HGDIOBJ, DeleteGdiObject>;
using UniqueBitmap = UniqueHandle<HBITMAP, DeleteGdiBitmap>;
using UniqueFont = UniqueHandle<HFONT, DeleteGdiFont>;
using UniqueMemDc = UniqueHandle<HDC, DeleteMemDc>;
using UniqueMenu = UniqueHandle<HMENU, DestroyMenuHandle>;
using UniqueIcon = UniqueHandle<HICON, DestroyIconHandle>;
using UniqueWindow = UniqueHandle<HWND, DestroyWindowHandle>;

}  // namespace platform
