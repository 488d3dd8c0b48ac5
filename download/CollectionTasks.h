#pragma once
// The episodes of a collection waiting for the batch download dialog: the collection folder
// the host fills through AddHjTask, AddHjTask2 and play links, the dialog that lists them,
// and the collection windows the host asks to close.
#include <windows.h>
#include <string>
#include <vector>

#include "host/IChannelManagerFactory.h"
#include "platform/ComPtr.h"
#include "tamrel.h"

class CollectionTasks {
public:
    // One episode as AddHjTask or AddHjTask2 hand it over; strings are borrowed.
    struct Episode {
        bool extended = false;   // AddHjTask2: the fields from disableDownload on count
        long channelId = 0, catalogId = 0, hjId = 0, channelType = 0;
        BSTR name = nullptr;     // the episode name
        BSTR hjName = nullptr;   // the collection name
        long disableDownload = 0;
        long ft = 0, selFt = -1;
        BSTR epg = nullptr;      // the programme-guide flag as decimal text; empty: not set
    };

    CollectionTasks() noexcept = default;
    CollectionTasks(const CollectionTasks&) = delete;
    CollectionTasks& operator=(const CollectionTasks&) = delete;

    // Adds a prepared task for the episode to the collection folder (made on first use);
    // S_FALSE when the folder already holds the channel or nothing could be made.
    HRESULT AddEpisode(const Episode& episode, long startMode) noexcept;
    // Hands each "||"-separated link (the last piece too, even when empty) to AddHjPlayLink.
    static void AddPlayLinks(IChannelManagerFactory* factory, BSTR links, IDownloadMgr* mgr) noexcept;
    // Opens the batch download dialog over the folder (ShowCollectionDlg); mgr settles the
    // default save path first.
    HRESULT ShowDialog(long preferFt, bool startDownloadWndShown, IDownloadMgr* mgr) noexcept;
    // Calls "close" on each collection window when close is VARIANT_TRUE, then forgets them.
    void CloseWindows(VARIANT_BOOL close) noexcept;
    // Drops the folder (ReleaseDownloadMgr).
    void Release() noexcept { m_pCollectionFolder.Release(); }

    ICollectionFolder* folder() const noexcept { return m_pCollectionFolder; }

private:
    CComPtr<ICollectionFolder> m_pCollectionFolder;      // null until the first episode
    std::vector<CComPtr<IDispatch>> m_vecCollectionWnd;  // collection windows; nothing here adds to it
};

// The name of an episode's file without its extension: illegal characters replaced by the
// host's file-name service, a ".MP4" it carries (or that is added) cut again. Unchanged
// without the service.
std::wstring CollectionFileName(BSTR name);
// Lets factory parse link and adds the episode it names through mgr's AddHjTask2; a link
// that does not parse, or names a whole collection, adds nothing.
void AddHjPlayLink(IChannelManagerFactory* factory, BSTR link, IDownloadMgr* mgr) noexcept;
