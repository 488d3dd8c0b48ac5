/*
 * Carries an event from its source to a member function of the owner. DispEventAdvise registers
 * the embedded Sink; from then on the source calls Sink::Invoke, which fetches the owner's static
 * table from T::_GetSinkMap and has DispatchToSinkMap look for a row matching sink id, dispid and
 * interface. That row's function is an instance of SinkInvoker::Call, which turns the VARIANTs
 * into typed values held in SinkArg objects and calls the handler. The handler's HRESULT goes back
 * to the source unchanged. The macros at the end write the table inside the owner class.
 */
#pragma once
// Sink for a source's dispatch events. The sink is an object inside its owner that
// answers the event interface for itself and does not count references: its lifetime is
// its owner's. Events reach member functions through the owner's sink map, which converts
// each argument to the handler's parameter type.
#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <tuple>
#include <utility>

#include "platform/AdviseCookie.h"
#include "platform/ComPtr.h"
#include "platform/ComVariant.h"

namespace platform {

// A row of the owner's table. Rows are tried in order and the first match wins, so a second row
// with the same id, interface and dispid is not reached. piid is dereferenced unchecked and must
// not be null.
struct SinkMapEntry {
    UINT nID;                                          // which sink of the owner
    const IID* piid;                                   // the event interface
    DISPID dispid;
    HRESULT (*invoke)(void* owner, DISPPARAMS* params);  // converts arguments and calls
};

// One handler parameter converted from a VARIANT.
template <class A> struct SinkArg;
// The converted value lives in v, so Get means something only after From succeeded. A VT_BSTR
// "12", for instance, arrives as the long 12.
template <> struct SinkArg<long> {
    CComVariant v;
    HRESULT From(const VARIANT& src) { return v.ChangeType(VT_I4, &src); }
    long Get() const { return v.lVal; }
};
template <> struct SinkArg<int> {
    CComVariant v;
    HRESULT From(const VARIANT& src) { return v.ChangeType(VT_I4, &src); }
    int Get() const { return static_cast<int>(v.lVal); }
};
// The value must fit 16 bits: 70000 makes From fail, and the handler is not called.
template <> struct SinkArg<short> {
    CComVariant v;
    HRESULT From(const VARIANT& src) { return v.ChangeType(VT_I2, &src); }
    short Get() const { return v.iVal; }
};
template <> struct SinkArg<double> {
    CComVariant v;
    HRESULT From(const VARIANT& src) { return v.ChangeType(VT_R8, &src); }
    double Get() const { return v.dblVal; }
};
// The string belongs to v and goes with it once the handler returns; a handler that keeps the text
// must copy it and must not free it.
template <> struct SinkArg<BSTR> {
    CComVariant v;
    HRESULT From(const VARIANT& src) { return v.ChangeType(VT_BSTR, &src); }
    BSTR Get() const { return v.bstrVal; }
};
// The handler gets a borrowed pointer and must AddRef it to keep it beyond the call.
template <> struct SinkArg<IDispatch*> {
    CComVariant v;
    HRESULT From(const VARIANT& src) { return v.ChangeType(VT_DISPATCH, &src); }
    IDispatch* Get() const { return v.pdispVal; }
};
template <> struct SinkArg<IUnknown*> {
    CComVariant v;
    HRESULT From(const VARIANT& src) { return v.ChangeType(VT_UNKNOWN, &src); }
    IUnknown* Get() const { return v.punkVal; }
};
// No conversion: the handler sees the event's own VARIANT of whatever type, and what it writes
// there lands in the caller's argument array.
template <> struct SinkArg<VARIANT*> {
    VARIANT* p = nullptr;
    HRESULT From(const VARIANT& src) { p = const_cast<VARIANT*>(&src); return S_OK; }
    VARIANT* Get() const { return p; }
};

// Makes a plain function of one fixed signature out of each handler, so that handlers with
// different parameters fit one table. Only the form below is defined; a handler declared const or
// noexcept has a different type and does not compile.
template <class F, F Fn> struct SinkInvoker;
template <class T, class... A, HRESULT (T::*Fn)(A...)>
struct SinkInvoker<HRESULT (T::*)(A...), Fn> {
    // An exception that escapes a handler ends the process here, because of noexcept, instead of
    // crossing into the source.
    static HRESULT Call(void* owner, DISPPARAMS* params) noexcept {
        return CallWith(owner, params, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static HRESULT CallWith(void* owner, DISPPARAMS* params, std::index_sequence<I...>) noexcept {
        constexpr UINT n = sizeof...(A);
        // Surplus arguments are allowed and ignored. A handler of two parameters given three
        // arguments reads rgvarg[2] and rgvarg[1]; rgvarg[0], the last one, is left out.
        if (!params || params->cArgs < n) return DISP_E_BADPARAMCOUNT;
        // Holds the converted values until the handler has returned, which keeps borrowed strings
        // and interface pointers valid during the call.
        std::tuple<SinkArg<std::remove_cv_t<A>>...> args;
        HRESULT hr = S_OK;
        // DISPPARAMS hold the last argument first.
        ((hr = SUCCEEDED(hr) ? std::get<I>(args).From(params->rgvarg[params->cArgs - 1 - I]) : hr), ...);
        // The first failure stops further conversions, and whatever its code was, overflow
        // included, the source gets a type mismatch.
        if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
        // owner must have been a T* before it became void*, as this cast can no longer adjust the
        // address.
        return (static_cast<T*>(owner)->*Fn)(std::get<I>(args).Get()...);
    }
};

// Interfaces are compared by GUID value, so separate copies of one IID match.
HRESULT DispatchToSinkMap(void* owner, const SinkMapEntry* entries, size_t count, UINT nID, const IID& iid,
                          DISPID dispid, DISPPARAMS* params) noexcept;

}  // namespace platform

// T is the class deriving from this one. It may derive several times for several sources; all
// those bases share T's one table, and nID tells their rows apart.
template <UINT nID, class T, const IID* pdiid, const GUID* plibid = nullptr, WORD wMajor = 0, WORD wMinor = 0>
class IDispEventImpl {
public:
    IDispEventImpl() noexcept : m_sink(this) {}
    // The sink points back at this object and the source points at the sink, so a copy would have
    // neither link right.
    IDispEventImpl(const IDispEventImpl&) = delete;
    IDispEventImpl& operator=(const IDispEventImpl&) = delete;

