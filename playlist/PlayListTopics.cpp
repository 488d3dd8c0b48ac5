// The host's observer topics and the user's login as the playlist window sees them: which
// rows change, and which other part of the window does the work. Everything runs on the UI
// thread inside the host's call; a missing piece ends the handling quietly.
#include "playlist/PlayListWnd.h"

#include <cwchar>
#include <algorithm>
#include <vector>

#include "host/IChannelManagerFactory.h"
#include "host/ILocalChannelManager.h"
#include "host/ILocalFileInfo.h"
#include "host/IRecordService.h"
#include "module/HostLog.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListCloudStatus.h"
#include "playlist/PlayListGroups.h"

namespace {

// The service name under which CallSidePanel asks the host for the panel's page object.
constexpr wchar_t kSidePanelPage[] = L"PlayListWnd_Vyro";
constexpr wchar_t kImportFailedTip[] = L"\u5bfc\u5165\u4e91\u64ad\u5931\u8d25\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5";

// Compares with VARIANT_TRUE, which is -1, so a flag delivered as 1 counts as false here.
bool IsTrue(VARIANT_BOOL value) noexcept { return value == VARIANT_TRUE; }

HRPTITEM FirstChildOf(CReportCtrl3* ctrl, HRPTITEM parent) noexcept {
    return ctrl->Model().GetNextItem(parent, RPTGN_CHILD);
}
HRPTITEM NextSiblingOf(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    return ctrl->Model().GetNextItem(row, RPTGN_NEXT);
}
// A negative index means the row can't be addressed by index. TreeDepth does not test for that
// itself, so its callers check with this first.
bool HasRowIndex(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetItemIndex(row) >= 0; }
int TreeDepth(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    return ctrl->Model().GetItemLevel(ctrl->Model().GetItemIndex(row));
}
void RedrawRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    const int index = ctrl->Model().GetItemIndex(row);
    // A row without an index is skipped, since RedrawItems takes an index range; the same index at
    // both ends redraws a single row.
    if (index >= 0) ctrl->Model().RedrawItems(index, index);
}
void RepaintList(CReportCtrl3* ctrl) noexcept {
    // FALSE leaves the background unerased. The call just marks the area, so several repaints in
    // one handler merge into one later paint.
    if (ctrl && ctrl->m_hWnd) ::InvalidateRect(ctrl->m_hWnd, nullptr, FALSE);
}

// The row's sub-id flag byte (1 when the record is told by its sub id).
bool RowSubIdFlag(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    RPTITEM item;
    item.mask = RPTIF_FLAG;
    item.row = ctrl->Model().GetItemIndex(row);
    item.subitem = 0;
    // The index is tested before GetItem is called, so a row without one reads as flag off, as
    // does a failed read.
    return item.row >= 0 && ctrl->Model().GetItem(&item) && item.flag != 0;
}
void SetRowSubIdFlag(CReportCtrl3* ctrl, HRPTITEM row, bool on) noexcept {
    RPTITEM item;
    item.mask = RPTIF_FLAG;
    item.row = ctrl->Model().GetItemIndex(row);
    item.subitem = 0;
    item.flag = on ? 1 : 0;
    // The mask limits the write to the flag, so the other fields of this item structure need no
    // values.
    if (item.row >= 0) ctrl->Model().SetItem(&item);
}

// A missing channel and a failed read both count as nothing new, so callers need no error path of
// their own.
long NewCountOf(IChannelInfo* channel) noexcept {
    long count = 0;
    return channel && SUCCEEDED(channel->GetNewCount(&count)) ? count : 0;
}

// A script member of the side panel's page object, which the host may not have.
void CallSidePanel(const wchar_t* name, const VARIANT* args, UINT count) noexcept {
    CComPtr<IDispatch> page;
    // Without the page object the call is dropped silently, and the caller is not told whether the
    // script member ran.
    if (FAILED(GetHostService(kSidePanelPage, IID_IDispatch, reinterpret_cast<void**>(&page))) || !page) return;
    InvokeScriptMember(page, name, DISPATCH_METHOD, args, count, nullptr);
}

// Data texts are read as _wtoi reads them: leading digits, 0 when there are none.
long DecimalOf(const wchar_t* data) noexcept { return data ? static_cast<long>(_wtoi(data)) : 0; }

}  // namespace

// --- Dispatch ---------------------------------------------------------------------------------

