// Context menus: the window decides which entries apply to the row (or the rows) under the
// pointer and tells the host through the menu event; the host shows the menu and sends the
// chosen entry back as a command. The same rules answer the row buttons and tooltips through
// IsActionAvailable, and the command dispatcher asks them again before it acts.
#include "playlist/PlayListMenus.h"

#include <windowsx.h>
#include <algorithm>
#include <functional>

#include "host/ICatalogInfo.h"
#include "host/ICloudTaskInfo.h"
#include "host/ILocalFileInfo.h"
#include "module/HostLog.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListWnd.h"

using namespace playlist_commands;

namespace {

// The actions IsActionAvailable knows besides the commands' own numbers.
enum : long {
    kActionFavorite = 3,
    kActionRemoveFavorite = 6,
    kActionReverse = 8,
    kActionPin = 9,
};

constexpr UINT kCloudResumableBits =
    ROWSTATE_CLOUD_PAUSED | ROWSTATE_CLOUD_UPLOADFAILED | ROWSTATE_CLOUD_STATUS6;
// A cloud folder row with one of these is offered resuming instead of a refresh.
constexpr UINT kCloudFolderFailedBits = ROWSTATE_CLOUD_UPLOADFAILED | ROWSTATE_CLOUD_STATUS6;

PlayListMenuEntries Entries(long play, long remove, long favourite, long share, long download, long detail,
                            long copyPlayLink, long copyPageLink, long watched) noexcept {
    PlayListMenuEntries e;
    e.play = play;
    e.remove = remove;
    e.favourite = favourite;
    e.share = share;
    e.download = download;
    e.detail = detail;
    e.copyPlayLink = copyPlayLink;
    e.copyPageLink = copyPageLink;
    e.watched = watched;
    return e;
}

int RowIndex(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    return ctrl && row && row != RPTI_ROOT ? ctrl->Model().GetItemIndex(row) : -1;
}
HRPTITEM ParentRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetNextItem(row, RPTGN_PARENT); }
// The control's tree level: 1 for children of the root.
int TreeDepth(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetItemLevel(RowIndex(ctrl, row)); }
bool HasChildren(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().ItemHasChildren(row) != FALSE; }
long KindOf(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    return row && row != RPTI_ROOT ? CPlayListUtils::GetNodeType(ctrl, row) : 0;
}
bool IsWatchGroup(long kind) noexcept { return kind == WatchGroupUnWatch || kind == WatchGroupRecommend; }

CComPtr<IChannelInfo> RowChannel(CReportCtrl3* ctrl, HRPTITEM row) {
    CComPtr<IChannelInfo> channel;
    if (FAILED(CPlayListUtils::QueryRowNode(ctrl, row, &channel))) channel.Release();
    return channel;
}
bool ChannelFlag(IChannelInfo* channel, HRESULT (STDMETHODCALLTYPE IChannelInfo::*read)(VARIANT_BOOL*)) noexcept {
    VARIANT_BOOL value = VARIANT_FALSE;
    return channel && SUCCEEDED((channel->*read)(&value)) && IsHostTrue(value);
}
bool IsCloudItem(IChannelInfo* channel) noexcept { return ChannelFlag(channel, &IChannelInfo::GetIsCloudItem); }
bool HasSubIdFlag(IChannelInfo* channel) noexcept { return ChannelFlag(channel, &IChannelInfo::GetSubIdFlag); }

// Live, type 5 and type 6 channels and cloud items cannot be downloaded; the others unless
// the host disabled it for the programme.
long DownloadOffer(IChannelInfo* channel) noexcept {
    if (!channel) return 0;
    long type = 0;
    if (FAILED(channel->GetChannelType(&type))) type = 0;
    if (type == 1 || type == 5 || type == 6 || IsCloudItem(channel)) return 0;
    long disabled = -1;
    return SUCCEEDED(channel->GetDownloadDisabled(&disabled)) && disabled == 0 ? 1 : 0;
}

