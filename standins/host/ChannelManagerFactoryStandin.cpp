#include "standins/host/ChannelManagerFactoryStandin.h"

#include <new>

#include "host/IChannelManagerFactory.h"
#include "platform/ComPtr.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/RefCounted.h"

namespace host_standins {
namespace {

constexpr wchar_t kDownloadPrefix[] = L"vyro://download/";
constexpr wchar_t kPlayPrefix[] = L"vyro://play/";
int g_refreshes = 0;  // local-list refreshes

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

class ChannelManager : public NoTypeInfoDispatch<RefCounted<IChannelManager, IChannelLocalList>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, __uuidof(IChannelManager)))
            *out = static_cast<IChannelManager*>(this);
        else if (IsEqualIID(iid, __uuidof(IChannelLocalList)))
            *out = static_cast<IChannelLocalList*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetEpgSchedule(long, IUnknown** schedule) override {
        if (!schedule) return E_POINTER;
        *schedule = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Refresh() override {
        ++g_refreshes;
        return S_OK;
    }
};

class Factory : public RefCounted<IChannelManagerFactory> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IChannelManagerFactory)))
            return E_NOINTERFACE;
        *out = static_cast<IChannelManagerFactory*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetChannelManager(IChannelManager** manager) override {
        if (!manager) return E_POINTER;
        *manager = new (std::nothrow) ChannelManager();
        return *manager ? S_OK : E_OUTOFMEMORY;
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
    g_refreshes = 0;
    CComPtr<Factory> factory;
    factory.Attach(new (std::nothrow) Factory());
    if (!factory) return E_OUTOFMEMORY;
    return RegisterStandin(kChannelManagerFactoryContract, static_cast<IChannelManagerFactory*>(factory.p));
}

int LocalListRefreshCount() { return g_refreshes; }

}  // namespace host_standins
