// The local files list's cloud view: the user's cloud space as folders and files under group
// rows. The host's cloud service holds the listing, the record service fetches a folder's
// listing on request and answers later through the "CloudVod-*" topics, and the side panel's
// page object keeps the mode flag and shows the loading and empty pages. Every page call and
// every notified expansion may take the window with it: each one is checked before going on.
#include "playlist/PlayListWnd.h"

#include <cwchar>

#include "host/ICloudService.h"
#include "host/ICloudTaskInfo.h"
#include "host/IRecordService.h"
#include "module/HostLog.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"

// Cloud rows are built from the listing the cloud service already holds, and a folder or root
// listing not yet there is asked for through the record service. The answer comes in as a topic:
// its text is turned into a folder id, the pending request is struck off, and the rows under that
// folder are replaced. Then the remembered path is opened again and a waiting play is started.
// Pending requests, the remembered paths and m_pendingPlayId carry the state from request to
// answer. After a call that may end the window, the control is fetched again before more rows are
// touched.
const wchar_t kCloudRootPath[] = L"/\u6765\u81ea" L"PC\u7684\u540c\u6b65";
// The root's id in the text form ListFolder takes; the pending requests and the row search use the
// number kCloudRootFolderId for the same folder.
const wchar_t kCloudRootIdText[] = L"-9999";

namespace {

constexpr wchar_t kSidePanelPage[] = L"PlayListWnd_Vyro";
// Who asks the player to play: the cloud list.
constexpr long kPlaySourceCloud = 103;

// Strict on purpose of the type: VARIANT_TRUE is -1, so a VARIANT_BOOL holding 1 counts as false
// here.
bool IsTrue(VARIANT_BOOL value) noexcept { return value == VARIANT_TRUE; }

// Lengths are compared first, so a mere prefix does not match: "12" against "123" fails at 2 != 3.
// A null BSTR has length 0 and therefore equals an empty text; the L"" stands in so that wmemcmp
// gets no null pointer.
bool SameText(BSTR text, const wchar_t* wanted) noexcept {
    const size_t length = wcslen(wanted);
    return SysStringLen(text) == length && wmemcmp(text ? text : L"", wanted, length) == 0;
}

// Sixteen characters suffice for a 32-bit long: the longest text, "-2147483648", takes 11 plus the
// terminator. The returned string allocates and may throw, so a noexcept caller has to catch.
std::wstring DecimalText(long value) {
    wchar_t text[16];
    swprintf(text, 16, L"%ld", value);
    return text;
}

// A topic's folder id: the data read as _wtoi reads it. A text without a number names no
// folder, and neither does 0 (which a channel row without a cloud folder text would match).
bool FolderIdOf(const wchar_t* data, long* id) noexcept {
    *id = data ? static_cast<long>(_wtoi(data)) : 0;
    // Negative ids pass: "-9999" gives -9999, while "abc" gives 0 and is turned away.
    if (*id != 0) return true;
    VYRO_LOG(2, L"PlayList::cloud topic: \"%ls\" names no folder", data ? data : L"(null)");
    return false;
}

}  // namespace

// --- Remembered path -----------------------------------------------------------------------

bool CCloudPathMemory::Set(int level, const wchar_t* text, int set) {
    // Kept has to come first, as it guards both indexes into m_texts; a refused level or set
    // leaves the stored texts as they were. Levels are shifted by kFirstLevel, so that level
    // itself lands in slot 0.
    if (!Kept(level, set)) return false;
    m_texts[level - kFirstLevel][set] = text ? text : L"";
    return true;
}

// A level never set, one set to an empty text and one outside the kept range all give nullptr. The
// pointer belongs to the stored string and dies with the next Set or Clear of it, so callers that
// go on to expand rows or call the page copy the text first.
const wchar_t* CCloudPathMemory::Get(int level, int set) const noexcept {
    if (!Kept(level, set)) return nullptr;
    const std::wstring& text = m_texts[level - kFirstLevel][set];
    return text.empty() ? nullptr : text.c_str();
}

void CCloudPathMemory::Clear() noexcept {
    for (auto& level : m_texts)
        for (std::wstring& text : level) text.clear();
}

// Storing the text may throw, and an exception leaving a noexcept method would end the process, so
// a path that cannot be stored is logged and given up. A level outside the kept range is dropped
// without a log line.
void CPlayListWnd::SetCloudPath(int level, const wchar_t* text, int set) noexcept {
    try {
        m_cloudPaths.Set(level, text, set);
    } catch (...) {
        VYRO_LOG(2, L"PlayList::the cloud path of level %d is not remembered: out of memory", level);
    }
}

// --- The side panel's page -----------------------------------------------------------------

bool CPlayListWnd::CallCloudPage(const wchar_t* name, const VARIANT* args, UINT count, VARIANT* result) noexcept {
    CComPtr<IDispatch> page;
    // The page is looked up anew for every call and no pointer to it is kept, so a side panel that
    // is not there simply makes the call return false.
    if (FAILED(GetHostService(kSidePanelPage, IID_IDispatch, reinterpret_cast<void**>(&page))) || !page) return false;
    // With a result wanted, the member may be a property or a method, so both flags are given;
    // without one it is called as a method. The script behind it may close the window, so callers
    // hold an AliveGuard across this.
    const WORD flags = result ? DISPATCH_PROPERTYGET | DISPATCH_METHOD : DISPATCH_METHOD;
    return SUCCEEDED(InvokeScriptMember(page, name, flags, args, count, result));
}

