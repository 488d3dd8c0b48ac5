/*
 * Holds COM pointers whose constructors and destructors balance AddRef and Release, so that a copy
 * owns a reference of its own and a move takes over the existing one. Both templates keep
 * everything in the single field p: the base class counts it, and the derived class fills it by
 * asking a source object for an interface. Methods that replace p store the new value before
 * releasing the old one, because a final Release can run code that comes back to this pointer.
 */
#pragma once
// Counted COM pointers. Construction or assignment from a raw pointer adds a reference;
// Attach adopts one, Detach hands one out.
#include <windows.h>
#include <unknwn.h>
#include <memory>

template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(T* p) noexcept : p(p) { if (p) p->AddRef(); }
    CComPtr(const CComPtr& o) noexcept : p(o.p) { if (p) p->AddRef(); }
    CComPtr(CComPtr&& o) noexcept : p(o.p) { o.p = nullptr; }
    ~CComPtr() noexcept { if (p) p->Release(); }

    CComPtr& operator=(T* n) noexcept {
        // The new object is counted before the old one is released, so assigning the pointer
        // already held cannot destroy it.
        if (n) n->AddRef();
        T* old = p;
        p = n;
        if (old) old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& o) noexcept { return *this = o.p; }
    CComPtr& operator=(CComPtr&& o) noexcept {
        // std::addressof is required: the overloaded operator& would release the reference about
        // to be moved.
        if (this != std::addressof(o)) { T* old = p; p = o.p; o.p = nullptr; if (old) old->Release(); }
        return *this;
    }

    // Gives a borrowed pointer without a new reference, valid only while something still holds the
    // object.
    operator T*() const noexcept { return p; }
    T* operator->() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    // Out-parameter slot: it must be empty, so nothing leaks.
    T** operator&() noexcept {
        if (p) { p->Release(); p = nullptr; }
        return &p;
    }
    bool operator!() const noexcept { return p == nullptr; }

    void Release() noexcept { T* old = p; p = nullptr; if (old) old->Release(); }
    void Attach(T* n) noexcept { T* old = p; p = n; if (old) old->Release(); }
    T* Detach() noexcept { T* r = p; p = nullptr; return r; }
    // An empty pointer copies as null with S_OK, whereas QueryInterface on an empty pointer
    // returns E_POINTER.
    HRESULT CopyTo(T** out) const noexcept {
        if (!out) return E_POINTER;
        *out = p;
        if (p) p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** out) const noexcept {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!p) return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
    }
    bool IsEqualObject(IUnknown* other) const noexcept;

    T* p = nullptr;  // owned reference, null when empty
};

template <class T>
bool CComPtr<T>::IsEqualObject(IUnknown* other) const noexcept {
    if (!p && !other) return true;
    if (!p || !other) return false;
    // COM promises one fixed address per object only for IUnknown, so both sides are queried for
    // it before comparing.
    CComPtr<IUnknown> a, b;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    return a.p == b.p;
}

// Queries its source for the interface on construction or assignment.
template <class T, const IID* piid = nullptr>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(T* p) noexcept : CComPtr<T>(p) {}
    CComQIPtr(IUnknown* u) noexcept { Query(u); }
    CComQIPtr(const CComQIPtr& o) noexcept : CComPtr<T>(o.p) {}
    CComQIPtr& operator=(IUnknown* u) noexcept { this->Release(); Query(u); return *this; }
    CComQIPtr& operator=(const CComQIPtr& o) noexcept { CComPtr<T>::operator=(o.p); return *this; }

private:
    void Query(IUnknown* u) noexcept {
        // Without an explicit piid the IID comes from __uuidof(T). A null source leaves p as it
        // was, which is null in both callers.
        if (u) u->QueryInterface(piid ? *piid : __uuidof(T), reinterpret_cast<void**>(&this->p));
    }
};