// Sub-id items are addressed through another record: nothing that names them to others.
void ApplySubIdRule(PlayListMenuEntries* e) noexcept { e->share = e->download = e->copyPlayLink = e->copyPageLink = 0; }

bool PathExists(BSTR path) noexcept {
    return SysStringLen(path) != 0 && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}
bool LocalFileExists(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<ILocalFileInfo> file;
    CComBSTR path;
    return SUCCEEDED(CPlayListUtils::QueryRowNode(ctrl, row, &file)) && file && SUCCEEDED(file->GetPath(&path)) &&
           PathExists(path);
}

// The channel marks of a selected row are kept under its sub id when it is told by one.
std::wstring WatchedKeyOf(IChannelInfo* channel) { return std::to_wstring(CPlayListWnd::GetMarkId(channel)); }

}  // namespace

bool PlayListMenuOffers(const PlayListMenuEntries& e, long command) noexcept {
    switch (command) {
    case kCmdPlay: return e.play == 1;
    case kCmdDelete: return e.remove == 1;
    case kCmdDetail: return e.detail == 1;
    case kCmdAddFavorite: return e.favourite == 1;
    case kCmdDownload: return e.download == 1;
    case kCmdShare: return e.share == 1;
    case kCmdRemoveFavorite: return e.favourite == -1;
    case kCmdCopyPlayLink: return e.copyPlayLink == 1;
    case kCmdCopyPageLink: return e.copyPageLink == 1;
    case kCmdMarkWatched: return e.watched == 1;
    case kCmdMarkUnwatched: return e.watched == -1;
    case kCmdRefresh: return e.refresh == 1;
    case kCmdResumeUploads: return e.upload == -1 || e.resume == 1;
    case kCmdPauseUploads: return e.upload == 1;
    default: return false;
    }
}

long PlayListCloudUploadState(UINT rowState) noexcept {
    if (rowState & ROWSTATE_CLOUD_UPLOADING) return 1;
    return (rowState & kCloudResumableBits) ? -1 : 0;
}

// --- Availability of one action -------------------------------------------------------------

bool CPlayListWnd::IsActionAvailable(CReportCtrl3* ctrl, HRPTITEM row, long action) noexcept {
    if (RowIndex(ctrl, row) < 0) return false;
    const long kind = KindOf(ctrl, row);
    // The bit means "upcoming" on programme-guide rows; only a local file can be missing.
    if (kind == NODE_LOCALFILE && (GetRowState(ctrl, row) & ROWSTATE_FILEMISSING)) return false;
    switch (action) {
    case kActionFavorite:
    case kActionRemoveFavorite:
        if (IsCloudItem(RowChannel(ctrl, row))) return false;
        return kind == NODE_CHANNEL || kind == NODE_RECOMMENDED || kind == NODE_VCHANNEL || kind == NODE_TVCHANNEL;
    case kActionReverse: return HasChildren(ctrl, row);
    case kActionPin: return kind == NODE_CHANNEL || kind == NODE_VCHANNEL;
    default: return true;
    }
}

long CPlayListWnd::GetCloudUploadState(int row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || row < 0) return 0;
    return PlayListCloudUploadState(GetRowState(ctrl, ctrl->Model().GetItemHandle(row)));
}

// --- The rules of one row --------------------------------------------------------------------

