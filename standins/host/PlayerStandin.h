#pragma once
// The host's player object ("KyP"): what it plays, its state and programme title, and its
// playing-item object, all set by the test or the demo.
#include <windows.h>
#include <string>

#include "host/IKyP.h"
#include "platform/ComPtr.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/RefCounted.h"

namespace host_standins {

class CPlayerStandin : public NoTypeInfoDispatch<RefCounted<IKyP>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS


    HRESULT STDMETHODCALLTYPE GetPlayingItem(IUnknown** item) override;
    HRESULT STDMETHODCALLTYPE GetPlayingChannelId(long* channelId) override;
    HRESULT STDMETHODCALLTYPE GetPlayState(long* state) override;
    HRESULT STDMETHODCALLTYPE GetProgrammeTitle(BSTR* title) override;

    // What the player plays: a channel, its state and the programme title it shows.
    void SetPlaying(long channelId, long state, const std::wstring& title);
    // Whether GetPlayingItem hands out an object, and whether that answers IKyPPlayingInfo.
    void SetPlayingItem(bool present, bool answersPlayingInfo);

    int titleReads() const { return m_titleReads; }

private:
    long m_channelId = 0;             // playing channel, 0 none
    long m_state = 4;                 // play state; 4 and 5 show no programme
    std::wstring m_title;             // programme title
    bool m_itemPresent = true;        // GetPlayingItem gives an object
    bool m_itemAnswersInfo = true;    // that object answers IKyPPlayingInfo
    int m_titleReads = 0;             // GetProgrammeTitle calls
};

// A player registered under the plain service name "KyP"; null before UbexStartup.
CComPtr<CPlayerStandin> InstallPlayer();

}  // namespace host_standins
