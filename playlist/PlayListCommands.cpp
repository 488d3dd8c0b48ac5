// The command dispatcher: which row a menu or button command acts on, whether the menu that
// led to it offers it for that row now, and the commands small enough to live here (watched
// marks, refresh, the cloud upload commands).
#include "playlist/PlayListWnd.h"

#include "host/ICloudTaskInfo.h"
#include "host/IHostArray.h"
#include "host/IRecordService.h"
#include "module/HostLog.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListGroups.h"

using namespace playlist_commands;

namespace {

constexpr wchar_t kStatContinue[] = L"sidelist_continue";
constexpr wchar_t kStatFavorite[] = L"sidelist_fav";
constexpr wchar_t kStatShare[] = L"sidelist_share";
constexpr wchar_t kStatReverse[] = L"sidelist_reverse";
constexpr wchar_t kStatMarkWatched[] = L"sidelist_markwatched";
constexpr wchar_t kStatMarkUnwatched[] = L"sidelist_markunwatched";

void AppendText(IHostArray* array, BSTR text) noexcept {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text;  // borrowed for the call
    array->Append(value);
}

}  // namespace

long CPlayListWnd::HandleMenuCmd(long command) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    if (command < kCmdPlay || command > kCmdPauseUploads || command == kCmdNone) {
        VYRO_LOG(1, L"PlayList::HandleMenuCmd %ld: no such command, nothing done", command);
        return 1;
    }
    CReportModel& model = ctrl->Model();
    // With several rows selected the menu was the selection's, built around the row under the
    // pointer; otherwise it was the menu of the (one) selected row.
    const bool selection = model.GetSelectedCount() >= 2;
    const int index = selection ? GetNodeAtPoint(ctrl, m_menuPoint, nullptr) : GetSelectedNode(ctrl, nullptr);
    const HRPTITEM row = index >= 0 ? model.GetItemHandle(index) : nullptr;
    if (!IsCommandOffered(ctrl, row, selection, command)) return 1;

    AliveGuard alive(*this);
    switch (command) {
    case kCmdPlay:
        if (RunPlayCommand(ctrl, row) && alive) SendStatistics(SysAllocString(kStatContinue));
        break;
    case kCmdDelete:
        if (selection) DeleteSelectedItems(RPTI_ROOT);
        else DeleteItem(row, -1);
        break;
    case kCmdDetail: ShowItemDetail(ctrl, row); break;
    case kCmdAddFavorite:
    case kCmdRemoveFavorite: FavoriteCommand(ctrl, row, selection, command == kCmdAddFavorite); break;
    case kCmdDownload: DownloadCommand(ctrl, row); break;
    case kCmdShare:
        ShareItem(ctrl, row);
        if (alive) SendStatistics(SysAllocString(kStatShare));
        break;
    case kCmdHandOver: HandOverToFrame(ctrl, row); break;
    case kCmdReverse:
        ReverseItem(ctrl, row);
        if (alive && GetReportCtrl()) TogglePlayerReverse(ctrl, row);
        if (alive) SendStatistics(SysAllocString(kStatReverse));
        break;
    case kCmdCopyPlayLink:
    case kCmdCopyPageLink: {
        // A catalogue stands for its programme's links.
        const HRPTITEM target = GetNodeType(ctrl, row) == NODE_CATALOG ? GetTopLevelItem(ctrl, row) : row;
        if (command == kCmdCopyPlayLink) CopyPlayLink(ctrl, target);
        else CopyShowPageLink(ctrl, target);
        break;
    }
    case kCmdMarkWatched:
    case kCmdMarkUnwatched: {
        const bool mark = command == kCmdMarkWatched;
        try {
            if (selection) {
                MarkSelectedWatched(mark);
            } else {
                MarkWatched(row, mark);
                ctrl->Invalidate(FALSE);
            }
        } catch (...) {
            VYRO_LOG(2, L"PlayList::watched marks not changed: out of memory");
            break;
        }
        SendStatistics(SysAllocString(mark ? kStatMarkWatched : kStatMarkUnwatched));
        break;
    }
    case kCmdRefresh:
        if (!row) {
            RequestCloudRoot();
        } else {
            CComPtr<ICloudTaskInfo> task;
            long id = 0;
            if (SUCCEEDED(QueryRowNode(ctrl, row, &task)) && task && SUCCEEDED(task->GetId(&id))) {
                StartItemDownload(ctrl, row, id, 0, false, true);
            }
        }
        break;
    case kCmdResumeUploads:
    case kCmdPauseUploads: UploadCommand(ctrl, command == kCmdResumeUploads); break;
    default: break;
    }
    return 1;
}

