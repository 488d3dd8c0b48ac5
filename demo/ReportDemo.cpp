// The report control as a download window shows it: programmes with their episodes in tree
// mode under a header, sorted by state, one episode selected and another under the mouse. The
// owner draws the tree boxes from the skin's images in the first cell of every parent row.
#include "demo/ReportDemo.h"

#include <commctrl.h>

#include <string>

#include <olectl.h>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "demo/DemoPictures.h"
#include "graphics/CxImage.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/SkinImageCache.h"
#include "standins/host/SkinManagerStandin.h"
#include "testsupport/MessageRecorder.h"

namespace {

// Given to the list when it is created and compared with idFrom in OwnerProc, so the row and tree
// box painting answers this list alone.
constexpr UINT kListId = 7;

// Lives on the stack of DrawReportControlPicture and reaches OwnerProc as a raw pointer in the
// subclass data, so it must outlive the subclass.
struct TreeBoxes {
    CxImage expanded;
    CxImage collapsed;
};

// The hovered row gets a light background of the owner's, as the download lists paint it.
LRESULT DrawHotRow(const NMREPORTDRAW& draw) {
    const RPTITEM* row = draw.rowBk.rowItem;
    // The selected row is left out even when hovered, so the hover colour never replaces its
    // selection look.
    if (!row || !(row->state & RPTIS_HOT) || (row->state & RPTIS_SELECTED)) return 0;
    // RectF takes a width and a height, not right and bottom edges: a row from 22 to 44 gets top
    // 22 and height 22.
    const RectF rect{static_cast<float>(draw.rowBk.left), static_cast<float>(draw.rowBk.top),
                     static_cast<float>(draw.rowBk.right - draw.rowBk.left), static_cast<float>(draw.rowBk.bottom - draw.rowBk.top)};
    const GfxColor hover = 0xFFE6F0FC;
    CanvasFillRect(draw.rowBk.canvas->Handle(), &rect, &hover, 1);
    return 1;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    // Owners send their children's notifications back to them: the list skins its bars so.
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_COOLSB_CUSTOMDRAW) {
        // The reflected message keeps wParam and lParam, and the list's own answer goes back as
        // the result. There is no id check here, unlike in the two branches below.
        return SendMessageW(reinterpret_cast<NMHDR*>(lParam)->hwndFrom, OCM_NOTIFY, wParam, lParam);
    }
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == RPTN_DRAWROWBK &&
        reinterpret_cast<NMHDR*>(lParam)->idFrom == kListId) {
        return DrawHotRow(*reinterpret_cast<NMREPORTDRAW*>(lParam));
    }
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW &&
        reinterpret_cast<NMHDR*>(lParam)->idFrom == kListId) {
        auto* boxes = reinterpret_cast<TreeBoxes*>(data);
        auto* draw = reinterpret_cast<NMREPORTDRAW*>(lParam);
        auto* control = GetReportCtrlFromWindow(draw->hdr.hwndFrom);
        const RECT& cell = draw->custom.rect;
        // The notification gives the cell's rectangle, so the row is found again by a hit test one
        // pixel inside the left edge at mid-height: a cell from 48 to 70 is probed at y 59. A
        // missing control or a negative result skips IsItemExpanded and falls back to the
        // collapsed image.
        RPTHITTESTINFO hit;
        hit.pt = POINT{cell.left + 1, (cell.top + cell.bottom) / 2};
        const bool expanded = control && control->Model().HitTest(&hit) >= 0 && control->Model().IsItemExpanded(hit.row);
        CxImage& image = expanded ? boxes->expanded : boxes->collapsed;
        // Centres the image at its own size: in a cell from 48 to 70, a 10 pixel high image starts
        // at (118 - 10) / 2 = 54.
        const int top = (cell.top + cell.bottom - image.GetHeight()) / 2;
        const RECT box{cell.left + 4, top, cell.left + 4 + image.GetWidth(), top + image.GetHeight()};
        image.Draw(draw->custom.canvas->Handle(), &box);
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// Inserts the row with its name in column 0, then fills columns 1 and 2 with size and state. The
// returned handle lets the caller hang child rows under it.
HRPTITEM AddRow(CReportCtrl3& list, HRPTITEM parent, const std::wstring& name, const wchar_t* size, const wchar_t* state) {
    RPTITEM item;
    item.mask = RPTIF_TEXT;
    item.subitem = 0;
    item.text = const_cast<LPWSTR>(name.c_str());
    HRPTITEM handle = list.Model().InsertItem(&item, parent, RPTI_LAST);
    // SetItem addresses cells by row index, not by handle, so the index is looked up straight
    // after the insertion.
    const int row = list.Model().GetItemIndex(handle);
    const wchar_t* texts[] = {size, state};
    for (int subitem = 1; subitem <= 2; ++subitem) {
        RPTITEM cell;
        cell.mask = RPTIF_TEXT;
        cell.row = row;
        cell.subitem = subitem;
        cell.text = const_cast<LPWSTR>(texts[subitem - 1]);
        list.Model().SetItem(&cell);
    }
    return handle;
}

}  // namespace

