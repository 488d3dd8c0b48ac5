#pragma once
// The programme the player is playing, as the host last told the manager; empty (channel 0,
// empty names) until then and after the host cleared it.
#include <windows.h>
#include <oaidl.h>
#include <string>

#include "tamrel.h"

class CurrentPlaying {
public:
    // A channel id of 1 or above sets the record, 0 or below clears it. True when the record
    // changed: always for a set, for a clear only when something was playing.
    bool Change(long channelId, long catalogId, long channelType, BSTR name, BSTR hjName);
    // playingChannelChanged on listener with the record.
    void Tell(IDownloadEventFilter* listener) const noexcept;

private:
    long m_nCurChannelId = 0;      // 0 nothing playing
    long m_nCurCatalogId = 0;
    long m_nCurChannelType = 0;
    std::wstring m_strCurName;     // empty for a null name
    std::wstring m_strCurHjName;   // collection name, empty for a null name
};