bool CPlayListWnd::IsCommandOffered(CReportCtrl3* ctrl, HRPTITEM row, bool selection, long command) noexcept {
    // The host sends back what its menu showed, and the rows may have changed since (or the
    // host may send a number its menu never had): each command is checked against what the
    // menu would offer now.
    const wchar_t* refusal = nullptr;
    PlayListMenuEntries entries;
    if (command == kCmdHandOver || command == kCmdReverse || command == kCmdPlay) {
        // The frame asks for the hand-over and the row buttons send play and reverse, on rows
        // that need not have a menu: the row's own rules decide; a menu that withholds play
        // from its row has the last word.
        if (!row) {
            if (command != kCmdPlay) refusal = L"no row";
        } else if (!IsActionAvailable(ctrl, row, command)) {
            refusal = L"the row allows no such action";
        } else if (command == kCmdPlay && MenuOf(ctrl, row, selection, &entries) && entries.play != 1) {
            refusal = L"the menu does not offer it";
        }
    } else if (!MenuOf(ctrl, row, selection, &entries)) {
        refusal = L"no menu applies";
    } else if (!PlayListMenuOffers(entries, command)) {
        refusal = L"the menu does not offer it";
    }
    if (!refusal) return true;
    VYRO_LOG(1, L"PlayList::HandleMenuCmd %ld refused (%ls, row %d, %ls)", command, refusal,
             ctrl && row ? ctrl->Model().GetItemIndex(row) : -1, selection ? L"selection" : L"one row");
    return false;
}

bool CPlayListWnd::MenuOf(CReportCtrl3* ctrl, HRPTITEM row, bool selection, PlayListMenuEntries* entries) noexcept {
    if (!row) return GetEmptyAreaMenu(entries);
    return selection ? GetSelectionMenu(ctrl, row, entries) : GetRowMenu(ctrl, row, entries);
}

void CPlayListWnd::FavoriteCommand(CReportCtrl3* ctrl, HRPTITEM row, bool selection, bool add) noexcept {
    AliveGuard alive(*this);
    if (!selection) {
        ChangeFavorite(ctrl, row, add);
    } else {
        // The selection adds the selected programmes under each top-level row; the top-level
        // rows themselves (groups, mostly) and deeper rows stay as they are.
        std::vector<HRPTITEM> targets;
        try {
            CReportModel& model = ctrl->Model();
            for (HRPTITEM top = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); top; top = model.GetNextItem(top, RPTGN_NEXT)) {
                for (HRPTITEM child = model.GetNextItem(top, RPTGN_CHILD); child;
                     child = model.GetNextItem(child, RPTGN_NEXT)) {
                    if (GetRowState(ctrl, child) & ROWSTATE_SELECTED) targets.push_back(child);
                }
            }
        } catch (...) {
            VYRO_LOG(2, L"PlayList::favourites not changed: out of memory");
            return;
        }
        for (HRPTITEM child : targets) {
            // A favourite change may reach the host's script; the rows may go meanwhile.
            if (!alive || !(ctrl = GetReportCtrl())) return;
            if (ctrl->Model().GetItemIndex(child) >= 0) ChangeFavorite(ctrl, child, true);
        }
    }
    if (alive) SendStatistics(SysAllocString(kStatFavorite));
}

void CPlayListWnd::DownloadCommand(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!row) return;
    CReportModel& model = ctrl->Model();
    const HRPTITEM parent = model.GetNextItem(row, RPTGN_PARENT);
    if (!parent) return;
    if (m_listType == LISTTYPE_FAVORITES) {
        // A favourite programme whose episodes are not here yet is loaded first; its episodes
        // go to the download manager when the list arrives.
        CComPtr<IChannelInfo> programme;
        if (SUCCEEDED(QueryRowNode(ctrl, parent, &programme)) && programme) {
            VARIANT_BOOL collection = VARIANT_FALSE;
            long count = 0;
            programme->GetIsCollection(&collection);
            programme->GetEpisodeCount(&count);
            if (IsHostTrue(collection) && count < 1) {
                long id = 0, subList = 0;
                programme->GetId(&id);
                programme->GetSubListId(&subList);
                try {
                    m_pendingDownloads.insert(id);
                } catch (...) {
                    VYRO_LOG(2, L"PlayList::download of %ld not queued: out of memory", id);
                    return;
                }
                StartItemDownload(ctrl, parent, id, subList, false, false);
                return;
            }
        }
    }
    const HRPTITEM top = GetTopLevelItem(ctrl, row);
    if (top && (GetRowState(ctrl, top) & ROWSTATE_SELECTED)) row = top;
    DownloadItem(ctrl, row);
}

void CPlayListWnd::UploadCommand(CReportCtrl3* ctrl, bool resume) noexcept {
    CComPtr<IRecordService> records;
    if (!GetRecordService(&records) || !records) return;
    CComPtr<IHostArray> taskIds, fileIds;
    if (FAILED(CreateHostInstance(kHostArrayContract, __uuidof(IHostArray), reinterpret_cast<void**>(&taskIds))) ||
        !taskIds) {
        return;
    }
    if (resume && (FAILED(CreateHostInstance(kHostArrayContract, __uuidof(IHostArray),
                                             reinterpret_cast<void**>(&fileIds))) ||
                   !fileIds)) {
        return;
    }
    CReportModel& model = ctrl->Model();
    for (int index = model.GetFirstSelectedItem(); index >= 0; index = model.GetNextSelectedItem(index)) {
        CComPtr<ICloudTaskInfo> task;
        if (FAILED(QueryRowNode(ctrl, model.GetItemHandle(index), &task)) || !task) continue;
        const long state = GetCloudUploadState(index);
        if (resume ? state != -1 : state != 1) continue;
        CComBSTR taskId;
        task->GetPathId(&taskId);
        AppendText(taskIds, taskId);
        if (resume) {
            CComBSTR fileId;
            task->GetFileId(&fileId);
            AppendText(fileIds, fileId);
        }
    }
    if (resume) records->ResumeUploads(taskIds, fileIds);
    else records->PauseUploads(taskIds);
}