namespace {

// The channel a favourite command would add or remove for a row (the row's own or its
// programme's); null when there is none.
using FavoriteTargetOf = std::function<CComPtr<IChannelInfo>(HRPTITEM row)>;

bool IsStoredFavorite(CPlayListWnd& wnd, IChannelInfo* channel) noexcept {
    if (!channel) return false;
    long id = 0;
    VARIANT_BOOL collection = VARIANT_FALSE;
    if (FAILED(channel->GetId(&id))) return false;
    if (FAILED(channel->GetIsCollection(&collection))) collection = VARIANT_FALSE;
    return wnd.IsFavoriteRecord(id, collection);
}

// The favourite entry for the channel the command acts on: removal when the store holds it,
// nothing when there is no channel to keep.
long FavoriteOffer(CPlayListWnd& wnd, IChannelInfo* target) noexcept {
    if (!target) return 0;
    return IsStoredFavorite(wnd, target) ? -1 : 1;
}

bool UnderWatchGroup(CReportCtrl3* ctrl, HRPTITEM row, long group) noexcept {
    HRPTITEM root = CPlayListUtils::GetRootAncestor(ctrl, row);
    return root && KindOf(ctrl, root) == group;
}

bool ProgrammeMenu(CPlayListWnd& wnd, CReportCtrl3* ctrl, HRPTITEM row, const FavoriteTargetOf& target,
                   PlayListMenuEntries* e) {
    CComPtr<IChannelInfo> channel = RowChannel(ctrl, row);
    if (!channel) return false;
    *e = Entries(1, 1, 1, 1, 1, 1, 1, 1, 1);
    e->download = DownloadOffer(channel);
    e->favourite = FavoriteOffer(wnd, target(row));
    if (wnd.IsMarkedWatched(row)) e->watched = -1;
    if (UnderWatchGroup(ctrl, row, WatchGroupUnWatch)) e->watched = e->download = 0;
    if (HasSubIdFlag(channel)) ApplySubIdRule(e);
    if (IsCloudItem(channel)) e->copyPlayLink = e->copyPageLink = e->favourite = e->share = e->detail = 0;
    return true;
}

bool EpisodeMenu(CPlayListWnd& wnd, CReportCtrl3* ctrl, HRPTITEM row, const FavoriteTargetOf& target,
                 PlayListMenuEntries* e) {
    CComPtr<IChannelInfo> channel = RowChannel(ctrl, row);
    if (!channel) return false;
    *e = Entries(1, 0, 1, 1, 1, 1, 1, 1, 1);
    e->download = DownloadOffer(channel);
    if (wnd.IsMarkedWatched(row)) e->watched = -1;
    e->favourite = FavoriteOffer(wnd, target(row));
    if (HasSubIdFlag(channel)) ApplySubIdRule(e);
    // A cloud episode plays through its own link; it has no show page.
    if (IsCloudItem(channel)) {
        e->copyPlayLink = 1;
        e->copyPageLink = 0;
    }
    return true;
}

bool CatalogueMenu(CPlayListWnd& wnd, CReportCtrl3* ctrl, HRPTITEM row, const FavoriteTargetOf& target,
                   PlayListMenuEntries* e) {
    CComPtr<ICatalogInfo> catalogue;
    if (FAILED(CPlayListUtils::QueryRowNode(ctrl, row, &catalogue)) || !catalogue) return false;
    *e = Entries(1, 0, 1, 1, 1, 1, 1, 1, 1);
    // A catalogue that acts for itself has no record the store could keep: no favourite.
    CComPtr<IChannelInfo> favourite = target(row);
    e->favourite = FavoriteOffer(wnd, favourite);
    if (wnd.IsMarkedWatched(row)) e->watched = -1;
    // Downloading, copying the links and sharing a catalogue go to its programme: the
    // programme's rules hold where the catalogue has no channel of its own.
    CComPtr<IChannelInfo> programme = RowChannel(ctrl, CPlayListUtils::GetTopLevelItem(ctrl, row));
    e->download = DownloadOffer(programme);
    if (HasSubIdFlag(favourite ? favourite : programme)) ApplySubIdRule(e);
    return true;
}

bool LocalFileMenu(CPlayListWnd& wnd, CReportCtrl3* ctrl, HRPTITEM row, PlayListMenuEntries* e) {
    CComPtr<ILocalFileInfo> file;
    if (FAILED(CPlayListUtils::QueryRowNode(ctrl, row, &file)) || !file) return false;
    *e = Entries(LocalFileExists(ctrl, row) ? 1 : 0, 1, 0, 0, 0, 0, 0, 0, 1);
    HRPTITEM root = CPlayListUtils::GetRootAncestor(ctrl, row);
    if (root) {
        if (KindOf(ctrl, root) == WatchGroupUnWatch) e->watched = 0;
        else if (wnd.IsMarkedWatched(row)) e->watched = -1;
    }
    return true;
}

bool CloudMenu(CReportCtrl3* ctrl, HRPTITEM row, PlayListMenuEntries* e) {
    CComPtr<ICloudTaskInfo> task;
    if (FAILED(CPlayListUtils::QueryRowNode(ctrl, row, &task)) || !task) return false;
    *e = Entries(1, 1, 0, 0, 0, 0, 0, 0, 0);
    const UINT state = CPlayListUtils::GetRowState(ctrl, row);
    e->upload = PlayListCloudUploadState(state);
    if (CPlayListUtils::GetItemLevel(ctrl, row) == ROWLEVEL_PARENT) {
        if (TreeDepth(ctrl, row) >= 4) e->play = 0;
        else if (state & kCloudFolderFailedBits) e->upload = -1;
        else e->refresh = 1;
    }
    return true;
}

bool ChannelMenu(CPlayListWnd& wnd, CReportCtrl3* ctrl, HRPTITEM row, int level, const FavoriteTargetOf& target,
                 PlayListMenuEntries* e) {
    if (level == ROWLEVEL_PARENT || CPlayListUtils::GetTopLevelItem(ctrl, row) == row)
        return ProgrammeMenu(wnd, ctrl, row, target, e);
    return level == ROWLEVEL_LEAF && EpisodeMenu(wnd, ctrl, row, target, e);
}

bool RowMenu(CPlayListWnd& wnd, CReportCtrl3* ctrl, HRPTITEM row, int level, const FavoriteTargetOf& target,
             PlayListMenuEntries* e) {
    switch (KindOf(ctrl, row)) {
    case NODE_CATALOG: return CatalogueMenu(wnd, ctrl, row, target, e);
    case NODE_CHANNEL: return ChannelMenu(wnd, ctrl, row, level, target, e);
    case NODE_RECOMMENDED:
        if (level != ROWLEVEL_LEAF) return false;
        *e = Entries(1, 0, 1, 1, 0, 1, 1, 1, 0);
        return true;
    case NODE_LOCALFILE: return LocalFileMenu(wnd, ctrl, row, e);
    case NODE_VCHANNEL: return level == ROWLEVEL_LEAF && ChannelMenu(wnd, ctrl, row, level, target, e);
    case NODE_CLOUDTASK: return CloudMenu(ctrl, row, e);
    default: return false;  // group and special rows
    }
}

}  // namespace

