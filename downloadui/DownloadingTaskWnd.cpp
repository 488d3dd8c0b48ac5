/*
 * Runs the list of unfinished downloads: commands and mouse notifications become calls on tasks,
 * and task events become redrawn rows. A row holds its task as an IUnknown pointer in the item
 * data, which is queried for IDownloadingTask before use. The commands that start or pause several
 * tasks first gather counted references and call the tasks afterwards, because a call can take
 * rows out of the list while it is being walked. Starting also passes a login check, and the host
 * window is told of selections and context menus.
 */
#include "downloadui/DownloadingTaskWnd.h"

#include <vector>

#include "download/DownloadApi.h"
#include "downloadui/DownloadHost.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"
#include "ReportCtrl_download/ReportCtrl3.h"

namespace {

constexpr wchar_t kAskDelete[] = L"任务尚未下载完毕,是否确认删除？";
constexpr wchar_t kAskDeleteWithFile[] = L"该操作将彻底删除此任务，是否继续？";
constexpr wchar_t kAskDeleteAll[] = L"任务还未完成,您确定要删除吗？";
constexpr wchar_t kAskDeleteAllWithFiles[] = L"该操作将彻底删除这些任务，是否继续？";
// The confirmations' answers: 0 cancelled, 2 delete the files as well.

long StepOf(IDownloadingTask* task) {
    // The task must not be null here or in ChannelOf. A getter that writes nothing yields 0.
    long step = 0;
    task->get_curState(&step);
    return step;
}

long ChannelOf(ITask* task) {
    long channelId = 0;
    task->get_channelId(&channelId);
    return channelId;
}

}  // namespace

std::wstring CDownloadingTaskWnd::GetName() const { return CountedName(L"未完成的下载任务"); }

bool CDownloadingTaskWnd::CreateList(CReportCtrl3& ctrl, UINT id) { return CreateReport(ctrl, kReportListDownloading, id); }

// Stores the progress bar names next to those the base class keeps; LoadImages reads them, so a
// new skin needs this call first.
void CDownloadingTaskWnd::SetImageNames(const DownloadSkinImages& images) {
    CBaseTaskWnd::SetImageNames(images);
    for (int i = 0; i < 6; ++i) m_strProgressImage[i] = images.progress[i];
}

void CDownloadingTaskWnd::LoadImages() {
    CBaseTaskWnd::LoadImages();
    for (int i = 0; i < 6; ++i) {
        // A picture that does not load keeps the size of the last one that did.
        if (ReloadImage(m_imgProgress[i], m_strProgressImage[i]))
            m_sizeProgress[i] = SIZE{m_imgProgress[i].GetWidth(), m_imgProgress[i].GetHeight()};
    }
}

// Leaving handled FALSE lets the message map go on to a further handler after the pictures are
// cleared.
LRESULT CDownloadingTaskWnd::OnDestroyImages(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    for (CxImage& image : m_imgProgress) image.Clear();
    handled = FALSE;
    return 0;
}

// Any timer of this window is stopped at its first tick.
LRESULT CDownloadingTaskWnd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    KillTimer(static_cast<UINT_PTR>(wParam));
    return 0;
}

void CDownloadingTaskWnd::RefreshTaskRow(IDownloadingTask* task) noexcept {
    if (!task || !m_report) return;
    // The row is looked up by channel id, not by pointer; a task without a row here gives a
    // negative index and is ignored.
    const int row = RowOfChannel(ChannelOf(task));
    if (row < 0) return;
    m_report->RefreshHoverTool();
    m_report->Model().RedrawItems(row, row);
}

void CDownloadingTaskWnd::OnTaskProgress(IDownloadingTask* task) noexcept { RefreshTaskRow(task); }

void CDownloadingTaskWnd::OnTaskAttributeChange(IDispatch* task) noexcept {
    // The query gives null for a null object or one that is not a downloading task, and
    // RefreshTaskRow accepts null.
    CComQIPtr<IDownloadingTask> downloading(task);
    RefreshTaskRow(downloading);
}

void CDownloadingTaskWnd::OnTaskStopped(IDispatch* task) noexcept {
    CComQIPtr<IDownloadingTask> downloading(task);
    RefreshTaskRow(downloading);
}

