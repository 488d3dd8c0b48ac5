// What the task lists do to tasks for the user: play, open the folder, show the attributes,
// move the file, delete tasks with or without their files, and ask through the manager's tip
// dialog or the main window's modal dialogs.
#include "downloadui/BaseTaskWnd.h"

#include <string>
#include <vector>

#include "download/DownloadApi.h"
#include "download/TaskPlayback.h"
#include "downloadui/DownloadPaths.h"
#include "downloadui/DownloadUiIds.h"
#include "downloadui/TaskFileMove.h"
#include "downloadui/TaskTexts.h"
#include "host/IKyP.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"
#include "platform/UniqueHandle.h"
#include "ReportCtrl_download/ReportCtrl3.h"

namespace {

constexpr wchar_t kDeleteFailDialog[] = L"DeleteFileFailTip.xml";
constexpr long kFlagWord = static_cast<long>(0x80000000);
// The same value ShowTipDlg returns when no manager can be reached, so a question that could not
// be shown counts as a cancel.
constexpr long kAnswerCancel = 0;
constexpr long kAnswerRecordsOnly = 1;
constexpr long kAnswerWithFiles = 2;

}  // namespace

bool CBaseTaskWnd::GetDownloadMgr(IDownloadMgr** out) const noexcept {
    return SUCCEEDED(GetHostService(kDownloadMgrContract, out)) && *out;
}

// The call may last as long as the dialog is open, and this window can be destroyed in that time.
// Callers that touch members afterwards therefore hold an AliveGuard and test it first.
long CBaseTaskWnd::ShowTipDlg(long type, long detail, const wchar_t* text) noexcept {
    CComPtr<IDownloadMgr> mgr;
    long answer = 0;
    if (GetDownloadMgr(&mgr)) mgr->showTipDlg(type, detail, CComBSTR(text), &answer);
    return answer;
}

// True means that the main window was found and the call was made; whether the script succeeded
// has to be read from result. Callers without interest in the answer pass null.
bool CBaseTaskWnd::ShowModalDialog(VARIANT* args, UINT count, VARIANT* result) noexcept {
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return false;
    CComVariant ignored;
    InvokeScriptMember(window, kScriptShowModalDialog, DISPATCH_METHOD, args, count, result ? result : &ignored);
    return true;
}

bool CBaseTaskWnd::ShowDeleteFileFailTip() noexcept {
    CComPtr<IDownloadMgr> mgr;
    CComBSTR records;
    // The records are fetched just to learn whether there are some; the dialog receives nothing
    // but its own name. No failed deletion means no dialog and false.
    if (!GetDownloadMgr(&mgr) || FAILED(mgr->GetDeleteFileFailRecords(&records)) || !records.Length()) return false;
    CComVariant dialog(kDeleteFailDialog);
    const bool shown = ShowModalDialog(&dialog, 1, nullptr);
    // Shown once: a later deletion must not report these again.
    mgr->ClearDeleteFileFailRecords();
    return shown;
}

// Removes the tasks of the whole folder behind this list. The caller has already emptied the
// control, as DeleteAllTasks does, so on success no row is touched here, and on failure the rows
// are rebuilt from what the folder still holds.
void CBaseTaskWnd::RemoveAllTasks(CReportCtrl3& ctrl, IDownloadMgr* mgr, bool deleteFiles) noexcept {
    if (!mgr) return;
    // List types other than downloading and finished ask the manager for folder 0.
    const long type = GetListType() == kListTypeDownloading || GetListType() == kListTypeFinished ? GetListType() : 0;
    CComPtr<ITaskFolder> folder;
    AliveGuard alive(*this);
    if (SUCCEEDED(mgr->GetTaskFolder(type, &folder)) && folder) {
        const HRESULT removed = folder->RemoveAllTasks(deleteFiles ? VARIANT_TRUE : VARIANT_FALSE);
        // The folder tells of no removal, and the rows went before it: the tasks whose rows
        // the store kept stay in the folder, and their rows come back.
        if (FAILED(removed) && &ctrl == m_report.get()) {
            DebugTrace(L"[DownloadHost]some tasks stay, the store kept their rows (0x%08X)", static_cast<unsigned>(removed));
            // Cleared once more before loading, so that a row still present or added meanwhile
            // does not appear twice.
            ctrl.Model().DeleteAllItems();
            LoadTasks(folder);
        }
    }
    if (deleteFiles) ShowDeleteFileFailTip();
    // The tip dialog above may have outlived the window, so alive is tested before ctrl is
    // touched: the control may have gone with its list.
    if (alive && ctrl.m_hWnd) ctrl.CWindow::Invalidate(FALSE);
}

