#pragma once
// The host's player object ("KyP"): what it plays, its state and programme title, and its
// play-information object, all set by the test or the demo. Every call on the play
// information and on the items it hands out, and every play request, goes into one log.
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include "host/IKyP.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

// Lines such as "info.BeginPlayItems", "info.AddOnlineItem 34 12 0 0", "item.SetVtp 2",
// "Play 5 0" and "PlayLocal 23 0 -1", in call order.
using PlayerCallLog = std::vector<std::wstring>;

// One item of the play list, in the order it was added.
struct PlayListItem {
    bool local = false;             // AddLocalItem (slot 28); else AddChannelItem (17) or AddOnlineItem (29)
    long catalogId = 0;
    long channelId = 0;
    long collectionId = 0;          // slot 17's third value
    long flagWord = 0;              // slot 17's fourth value
    long collection = 0;            // slot 17's fifth value
    long number = 0;                // slot 17's sixth value
    long downloadFlag = 0;          // slot 17's seventh value
    std::wstring path;              // a local item's file
    long position = 0;              // a local item's slot 27
};

// The play list the play information holds: emptied by BeginPlayItems (slot 8), filled by
// the add slots, with the collection header its setters give.
struct PlayerPlayList {
    std::vector<PlayListItem> items;
    std::wstring collectionName;    // 25
    long programType = 0;           // 63
    long startMode = 0;             // 67
    long collectionId = 0;          // 51
    long collectionChannelId = 0;   // 87
    long collectionMark = 0;        // 45
    bool header = false;            // any of these was set
};

// One play the player was asked for, with the play list it then held.
struct PlayerPlay {
    bool local = false;             // PlayLocal (slot 217); else Play (125)
    long source = 0;
    long index = 0;
    long position = 0;
    PlayerPlayList list;
    // The index names an item of the list.
    bool InRange() const { return index >= 0 && static_cast<size_t>(index) < list.items.size(); }
};

// What the play information tells of the item playing now (its "current request" and its
// "playing entry" are that item), set by the test or the demo.
struct PlayingEntry {
    bool present = false;           // slots 36 and 56 hand out an object
    long channelId = 0;             // 42
    long programmeId = 0;           // 50
    long fallbackProgrammeId = 0;   // 86
    bool cloud = false;             // 131
    std::wstring cloudId;           // 145
    bool guideProgramme = false;    // 141
    LONGLONG position = 0;          // 135, seconds since 1970
    bool reverse = false;           // 125 / 126
};

// The live object (player slot 157), when a live channel plays.
struct PlayerLive {
    bool present = false;
    long channelId = 0;             // 9
    long programmeId = 0;           // 50
    long fallbackProgrammeId = 0;   // 51
};

class CPlayerStandin : public NoTypeInfoDispatch<RefCounted<IKyP>> {
public:
    CPlayerStandin() : m_log(std::make_shared<PlayerCallLog>()) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE GetPlayingItem(IUnknown** item) override;
    HRESULT STDMETHODCALLTYPE GetPlayingChannelId(long* channelId) override;
    HRESULT STDMETHODCALLTYPE GetPlayState(long* state) override;
    HRESULT STDMETHODCALLTYPE GetProgrammeTitle(BSTR* title) override;
    HRESULT STDMETHODCALLTYPE Play(long source, long playIndex) override;
    HRESULT STDMETHODCALLTYPE PlayLocal(long source, long playIndex, long position) override;
    HRESULT STDMETHODCALLTYPE GetLocalPath(BSTR* path) override;
    HRESULT STDMETHODCALLTYPE GetSourceType(long* type) override;
    HRESULT STDMETHODCALLTYPE GetCollectionId(long* collectionId) override;
    // S_FALSE and null unless a live object was set.
    HRESULT STDMETHODCALLTYPE GetLiveObject(IDispatch** live) override;

    // What the player plays: a channel, its state and the programme title it shows.
    void SetPlaying(long channelId, long state, const std::wstring& title);
    // Whether GetPlayingItem hands out an object, and whether that answers IKyPPlayingInfo.
    void SetPlayingItem(bool present, bool answersPlayingInfo);
    // A file from disk playing (source type 2), or the path cleared.
    void SetPlayingLocal(const std::wstring& path, long sourceType) {
        m_localPath = path;
        m_sourceType = sourceType;
    }
    void SetCollectionId(long collectionId) { m_collectionId = collectionId; }
    void SetLive(const PlayerLive& live) { m_live = live; }
    PlayingEntry& entry() { return *m_entry; }

    int titleReads() const { return m_titleReads; }
    const PlayerCallLog& calls() const { return *m_log; }
    // The play list as it stands, and every play asked for so far with its list.
    const PlayerPlayList& playList() const { return m_record->list; }
    const std::vector<PlayerPlay>& plays() const { return m_record->plays; }
    void ClearCalls() {
        m_log->clear();
        m_record->plays.clear();
    }

    // The play list and the plays, shared with the play-information objects handed out.
    struct Record {
        PlayerPlayList list;
        std::vector<PlayerPlay> plays;
    };

private:
    long m_channelId = 0;             // playing channel, 0 none
    long m_state = 4;                 // play state; 4 and 5 show no programme
    std::wstring m_title;             // programme title
    bool m_itemPresent = true;        // GetPlayingItem gives an object
    bool m_itemAnswersInfo = true;    // that object answers IKyPPlayingInfo
    int m_titleReads = 0;             // GetProgrammeTitle calls
    std::wstring m_localPath;         // slot 7
    long m_sourceType = 0;            // slot 39
    long m_collectionId = 0;          // slot 134
    PlayerLive m_live;                // slot 157
    std::shared_ptr<PlayerCallLog> m_log;  // shared with the play-information objects handed out
    std::shared_ptr<PlayingEntry> m_entry = std::make_shared<PlayingEntry>();  // read by those objects
    std::shared_ptr<Record> m_record = std::make_shared<Record>();             // written by them
};

// A player registered under the plain service name "KyP"; null before UbexStartup.
CComPtr<CPlayerStandin> InstallPlayer();

}  // namespace host_standins