void CPlayListWnd::OnHostTopic(IUnknown* subject, const char* topic, const wchar_t* data) noexcept {
    // Runs ahead of the topic test, so even a null or unlisted topic drops the cached paint
    // values.
    ForgetPaintValues();
    if (!topic) return;
    using Handler = void (CPlayListWnd::*)(IUnknown*, const wchar_t*);
    struct Route {
        const char* topic;
        Handler handler;
        bool cloudListOnly;  // only while the local files list (which holds the cloud view) shows
    };
    // Built once and searched from the top by exact name, so "recentchanged" and "recentchanged-s"
    // lead to different handlers. A new topic needs just a row here and a handler of the same
    // signature.
    static const Route kRoutes[] = {
        {"recentchanged-s", &CPlayListWnd::OnRecentRecordTopic, false},
        {"localtime-s", &CPlayListWnd::OnLocalTimeTopic, false},
        {"sync.time", &CPlayListWnd::OnSyncTimeTopic, false},
        {"recentchanged", &CPlayListWnd::OnRecentChangedTopic, false},
        {"favoritechanged", &CPlayListWnd::OnFavoriteChanged, false},
        {"newstatechanged", &CPlayListWnd::OnNewStateTopic, false},
        {"liveepgchanged", &CPlayListWnd::OnGuideChangedTopic, false},
        {"liveepgchanged.play", &CPlayListWnd::OnGuideChangedTopic, false},
        {"cloudvod_videosystem", &CPlayListWnd::OnImportStatusTopic, false},
        {"cloudvod_upload", &CPlayListWnd::OnUploadStatusTopic, false},
        {"CloudVod-BeginUpdate", &CPlayListWnd::OnCloudBeginUpdateTopic, true},
        {"CloudVod-EndUpdate-Failed", &CPlayListWnd::OnCloudUpdateFailedTopic, true},
        {"CloudVod-EndUpdate-Succeed", &CPlayListWnd::OnCloudUpdateSucceedTopic, true},
        {"CloudVod-EndImport-Succeed", &CPlayListWnd::OnCloudImportSucceedTopic, true},
        {"CloudVod-EndImport-Failed", &CPlayListWnd::OnCloudImportFailedTopic, true},
        {"CloudVod-GetFaillist-Add", &CPlayListWnd::OnCloudFailListTopic, true},
        {"CloudVod-CreateFolder", &CPlayListWnd::OnCreateFolderTopic, true},
    };
    for (const Route& route : kRoutes) {
        if (strcmp(route.topic, topic) != 0) continue;
        // A cloud topic that arrives while another list shows is dropped, not queued, so its
        // handler can count on the local files list being the current one when it starts.
        if (route.cloudListOnly && GetListType() != LISTTYPE_LOCALFILES) return;
        (this->*route.handler)(subject, data);
        // Returns straight after the handler without reading the window again, which matters
        // because handlers can run work that ends the window.
        return;
    }
    // The host's "lookaround_tag_change" and "player-statechange" change nothing here.
}

// --- Watch records ----------------------------------------------------------------------------

