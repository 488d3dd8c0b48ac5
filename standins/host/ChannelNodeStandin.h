#pragma once
// Node objects of the host's channel manager with the values a test or the demo gives them:
// channel nodes (IPlayListNode and IChannelInfo: programmes, episodes, recommended
// programmes, virtual channels, watch records, favourites, search results) and plain nodes
// of another kind, which answer IPlayListNode only.
#include <windows.h>
#include <string>

#include "host/IChannelInfo.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

// What a channel node answers, by slot.
struct ChannelNodeValues {
    long kind = NODE_CHANNEL;    // 7: 3 channel, 5 recommended, 7 virtual channel
    long id = 0;                 // 9, the channel id
    long channelType = 0;        // 10, 5 live, 7 virtual, 22 numbered episodes
    long catalogId = 0;          // 11
    std::wstring name;           // 12
    long years = 0;              // 13
    long recordValue = 0;        // 15
    std::wstring actors;         // 16
    long programType = 0;        // 18 (a search result's bkType)
    long downloadFlagA = 0;      // 22
    long collectionId = 0;       // 23
    bool isCollection = false;   // 24, a programme with episodes
    long kindValue = 0;          // 26
    long groupValue = 0;         // 27
    long downloadFlagB = 0;      // 30 (a search result's vt)
    long episodeId = 0;          // 31, the episode last watched
    std::wstring episodeName;    // 32 (a search result's directors)
    long episodeCount = 0;       // 33
    long category = 0;           // 34
    long startMode = 0;          // 36
    long downloadDisabled = 0;   // 38
    long singleEpisode = 0;      // 39, what PutSingleEpisode stored
    long fallbackId = 0;         // 40
    long downloadReserved = 0;   // 42
    long newCount = 0;           // 45 / 46
    long playPosition = 0;       // 53, seconds
    long duration = 0;           // 55, seconds
    LONGLONG time = 0;           // 57, FILETIME (UTC) of the record or favourite
    std::wstring picUrl;         // 59
    long deviceKind = 0;         // 63
    long orderNumber = 0;        // 68
    long episodeCatalogId = 0;   // 70
    bool pinned = false;         // 72
    bool subIdFlag = false;      // 78 / 79 (a search result's isVirtual)
    long subId = 0;              // 80
    long subListId = 0;          // 82 / 83
    std::wstring subTitle;       // 84
    std::wstring linkText;       // 86
    long subValue = 0;           // 88
    bool cloudItem = false;      // 91
    std::wstring cloudText;      // 93
    std::wstring cloudFolderId;  // 95, decimal text
    std::wstring localPath;      // 97
    std::wstring cloudFileId;    // 99
    std::wstring progressText;   // 104 / 105
    bool failEverySlot = false;  // every slot but the IUnknown and IDispatch ones answers E_FAIL
};

// A channel node; the test may change its values at any time (the next read answers them).
class CChannelNodeStandin : public NoTypeInfoDispatch<RefCounted<IChannelInfo>> {
public:
    explicit CChannelNodeStandin(const ChannelNodeValues& values) : m_values(values) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override;
    HRESULT STDMETHODCALLTYPE GetId(long* id) override;
    HRESULT STDMETHODCALLTYPE GetChannelType(long* type) override;
    HRESULT STDMETHODCALLTYPE GetCatalogId(long* catalogId) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetYears(long* years) override;
    HRESULT STDMETHODCALLTYPE GetRecordValue(long* value) override;
    HRESULT STDMETHODCALLTYPE GetActors(BSTR* actors) override;
    HRESULT STDMETHODCALLTYPE GetProgramType(long* type) override;
    HRESULT STDMETHODCALLTYPE GetDownloadFlagA(long* flag) override;
    HRESULT STDMETHODCALLTYPE GetCollectionId(long* collectionId) override;
    HRESULT STDMETHODCALLTYPE GetIsCollection(VARIANT_BOOL* isCollection) override;
    HRESULT STDMETHODCALLTYPE GetKindValue(long* kind) override;
    HRESULT STDMETHODCALLTYPE GetGroupValue(long* group) override;
    HRESULT STDMETHODCALLTYPE GetDownloadFlagB(long* flag) override;
    HRESULT STDMETHODCALLTYPE GetEpisodeId(long* episodeId) override;
    HRESULT STDMETHODCALLTYPE GetEpisodeName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetEpisodeCount(long* count) override;
    HRESULT STDMETHODCALLTYPE GetCategory(long* category) override;
    HRESULT STDMETHODCALLTYPE GetStartMode(long* mode) override;
    HRESULT STDMETHODCALLTYPE GetDownloadDisabled(long* disabled) override;
    HRESULT STDMETHODCALLTYPE PutSingleEpisode(long single) override;
    HRESULT STDMETHODCALLTYPE GetFallbackId(long* id) override;
    HRESULT STDMETHODCALLTYPE GetDownloadReserved(long* value) override;
    HRESULT STDMETHODCALLTYPE GetNewCount(long* count) override;
    HRESULT STDMETHODCALLTYPE PutNewCount(long count) override;
    HRESULT STDMETHODCALLTYPE GetPlayPosition(long* seconds) override;
    HRESULT STDMETHODCALLTYPE GetDuration(long* seconds) override;
    HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* fileTime) override;
    HRESULT STDMETHODCALLTYPE GetPicUrl(BSTR* url) override;
    HRESULT STDMETHODCALLTYPE GetDeviceKind(long* kind) override;
    HRESULT STDMETHODCALLTYPE GetOrderNumber(long* number) override;
    HRESULT STDMETHODCALLTYPE GetEpisodeCatalogId(long* catalogId) override;
    HRESULT STDMETHODCALLTYPE GetIsPinned(VARIANT_BOOL* pinned) override;
    HRESULT STDMETHODCALLTYPE GetSubIdFlag(VARIANT_BOOL* flag) override;
    HRESULT STDMETHODCALLTYPE PutSubIdFlag(VARIANT_BOOL flag) override;
    HRESULT STDMETHODCALLTYPE GetSubId(long* subId) override;
    HRESULT STDMETHODCALLTYPE GetSubListId(long* id) override;
    HRESULT STDMETHODCALLTYPE PutSubListId(long id) override;
    HRESULT STDMETHODCALLTYPE GetSubTitle(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE GetLinkText(BSTR* link) override;
    HRESULT STDMETHODCALLTYPE GetSubValue(long* value) override;
    HRESULT STDMETHODCALLTYPE GetIsCloudItem(VARIANT_BOOL* cloud) override;
    HRESULT STDMETHODCALLTYPE GetCloudText(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE GetCloudFolderId(BSTR* id) override;
    HRESULT STDMETHODCALLTYPE GetLocalPath(BSTR* path) override;
    HRESULT STDMETHODCALLTYPE GetCloudFileId(BSTR* id) override;
    HRESULT STDMETHODCALLTYPE GetProgressText(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE PutProgressText(BSTR text) override;

    ChannelNodeValues& values() { return m_values; }
    const ChannelNodeValues& values() const { return m_values; }

private:
    HRESULT Number(long* out, long value) const;
    HRESULT Flag(VARIANT_BOOL* out, bool value) const;
    HRESULT Text(BSTR* out, const std::wstring& value) const;

    ChannelNodeValues m_values;  // what the slots answer
};

CComPtr<CChannelNodeStandin> NewChannelNode(const ChannelNodeValues& values);
CComPtr<IChannelInfo> MakeChannelNode(const ChannelNodeValues& values);
CComPtr<IPlayListNode> MakePlainNode(long kind, long id);

}  // namespace host_standins
