// The batch download component: its rows, IWidget, IMsgFilter and IBatchDownloadWnd apart
// from the start (BatchDownloadStart.cpp).
#include "downloadui/BatchDownloadWnd.h"

#include <new>

#include "download/DownloadApi.h"
#include "downloadui/BatchDefinitions.h"
#include "downloadui/BatchSavePaths.h"
#include "downloadui/DownloadUiIds.h"
#include "module/HostServices.h"
#include "module/NaturalCompare.h"
#include "platform/DebugTrace.h"
#include "platform/Result.h"

namespace {

constexpr int kChecked = 1;
constexpr int kUnchecked = 0;
// Distinct from an empty box: CheckAllItems and SetItemCheck leave a row with this value
// untouched, so it cannot become ticked through them.
constexpr int kNoCheckBox = -1;
// This and the next value are bits of a task's channelType, tested with &, so a type of 3 carries
// both.
constexpr long kChannelTypeVip = 1;
constexpr long kChannelTypeHighDefinition = 2;

// The fallback is given for a null task and for a failed getter. Readers of selFt pass -1, because
// 0 is a valid index there.
long TaskLong(ITask* task, HRESULT (STDMETHODCALLTYPE ITask::*get)(long*), long fallback = 0) {
    long value = fallback;
    if (task && FAILED((task->*get)(&value))) value = fallback;
    return value;
}

// The result may be a null string, so callers test it before using it as a pointer.
CComBSTR TaskText(ITask* task, HRESULT (STDMETHODCALLTYPE ITask::*get)(BSTR*)) {
    CComBSTR text;
    if (task) (task->*get)(&text);
    return text;
}

// The row's key: the channel id of its episode; 0 for no row.
long RowChannelId(const CReportCtrl3* report, int row) {
    RPTITEM item;
    item.mask = RPTIF_KEY;
    item.row = row;
    item.subitem = 0;
    return report && row >= 0 && report->Model().GetItem(&item) ? static_cast<long>(item.key) : 0;
}

}  // namespace

ULONG CBatchDownloadWnd::InternalAddRef() noexcept {
    const ULONG count = CComObjectRootEx<CComMultiThreadModel>::InternalAddRef();
    DebugTrace(L"BatDownload AddRef cnt=%d", static_cast<int>(count));
    return count;
}

ULONG CBatchDownloadWnd::InternalRelease() noexcept {
    const ULONG count = CComObjectRootEx<CComMultiThreadModel>::InternalRelease();
    DebugTrace(L"BatDownload ReleaseRef cnt=%d", static_cast<int>(count));
    return count;
}

