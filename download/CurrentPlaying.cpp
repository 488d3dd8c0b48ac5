/*
 * Remembers the channel now playing and passes it to a listener. Change stores or clears the
 * values and returns whether there is something to report; Tell sends whatever is stored, zeros
 * and empty names included.
 */
#include "download/CurrentPlaying.h"

#include "platform/ComBSTR.h"

namespace {
std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }
}  // namespace

bool CurrentPlaying::Change(long channelId, long catalogId, long channelType, BSTR name, BSTR hjName) {
    if (channelId >= 1) {
        // Both copies are made first because they can throw; the assignments and swaps after them
        // cannot, so the state is never half changed.
        std::wstring newName = Text(name), newHjName = Text(hjName);
        m_nCurChannelId = channelId;
        m_nCurCatalogId = catalogId;
        m_nCurChannelType = channelType;
        m_strCurName.swap(newName);
        m_strCurHjName.swap(newHjName);
        return true;
    }
    // Clearing twice reports only once.
    if (m_nCurChannelId == 0) return false;
    m_nCurChannelId = m_nCurCatalogId = m_nCurChannelType = 0;
    m_strCurName.clear();
    m_strCurHjName.clear();
    return true;
}

void CurrentPlaying::Tell(IDownloadEventFilter* listener) const noexcept {
    if (!listener) return;
    CComBSTR name(m_strCurName.c_str());
    CComBSTR hjName(m_strCurHjName.c_str());
    listener->playingChannelChanged(m_nCurChannelId, m_nCurCatalogId, m_nCurChannelType, name, hjName);
}