bool CPlayListWnd::GetTopRowMenu(CReportCtrl3* ctrl, HRPTITEM row, PlayListMenuEntries* entries) noexcept {
    return GetLevelMenu(ctrl, row, ROWLEVEL_PARENT, entries);
}

bool CPlayListWnd::GetChildRowMenu(CReportCtrl3* ctrl, HRPTITEM row, PlayListMenuEntries* entries) noexcept {
    return GetLevelMenu(ctrl, row, ROWLEVEL_LEAF, entries);
}

bool CPlayListWnd::GetLevelMenu(CReportCtrl3* ctrl, HRPTITEM row, int level, PlayListMenuEntries* entries) noexcept {
    if (!entries || RowIndex(ctrl, row) < 0) return false;
    try {
        // The favourite entry names the record the favourite command would change.
        const FavoriteTargetOf target = [this, ctrl](HRPTITEM of) {
            CComPtr<IChannelInfo> channel;
            VARIANT_BOOL collection = VARIANT_FALSE;
            bool forProgramme = false;
            if (!GetFavoriteTarget(ctrl, of, &channel, &collection, &forProgramme)) channel.Release();
            return channel;
        };
        return RowMenu(*this, ctrl, row, level, target, entries);
    } catch (...) {
        VYRO_LOG(2, L"PlayList::the row's menu could not be made: out of memory");
        return false;
    }
}

