/*
 * Plays the host's cloud side: an array component, and a record service that holds the cloud tree,
 * logs its calls as text lines and answers folder listings. SetListing only stores what a folder
 * will hold. ListFolder posts the begin topic and then, depending on the folder's answer mode,
 * lets Deliver change the tree at once and post the end topic. Deletes and status changes look up
 * their task by path id in that same tree, so they act only on nodes already placed in it.
 */
#include "standins/host/CloudStandins.h"

#include <oleauto.h>
#include <new>

#include "host/ICloudTaskInfo.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/StandinAnswer.h"
#include "standins/host/StandinFactory.h"

namespace host_standins {
namespace {

// {5E3C1F0B-7A41-4C8D-9B22-6D1E0F3A7C55}
constexpr CLSID kHostArrayClsid = {0x5e3c1f0b, 0x7a41, 0x4c8d, {0x9b, 0x22, 0x6d, 0x1e, 0x0f, 0x3a, 0x7c, 0x55}};
// Static because RegisterHostArray hands out its address, so it has to outlive that call.
StandinFactory<CHostArrayStandin> g_arrayFactory;

// SysStringLen answers 0 for null, so a null BSTR becomes an empty text. Taking the stored length
// also keeps embedded null characters.
std::wstring FromBstr(BSTR text) { return std::wstring(text ? text : L"", SysStringLen(text)); }

// JSON string text of a wide text, as UTF-16 with the escapes JSON needs.
std::wstring JsonString(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c < 0x20) {
            // The escape is six characters plus the terminator, so eight are enough.
            wchar_t escape[8];
            swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

// Depth-first search: a node is compared before its children, and the children before the next
// sibling, so the first match in that order wins when path ids repeat. The pointer returned
// carries no reference; the tree keeps the node alive.
CCloudTaskNodeStandin* FindIn(CNodeCollectionStandin* list, const std::wstring& pathId) {
    if (!list) return nullptr;
    for (const CComPtr<IDispatch>& node : list->nodes()) {
        CComQIPtr<ICloudTaskInfo> task(node);
        // The cast reaches the concrete class, whose values and children the interface pointer
        // does not give here. Nodes of another class are skipped along with whatever lies below
        // them.
        CCloudTaskNodeStandin* own = task ? dynamic_cast<CCloudTaskNodeStandin*>(task.p) : nullptr;
        if (!own) continue;
        if (own->values().pathId == pathId) return own;
        if (CCloudTaskNodeStandin* below = FindIn(own->children(), pathId)) return below;
    }
    return nullptr;
}

bool RemoveIn(CNodeCollectionStandin* list, const std::wstring& pathId) {
    if (!list) return false;
    for (const CComPtr<IDispatch>& node : list->nodes()) {
        CComQIPtr<ICloudTaskInfo> task(node);
        CCloudTaskNodeStandin* own = task ? dynamic_cast<CCloudTaskNodeStandin*>(task.p) : nullptr;
        if (!own) continue;
        if (own->values().pathId == pathId) {
            // The path id finds the node, but the list removes by kind and id. The return right
            // after it matters, because the loop must not go on over a list that has just changed.
            list->Remove(NODE_CLOUDTASK, own->values().id);
            return true;
        }
        if (RemoveIn(own->children(), pathId)) return true;
    }
    return false;
}

}  // namespace

// ---- the array component

CHostArrayStandin::~CHostArrayStandin() {
    // VARIANT is a plain struct without a destructor, so the vector alone would not free the
    // strings or release the interfaces held in the copies.
    for (VARIANT& v : m_items) VariantClear(&v);
}

HRESULT STDMETHODCALLTYPE CHostArrayStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IHostArray))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IHostArray*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CHostArrayStandin::GetCount(long* count) {
    if (!count) return E_POINTER;
    *count = static_cast<long>(m_items.size());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CHostArrayStandin::GetItem(long index, VARIANT* value) {
    if (!value) return E_POINTER;
    // Initialised before the range check, so the caller gets VT_EMPTY on failure and may clear it
    // either way. VariantInit does not free an earlier content.
    VariantInit(value);
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return E_INVALIDARG;
    return VariantCopy(value, &m_items[static_cast<size_t>(index)]);
}

// The caller keeps ownership of its argument, and the array stores a deep copy. Until push_back
// succeeds only this method owns that copy, so the catch has to clear it.
HRESULT STDMETHODCALLTYPE CHostArrayStandin::Append(VARIANT value) {
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopy(&copy, &value);
    if (FAILED(hr)) return hr;
    try {
        m_items.push_back(copy);
    } catch (...) {
        VariantClear(&copy);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT RegisterHostArray() {
    return RegisterStandinFactory(kHostArrayClsid, "HostArray", kHostArrayContract, &g_arrayFactory);
}

std::vector<std::wstring> ArrayTexts(IUnknown* array) {
    std::vector<std::wstring> texts;
    CComQIPtr<IHostArray> list(array);
    long count = 0;
    // A null array, or an object without IHostArray, leaves list empty and gives no texts.
    if (!list || FAILED(list->GetCount(&count))) return texts;
    for (long i = 0; i < count; ++i) {
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(list->GetItem(i, &v)) && v.vt == VT_BSTR) texts.push_back(FromBstr(v.bstrVal));
        // Runs for skipped items and failed reads too, since each pass owns whatever GetItem
        // copied into v.
        VariantClear(&v);
    }
    return texts;
}

// ---- the record service

CRecordServiceStandin::CRecordServiceStandin() {
    CComPtr<CNodeCollectionStandin> root = NewNodeCollection({});
    // The route to IDispatch goes through ICloudService, and cloud() relies on exactly that when
    // it casts back.
    m_cloud = CComPtr<IDispatch>(static_cast<ICloudService*>(root.p));
}

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IRecordService))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IRecordService*>(this);
    AddRef();
    return S_OK;
}

