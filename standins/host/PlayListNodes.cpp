/*
 * Answers the reads of catalogue, local file, cloud task, live TV channel and live TV folder
 * objects from plain value structs. Many getters go through a few shared helpers that count the
 * call, check the out pointer and apply the node's fail switch before writing. The New functions
 * build a node and answer null when construction throws; SetChildren wraps child nodes in a
 * collection object that has the node as its owner, and GetChildren hands that object out. The
 * channel adds guide lookups by index and by time, for which helpers convert UTC seconds to local
 * OLE dates.
 */
#include "standins/host/PlayListNodes.h"

#include <oleauto.h>
#include <cmath>

#include "standins/common/HostCallCount.h"
#include "standins/host/NodeCollectionStandin.h"

namespace host_standins {
namespace {

// The call is counted before the checks, so refused calls count as well. On failure the caller's
// variable keeps its old value, unlike in Text and Children, which clear it first.
HRESULT Number(long* out, long value, bool fail) {
    CountHostCall();
    if (!out) return E_POINTER;
    if (fail) return E_FAIL;
    *out = value;
    return S_OK;
}

HRESULT Number64(LONGLONG* out, LONGLONG value, bool fail) {
    CountHostCall();
    if (!out) return E_POINTER;
    if (fail) return E_FAIL;
    *out = value;
    return S_OK;
}

HRESULT Flag(VARIANT_BOOL* out, bool value, bool fail) {
    CountHostCall();
    if (!out) return E_POINTER;
    if (fail) return E_FAIL;
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Copies by length, so embedded nulls survive and an empty value gives an allocated empty string,
// not null; the caller frees it. The out pointer is cleared before the fail switch is looked at,
// so a failed read leaves null.
HRESULT Text(BSTR* out, const std::wstring& value, bool fail) {
    CountHostCall();
    if (!out) return E_POINTER;
    *out = nullptr;
    if (fail) return E_FAIL;
    *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Three outcomes for a valid out pointer: E_FAIL under the fail switch, S_FALSE with null when
// there is no list, S_OK with a reference the caller must release. SUCCEEDED is true for S_FALSE,
// so a caller has to look at the pointer too.
HRESULT Children(IDispatch* children, IDispatch** out, bool fail) {
    CountHostCall();
    if (!out) return E_POINTER;
    *out = nullptr;
    if (fail) return E_FAIL;
    if (!children) return S_FALSE;
    *out = children;
    children->AddRef();
    return S_OK;
}

// The list object of a node's children: a node collection that knows its owner.
CComPtr<IDispatch> ChildList(const std::vector<CComPtr<IDispatch>>& children, IDispatch* owner) {
    CComPtr<CNodeCollectionStandin> list = NewNodeCollection(children, owner);
    // The way to IDispatch goes through ILocalFileList, and both children() methods cast back by
    // the same way. Changing one side alone could yield a wrong pointer, as a static cast does not
    // check.
    return CComPtr<IDispatch>(static_cast<ILocalFileList*>(list.p));
}

bool Answers(REFIID iid, std::initializer_list<IID> iids) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(IPlayListNode))) {
        return true;
    }
    for (const IID& one : iids) {
        if (IsEqualIID(iid, one)) return true;
    }
    return false;
}

// The QueryInterface of a node that is one host interface I: I, its node base, IDispatch and
// IUnknown are all the same pointer.
template <class I, class Node>
HRESULT AnswerNode(Node* node, REFIID iid, void** out) {
    CountHostCall();
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!Answers(iid, {__uuidof(I)})) return E_NOINTERFACE;
    *out = static_cast<I*>(node);
    node->AddRef();
    return S_OK;
}

// The local calendar day (as yyyymmdd) of an OLE date in local time.
long DayOf(DATE date) {
    SYSTEMTIME st = {};
    if (!VariantTimeToSystemTime(date, &st)) return 0;
    // Places year, month and day by decimal position: 5 March 2024 gives 20240000 + 300 + 5 =
    // 20240305, so days can be compared as plain numbers.
    return st.wYear * 10000L + st.wMonth * 100L + st.wDay;
}

// Seconds since 1970 (UTC) as an OLE date in local time; 0 when it cannot be converted.
DATE LocalDateOf(LONGLONG secondsSince1970) {
    ULARGE_INTEGER ticks;
    // FILETIME counts 100-nanosecond ticks from 1601, so the seconds are scaled by ten million and
    // moved by the distance from 1601 to 1970. An input of 0 gives the constant itself, midnight
    // UTC on 1 January 1970.
    ticks.QuadPart = static_cast<ULONGLONG>(secondsSince1970) * 10000000ULL + 116444736000000000ULL;
    FILETIME ft = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME utc = {}, local = {};
    DATE date = 0;
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
        !SystemTimeToVariantTime(&local, &date)) {
        return 0;
    }
    return date;
}

}  // namespace

