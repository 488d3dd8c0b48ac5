// Starting the checked episodes of the batch download dialog: their save paths, the files that
// exist already, the tasks the download manager makes for them and the order they begin in.
#include "downloadui/BatchDownloadWnd.h"


#include "download/PathUtil.h"
#include "downloadui/BatchSavePaths.h"
#include "downloadui/DownloadUiIds.h"
#include "host/IFilePath.h"
#include "module/HostServices.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"
#include "platform/Result.h"

namespace {

constexpr size_t kShortFolderMinimum = 5;  // GetMaxLengthName shortens folders longer than this
// "Seasons" with a file "Ep01" becomes "Sea~1\Ep01" in GetMaxLengthName: these are the characters
// kept in front of "~1".
constexpr size_t kShortPrefix = 3;

// The getter's result is not looked at: a null task and a getter that leaves the text null both
// give an empty string. The length comes from the BSTR, not from a search for the terminator.
std::wstring TaskString(ITask* task, HRESULT (STDMETHODCALLTYPE ITask::*get)(BSTR*)) {
    CComBSTR text;
    if (task) (task->*get)(&text);
    return text ? std::wstring(text, text.Length()) : std::wstring();
}

// 0 stands for a null task and a failed getter as well as for a real 0. The value is set back
// after a failure because the getter may have written to it before failing.
long TaskNumber(ITask* task, HRESULT (STDMETHODCALLTYPE ITask::*get)(long*)) {
    long value = 0;
    if (task && FAILED((task->*get)(&value))) value = 0;
    return value;
}

// The test for existing files and the start both feed the planner through here, so the two plan
// from the same fields of the task.
BatchRowNames NamesOf(ITask* task) {
    BatchRowNames names;
    names.hjId = TaskNumber(task, &ITask::get_hjId);
    names.folderName = TaskString(task, &ITask::get_hjFolderName);
    names.name = TaskString(task, &ITask::get_origName);
    return names;
}

void LogRefused(ITask* task, const BatchTarget& planned) {
    DebugTrace(L"[DownloadHost]batch row skipped, channelId=%d, name=%s: %s (0x%08X)",
               static_cast<int>(TaskNumber(task, &ITask::get_channelId)), TaskString(task, &ITask::get_origName).c_str(),
               planned.why, static_cast<unsigned>(planned.result));
}

// A folder of that name counts as existing too, and a path whose attributes cannot be read for
// whatever reason counts as missing.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The target as the file-name service sees it: ".MP4" added again when it finds another
// extension (a name that ends in ".avi", say).
std::wstring WithServiceExtension(const std::wstring& target) {
    CComPtr<IFilePath> service;
    // Without the service, or when it fails, the planned target is used as it is; the start does
    // not fail for it.
    if (FAILED(GetHostService(kFilePathContract, &service)) || !service) return target;
    CComBSTR extension;
    if (FAILED(service->GetFileExtension(CComBSTR(target.c_str()), &extension))) return target;
    std::wstring upper = extension ? std::wstring(extension, extension.Length()) : std::wstring();
    CharUpperBuffW(upper.empty() ? nullptr : &upper[0], static_cast<DWORD>(upper.size()));
    // The comparison is made in upper case, so an answer of ".mp4" leaves the target alone, while
    // an empty or different one gets the extension appended.
    return upper == kBatchTargetExtension ? target : target + kBatchTargetExtension;
}

}  // namespace

// Only a real VT_BOOL of VARIANT_TRUE counts as yes. A settings call that leaves the variant
// empty, or fills it with another type, means no automatic folder.
bool CBatchDownloadWnd::IsAutoBuildFolder() noexcept {
    CComVariant answer;
    CallSettings(L"IsAutoBuildFolder", &answer);
    return answer.vt == VT_BOOL && answer.boolVal == VARIANT_TRUE;
}