CComPtr<IDownloadingTask> CDownloadingTaskWnd::SelectedDownloadingTask() noexcept {
    CComPtr<ITask> task;
    GetSelectedTask(&task);
    CComQIPtr<IDownloadingTask> downloading(task);
    // The returned pointer takes a reference of its own, since the local one is released on
    // return. It is null when no downloading task is selected.
    return CComPtr<IDownloadingTask>(downloading.p);
}

// Works as a toggle: a running or waiting task is paused, a paused one begins and a failed one is
// downloaded again. Pausing needs no login check, the other two do.
void CDownloadingTaskWnd::ChangeDownloadStep(IDownloadingTask* task) noexcept {
    if (!task) return;
    switch (StepOf(task)) {
    case kTaskStepBegun: case kTaskStepSegments: case kTaskStepReceiving:
        DebugTrace(L"[DownloadHost]change download step, PauseDownload");
        task->PauseDownload(VARIANT_TRUE);
        break;
    case kTaskStepPaused:
        DebugTrace(L"[DownloadHost]change download step, BeginDownload");
        if (CheckLoginForDownload(ChannelOf(task))) task->BeginDownload();
        break;
    case kTaskStepFailed:
        DebugTrace(L"[DownloadHost]change download step, Redownload");
        // Unlike the other steps, a new download also requires that the list still has a selected
        // row.
        if (m_report && m_report->Model().GetItemHandle(m_report->Model().GetFirstSelectedItem()) && CheckLoginForDownload(ChannelOf(task)))
            task->ReDownload();
        break;
    case kTaskStepWaiting:
        DebugTrace(L"[DownloadHost]change download step, from wait to PauseDownload");
        task->PauseDownload(VARIANT_TRUE);
        break;
    default:
        break;
    }
}

// Begins up to the manager's maximum and marks the rest as waiting if the privilege test passes.
// With a maximum of 3 and five paused tasks that all begin, three are started and two wait; a task
// that does not return S_OK uses up no place.
void CDownloadingTaskWnd::StartTask(CReportCtrl3& ctrl, HRPTITEM parent) noexcept {
    CComPtr<IDownloadMgr> mgr;
    if (!GetDownloadMgr(&mgr)) return;
    long maximum = 0;
    mgr->GetMaxDownloader(&maximum);
    // The tasks first: a task whose file is complete leaves the list inside BeginDownload,
    // and its row with it.
    std::vector<CComPtr<IDownloadingTask>> tasks;
    try {
        std::vector<HRPTITEM> parents = {parent};
        // A stack of parents replaces recursion: a row without a downloading task is taken for a
        // group, and its children are visited later.
        while (!parents.empty()) {
            const HRPTITEM under = parents.back();
            parents.pop_back();
            for (HRPTITEM item = ctrl.Model().GetNextItem(under, RPTGN_CHILD); item; item = ctrl.Model().GetNextItem(item, RPTGN_NEXT)) {
                const int row = ctrl.Model().GetItemIndex(item);
                if (row < 0) continue;
                CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(ctrl.Model().GetItemData(row)));
                if (task) tasks.emplace_back(task.p);
                else parents.push_back(item);
            }
        }
    } catch (...) {
        // The method is noexcept, so an escaping exception would end the program. No task has been
        // called yet, so giving up here changes nothing.
        DebugTrace(L"[DownloadHost]start all: out of memory");
        return;
    }
    long started = 0;
    for (const auto& task : tasks) {
        const long step = StepOf(task);
        // Running tasks are left alone: asking them again would only mark them as waiting.
        if (step != kTaskStepPaused && step != kTaskStepFailed && step != kTaskStepWaiting) continue;
        // Asked before each candidate until one has begun, and not again after that. A refusal
        // ends the whole run.
        if (started == 0 && !CheckLoginForDownload(ChannelOf(task))) return;
        if (started < maximum) {
            // One that does not begin (complete already, refused) is not made to wait either.
            if (task->BeginDownload() == S_OK) ++started;
        } else if (mgr->IsPrivilegeEnough(task) == S_OK) {
            task->SetDownloadingStep(kTaskStepWaiting);
        }
    }
}

void CDownloadingTaskWnd::StartAll() noexcept {
    CComPtr<IDownloadMgr> mgr;
    if (!GetDownloadMgr(&mgr) || !m_report) return;
    DebugTrace(L"[DownloadHost]begin all, lock vas dlg first.");
    // The lock has to be released on every path. StartTask is noexcept and its early returns come
    // back here, so the unlocking call below is reached.
    mgr->lockVasDlg(VARIANT_TRUE);
    StartTask(*m_report, RPTI_ROOT);
    mgr->lockVasDlg(VARIANT_FALSE);
}