// Anything but a real VT_BOOL true reads as false: no page, a failed call or a value of another
// type. Asking runs page code too, so even this question needs an alive check afterwards.
bool CPlayListWnd::IsLocalToCloudList() noexcept {
    VARIANT value;
    VariantInit(&value);
    const bool on = CallCloudPage(L"localToCloudList", nullptr, 0, &value) && value.vt == VT_BOOL &&
                    IsTrue(value.boolVal);
    // The value may hold a string or an object if the page answers with another type, so it is
    // cleared whatever came back.
    VariantClear(&value);
    return on;
}

void CPlayListWnd::SetLocalToCloudList(bool on) noexcept {
    VARIANT arg;
    arg.vt = VT_I2;
    // -1 and 0 are the 16-bit values of VARIANT_TRUE and VARIANT_FALSE, sent here as a plain
    // VT_I2.
    arg.iVal = on ? -1 : 0;
    CallCloudPage(L"SetLocalToCloudList", &arg, 1, nullptr);
}

void CPlayListWnd::ShowCloudLoading() noexcept { CallCloudPage(L"ShowCloudLoading", nullptr, 0, nullptr); }

void CPlayListWnd::CheckShowEmptyPage() noexcept { CallCloudPage(L"CheckShowEmptyPage", nullptr, 0, nullptr); }

// --- Rows ------------------------------------------------------------------------------------

HRPTITEM CPlayListWnd::InsertCloudTaskRow(CReportCtrl3* ctrl, ICloudTaskInfo* task, HRPTITEM parent, HRPTITEM after,
                                          UINT extraState) noexcept {
    if (!ctrl || !task) return nullptr;
    CComBSTR name;
    if (FAILED(task->GetName(&name))) {
        // A task that cannot even tell its name is shown as nothing rather than a blank row.
        DebugTrace(L"PlayList: a cloud task without a name gets no row");
        return nullptr;
    }
    // Both values keep these defaults if their getters fail, so such a task still gets a row, as a
    // file with key 0.
    long channelId = 0;
    VARIANT_BOOL folder = VARIANT_FALSE;
    task->GetChannelId(&channelId);
    task->GetIsFolder(&folder);
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_KEY | RPTIF_STATE | RPTIF_FLAG | RPTIF_ROWHEIGHT;
    // An empty name may come back as a null BSTR; the row text is then an empty string and not a
    // null pointer.
    item.text = name.m_str ? name.m_str : const_cast<LPWSTR>(L"");
    // Tasks without a channel share key 0, so the key does not identify a cloud row; the searches
    // below compare the ids held by the row's node instead.
    item.key = static_cast<UINT>(channelId);
    // The check field carries the row's level. A folder is a parent even before its listing has
    // come, which is how PlayCloudItem can tell an unlisted folder from a file.
    item.check = IsTrue(folder) ? ROWLEVEL_PARENT : ROWLEVEL_LEAF;
    item.state = extraState | RPTIS_OWNERDRAW;
    item.flag = 0;
    item.rowHeight = 0;
    return InsertRow(ctrl, item, task, parent, after);
}

void CPlayListWnd::InsertCloudList(ICloudService* list, HRPTITEM parent, HRPTITEM after, const long* lastWatchedId,
                                   HRPTITEM* outRow) noexcept {
    long count = 0;
    if (!list || FAILED(list->GetCount(&count)) || count < 0) {
        VYRO_LOG(2, L"PlayList::a cloud list without a count");
        return;
    }
    // The items go in by index, all under the same parent and with the same insertion position
    // handed on to InsertNodes.
    for (long index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        if (FAILED(list->GetItem(index, &item)) || !item) {
            // The count says more than the list holds: the rows made so far stay.
            VYRO_LOG(2, L"PlayList::cloud item %ld of %ld is missing", index, count);
            break;
        }
        InsertNodes(item, parent, after, lastWatchedId, outRow);
        // Inserting may cost the window its control; the remaining items then have nowhere to go.
        if (!GetReportCtrl()) return;
    }
}

// Swaps the cloud mark in the row's state and leaves its other state bits alone. Returns false,
// with the row unchanged, for a row no longer in the model, for a status without a mark, or when
// the model refuses the read or the write.
bool CPlayListWnd::SetCloudRowStatus(HRPTITEM row, long status) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    const UINT bit = GetCloudStatusBits(status);
    if (!ctrl || !row || ctrl->Model().GetItemIndex(row) < 0) return false;
    if (!bit) {
        VYRO_LOG(1, L"PlayList::cloud status %ld has no mark; the row keeps its own", status);
        return false;
    }
    RPTITEM item;
    item.mask = RPTIF_STATE;
    item.row = ctrl->Model().GetItemIndex(row);
    item.subitem = 0;
    if (!ctrl->Model().GetItem(&item)) return false;
    // The mask is set again so that the write covers the state alone, whatever GetItem left in it.
    item.mask = RPTIF_STATE;
    // All cloud bits are cleared before the new one goes in, so a row cannot show two statuses at
    // once.
    item.state = (item.state & ~ROWSTATE_CLOUD_ALL) | bit;
    if (!ctrl->Model().SetItem(&item)) return false;
    ctrl->Model().RedrawItems(item.row, item.row);
    return true;
}

// --- Finding rows ----------------------------------------------------------------------------

