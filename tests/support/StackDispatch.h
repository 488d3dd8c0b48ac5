#pragma once
// The IDispatch plumbing of a test's sink object that lives on the test's stack: counted but
// never deleted, without type information. The sink adds QueryInterface and Invoke (and the
// methods of a dual interface).
#include <windows.h>
#include <oaidl.h>

namespace testing_support {

template <class Interface>
class StackDispatch : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_ref; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_ref; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

protected:
    // QueryInterface for IUnknown, IDispatch and the sink's own interface.
    HRESULT QueryFor(REFIID iid, REFIID own, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, own))
            return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

private:
    ULONG m_ref = 0;
};

}  // namespace testing_support
