#include "standins/host/ChannelManagerFactoryStandin.h"

#include <new>

#include "host/IChannelManagerFactory.h"
#include "platform/ComPtr.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/RefCounted.h"

namespace host_standins {
namespace {

constexpr wchar_t kDownloadPrefix[] = L"vyro://download/";
constexpr wchar_t kPlayPrefix[] = L"vyro://play/";

// The channel manager of the registered factory.
CComPtr<CChannelManagerStandin>& TheChannelManager() {
    static CComPtr<CChannelManagerStandin> manager;
    return manager;
}

class PlayLink : public RefCounted<IPlayLinkInfo> {
public:
    explicit PlayLink(bool download) : m_download(download) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IPlayLinkInfo))) return E_NOINTERFACE;
        *out = static_cast<IPlayLinkInfo*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE IsDownloadLink(VARIANT_BOOL* isDownload) override {
        if (!isDownload) return E_POINTER;
        *isDownload = m_download ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    bool m_download;  // the link asks for a download
};

class Factory : public NoTypeInfoDispatch<RefCounted<IChannelManagerFactory>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IChannelManagerFactory)))
            return E_NOINTERFACE;
        *out = static_cast<IChannelManagerFactory*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetChannelManager(IChannelManager** manager) override {
        if (!manager) return E_POINTER;
        *manager = nullptr;
        if (!TheChannelManager()) return E_FAIL;
        *manager = TheChannelManager();
        (*manager)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ParsePlayLink(BSTR link, IPlayLinkInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (!link) return S_FALSE;
        const bool download = wcsncmp(link, kDownloadPrefix, wcslen(kDownloadPrefix)) == 0;
        if (!download && wcsncmp(link, kPlayPrefix, wcslen(kPlayPrefix)) != 0) return S_FALSE;
        *info = new (std::nothrow) PlayLink(download);
        return *info ? S_OK : E_OUTOFMEMORY;
    }
};

}  // namespace

HRESULT RegisterChannelManagerFactory() {
    TheChannelManager() = MakeChannelManager();
    if (!TheChannelManager()) return E_OUTOFMEMORY;
    CComPtr<Factory> factory;
    factory.Attach(new (std::nothrow) Factory());
    if (!factory) return E_OUTOFMEMORY;
    return RegisterStandin(kChannelManagerFactoryContract, static_cast<IChannelManagerFactory*>(factory.p));
}

int LocalListRefreshCount() { return TheChannelManager() ? TheChannelManager()->localListRefreshes() : 0; }

CChannelManagerStandin* InstalledChannelManager() { return TheChannelManager(); }

}  // namespace host_standins
