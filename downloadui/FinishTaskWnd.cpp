/*
 * Shows finished tasks in a report list, paints their cells and hover cards, and carries out the
 * commands on them. Each row's item data is the task's interface pointer, which the paint and
 * hover handlers query for IFinishTask. Command ids go through OnCommand to RunCommand, which
 * passes them to the base class or to Redownload. The task's FileExist flag links the menu to the
 * painting: opening the context menu corrects the flag from the saved path and redraws the row,
 * while painting only reads it. Image names must be set before LoadImages, which loads by the
 * stored names.
 */
#include "downloadui/FinishTaskWnd.h"

#include <vector>

#include "download/DownloadApi.h"
#include "downloadui/DownloadHost.h"
#include "downloadui/DownloadPaths.h"
#include "downloadui/TaskTexts.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"
#include "ReportCtrl_download/HoverTool3.h"
#include "ReportCtrl_download/ReportCtrl3.h"
#include "tamrel.h"

namespace {

constexpr GfxColor kGreyText = 0xFF999999;
constexpr wchar_t kPlayListHostContract[] = HOST_CONTRACT(L"playlisthost;1");
constexpr wchar_t kAskDeleteWithFile[] = L"该操作将彻底删除此任务，是否继续？";
constexpr wchar_t kAskDeleteAllWithFiles[] = L"该操作将彻底删除这些任务，是否继续？";
constexpr int kFileIconLeft = 15;
constexpr int kQrcodeLeft = 136;

// Whether the host shares files with other devices: the QR code is offered then. A playlist
// host that cannot answer counts as sharing.
bool DlnaEnabled() {
    // There are three outcomes: no playlist host means no, a host whose IsDLNAEnabled call fails
    // means yes, and otherwise only an answer that converts to 1 means yes.
    CComPtr<IDispatch> host;
    if (FAILED(GetHostService(kPlayListHostContract, IID_IDispatch, reinterpret_cast<void**>(&host))) || !host) return false;
    CComVariant result;
    if (FAILED(InvokeScriptMember(host, L"IsDLNAEnabled", DISPATCH_METHOD, nullptr, 0, &result))) return true;
    return ScriptResultToLong(result, 1) == 1;
}

}  // namespace

std::wstring CFinishTaskWnd::GetName() const { return CountedName(L"已完成的下载任务"); }

bool CFinishTaskWnd::CreateList(CReportCtrl3& ctrl, UINT id) { return CreateReport(ctrl, kReportListFinished, id); }

void CFinishTaskWnd::SetImageNames(const DownloadSkinImages& images) {
    // The base class keeps its own names from the same set. Nothing is loaded here; the new names
    // take effect at the next LoadImages.
    CBaseTaskWnd::SetImageNames(images);
    m_strExistImage = images.fileExists;
    m_strNotExistImage = images.fileMissing;
    m_strQrcodeImage = images.qrcode;
}

void CFinishTaskWnd::LoadImages() {
    CBaseTaskWnd::LoadImages();
    ReloadImage(m_imgExist, m_strExistImage);
    ReloadImage(m_imgNotExist, m_strNotExistImage);
    ReloadImage(m_imgQrcode, m_strQrcodeImage);
}

void CFinishTaskWnd::RefreshFileState() { RefreshFileExist(m_report.get(), RPTI_ROOT); }

void CFinishTaskWnd::Redownload() noexcept {
    CComPtr<ITask> task;
    GetSelectedTask(&task);
    // This reference keeps the task alive while the question is open, even if its row goes away
    // meanwhile. It is null when nothing is selected, and then no question is asked.
    CComQIPtr<IFinishTask> finished(task);
    if (!finished) return;
    // Must be made before the dialog, because the dialog lets other messages run and one of them
    // may destroy this window. After the answer only the local reference is used, no member.
    AliveGuard alive(*this);
    // Asked of the user of a window that may be gone by the answer: the file stays then.
    if (ShowTipDlg(1, 2, L"重新下载会删除本地文件,确定要重新下载吗？") != 1 || !alive) return;
    DebugTrace(L"[DownloadHost]user select to re-download,sooner you will receive a item remove event to remove this item.");
    // The row is not removed here; as the trace text says, that follows with a separate
    // item-removed event.
    finished->ReDownload();
}

