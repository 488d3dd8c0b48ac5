#pragma once
// A sink of the playlist window's events as a script or a sink built from the type library
// sees them: every call is checked against the outgoing interface's description in the type
// library (dispatch id, number of arguments, their types), and a call the description does
// not fit is refused as such a sink would refuse it. The calls that fit are kept with their
// arguments by the parameter names of the library.
#include <windows.h>
#include <oaidl.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListWnd.h"

namespace playlist_tests {

// One event a sink received: the method's name in the type library and its arguments by
// their names there.
struct ReceivedEvent {
    std::wstring name;
    std::map<std::wstring, CComVariant> args;

    // The VT_I4 argument of that name; -99 when there is none of that type.
    long Long(const wchar_t* arg) const;
};

class TypedSink : public IDispatch {
public:
    explicit TypedSink(ITypeInfo* events) : m_events(events) {}
    virtual ~TypedSink() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT* argError) override;

    std::vector<ReceivedEvent> received;
    std::vector<HRESULT> errors;        // calls the description refused
    HRESULT answer = S_OK;              // what the sink answers a well-formed call
    std::function<void()> onEvent;      // runs after a well-formed call was recorded

private:
    HRESULT Check(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, UINT* argError);

    LONG m_refs = 1;
    CComPtr<ITypeInfo> m_events;
};

// The window's default source interface, as a script finds it from the coclass through the
// window's class info; false when the class info does not lead there.
bool LoadPlayListEventsType(CPlayListWnd* wnd, ITypeInfo** events);

// A new sink over the events' description connected to wnd's events; null when the window
// refused it. The caller holds the returned reference.
CComPtr<TypedSink> ConnectTypedSink(CPlayListWnd* wnd, ITypeInfo* events);

}  // namespace playlist_tests
