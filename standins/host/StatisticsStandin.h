#pragma once
// The host's statistics service ("KyLStat;1"): keeps every usage key it is sent, in order.
#include <windows.h>
#include <string>
#include <vector>

#include "host/IKyLStat.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CStatisticsStandin : public NoTypeInfoDispatch<RefCounted<IKyLStat>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE SendStat(BSTR key) override;

    const std::vector<std::wstring>& keys() const { return m_keys; }

private:
    std::vector<std::wstring> m_keys;  // keys sent, in order
};

// A statistics service registered as "KyLStat;1"; null before UbexStartup.
CComPtr<CStatisticsStandin> InstallStatistics();

}  // namespace host_standins
