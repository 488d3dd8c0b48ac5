// The download window's tool buttons, the switch between its two lists, and the line naming
// the programme that is playing with its download button.
#include "downloadui/DownloadHost.h"

#include <string>

#include "download/DownloadApi.h"
#include "downloadui/DownloadingTaskWnd.h"
#include "downloadui/FinishTaskWnd.h"
#include "downloadui/TaskTexts.h"
#include "graphics/RenderText.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"
#include "ReportCtrl_download/ReportCtrlTypes.h"

namespace {

// Put before the programme's name in AddCurrentPlaying. It is measured together with the name, so
// its length counts in the width of the line.
constexpr wchar_t kPlayingPrefix[] = L"当前播放的节目: ";

// What a tool button sends to the list shown, by its selection kind; 0 nothing.
struct ToolButtonCommand {
    UINT buttonId;
    // The row applies only while this list is the one shown; a button id alone is not enough.
    long listType;
    UINT oneRow;
    // With 0 here, a click does nothing while several rows are selected, as for both play buttons.
    UINT severalRows;
};
// The two lists have their own play and delete buttons, so the ids differ by list. For example,
// kIdDeleteBtn2 sends kCmdRemoveRecord for one finished row and kCmdDeleteSelected for several.
const ToolButtonCommand kToolButtonCommands[] = {
    {kIdPlayBtn1, kListTypeDownloading, kCmdPlay, 0},
    {kIdBeginBtn, kListTypeDownloading, kCmdStart, kCmdStartSelected},
    {kIdPauseBtn, kListTypeDownloading, kCmdPause, kCmdPauseSelected},
    {kIdDeleteBtn1, kListTypeDownloading, kCmdDelete, kCmdDeleteSelected},
    {kIdDeleteBtn2, kListTypeFinished, kCmdRemoveRecord, kCmdDeleteSelected},
    {kIdPlayBtn2, kListTypeFinished, kCmdPlay, 0},
};

// Waiting is grouped with running because the buttons treat them alike: such a task can be paused
// but not begun.
bool IsRunningOrWaiting(long step) { return TaskStepIsRunning(step) || step == kTaskStepWaiting; }

// COM promises a stable pointer only for IUnknown, so two interface pointers to one object may
// differ. Both are therefore asked for IUnknown before they are compared. A null argument matches
// nothing, not even another null.
bool SameObject(IUnknown* a, IUnknown* b) {
    if (!a || !b) return false;
    CComPtr<IUnknown> ia, ib;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ia));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ib));
    // Without the test of ia, two failed queries would leave two nulls that compare equal.
    return ia && ia == ib;
}

}  // namespace

void CDownloadHost::ShowButtons(std::initializer_list<DownloadToolButton> shown,
                                std::initializer_list<DownloadToolButton> hidden) noexcept {
    // The node follows its window: a button the skin hid paints its label only as a visible node.
    for (DownloadToolButton b : shown) {
        // A tool button gets its window only when the skin names it in CreateButtonNode. One that
        // the skin leaves out is skipped here.
        if (!m_buttons[b].m_hWnd) continue;
        m_buttons[b].SetVisible(TRUE);
        m_buttons[b].ShowWindow(SW_SHOWNORMAL);
    }
    for (DownloadToolButton b : hidden) {
        if (!m_buttons[b].m_hWnd) continue;
        m_buttons[b].SetVisible(FALSE);
        m_buttons[b].ShowWindow(SW_HIDE);
    }
}

// Hides the other list, records this one as current and shows it. A null list, left by a failed
// creation, changes nothing, so the earlier list stays current.
void CDownloadHost::MakeCurrent(CBaseTaskWnd* list) noexcept {
    if (!list) return;
    // Both lists are made visible in one place: the one not shown is hidden, whichever was current.
    for (CBaseTaskWnd* other : {static_cast<CBaseTaskWnd*>(m_pDownloadingWnd.get()), static_cast<CBaseTaskWnd*>(m_pFinishWnd.get())}) {
        if (other && other != list && other->m_hWnd) other->ShowWindow(SW_HIDE);
    }
    // A borrowed pointer: the list is owned by m_pDownloadingWnd or m_pFinishWnd. It must be
    // cleared before its owner is reset, as OnDestroy does.
    m_pCurrentWnd = list;
    if (!list->m_hWnd) return;
    list->ShowWindow(SW_SHOWNORMAL);
    list->RefreshFileState();
    list->CWindow::Invalidate(TRUE);
}

void CDownloadHost::ShowDownloadingList() noexcept {
    ShowButtons({kBtnBegin, kBtnPause, kBtnDelete1}, {kBtnDelete2, kBtnPlay2});
    MakeCurrent(m_pDownloadingWnd.get());
    // Tells the manager afresh whether downloads are active, also when the list is shown because a
    // task was added.
    SetHasItemDown();
}

