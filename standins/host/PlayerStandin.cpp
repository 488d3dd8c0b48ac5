/*
 * Simulates a player that remembers what it is told. GetPlayingItem hands out a play-information
 * object, through which a caller builds a play list and sets its header values; Play and PlayLocal
 * then record that list along with their arguments. The player and the objects it hands out share
 * the log, the playing entry and the record through shared pointers, so a change made through one
 * is seen by the others, and the objects may outlive the player. BeginPlayItems wipes the list and
 * its header, so it has to come before the other list calls.
 */
#include "standins/host/PlayerStandin.h"

#include <oleauto.h>
#include <initializer_list>
#include <new>

#include "standins/common/HostCallCount.h"
#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {

// Builds one log line: "info", "SetMark" and {5} give "info.SetMark 5", and an empty list gives
// just "info.BeginPlayItems".
std::wstring Line(const wchar_t* who, const wchar_t* what, std::initializer_list<long> values) {
    std::wstring line = std::wstring(who) + L"." + what;
    for (long v : values) line += L" " + std::to_wstring(v);
    return line;
}

// The play-information object ("info") and the items it hands out ("item"); answers
// IKyPPlayingInfo or, when told not to, IDispatch only.
class CPlayingItemStandin : public NoTypeInfoDispatch<RefCounted<IKyPPlayingInfo>> {
public:
    using Record = CPlayerStandin::Record;
    // Both marks are negative, so they cannot clash with a play-list index, which starts at 0.
    static constexpr long kInfo = -1;   // the play information itself
    static constexpr long kEntry = -2;  // the playing entry
    // item: the play-list item this object stands for, or kInfo or kEntry.
    CPlayingItemStandin(bool answersInfo, const wchar_t* who, std::shared_ptr<PlayerCallLog> log,
                        std::shared_ptr<PlayingEntry> entry, std::shared_ptr<Record> record, long item = kInfo)
        : m_answersInfo(answersInfo),
          m_who(who),
          m_log(std::move(log)),
          m_entry(std::move(entry)),
          m_record(std::move(record)),
          m_item(item) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // With m_answersInfo off, the query for IKyPPlayingInfo fails although the object
        // implements it, which lets a test see how a caller copes with a plain IDispatch.
        const bool info = m_answersInfo && IsEqualIID(iid, __uuidof(IKyPPlayingInfo));
        if (!info && !IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
        *out = static_cast<IKyPPlayingInfo*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE BeginPlayItems() override {
        // Replaces the whole list, header values and header mark included. On an item or the
        // playing entry the call is only logged.
        if (m_item == kInfo) m_record->list = PlayerPlayList{};
        return Log(L"BeginPlayItems", {});
    }
    HRESULT STDMETHODCALLTYPE AddOnlineItem(long catalogId, long channelId, long r0, long r1, IUnknown** item) override {
        // Logged before NewItem checks the out pointer, so a call with a null pointer still shows
        // in the log. The last two numbers go to the log but not into the item.
        Log(L"AddOnlineItem", {catalogId, channelId, r0, r1});
        PlayListItem added;
        added.catalogId = catalogId;
        added.channelId = channelId;
        return NewItem(item, added);
    }
    HRESULT STDMETHODCALLTYPE AddLocalItem(BSTR path, IUnknown** item) override {
        // SysStringLen gives 0 for a null BSTR, so a null path becomes an empty string; otherwise
        // the stored length is used and embedded nulls survive.
        m_log->push_back(m_who + L".AddLocalItem " + std::wstring(path ? path : L"", SysStringLen(path)));
        PlayListItem added;
        added.local = true;
        added.path.assign(path ? path : L"", SysStringLen(path));
        return NewItem(item, added);
    }
    HRESULT STDMETHODCALLTYPE SetStartMode(long v) override {
        // The header setters share this pattern: the play information stores the value and logs
        // it, other objects just log it. SetStartMode(3) on the play information stores 3, marks
        // the header as set and logs "info.SetStartMode 3".
        if (m_item == kInfo) Header().startMode = v;
        return Log(L"SetStartMode", {v});
    }
    HRESULT STDMETHODCALLTYPE SetCollectionMark(long v) override {
        if (m_item == kInfo) Header().collectionMark = v;
        return Log(L"SetCollectionMark", {v});
    }
    HRESULT STDMETHODCALLTYPE SetCollectionName(BSTR name) override {
        if (m_item == kInfo) Header().collectionName.assign(name ? name : L"", SysStringLen(name));
        return Text(L"SetCollectionName", name);
    }
    HRESULT STDMETHODCALLTYPE SetCollectionId(long v) override {
        if (m_item == kInfo) Header().collectionId = v;
        return Log(L"SetCollectionId", {v});
    }
    HRESULT STDMETHODCALLTYPE SetProgramType(long v) override {
        if (m_item == kInfo) Header().programType = v;
        return Log(L"SetProgramType", {v});
    }
    HRESULT STDMETHODCALLTYPE SetCollectionChannelId(long v) override {
        if (m_item == kInfo) Header().collectionChannelId = v;
        return Log(L"SetCollectionChannelId", {v});
    }
    // On a local item of the play list: its play position.
    HRESULT STDMETHODCALLTYPE SetFlagWord(long v) override {
        // The sign is tested before the cast, since a negative mark would turn into a huge index.
        // The upper bound matters because BeginPlayItems may have emptied the list after this item
        // was made. Nothing here tests for a local item, so an online one takes the position as
        // well.
        if (m_item >= 0 && static_cast<size_t>(m_item) < m_record->list.items.size())
            m_record->list.items[static_cast<size_t>(m_item)].position = v;
        return Log(L"SetFlagWord", {v});
    }
    HRESULT STDMETHODCALLTYPE SetProgrammeName(BSTR name) override { return Text(L"SetProgrammeName", name); }
    HRESULT STDMETHODCALLTYPE SetSelectedFormat(long v) override { return Log(L"SetSelectedFormat", {v}); }
    HRESULT STDMETHODCALLTYPE SetFormat(long v) override { return Log(L"SetFormat", {v}); }
    HRESULT STDMETHODCALLTYPE SetVtp(long v) override { return Log(L"SetVtp", {v}); }
    HRESULT STDMETHODCALLTYPE SetFirstBitFlag(long v) override { return Log(L"SetFirstBitFlag", {v}); }
    HRESULT STDMETHODCALLTYPE SetProgrammeGuide(VARIANT_BOOL v) override {
        // Just VARIANT_TRUE, which is -1, is logged as 1; other values are logged as 0.
        return Log(L"SetProgrammeGuide", {v == VARIANT_TRUE ? 1L : 0L});
    }
    HRESULT STDMETHODCALLTYPE SetCatalogId(long v) override { return Log(L"SetCatalogId", {v}); }
    HRESULT STDMETHODCALLTYPE SetChannelId(long v) override { return Log(L"SetChannelId", {v}); }
    HRESULT STDMETHODCALLTYPE SetPlayChannelId(long v) override { return Log(L"SetPlayChannelId", {v}); }
    HRESULT STDMETHODCALLTYPE SetMark(long v) override { return Log(L"SetMark", {v}); }
    // The side panel's part: the playing entry's values, and every setter logged.
    HRESULT STDMETHODCALLTYPE GetCount(long* count) override {
        // Counts the player's shared list, whichever object is asked.
        return Number(count, static_cast<long>(m_record->list.items.size()));
    }
    HRESULT STDMETHODCALLTYPE AddChannelItem(long catalogId, long channelId, long reserved, long flagWord, long collection,
                                             long index, long downloadFlag) override {
        // Unlike AddOnlineItem this returns no object for the new entry, so its details must come
        // in this one call.
        if (m_item == kInfo) {
            PlayListItem added;
            added.catalogId = catalogId;
            added.channelId = channelId;
            // The argument called reserved is kept as the collection id, and index further down as
            // the item's number. A call with 3, 42, 7, 0, 1, 2, 0 stores collection id 7, flag
            // word 0, collection 1, number 2 and download flag 0.
            added.collectionId = reserved;
            added.flagWord = flagWord;
            added.collection = collection;
            added.number = index;
            added.downloadFlag = downloadFlag;
            m_record->list.items.push_back(added);
        }
        return Log(L"AddChannelItem", {catalogId, channelId, reserved, flagWord, collection, index, downloadFlag});
    }
    // Succeeds even when no entry is playing, whereas GetCurrentRequest and GetPlayingEntry then
    // answer S_FALSE with a null pointer.
    HRESULT STDMETHODCALLTYPE GetPlayRequest(IDispatch** request) override { return Entry(request, true); }
    HRESULT STDMETHODCALLTYPE GetCurrentRequest(long, IDispatch** request) override {
        return Entry(request, m_entry->present);
    }
    // Read from the shared entry at each call, so an object made earlier reports later changes
    // too.
    HRESULT STDMETHODCALLTYPE GetChannelId(long* id) override { return Number(id, m_entry->channelId); }
    HRESULT STDMETHODCALLTYPE GetProgrammeId(long* id) override { return Number(id, m_entry->programmeId); }
    HRESULT STDMETHODCALLTYPE GetPlayingEntry(long, long, IDispatch** entry) override {
        return Entry(entry, m_entry->present);
    }
    HRESULT STDMETHODCALLTYPE GetFallbackProgrammeId(long* id) override {
        return Number(id, m_entry->fallbackProgrammeId);
    }
    HRESULT STDMETHODCALLTYPE GetChannelItem(long channelId, IDispatch** item) override {
        Log(L"GetChannelItem", {channelId});
        // The channel asked for is only logged; the object returned stands for the playing entry
        // whatever the number was.
        return Entry(item, true);
    }
    HRESULT STDMETHODCALLTYPE GetReverse(VARIANT_BOOL* reverse) override { return Flag(reverse, m_entry->reverse); }
    HRESULT STDMETHODCALLTYPE SetReverse(VARIANT_BOOL reverse, long r0, long r1) override {
        // Written to the shared entry, so GetReverse on another object of the same player reports
        // the new value.
        m_entry->reverse = reverse == VARIANT_TRUE;
        return Log(L"SetReverse", {reverse == VARIANT_TRUE ? 1L : 0L, r0, r1});
    }
    HRESULT STDMETHODCALLTYPE GetIsCloud(VARIANT_BOOL* cloud) override { return Flag(cloud, m_entry->cloud); }
    HRESULT STDMETHODCALLTYPE SetCloudMark(long v) override { return Log(L"SetCloudMark", {v}); }
    HRESULT STDMETHODCALLTYPE GetPosition(LONGLONG* position) override {
        // Done by hand because Number writes a long and the position is 64 bits wide.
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
        // An empty id still yields a non-null BSTR, so null here can only mean that memory ran
        // out.
        return *id ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE SetCloudTaskId(BSTR id) override { return Text(L"SetCloudTaskId", id); }
    HRESULT STDMETHODCALLTYPE SetCloudNumberB(BSTR text) override { return Text(L"SetCloudNumberB", text); }

private:
    // Returns S_OK throughout, so a setter can log and return in one statement.
    HRESULT Log(const wchar_t* what, std::initializer_list<long> values) {
        m_log->push_back(Line(m_who.c_str(), what, values));
        return S_OK;
    }
    // The text form of Log: a title News on the play information gives "info.SetTitle News", and a
    // null text leaves nothing after the space.
    HRESULT Text(const wchar_t* what, BSTR text) {
        m_log->push_back(m_who + L"." + what + L" " + std::wstring(text ? text : L"", SysStringLen(text)));
        return S_OK;
    }
    // Gives the list for writing and marks its header as set, so a list with header values can be
    // told from one with items alone. Use it only for writing header values, as the mark is set by
    // the call itself.
    PlayerPlayList& Header() {
        m_record->list.header = true;
        return m_record->list;
    }
    // A new item: on the play information it joins the play list, its object stands for it.
    HRESULT NewItem(IUnknown** item, const PlayListItem& added) {
        // Checked before the list is touched, so a call with nowhere to put the object adds no
        // item.
        if (!item) return E_POINTER;
        long index = -1;
        if (m_item == kInfo) {
            // The size before the push is the new item's index: with two items already listed, the
            // new one gets 2, and SetFlagWord later finds it by that number.
            index = static_cast<long>(m_record->list.items.size());
            m_record->list.items.push_back(added);
        }
        *item = static_cast<IKyPPlayingInfo*>(
            new (std::nothrow) CPlayingItemStandin(true, L"item", m_log, m_entry, m_record, index));
        return *item ? S_OK : E_OUTOFMEMORY;
    }
    // The playing entry as an object of this interface ("entry" in the log).
    HRESULT Entry(IDispatch** out, bool present) {
        // Makes a new object on each call, owned by the caller, though they all read the same
        // shared entry.
        if (!out) return E_POINTER;
        *out = nullptr;
        // S_FALSE passes a SUCCEEDED test, so callers have to check the pointer as well.
        if (!present) return S_FALSE;
        *out = static_cast<IKyPPlayingInfo*>(new (std::nothrow) CPlayingItemStandin(true, L"entry", m_log, m_entry, m_record, kEntry));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Number(long* out, long value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Converts because VARIANT_TRUE is -1, not the 1 that a C++ true would become.
    static HRESULT Flag(VARIANT_BOOL* out, bool value) {
        if (!out) return E_POINTER;
        *out = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    const bool m_answersInfo;              // QueryInterface gives IKyPPlayingInfo
    // Entry passes "entry" here as well.
    const std::wstring m_who;              // "info" or "item" in the log
    std::shared_ptr<PlayerCallLog> m_log;  // the player's log
    std::shared_ptr<PlayingEntry> m_entry; // the player's playing entry
    std::shared_ptr<Record> m_record;      // the player's play list and plays
    const long m_item;                     // the play-list item this is, kInfo or kEntry
};

// Answers for the live programme from values fixed when it was made. Unlike the playing item it
// shares nothing with the player, so later changes there do not reach an object already handed
// out.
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
    // Counted before the checks, so calls that fail or find no item count too.
    CountHostCall();
    if (!item) return E_POINTER;
    *item = nullptr;
    if (!m_itemPresent) return S_FALSE;
    // The item argument is left at kInfo, which is what lets this object change the play list.
    // Each call makes a new object over the same shared list, so a list begun through one can be
    // continued through the next.
    auto* object = new (std::nothrow) CPlayingItemStandin(m_itemAnswersInfo, L"info", m_log, m_entry, m_record);
    if (!object) return E_OUTOFMEMORY;
    *item = static_cast<IKyPPlayingInfo*>(object);
    return S_OK;
}

// Not counted as a host call, unlike GetPlayState and GetPlayingItem.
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
    // Counts reads with a valid pointer, even if the allocation below then fails.
    ++m_titleReads;
    *title = SysAllocStringLen(m_title.data(), static_cast<UINT>(m_title.size()));
    return *title ? S_OK : E_OUTOFMEMORY;
}

// Starts nothing; it logs the call and records it with the play list as it stands now. Source 1
// and index 0 log "Play 1 0". The fourth value, the position, is 0 because this call has none.
HRESULT STDMETHODCALLTYPE CPlayerStandin::Play(long source, long playIndex) {
    m_log->push_back(L"Play " + std::to_wstring(source) + L" " + std::to_wstring(playIndex));
    m_record->plays.push_back(PlayerPlay{false, source, playIndex, 0, m_record->list});
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::PlayLocal(long source, long playIndex, long position) {
    m_log->push_back(L"PlayLocal " + std::to_wstring(source) + L" " + std::to_wstring(playIndex) + L" " +
                     std::to_wstring(position));
    // The leading true marks a local play and is what sets it apart from one recorded by Play; the
    // position is stored as given.
    m_record->plays.push_back(PlayerPlay{true, source, playIndex, position, m_record->list});
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPlayerStandin::GetLocalPath(BSTR* path) {
    if (!path) return E_POINTER;
    *path = SysAllocStringLen(m_localPath.data(), static_cast<UINT>(m_localPath.size()));
    // With no local path set the caller gets an empty BSTR and S_OK, not null.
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
    // Without a live programme the answer is S_FALSE and null, the same convention as for a
    // missing playing item.
    if (!m_live.present) return S_FALSE;
    *live = static_cast<IKyPLiveInfo*>(new (std::nothrow) CLiveStandin(m_live));
    return *live ? S_OK : E_OUTOFMEMORY;
}

// Changes what the player's own getters report. The playing entry and the live values are separate
// and keep what they had.
void CPlayerStandin::SetPlaying(long channelId, long state, const std::wstring& title) {
    m_channelId = channelId;
    m_state = state;
    m_title = title;
}

// The second flag is fixed into an object when GetPlayingItem makes it, so objects already handed
// out keep the old behaviour. List items and playing entries are made with it on, whatever is set
// here.
void CPlayerStandin::SetPlayingItem(bool present, bool answersPlayingInfo) {
    m_itemPresent = present;
    m_itemAnswersInfo = answersPlayingInfo;
}

CComPtr<CPlayerStandin> InstallPlayer() {
    CComPtr<CPlayerStandin> player;
    // Attach takes over the creation reference; plain assignment would add another that nobody
    // releases.
    player.Attach(new (std::nothrow) CPlayerStandin());
    // The null test comes first, so a failed allocation never reaches registration. If
    // registration fails, the smart pointer lets go of the player and the caller gets null.
    if (!player || FAILED(RegisterStandin(kPlayerServiceName, static_cast<IKyP*>(player.p)))) return nullptr;
    return player;
}

}  // namespace host_standins