    // The advise is undone at the latest when this object goes.
    HRESULT DispEventAdvise(IUnknown* source) noexcept { return m_advice.Advise(source, *pdiid, &m_sink); }
    HRESULT DispEventUnadvise() noexcept { return m_advice.Unadvise(); }
    bool IsAdvised() const noexcept { return m_advice.IsAdvised(); }

private:
    class Sink : public IDispatch {
    public:
        explicit Sink(IDispEventImpl* owner) noexcept : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
            if (!ppv) return E_POINTER;
            *ppv = nullptr;
            // The event interface is answered with the IDispatch pointer, since a dispinterface is
            // called through IDispatch::Invoke.
            if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, *pdiid)) {
                *ppv = static_cast<IDispatch*>(this);
                return S_OK;
            }
            return E_NOINTERFACE;
        }
        // Constant counts mean that a source's Release cannot destroy the sink, nor can its AddRef
        // keep the sink alive.
        ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
            if (!n) return E_POINTER;
            *n = 0;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
            if (out) *out = nullptr;
            return E_NOTIMPL;
        }
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        // The interface comes from pdiid, and the flags are not looked at. The exception and
        // argument-error outputs stay untouched.
        HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                         EXCEPINFO*, UINT*) override {
            // Initialised, not cleared, because the caller's VARIANT may hold garbage. Handlers
            // have no way to return a value through it.
            if (result) VariantInit(result);
            size_t n = 0;
            const platform::SinkMapEntry* e = T::_GetSinkMap(&n);
            // Cast to T* before the pointer becomes void*, since this base may not lie at the
            // start of T.
            T* owner = static_cast<T*>(m_owner);
            return platform::DispatchToSinkMap(owner, e, n, nID, *pdiid, dispid, params);
        }

    private:
        IDispEventImpl* m_owner;  // the object that owns this sink
    };

    Sink m_sink;                      // the object the source holds
    platform::AdviseCookie m_advice;  // declared after m_sink: undone before the sink goes
};

// Sets no access level, so it belongs in a public section, where the sink can call _GetSinkMap.
#define BEGIN_SINK_MAP(x)                                                                  \
    using _SinkMapClass = x;                                                               \
    static const ::platform::SinkMapEntry* _GetSinkMap(size_t* count__) noexcept {         \
        static const ::platform::SinkMapEntry kSinks__[] = {

// fn is a template argument and must be written as &Class::OnX; iid must be a named constant whose
// address lasts.
#define SINK_ENTRY_EX(id, iid, dispid, fn) \
    {id, &iid, dispid, &::platform::SinkInvoker<decltype(fn), fn>::Call},

// The count comes from the array itself, which needs at least one row.
#define END_SINK_MAP()                                                                     \
        };                                                                                 \
        *count__ = sizeof(kSinks__) / sizeof(kSinks__[0]);                                 \
        return kSinks__;                                                                   \
    }