void CPlayListWnd::OnRecentRecordTopic(IUnknown* subject, const wchar_t*) {
    CComPtr<IChannelInfo> record;
    if (!subject || FAILED(subject->QueryInterface(__uuidof(IChannelInfo), reinterpret_cast<void**>(&record))) ||
        !record) {
        return;
    }
    // The results of these reads are ignored on purpose of the presets: a failed call is expected
    // to leave false or 0, and the code goes on with that.
    VARIANT_BOOL collection = VARIANT_FALSE, subIdFlag = VARIANT_FALSE;
    record->GetIsCollection(&collection);
    record->GetSubIdFlag(&subIdFlag);
    const bool bySubId = IsTrue(subIdFlag);
    long programmeId = 0, episodeId = 0, subList = 0, position = 0, length = 0;
    // A collection record names both the programme and the episode. For a single channel the
    // programme id stays 0 and the record's own id serves as the episode, which is how
    // UpdateRecentProgress tells the two cases apart.
    if (IsTrue(collection)) {
        record->GetId(&programmeId);
        // The fallback id is asked for when the main id is 0 or negative.
        if (programmeId <= 0) record->GetFallbackId(&programmeId);
        record->GetEpisodeId(&episodeId);
    } else {
        record->GetId(&episodeId);
    }
    record->GetPlayPosition(&position);
    record->GetDuration(&length);
    // A record told by its sub id replaces the episode id read above, and its times become 10 of
    // 10, which FormatWatchProgress turns into "end" at whatever depth.
    if (bySubId) {
        record->GetSubId(&episodeId);
        record->GetSubListId(&subList);
        position = length = 10;
    }
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    HRPTITEM row = nullptr;
    for (HRPTITEM top = FirstChildOf(ctrl, RPTI_ROOT); top && !row; top = NextSiblingOf(ctrl, top)) {
        // The search takes one top-level row after another and stops at the first match, so the
        // earliest group holding the programme is the one updated.
        row = FindChannelItem(top, programmeId, false, bySubId, false);
    }
    if (row) {
        CComPtr<IChannelInfo> programme;
        QueryRowNode(ctrl, row, &programme);
        if (programme) {
            long ownSubList = 0;
            programme->GetSubListId(&ownSubList);
            // A sub list of 0 carries no information and must not overwrite the one the programme
            // has; an equal one needs no resync.
            const bool changed = bySubId && ownSubList != subList && subList != 0;
            if (changed) programme->PutSubListId(subList);
            if (RowSubIdFlag(ctrl, row) != bySubId) {
                // The node and the row both hold this flag, so they are changed together;
                // RowSubIdFlag reads the row's copy, and updating just one would leave them
                // disagreeing.
                programme->PutSubIdFlag(bySubId ? VARIANT_TRUE : VARIANT_FALSE);
                SetRowSubIdFlag(ctrl, row, bySubId);
                RepaintList(ctrl);
            }
            if (changed) {
                // The resync can end the window or its control, so the guard is asked before a
                // member is touched, and the control pointer is fetched again instead of reusing
                // the old one.
                AliveGuard alive(*this);
                OnSyncTime();
                if (alive.Lost() || !(ctrl = GetReportCtrl())) return;
            }
        }
        if (bySubId) {
            // Expanding the row and moving the virtual playing mark can both end the window, so
            // one guard covers them and is asked after each call.
            AliveGuard alive(*this);
            ExpandItem(ctrl, row, 1, false);
            if (alive.Lost() || !GetReportCtrl()) return;
            SetVirtualPlaying(episodeId, programmeId, true);
            if (alive.Lost() || !GetReportCtrl()) return;
        }
    }
    // Runs even when no programme row was found, because a single channel has programme id 0 and
    // is searched for by its own id in there.
    UpdateRecentProgress(programmeId, episodeId, position, length, bySubId);
}

bool CPlayListWnd::UpdateRecentProgress(long programmeId, long episodeId, long position, long length,
                                        bool bySubId) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return false;
    HRPTITEM target = nullptr;
    // With a programme id the episode is looked for beneath that programme's row alone, since the
    // same episode id might appear elsewhere. Without one, the id is searched across the list, but
    // not for sub id records, which then find no target.
    if (programmeId > 0) {
        HRPTITEM programme = nullptr;
        for (HRPTITEM top = FirstChildOf(ctrl, RPTI_ROOT); top && !programme; top = NextSiblingOf(ctrl, top)) {
            programme = FindChannelItem(top, programmeId, false, false, false);
        }
        if (programme && episodeId >= 1) target = FindChannelItem(programme, episodeId, true, bySubId, false);
    } else if (!bySubId) {
        target = FindRowById(episodeId, false);
    }
    // The index test is needed before TreeDepth below, which passes the index on unchecked.
    if (!target || !HasRowIndex(ctrl, target)) return false;
    try {
        // The row's depth picks the rule for "end": 1200 of 1500 seconds reads "end" at depth 2,
        // where the threshold is 1200, but 20:00 on a deeper row, where it is 1495.
        const std::wstring text = FormatWatchProgress(TreeDepth(ctrl, target), position, length);
        CComPtr<IChannelInfo> channel;
        if (SUCCEEDED(QueryRowNode(ctrl, target, &channel)) && channel) {
            CComBSTR progress(text.c_str());
            channel->PutProgressText(progress);
        }
    } catch (...) {
        // Building the text can run out of memory, and this method is noexcept, so the exception
        // has to stop here.
        return false;
    }
    // The last-watched mark moves for an episode within a programme; single channels and sub id
    // records leave it where it was.
    if (programmeId >= 1 && !bySubId) {
        UpdateLastWatchedMark(ctrl, target, false);
        RepaintList(ctrl);
    }
    return true;
}

