#pragma once
// The host's cloud side: the array component ("array;1"), the cloud service (channel manager
// factory slot 50: the user's cloud space as a tree of tasks and folders) and the record
// service (slot 51) that fetches folder listings on request and answers them later through
// the observer topics "CloudVod-BeginUpdate" and "CloudVod-EndUpdate-Succeed" / "-Failed"
// (data: the folder id as decimal text; subject: the folder node, none for the root), deletes
// items, keeps upload states, and sends upload and import states as JSON texts.
#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "host/IHostArray.h"
#include "host/IRecordService.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CCloudTaskNodeStandin;
class CNodeCollectionStandin;

class CHostArrayStandin : public NoTypeInfoDispatch<RefCounted<IHostArray>> {
public:
    CHostArrayStandin() = default;
    ~CHostArrayStandin() override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetCount(long* count) override;
    HRESULT STDMETHODCALLTYPE GetItem(long index, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE Append(VARIANT value) override;

private:
    std::vector<VARIANT> m_items;  // copies, cleared on destruction
};

// Registers the array component with the running host's registrar; E_FAIL before UbexStartup.
HRESULT RegisterHostArray();
// The texts an array holds (items of another type are skipped); empty for null.
std::vector<std::wstring> ArrayTexts(IUnknown* array);

constexpr long kCloudRootId = -9999;

class CRecordServiceStandin : public NoTypeInfoDispatch<RefCounted<IRecordService>> {
public:
    CRecordServiceStandin();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetLocalToCloudReady(VARIANT_BOOL* ready) override;
    HRESULT STDMETHODCALLTYPE GetLocalToCloudEnabled(VARIANT_BOOL* enabled) override;
    // The listing SetListing gave for the id text; an id without one fails.
    HRESULT STDMETHODCALLTYPE ListFolder(BSTR path, BSTR idText) override;
    // Removes the task of that path id from the tree; S_FALSE when there is none.
    HRESULT STDMETHODCALLTYPE DeleteCloudItem(BSTR pathId, BSTR fileId, BSTR name, VARIANT_BOOL folder) override;
    HRESULT STDMETHODCALLTYPE SetUploadStatus(BSTR id, long status) override;
    HRESULT STDMETHODCALLTYPE ReportImportTask(BSTR json) override;
    HRESULT STDMETHODCALLTYPE ReportFindData(BSTR json) override;
    // An empty cloud service gets the root listing at once.
    HRESULT STDMETHODCALLTYPE ReloadCloud() override;
    // The tasks named in taskIds go to status 0 (uploading) or 4 (paused).
    HRESULT STDMETHODCALLTYPE ResumeUploads(IUnknown* taskIds, IUnknown* fileIds) override;
    HRESULT STDMETHODCALLTYPE PauseUploads(IUnknown* taskIds) override;

    // The cloud service: the root's tasks and folders.
    CNodeCollectionStandin* cloud() const;
    IDispatch* cloudService() const;
    void SetLocalToCloud(bool ready, bool enabled) {
        m_ready = ready;
        m_enabled = enabled;
    }
    // What ListFolder fetches for a folder (kCloudRootId: the root); the folder node, when not
    // the root, becomes the subject of the answer and gets the listing as its children.
    void SetListing(long folderId, CCloudTaskNodeStandin* folder, const std::vector<CComPtr<IDispatch>>& nodes);
    void SetAnswerMode(long folderId, AnswerMode mode) { m_modes[folderId] = mode; }
    size_t ReleaseLateAnswers();
    // Sends "cloudvod_upload" with {"result":[{"taskStatus":..,"status":..,"path":".."}]} and
    // "cloudvod_videosystem" with {"errorCode":..,"task":".."}, now.
    void SendUploadStatus(const std::wstring& pathId, long taskStatus, long status);
    void SendImportStatus(long errorCode, const std::wstring& task);
    // Calls in order: "ListFolder <path> <id>", "Delete <path id> <file id> <name> <folder>",
    // "Status <id> <status>", "Import <json>", "FindData <json>", "Reload", "Resume <ids>",
    // "Pause <ids>".
    const std::vector<std::wstring>& calls() const { return m_calls; }
    size_t eventsInFlight() const { return m_inFlight; }

private:
    struct Listing {
        CComPtr<IDispatch> folder;              // null for the root
        std::vector<CComPtr<IDispatch>> nodes;
    };
    CCloudTaskNodeStandin* FindTask(const std::wstring& pathId) const;
    void Post(std::function<void()> call);
    void Deliver(long folderId, const std::wstring& idText);

    bool m_ready = true, m_enabled = true;
    CComPtr<IDispatch> m_cloud;                  // the root list (CNodeCollectionStandin)
    std::map<long, Listing> m_listings;          // by folder id
    std::map<long, AnswerMode> m_modes;          // by folder id
    std::vector<std::function<void()>> m_late;   // held answers
    std::vector<std::wstring> m_calls;
    size_t m_inFlight = 0;
};

CComPtr<CRecordServiceStandin> NewRecordService();

}  // namespace host_standins
