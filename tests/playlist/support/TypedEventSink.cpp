/*
 * Receives the playlist window's events through IDispatch and holds each call against the type
 * library's description of the event interface. LoadPlayListEventsType gets that description from
 * the window's class info, and ConnectTypedSink hands it to a new sink and advises the window's
 * connection point. From then on Invoke passes each call to Check, which either adds an entry to
 * received or returns an error that Invoke adds to errors. Tests read those two lists and can
 * steer the reply through answer and onEvent.
 */
#include "tests/playlist/support/TypedEventSink.h"

#include <ocidl.h>
#include <olectl.h>

namespace playlist_tests {
namespace {

// The variant type a parameter of the type library is passed as.
VARTYPE DeclaredType(ITypeInfo* info, const TYPEDESC& type) {
    // Only a pointer to a user-defined type needs resolving; a plain parameter such as VT_I4 is
    // already its own variant type.
    if (type.vt != VT_PTR || !type.lptdesc || type.lptdesc->vt != VT_USERDEFINED) return type.vt;
    CComPtr<ITypeInfo> pointee;
    if (FAILED(info->GetRefTypeInfo(type.lptdesc->hreftype, &pointee))) return VT_EMPTY;
    TYPEATTR* attr = nullptr;
    if (FAILED(pointee->GetTypeAttr(&attr))) return VT_EMPTY;
    // IDispatch itself and dispinterfaces travel as VT_DISPATCH, other pointed-to types as
    // VT_UNKNOWN. The attributes belong to the type info, so they are read before being released.
    const VARTYPE vt = IsEqualGUID(attr->guid, IID_IDispatch) || attr->typekind == TKIND_DISPATCH ? VT_DISPATCH
                                                                                                   : VT_UNKNOWN;
    pointee->ReleaseTypeAttr(attr);
    return vt;
}

}  // namespace

long ReceivedEvent::Long(const wchar_t* arg) const {
    auto it = args.find(arg);
    // No conversion is tried: an argument held as VT_I2 or VT_BOOL gives -99 too.
    return it == args.end() || it->second.vt != VT_I4 ? -99 : it->second.lVal;
}

HRESULT STDMETHODCALLTYPE TypedSink::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The event interface's own id is answered as well, because a connection point may query the
    // sink for exactly that interface during Advise.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IPLayListHostEvents) *out = this;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE TypedSink::Release() {
    // The count is kept in a local because m_refs no longer exists after the delete.
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE TypedSink::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TypedSink::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT*,
                                            EXCEPINFO*, UINT* argError) {
    const HRESULT checked = Check(id, iid, flags, params, argError);
    if (FAILED(checked)) {
        errors.push_back(checked);
        return checked;
    }
    // The event is already in received here, so the callback can look at it. It may also change
    // answer for this very call, but must not drop the sink's last reference, since answer is read
    // afterwards.
    if (onEvent) onEvent();
    return answer;
}