STDMETHODIMP CBatchDownloadWnd::StartDownloadCollection(BSTR bstrSavePath, VARIANT_BOOL vbAutoCreateFolder,
                                                        VARIANT_BOOL vbCover) {
    if (!GetReport()) return S_FALSE;
    CComPtr<IDownloadMgr> mgr;
    GetHostService(kDownloadMgrContract, &mgr);
    if (mgr) {
        mgr->setDefaultSavePath(bstrSavePath);
        mgr->SetLockShutDown(1);
    }
    size_t skipped = 0;
    try {
        // The files were counted with the dialog's own setting (TestCoverFiles); the start
        // builds the same folders, or the counted files would not be the ones written.
        bool autoFolder = vbAutoCreateFolder == VARIANT_TRUE;
        CComVariant answer;
        CallSettings(L"IsAutoBuildFolder", &answer);
        // An answer that is not a VT_BOOL says nothing about the setting, and the caller's
        // argument then stands.
        if (answer.vt == VT_BOOL && (answer.boolVal == VARIANT_TRUE) != autoFolder) {
            DebugTrace(L"[DownloadHost]automatic folder %d asked for, the dialog's setting is %d: the setting is kept",
                       autoFolder ? 1 : 0, answer.boolVal == VARIANT_TRUE ? 1 : 0);
            autoFolder = answer.boolVal == VARIANT_TRUE;
        }
        skipped = DownloadCheckedItems(
            bstrSavePath ? std::wstring(bstrSavePath, SysStringLen(bstrSavePath)) : std::wstring(), autoFolder,
            vbCover == VARIANT_TRUE);
    } catch (...) {
        DebugTrace(L"[DownloadHost]batch start cut short: out of memory");
        // Counted as one skipped row so that the call ends in S_FALSE instead of reporting a full
        // start.
        ++skipped;
    }
    // The catch above lets control come here after an exception too, so the lock taken before the
    // tasks were made is undone on both paths.
    if (mgr) mgr->SetLockShutDown(0);
    // This runs even when rows were skipped: the tasks that were made wait in m_vecNewTaskIds and
    // m_mapNewTasks, and begin here.
    StartNewTasks();
    // The dialog learns that not every ticked episode was started; the others still run.
    if (skipped > 0) {
        DebugTrace(L"[DownloadHost]%d ticked episodes were not started", static_cast<int>(skipped));
        return S_FALSE;
    }
    return S_OK;
}

// Works in two passes: the first plans a target for each ticked row, the second hands the tasks to
// the download manager. Nothing begins here; the made tasks are left in the members for
// StartNewTasks. A file left alone because it exists is not counted in the result, as the caller
// asked for that.
size_t CBatchDownloadWnd::DownloadCheckedItems(const std::wstring& saveFolder, bool autoFolder, bool cover) noexcept {
    size_t skipped = 0;
    try {
        m_strSavePath = saveFolder;
        CComPtr<IDownloadMgr> mgr;
        if (FAILED(GetHostService(kDownloadMgrContract, &mgr)) || !mgr) {
            DebugTrace(L"[DownloadHost]Get download mgr fail");
            return 0;
        }
        // Planned from the top down, as TestCoverFiles counted them; made from the bottom up.
        struct Planned {
            // Borrowed from the row, which holds the reference, so the rows must stay in the list
            // until the second pass is over.
            ITask* task;
            BatchTarget target;
        };
        std::vector<Planned> rows;
        CBatchPathPlanner planner(saveFolder, autoFolder, &m_mapFolderLongestName);
        for (HRPTITEM item : TopItems()) {
            ITask* task = ItemTask(item);
            if (!task || !IsItemChecked(item)) continue;
            // The tick is only the list's say: the episode's own flag decides.
            if (TaskNumber(task, &ITask::get_disableDownload) != 0) {
                DebugTrace(L"[DownloadHost]batch row skipped, channelId=%d, name=%s: download not allowed",
                           static_cast<int>(TaskNumber(task, &ITask::get_channelId)),
                           TaskString(task, &ITask::get_origName).c_str());
                ++skipped;
                continue;
            }
            // A refused plan is kept as well; the second pass logs and counts it.
            rows.push_back(Planned{task, planner.Plan(NamesOf(task))});
        }
        // With rows A, B, C the tasks are made as C, B, A. StartNewTasks walks that list from its
        // end, so they begin as A, B, C, the order the user sees.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            ITask* task = row->task;
            if (FAILED(row->target.result)) {
                LogRefused(task, row->target);
                ++skipped;
                continue;
            }
            const std::wstring& target = row->target.target;
            if (!cover && FileExists(target)) {
                DebugTrace(L"[DowmloadHost]mode not cover exists. and file already exists, so skip download this file %s",
                           target.c_str());
                continue;
            }
            // The collection's folder is made here: the downloader writes into an existing folder.
            if (!row->target.folderUsed.empty() && !PathCreateFolders(PathParentFolder(target))) {
                DebugTrace(L"[DownloadHost]batch row skipped, channelId=%d: folder %s not made",
                           static_cast<int>(TaskNumber(task, &ITask::get_channelId)), PathParentFolder(target).c_str());
                ++skipped;
                continue;
            }
            // The path has to be in the task before the manager is given it in the next call.
            task->put_savePath(CComBSTR(WithServiceExtension(target).c_str()));
            CComPtr<IDownloadingTask> created;
            const HRESULT made = mgr->downloadChannel2(task, &created);
            // A success code without a task is treated as a refusal, since there would be nothing
            // to begin.
            if (FAILED(made) || !created) {
                DebugTrace(L"[DownloadHost]batch row skipped, channelId=%d: the download manager made no task (0x%08lX)",
                           static_cast<int>(TaskNumber(task, &ITask::get_channelId)), static_cast<unsigned long>(made));
                ++skipped;
                continue;
            }
            long channelId = 0;
            created->get_channelId(&channelId);
            // The vector keeps the order of making, which the map, sorted by channel id, would
            // lose. The map holds the reference that keeps the task until StartNewTasks.
            m_vecNewTaskIds.push_back(channelId);
            m_mapNewTasks[channelId] = created;
        }
    } catch (...) {
        DebugTrace(L"[DownloadHost]batch tasks not all made: out of memory");
        // One is added however many rows were left over. Tasks made before the exception stay in
        // the members and still begin.
        ++skipped;
    }
    return skipped;
}

