/*
 * Serves late-bound calls by name: GetIDsOfNames turns a member's name into its position in
 * m_members plus one, and Invoke uses that number to run the stored function. Members are only
 * ever appended, so an id once given out keeps meaning the same member.
 */
#include "standins/host/ScriptObjectStandin.h"

#include <new>

namespace host_standins {

HRESULT STDMETHODCALLTYPE CScriptObjectStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CScriptObjectStandin::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                              DISPID* ids) {
    if (!names || !ids || count != 1) return E_INVALIDARG;
    ids[0] = DISPID_UNKNOWN;
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (names[0] && m_members[i].first == names[0]) {
            // Ids start at 1 because 0 is DISPID_VALUE, the default member; the third member added
            // gets id 3. When two members share a name, the first one added is found.
            ids[0] = static_cast<DISPID>(i + 1);
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE CScriptObjectStandin::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                       VARIANT* result, EXCEPINFO*, UINT*) {
    if (id < 1 || static_cast<size_t>(id) > m_members.size() || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return DISP_E_MEMBERNOTFOUND;
    if (result) VariantInit(result);
    const Member& member = m_members[static_cast<size_t>(id - 1)].second;
    // A member added with an empty function still succeeds and leaves the result as VT_EMPTY.
    return member ? member(params, result) : S_OK;
}

void CScriptObjectStandin::AddMember(const std::wstring& name, Member member) {
    m_members.emplace_back(name, std::move(member));
}

CComPtr<CScriptObjectStandin> MakeScriptObject() {
    CComPtr<CScriptObjectStandin> object;
    object.Attach(new (std::nothrow) CScriptObjectStandin());
    return object;
}

}  // namespace host_standins