void CFinishTaskWnd::RunCommand(UINT command) {
    // Declared ahead of the switch because an initialised variable inside one case would be jumped
    // over by the later labels.
    CComPtr<ITask> task;
    switch (command) {
    case kCmdPlay: PlayFile(); break;
    case kCmdOpenFolder: OpenSelectedFolder(); break;
    case kCmdAttributes: ShowSelectedAttributes(); break;
    // The commands that take the files too pass a question to ask, worded for one task or for
    // several; those that remove only the records pass null.
    case kCmdRemoveRecord: DeleteSelectedTask(2, nullptr); break;
    case kCmdRemoveRecordAndFile: DeleteSelectedTask(2, kAskDeleteWithFile); break;
    case kCmdRedownload: Redownload(); break;
    case kCmdMoveFile:
        GetSelectedTask(&task);
        MoveFile(task);
        break;
    case kCmdDeleteAll: DeleteAllTasks(2, nullptr, true); break;
    case kCmdDeleteAllWithFiles: DeleteAllTasks(2, kAskDeleteAllWithFiles, true); break;
    case kCmdDeleteSelected: DeleteSelectedTasks(2, nullptr); break;
    case kCmdDeleteSelectedWithFiles: DeleteSelectedTasks(2, kAskDeleteAllWithFiles); break;
    // The message map sends the whole id range from kCmdPlay to kCmdDeleteSelectedWithFiles here,
    // so an id in it without a case of its own ends up doing nothing.
    default: break;
    }
}

LRESULT CFinishTaskWnd::OnCommand(WORD, WORD id, HWND, BOOL&) noexcept {
    RunCommand(id);
    return 0;
}

LRESULT CFinishTaskWnd::OnDrawItem(int, NMHDR* header, BOOL&) noexcept {
    const auto& record = reinterpret_cast<NMREPORTDRAW*>(header)->cell;
    if (!record.canvas || !record.item || !m_report) return 1;
    CComQIPtr<IFinishTask> task(reinterpret_cast<IUnknown*>(record.item->lParam));
    if (!task) return 1;
    // Kept without the indent, because the QR code is placed from the column's real left edge
    // while the rest uses the indented cell.
    const RECT original = {record.left, record.top, record.right, record.bottom};
    RECT cell = original;
    cell.left += m_nCellIndent;
    // Starts as false, so a getter that writes nothing shows the task as one without its file:
    // missing-file icon and grey text. The flag is taken as it stands, and the disk is not looked
    // at while painting.
    VARIANT_BOOL exists = VARIANT_FALSE;
    task->get_FileExist(&exists);
    const GfxColor color = exists == VARIANT_TRUE ? m_clrFinished : kGreyText;
    const CGfxFont* font = m_report->GetFont();
    CGfxCanvas* canvas = record.canvas;
    switch (record.item->subitem) {
    case 0: {
        cell.left += kFileIconLeft;
        CanvasDrawImageAligned(canvas->Handle(), exists == VARIANT_TRUE ? &m_imgExist : &m_imgNotExist, &cell, kAlignVCenter);
        break;
    }
    case 1:
        DrawNameText(canvas, cell, task, font, color);
        DrawSizeText(canvas, cell, task, font, kGreyText);
        break;
    case 2: DrawDefinitionText(canvas, cell, task, font, color); break;
    case 3:
        DrawFinishTime(canvas, cell, task, font, color);
        // DlnaEnabled makes a script call to the host, so it stands last: the host is asked only
        // while the hovered row is painted, not for every row.
        if (m_bHover && m_nHoverRow == record.item->row && DlnaEnabled()) {
            RECT box = original;
            // Limits the image to the part of the column right of this offset and aligns it to the
            // right edge: a column from 100 to 400 leaves the box 236 to 400.
            box.left += kQrcodeLeft;
            CanvasDrawImageAligned(canvas->Handle(), &m_imgQrcode, &box, kAlignVCenter | kAlignRight);
        }
        break;
    default: break;
    }
    return 1;
}