void CBatchDownloadWnd::FinalRelease() noexcept {
    // A host that let go without destroying the window: its rows and registrations go with it.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

STDMETHODIMP CBatchDownloadWnd::PreTranslateMessage(MSG* msg, VARIANT_BOOL* handled) {
    if (handled) *handled = VARIANT_FALSE;
    // Other messages, and wheel messages without a dialog window, are left for the host with
    // handled at VARIANT_FALSE.
    if (!msg || !handled || !m_hWnd || msg->message != WM_MOUSEWHEEL) return S_OK;
    POINT at;
    HWND under = ::GetCursorPos(&at) ? ::WindowFromPoint(at) : nullptr;
    // The posted message comes past this filter again, now addressed to the window under the
    // mouse. The test against msg->hwnd lets it through that time; without it the message would be
    // posted again and again.
    if (under && under != msg->hwnd && ::IsChild(m_hWnd, under)) {
        ::PostMessageW(under, WM_MOUSEWHEEL, msg->wParam, msg->lParam);
        *handled = VARIANT_TRUE;
    }
    return S_OK;
}

// --- Rows ------------------------------------------------------------------------------------

void CBatchDownloadWnd::InsertTask2(CReportCtrl3* report, ITask* task, HRPTITEM parent) noexcept {
    // Adds one episode as a row. It settles the definition, updates the longest names, stores a
    // sort key in the task and only then inserts the row, so that the row's task is complete when
    // the list first shows it.
    if (!report || !task || !parent) return;
    try {
        const long channelId = TaskLong(task, &ITask::get_channelId);
        const CComBSTR name = TaskText(task, &ITask::get_origName);
        const long disabled = TaskLong(task, &ITask::get_disableDownload);
        const long ft = TaskLong(task, &ITask::get_ft);
        const long selFt = TaskLong(task, &ITask::get_selFt, -1);
        const CComBSTR folder = TaskText(task, &ITask::get_hjFolderName);
        // The set refuses a channel id it already holds, so adding an episode a second time
        // returns here before the task or the longest names are touched.
        if (!m_setChannelIds.insert(channelId).second) return;

        // The task's own choice comes first. A selFt below 0, which is also what a failed read
        // gives, falls back to the preferred definition from the settings.
        const wchar_t* definition = ChooseDefinitionName(selFt >= 0 ? selFt : m_nPreferredDefinition, ft);
        // The index is taken from the chosen name rather than from the request, so that selFtName
        // and selFt written below describe the same definition.
        const int index = DefinitionIndexFromName(definition, ft);
        DebugTrace(L"[DownloadMgr]CBatchDownloadWnd::InsertTask2 selft=%d,%s", index, definition);
        task->put_selFtName(CComBSTR(definition));
        task->put_selFt(index);

        // The longest names are counted as the files are named, and a row whose names refuse
        // it is never saved: it is nobody's longest name.
        std::wstring file, folderName;
        bool renamed = false;
        if (BatchEpisodeFileName(std::wstring(name, name.Length()), &file, &renamed)) {
            // Only a longer name replaces the kept one, so the first of equal length stays.
            if (file.size() > m_bstrLongestName.Length()) m_bstrLongestName = file.c_str();
            if (folder.Length() > 0 &&
                BatchCollectionFolderName(std::wstring(folder, folder.Length()), &folderName, &renamed)) {
                // The key is the folder name as it will be made, not as the task gives it. A new
                // folder starts with an empty string: "Ep1" replaces it (0 < 3), "Ep10" replaces
                // that (3 < 4), and "Ep11" does not (4 < 4).
                std::wstring& longest = m_mapFolderLongestName[folderName];
                if (longest.size() < file.size()) longest = file;
            }
        }
        CComBSTR sortKey;
        // When no key can be made, the task's QuanPin stays as it was.
        if (MakeNameSortKey(name, &sortKey) && sortKey) task->put_QuanPin(sortKey);

        RPTITEM item;
        item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_PARAM | RPTIF_KEY | RPTIF_STATE;
        item.text = name ? static_cast<LPWSTR>(name) : const_cast<LPWSTR>(L"");
        // A row that may be downloaded starts out ticked; any non-zero disableDownload gives it no
        // box at all.
        item.check = disabled == 0 ? kChecked : kNoCheckBox;
        item.lParam = reinterpret_cast<LPARAM>(task);
        item.key = static_cast<UINT>(channelId);
        item.state = RPTIS_OWNERDRAW;
        // The row's reference is taken only once the row exists. After a refused insert no row
        // would be there to release it.
        if (report->Model().InsertItem(&item, parent, RPTI_LAST, -1)) task->AddRef();  // released with RPTN_DELETEITEM
        if (m_hWnd) InvalidateRect(nullptr, FALSE);
    } catch (...) {
        DebugTrace(L"[DownloadHost]batch row not added: out of memory");
    }
}

ITask* CBatchDownloadWnd::RowTask(int row) const noexcept {
    CReportCtrl3* report = GetReport();
    // The item data is the lParam stored by InsertTask2, and the cast relies on nothing but ITask
    // pointers being put there.
    return report && row >= 0 ? reinterpret_cast<ITask*>(report->Model().GetItemData(row)) : nullptr;
}

// The row index is looked up from the handle at each call, so callers can hold handles and need
// not keep row numbers.
ITask* CBatchDownloadWnd::ItemTask(HRPTITEM item) const noexcept {
    CReportCtrl3* report = GetReport();
    return report && item ? RowTask(report->Model().GetItemIndex(item)) : nullptr;
}

// The handles are copied out first, so a caller can change checks without walking the list at the
// same time. Without a list the result is empty. Growing the vector may throw, which is why the
// callers wrap their loops in a try block.
std::vector<HRPTITEM> CBatchDownloadWnd::TopItems() const {
    std::vector<HRPTITEM> items;
    CReportCtrl3* report = GetReport();
    if (!report) return items;
    for (HRPTITEM item = report->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); item; item = report->Model().GetNextItem(item, RPTGN_NEXT))
        items.push_back(item);
    return items;
}