void CDownloadingTaskWnd::StartSelected() noexcept {
    CComPtr<IDownloadMgr> mgr;
    if (!GetDownloadMgr(&mgr) || !m_report) return;
    std::vector<CComPtr<IDownloadingTask>> tasks;
    try {
        // Walks the selected top items and collects their tasks before the first BeginDownload,
        // which may remove rows and upset the walk.
        for (HRPTITEM item = m_report->Model().GetFirstSelectedTopItem(); item; item = m_report->Model().GetNextSelectedTopItem(item)) {
            CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(m_report->Model().GetItemData(m_report->Model().GetItemIndex(item))));
            if (task) tasks.emplace_back(task.p);
        }
    } catch (...) {
        return;
    }
    mgr->lockVasDlg(VARIANT_TRUE);
    bool checked = false;
    for (const auto& task : tasks) {
        if (!checked) {
            checked = true;
            // The login is checked once, with the first task's channel. This must be a break, not
            // a return, or the lock taken above would stay on.
            if (!CheckLoginForDownload(ChannelOf(task))) break;
        }
        task->BeginDownload();
    }
    mgr->lockVasDlg(VARIANT_FALSE);
}

void CDownloadingTaskWnd::PauseAll() noexcept {
    if (!m_report) return;
    std::vector<CComPtr<IDownloadingTask>> tasks;
    try {
        for (HRPTITEM item = m_report->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); item;
             item = m_report->Model().GetNextItem(item, RPTGN_NEXT)) {
            CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(m_report->Model().GetItemData(m_report->Model().GetItemIndex(item))));
            if (task) tasks.emplace_back(task.p);
        }
    } catch (...) {
        return;
    }
    // Passes VARIANT_FALSE, whereas pausing a single task or a selection passes VARIANT_TRUE; keep
    // the two apart when sharing code.
    for (const auto& task : tasks) task->PauseDownload(VARIANT_FALSE);
}

void CDownloadingTaskWnd::PauseSelected() noexcept {
    if (!m_report) return;
    std::vector<CComPtr<IDownloadingTask>> tasks;
    try {
        // The selection is a list of row numbers, which hold only as long as no row goes away, so
        // they are turned into task references before any pause.
        for (int row : m_report->Model().GetSelectionList()) {
            CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(m_report->Model().GetItemData(row)));
            if (task) tasks.emplace_back(task.p);
        }
    } catch (...) {
        return;
    }
    for (const auto& task : tasks) task->PauseDownload(VARIANT_TRUE);
}

void CDownloadingTaskWnd::RunCommand(UINT command) {
    switch (command) {
    // Goes through the toggle, so this command pauses a task that is already receiving.
    case kCmdStart: ChangeDownloadStep(SelectedDownloadingTask()); break;
    case kCmdPause:
        if (CComPtr<IDownloadingTask> task = SelectedDownloadingTask()) task->PauseDownload(VARIANT_TRUE);
        break;
    case kCmdDelete: DeleteSelectedTask(4, kAskDelete); break;
    case kCmdDeleteWithFiles: DeleteSelectedTask(2, kAskDeleteWithFile); break;
    case kCmdPlay: PlayFile(); break;
    case kCmdOpenFolder: OpenSelectedFolder(); break;
    case kCmdAttributes: ShowSelectedAttributes(); break;
    case kCmdStartAll: StartAll(); break;
    case kCmdPauseAll: PauseAll(); break;
    case kCmdDeleteAll: DeleteAllTasks(1, kAskDeleteAll, false); break;
    case kCmdDeleteAllWithFiles: DeleteAllTasks(2, kAskDeleteAllWithFiles, true); break;
    case kCmdStartSelected: StartSelected(); break;
    case kCmdPauseSelected: PauseSelected(); break;
    case kCmdDeleteSelected: DeleteSelectedTasks(4, kAskDelete); break;
    case kCmdDeleteSelectedWithFiles: DeleteSelectedTasks(2, kAskDeleteAllWithFiles); break;
    // Commands meant for the finished list, such as kCmdRedownload, end here and do nothing.
    default: break;
    }
}