// ---- catalogues

HRESULT STDMETHODCALLTYPE CCatalogNodeStandin::QueryInterface(REFIID iid, void** out) {
    return AnswerNode<ICatalogInfo>(this, iid, out);
}
HRESULT STDMETHODCALLTYPE CCatalogNodeStandin::GetKind(long* kind) { return Number(kind, NODE_CATALOG, m_values.failEverySlot); }
HRESULT STDMETHODCALLTYPE CCatalogNodeStandin::GetId(long* id) { return Number(id, m_values.id, m_values.failEverySlot); }
HRESULT STDMETHODCALLTYPE CCatalogNodeStandin::GetName(BSTR* name) { return Text(name, m_values.name, m_values.failEverySlot); }
HRESULT STDMETHODCALLTYPE CCatalogNodeStandin::GetCatalogValue(long* value) {
    return Number(value, m_values.id, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCatalogNodeStandin::GetChildren(IDispatch** children) {
    return Children(m_children, children, m_values.failEverySlot);
}
void CCatalogNodeStandin::SetChildren(const std::vector<CComPtr<IDispatch>>& children) {
    m_children = ChildList(children, static_cast<ICatalogInfo*>(this));
}

CComPtr<CCatalogNodeStandin> NewCatalogNode(const CatalogNodeValues& values,
                                            const std::vector<CComPtr<IDispatch>>& children) {
    CComPtr<CCatalogNodeStandin> node;
    try {
        node.Attach(new CCatalogNodeStandin(values));
        node->SetChildren(children);
    } catch (...) {
        // SetChildren may throw after the node exists, so the half-built node is dropped and the
        // caller sees null.
        node.Release();
    }
    return node;
}

// ---- local files and folders

HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::QueryInterface(REFIID iid, void** out) {
    return AnswerNode<ILocalFileInfo>(this, iid, out);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetKind(long* kind) {
    return Number(kind, NODE_LOCALFILE, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetId(long* id) { return Number(id, m_values.id, m_values.failEverySlot); }
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetName(BSTR* name) { return Text(name, m_values.name, m_values.failEverySlot); }
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetPath(BSTR* path) { return Text(path, m_values.path, m_values.failEverySlot); }
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetParentId(long* folderId) {
    return Number(folderId, m_values.parentId, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetTime(LONGLONG* fileTime) {
    return Number64(fileTime, m_values.time, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetChildren(IDispatch** children) {
    return Children(m_children, children, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetLocation(BSTR* location) {
    // An empty location falls back to the path at read time, so a later change of path shows here
    // too until a location is set.
    return Text(location, m_values.location.empty() ? m_values.path : m_values.location, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetIsFolder(VARIANT_BOOL* folder) {
    return Flag(folder, m_values.folder, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetDuration(long* seconds) {
    return Number(seconds, m_values.duration, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetPlayPosition(long* seconds) {
    return Number(seconds, m_values.playPosition, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetFolderSource(long* source) {
    return Number(source, m_values.source, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetIsLoaded(VARIANT_BOOL* loaded) {
    return Flag(loaded, m_values.loaded, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::GetProgressText(BSTR* text) {
    return Text(text, m_values.progressText, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CLocalFileNodeStandin::PutProgressText(BSTR text) {
    if (m_values.failEverySlot) return E_FAIL;
    // Taken by length; SysStringLen answers 0 for null, so a null text clears the stored one.
    m_values.progressText.assign(text ? text : L"", SysStringLen(text));
    return S_OK;
}

void CLocalFileNodeStandin::SetChildren(const std::vector<CComPtr<IDispatch>>& children) {
    m_children = ChildList(children, static_cast<ILocalFileInfo*>(this));
    // The list holds this folder (its owner), so the folder outlives the list's record.
    if (CNodeCollectionStandin* list = this->children()) {
        // The callback reads m_values when it is called, so later changes to lastFilePath or
        // listAnswersRecord take effect without setting the children again. It answers false when
        // the record is switched off.
        list->SetRecordSource([this](std::wstring* last) {
            if (!m_values.listAnswersRecord) return false;
            if (last) *last = m_values.lastFilePath;
            return true;
        });
    }
}

CNodeCollectionStandin* CLocalFileNodeStandin::children() const {
    // Borrowed pointer: no reference is added, so it is good as long as the node keeps this list,
    // which the next SetChildren replaces.
    return m_children ? static_cast<CNodeCollectionStandin*>(static_cast<ILocalFileList*>(m_children.p)) : nullptr;
}

CComPtr<CLocalFileNodeStandin> NewLocalFileNode(const LocalFileValues& values) {
    CComPtr<CLocalFileNodeStandin> node;
    try {
        node.Attach(new CLocalFileNodeStandin(values));
    } catch (...) {
    }
    return node;
}

CComPtr<CLocalFileNodeStandin> NewLocalFolderNode(const LocalFileValues& values,
                                                  const std::vector<CComPtr<IDispatch>>& children) {
    // Works on a copy, so the caller's struct keeps its own folder flag; an empty children vector
    // still goes through SetChildren.
    LocalFileValues folder = values;
    folder.folder = true;
    CComPtr<CLocalFileNodeStandin> node = NewLocalFileNode(folder);
    if (node) node->SetChildren(children);
    return node;
}

// ---- cloud tasks and folders

HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::QueryInterface(REFIID iid, void** out) {
    return AnswerNode<ICloudTaskInfo>(this, iid, out);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetKind(long* kind) {
    return Number(kind, NODE_CLOUDTASK, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetId(long* id) { return Number(id, m_values.id, m_values.failEverySlot); }
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetName(BSTR* name) { return Text(name, m_values.name, m_values.failEverySlot); }
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetFileId(BSTR* fileId) {
    return Text(fileId, m_values.fileId, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetIsFolder(VARIANT_BOOL* folder) {
    return Flag(folder, m_values.folder, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetChildren(IDispatch** children) {
    return Children(m_children, children, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetPlayNumberA(long* value) {
    return Number(value, m_values.playNumberA, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetPlayNumberB(long* value) {
    return Number(value, m_values.playNumberB, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetChannelId(long* channelId) {
    return Number(channelId, m_values.channelId, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetPathId(BSTR* pathId) {
    return Text(pathId, m_values.pathId, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetIsLoaded(VARIANT_BOOL* loaded) {
    return Flag(loaded, m_values.loaded, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetStatus(long* status) {
    return Number(status, m_values.status, m_values.failEverySlot);
}
HRESULT STDMETHODCALLTYPE CCloudTaskNodeStandin::GetCreateTime(LONGLONG* fileTime) {
    return Number64(fileTime, m_values.createTime, m_values.failEverySlot);
}

// The loaded flag changes after the list has been made, so an exception on the way leaves it as it
// was. The folder flag is not touched here: it comes from the values the caller gave.
void CCloudTaskNodeStandin::SetChildren(const std::vector<CComPtr<IDispatch>>& children) {
    m_children = ChildList(children, static_cast<ICloudTaskInfo*>(this));
    m_values.loaded = true;
}

CNodeCollectionStandin* CCloudTaskNodeStandin::children() const {
    return m_children ? static_cast<CNodeCollectionStandin*>(static_cast<ILocalFileList*>(m_children.p)) : nullptr;
}

CComPtr<CCloudTaskNodeStandin> NewCloudTaskNode(const CloudTaskValues& values) {
    CComPtr<CCloudTaskNodeStandin> node;
    try {
        node.Attach(new CCloudTaskNodeStandin(values));
    } catch (...) {
    }
    return node;
}

// ---- live TV channel entries

HRESULT STDMETHODCALLTYPE CTvChannelStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Two interface bases mean two different pointers, so AnswerNode does not fit. IUnknown and
    // IDispatch are answered through ILiveTvEntry whichever interface is asked, which keeps the
    // object's COM identity the same.
    if (IsEqualIID(iid, __uuidof(IEpgSchedule))) {
        *out = static_cast<IEpgSchedule*>(this);
    } else if (Answers(iid, {__uuidof(ILiveTvEntry)})) {
        *out = static_cast<ILiveTvEntry*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetKind(long* kind) { return Number(kind, NODE_TVCHANNEL, false); }
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetId(long* id) { return Number(id, m_values.id, false); }
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetName(BSTR* name) { return Text(name, m_values.name, false); }
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetDate(long* yyyymmdd) { return Number(yyyymmdd, m_values.date, false); }
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetCount(long* count) {
    return Number(count, static_cast<long>(m_values.programmes.size()), false);
}
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetCurrentIndex(long* index) { return Number(index, m_values.currentIndex, false); }
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetStart(long index, DATE* start) {
    if (!start) return E_POINTER;
    // Valid indexes run from 0 to the count less one; with an empty guide every index is refused.
    // A refused call leaves the out value alone.
    if (index < 0 || static_cast<size_t>(index) >= m_values.programmes.size()) return E_INVALIDARG;
    *start = m_values.programmes[static_cast<size_t>(index)].start;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetEnd(long index, DATE* end) {
    if (!end) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= m_values.programmes.size()) return E_INVALIDARG;
    *end = m_values.programmes[static_cast<size_t>(index)].end;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetTitle(long index, BSTR* title) {
    if (!title) return E_POINTER;
    *title = nullptr;
    // Checked after the title is nulled, so a refused index leaves nothing to free.
    if (index < 0 || static_cast<size_t>(index) >= m_values.programmes.size()) return E_INVALIDARG;
    return Text(title, m_values.programmes[static_cast<size_t>(index)].title, false);
}
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetFlag(long index, VARIANT_BOOL* flag) {
    if (!flag) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= m_values.programmes.size()) return E_INVALIDARG;
    return Flag(flag, m_values.programmes[static_cast<size_t>(index)].flag, false);
}
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetIsOutdated(VARIANT_BOOL* outdated) {
    return Flag(outdated, m_values.outdated, false);
}

// Looks for the first programme of the time's local day that starts at or after the time, and
// falls back to the day's last one. With starts at 10:00, 11:00 and 12:00 as indexes 0 to 2, 10:30
// gives 1 and 12:30 gives 2. A start up to a second before the time still counts, so 11:00 exactly
// gives 1 despite rounding.
HRESULT STDMETHODCALLTYPE CTvChannelStandin::GetIndexAt(LONGLONG secondsSince1970, long* index) {
    if (!index) return E_POINTER;
    *index = 0;
    const DATE at = LocalDateOf(secondsSince1970);
    const long day = DayOf(at);
    long lastBefore = -1;
    bool dayHasProgrammes = false;
    for (size_t i = 0; i < m_values.programmes.size(); ++i) {
        const DATE start = m_values.programmes[i].start;
        // Skipped entries still use up an index: the answer is a position in the whole guide,
        // usable with GetStart and GetTitle, not one within the day.
        if (DayOf(start) != day) continue;
        dayHasProgrammes = true;
        // A second's tolerance: dates are doubles.
        if (start >= at - 1.0 / 86400) {
            *index = static_cast<long>(i);
            return S_OK;
        }
        lastBefore = static_cast<long>(i);
    }
    // Past this check at least one programme of the day was passed over, so lastBefore is no
    // longer -1.
    if (!dayHasProgrammes) return S_FALSE;
    *index = lastBefore;
    return S_OK;
}

CComPtr<CTvChannelStandin> NewTvChannel(const TvChannelValues& values) {
    CComPtr<CTvChannelStandin> node;
    try {
        node.Attach(new CTvChannelStandin(values));
    } catch (...) {
    }
    return node;
}

// Programmes follow each other without gaps, and nothing stops at midnight, so a long list runs on
// into the next day. From 10:00 with lengths 30 and 90 the first runs to 10:30 and the second to
// 12:00. The flag keeps its default of false.
std::vector<GuideProgramme> MakeGuideDay(DATE firstStart, const std::vector<int>& minutes, const std::wstring& prefix) {
    std::vector<GuideProgramme> day;
    DATE start = firstStart;
    for (size_t i = 0; i < minutes.size(); ++i) {
        GuideProgramme p;
        p.start = start;
        // OLE dates count in days and a day has 1440 minutes, so 30 minutes add 30 / 1440, about
        // 0.0208.
        p.end = start + minutes[i] / 1440.0;
        p.title = prefix + L" " + std::to_wstring(i + 1);
        day.push_back(p);
        start = p.end;
    }
    return day;
}

// ---- live TV folders

HRESULT STDMETHODCALLTYPE CLiveTvFolderStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A folder does not answer IPlayListNode, unlike the nodes above; its items are reached
    // through GetCount and GetItem.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(ILiveTvFolder))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<ILiveTvFolder*>(this);
    AddRef();
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CLiveTvFolderStandin::GetCount(long* count) {
    return Number(count, static_cast<long>(m_items.size()), false);
}
HRESULT STDMETHODCALLTYPE CLiveTvFolderStandin::GetItem(long index, IDispatch** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return E_INVALIDARG;
    // An entry may be null in the list; it is reported as an error for its index while GetCount
    // still counts it.
    if (!m_items[static_cast<size_t>(index)]) return E_FAIL;
    return m_items[static_cast<size_t>(index)].CopyTo(item);
}
HRESULT STDMETHODCALLTYPE CLiveTvFolderStandin::GetName(BSTR* name) { return Text(name, m_name, false); }

// The folder copies the vector and holds its own references, so later changes to the caller's
// vector do not reach it; items() gives access to the copy instead.
CComPtr<CLiveTvFolderStandin> NewLiveTvFolder(const std::wstring& name, const std::vector<CComPtr<IDispatch>>& items) {
    CComPtr<CLiveTvFolderStandin> folder;
    try {
        folder.Attach(new CLiveTvFolderStandin(name, items));
    } catch (...) {
    }
    return folder;
}

}  // namespace host_standins