void CBaseTaskWnd::RemoveSelectedTasks(CReportCtrl3& ctrl, IDownloadMgr* mgr, bool deleteFiles) noexcept {
    if (!mgr) return;
    // Each removal deletes its row on the way (the manager's item-removed event): the tasks
    // selected now are taken first, and only then removed.
    std::vector<CComPtr<IDispatch>> tasks;
    try {
        for (int row = ctrl.Model().GetFirstSelectedItem(); row >= 0; row = ctrl.Model().GetNextSelectedItem(row)) {
            // The smart pointer takes a reference of its own, which keeps the task object valid
            // after its row is deleted. Rows whose data is null or offers no IDispatch are passed
            // over.
            CComQIPtr<IDispatch> task(reinterpret_cast<IUnknown*>(ctrl.Model().GetItemData(row)));
            if (task) tasks.emplace_back(task);
        }
    } catch (...) {
        // Running out of memory midway drops the whole request, so the user never ends up with
        // just part of the selection removed.
        DebugTrace(L"[DownloadHost]selected tasks not removed: out of memory");
        return;
    }
    for (const auto& task : tasks) mgr->RemoveTask(task, deleteFiles ? VARIANT_TRUE : VARIANT_FALSE);
    // Called whatever deleteFiles says: without recorded failures it shows nothing.
    ShowDeleteFileFailTip();
}

// Turns the user's reply into one of the three answers above. It must run before anything is
// removed, because it is also the place where a window lost during the dialog becomes a cancel.
long CBaseTaskWnd::AskDelete(const AliveGuard& alive, long confirmType, const wchar_t* question) noexcept {
    // Without a question the records go and the files stay: files are deleted only after the user
    // was asked.
    if (!question) return kAnswerRecordsOnly;
    const long answer = ShowTipDlg(confirmType, 2, question);
    if (alive) return answer;
    // What the user confirmed was the selection of a window that is gone: nothing is deleted.
    DebugTrace(L"[DownloadHost]task list %d went while the delete question was open: nothing deleted",
               static_cast<int>(GetListType()));
    return kAnswerCancel;
}

// The task is fetched before the question opens, so the one removed is the one that was selected
// when the user was asked, even if the selection changes while the dialog is up.
void CBaseTaskWnd::DeleteSelectedTask(long confirmType, const wchar_t* question) noexcept {
    CComPtr<ITask> task;
    GetSelectedTask(&task);
    CComPtr<IDownloadMgr> mgr;
    if (!task || !GetDownloadMgr(&mgr)) return;
    AliveGuard alive(*this);
    const long answer = AskDelete(alive, confirmType, question);
    if (answer == kAnswerCancel) return;
    // Only the answer 2 deletes the file; another answer that is not a cancel removes just the
    // record.
    mgr->RemoveTask(CComQIPtr<IDispatch>(task), answer == kAnswerWithFiles ? VARIANT_TRUE : VARIANT_FALSE);
    if (answer == kAnswerWithFiles) ShowDeleteFileFailTip();
}