LRESULT CDownloadingTaskWnd::OnCommand(WORD, WORD id, HWND, BOOL&) noexcept {
    RunCommand(id);
    return 0;
}

LRESULT CDownloadingTaskWnd::OnClick(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    // Reacts only to a click outside the rows, and only with a 3.0 skin; GetSkinVersion decides,
    // not the skin text itself.
    if (!m_report || record->row != RPT_NOROW || GetSkinVersion() != kSkinVersion30) return 0;
    RPTHITTESTINFO hit;
    hit.row = record->row;
    hit.subitem = record->subitem;
    hit.part = record->part;
    bool sameRow = false, sameSubitem = false, samePart = false;
    // Row, subitem and part must all agree with the hot cell; a click that differs in one of them
    // does not move the main window.
    if (!m_report->CompareHotCell(&hit, &sameRow, &sameSubitem, &samePart) || !sameRow || !sameSubitem || !samePart)
        return 0;
    AskMainWindowToMove();
    return 0;
}

LRESULT CDownloadingTaskWnd::OnDblClick(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    if (record->row >= 0 && m_report) {
        // Takes the task from the row that was hit, not from the selection. A row without a task
        // gives null, which ChangeDownloadStep ignores.
        CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(m_report->Model().GetItemData(record->row)));
        ChangeDownloadStep(task);
    }
    return 1;
}

LRESULT CDownloadingTaskWnd::OnSelectionKind(int, NMHDR* header, BOOL&) noexcept {
    // The list type goes along so that the host can tell which list's selection changed.
    if (m_pHost) m_pHost->OnListSelectionChanged(GetListType(), reinterpret_cast<const NMREPORTSELCOUNT*>(header));
    return 0;
}

LRESULT CDownloadingTaskWnd::OnContextMenu(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept {
    if (!m_pHost || !m_report) return 0;
    // These macros keep the sign, which matters on a monitor left of the primary one: -100 would
    // otherwise read as 65436.
    const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client;
    m_report->GetClientRect(&client);
    // Moves the client rectangle to screen coordinates, the ones the menu position is compared in.
    m_report->MapWindowPoints(nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Kind 1 means two or more selected rows, wherever the pointer is. Below that, 0 means a
    // selected task with the pointer inside the list, and 2 anything else.
    long kind = 1;
    if (m_report->Model().GetSelectedItems(nullptr, 0) < 2) {
        CComPtr<IDownloadingTask> task = SelectedDownloadingTask();
        kind = PtInRect(&client, at) && task ? 0 : 2;
    }
    m_pHost->Fire_OnContextMenu(GetListType(), kind, at.x, at.y, VARIANT_FALSE);
    return 0;
}

void CDownloadingTaskWnd::ResetOtherSortColumns(int column) noexcept {
    // Like the name column, the progress column gets its title back when left on its second key.
    if (column != 3 && (m_mapSortClicks[3] - 1) % 4 >= 2) SetColumnTitle(3, L"下载进度");
    ResetSortClicks(column);
}

LRESULT CDownloadingTaskWnd::OnColumnClick(int, NMHDR* header, BOOL&) noexcept {
    const int column = reinterpret_cast<const NMREPORTCOLUMN*>(header)->column;
    if (column < 0 || !m_report) return 1;
    // Clears the other columns' state before this column's count is read, so the title is right
    // again before a different sort is applied.
    ResetOtherSortColumns(column);
    const int clicks = m_mapSortClicks[column];
    PFNRPTCOMPARE compare = nullptr;
    switch (column) {
    case 0: compare = CompareByState; break;
    case 1: compare = NameOrSizeCompare(clicks); break;
    case 2: compare = CompareByDefinition; break;
    case 3:
        // The column runs in a cycle of four clicks, two for each key, and the title changes only
        // where the key does. Count 5 gives 1 and keeps sorting by progress; count 6 gives 2 and
        // switches to remaining time.
        if (clicks % 4 == 0 || clicks % 4 == 2) {
            SetColumnTitle(3, clicks % 4 == 0 ? L"下载进度" : L"剩余时间");
            m_report->ShowColumn(3, 3);
        }
        compare = clicks % 4 < 2 ? CompareByProgress : CompareByRemainingTime;
        break;
    case 4: compare = CompareBySpeed; break;
    default: break;
    }
    // For a column not listed above compare is still null when it is handed on.
    SortColumn(column, compare);
    return 1;
}
