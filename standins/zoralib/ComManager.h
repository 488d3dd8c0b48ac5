#pragma once
// The host's COM manager (stand-in): posts reports (dispid 4), kept for inspection, and
// finds host services by contract path through the object manager.
#include <windows.h>
#include <string>

#include "host/ZoraLib.h"
#include "standins/common/RefCounted.h"

namespace zora {

class CComManager : public host_standins::RefCounted<IHostComManager> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT* argErr) override;

    HRESULT STDMETHODCALLTYPE GetService(BSTR contractPath, REFIID iid, void** out) override;

    // Reports posted so far, from any thread.
    static int PostedCount();
    static std::wstring Posted(int index, bool* found);
    static void ClearPosted();
    // While held, PostReport waits for the release (30 s at most) before it keeps the report.
    static void HoldPosts(bool hold);

private:
    HRESULT PostReport(DISPPARAMS* params, VARIANT* result, UINT* argErr);
};

}  // namespace zora
