#include "standins/host/PlayerStandin.h"

#include <oleauto.h>
#include <initializer_list>
#include <new>

#include "standins/common/HostCallCount.h"
#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {

std::wstring Line(const wchar_t* who, const wchar_t* what, std::initializer_list<long> values) {
    std::wstring line = std::wstring(who) + L"." + what;
    for (long v : values) line += L" " + std::to_wstring(v);
    return line;
}

// The play-information object ("info") and the items it hands out ("item"); answers
// IKyPPlayingInfo or, when told not to, IDispatch only.
class CPlayingItemStandin : public NoTypeInfoDispatch<RefCounted<IKyPPlayingInfo>> {
public:
    CPlayingItemStandin(bool answersInfo, const wchar_t* who, std::shared_ptr<PlayerCallLog> log,
                        std::shared_ptr<PlayingEntry> entry)
        : m_answersInfo(answersInfo), m_who(who), m_log(std::move(log)), m_entry(std::move(entry)) {}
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

    HRESULT STDMETHODCALLTYPE BeginPlayItems() override { return Log(L"BeginPlayItems", {}); }
    HRESULT STDMETHODCALLTYPE AddOnlineItem(long catalogId, long channelId, long r0, long r1, IUnknown** item) override {
        Log(L"AddOnlineItem", {catalogId, channelId, r0, r1});
        return NewItem(item);
    }
    HRESULT STDMETHODCALLTYPE AddLocalItem(BSTR path, IUnknown** item) override {
        m_log->push_back(m_who + L".AddLocalItem " + std::wstring(path ? path : L"", SysStringLen(path)));
        return NewItem(item);
    }
    HRESULT STDMETHODCALLTYPE SetStartMode(long v) override { return Log(L"SetStartMode", {v}); }
    HRESULT STDMETHODCALLTYPE SetCollectionMark(long v) override { return Log(L"SetCollectionMark", {v}); }
    HRESULT STDMETHODCALLTYPE SetCollectionName(BSTR name) override { return Text(L"SetCollectionName", name); }
    HRESULT STDMETHODCALLTYPE SetCollectionId(long v) override { return Log(L"SetCollectionId", {v}); }
    HRESULT STDMETHODCALLTYPE SetFlagWord(long v) override { return Log(L"SetFlagWord", {v}); }
    HRESULT STDMETHODCALLTYPE SetProgrammeName(BSTR name) override { return Text(L"SetProgrammeName", name); }
    HRESULT STDMETHODCALLTYPE SetSelectedFormat(long v) override { return Log(L"SetSelectedFormat", {v}); }
    HRESULT STDMETHODCALLTYPE SetFormat(long v) override { return Log(L"SetFormat", {v}); }
    HRESULT STDMETHODCALLTYPE SetVtp(long v) override { return Log(L"SetVtp", {v}); }
    HRESULT STDMETHODCALLTYPE SetFirstBitFlag(long v) override { return Log(L"SetFirstBitFlag", {v}); }
    HRESULT STDMETHODCALLTYPE SetProgrammeGuide(VARIANT_BOOL v) override {
        return Log(L"SetProgrammeGuide", {v == VARIANT_TRUE ? 1L : 0L});
    }
    HRESULT STDMETHODCALLTYPE SetCatalogId(long v) override { return Log(L"SetCatalogId", {v}); }
    HRESULT STDMETHODCALLTYPE SetChannelId(long v) override { return Log(L"SetChannelId", {v}); }
    HRESULT STDMETHODCALLTYPE SetPlayChannelId(long v) override { return Log(L"SetPlayChannelId", {v}); }
    HRESULT STDMETHODCALLTYPE SetMark(long v) override { return Log(L"SetMark", {v}); }
    // The side panel's part: the playing entry's values, and every setter logged.
    HRESULT STDMETHODCALLTYPE GetCount(long* count) override { return Number(count, m_entry->count); }
    HRESULT STDMETHODCALLTYPE AddChannelItem(long catalogId, long channelId, long reserved, long flagWord, long collection,
                                             long index, long downloadFlag) override {
        return Log(L"AddChannelItem", {catalogId, channelId, reserved, flagWord, collection, index, downloadFlag});
    }
    HRESULT STDMETHODCALLTYPE GetPlayRequest(IDispatch** request) override { return Entry(request, true); }
    HRESULT STDMETHODCALLTYPE GetCurrentRequest(long, IDispatch** request) override {
        return Entry(request, m_entry->present);
    }
    HRESULT STDMETHODCALLTYPE GetChannelId(long* id) override { return Number(id, m_entry->channelId); }
    HRESULT STDMETHODCALLTYPE GetProgrammeId(long* id) override { return Number(id, m_entry->programmeId); }
    HRESULT STDMETHODCALLTYPE GetPlayingEntry(long, long, IDispatch** entry) override {
        return Entry(entry, m_entry->present);
    }
    HRESULT STDMETHODCALLTYPE GetProgramType(long* type) override { return Number(type, m_entry->programType); }
    HRESULT STDMETHODCALLTYPE GetFallbackProgrammeId(long* id) override {
        return Number(id, m_entry->fallbackProgrammeId);
    }
    HRESULT STDMETHODCALLTYPE GetChannelItem(long channelId, IDispatch** item) override {
        Log(L"GetChannelItem", {channelId});
        return Entry(item, true);
    }
    HRESULT STDMETHODCALLTYPE GetReverse(VARIANT_BOOL* reverse) override { return Flag(reverse, m_entry->reverse); }
    HRESULT STDMETHODCALLTYPE SetReverse(VARIANT_BOOL reverse, long r0, long r1) override {
        m_entry->reverse = reverse == VARIANT_TRUE;
        return Log(L"SetReverse", {reverse == VARIANT_TRUE ? 1L : 0L, r0, r1});
    }
    HRESULT STDMETHODCALLTYPE GetIsCloud(VARIANT_BOOL* cloud) override { return Flag(cloud, m_entry->cloud); }
    HRESULT STDMETHODCALLTYPE SetCloudMark(long v) override { return Log(L"SetCloudMark", {v}); }
    HRESULT STDMETHODCALLTYPE GetPosition(LONGLONG* position) override {
        if (!position) return E_POINTER;
        *position = m_entry->position;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetStart(LONGLONG t) override { return Log(L"SetStart", {static_cast<long>(t)}); }
    HRESULT STDMETHODCALLTYPE SetEnd(LONGLONG t) override { return Log(L"SetEnd", {static_cast<long>(t)}); }
    HRESULT STDMETHODCALLTYPE SetTitle(BSTR title) override { return Text(L"SetTitle", title); }
    HRESULT STDMETHODCALLTYPE GetIsGuideProgramme(VARIANT_BOOL* guide) override {
        return Flag(guide, m_entry->guideProgramme);
    }
    HRESULT STDMETHODCALLTYPE SetGuideMark(long v) override { return Log(L"SetGuideMark", {v}); }
    HRESULT STDMETHODCALLTYPE SetCloudNumberA(BSTR text) override { return Text(L"SetCloudNumberA", text); }
    HRESULT STDMETHODCALLTYPE GetCloudId(BSTR* id) override {
        if (!id) return E_POINTER;
        *id = SysAllocStringLen(m_entry->cloudId.data(), static_cast<UINT>(m_entry->cloudId.size()));
        return *id ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE SetCloudTaskId(BSTR id) override { return Text(L"SetCloudTaskId", id); }
    HRESULT STDMETHODCALLTYPE SetCloudNumberB(BSTR text) override { return Text(L"SetCloudNumberB", text); }

private:
    HRESULT Log(const wchar_t* what, std::initializer_list<long> values) {
        m_log->push_back(Line(m_who.c_str(), what, values));
        return S_OK;
    }
    HRESULT Text(const wchar_t* what, BSTR text) {
        m_log->push_back(m_who + L"." + what + L" " + std::wstring(text ? text : L"", SysStringLen(text)));
        return S_OK;
    }
    HRESULT NewItem(IUnknown** item) {
        if (!item) return E_POINTER;
        *item = static_cast<IKyPPlayingInfo*>(new (std::nothrow) CPlayingItemStandin(true, L"item", m_log, m_entry));
        return *item ? S_OK : E_OUTOFMEMORY;
    }
    // The playing entry as an object of this interface ("entry" in the log).
    HRESULT Entry(IDispatch** out, bool present) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!present) return S_FALSE;
        *out = static_cast<IKyPPlayingInfo*>(new (std::nothrow) CPlayingItemStandin(true, L"entry", m_log, m_entry));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Number(long* out, long value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    static HRESULT Flag(VARIANT_BOOL* out, bool value) {
        if (!out) return E_POINTER;
        *out = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    const bool m_answersInfo;              // QueryInterface gives IKyPPlayingInfo
    const std::wstring m_who;              // "info" or "item" in the log
    std::shared_ptr<PlayerCallLog> m_log;  // the player's log
    std::shared_ptr<PlayingEntry> m_entry; // the player's playing entry
};

class CLiveStandin : public NoTypeInfoDispatch<RefCounted<IKyPLiveInfo>> {
public:
    explicit CLiveStandin(const PlayerLive& live) : m_live(live) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IKyPLiveInfo))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IKyPLiveInfo*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetChannelId(long* id) override { return Number(id, m_live.channelId); }
    HRESULT STDMETHODCALLTYPE GetProgrammeId(long* id) override { return Number(id, m_live.programmeId); }
    HRESULT STDMETHODCALLTYPE GetFallbackProgrammeId(long* id) override { return Number(id, m_live.fallbackProgrammeId); }

private:
    static HRESULT Number(long* out, long value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    const PlayerLive m_live;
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
    CountHostCall();
    if (!item) return E_POINTER;
    *item = nullptr;
    if (!m_itemPresent) return S_FALSE;
    auto* object = new (std::nothrow) CPlayingItemStandin(m_itemAnswersInfo, L"info", m_log, m_entry);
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
    CountHostCall();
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

HRESULT STDMETHODCALLTYPE CPlayerStandin::Play(long source, long playIndex) {
    m_log->push_back(L"Play " + std::to_wstring(source) + L" " + std::to_wstring(playIndex));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::PlayLocal(long source, long playIndex, long position) {
    m_log->push_back(L"PlayLocal " + std::to_wstring(source) + L" " + std::to_wstring(playIndex) + L" " +
                     std::to_wstring(position));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetLocalPath(BSTR* path) {
    if (!path) return E_POINTER;
    *path = SysAllocStringLen(m_localPath.data(), static_cast<UINT>(m_localPath.size()));
    return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetSourceType(long* type) {
    if (!type) return E_POINTER;
    *type = m_sourceType;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetCollectionId(long* collectionId) {
    if (!collectionId) return E_POINTER;
    *collectionId = m_collectionId;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetLiveObject(IDispatch** live) {
    if (!live) return E_POINTER;
    *live = nullptr;
    if (!m_live.present) return S_FALSE;
    *live = static_cast<IKyPLiveInfo*>(new (std::nothrow) CLiveStandin(m_live));
    return *live ? S_OK : E_OUTOFMEMORY;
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