// --- Local files ------------------------------------------------------------------------------

void CPlayListWnd::OnLocalTimeTopic(IUnknown* subject, const wchar_t*) {
    CComPtr<ILocalFileInfo> file;
    if (!subject || FAILED(subject->QueryInterface(__uuidof(ILocalFileInfo), reinterpret_cast<void**>(&file))) ||
        !file) {
        return;
    }
    CComBSTR path;
    long position = 0, length = 0;
    file->GetPath(&path);
    file->GetPlayPosition(&position);
    file->GetDuration(&length);
    // The search starts at the root and covers the whole tree, because the topic names the file by
    // path and not by row.
    UpdateLocalProgress(RPTI_ROOT, path, position, length);
}

// Walks the tree depth first and does not stop at a match, so a file listed in several places has
// its text renewed in all of them.
void CPlayListWnd::UpdateLocalProgress(HRPTITEM parent, BSTR path, long position, long length) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !parent) return;
    for (HRPTITEM child = FirstChildOf(ctrl, parent); child; child = NextSiblingOf(ctrl, child)) {
        // A row without an index is skipped together with its children.
        if (!HasRowIndex(ctrl, child)) continue;
        CComPtr<IPlayListNode> node;
        CComPtr<ILocalFileInfo> file;
        CComBSTR own;
        // The conditions run from left to right, so the path is compared only once the node has
        // proved to be a local file and its path was read. With flags 0 the comparison respects
        // case.
        if (SUCCEEDED(QueryRowNode(ctrl, child, &node)) && node &&
            SUCCEEDED(node->QueryInterface(__uuidof(ILocalFileInfo), reinterpret_cast<void**>(&file))) && file &&
            SUCCEEDED(file->GetPath(&own)) &&
            VarBstrCmp(own, path, LOCALE_USER_DEFAULT, 0) == static_cast<HRESULT>(VARCMP_EQ)) {
            try {
                CComBSTR progress(FormatWatchProgress(TreeDepth(ctrl, child), position, length).c_str());
                file->PutProgressText(progress);
            } catch (...) {
            }
            RedrawRow(ctrl, child);
        }
        // Children are visited whether or not this row matched, as a folder and a file inside it
        // are tested separately.
        if (ctrl->Model().ItemHasChildren(child)) UpdateLocalProgress(child, path, position, length);
    }
}

// --- New episodes -----------------------------------------------------------------------------

void CPlayListWnd::OnRecentChangedTopic(IUnknown*, const wchar_t*) { OnRecentChanged(); }