HRPTITEM CPlayListWnd::FindCloudRow(long folderId) noexcept {
    // The root has no row of its own and is answered with the RPTI_ROOT handle. Callers must test
    // for that handle before they mark, update or expand the result as a row.
    if (folderId == kCloudRootFolderId) return RPTI_ROOT;
    return FindCloudFolderRow(RPTI_ROOT, folderId, true);
}

// Walks depth first and tests a row before its children, so the first match from the top wins.
// Group rows that hold neither a task nor a channel cannot match, but their children are still
// searched. With recurse false, the direct children of parent alone are looked at.
HRPTITEM CPlayListWnd::FindCloudFolderRow(HRPTITEM parent, long id, bool recurse) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !parent) return nullptr;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM child = model.GetNextItem(parent, RPTGN_CHILD); child; child = model.GetNextItem(child, RPTGN_NEXT)) {
        CComPtr<ICloudTaskInfo> task;
        CComPtr<IChannelInfo> channel;
        if (SUCCEEDED(QueryRowNode(ctrl, child, &task)) && task) {
            long taskId = 0;
            // The success test matters as much as the comparison: a task whose GetId fails leaves
            // taskId at 0, which must not match a search for 0.
            if (SUCCEEDED(task->GetId(&taskId)) && taskId == id) return child;
        } else if (SUCCEEDED(QueryRowNode(ctrl, child, &channel)) && channel) {
            // A cloud item of the watch records names its folder by text.
            CComBSTR folder;
            if (SUCCEEDED(channel->GetCloudFolderId(&folder)) && folder.m_str && _wtol(folder) == id) return child;
        }
        if (recurse && model.ItemHasChildren(child)) {
            if (HRPTITEM found = FindCloudFolderRow(child, id, true)) return found;
        }
    }
    return nullptr;
}

// The same walk as FindCloudFolderRow, but by text: byFileId picks the task's file id, otherwise
// its path id is compared. The two match the two sets of remembered paths, set 1 holding file ids
// and set 0 path ids.
HRPTITEM CPlayListWnd::FindCloudItem(HRPTITEM parent, const wchar_t* idText, bool byFileId, bool recurse) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    // An empty id text names no task (tasks that have none would all match it).
    if (!ctrl || !parent || !idText || !*idText) return nullptr;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM child = model.GetNextItem(parent, RPTGN_CHILD); child; child = model.GetNextItem(child, RPTGN_NEXT)) {
        CComPtr<ICloudTaskInfo> task;
        if (SUCCEEDED(QueryRowNode(ctrl, child, &task)) && task) {
            CComBSTR text;
            const HRESULT hr = byFileId ? task->GetFileId(&text) : task->GetPathId(&text);
            if (SUCCEEDED(hr) && SameText(text, idText)) return child;
        }
        if (recurse && model.ItemHasChildren(child)) {
            if (HRPTITEM found = FindCloudItem(child, idText, byFileId, true)) return found;
        }
    }
    return nullptr;
}

// --- Showing the list --------------------------------------------------------------------------

void CPlayListWnd::BuildCloudGroups() noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    // The cloud view knows two orders: by creation date, and by name for every other mode.
    if (m_viewMode != VIEWMODE_CREATEDATE) m_viewMode = VIEWMODE_NAME;
    // The old rows go before the groups are collected, so if memory runs out the list is left
    // empty or partly filled and does not show stale rows.
    ctrl->Model().DeleteAllItems();
    ctrl->Model().BeginUpdate();
    // Collecting and inserting the groups may throw, and this method is noexcept. Catching here
    // also lets the code reach EndUpdate, which pairs with the BeginUpdate above.
    try {
        GroupMap groups;
        CollectCloudTasks(groups);
        InsertGroups(groups);
    } catch (...) {
        VYRO_LOG(2, L"PlayList::the cloud list is not built: out of memory");
    }
    if ((ctrl = GetReportCtrl())) ctrl->Model().EndUpdate(FALSE);
}

// Shows what is at hand and asks for what is not. A held listing is shown without any request
// unless refresh is set; then the loading page appears and the rows are rebuilt when the answer
// reaches OnCloudUpdateSucceed. With nothing held, ReloadCloud is tried first and the count read
// again: a list that now has entries is shown at once and still requested anew, an empty one gets
// the loading page.
void CPlayListWnd::ShowCloudList(bool refresh) noexcept {
    CComPtr<ICloudService> cloud;
    if (!GetReportCtrl() || !GetCloudService(&cloud)) return;
    AliveGuard alive(*this);
    long count = 0;
    if (FAILED(cloud->GetCount(&count))) count = 0;
    if (count > 0) {
        if (!refresh) {
            BuildCloudGroups();
            CheckShowEmptyPage();
            if (!alive) return;
            MarkPlayingCloud();
        } else {
            ShowCloudLoading();
            if (!alive) return;
            RequestCloudRoot();
        }
    } else {
        CComPtr<IRecordService> records;
        if (GetRecordService(&records)) {
            records->ReloadCloud();
            if (!alive) return;
            if (FAILED(cloud->GetCount(&count))) count = 0;
            if (count <= 0) {
                ShowCloudLoading();
                if (!alive) return;
                RequestCloudRoot();
            } else {
                BuildCloudGroups();
                MarkPlayingCloud();
                if (!alive) return;
                RequestCloudRoot();
            }
        }
    }
    // Cleared on each path the window survives, even when no record service was there to ask;
    // without a control or a cloud service the early return above leaves the flag set.
    if (alive) m_cloudRefreshPending = false;
}