HRESULT DrawReportControlPicture(const wchar_t* skinFolder, const wchar_t* path) {
    HRESULT hr = host_standins::RegisterSkinManager(skinFolder);
    if (FAILED(hr)) return hr;
    CSkinImageCache::GetInstance()->SetSkinPath(skinFolder);
    testing_support::TestParentWindow parent(480, 420);
    TreeBoxes boxes;
    boxes.expanded.Load(L"dt_tree_expanded.png", kImageTypePng);
    boxes.collapsed.Load(L"dt_tree_collapsed.png", kImageTypePng);
    // Installed before the list is created, so OwnerProc also sees the notifications the list
    // sends while it is set up.
    SetWindowSubclass(parent.hwnd(), OwnerProc, 1, reinterpret_cast<DWORD_PTR>(&boxes));

    CReportCtrl3 list;
    const RECT rect{0, 0, 460, 400};
    if (!list.Create(0x5600A010, kReportListDownloading, &rect, parent.hwnd(), kListId)) return E_FAIL;
    list.SetFont(L"WenQuanYi Micro Hei", 12);
    list.Model().SetProperty(RPTP_BKCOLOR, RGB(0xFF, 0xFF, 0xFF));
    list.Model().SetProperty(RPTP_ITEMSPACECOLOR, RGB(0xE4, 0xE8, 0xEE));
    list.Model().SetProperty(RPTP_HEADERHEIGHT, 26);
    list.Model().SetProperty(RPTP_CELLPADDING, 6);
    list.Model().SetItemHeight(22);
    list.SetSkinPath(skinFolder);
    const struct {
        const wchar_t* title;
        int width;
        UINT format;
    } columns[] = {{L"名称", 220, HDF_LEFT}, {L"大小", 90, HDF_RIGHT}, {L"状态", 130, HDF_CENTER}};
    for (int id = 0; id < 3; ++id) {
        RPTCOLUMN column;
        column.flags = RPTCF_TEXT | RPTCF_CLICKABLE | columns[id].format;
        column.width = columns[id].width;
        column.text = columns[id].title;
        list.InsertColumn(id, &column);
        list.ShowColumn(id, id);
    }
    const wchar_t* programmes[] = {L"纪录片 长江", L"动画 小小世界", L"Evening News", L"城市夜话", L"Blue Planet"};
    const wchar_t* states[] = {L"已完成", L"下载中 42%", L"等待中", L"已暂停"};
    list.Model().BeginUpdate();
    int row = 0;
    for (int p = 0; p < 5; ++p) {
        HRPTITEM parentItem = AddRow(list, RPTI_ROOT, std::wstring(L"     ") + programmes[p], L"", states[p % 4]);
        ++row;
        // row counts programmes and episodes together. Five programmes with five episodes each
        // make exactly 30 rows, so the limit cuts nothing until more are added.
        for (int e = 1; e <= 5 && row < 30; ++e, ++row) {
            wchar_t size[16];
            // Spreads the sizes between 120 and 416 MB: programme 1, episode 2 gives 7 % 9 = 7, so
            // 120 + 259 = 379 MB.
            swprintf(size, 16, L"%d MB", 120 + 37 * ((p * 5 + e) % 9));
            AddRow(list, parentItem, L"          第" + std::to_wstring(e) + L"集", size, states[(p + e) % 4]);
        }
    }
    list.Model().EndUpdate(TRUE);
    // Sorted by state: the header shows the mark on its centred title, the episodes of each
    // programme take the order of their states.
    list.Model().SortAllByColumn(2, TRUE);
    SendMessageW(list, WM_SETFOCUS, 0, 0);
    // Row 3 is counted in the sorted list, so selecting before the sort could mark a different
    // episode.
    list.Model().SetSelection(3, 3, TRUE, FALSE, FALSE, FALSE);
    RECT cell;
    if (list.Model().GetItemRect(list.Model().PositionToIndex(5), 0, &cell, 0)) {
        POINT hot = {cell.left + 40, (cell.top + cell.bottom) / 2};
        // WM_MOUSEMOVE takes client coordinates, so it is sent before ClientToScreen overwrites
        // hot. The real cursor then moves to the same point, so later mouse input agrees with the
        // hovered row.
        SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(hot.x, hot.y));
        ClientToScreen(list, &hot);
        SetCursorPos(hot.x, hot.y);
    }
    // The whole window as the display shows it: rows, header and the scroll bars in its frame.
    hr = demo::SaveScreenPictureOf({list}, path);
    // Locals are destroyed in reverse order, boxes before parent, so the subclass goes first and
    // the parent's last messages cannot reach OwnerProc with a dangling pointer.
    RemoveWindowSubclass(parent.hwnd(), OwnerProc, 1);
    return hr;
}