void CPlayListWnd::OnRecentChanged() noexcept {
    // The watch records changed: the progress texts already stored are read again when their
    // rows are next in view.
    ForgetProgressTexts();
    IChannelManagerFactory* factory = GetFactory();
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!factory || !ctrl) return;
    CComPtr<IDispatch> list;
    CComPtr<ILocalChannelManager> records;
    if (FAILED(factory->GetRecentList(&list)) || !list ||
        FAILED(list->QueryInterface(__uuidof(ILocalChannelManager), reinterpret_cast<void**>(&records))) || !records) {
        return;
    }
    long count = 0;
    // With no records there is nothing to clear, so the sweep and the repaint are both left out.
    if (FAILED(records->GetCount(&count)) || count <= 0) return;
    try {
        // One pass over the rows makes the programme rows findable by id, so the sweep costs
        // rows + records rather than rows x records. The programme rows are the children of
        // the top-level rows that have a row index, read once each (key and node) in row
        // order; a row's kind is asked only when a record names it. The first row of an id
        // wins, as the search in row order finds it.
        struct Entry {
            UINT key;
            int row;          // row index; equal keys keep row order
            IDispatch* node;  // borrowed from the row for the length of the sweep
        };
        CReportModel& model = ctrl->Model();
        std::vector<Entry> programmes;
        // Reserves for the whole row count, the upper limit, so the vector does not grow while it
        // is filled.
        programmes.reserve(static_cast<size_t>(model.GetItemCount()));
        for (int index = 0, rows = model.GetItemCount(); index < rows; ++index) {
            if (model.GetItemLevel(index) != 2) continue;
            // Key 0 means the row has no id to be found by. Record ids below 1 are turned away
            // later, so such a row could not match anyway.
            if (const UINT key = model.GetItemKey(index))
                programmes.push_back({key, index, reinterpret_cast<IDispatch*>(model.GetItemData(index))});
        }
        std::sort(programmes.begin(), programmes.end(), [](const Entry& a, const Entry& b) {
            // The row index breaks ties: with key 7 on rows 12 and 3, row 3 sorts first, and
            // lower_bound then lands on it. Without the tie-break, which of them is found would be
            // left to the sort.
            return a.key != b.key ? a.key < b.key : a.row < b.row;
        });
        // The vector holds row indexes and borrowed nodes, so nothing in this loop may insert,
        // remove or reorder rows.
        for (long i = 0; i < count; ++i) {
            CComPtr<IDispatch> entry;
            CComPtr<IChannelInfo> record;
            if (FAILED(records->GetItem(i, &entry)) || !entry ||
                FAILED(entry->QueryInterface(__uuidof(IChannelInfo), reinterpret_cast<void**>(&record))) || !record) {
                continue;
            }
            long programmeId = 0, episodeId = 0;
            record->GetId(&programmeId);
            record->GetEpisodeId(&episodeId);
            // A record without an episode stands for itself: id 40 with episode 0 becomes episode
            // 40 of programme 40.
            if (episodeId == 0) episodeId = programmeId;
            if (programmeId < 1 || episodeId <= 0) continue;
            const UINT key = static_cast<UINT>(programmeId);
            auto it = std::lower_bound(programmes.begin(), programmes.end(), key,
                                       [](const Entry& e, UINT k) { return e.key < k; });
            // lower_bound gives the first key not below the wanted one, which may be a larger key
            // or the end, so both have to be ruled out.
            if (it == programmes.end() || it->key != key) continue;
            CComPtr<IChannelInfo> programme;
            long kind = 0;
            if (it->node &&
                SUCCEEDED(it->node->QueryInterface(__uuidof(IChannelInfo), reinterpret_cast<void**>(&programme))) &&
                programme && SUCCEEDED(programme->GetKind(&kind)) &&
                (kind == NODE_CHANNEL || kind == NODE_VCHANNEL || kind == NODE_TVCHANNEL)) {
                // A programme with nothing new is passed over here, before the search for its
                // episode row begins.
                if (NewCountOf(programme) != 0)
                    ClearEpisodeNewFlag(ctrl, model.GetItemHandle(it->row), programme, episodeId);
            } else {
                // The first row of that id is no channel row: the search in row order decides.
                if (HRPTITEM row = FindRowById(programmeId, false)) ClearNewFlagUnder(ctrl, row, episodeId);
            }
        }
        // No log line per record, nor per sweep: the host's logger writes each line through, and
        // one topic would cost more in lines than in rows.
    } catch (...) {
        VYRO_LOG(4, L"PlayList::recentchanged: out of memory");
    }
    // Outside the try, so flags cleared before memory ran out are shown as well. One repaint
    // covers the whole sweep.
    RepaintList(ctrl);
}

void CPlayListWnd::RemoveNewFlag(long programmeId, long episodeId, bool repaint) noexcept {
    VYRO_LOG(1, L"CPlayListWnd::RemoveNewFlag pid=%d,chid=%d,repaint=%d", static_cast<int>(programmeId),
             static_cast<int>(episodeId), repaint ? 1 : 0);
    CReportCtrl3* ctrl = GetReportCtrl();
    // Ids below 1 are turned away before the search, since a valid programme and a valid episode
    // are both required.
    if (!ctrl || programmeId < 1 || episodeId <= 0) return;
    HRPTITEM programme = FindRowById(programmeId, false);
    if (!programme || !HasRowIndex(ctrl, programme)) return;
    // The flag is cleared whether or not a repaint is asked for; the repaint follows when
    // something really changed.
    if (ClearNewFlagUnder(ctrl, programme, episodeId) && repaint) RepaintList(ctrl);
}

// Reads the parent node from the row and hands over to ClearEpisodeNewFlag, for callers that do
// not have the node yet. True means both counts were lowered.
bool CPlayListWnd::ClearNewFlagUnder(CReportCtrl3* ctrl, HRPTITEM programme, long episodeId) noexcept {
    CComPtr<IChannelInfo> parent;
    if (FAILED(QueryRowNode(ctrl, programme, &parent)) || !parent) return false;
    return ClearEpisodeNewFlag(ctrl, programme, parent, episodeId);
}