void CFinishTaskWnd::DrawFinishTime(CGfxCanvas* canvas, const RECT& cell, IFinishTask* task, const CGfxFont* font,
                                    GfxColor color) noexcept {
    CComBSTR finishTime;
    task->get_finishTime(&finishTime);
    RECT line = cell;
    SplitCellRect(&line, 0);
    // Keeps the upper half, and DT_BOTTOM sets the text on its lower edge, the same place the
    // speed has in the list of unfinished downloads.
    line.bottom -= (line.bottom - line.top) / 2;
    // Building the text can throw, and an exception leaving this noexcept method would end the
    // process; the cell stays without its time instead.
    try {
        const std::wstring text = FinishTimeText(finishTime ? finishTime.m_str : L"", GetSkinVersion());
        CanvasDrawText(canvas->Handle(), text.c_str(), &line, font, &color, DT_END_ELLIPSIS | DT_SINGLELINE | DT_BOTTOM,
                       nullptr, 0.0f);
    } catch (...) {
    }
}

LRESULT CFinishTaskWnd::OnClick(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    if (!m_report) return 0;
    RPTHITTESTINFO hit;
    hit.row = record->row;
    hit.subitem = record->subitem;
    hit.part = record->part;
    bool sameRow = false, sameSubitem = false, samePart = false;
    // The click counts only if row, column and part all match the list's hot cell.
    if (!m_report->CompareHotCell(&hit, &sameRow, &sameSubitem, &samePart) || !sameRow || !sameSubitem || !samePart)
        return 0;
    // What is left to do concerns clicks outside the rows: in part 1, with this skin version, the
    // main window is asked to move. A click on a row has no effect here.
    if (record->part == 1 && record->row == RPT_NOROW && GetSkinVersion() == kSkinVersion30) AskMainWindowToMove();
    return 0;
}

LRESULT CFinishTaskWnd::OnDblClick(int, NMHDR*, BOOL&) noexcept {
    PlayFile();
    return 1;
}

// The row number outlives the hover, since OnMouseLeave clears only the flag, and it starts at 0,
// which is a real row. Whoever reads it must test m_bHover first, as OnDrawItem does; otherwise
// the QR code could show on a row the mouse has left.
LRESULT CFinishTaskWnd::OnHoverChanged(int, NMHDR* header, BOOL&) noexcept {
    m_bHover = true;
    m_nHoverRow = reinterpret_cast<const NMREPORT*>(header)->row;
    return 1;
}

LRESULT CFinishTaskWnd::OnMouseLeave(int, NMHDR* header, BOOL&) noexcept {
    m_bHover = false;
    m_qrPopup.ArmOrKillTimer(header->hwndFrom);
    return 1;
}

LRESULT CFinishTaskWnd::OnRowMouseMove(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    // Passes on only moves that come from this window's own list, because the popup is given that
    // list along with the row and the point.
    if (m_report && m_report->m_hWnd == header->hwndFrom) m_qrPopup.OnHover(*m_report, record->row, record->pt);
    return 0;
}

LRESULT CFinishTaskWnd::OnHoverToolData(int, NMHDR* header, BOOL&) noexcept {
    auto* record = reinterpret_cast<NMHOVERTOOL*>(header);
    if (!record || !record->tool || !m_report) return 0;
    CComQIPtr<IFinishTask> task(reinterpret_cast<IUnknown*>(m_report->Model().GetItemData(static_cast<int>(record->item))));
    if (!task) return 0;
    CComBSTR name, created, path;
    LONGLONG size = 0;
    long cost = 0;
    task->get_origName(&name);
    task->get_createTime(&created);
    task->get_savePath(&path);
    task->get_fileSize(&size);
    task->get_costTime(&cost);
    try {
        // The rows are set one after the other, so an exception leaves the earlier ones filled.
        // Without a creation time row 1 is not touched.
        SetHoverRow(record->tool, 0, BstrText(name));
        if (created.Length()) SetHoverRow(record->tool, 1, CreateDateText(created));
        // The task is complete, so the average is taken over the whole file size; the list of
        // unfinished downloads uses the size received so far.
        SetHoverRow(record->tool, 2, AverageSpeedText(size, cost));
        SetHoverRow(record->tool, 3, ElapsedText(cost));
        SetHoverRow(record->tool, 4, FolderOfPath(path ? path.m_str : L"", MAX_PATH));
    } catch (...) {
    }
    return 0;
}