void CDownloadHost::ShowFinishedList() noexcept {
    ShowButtons({kBtnDelete2, kBtnPlay2}, {kBtnBegin, kBtnPause, kBtnDelete1, kBtnPlay1});
    MakeCurrent(m_pFinishWnd.get());
}

// Reports one flag to the manager: 1 while a task runs or waits, otherwise 0. Without the
// downloading list or the manager nothing is reported.
void CDownloadHost::SetHasItemDown() noexcept {
    CComPtr<IDownloadMgr> mgr;
    if (!m_pDownloadingWnd || FAILED(GetHostService(kDownloadMgrContract, &mgr)) || !mgr) return;
    TaskCountInfo counts;
    m_pDownloadingWnd->GetAllCounts(&counts);
    long locked = 0;
    // A batch of tasks being made counts as one running download.
    if (SUCCEEDED(mgr->GetLockShutDown(&locked)) && locked == 1 && counts.running == 0) counts.running = 1;
    // No running task and two waiting ones give 1; a list with only paused and failed tasks gives
    // 0, unless the lock above counts as a running one.
    mgr->SetHasItemDown(counts.running > 0 || counts.waiting > 0 ? 1 : 0);
}

LRESULT CDownloadHost::OnTabButton(WORD, WORD id, HWND, BOOL&) noexcept {
    // Any id other than kIdShowDownloading leads to the finished list, so a new tab button needs
    // its own branch here.
    if (id == kIdShowDownloading) ShowDownloadingList();
    else ShowFinishedList();
    return 0;
}

LRESULT CDownloadHost::OnToolButton(WORD, WORD id, HWND, BOOL&) noexcept {
    // Handled before the test for a current list, because opening the folder needs neither a list
    // nor a selection.
    if (id == kIdOpenFolderBtn) {
        OpenKyDownloadFolder();
        return 0;
    }
    if (!m_pCurrentWnd) return 0;
    // The kind is the one last stored by OnListSelectionChanged, not a fresh count of the selected
    // rows.
    const long shown = m_pCurrentWnd->GetListType(), kind = m_pCurrentWnd->GetSelKind();
    for (const ToolButtonCommand& c : kToolButtonCommands) {
        if (c.buttonId != id || c.listType != shown) continue;
        // With kSelOne on kIdBeginBtn this gives kCmdStart, with kSelSeveral kCmdStartSelected.
        // With no selection it gives 0 and nothing is sent.
        const UINT command = kind == kSelOne ? c.oneRow : kind == kSelSeveral ? c.severalRows : 0;
        if (command) SendListCommand(m_pCurrentWnd, command);
    }
    return 0;
}

void CDownloadHost::SendListCommand(CBaseTaskWnd* list, UINT command) noexcept {
    // SendMessage returns only after the list has handled the command. The high word of the
    // parameter is 0, as it is for a menu choice.
    if (list && list->m_hWnd) list->SendMessage(WM_COMMAND, command, 0);
}

LRESULT CDownloadHost::OnDownloadPlayingButton(WORD, WORD, HWND, BOOL&) noexcept {
    DownloadPlayingChannel();
    return 0;
}

void CDownloadHost::EnableButton(DownloadToolButton button, bool enable) noexcept {
    CSkinButton& b = m_buttons[button];
    // The state is compared first, so a button that is already right is left alone.
    // UpdateButtonStates runs after many task events, and this spares the needless calls.
    if (b.m_hWnd && (b.IsWindowEnabled() != FALSE) != enable) b.EnableWindow(enable ? TRUE : FALSE);
}

void CDownloadHost::OnListSelectionChanged(long listType, const NMREPORTSELCOUNT* record) noexcept {
    // Selection changes drive the buttons only under a skin of version kSkinVersion30. Under other
    // versions the stored selection kind is not updated here either.
    if (!record || m_nSkinVersion != kSkinVersion30) return;
    if (listType == kListTypeDownloading && m_pDownloadingWnd) {
        // The kind is stored in the list as well, because OnToolButton and UpdateButtonStates read
        // it later from there.
        m_pDownloadingWnd->SetSelKind(record->newClass);
        SelectionChangedDownloading(record->newClass);
    } else if (listType == kListTypeFinished && m_pFinishWnd) {
        m_pFinishWnd->SetSelKind(record->newClass);
        SelectionChangedFinished(record->newClass);
    }
}