// Unlike the single-task version, this reads the selection after the answer, inside
// RemoveSelectedTasks. The control must therefore still exist then, which AskDelete ensures by
// answering cancel for a lost window.
void CBaseTaskWnd::DeleteSelectedTasks(long confirmType, const wchar_t* question) noexcept {
    CComPtr<IDownloadMgr> mgr;
    if (!m_report || !GetDownloadMgr(&mgr)) return;
    AliveGuard alive(*this);
    const long answer = AskDelete(alive, confirmType, question);
    if (answer != kAnswerCancel) RemoveSelectedTasks(*m_report, mgr, answer == kAnswerWithFiles);
}

void CBaseTaskWnd::DeleteAllTasks(long confirmType, const wchar_t* question, bool filesAllowed) noexcept {
    CComPtr<IDownloadMgr> mgr;
    if (!m_report || !GetDownloadMgr(&mgr)) return;
    AliveGuard alive(*this);
    const long answer = AskDelete(alive, confirmType, question);
    if (answer == kAnswerCancel) return;
    // The rows go first because the folder sends no removal events for them; RemoveAllTasks brings
    // back those the store refuses to drop.
    m_report->Model().DeleteAllItems();
    // With filesAllowed false, even the answer 2 removes records only.
    RemoveAllTasks(*m_report, mgr, filesAllowed && answer == kAnswerWithFiles);
}

// Plays the selected task: an unfinished one through PlayTaskOnline, a finished one from its local
// file. When that file is missing, the user is offered a new download instead. True means that
// playback was requested, so choosing the download still gives false.
bool CBaseTaskWnd::PlayFile() noexcept {
    // Lists other than the finished one can play only under skin version 3.0.
    if (GetListType() != kListTypeFinished && GetSkinVersion() != kSkinVersion30) return false;
    CComPtr<IKyP> player;
    if (FAILED(GetCreatedPlayer(&player))) {
        DebugTrace(L"[DownloadHost]can not get KyP object, no player.");
        return false;
    }
    if (!player) return false;
    CComPtr<ITask> task;
    GetSelectedTask(&task);
    if (!task) return false;
    CComBSTR path;
    task->get_savePath(&path);
    DebugTrace(L"[DownloadHost]play file, save path=%s.", path ? path.m_str : L"");
    // This holds for unfinished tasks too: without a save path they are not played online either.
    if (!path.Length()) {
        DebugTrace(L"[DownloadHost]save path is null.");
        return false;
    }
    long type = 0, channelId = 0, catalogId = 0, startMode = 0, hjId = 0;
    CComBSTR origName, hjName;
    task->get_taskType(&type);
    task->get_channelId(&channelId);
    task->get_catalogId(&catalogId);
    task->get_startMode(&startMode);
    task->get_hjId(&hjId);
    task->get_origName(&origName);
    task->get_hjName(&hjName);
    const long source = GetPlaySource();
    CComPtr<IKyPPlayingInfo> info;
    if (FAILED(GetKyPObject(&info)) || !info) return false;
    if (type == kTaskTypeDownloading) {
        CComQIPtr<IDownloadingTask> downloading(task);
        long step = 0;
        // A failed download is refused, while a state that cannot be read does not prevent
        // playing.
        if (downloading && SUCCEEDED(downloading->get_curState(&step)) && step == kTaskStepFailed) return false;
        return PlayTaskOnline(info, task, source) == S_OK;
    }
    if (type != kTaskTypeFinished) return false;
    if (IsDownloadFileValid(BstrText(path))) {
        DebugTrace(L"[DownloadHost]play local file. path=%s，src=%d", path.m_str, static_cast<int>(source));
        // The order matters: the item list is begun, the file added and its item filled in, and
        // only then is the player told to start, so it finds the item complete.
        info->BeginPlayItems();
        CComPtr<IUnknown> added;
        info->AddLocalItem(path, &added);
        CComQIPtr<IKyPPlayingInfo> item(added);
        if (item) {
            item->SetStartMode(startMode);
            item->SetProgrammeName(origName);
            item->SetFlagWord(kFlagWord);
            DebugTrace(L"PlayFile::chId=%d, catalogId=%d, hjId=%d", static_cast<int>(channelId),
                       static_cast<int>(catalogId), static_cast<int>(hjId));
            item->SetCollectionMark(0);
            // The collection name is set only for a positive hjId; otherwise the item is left
            // without one.
            if (hjId > 0) item->SetCollectionName(hjName);
        }
        player->PlayLocal(source, 0, -1);
        NotifyLocalFilesChanged();
        return true;
    }
    AliveGuard alive(*this);
    // The download branch uses only the local task reference and so needs no alive test; the other
    // branch reaches into the control and does.
    if (ShowTipDlg(1, 1, L"对应文件已被删除或移动,您要重新下载吗？") == 1) {
        DebugTrace(L"[DownloadHost]user select to re-download");
        CComQIPtr<IFinishTask> finished(task);
        if (finished) finished->ReDownload();
    } else if (alive && m_report) {
        // The row is looked up after the dialog, since rows may have been added or removed while
        // it was open.
        const int row = m_report->Model().GetFirstSelectedItem();
        if (CComPtr<ITask> first = TaskOfRow(row)) first->put_FileExist(VARIANT_FALSE);
        m_report->Model().RedrawItems(row, row);
    }
    return false;
}

