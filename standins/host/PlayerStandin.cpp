#include "standins/host/PlayerStandin.h"

#include <oleauto.h>
#include <new>

#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {

// The playing item; answers IKyPPlayingInfo or, when told not to, IDispatch only.
class CPlayingItemStandin : public NoTypeInfoDispatch<RefCounted<IKyPPlayingInfo>> {
public:
    explicit CPlayingItemStandin(bool answersInfo) : m_answersInfo(answersInfo) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const bool info = m_answersInfo && IsEqualIID(iid, __uuidof(IKyPPlayingInfo));
        if (!info && !IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
        *out = static_cast<IKyPPlayingInfo*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS

private:
    const bool m_answersInfo;  // QueryInterface gives IKyPPlayingInfo
};

}  // namespace

HRESULT STDMETHODCALLTYPE CPlayerStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IKyP))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IKyP*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetPlayingItem(IUnknown** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (!m_itemPresent) return S_FALSE;
    auto* object = new (std::nothrow) CPlayingItemStandin(m_itemAnswersInfo);
    if (!object) return E_OUTOFMEMORY;
    *item = static_cast<IKyPPlayingInfo*>(object);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetPlayingChannelId(long* channelId) {
    if (!channelId) return E_POINTER;
    *channelId = m_channelId;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetPlayState(long* state) {
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetProgrammeTitle(BSTR* title) {
    if (!title) return E_POINTER;
    ++m_titleReads;
    *title = SysAllocStringLen(m_title.data(), static_cast<UINT>(m_title.size()));
    return *title ? S_OK : E_OUTOFMEMORY;
}

void CPlayerStandin::SetPlaying(long channelId, long state, const std::wstring& title) {
    m_channelId = channelId;
    m_state = state;
    m_title = title;
}

void CPlayerStandin::SetPlayingItem(bool present, bool answersPlayingInfo) {
    m_itemPresent = present;
    m_itemAnswersInfo = answersPlayingInfo;
}

CComPtr<CPlayerStandin> InstallPlayer() {
    CComPtr<CPlayerStandin> player;
    player.Attach(new (std::nothrow) CPlayerStandin());
    if (!player || FAILED(RegisterStandin(kPlayerServiceName, static_cast<IKyP*>(player.p)))) return nullptr;
    return player;
}

}  // namespace host_standins