// With request false, an empty listing is left empty. OnCloudUpdateSucceed relies on that: if it
// asked again for an empty cloud space, each empty answer would cause the next request.
void CPlayListWnd::RebuildCloudList(bool request) noexcept {
    CComPtr<ICloudService> cloud;
    if (!GetReportCtrl() || !GetCloudService(&cloud)) return;
    long count = 0;
    if (SUCCEEDED(cloud->GetCount(&count)) && count > 0) {
        AliveGuard alive(*this);
        BuildCloudGroups();
        if (alive) MarkPlayingCloud();
    } else if (request) {
        RequestCloudRoot();
    }
}

void CPlayListWnd::RequestCloudRoot() noexcept {
    CComPtr<IRecordService> records;
    if (!GetRecordService(&records)) return;
    // An entry of a root listing that never came lapses with the other pending requests, so
    // the root can be asked again.
    if (IsRequestPending(kCloudRootFolderId, 0, false, true)) {
        VYRO_LOG(1, L"PlayList::the cloud root listing is still on its way");
        return;
    }
    // Entered before ListFolder is called, so that an answer arriving during the call finds its
    // entry to remove. Added afterwards, the entry would stay behind and hold up the next request
    // for the root.
    AddPendingRequest(kCloudRootFolderId, 0, false, true);
    CComBSTR path(kCloudRootPath), id(kCloudRootIdText);
    AliveGuard alive(*this);
    // A path or id text that could not be allocated is treated as a refusal by the service, so the
    // entry is taken back in that case too.
    const HRESULT hr = path.m_str && id.m_str ? records->ListFolder(path, id) : E_OUTOFMEMORY;
    if (FAILED(hr) && alive) {
        VYRO_LOG(2, L"PlayList::the cloud root listing was refused (0x%08lx)", static_cast<unsigned long>(hr));
        // No answer will follow a refused request, so its entry must go or IsRequestPending would
        // turn away the next try.
        RemovePendingRequest(kCloudRootFolderId, 0, false, true);
    }
}

bool CPlayListWnd::OnCloudTimer(UINT_PTR id) noexcept {
    if (id != kTimerCloudRoot) return false;
    // A window timer repeats until it is killed; stopping it first makes this one delayed request
    // per SetTimer.
    KillTimer(kTimerCloudRoot);
    RequestCloudRoot();
    return true;
}

// --- Folder listings -------------------------------------------------------------------------

void CPlayListWnd::OnCloudBeginUpdate(long folderId) noexcept {
    // A folder that is not in the list is passed over, and the root has no row that could show the
    // loading state.
    const HRPTITEM row = FindCloudRow(folderId);
    if (row && row != RPTI_ROOT) SetRowLoading(row, false);
}

void CPlayListWnd::OnCloudUpdateFailed(long folderId) noexcept {
    // Struck off before any return, so a folder whose row is gone by now can still be asked for
    // again later.
    RemovePendingRequest(folderId, 0, false, true);
    CReportCtrl3* ctrl = GetReportCtrl();
    const HRPTITEM row = FindCloudRow(folderId);
    if (!ctrl || !row) return;
    CReportModel& model = ctrl->Model();
    if (row != RPTI_ROOT) {
        SetRowLoading(row, true);
        // A play waiting for this folder is dropped with its listing; otherwise a later, unrelated
        // retry would suddenly start playback.
        if (m_pendingPlayId == folderId) m_pendingPlayId = 0;
        // The old children make way for the single failure row. The row itself is still used
        // below, so this call empties it and does not remove it.
        model.DeleteItem(row, TRUE);
        // The failure row's retry link asks again.
        InsertSpecialRow(ctrl, row, RPTI_LAST, ROW_FETCHFAILED, 0);
        model.Expand(row, 1, TRUE);
        return;
    }
    model.BeginUpdate();
    // A failed root listing clears the whole list, unlike a lapsed one, which keeps its rows.
    model.DeleteAllItems();
    model.EndUpdate(FALSE);
    ::InvalidateRect(ctrl->m_hWnd, nullptr, TRUE);
    CheckShowEmptyPage();
}

// For a request that got no answer at all. Unlike OnCloudUpdateFailed, it leaves the rows already
// under the folder in place.
void CPlayListWnd::OnCloudRequestLapsed(long folderId) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    if (folderId == kCloudRootFolderId) {
        // The rows there are stay; the loading page gives way, and the next showing of the
        // list or the root timer asks again.
        VYRO_LOG(1, L"PlayList::the cloud root listing did not come");
        CheckShowEmptyPage();
        return;
    }
    const HRPTITEM row = FindCloudFolderRow(RPTI_ROOT, folderId, true);
    if (!row) return;
    SetRowLoading(row, true);
    // The failure row is for a folder with nothing to show; one that still has its earlier
    // children keeps those instead.
    if (!ctrl->Model().ItemHasChildren(row)) {
        InsertSpecialRow(ctrl, row, RPTI_LAST, ROW_FETCHFAILED, 0);
        ctrl->Model().Expand(row, 1, FALSE);
    }
}