// Starts with all four buttons allowed and takes away what the selection rules out. It also renews
// m_spSelDownloading, the task that UpdateButtonStates compares with later events; it holds a task
// only while exactly one row is selected.
void CDownloadHost::SelectionChangedDownloading(long kind) noexcept {
    bool begin = true, pause = true, remove = true, play = true;
    if (kind == kSelNone) {
        begin = pause = remove = play = false;
        m_spSelDownloading.Release();
    } else if (kind == kSelOne) {
        CComPtr<IDispatch> selected;
        get_CurrentSelectedTask(kListTypeDownloading, &selected);
        // Without a task the cache would name a row that is no longer selected.
        m_spSelDownloading.Release();
        CComQIPtr<IDownloadingTask> task(selected);
        if (task) {
            m_spSelDownloading = task;
            long step = 0;
            task->get_curState(&step);
            // A running or waiting task keeps pause, delete and play. A paused one loses only
            // pause, and a failed one keeps begin and delete.
            if (IsRunningOrWaiting(step)) begin = false;
            if (step == kTaskStepPaused) pause = false;
            if (step == kTaskStepFailed) pause = play = false;
        }
    } else if (kind == kSelSeveral) {
        m_spSelDownloading.Release();
        play = false;
        TaskCountInfo counts;
        m_pDownloadingWnd->GetSelectedCounts(&counts);
        // Begin needs at least one paused or failed task in the selection, pause at least one
        // running or waiting. Two paused and one running leave both enabled; three running leave
        // only pause.
        if (counts.paused + counts.failed < 1) begin = false;
        if (counts.running + counts.waiting < 1) pause = false;
    }
    m_buttons[kBtnBegin].EnableWindow(begin);
    m_buttons[kBtnPause].EnableWindow(pause);
    m_buttons[kBtnDelete1].EnableWindow(remove);
    m_buttons[kBtnPlay1].EnableWindow(play);
}

// Works like the downloading case with two buttons. Removing a record needs only a selection,
// while playing needs exactly one row whose file passes the check.
void CDownloadHost::SelectionChangedFinished(long kind) noexcept {
    bool remove = true, play = true;
    if (kind == kSelNone) {
        remove = play = false;
        m_spSelFinished.Release();
    } else if (kind == kSelOne) {
        CComPtr<IDispatch> selected;
        get_CurrentSelectedTask(kListTypeFinished, &selected);
        m_spSelFinished.Release();
        CComQIPtr<IFinishTask> task(selected);
        if (task) {
            m_spSelFinished = task;
            CComBSTR path;
            task->get_savePath(&path);
            // The record can outlive its file, so the path is tested each time a row is selected.
            // Delete stays enabled, so a record without a file can still be removed.
            if (!IsDownloadFileValid(BstrText(path))) play = false;
        }
    } else if (kind == kSelSeveral) {
        play = false;
        m_spSelFinished.Release();
    }
    m_buttons[kBtnDelete2].EnableWindow(remove);
    m_buttons[kBtnPlay2].EnableWindow(play);
}

// The listener calls this after a task has stopped, left the list or changed. The argument is the
// task the event was about, and with one row selected only an event of that very task alters the
// buttons.
void CDownloadHost::UpdateButtonStates(IDispatch* task) noexcept {
    if (!m_pDownloadingWnd) return;
    const long kind = m_pDownloadingWnd->GetSelKind();
    if (kind == kSelOne) {
        // One row is selected but no task is held for it, so there is nothing the four buttons
        // could act on.
        if (!m_spSelDownloading) {
            for (DownloadToolButton b : {kBtnBegin, kBtnPause, kBtnDelete1, kBtnPlay1}) EnableButton(b, false);
        } else if (SameObject(m_spSelDownloading, task)) {
            long step = 0;
            m_spSelDownloading->get_curState(&step);
            // A step outside these leaves the buttons as they are, so a passing state does not
            // make them flicker.
            if (IsRunningOrWaiting(step) || step == kTaskStepPaused || step == kTaskStepFailed) {
                const bool running = IsRunningOrWaiting(step);
                // For the selected task begin and pause are opposites: a paused task gives begin
                // on and pause off, a running one the reverse.
                EnableButton(kBtnBegin, !running);
                EnableButton(kBtnPause, running);
                // A failed task cannot play; it can once it runs again.
                EnableButton(kBtnPlay1, step != kTaskStepFailed);
            }
        }
    } else if (kind == kSelSeveral) {
        TaskCountInfo counts;
        m_pDownloadingWnd->GetSelectedCounts(&counts);
        // The same rule as in SelectionChangedDownloading, applied again because a task may change
        // its state while the selection stays the same.
        EnableButton(kBtnPause, counts.running + counts.waiting > 0);
        EnableButton(kBtnBegin, counts.paused + counts.failed > 0);
    }
    CComPtr<IDownloadMgr> mgr;
    // Reached for every selection kind, also when the event was about a task that is not selected.
    if (SUCCEEDED(GetHostService(kDownloadMgrContract, &mgr)) && mgr) mgr->OnShutDown();
}

