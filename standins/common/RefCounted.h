#pragma once
// Reference counting for the stand-ins' own COM objects: they live outside the library's
// module, so they do not use its object wrappers. Objects start with one reference. Every
// stand-in DLL uses it, so it sits below them all.
#include <windows.h>

namespace host_standins {

template <class... Interfaces>
class RefCounted : public Interfaces... {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

protected:
    ULONG DoAddRef() noexcept { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
    ULONG DoRelease() noexcept {
        const LONG n = InterlockedDecrement(&m_ref);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

private:
    volatile LONG m_ref = 1;  // references held by clients
};

}  // namespace host_standins

// AddRef and Release of a RefCounted class.
#define STANDIN_REFCOUNT_METHODS                                              \
    ULONG STDMETHODCALLTYPE AddRef() override { return DoAddRef(); }          \
    ULONG STDMETHODCALLTYPE Release() override { return DoRelease(); }