CNodeCollectionStandin* CRecordServiceStandin::cloud() const {
    // Undoes the constructor's casts in reverse order. Storing m_cloud through a different base
    // would make this pointer wrong without any error at compile time.
    return m_cloud ? static_cast<CNodeCollectionStandin*>(static_cast<ICloudService*>(m_cloud.p)) : nullptr;
}

IDispatch* CRecordServiceStandin::cloudService() const { return m_cloud; }

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::GetLocalToCloudReady(VARIANT_BOOL* ready) {
    if (!ready) return E_POINTER;
    *ready = m_ready ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::GetLocalToCloudEnabled(VARIANT_BOOL* enabled) {
    if (!enabled) return E_POINTER;
    *enabled = m_enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

void CRecordServiceStandin::SetListing(long folderId, CCloudTaskNodeStandin* folder,
                                       const std::vector<CComPtr<IDispatch>>& nodes) {
    // A second call for the same id replaces the earlier listing. The tree stays as it is until
    // Deliver or ReloadCloud uses the entry.
    Listing& listing = m_listings[folderId];
    listing.folder = folder ? CComPtr<IDispatch>(static_cast<ICloudTaskInfo*>(folder)) : CComPtr<IDispatch>();
    listing.nodes = nodes;
}

// Queues a call and counts it in m_inFlight until it starts. The captured reference keeps the
// service alive while the call waits. If queuing fails, the count is taken back and the call is
// dropped.
void CRecordServiceStandin::Post(std::function<void()> call) {
    CComPtr<CRecordServiceStandin> keep(this);
    ++m_inFlight;
    if (!StandinPostCall([keep, call]() {
            // Lowered before the call runs, so code reached from the notification no longer sees
            // this event as in flight.
            --keep->m_inFlight;
            call();
        })) {
        --m_inFlight;
    }
}

// Applies the listing now and posts only the notification, so the tree is already up to date when
// observers hear of it. A folder without a listing, or in mode kFail, leaves the tree untouched
// and reports failure with no subject.
void CRecordServiceStandin::Deliver(long folderId, const std::wstring& idText) {
    auto it = m_listings.find(folderId);
    auto mode = m_modes.find(folderId);
    const bool fail = it == m_listings.end() || (mode != m_modes.end() && mode->second == AnswerMode::kFail);
    CComPtr<IDispatch> subject;
    if (!fail) {
        if (folderId == kCloudRootId) {
            // Cleared first so that a repeated delivery, as in mode kTwice, does not double the
            // root's nodes.
            cloud()->Clear();
            for (const CComPtr<IDispatch>& node : it->second.nodes) cloud()->Append(node);
        }
        if (folderId != kCloudRootId && it->second.folder) {
            CComQIPtr<ICloudTaskInfo> task(it->second.folder);
            if (CCloudTaskNodeStandin* own = task ? dynamic_cast<CCloudTaskNodeStandin*>(task.p) : nullptr) {
                own->SetChildren(it->second.nodes);
            }
            subject = it->second.folder;
        }
    }
    Post([subject, idText, fail]() {
        NotifyHostTopic(subject, fail ? "CloudVod-EndUpdate-Failed" : "CloudVod-EndUpdate-Succeed", idText.c_str());
    });
}

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::ListFolder(BSTR path, BSTR idText) {
    const std::wstring id = FromBstr(idText);
    try {
        m_calls.push_back(L"ListFolder " + FromBstr(path) + L" " + id);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // _wtol gives 0 for text that is not a number, so such an id is looked up as folder 0; "-9999"
    // selects the root.
    const long folderId = _wtol(id.c_str());
    Post([id]() { NotifyHostTopic(nullptr, "CloudVod-BeginUpdate", id.c_str()); });
    auto mode = m_modes.find(folderId);
    const AnswerMode m = mode == m_modes.end() ? AnswerMode::kNormal : mode->second;
    CComPtr<CRecordServiceStandin> keep(this);
    switch (m) {
        case AnswerMode::kNever:
            break;
        case AnswerMode::kLate:
            // Deliver reads listing and mode again when it finally runs. A SetListing or a switch
            // to kFail made before ReleaseLateAnswers therefore decides the held answer.
            m_late.push_back([keep, folderId, id]() { keep->Deliver(folderId, id); });
            break;
        case AnswerMode::kTwice:
            Deliver(folderId, id);
            Deliver(folderId, id);
            break;
        // Covers kFail as well as kNormal, since Deliver itself checks for kFail.
        default:
            Deliver(folderId, id);
            break;
    }
    return S_OK;
}

size_t CRecordServiceStandin::ReleaseLateAnswers() {
    std::vector<std::function<void()>> late;
    // Swapped out so that an answer held while the loop runs lands in a fresh list and does not
    // disturb the iteration.
    late.swap(m_late);
    for (const std::function<void()>& call : late) call();
    return late.size();
}

CCloudTaskNodeStandin* CRecordServiceStandin::FindTask(const std::wstring& pathId) const {
    return FindIn(cloud(), pathId);
}

// The call is logged even when nothing matches. Only the tree loses the node: the stored listing
// still has it, so the next root delivery brings back a deleted root item.
HRESULT STDMETHODCALLTYPE CRecordServiceStandin::DeleteCloudItem(BSTR pathId, BSTR fileId, BSTR name, VARIANT_BOOL folder) {
    try {
        m_calls.push_back(L"Delete " + FromBstr(pathId) + L" " + FromBstr(fileId) + L" " + FromBstr(name) + L" " +
                          std::to_wstring(folder == VARIANT_TRUE ? 1 : 0));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return RemoveIn(cloud(), FromBstr(pathId)) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::SetUploadStatus(BSTR id, long status) {
    try {
        m_calls.push_back(L"Status " + FromBstr(id) + L" " + std::to_wstring(status));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // The id is matched against path ids, the same key that DeleteCloudItem uses.
    CCloudTaskNodeStandin* task = FindTask(FromBstr(id));
    if (!task) return S_FALSE;
    task->values().status = status;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::ReportImportTask(BSTR json) {
    try {
        m_calls.push_back(L"Import " + FromBstr(json));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::ReportFindData(BSTR json) {
    try {
        m_calls.push_back(L"FindData " + FromBstr(json));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::ReloadCloud() {
    try {
        m_calls.push_back(L"Reload");
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    auto it = m_listings.find(kCloudRootId);
    // Fills the tree only when it is empty, and sends no begin or end topic, unlike ListFolder.
    if (cloud()->nodes().empty() && it != m_listings.end()) {
        for (const CComPtr<IDispatch>& node : it->second.nodes) cloud()->Append(node);
    }
    return S_OK;
}

// Only the task ids change anything; the file ids are just logged. Tasks a and b with file f give
// the line "Resume a b | f".
HRESULT STDMETHODCALLTYPE CRecordServiceStandin::ResumeUploads(IUnknown* taskIds, IUnknown* fileIds) {
    std::wstring line = L"Resume";
    const std::vector<std::wstring> ids = ArrayTexts(taskIds);
    for (const std::wstring& id : ids) line += L" " + id;
    line += L" |";
    for (const std::wstring& id : ArrayTexts(fileIds)) line += L" " + id;
    m_calls.push_back(line);
    for (const std::wstring& id : ids) {
        // An id that is not in the tree is passed over, and the call still answers S_OK.
        if (CCloudTaskNodeStandin* task = FindTask(id)) task->values().status = kCloudStatusUploading;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CRecordServiceStandin::PauseUploads(IUnknown* taskIds) {
    std::wstring line = L"Pause";
    const std::vector<std::wstring> ids = ArrayTexts(taskIds);
    for (const std::wstring& id : ids) line += L" " + id;
    m_calls.push_back(line);
    for (const std::wstring& id : ids) {
        if (CCloudTaskNodeStandin* task = FindTask(id)) task->values().status = kCloudStatusPaused;
    }
    return S_OK;
}

// Notifies directly rather than through Post, so eventsInFlight does not count it, and the task's
// stored status stays unchanged. Path C:\a with 1 and 2 gives
// {"result":[{"taskStatus":1,"status":2,"path":"C:\\a"}]}.
void CRecordServiceStandin::SendUploadStatus(const std::wstring& pathId, long taskStatus, long status) {
    const std::wstring json = L"{\"result\":[{\"taskStatus\":" + std::to_wstring(taskStatus) +
                              L",\"status\":" + std::to_wstring(status) + L",\"path\":" + JsonString(pathId) + L"}]}";
    NotifyHostTopic(nullptr, "cloudvod_upload", json.c_str());
}

void CRecordServiceStandin::SendImportStatus(long errorCode, const std::wstring& task) {
    const std::wstring json = L"{\"errorCode\":" + std::to_wstring(errorCode) + L",\"task\":" + JsonString(task) + L"}";
    NotifyHostTopic(nullptr, "cloudvod_videosystem", json.c_str());
}

// Any exception during construction ends here, and the caller gets a null pointer to test.
CComPtr<CRecordServiceStandin> NewRecordService() {
    CComPtr<CRecordServiceStandin> service;
    try {
        service.Attach(new CRecordServiceStandin());
    } catch (...) {
    }
    return service;
}

}  // namespace host_standins