// A folder's children come as an object with the same ICloudService interface as the whole
// listing, so they are read by count and index in the same way. Nothing is cleared here: a caller
// that replaces a listing must empty the row first, or the children would appear twice. The sort
// flag is set for a fresh folder listing and not after an import.
void CPlayListWnd::AppendCloudChildren(CReportCtrl3* ctrl, HRPTITEM row, ICloudTaskInfo* folder, bool sort) noexcept {
    CComPtr<IDispatch> childrenObject;
    CComQIPtr<ICloudService> children;
    long count = 0;
    if (!folder || FAILED(folder->GetChildren(&childrenObject)) || !childrenObject) return;
    children = childrenObject;
    if (!children || FAILED(children->GetCount(&count)) || count <= 0) {
        if (!children) VYRO_LOG(2, L"PlayList::a cloud folder's children are no cloud list");
        return;
    }
    CReportModel& model = ctrl->Model();
    model.BeginUpdate();
    for (long index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        if (FAILED(children->GetItem(index, &item)) || !item) {
            VYRO_LOG(2, L"PlayList::cloud item %ld of %ld is missing", index, count);
            break;
        }
        CComQIPtr<ICloudTaskInfo> task(item);
        if (!task) {
            VYRO_LOG(2, L"PlayList::cloud item %ld is no cloud task, skipped", index);
            continue;
        }
        InsertNodes(task, row, RPTI_LAST);
        // Without a control there is no model left to end the update on, so this leaves at once.
        if (!GetReportCtrl()) return;
    }
    if (sort && count > 2) {
        // The model has one sort callback for the whole list, so it is lent to this sort and put
        // back afterwards. In a view mode other than the two below, the callback already set does
        // the sorting.
        const PFNRPTCOMPARE previous = model.GetSortCallback();
        const LPARAM previousContext = model.GetSortCallbackData();
        if (m_viewMode == VIEWMODE_NAME) model.SetSortCallback(&CPlayListWnd::CompareCloudByName, reinterpret_cast<LPARAM>(this));
        else if (m_viewMode == VIEWMODE_CREATEDATE)
            model.SetSortCallback(&CPlayListWnd::CompareCloudByTime, reinterpret_cast<LPARAM>(this));
        model.SortItems(0, row, TRUE, FALSE);
        model.SetSortCallback(previous, previousContext);
    }
    model.EndUpdate(FALSE);
}

void CPlayListWnd::OnCloudUpdateSucceed(long folderId, IUnknown* node) noexcept {
    // Comes before the row is looked up, so the request counts as answered even if its folder is
    // no longer shown.
    RemovePendingRequest(folderId, 0, false, true);
    CReportCtrl3* ctrl = GetReportCtrl();
    const HRPTITEM row = FindCloudRow(folderId);
    if (!ctrl || !row) return;
    CReportModel& model = ctrl->Model();
    AliveGuard alive(*this);
    const bool root = row == RPTI_ROOT;
    if (root) {
        // Needed although BuildCloudGroups clears the list too: with an empty cloud space
        // RebuildCloudList builds nothing, and the old rows would stay. The rows come from the
        // cloud service here, not from the node passed in.
        model.DeleteAllItems();
        RebuildCloudList(false);
    } else {
        SetRowLoading(row, true);
        // Removes the old children, and with them a failure row from an earlier try, before the
        // new listing goes in.
        model.DeleteItem(row, TRUE);
        CComQIPtr<IPlayListNode> listed(node);
        CComQIPtr<ICloudTaskInfo> folder(node);
        // The folder's own row is brought up to date even when the node turns out to hold no
        // children.
        if (listed) UpdateRowFromNode(ctrl, row, listed);
        CComPtr<IDispatch> children;
        if (!folder || FAILED(folder->GetChildren(&children)) || !children) return;
        AppendCloudChildren(ctrl, row, folder, true);
        if (!alive || !(ctrl = GetReportCtrl())) return;
        MarkPlayingCloud();
    }
    if (!alive || !(ctrl = GetReportCtrl())) return;

    // The path the user had open opens again.
    const int level = root ? 2 : model.GetItemLevel(model.GetItemIndex(row)) + 1;
    if (root) {
        CheckShowEmptyPage();
        if (!alive || !(ctrl = GetReportCtrl())) return;
    }
    // Set 0 holds path ids by level. After the root listing level 2 is looked up; after a folder
    // whose row is at level 2 it is 2 + 1 = 3, the next step down.
    if (const wchar_t* remembered = GetCloudPath(level, 0)) {
        // Copied, because the expansions and page calls below may change the remembered paths and
        // leave the pointer dangling.
        std::wstring text;
        try {
            text = remembered;
        } catch (...) {
            return;
        }
        // Searched at all depths, since after a root listing the group rows stand between the root
        // and the tasks.
        if (HRPTITEM open = FindCloudItem(row, text.c_str(), false, true)) {
            CComPtr<ICloudTaskInfo> task;
            VARIANT_BOOL loaded = VARIANT_FALSE;
            if (SUCCEEDED(QueryRowNode(ctrl, open, &task)) && task) task->GetIsLoaded(&loaded);
            // A folder not yet loaded is requested instead of expanded. Its answer comes back into
            // this method one level further down, so a deep path reopens one listing at a time.
            if (task && !IsTrue(loaded)) {
                long id = 0;
                task->GetId(&id);
                StartItemDownload(ctrl, open, id, 0, false, true);
            } else {
                model.Expand(open, 1, TRUE);
            }
            if (!alive || !(ctrl = GetReportCtrl())) return;
        }
        if (!root) model.Expand(row, 1, TRUE);
    } else if (!root) {
        model.Expand(row, 1, TRUE);
        if (!alive || !(ctrl = GetReportCtrl())) return;
        // Expansion may not have taken place, so scrolling waits for the model to confirm that the
        // row is open.
        if (model.IsItemExpanded(model.GetItemIndex(row))) ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
    }
    if (!alive || !(ctrl = GetReportCtrl())) return;

    if (m_pendingPlayId > 0 && m_pendingPlayId == folderId) {
        // Cleared before the play starts, because PlayCloudItem may set it again for a listing it
        // has to ask for.
        m_pendingPlayId = 0;
        PlayCloudItem(ctrl, row);
    }
}