LRESULT CFinishTaskWnd::OnSelectionKind(int, NMHDR* header, BOOL&) noexcept {
    // The list type goes along so that the host can tell which list's selection changed.
    if (m_pHost && header) m_pHost->OnListSelectionChanged(GetListType(), reinterpret_cast<const NMREPORTSELCOUNT*>(header));
    return 0;
}

// Needs m_report to be set, which OnContextMenu checks before calling. A row without a task counts
// as having no file.
bool CFinishTaskWnd::CheckRowFile(int row) noexcept {
    CComPtr<ITask> task = TaskOfRow(row);
    if (!task) return false;
    CComBSTR path;
    task->get_savePath(&path);
    const bool present = IsDownloadFileValid(BstrText(path));
    VARIANT_BOOL flag = VARIANT_FALSE;
    task->get_FileExist(&flag);
    // Writes and repaints only on a difference: with the flag true and the file deleted, present
    // is false, so the flag becomes false and the row turns grey. When both agree the row is left
    // alone, which spares repaints when the whole list is checked.
    if ((flag == VARIANT_TRUE) != present) {
        task->put_FileExist(present ? VARIANT_TRUE : VARIANT_FALSE);
        m_report->Model().RedrawItems(row, row);
    }
    return present;
}

LRESULT CFinishTaskWnd::OnContextMenu(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept {
    if (!m_pHost || !m_report) return 0;
    const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client;
    m_report->GetClientRect(&client);
    // The message carries screen coordinates, so the client rectangle is converted to them as
    // well; the 2 stands for its two corner points.
    m_report->MapWindowPoints(nullptr, reinterpret_cast<POINT*>(&client), 2);
    const int selected = m_report->Model().GetSelectedItems(nullptr, 0);
    // The kind tells the host which menu fits: 0 for one task, 1 for several selected, 2 for none,
    // which also covers a click outside the list while one row is selected.
    long kind = 2;
    bool anyFile = false;
    if (selected < 2) {
        CComPtr<ITask> task;
        GetSelectedTask(&task);
        CComQIPtr<IFinishTask> finished(task);
        if (PtInRect(&client, at) && finished) {
            kind = 0;
            CheckRowFile(m_report->Model().GetFirstSelectedItem());
            anyFile = true;  // the one-task menu says nothing of the files
        } else {
            // The |= calls CheckRowFile for every row, where a short-circuiting || would stop
            // updating flags after the first file found. An empty list leaves anyFile false.
            for (int row = 0; row < m_report->Model().GetItemCount(); ++row) anyFile |= CheckRowFile(row);
        }
    } else {
        kind = 1;
        for (int row = m_report->Model().GetFirstSelectedItem(); row >= 0; row = m_report->Model().GetNextSelectedItem(row))
            anyFile |= CheckRowFile(row);
    }
    // The last argument is true only when none of the checked rows has its file: with three rows
    // and one file present anyFile is true, so VARIANT_FALSE is sent.
    m_pHost->Fire_OnContextMenu(GetListType(), kind, at.x, at.y, anyFile ? VARIANT_FALSE : VARIANT_TRUE);
    return 0;
}

LRESULT CFinishTaskWnd::OnColumnClick(int, NMHDR* header, BOOL&) noexcept {
    const int column = reinterpret_cast<const NMREPORTCOLUMN*>(header)->column;
    if (column < 0 || !m_report) return 1;
    ResetSortClicks(column);
    PFNRPTCOMPARE compare = nullptr;
    switch (column) {
    case 0: compare = CompareByFileExist; break;
    // This column shows both name and size, so the column's click count decides which of the two
    // to sort by. ResetSortClicks has to run before the count is read.
    case 1: compare = NameOrSizeCompare(m_mapSortClicks[column]); break;
    case 2: compare = CompareByDefinition; break;
    case 3: compare = CompareByFinishTime; break;
    default: break;
    }
    // A column without a comparison of its own gets here with a null compare.
    SortColumn(column, compare);
    return 1;
}