bool CPlayListWnd::GetRowMenu(CReportCtrl3* ctrl, HRPTITEM row, PlayListMenuEntries* entries) noexcept {
    switch (GetItemLevel(ctrl, row)) {
    case ROWLEVEL_PARENT: return GetTopRowMenu(ctrl, row, entries);
    case ROWLEVEL_LEAF: return GetChildRowMenu(ctrl, row, entries);
    default: return false;
    }
}

// --- Several rows and no row -------------------------------------------------------------------

bool CPlayListWnd::GetSelectionMenu(CReportCtrl3* ctrl, HRPTITEM reference, PlayListMenuEntries* entries) noexcept {
    if (!entries || RowIndex(ctrl, reference) < 0) return false;
    try {
        PlayListMenuEntries e = Entries(1, 1, 0, 0, 0, 1, 0, 0, 1);
        const long referenceKind = KindOf(ctrl, reference);
        bool cloud = referenceKind == NODE_CLOUDTASK;
        if (referenceKind == NODE_LOCALFILE && !LocalFileExists(ctrl, reference)) e.play = 0;
        if (CComPtr<IChannelInfo> channel = RowChannel(ctrl, reference)) cloud = IsCloudItem(channel);

        HRPTITEM top = GetTopLevelItem(ctrl, reference);
        if (CComPtr<IChannelInfo> programme = RowChannel(ctrl, top)) {
            if (IsWatchGroup(KindOf(ctrl, ParentRow(ctrl, top)))) {
                e.download = e.watched = 0;
            } else {
                long type = 0;
                if (FAILED(programme->GetChannelType(&type))) type = 0;
                long disabled = -1;
                const bool blocked = type == 1 || type == 5 || type == 6 || referenceKind == NODE_VCHANNEL;
                e.download = !blocked && SUCCEEDED(programme->GetDownloadDisabled(&disabled)) && disabled == 0 ? 1 : 0;
            }
        }

        bool allLocal = true, allKind5 = true, allWatched = true;
        CReportModel& model = ctrl->Model();
        for (int index = model.GetFirstSelectedItem(); index >= 0; index = model.GetNextSelectedItem(index)) {
            const HRPTITEM row = model.GetItemHandle(index);
            const long kind = KindOf(ctrl, row);
            if (kind != NODE_RECOMMENDED) allKind5 = false;
            if (kind == NODE_LOCALFILE) {
                if (!m_marks.IsWatchedId(GetRowLocalFileId(ctrl, row))) allWatched = false;
                continue;
            }
            allLocal = false;
            e.favourite = 1;
            if (IsWatchGroup(KindOf(ctrl, ParentRow(ctrl, row)))) {
                e.watched = 0;
                allWatched = false;
            } else {
                CComPtr<IChannelInfo> channel = RowChannel(ctrl, row);
                if (!channel || !m_marks.IsWatchedKey(WatchedKeyOf(channel))) allWatched = false;
            }
            if (kind == NODE_CLOUDTASK) {
                const long state = PlayListCloudUploadState(GetRowState(ctrl, row));
                if (state == -1) e.resume = 1;
                if (state == 1) e.upload = 1;
            }
        }
        if (allLocal) e.detail = 0;
        if (allKind5) e.watched = 0;
        if (allWatched) e.watched = -1;

        if (cloud) {
            e.favourite = e.share = e.download = e.detail = e.watched = 0;
            if (GetItemLevel(ctrl, reference) == ROWLEVEL_PARENT &&
                (!HasChildren(ctrl, reference) || TreeDepth(ctrl, reference) >= 3))
                e.play = 0;
        }
        *entries = e;
        return true;
    } catch (...) {
        VYRO_LOG(2, L"PlayList::the selection's menu could not be made: out of memory");
        return false;
    }
}

bool CPlayListWnd::GetEmptyAreaMenu(PlayListMenuEntries* entries) noexcept {
    if (!entries || m_listType != LISTTYPE_LOCALFILES || !IsLocalToCloudList()) return false;
    *entries = PlayListMenuEntries{};
    entries->refresh = 1;
    return true;
}