// --- Imports and failed uploads ------------------------------------------------------------------

void CPlayListWnd::OnCloudImportSucceed(const wchar_t* idText, IUnknown* node) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    if (!idText || !*idText) {
        VYRO_LOG(2, L"PlayList::an import ended without a task id text");
        return;
    }
    CReportModel& model = ctrl->Model();
    AliveGuard alive(*this);
    // The import of the root is told by its path text, not by a task's path id. The page is then
    // not asked for its mode, since the whole list is rebuilt in any case.
    const bool rootText = idText && wcscmp(idText, kCloudRootPath) == 0;
    const bool cloudView = !rootText && IsLocalToCloudList();
    if (!alive || !(ctrl = GetReportCtrl())) return;
    HRPTITEM row = RPTI_ROOT;
    // The list was not in cloud mode, or the whole root was imported: everything is replaced by
    // the service's listing in name order and the page is switched to cloud mode. The rows go in
    // directly under the root, and the timer asks for a fresh root listing a little later.
    if (!cloudView) {
        model.BeginUpdate();
        model.DeleteAllItems();
        m_viewMode = VIEWMODE_NAME;
        CComPtr<ICloudService> cloud;
        if (GetCloudService(&cloud)) InsertNodes(cloud, RPTI_ROOT, RPTI_FIRST);
        if (!(ctrl = GetReportCtrl())) return;
        model.EndUpdate(FALSE);
        SetLocalToCloudList(true);
        if (!alive || !GetReportCtrl()) return;
        SetTimer(kTimerCloudRoot, kCloudRootDelay, nullptr);
    } else if (!(row = FindCloudItem(RPTI_ROOT, idText, false, true))) {
        CComQIPtr<ICloudTaskInfo> task(node);
        if (!task) {
            VYRO_LOG(2, L"PlayList::the import of \"%ls\" ended without a task", idText ? idText : L"");
        } else {
            // In name order a new task goes to the normal name group; in date order its creation
            // time picks the group, and a time that is missing or negative is passed on as 0.
            long group = NameGroupNormal;
            if (m_viewMode == VIEWMODE_CREATEDATE) {
                LONGLONG time = 0;
                task->GetCreateTime(&time);
                group = CGroupDates(m_groupClock).CreateGroup(time > 0 ? static_cast<ULONGLONG>(time) : 0);
            }
            const HRPTITEM groupRow = FindGroupRow(group, true);
            if (!groupRow || !(ctrl = GetReportCtrl())) return;
            model.BeginUpdate();
            const HRPTITEM added = InsertNodes(task, groupRow, RPTI_FIRST);
            if (!(ctrl = GetReportCtrl())) return;
            model.EndUpdate(FALSE);
            if (added) {
                model.Expand(groupRow, 1, TRUE);
                if (!alive || !(ctrl = GetReportCtrl())) return;
                // The added row may sit deeper than the group's first level, so its top-level row
                // is opened as well when that is a parent.
                const HRPTITEM top = GetTopLevelItem(ctrl, added);
                if (top && GetItemLevel(ctrl, top) == ROWLEVEL_PARENT) model.Expand(top, 1, TRUE);
                if (!alive || !GetReportCtrl()) return;
            }
        }
        CallCloudPage(L"HideCloudVodTip", nullptr, 0, nullptr);
        if (!alive || !GetReportCtrl()) return;
        CheckShowEmptyPage();
        return;
    } else if (CComQIPtr<ICloudTaskInfo> task{node}) {
        // The task already has a row, which is refreshed in place so that it keeps its position;
        // its children are dropped first and read anew from the node.
        model.BeginUpdate();
        model.DeleteItem(row, TRUE);
        UpdateRowFromNode(ctrl, row, task);
        model.EndUpdate(FALSE);
        // Called after EndUpdate because it brackets its own insertions with an update.
        AppendCloudChildren(ctrl, row, task, false);
        if (!alive || !(ctrl = GetReportCtrl())) return;
    } else {
        // A failed import tells of no listing: what the row shows stays.
        VYRO_LOG(1, L"PlayList::the import of \"%ls\" failed; its row stays as it is", idText);
    }

    // The file path the user had open opens again, two levels deep at most.
    int level = row == RPTI_ROOT ? 1 : model.GetItemLevel(model.GetItemIndex(row)) + 1;
    // Set 1 holds file ids, and each step looks among the direct children alone. From the root the
    // levels are 1 and then 2; from a row at level 3 they are 4 and 5. The first level without a
    // remembered text or a matching row ends the walk.
    HRPTITEM parent = row;
    for (int step = 0; step < 2 && parent; ++step, ++level) {
        const wchar_t* remembered = GetCloudPath(level, 1);
        if (!remembered) return;
        std::wstring text;
        try {
            text = remembered;
        } catch (...) {
            return;
        }
        const HRPTITEM child = FindCloudItem(parent, text.c_str(), true, false);
        if (!child) return;
        model.Expand(child, 1, TRUE);
        if (!alive || !(ctrl = GetReportCtrl())) return;
        parent = child;
    }
}

