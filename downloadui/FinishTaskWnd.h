#pragma once
// The list of finished downloads: file state, name and size, definition and finish time per
// row, the hover card, sorting, the context-menu event, playing a file, opening its folder,
// moving it, deleting records with or without their files, downloading again.
#include <windows.h>
#include <string>

#include "downloadui/BaseTaskWnd.h"
#include "downloadui/DownloadUiIds.h"
#include "downloadui/FinishedQrPopup.h"
#include "ReportCtrl_download/HoverTool3.h"

class CFinishTaskWnd : public CBaseTaskWnd {
public:
    CFinishTaskWnd() = default;
    ~CFinishTaskWnd() override = default;

    std::wstring GetName() const override;
    bool CreateList(CReportCtrl3& ctrl, UINT id) override;
    void RefreshFileState() override;
    long GetListType() const override { return kListTypeFinished; }
    UINT GetListCtrlId() const override { return kIdFinishedReport; }
    void LoadImages() override;
    long GetPlaySource() const override { return 23; }
    void RunCommand(UINT command) override;
    void SetImageNames(const DownloadSkinImages& images) override;

    BEGIN_MSG_MAP(CFinishTaskWnd)
        MESSAGE_HANDLER(WM_CONTEXTMENU, OnContextMenu)
        NOTIFY_CODE_HANDLER(RPTN_DRAWITEM, OnDrawItem)
        NOTIFY_CODE_HANDLER(RPTN_CLICK, OnClick)
        NOTIFY_CODE_HANDLER(RPTN_DBLCLICK, OnDblClick)
        NOTIFY_CODE_HANDLER(RPTN_HOVERCHANGED, OnHoverChanged)
        NOTIFY_CODE_HANDLER(RPTN_MOUSELEAVE, OnMouseLeave)
        NOTIFY_CODE_HANDLER(RPTN_MOUSEMOVE, OnRowMouseMove)
        NOTIFY_CODE_HANDLER(HTN_NEEDDATA, OnHoverToolData)
        NOTIFY_CODE_HANDLER(RPTN_SELCOUNT, OnSelectionKind)
        NOTIFY_CODE_HANDLER(RPTN_COLUMNCLICK, OnColumnClick)
        COMMAND_RANGE_HANDLER(kCmdPlay, kCmdDeleteSelectedWithFiles, OnCommand)
        CHAIN_MSG_MAP(CBaseTaskWnd)
    END_MSG_MAP()

private:
    LRESULT OnContextMenu(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept;
    LRESULT OnDrawItem(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnClick(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDblClick(int, NMHDR*, BOOL&) noexcept;
    LRESULT OnHoverChanged(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnMouseLeave(int, NMHDR*, BOOL&) noexcept;
    LRESULT OnRowMouseMove(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnHoverToolData(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnSelectionKind(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnColumnClick(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnCommand(WORD, WORD id, HWND, BOOL&) noexcept;

    // The file flag of a row's task set from its file, the row repainted when it changed;
    // whether the file is there.
    bool CheckRowFile(int row) noexcept;
    void DrawFinishTime(CGfxCanvas* canvas, const RECT& cell, IFinishTask* task, const CGfxFont* font, GfxColor color) noexcept;
    void Redownload() noexcept;

    std::wstring m_strExistImage, m_strNotExistImage, m_strQrcodeImage;  // skin image names, empty none
    CxImage m_imgExist, m_imgNotExist, m_imgQrcode;
    bool m_bHover = false;               // the mouse is over a row
    CFinishedQrPopup m_qrPopup;          // the QR-code popup of the finished task under the mouse
    long m_nHoverRow = 0;                // the row under the mouse
};