void CBatchDownloadWnd::StartNewTasks() noexcept {
    const size_t count = m_vecNewTaskIds.size();
    CComPtr<IDownloadMgr> mgr;
    if (count > 0 && SUCCEEDED(GetHostService(kDownloadMgrContract, &mgr)) && mgr) {
        mgr->lockVasDlg(VARIANT_TRUE);
        DebugTrace(L"[DownloadHost]Try to start to download %d collection items", static_cast<int>(count));
        // The test comes before the decrement, so a count of 3 visits 2, 1, 0 and the unsigned
        // index never goes below zero inside the body.
        for (size_t i = count; i-- > 0;) {
            auto task = m_mapNewTasks.find(m_vecNewTaskIds[i]);
            if (task != m_mapNewTasks.end() && task->second) task->second->BeginDownload();
        }
        mgr->lockVasDlg(VARIANT_FALSE);
    }
    // Emptied also when the manager was not there, so the next start does not begin tasks of this
    // one.
    m_mapNewTasks.clear();
    m_vecNewTaskIds.clear();
}

// Counts the ticked rows whose planned file is already there and marks each for SkipExistFileTask.
// Nothing is written to disk.
STDMETHODIMP CBatchDownloadWnd::TestCoverFiles(BSTR bstrPath, long* pVal) {
    if (!pVal) return S_FALSE;
    *pVal = 0;
    try {
        const std::wstring folder = bstrPath ? std::wstring(bstrPath, SysStringLen(bstrPath)) : std::wstring();
        CBatchPathPlanner planner(folder, IsAutoBuildFolder(), &m_mapFolderLongestName);
        long count = 0;
        for (HRPTITEM item : TopItems()) {
            ITask* task = ItemTask(item);
            if (!task) continue;
            // A mark from a test of another folder says nothing about this one.
            task->put_FileExist(VARIANT_TRUE);
            if (!IsItemChecked(item)) continue;
            const BatchTarget planned = planner.Plan(NamesOf(task));
            if (FAILED(planned.result)) {
                LogRefused(task, planned);
                continue;
            }
            // The task takes over the folder name the plan used, so a later NamesOf reads that
            // name instead of the first one.
            if (!planned.folderUsed.empty()) task->put_hjFolderName(CComBSTR(planned.folderUsed.c_str()));
            if (FileExists(planned.target)) {
                ++count;
                // The mark runs against its name: VARIANT_FALSE means the file is there, and
                // SkipExistFileTask unticks the rows that carry it.
                task->put_FileExist(VARIANT_FALSE);
            }
        }
        *pVal = count;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP CBatchDownloadWnd::GetMaxLengthName(VARIANT_BOOL vbIncludeFolder, BSTR* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = nullptr;
    try {
        std::wstring result;
        if (vbIncludeFolder != VARIANT_FALSE) {
            const std::pair<const std::wstring, std::wstring>* kept = nullptr;
            size_t keptLength = 0;
            for (const auto& entry : m_mapFolderLongestName) {
                // The 1 is the backslash: folder "Show" and file "Ep01" give 4 + 1 + 4 = 9. The
                // full folder name is measured, and shortening comes only after the choice.
                const size_t length = entry.first.size() + 1 + entry.second.size();
                // Of equal lengths the first in the map's order is kept.
                if (!kept || length > keptLength) {
                    kept = &entry;
                    keptLength = length;
                }
            }
            if (kept) {
                // "Season" has 6 characters, more than 5, and becomes "Sea~1"; "Shows" has exactly
                // 5 and stays whole.
                result = kept->first.size() > kShortFolderMinimum
                             ? kept->first.substr(0, kShortPrefix) + L"~1\\" + kept->second
                             : kept->first + L"\\" + kept->second;
            }
        } else if (m_bstrLongestName.Length() > 0) {
            result.assign(m_bstrLongestName, m_bstrLongestName.Length());
        }
        // No row with a usable name, or none with a folder when one is asked for: the caller gets
        // S_FALSE and a null string.
        if (result.empty()) return S_FALSE;
        result += kBatchTargetExtension;
        *pVal = SysAllocStringLen(result.data(), static_cast<UINT>(result.size()));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
