/*
 * Gives a handle a single owner that closes it on destruction, on replacement and before put()
 * hands out the slot. UniqueAny knows nothing of a handle's API: the traits supply the empty value
 * and the close call. NullInvalidTraits serves handles that are null when empty, and the file and
 * find traits use INVALID_HANDLE_VALUE. Ownership moves through release() and reset(), and copying
 * is deleted because two owners would close one handle twice.
 */
#pragma once
// One RAII template for every handle-like resource: handle type, close function, invalid value.
#include <windows.h>
#include <utility>

namespace platform {

// Traits: the handle type, its invalid value and how to close it.
template <typename Traits>
class UniqueAny {
public:
    using H = typename Traits::type;
    UniqueAny() noexcept = default;
    explicit UniqueAny(H h) noexcept : m_h(h) {}
    ~UniqueAny() noexcept { reset(); }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    UniqueAny(UniqueAny&& o) noexcept : m_h(o.release()) {}
    UniqueAny& operator=(UniqueAny&& o) noexcept {
        // release() empties the source first; reset() then closes the handle held here and stores
        // the new one.
        if (this != &o) reset(o.release());
        return *this;
    }

    H get() const noexcept { return m_h; }
    explicit operator bool() const noexcept { return m_h != Traits::invalid(); }
    H release() noexcept { H h = m_h; m_h = Traits::invalid(); return h; }
    // Closing keeps the caller's last-error value.
    void reset(H h = Traits::invalid()) noexcept {
        // The old handle is closed before h is stored, so h must not be the handle already held.
        if (m_h != Traits::invalid()) {
            DWORD err = GetLastError();
            Traits::close(m_h);
            SetLastError(err);
        }
        m_h = h;
    }
    // Frees the current value before handing out the slot.
    H* put() noexcept { reset(); return &m_h; }

private:
    H m_h = Traits::invalid();  // owned handle, invalid when empty
};

template <typename T, void (*Close)(T)>
struct NullInvalidTraits {
    using type = T;
    static T invalid() noexcept { return T{}; }
    static void close(T h) noexcept { Close(h); }
};

template <typename H, void (*Close)(H)>
using UniqueHandle = UniqueAny<NullInvalidTraits<H, Close>>;

// These wrappers give each close function the void (*)(T) shape the template argument requires;
// the Windows functions return a value and would not match it.
inline void CloseKernelHandle(HANDLE h) { CloseHandle(h); }
inline void CloseRegKey(HKEY k) { RegCloseKey(k); }
inline void CloseModuleHandle(HMODULE m) { FreeLibrary(m); }
inline void DeleteGdiObject(HGDIOBJ o) { DeleteObject(o); }
inline void DeleteGdiBitmap(HBITMAP b) { DeleteObject(b); }
inline void DeleteGdiFont(HFONT f) { DeleteObject(f); }
// For memory DCs from CreateCompatibleDC. A DC from GetDC goes back through ReleaseDC instead.
inline void DeleteMemDc(HDC dc) { DeleteDC(dc); }
inline void DestroyMenuHandle(HMENU m) { DestroyMenu(m); }
inline void DestroyIconHandle(HICON i) { DestroyIcon(i); }
// DestroyWindow works only on the thread that created the window, so the owner must be reset or
// destroyed there.
inline void DestroyWindowHandle(HWND w) { DestroyWindow(w); }

using UniqueHandleKernel = UniqueHandle<HANDLE, CloseKernelHandle>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not null; with the null-based traits a
// failed open would count as a valid handle.
struct FileHandleTraits {
    using type = HANDLE;
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};
using UniqueFile = UniqueAny<FileHandleTraits>;

// Search handles from FindFirstFileW are closed by FindClose, not CloseHandle.
struct FindHandleTraits {
    using type = HANDLE;
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { FindClose(h); }
};
using UniqueFind = UniqueAny<FindHandleTraits>;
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
