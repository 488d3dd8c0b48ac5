#pragma once
// The list of unfinished downloads: starting, pausing and deleting them one by one, by the
// selection or all at once, sorting by state, name, size, definition, progress, remaining time
// and speed, the context-menu event, and the refresh of a task's row when the download manager
// reports on it. Its painting (state icon, progress bar, remaining time, speed, size, hover card
// and the empty-list hint) is in DownloadingTaskWndPaint.cpp.
#include <windows.h>
#include <string>

#include "downloadui/BaseTaskWnd.h"
#include "downloadui/DownloadUiIds.h"
#include "ReportCtrl_download/HoverTool3.h"

class CDownloadingTaskWnd : public CBaseTaskWnd {
public:
    CDownloadingTaskWnd() = default;
    ~CDownloadingTaskWnd() override = default;

    std::wstring GetName() const override;
    bool CreateList(CReportCtrl3& ctrl, UINT id) override;
    long GetListType() const override { return kListTypeDownloading; }
    UINT GetListCtrlId() const override { return kIdDownloadingReport; }
    void LoadImages() override;
    long GetPlaySource() const override { return 31; }
    void RunCommand(UINT command) override;
    void SetImageNames(const DownloadSkinImages& images) override;

    // The row of the task repainted after the manager reported on it.
    void OnTaskProgress(IDownloadingTask* task) noexcept;
    void OnTaskAttributeChange(IDispatch* task) noexcept;
    void OnTaskStopped(IDispatch* task) noexcept;

    // Runs the task's next step: pause a running or waiting task, begin a paused one, download
    // a failed one again.
    void ChangeDownloadStep(IDownloadingTask* task) noexcept;
    // Begins the downloading tasks of the rows under parent, as many as there are download
    // slots; the others wait for a slot. Tasks that run already are left as they are.
    void StartTask(CReportCtrl3& ctrl, HRPTITEM parent) noexcept;

    BEGIN_MSG_MAP(CDownloadingTaskWnd)
        MESSAGE_HANDLER(WM_CONTEXTMENU, OnContextMenu)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroyImages)
        NOTIFY_CODE_HANDLER(RPTN_DRAWITEM, OnDrawItem)
        NOTIFY_CODE_HANDLER(RPTN_CLICK, OnClick)
        NOTIFY_CODE_HANDLER(RPTN_DBLCLICK, OnDblClick)
        NOTIFY_CODE_HANDLER(RPTN_DRAWEMPTY, OnDrawEmpty)
        NOTIFY_CODE_HANDLER(HTN_NEEDDATA, OnHoverToolData)
        NOTIFY_CODE_HANDLER(RPTN_SELCOUNT, OnSelectionKind)
        NOTIFY_CODE_HANDLER(RPTN_COLUMNCLICK, OnColumnClick)
        COMMAND_RANGE_HANDLER(kCmdStart, kCmdAttributes, OnCommand)
        COMMAND_RANGE_HANDLER(kCmdStartAll, kCmdDeleteSelectedWithFiles, OnCommand)
        CHAIN_MSG_MAP(CBaseTaskWnd)
    END_MSG_MAP()

private:
    LRESULT OnContextMenu(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept;
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept;
    LRESULT OnDestroyImages(UINT, WPARAM, LPARAM, BOOL& handled) noexcept;
    LRESULT OnDrawItem(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnClick(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDblClick(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDrawEmpty(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnHoverToolData(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnSelectionKind(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnColumnClick(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnCommand(WORD, WORD id, HWND, BOOL&) noexcept;

    // The row keyed by the task's channel id, repainted with its hover card.
    void RefreshTaskRow(IDownloadingTask* task) noexcept;
    void StartAll() noexcept;
    void StartSelected() noexcept;
    void PauseAll() noexcept;
    void PauseSelected() noexcept;
    // The downloading task of the first selected row, null when none.
    CComPtr<IDownloadingTask> SelectedDownloadingTask() noexcept;
    void ResetOtherSortColumns(int column) noexcept;

    // Painting (DownloadingTaskWndPaint.cpp).
    void DrawStateCell(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task) noexcept;
    void DrawSpeedCell(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task, const CGfxFont* font, GfxColor color) noexcept;
    void DrawSizeCell(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task, const CGfxFont* font, GfxColor color) noexcept;
    void DrawRemainingCell(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task, const CGfxFont* font,
                           GfxColor color) noexcept;
    void DrawProgressBar(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task, const CGfxFont* font) noexcept;

    std::wstring m_strProgressImage[6];  // progress bar image names: l, r, m, mask l, mask r, mask m
    CxImage m_imgProgress[6];            // in the same order
    SIZE m_sizeProgress[6] = {};         // their sizes at the last load that worked, 0 before
};
