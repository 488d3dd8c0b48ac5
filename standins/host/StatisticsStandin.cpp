/*
 * Keeps the usage keys the host is sent: SendStat appends to a vector that keys() exposes.
 * InstallStatistics has to run first, as it creates the object and registers it under the
 * contract.
 */
#include "standins/host/StatisticsStandin.h"

#include <oleauto.h>
#include <new>

#include "standins/host/HostStandins.h"

namespace host_standins {

HRESULT STDMETHODCALLTYPE CStatisticsStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IKyLStat))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IKyLStat*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CStatisticsStandin::SendStat(BSTR key) {
    try {
        // A null key is stored as an empty string, since SysStringLen gives 0 for it.
        m_keys.emplace_back(key ? key : L"", SysStringLen(key));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

CComPtr<CStatisticsStandin> InstallStatistics() {
    CComPtr<CStatisticsStandin> statistics;
    statistics.Attach(new (std::nothrow) CStatisticsStandin());
    if (!statistics || FAILED(RegisterStandin(kStatisticsContract, static_cast<IKyLStat*>(statistics.p)))) {
        return nullptr;
    }
    return statistics;
}

}  // namespace host_standins