// Shows a file in Explorer, selected when possible. Its folder must exist, otherwise the user gets
// a message and the result is false; a missing file alone is no failure, as the folder then opens
// without a selection.
bool CBaseTaskWnd::OpenFolder(const wchar_t* path) noexcept {
    if (!path) return false;
    DebugTrace(L"[DownloadHost]OpenFolder, path=%s", path);
    try {
        const std::wstring folder = FolderOfPath(path, MAX_PATH - 1);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ShowTipDlg(1, 1, L"目标路径不存在,请检查!");
            return false;
        }
        // A file another program holds without sharing cannot be selected: the folder opens alone.
        platform::UniqueFile file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (file) {
            // The probe handle was opened without sharing and would keep Explorer from opening the
            // file, so it is closed before Explorer starts.
            file.reset();
            // The quotes keep a path with spaces or commas in one piece, as in /select,"D:\My
            // Videos\a.mp4".
            const std::wstring parameters = L"/select,\"" + std::wstring(path) + L"\"";
            m_shell->shellExecute(nullptr, L"open", L"explorer.exe", parameters.c_str(), folder.c_str(), SW_SHOW);
        } else {
            m_shell->shellExecute(nullptr, L"explore", folder.c_str(), nullptr, nullptr, SW_SHOW);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void CBaseTaskWnd::OpenSelectedFolder() noexcept {
    CComPtr<ITask> task;
    GetSelectedTask(&task);
    CComBSTR path;
    if (task) task->get_savePath(&path);
    // With no selected task the path stays empty, so nothing opens and no message appears.
    if (path.Length()) OpenFolder(path);
}

void CBaseTaskWnd::ShowSelectedAttributes() noexcept {
    CComPtr<ITask> task;
    GetSelectedTask(&task);
    ShowTaskAttributes(task);
}

void CBaseTaskWnd::AskMainWindowToMove() noexcept {
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return;
    CComVariant move(L"move"), result;
    InvokeScriptMember(window, kScriptSize, DISPATCH_METHOD, &move, 1, &result);
}

// Reads the task's fields and hands them to the main window's script. Fields whose getters fail
// without writing go out as empty text or 0, and the result of the script call does not change the
// returned true.
bool CBaseTaskWnd::ShowTaskAttributes(ITask* task) noexcept {
    if (!task) return false;
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return false;
    CComBSTR path, userName, origName;
    long channelId = 0;
    LONGLONG size = 0;
    task->get_savePath(&path);
    task->get_userName(&userName);
    task->get_origName(&origName);
    task->get_channelId(&channelId);
    task->get_fileSize(&size);
    try {
        const std::wstring folder = FolderOfPath(path ? path.m_str : L"", MAX_PATH);
        // The script receives the values by position, so their order must stay as it is. Numbers
        // travel as decimal text, which keeps a size such as 5368709120 whole although it does not
        // fit in 32 bits.
        CComVariant args[5] = {CComVariant(BstrText(origName).c_str()), CComVariant(folder.c_str()),
                               CComVariant(BstrText(userName).c_str()), CComVariant(std::to_wstring(size).c_str()),
                               CComVariant(std::to_wstring(channelId).c_str())};
        CComVariant result;
        InvokeScriptMember(window, kScriptShowDownloadTask, DISPATCH_METHOD, args, 5, &result);
        return true;
    } catch (...) {
        return false;
    }
}

// Asks for a destination, moves the file there and then updates the task. The task's name and path
// change only after a completed move, so a cancelled or failed one leaves it pointing at the old
// file.
bool CBaseTaskWnd::MoveFile(ITask* task) noexcept {
    if (!task) return false;
    CComBSTR path;
    task->get_savePath(&path);
    if (!path.Length()) return false;
    wchar_t file[MAX_PATH] = {};
    // The buffer only preloads the dialog, so a path too long for it is cut to 259 characters
    // there; the move itself takes the source from the full path.
    wcsncpy_s(file, path.m_str, _TRUNCATE);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.lpstrTitle = L"移动到...";
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    // Pairs of label and pattern, each ended by a null; the literal's own terminator supplies the
    // second null that closes the list.
    dialog.lpstrFilter = L"Media File(*.MP4)\0*.MP4\0All File(*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    // Added when the user types a name without an extension: clip becomes clip.MP4.
    dialog.lpstrDefExt = L"MP4";
    // A save dialog: the new name does not exist yet, so the file need not exist.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    AliveGuard alive(*this);
    if (!m_shell->getSaveFileName(&dialog)) return false;
    if (!alive) {
        // The destination was chosen for a list that is gone: the file stays where it is.
        DebugTrace(L"[DownloadHost]task list %d went while the move dialog was open: nothing moved",
                   static_cast<int>(GetListType()));
        return false;
    }
    try {
        // By now the dialog has replaced the preloaded path in the buffer with the chosen one.
        const std::wstring from = BstrText(path), to = file;
        switch (MoveTaskFile(from, to)) {
        case TaskFileMoveResult::Moved:
            task->put_userName(CComBSTR(FileNameOfPath(to).c_str()));
            task->put_savePath(CComBSTR(to.c_str()));
            DebugTrace(L"[DownloadHost]move file from %s to %s", from.c_str(), to.c_str());
            return true;
        case TaskFileMoveResult::SourceInUse:
            ShowTipDlg(1, 1, L"文件被占用,移动失败!");
            return false;
        // In both cases the task's file is still at its old path, so the task is left unchanged,
        // and the user gets no message.
        case TaskFileMoveResult::SameFile:
        case TaskFileMoveResult::CopyFailed:
            return false;
        }
    } catch (...) {
    }
    return false;
}

// Walks the children of parent and stores in each task whether its file is there. Children that
// are not tasks are treated as groups and walked in turn, so nested levels are reached. The result
// tells only that both arguments were given.
bool CBaseTaskWnd::RefreshFileExist(CReportCtrl3* ctrl, HRPTITEM parent) noexcept {
    if (!ctrl || !parent) return false;
    for (HRPTITEM item = ctrl->Model().GetNextItem(parent, RPTGN_CHILD); item; item = ctrl->Model().GetNextItem(item, RPTGN_NEXT)) {
        const int row = ctrl->Model().GetItemIndex(item);
        // An item without a row has no data to read; it is skipped together with its children.
        if (row < 0) continue;
        CComQIPtr<ITask> task(reinterpret_cast<IUnknown*>(ctrl->Model().GetItemData(row)));
        CComBSTR path;
        // A task whose path cannot be read matches neither branch and keeps the mark it had.
        if (task && SUCCEEDED(task->get_savePath(&path))) {
            task->put_FileExist(IsDownloadFileValid(BstrText(path)) ? VARIANT_TRUE : VARIANT_FALSE);
        } else if (!task) {
            RefreshFileExist(ctrl, item);
        }
    }
    return true;
}
