#pragma once
// A host script object reached by name through IDispatch: each member runs a function its
// creator gives. No type information.
#include <windows.h>
#include <oaidl.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CScriptObjectStandin : public NoTypeInfoDispatch<RefCounted<IDispatch>> {
public:
    // Called for a method call or a property read of the member with its parameters (last
    // argument first).
    using Member = std::function<HRESULT(DISPPARAMS* params, VARIANT* result)>;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;

    // Adds a member; its dispatch id is its place in the order of adding, from 1.
    void AddMember(const std::wstring& name, Member member);

private:
    std::vector<std::pair<std::wstring, Member>> m_members;  // names compared exactly
};

// A new script object with one reference, or null.
CComPtr<CScriptObjectStandin> MakeScriptObject();

}  // namespace host_standins