HRESULT TypedSink::Check(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, UINT* argError) {
    // The flags must be exactly DISPATCH_METHOD; a call that also sets DISPATCH_PROPERTYGET is
    // refused.
    if (!IsEqualIID(iid, IID_NULL) || flags != DISPATCH_METHOD || !params) return E_INVALIDARG;
    if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    TYPEATTR* attr = nullptr;
    if (FAILED(m_events->GetTypeAttr(&attr))) return E_FAIL;
    const UINT functions = attr->cFuncs;
    m_events->ReleaseTypeAttr(attr);
    for (UINT f = 0; f < functions; ++f) {
        FUNCDESC* desc = nullptr;
        if (FAILED(m_events->GetFuncDesc(f, &desc))) continue;
        if (desc->memid != id) {
            m_events->ReleaseFuncDesc(desc);
            continue;
        }
        HRESULT hr = S_OK;
        ReceivedEvent event;
        // GetNames puts the method's name first and the parameters' after it, so 16 slots hold a
        // method with up to 15 named parameters.
        BSTR names[16] = {};
        UINT named = 0;
        m_events->GetNames(id, names, ARRAYSIZE(names), &named);
        if (named) event.name = names[0];
        // The count must match exactly; optional parameters may not be left out.
        if (params->cArgs != static_cast<UINT>(desc->cParams)) hr = DISP_E_BADPARAMCOUNT;
        // With three arguments, parameter 0 is read from rgvarg[2] and parameter 2 from rgvarg[0].
        for (UINT p = 0; SUCCEEDED(hr) && p < params->cArgs; ++p) {
            // The last parameter comes first.
            const VARIANT& arg = params->rgvarg[params->cArgs - 1 - p];
            if (arg.vt != DeclaredType(m_events, desc->lprgelemdescParam[p].tdesc)) {
                // The reported index is the position in rgvarg, not the parameter's number: a
                // wrong first argument of three reports 2.
                if (argError) *argError = params->cArgs - 1 - p;
                hr = DISP_E_TYPEMISMATCH;
                break;
            }
            // The event keeps its own copy, as the caller may free its arguments after the call.
            // Parameters without a name share the key "?", where a later one replaces an earlier
            // one.
            event.args[p + 1 < named ? names[p + 1] : L"?"] = CComVariant(arg);
        }
        for (BSTR& n : names) SysFreeString(n);
        m_events->ReleaseFuncDesc(desc);
        // An event is kept only when all its arguments fit, so received holds no half-filled
        // entries.
        if (SUCCEEDED(hr)) received.push_back(event);
        return hr;
    }
    return DISP_E_MEMBERNOTFOUND;
}

bool LoadPlayListEventsType(CPlayListWnd* wnd, ITypeInfo** events) {
    if (!events) return false;
    *events = nullptr;
    CComQIPtr<IProvideClassInfo2> info(static_cast<IRecentPlayList*>(wnd));
    if (!info) return false;
    GUID source = GUID_NULL;
    if (FAILED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source))) return false;
    CComPtr<ITypeInfo> coclass;
    if (FAILED(info->GetClassInfo(&coclass))) return false;
    TYPEATTR* attr = nullptr;
    if (FAILED(coclass->GetTypeAttr(&attr))) return false;
    const UINT impls = attr->cImplTypes;
    coclass->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < impls; ++i) {
        INT flags = 0;
        coclass->GetImplTypeFlags(i, &flags);
        // Both bits must be set: a source that is not the default has flags 2, and 2 & 3 is not 3,
        // so it is skipped.
        if ((flags & (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT)) != (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT))
            continue;
        HREFTYPE ref = 0;
        // Holds the reference until Detach passes it to the caller; the early returns release it.
        CComPtr<ITypeInfo> found;
        if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, &found)))
            return false;
        TYPEATTR* described = nullptr;
        if (FAILED(found->GetTypeAttr(&described))) return false;
        // The default source the class info names is the one the coclass declares.
        const bool same = IsEqualGUID(source, described->guid) != FALSE;
        found->ReleaseTypeAttr(described);
        if (!same) return false;
        *events = found.Detach();
        return true;
    }
    return false;
}

CComPtr<TypedSink> ConnectTypedSink(CPlayListWnd* wnd, ITypeInfo* events) {
    CComPtr<TypedSink> sink;
    CComQIPtr<IConnectionPointContainer> container(static_cast<IRecentPlayList*>(wnd));
    CComPtr<IConnectionPoint> point;
    if (!events || !container || FAILED(container->FindConnectionPoint(DIID__IPLayListHostEvents, &point)))
        return sink;
    // A sink is born with one reference, so Attach takes it over without adding a second.
    sink.Attach(new TypedSink(events));
    DWORD cookie = 0;
    // A failed Advise or a zero cookie turns the result into null. The cookie is not kept, so the
    // connection lasts as long as the window's side holds it.
    if (FAILED(point->Advise(static_cast<IDispatch*>(sink.p), &cookie)) || !cookie) sink.Release();
    return sink;
}

}  // namespace playlist_tests
