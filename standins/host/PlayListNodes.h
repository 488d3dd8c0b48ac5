#pragma once
// The other node objects of the host's channel manager with the values a test or the demo
// gives them: catalogues, local files and folders, cloud tasks and folders, live TV channel
// entries with their programme guide, and the live TV folders. Each answers IPlayListNode
// (the same id through slot 9 of every interface) and the interface of its kind; the values
// may be changed at any time, the next read answers them.
#include <windows.h>
#include <string>
#include <vector>

#include "host/ICatalogInfo.h"
#include "host/IChannelManager.h"
#include "host/ICloudTaskInfo.h"
#include "host/ILiveTvFolder.h"
#include "host/ILocalFileInfo.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CNodeCollectionStandin;

// ---- catalogues (kind 1)
struct CatalogNodeValues {
    long id = 0;          // 9 and 12, the catalogue value
    std::wstring name;    // 11
    bool failEverySlot = false;
};

class CCatalogNodeStandin : public NoTypeInfoDispatch<RefCounted<ICatalogInfo>> {
public:
    explicit CCatalogNodeStandin(const CatalogNodeValues& values) : m_values(values) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override;
    HRESULT STDMETHODCALLTYPE GetId(long* id) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetCatalogValue(long* value) override;
    // S_FALSE and null while no children were given.
    HRESULT STDMETHODCALLTYPE GetChildren(IDispatch** children) override;

    CatalogNodeValues& values() { return m_values; }
    // The children answer INodeCollection with this catalogue as owner.
    void SetChildren(const std::vector<CComPtr<IDispatch>>& children);

private:
    CatalogNodeValues m_values;
    CComPtr<IDispatch> m_children;  // an INodeCollection, null for none
};

CComPtr<CCatalogNodeStandin> NewCatalogNode(const CatalogNodeValues& values,
                                            const std::vector<CComPtr<IDispatch>>& children);

// ---- local files and folders (kind 6)
struct LocalFileValues {
    long id = 0;                  // 9
    std::wstring name;            // 10
    std::wstring path;            // 12, and 22 (the location) unless location is given
    std::wstring location;        // 22
    long parentId = 0;            // 14, 0 for a top-level entry
    LONGLONG time = 0;            // 18, FILETIME (UTC)
    bool folder = false;          // 23
    long duration = 0;            // 25, seconds
    long playPosition = 0;        // 27, seconds
    long source = kLocalSourceOwn;  // 31
    bool loaded = true;           // 35
    std::wstring progressText;    // 37 / 38
    std::wstring lastFilePath;    // a folder's child list, record slot 24
    bool listAnswersRecord = true;  // the child list answers the record interface
    bool failEverySlot = false;
};

class CLocalFileNodeStandin : public NoTypeInfoDispatch<RefCounted<ILocalFileInfo>> {
public:
    explicit CLocalFileNodeStandin(const LocalFileValues& values) : m_values(values) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override;
    HRESULT STDMETHODCALLTYPE GetId(long* id) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetPath(BSTR* path) override;
    HRESULT STDMETHODCALLTYPE GetParentId(long* folderId) override;
    HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* fileTime) override;
    // A folder's children (ILocalFileList, owner the folder); S_FALSE and null for a file.
    HRESULT STDMETHODCALLTYPE GetChildren(IDispatch** children) override;
    HRESULT STDMETHODCALLTYPE GetLocation(BSTR* location) override;
    HRESULT STDMETHODCALLTYPE GetIsFolder(VARIANT_BOOL* folder) override;
    HRESULT STDMETHODCALLTYPE GetDuration(long* seconds) override;
    HRESULT STDMETHODCALLTYPE GetPlayPosition(long* seconds) override;
    HRESULT STDMETHODCALLTYPE GetFolderSource(long* source) override;
    HRESULT STDMETHODCALLTYPE GetIsLoaded(VARIANT_BOOL* loaded) override;
    HRESULT STDMETHODCALLTYPE GetProgressText(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE PutProgressText(BSTR text) override;

    LocalFileValues& values() { return m_values; }
    // A folder's entries; they keep the parent ids they were given.
    void SetChildren(const std::vector<CComPtr<IDispatch>>& children);
    CNodeCollectionStandin* children() const;

private:
    LocalFileValues m_values;
    CComPtr<IDispatch> m_children;  // the folder's list, null for a file
};

CComPtr<CLocalFileNodeStandin> NewLocalFileNode(const LocalFileValues& values);
// A folder node over its entries.
CComPtr<CLocalFileNodeStandin> NewLocalFolderNode(const LocalFileValues& values,
                                                  const std::vector<CComPtr<IDispatch>>& children);

// ---- cloud tasks and folders (kind 16)
struct CloudTaskValues {
    long id = 0;                  // 9
    std::wstring name;            // 12
    std::wstring fileId;          // 16
    bool folder = false;          // 27
    long playNumberA = 0;         // 31
    long playNumberB = 0;         // 33
    long channelId = 0;           // 35, the row key
    std::wstring pathId;          // 37, the task id text
    bool loaded = false;          // 39
    long status = kCloudStatusDone;  // 41
    LONGLONG createTime = 0;      // 45, FILETIME (UTC)
    bool failEverySlot = false;
};

