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

    // What the player plays: a channel, its state and the programme title it shows.
    void SetPlaying(long channelId, long state, const std::wstring& title);
    // Whether GetPlayingItem hands out an object, and whether that answers IKyPPlayingInfo.
    void SetPlayingItem(bool present, bool answersPlayingInfo);

    int titleReads() const { return m_titleReads; }
    const PlayerCallLog& calls() const { return *m_log; }
    void ClearCalls() { m_log->clear(); }

private:
    long m_channelId = 0;             // playing channel, 0 none
    long m_state = 4;                 // play state; 4 and 5 show no programme
    std::wstring m_title;             // programme title
    bool m_itemPresent = true;        // GetPlayingItem gives an object
    bool m_itemAnswersInfo = true;    // that object answers IKyPPlayingInfo
    int m_titleReads = 0;             // GetProgrammeTitle calls
    std::shared_ptr<PlayerCallLog> m_log;  // shared with the play-information objects handed out
};

// A player registered under the plain service name "KyP"; null before UbexStartup.
CComPtr<CPlayerStandin> InstallPlayer();

}  // namespace host_standins