// Adds failed uploads under the row whose path id is idText. The nodes may come as a node
// collection, a cloud list or a single node, and all three go through the same check for tasks
// already listed. An empty idText finds no row, so nothing is added.
void CPlayListWnd::OnCloudFailListAdd(const wchar_t* idText, IUnknown* nodes) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    const HRPTITEM row = FindCloudItem(RPTI_ROOT, idText, false, true);
    if (!ctrl || !row || !nodes) return;
    // A list told twice adds its tasks once: a task already under the row keeps its row.
    auto alreadyListed = [&](IUnknown* node) {
        CComQIPtr<ICloudTaskInfo> task(node);
        CComBSTR pathId;
        // A task without a path id cannot be recognised again and counts as not yet listed.
        return task && SUCCEEDED(task->GetPathId(&pathId)) && pathId.Length() &&
               FindCloudItem(row, pathId, false, false) != nullptr;
    };
    CComQIPtr<INodeCollection> collection(nodes);
    CComQIPtr<ICloudService> cloudList(nodes);
    if (!collection && !cloudList) {
        if (alreadyListed(nodes)) return;
        InsertNodes(nodes, row, RPTI_LAST);
        return;
    }
    long count = 0;
    const HRESULT hr = collection ? collection->GetCount(&count) : cloudList->GetCount(&count);
    if (FAILED(hr)) {
        VYRO_LOG(2, L"PlayList::a failed-upload list without a count");
        return;
    }
    for (long index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        const HRESULT got = collection ? collection->GetItem(index, &item) : cloudList->GetItem(index, &item);
        if (FAILED(got) || !item) {
            VYRO_LOG(2, L"PlayList::failed upload %ld of %ld is missing", index, count);
            break;
        }
        if (alreadyListed(item)) continue;
        InsertNodes(item, row, RPTI_LAST);
        if (!GetReportCtrl()) return;
    }
}

void CPlayListWnd::OnCloudLogout() noexcept {
    CComPtr<ICloudService> cloud;
    if (GetCloudService(&cloud)) cloud->OnLogout();
}

// --- Topics --------------------------------------------------------------------------------------

void CPlayListWnd::OnCloudBeginUpdateTopic(IUnknown*, const wchar_t* data) {
    long id = 0;
    if (FolderIdOf(data, &id)) OnCloudBeginUpdate(id);
}

void CPlayListWnd::OnCloudUpdateFailedTopic(IUnknown*, const wchar_t* data) {
    long id = 0;
    if (FolderIdOf(data, &id)) OnCloudUpdateFailed(id);
}

void CPlayListWnd::OnCloudUpdateSucceedTopic(IUnknown* subject, const wchar_t* data) {
    long id = 0;
    if (FolderIdOf(data, &id)) OnCloudUpdateSucceed(id, subject);
}

// An import may replace rows or add new ones, so the playing mark is set again afterwards,
// provided the window is still there.
void CPlayListWnd::OnCloudImportSucceedTopic(IUnknown* subject, const wchar_t* data) {
    AliveGuard alive(*this);
    OnCloudImportSucceed(data, subject);
    if (alive) MarkPlayingCloud();
}

// A failure takes the same path with no node: a list not yet in cloud mode is still switched to
// it, while an existing row keeps its content.
void CPlayListWnd::OnCloudImportFailedTopic(IUnknown*, const wchar_t* data) { OnCloudImportSucceed(data, nullptr); }

void CPlayListWnd::OnCloudFailListTopic(IUnknown* subject, const wchar_t* data) { OnCloudFailListAdd(data, subject); }

// --- Playing -------------------------------------------------------------------------------------