class CCloudTaskNodeStandin : public NoTypeInfoDispatch<RefCounted<ICloudTaskInfo>> {
public:
    explicit CCloudTaskNodeStandin(const CloudTaskValues& values) : m_values(values) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override;
    HRESULT STDMETHODCALLTYPE GetId(long* id) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetFileId(BSTR* fileId) override;
    HRESULT STDMETHODCALLTYPE GetIsFolder(VARIANT_BOOL* folder) override;
    // A folder's children (ICloudService, owner the folder); S_FALSE and null for a file and
    // for a folder whose listing has not arrived.
    HRESULT STDMETHODCALLTYPE GetChildren(IDispatch** children) override;
    HRESULT STDMETHODCALLTYPE GetPlayNumberA(long* value) override;
    HRESULT STDMETHODCALLTYPE GetPlayNumberB(long* value) override;
    HRESULT STDMETHODCALLTYPE GetChannelId(long* channelId) override;
    HRESULT STDMETHODCALLTYPE GetPathId(BSTR* pathId) override;
    HRESULT STDMETHODCALLTYPE GetIsLoaded(VARIANT_BOOL* loaded) override;
    HRESULT STDMETHODCALLTYPE GetStatus(long* status) override;
    HRESULT STDMETHODCALLTYPE GetCreateTime(LONGLONG* fileTime) override;

    CloudTaskValues& values() { return m_values; }
    // A folder's listing: its children, and the folder counts as loaded from then on.
    void SetChildren(const std::vector<CComPtr<IDispatch>>& children);
    CNodeCollectionStandin* children() const;

private:
    CloudTaskValues m_values;
    CComPtr<IDispatch> m_children;  // the folder's listing, null for a file or before it arrived
};

CComPtr<CCloudTaskNodeStandin> NewCloudTaskNode(const CloudTaskValues& values);

// ---- live TV channel entries (kind 9) with a programme guide
struct GuideProgramme {
    DATE start = 0;        // OLE automation dates in local time
    DATE end = 0;
    std::wstring title;
    bool flag = false;     // slot 16
};

struct TvChannelValues {
    long id = 0;                           // 9, the channel id
    std::wstring name;                     // 10
    long date = 0;                         // the guide's day as yyyymmdd
    std::vector<GuideProgramme> programmes;  // in time order
    long currentIndex = -1;                // slot 12, -1 when none is on air
    bool outdated = false;                 // slot 18
};

class CTvChannelStandin : public NoTypeInfoDispatch<RefCounted<ILiveTvEntry, IEpgSchedule>> {
public:
    explicit CTvChannelStandin(const TvChannelValues& values) : m_values(values) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override;
    HRESULT STDMETHODCALLTYPE GetId(long* id) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    // IEpgSchedule
    HRESULT STDMETHODCALLTYPE GetDate(long* yyyymmdd) override;
    HRESULT STDMETHODCALLTYPE GetCount(long* count) override;
    HRESULT STDMETHODCALLTYPE GetCurrentIndex(long* index) override;
    HRESULT STDMETHODCALLTYPE GetStart(long index, DATE* start) override;
    HRESULT STDMETHODCALLTYPE GetEnd(long index, DATE* end) override;
    HRESULT STDMETHODCALLTYPE GetTitle(long index, BSTR* title) override;
    HRESULT STDMETHODCALLTYPE GetFlag(long index, VARIANT_BOOL* flag) override;
    HRESULT STDMETHODCALLTYPE GetIsOutdated(VARIANT_BOOL* outdated) override;
    // The first programme of the local day that holds the time (seconds since 1970, UTC):
    // S_FALSE and 0 when the guide has no programme that day; 0 also when the time lies
    // after the day's last programme has begun on the next day's list.
    HRESULT STDMETHODCALLTYPE GetIndexAt(LONGLONG secondsSince1970, long* index) override;

    TvChannelValues& values() { return m_values; }

private:
    TvChannelValues m_values;
};

CComPtr<CTvChannelStandin> NewTvChannel(const TvChannelValues& values);
// A guide of programmes of the given lengths (minutes) from a local start time, titled
// "<prefix> 1", "<prefix> 2" ...
std::vector<GuideProgramme> MakeGuideDay(DATE firstStart, const std::vector<int>& minutes, const std::wstring& prefix);

// ---- live TV folders: a folder of entries, and the list of folders (channel list 24)
class CLiveTvFolderStandin : public NoTypeInfoDispatch<RefCounted<ILiveTvFolder>> {
public:
    CLiveTvFolderStandin(const std::wstring& name, const std::vector<CComPtr<IDispatch>>& items)
        : m_name(name), m_items(items) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetCount(long* count) override;
    HRESULT STDMETHODCALLTYPE GetItem(long index, IDispatch** item) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;

    std::vector<CComPtr<IDispatch>>& items() { return m_items; }

private:
    std::wstring m_name;
    std::vector<CComPtr<IDispatch>> m_items;  // entries, or folders in the list of folders
};

CComPtr<CLiveTvFolderStandin> NewLiveTvFolder(const std::wstring& name, const std::vector<CComPtr<IDispatch>>& items);

}  // namespace host_standins