bool CPlayListWnd::ClearEpisodeNewFlag(CReportCtrl3* ctrl, HRPTITEM programme, IChannelInfo* parent,
                                       long episodeId) noexcept {
    const long newCount = NewCountOf(parent);
    if (newCount == 0) return false;
    HRPTITEM episode = FindChannelItem(programme, episodeId, false, false, false);
    if (!episode) return false;
    CComPtr<IChannelInfo> child;
    // An episode whose count is already 0 ends the work here, so repeating the call for the same
    // episode does not lower the programme's count twice.
    if (FAILED(QueryRowNode(ctrl, episode, &child)) || !child || NewCountOf(child) == 0) return false;
    child->PutNewCount(0);
    // The programme's count falls by one for the episode, whatever number the episode itself had:
    // with 3 on the programme and 2 on the episode, the programme is left with 2.
    parent->PutNewCount(newCount - 1);
    return true;
}

// --- Favourites, watched marks, guides ------------------------------------------------------

void CPlayListWnd::OnFavoriteChanged(IUnknown* subject, const wchar_t*) {
    CComPtr<IChannelManagerFactory> factory;
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!subject || !ctrl ||
        FAILED(subject->QueryInterface(__uuidof(IChannelManagerFactory), reinterpret_cast<void**>(&factory))) ||
        !factory) {
        return;
    }
    CComPtr<IDispatch> list;
    CComPtr<ILocalChannelManager> favourites;
    // The topic's subject supplies the favourites through its own factory interface, not through
    // the window's GetFactory.
    if (FAILED(factory->GetFavoriteList(&list)) || !list ||
        FAILED(list->QueryInterface(__uuidof(ILocalChannelManager), reinterpret_cast<void**>(&favourites))) ||
        !favourites) {
        return;
    }
    for (HRPTITEM top = FirstChildOf(ctrl, RPTI_ROOT); top; top = NextSiblingOf(ctrl, top)) {
        // Covers the children of the top-level rows and goes no deeper, so episode rows keep their
        // favourite bit as it is.
        for (HRPTITEM row = FirstChildOf(ctrl, top); row; row = NextSiblingOf(ctrl, row)) {
            if (!HasRowIndex(ctrl, row)) continue;
            CComPtr<IChannelInfo> channel;
            if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) continue;
            VARIANT_BOOL collection = VARIANT_FALSE;
            long id = 0;
            channel->GetIsCollection(&collection);
            channel->GetId(&id);
            CComPtr<IDispatch> held;
            // A successful search may still come back without an item, so the row counts as a
            // favourite only when both hold.
            const bool favourite = SUCCEEDED(favourites->FindItem(collection, id, &held)) && held;
            // The bit is settled for rows in the list and rows outside it alike, so a favourite
            // that was taken away loses its mark in the same pass.
            SetRowStateBits(ctrl, row, ROWSTATE_FAVORITE, !favourite);
            RedrawRow(ctrl, row);
        }
    }
}

void CPlayListWnd::OnNewStateTopic(IUnknown* subject, const wchar_t*) {
    CComPtr<IPlayListNode> node;
    if (!subject || FAILED(subject->QueryInterface(__uuidof(IPlayListNode), reinterpret_cast<void**>(&node))) ||
        !node) {
        return;
    }
    long id = 0;
    node->GetId(&id);
    CReportCtrl3* ctrl = GetReportCtrl();
    // The topic carries a node and not a row, so the row is found again through the node's id.
    HRPTITEM row = FindRowById(id, false);
    if (!ctrl || !row || !HasRowIndex(ctrl, row)) return;
    MarkWatched(row, false);
    RedrawRow(ctrl, row);
}

void CPlayListWnd::OnSyncTimeTopic(IUnknown*, const wchar_t*) { OnSyncTime(); }

// Kept apart from the topic handler so that OnRecentRecordTopic can run the same resync after a
// programme's sub list has changed.
void CPlayListWnd::OnSyncTime() noexcept { ResyncExpandedRows(); }

void CPlayListWnd::OnGuideChangedTopic(IUnknown*, const wchar_t*) {
    // Passes TRUE, so unlike RepaintList the background is erased as well.
    if (CReportCtrl3* ctrl = GetReportCtrl()) ::InvalidateRect(ctrl->m_hWnd, nullptr, TRUE);
}

// --- Cloud status texts -----------------------------------------------------------------------

