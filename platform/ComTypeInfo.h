#pragma once
// Type information of one dual interface, loaded from the module's own file (its first
// TYPELIB resource), never from the registry. One static instance per interface.
#include <windows.h>
#include <oaidl.h>

class CComTypeInfo {
public:
    struct NameEntry {
        BSTR bstr;   // member name, owned; null when it could not be read
        int nLen;    // length of bstr in characters
        DISPID id;   // the member's dispatch id
    };

    HRESULT GetTI(LCID lcid, ITypeInfo** out) noexcept;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* dispids) noexcept;
    HRESULT Invoke(IDispatch* instance, DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) noexcept;
    HRESULT LoadTypeInfo() noexcept;
    static void WINAPI Cleanup(DWORD_PTR dw);

    // Aggregate fields, statically initialised; order fixed.
    const GUID* m_pguid;      // IID of the interface described
    const GUID* m_plibid;     // LIBID, kept for reference only
    WORD m_wMajor;            // library version, kept for reference only
    WORD m_wMinor;
    ITypeInfo* m_pInfo;       // one reference, null until loaded
    LONG m_dwRef;             // 1 while Cleanup is registered with the module
    NameEntry* m_pMap;        // name cache, null until loaded
    int m_nCount;             // entries in m_pMap

private:
    HRESULT LoadNameCache(ITypeInfo* info) noexcept;
};