void CPlayListWnd::PlayCloudItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<ICloudTaskInfo> task;
    if (!ctrl || !row || FAILED(QueryRowNode(ctrl, row, &task)) || !task) return;
    CReportModel& model = ctrl->Model();
    if (GetItemLevel(ctrl, row) == ROWLEVEL_PARENT) {
        if (!model.ItemHasChildren(row)) {
            // Its listing first; the first file plays when it arrives.
            long id = 0;
            task->GetId(&id);
            if (id != 0) {
                StartItemDownload(ctrl, row, id, 0, false, true);
                // Remembered until OnCloudUpdateSucceed gets this folder's listing and calls
                // PlayCloudItem again with the row now filled. A failed listing clears it.
                m_pendingPlayId = id;
            }
            return;
        }
        HRPTITEM file = nullptr;
        // Takes the first file directly under the folder, in the order shown; subfolders are
        // skipped and not searched, so a folder holding nothing but folders plays nothing.
        for (HRPTITEM c = model.GetNextItem(row, RPTGN_CHILD); c && !file; c = model.GetNextItem(c, RPTGN_NEXT)) {
            CComPtr<ICloudTaskInfo> child;
            if (GetItemLevel(ctrl, c) == ROWLEVEL_LEAF && SUCCEEDED(QueryRowNode(ctrl, c, &child)) && child) {
                file = c;
                // Row and task must change together: everything below reads the file's ids and
                // name, not the folder's.
                task = child;
            }
        }
        if (!file) return;
        row = file;
    }
    VARIANT_BOOL folder = VARIANT_FALSE;
    task->GetIsFolder(&folder);
    CComPtr<IKyP> player;
    CComPtr<IKyPlayingInfo> playing;
    if (IsTrue(folder) || FAILED(GetPlayer(&player)) || FAILED(GetPlayInfo(&playing))) return;
    playing->BeginPlayItems();
    playing->SetCloudMark(-1);

    CComBSTR fileId, name;
    long channelId = 0, id = 0, numberA = 0, numberB = 0;
    task->GetFileId(&fileId);
    task->GetChannelId(&channelId);
    task->GetName(&name);
    task->GetId(&id);
    task->GetPlayNumberA(&numberA);
    task->GetPlayNumberB(&numberB);
    CComPtr<IUnknown> requestObject;
    // The file id doubles as a path. If it names an existing file, and not a directory, that file
    // is played; otherwise the channel is played online, and a task with neither is given up.
    const DWORD attributes = fileId.Length() ? ::GetFileAttributesW(fileId) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        playing->AddLocalItem(fileId, &requestObject);
    } else if (channelId != 0) {
        playing->AddOnlineItem(0, channelId, 0, 0, &requestObject);
    } else {
        VYRO_LOG(1, L"PlayList::cloud task %ld has neither a file nor a channel to play", id);
        return;
    }
    // The entry just added is what the cloud details are written to, and that has to be done
    // before PlayLocal starts the playback.
    CComQIPtr<IKyPlayingInfo> request(requestObject);
    if (!request) return;
    // The decimal texts allocate and may throw; then nothing is played, as PlayLocal is not
    // reached.
    try {
        request->SetChannelId(channelId);
        request->SetProgrammeName(name);
        request->SetCloudNumberA(CComBSTR(DecimalText(numberA).c_str()));
        request->SetCloudTaskId(CComBSTR(DecimalText(id).c_str()));
        request->SetCloudNumberB(CComBSTR(DecimalText(numberB).c_str()));
        request->SetCloudMark(-1);
    } catch (...) {
        return;
    }
    player->PlayLocal(kPlaySourceCloud, 0, 0);
}

// Puts the playing mark back after rows were rebuilt. It acts in player states 0, 2 and 3 alone,
// and state starts at -1 so that an unset value is not taken for one of them. A cloud entry is
// marked by its id; without such an id the local path of the playing file is tried.
void CPlayListWnd::MarkPlayingCloud() noexcept {
    CComPtr<IKyP> player;
    long state = -1;
    if (FAILED(GetPlayer(&player)) || FAILED(player->GetPlayState(&state))) return;
    if (state != 0 && state != 2 && state != 3) return;
    CComPtr<IKyPlayingInfo> playing;
    VARIANT_BOOL cloud = VARIANT_FALSE;
    if (SUCCEEDED(GetPlayInfo(&playing)) && SUCCEEDED(playing->GetIsCloud(&cloud)) && IsTrue(cloud)) {
        CComPtr<IDispatch> entryObject;
        CComBSTR cloudId;
        if (SUCCEEDED(playing->GetPlayingEntry(0, 0, &entryObject)) && entryObject) {
            if (CComQIPtr<IKyPlayingInfo> entry{entryObject}) entry->GetCloudId(&cloudId);
        }
        if (cloudId.Length()) {
            MarkPlayingCloudItem(_wtol(cloudId));
            return;
        }
    }
    CComBSTR path;
    if (SUCCEEDED(player->GetLocalPath(&path)) && path.Length()) SetPlayingLocalFile(path, RPTI_ROOT, true);
}

// The old mark is removed before the new row is searched, so an id that is not listed leaves no
// row marked. An id below 1, which is also what _wtol makes of a text without a number, therefore
// just clears the mark. The result is 1 on every path.
int CPlayListWnd::MarkPlayingCloudItem(long id) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    SetPlayingIds(1, 0);
    if (!ctrl) return 1;
    if (HRPTITEM previous = ClearPlayingFlag(ctrl, RPTI_ROOT, false)) {
        if (HRPTITEM top = GetTopLevelItem(ctrl, previous)) UpdateLastWatchedMark(ctrl, top, false);
    }
    if (id < 1) return 1;
    AliveGuard alive(*this);
    // The page is asked for its mode in the local files list alone; the recent list counts without
    // asking. As the question may close the window, the control is fetched again on the next line.
    const bool listed = m_listType == LISTTYPE_RECENT || (m_listType == LISTTYPE_LOCALFILES && IsLocalToCloudList());
    if (!alive || !(ctrl = GetReportCtrl()) || !listed) return 1;
    if (HRPTITEM row = FindCloudRow(id)) {
        SetPlayingFlag(ctrl, row, true, false);
        EnsureItemVisible(ctrl, row);
    }
    return 1;
}

// --- Toggling ------------------------------------------------------------------------------------

void CPlayListWnd::ToggleItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return;
    // Noted before the expansion, while the window is sure to be there.
    m_lastToggledRow = row;
    ctrl->Model().Expand(row, 2, FALSE);
}

void CPlayListWnd::ToggleItemExclusive(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return;
    AliveGuard alive(*this);
    // Closes the row opened last, but not when it is the one being toggled: closed first, it would
    // be opened again by the toggle below instead of staying shut.
    if (m_accordionRow && m_accordionRow != row) {
        ctrl->Model().Expand(m_accordionRow, 0, TRUE);
        if (!alive || !(ctrl = GetReportCtrl())) return;
    }
    // Set before the notified expansion, after which the window's members may no longer exist.
    m_accordionRow = row;
    ctrl->Model().Expand(row, 2, TRUE);
}