void CPlayListWnd::OnImportStatusTopic(IUnknown*, const wchar_t* data) {
    if (!data) return;
    long errorCode = -1;
    std::wstring task;
    try {
        // The parser builds strings and can throw, and a handler called from the noexcept
        // OnHostTopic must not let that out.
        if (!ParseImportStatus(data, &errorCode, &task)) return;
    } catch (...) {
        return;
    }
    // The parsed task name just picks the route; the record service receives the topic's whole
    // data text.
    if (task == L"import" || task == L"finddata") {
        CComPtr<IRecordService> service;
        if (!GetRecordService(&service) || !service) return;
        CComBSTR text(data);
        if (!text.m_str) return;
        if (task == L"import") service->ReportImportTask(text);
        else service->ReportFindData(text);
    } else if (task == L"conpost" && GetListType() == LISTTYPE_LOCALFILES) {
        CallSidePanel(L"ShowRecoverImport", nullptr, 0);
    }
}

void CPlayListWnd::OnUploadStatusTopic(IUnknown*, const wchar_t* data) {
    if (!data) return;
    std::wstring idText;
    long status = -1;
    try {
        if (!ParseTaskStatus(data, &idText, &status)) return;
    } catch (...) {
        return;
    }
    // Set up before the service is called, because that call can lead back into the window and end
    // it.
    AliveGuard alive(*this);
    CComPtr<IRecordService> service;
    if (GetRecordService(&service) && service) {
        CComBSTR id(idText.c_str());
        // The service is told first and regardless of the list shown, so the stored status stays
        // current even when no cloud row is there to update.
        if (id.m_str) service->SetUploadStatus(id, status);
    }
    // The guard must be asked before GetListType, which already reads the window.
    if (!alive || GetListType() != LISTTYPE_LOCALFILES) return;
    if (HRPTITEM row = FindCloudItem(RPTI_ROOT, idText.c_str(), false, true)) SetCloudRowStatus(row, status);
}

void CPlayListWnd::OnCreateFolderTopic(IUnknown*, const wchar_t* data) {
    // Goes on for a data value of 0, which by DecimalOf includes missing data and text without
    // leading digits.
    if (DecimalOf(data) != 0) return;
    VARIANT args[4];
    args[0].vt = VT_I2;
    args[0].iVal = -1;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(kImportFailedTip);
    args[2].vt = VT_I2;
    args[2].iVal = 0;
    args[3].vt = VT_BSTR;
    args[3].bstrVal = SysAllocString(L"");
    // Both allocations must have worked before the call. The two strings belong to this method and
    // are freed below on either path; SysFreeString accepts null.
    if (args[1].bstrVal && args[3].bstrVal) CallSidePanel(L"ShowCloudVodTip", args, 4);
    SysFreeString(args[1].bstrVal);
    SysFreeString(args[3].bstrVal);
}

// --- Login and logout -------------------------------------------------------------------------

void CPlayListWnd::OnLoginChanged(bool loggedIn) noexcept {
    try {
        if (loggedIn) {
            CComPtr<IRecordService> service;
            // Both start as false, so a missing record service or a failed read turns the
            // local-to-cloud list off.
            VARIANT_BOOL ready = VARIANT_FALSE, enabled = VARIANT_FALSE;
            if (GetRecordService(&service) && service) {
                service->GetLocalToCloudReady(&ready);
                service->GetLocalToCloudEnabled(&enabled);
            }
            AliveGuard alive(*this);
            SetLocalToCloudList(IsTrue(ready) && IsTrue(enabled));
            // The window can be gone after the list switch, and the marks below are members, so
            // nothing more may be touched then.
            if (!alive) return;
        }
        // The marks follow the user both ways: saved under the one who leaves, read for the one
        // who comes, also at a login, so marks made afterwards land in the new user's section.
        SwitchMarksUser(GetPassportUserName());
        // Logging out takes its steps after the marks were switched: the list is turned off, the
        // guard is asked, and then the cloud side is cleared and the reload timer started.
        if (!loggedIn) {
            AliveGuard alive(*this);
            SetLocalToCloudList(false);
            if (!alive) return;
            OnCloudLogout();
            StartReloadTimer();
        }
        // Comes last in both directions, once the marks and lists belong to the new login state.
        RefreshPlayingMark();
    } catch (...) {
        VYRO_LOG(4, L"PlayList::Login change: out of memory");
    }
}