bool CBatchDownloadWnd::IsItemChecked(HRPTITEM item) const noexcept {
    CReportCtrl3* report = GetReport();
    // Greater than 0 is asked for because -1, a row without a box, would otherwise pass as true.
    return report && item && report->Model().GetItemCheck(report->Model().GetItemIndex(item), 0) > 0;
}

long CBatchDownloadWnd::CountCheckedRows() const noexcept {
    try {
        long count = 0;
        for (HRPTITEM item : TopItems()) count += IsItemChecked(item) ? 1 : 0;
        return count;
    } catch (...) {
        return 0;
    }
}

void CBatchDownloadWnd::FireCheckedCount() noexcept {
    long count = 0;
    // The count comes from the same method the dialog's script can call, so the event and the
    // script's own question agree.
    GetSelectedItemCounts(&count);
    FireCount(count);
}

// With all set, each row that has a box is ticked. Without it the selection is inverted, not
// cleared: a check of 1 becomes 0 and a check of 0 becomes 1.
void CBatchDownloadWnd::CheckAllItems(bool all) noexcept {
    CReportCtrl3* report = GetReport();
    if (!report) return;
    for (int row = 0; row < report->Model().GetItemCount(); ++row) {
        const int check = report->Model().GetItemCheck(row, 0);
        if (check == kNoCheckBox) continue;
        report->Model().SetItemCheck(row, 0, all || check <= 0 ? kChecked : kUnchecked);
    }
}

long CBatchDownloadWnd::RowDefinitionsOf(int row) const noexcept {
    ITask* task = RowTask(row);
    return RowDefinitions(TaskLong(task, &ITask::get_ft), TaskLong(task, &ITask::get_channelType));
}

void CBatchDownloadWnd::SetRowSelFt(int row, int index) noexcept {
    if (ITask* task = RowTask(row)) task->put_selFt(index);
}

// Asks the download manager for a task of the given type for each ticked row and keeps the finds
// for later questions by index. Without a manager the answer is VARIANT_FALSE with S_OK and an
// empty list.
HRESULT CBatchDownloadWnd::CheckExistingTasks(long taskType, std::vector<CComPtr<ITask>>* found,
                                              VARIANT_BOOL* pVal) noexcept {
    // Tested before the list is cleared, so a call without a result pointer leaves the earlier
    // finds in place.
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = VARIANT_FALSE;
    found->clear();
    CComPtr<IDownloadMgr> mgr;
    if (SUCCEEDED(GetHostService(kDownloadMgrContract, &mgr)) && mgr) {
        try {
            for (HRPTITEM item : TopItems()) {
                CReportCtrl3* report = GetReport();
                const long channelId = RowChannelId(report, report->Model().GetItemIndex(item));
                // RowChannelId gives 0 for a row it cannot read, and such a row is not asked
                // about.
                if (!IsItemChecked(item) || channelId <= 0) continue;
                CComPtr<ITask> task;
                // Only S_OK counts as a find; another success code such as S_FALSE does not.
                if (mgr->GetTask(channelId, 0, taskType, &task) == S_OK && task) found->push_back(task);
            }
        } catch (...) {
            // A half-filled list is dropped, so that it agrees with the VARIANT_FALSE already in
            // the result.
            found->clear();
            return E_OUTOFMEMORY;
        }
    }
    *pVal = found->empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

// Reads the list of the last check and does not look again: before the first check, or after one
// without finds, it is empty and each index is refused.
HRESULT CBatchDownloadWnd::ExistingTaskAt(const std::vector<CComPtr<ITask>>& tasks, long index, ITask** pVal) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = nullptr;
    // The dialog's script asks by index; an index it made up must not read past the list.
    if (index < 0 || static_cast<size_t>(index) >= tasks.size()) {
        DebugTrace(L"[DownloadHost]existing task %ld asked for, %u found", index, static_cast<unsigned>(tasks.size()));
        return E_INVALIDARG;
    }
    return tasks[static_cast<size_t>(index)].CopyTo(pVal);
}