// --- Firing -------------------------------------------------------------------------------------

int CPlayListWnd::ShowTopRowMenu(CReportCtrl3* ctrl, HRPTITEM row, POINT screen) noexcept {
    PlayListMenuEntries entries;
    if (!m_pHost || !GetTopRowMenu(ctrl, row, &entries)) return 0;
    FireContextMenu(screen, entries);
    return 1;
}

int CPlayListWnd::ShowChildRowMenu(CReportCtrl3* ctrl, HRPTITEM row, POINT screen) noexcept {
    PlayListMenuEntries entries;
    if (!m_pHost || !GetChildRowMenu(ctrl, row, &entries)) return 0;
    FireContextMenu(screen, entries);
    return 1;
}

HRESULT CPlayListWnd::FireContextMenu(POINT screen, const PlayListMenuEntries& e) noexcept {
    return Fire_OnContextMenu(screen.x, screen.y, e.play, e.remove, e.favourite, e.share, e.download, e.detail,
                              e.copyPlayLink, e.copyPageLink, e.watched, e.refresh, e.upload, e.resume);
}

LRESULT CPlayListWnd::OnContextMenu(UINT, WPARAM, LPARAM lParam, BOOL&) {
    CReportCtrl3* ctrl = GetReportCtrl();
    // The host shows the menu; a window it does not know of offers none.
    if (!ctrl || !m_pHost) return 0;
    CReportModel& model = ctrl->Model();
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const bool fromKeyboard = screen.x == -1 && screen.y == -1;
    const int firstSelected = std::max(model.GetFirstSelectedItem(), -1);
    int index = -1;
    if (fromKeyboard) {
        // The menu key: the menu of the first selected row, shown below it. The remembered
        // point lies inside the row, so the commands find the same row under it.
        RECT rect{};
        if (firstSelected >= 0 && model.EnsureVisible(firstSelected, FALSE) &&
            model.GetItemRect(firstSelected, 0, &rect, 0)) {
            index = firstSelected;
            m_menuPoint = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            screen = POINT{rect.left, rect.bottom};
            ::ClientToScreen(ctrl->m_hWnd, &screen);
        } else {
            m_menuPoint = POINT{-1, -1};
            screen = POINT{0, 0};  // no row to show it at: the list's corner
            ::ClientToScreen(ctrl->m_hWnd, &screen);
        }
    } else {
        m_menuPoint = screen;
        ::ScreenToClient(ctrl->m_hWnd, &m_menuPoint);
        // A hit test, not RowFromPoint: that one takes the last row for the space below it.
        RPTHITTESTINFO hit;
        hit.pt = m_menuPoint;
        index = std::max(model.HitTest(&hit), -1);
    }
    if (!fromKeyboard && model.GetSelectedCount() < 2 && index != firstSelected) {
        // The menu is for the row under the pointer, and the command the host sends back acts
        // on the selected row: the selection follows the pointer so that both are one row.
        AliveGuard alive(*this);
        if (index >= 0) {
            const int position = model.IndexToPosition(index);
            model.SetSelection(position, position, TRUE, FALSE, FALSE, TRUE);
            model.SetSelectionAnchor(position);
        } else {
            model.ClearSelection(TRUE);
        }
        if (!alive || GetReportCtrl() != ctrl || !m_pHost) return 0;
    }
    const HRPTITEM row = index >= 0 ? model.GetItemHandle(index) : nullptr;
    PlayListMenuEntries entries;
    if (!row) {
        if (GetEmptyAreaMenu(&entries)) FireContextMenu(screen, entries);
        return 0;
    }
    if (model.GetSelectedCount() < 2) {
        if (GetItemLevel(ctrl, row) == ROWLEVEL_PARENT) ShowTopRowMenu(ctrl, row, screen);
        else ShowChildRowMenu(ctrl, row, screen);
        return 0;
    }
    if (GetSelectionMenu(ctrl, row, &entries)) FireContextMenu(screen, entries);
    return 0;
}
