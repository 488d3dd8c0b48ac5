/*
 * Supplies the four IDispatch methods for a class implementing the dual interface T, leaving T's
 * other methods to the derived class. Apart from the count, each call is passed to the static
 * holder _tih, which is shared by all objects with the same template arguments.
 */
#pragma once
// IDispatch of a dual interface, answered from the module's own type library.
#include <windows.h>
#include <oaidl.h>

#include "platform/ComTypeInfo.h"

template <class T, const IID* piid, const GUID* plibid = nullptr, WORD wMajor = 1, WORD wMinor = 0,
          class tihclass = CComTypeInfo>
class IDispatchImpl : public T {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID lcid, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        return _tih.GetTI(lcid, out);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* dispids) override {
        return _tih.GetIDsOfNames(iid, names, count, lcid, dispids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excep, UINT* argErr) override {
        // Hands over this base's own T, so a class with several dual interfaces is invoked through
        // the one that _tih describes.
        return _tih.Invoke(static_cast<IDispatch*>(static_cast<T*>(this)), dispid, iid, lcid, flags, params, result,
                           excep, argErr);
    }

    static tihclass _tih;  // one per dual interface
};

// A replacement tihclass must accept these eight initialisers in this order; the last four start
// out null or zero.
template <class T, const IID* piid, const GUID* plibid, WORD wMajor, WORD wMinor, class tihclass>
tihclass IDispatchImpl<T, piid, plibid, wMajor, wMinor, tihclass>::_tih = {piid, plibid, wMajor, wMinor,
                                                                          nullptr, 0, nullptr, 0};