// --- IBatchDownloadWnd -------------------------------------------------------------------------

STDMETHODIMP CBatchDownloadWnd::AddHjTaskToWnd(IDispatch* pDisp) {
    if (!pDisp) return S_FALSE;
    // An object that is not an ITask adds no row, yet the event below still goes out and the call
    // succeeds.
    CComQIPtr<ITask> task(pDisp);
    if (task) InsertTask2(GetReport(), task, RPTI_ROOT);
    FireCheckedCount();
    return S_OK;
}

// Holds back the list's updates while the script adds many rows; EndAddTask has to follow, or the
// list stays in its update state.
STDMETHODIMP CBatchDownloadWnd::BeginAddTask() {
    if (CReportCtrl3* report = GetReport()) report->Model().BeginUpdate();
    return S_OK;
}

STDMETHODIMP CBatchDownloadWnd::EndAddTask() {
    if (CReportCtrl3* report = GetReport()) report->Model().EndUpdate(FALSE);
    return S_OK;
}

STDMETHODIMP CBatchDownloadWnd::GetSelectedItemCounts(long* lCounts) {
    RETURN_HR_IF_NULL(E_POINTER, lCounts);
    *lCounts = CountCheckedRows();
    return S_OK;
}

// Has to run before GetExistDownloadingTask can return anything. The finished tasks are kept in a
// list of their own, so neither check disturbs the finds of the other.
STDMETHODIMP CBatchDownloadWnd::CheckExistingDownloadingTask(VARIANT_BOOL* pVal) {
    return CheckExistingTasks(kTaskTypeDownloading, &m_vecExistingDownloading, pVal);
}

STDMETHODIMP CBatchDownloadWnd::CheckExistingFinishTask(VARIANT_BOOL* pVal) {
    return CheckExistingTasks(kTaskTypeFinished, &m_vecExistingFinished, pVal);
}

STDMETHODIMP CBatchDownloadWnd::GetExistDownloadingTask(long lIndex, ITask** pVal) {
    return ExistingTaskAt(m_vecExistingDownloading, lIndex, pVal);
}

STDMETHODIMP CBatchDownloadWnd::GetExistFinishTask(long lIndex, ITask** pVal) {
    return ExistingTaskAt(m_vecExistingFinished, lIndex, pVal);
}

STDMETHODIMP CBatchDownloadWnd::GetExistingTaskCounts(VARIANT_BOOL vbDownloading, long* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = static_cast<long>(vbDownloading == VARIANT_TRUE ? m_vecExistingDownloading.size() : m_vecExistingFinished.size());
    return S_OK;
}

