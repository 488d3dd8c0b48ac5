#include "platform/DispEventImpl.h"

namespace platform {

HRESULT DispatchToSinkMap(void* owner, const SinkMapEntry* entries, size_t count, UINT nID, const IID& iid,
                          DISPID dispid, DISPPARAMS* params) noexcept {
    for (size_t i = 0; i < count; ++i) {
        const SinkMapEntry& e = entries[i];
        if (e.nID == nID && e.dispid == dispid && IsEqualIID(*e.piid, iid)) return e.invoke(owner, params);
    }
    // Events the owner does not handle are accepted and ignored.
    return S_OK;
}

}  // namespace platform