// Looks up the line's node once and keeps the pointer. The node belongs to the render tree, so
// OnSkinChanged and OnDestroy set the pointer to null; otherwise it would outlive the tree.
RenderText* CDownloadHost::FindPlayingText() noexcept {
    if (m_pPlayingText) return m_pPlayingText;
    RenderObject* root = GetRoot();
    // Only direct children of the root are searched. A skin that nests the line deeper gets no
    // playing line.
    for (RenderObject* node = root ? root->FirstChild() : nullptr; node; node = node->NextSibling()) {
        // The class name is tested because the node is then cast without a runtime check, and the
        // id because a node may have none.
        if (_stricmp(node->GetClassName(), "RenderText") == 0 && node->GetId() &&
            _stricmp(node->GetId(), "dtPlayingText") == 0) {
            m_pPlayingText = static_cast<RenderText*>(node);
            break;
        }
    }
    return m_pPlayingText;
}

void CDownloadHost::AddCurrentPlaying(long channelId, long catalogId, long channelType, BSTR name, BSTR hjName) noexcept {
    DebugTrace(L"[DownloadHost]AddCurrentPlaying channelId=%d", static_cast<int>(channelId));
    try {
        // An id below 1 means that nothing is playing: the stored programme is cleared and both
        // the line and its button are hidden.
        if (channelId < 1) {
            m_nPlayingChannelId = m_nPlayingCatalogId = m_nPlayingChannelType = 0;
            m_strPlayingName.clear();
            m_strPlayingHjName.clear();
            // A zero width makes FitPlayingLine return at once, so a hidden line is not laid out.
            m_sizePlayingText = SIZE{0, 0};
            if (RenderText* text = FindPlayingText()) text->SetVisible(FALSE);
            if (m_pPlayingBtn && m_pPlayingBtn->m_hWnd) m_pPlayingBtn->ShowWindow(SW_HIDE);
            return;
        }
        m_nPlayingChannelId = channelId;
        m_nPlayingCatalogId = catalogId;
        m_nPlayingChannelType = channelType;
        m_strPlayingName.assign(name ? name : L"", SysStringLen(name));
        m_strPlayingHjName.assign(hjName ? hjName : L"", SysStringLen(hjName));
        const std::wstring line = kPlayingPrefix + m_strPlayingName;
        if (RenderText* text = FindPlayingText()) {
            // Measured in the font the line is drawn in, so it is narrowed only when it must be.
            text->SetText(line.c_str(), nullptr, nullptr);
            // If measuring fails, the size is zero and the line keeps the width the skin gave it.
            if (!text->MeasureText(&m_sizePlayingText)) m_sizePlayingText = SIZE{0, 0};
            text->SetVisible(TRUE);
        }
    } catch (...) {
        DebugTrace(L"[DownloadHost]playing line not set: out of memory");
        return;
    }
    if (m_pPlayingBtn) {
        m_pPlayingBtn->SetVisible(TRUE);
        if (m_pPlayingBtn->m_hWnd) m_pPlayingBtn->ShowWindow(SW_SHOW);
    }
    // A size of zero makes OnSize read the real client area. The new text is thus fitted and the
    // button moved next to it, though the window has not changed size.
    if (m_hWnd) SendMessage(WM_SIZE, 0, 0);
}

void CDownloadHost::DownloadPlayingChannel() noexcept {
    // Both values are cleared when playback ends, so a late click on the button does nothing.
    if (m_nPlayingChannelId <= 0 || m_strPlayingName.empty()) return;
    CComPtr<IDownloadMgr> mgr;
    if (FAILED(GetHostService(kDownloadMgrContract, &mgr)) || !mgr) return;
    DebugTrace(L"[DownloadHost]download channel that is playing now.channelId=%d, catalogId=%d, channelType=%d, "
               L"name=%s, hjname=%s",
               static_cast<int>(m_nPlayingChannelId), static_cast<int>(m_nPlayingCatalogId),
               static_cast<int>(m_nPlayingChannelType), m_strPlayingName.c_str(), m_strPlayingHjName.c_str());
    mgr->downloadChannel(m_nPlayingChannelId, m_nPlayingCatalogId, CComBSTR(m_strPlayingName.c_str()),
                         m_nPlayingChannelType, CComBSTR(m_strPlayingHjName.c_str()));
}

// Returns a borrowed pointer, null for an unknown type and also for a list that was not created.
// Callers must test it.
CBaseTaskWnd* CDownloadHost::ListOfType(long wndType) const noexcept {
    if (wndType == kListTypeDownloading) return m_pDownloadingWnd.get();
    if (wndType == kListTypeFinished) return m_pFinishWnd.get();
    return nullptr;
}