// Looks for the row by channel id and sets its box. S_FALSE covers three cases: no list, no such
// row, and a row without a box. It does not call FireCheckedCount, so a caller that needs the new
// number has to ask for it.
STDMETHODIMP CBatchDownloadWnd::SetItemCheck(long lChannelId, VARIANT_BOOL vbCheck) {
    CReportCtrl3* report = GetReport();
    if (!report) return S_FALSE;
    try {
        for (HRPTITEM item : TopItems()) {
            const int row = report->Model().GetItemIndex(item);
            if (RowChannelId(report, row) != lChannelId) continue;
            const CComBSTR name = TaskText(RowTask(row), &ITask::get_origName);
            DebugTrace(L"[DownloadHost]SetBatItemUnCheck, channelId=%d, name=%s", static_cast<int>(lChannelId),
                       name ? static_cast<const wchar_t*>(name) : L"");
            // An episode that may not be downloaded has no box: giving it one, even an empty
            // one, would let the next click tick it.
            if (report->Model().GetItemCheck(row, 0) == kNoCheckBox) {
                DebugTrace(L"[DownloadHost]batch row of channelId=%d has no check box: left as it is",
                           static_cast<int>(lChannelId));
                return S_FALSE;
            }
            report->Model().SetItemCheck(row, 0, vbCheck == VARIANT_TRUE ? kChecked : kUnchecked);
            return S_OK;
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_FALSE;
}

// Unticks the rows whose file TestCoverFiles found, so it depends on that method having run for
// the folder in question.
STDMETHODIMP CBatchDownloadWnd::SkipExistFileTask() {
    try {
        for (HRPTITEM item : TopItems()) {
            ITask* task = ItemTask(item);
            VARIANT_BOOL exists = VARIANT_TRUE;
            // VARIANT_FALSE is the mark for a file that is there. A task whose mark cannot be read
            // keeps its tick.
            if (!task || FAILED(task->get_FileExist(&exists)) || exists != VARIANT_FALSE) continue;
            SetItemCheck(TaskLong(task, &ITask::get_channelId), VARIANT_FALSE);
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// The answer is 0 when nothing stands in the way, otherwise the channel id of the first ticked row
// that asks for more than the user has. With vbVip set no row is looked at.
STDMETHODIMP CBatchDownloadWnd::IsPriviledgeEnough(VARIANT_BOOL, VARIANT_BOOL vbVip, VARIANT_BOOL, long* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = 0;
    if (vbVip != VARIANT_FALSE) return S_OK;
    try {
        for (HRPTITEM item : TopItems()) {
            ITask* task = ItemTask(item);
            if (!task || !IsItemChecked(item)) continue;
            const long channelType = TaskLong(task, &ITask::get_channelType);
            // One condition is enough. A channelType of 2 is reported when ft is 0; with another
            // ft and a selFt of 1 it passes. A channelType of 3 is reported whatever the rest
            // says, through its lowest bit. A selFt that cannot be read counts as -1 and does not
            // trigger the first test.
            if (TaskLong(task, &ITask::get_selFt, -1) > 1 || (channelType & kChannelTypeVip) ||
                (TaskLong(task, &ITask::get_ft) == 0 && (channelType & kChannelTypeHighDefinition))) {
                *pVal = TaskLong(task, &ITask::get_channelId);
                return S_OK;
            }
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP CBatchDownloadWnd::SelectOpt(VARIANT_BOOL vbAll) {
    CheckAllItems(vbAll == VARIANT_TRUE);
    if (m_hWnd) InvalidateRect(nullptr, FALSE);
    FireCheckedCount();
    // The list is fetched anew because the host may destroy the window while it answers the event
    // fired above.
    if (CReportCtrl3* report = GetReport()) report->InvalidateRect(nullptr, FALSE);
    return S_OK;
}

// Applies one definition to the whole list, unticked rows included. The wish is matched against
// what each row offers, so rows may end up with different definitions. Ticks do not change, so no
// event is fired.
STDMETHODIMP CBatchDownloadWnd::SelectAllAs(long lSelIndex) {
    CReportCtrl3* report = GetReport();
    if (!report) return S_OK;
    for (int row = 0; row < report->Model().GetItemCount(); ++row) {
        const long definitions = RowDefinitionsOf(row);
        const wchar_t* name = ChooseDefinitionName(static_cast<int>(lSelIndex), definitions);
        if (ITask* task = RowTask(row)) task->put_selFtName(CComBSTR(name));
        // Derived from the name just stored, which keeps the row's index and its name in step.
        SetRowSelFt(row, DefinitionIndexFromName(name, definitions));
    }
    report->InvalidateRect(nullptr, FALSE);
    return S_OK;
}
