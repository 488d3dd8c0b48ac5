// The batch download dialog's window: its list and skin, painting, clicks, sorting, cell tips
// and the definition drop-down.
#include "downloadui/BatchDownloadWnd.h"

#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>

#include "downloadui/BatchDefinitions.h"
#include "graphics/GfxDraw.h"
#include "graphics/SkinImageCache.h"
#include "host/ISkinManager.h"
#include "module/HostServices.h"
#include "module/IniParser.h"
#include "module/MainWindowScript.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"
#include "platform/GdiScope.h"

namespace {

// The style is handed to the report list as one value when OnInitDialog creates it, so the list
// has no second styling step to keep in line with it.
constexpr DWORD kReportStyle = 0x5600A011;
constexpr wchar_t kSkinIniName[] = L"tamrel.ini";
constexpr wchar_t kSkinSection[] = L"BatDownload";
// Indexed by BatchImage.
const wchar_t* const kImageKeys[kBatchImageCount] = {
    L"volumeCheck", L"disableImage", L"comboNormal", L"comboDis", L"comboTrack", L"comboPull", L"comboArrow",
    L"seperatorLine",
};
// The check image is a vertical strip of four equal frames. The frame index is a sum: 0 unticked,
// 0 + 1 unticked under the pointer, 2 ticked, 2 + 1 ticked under the pointer.
constexpr int kCheckFrames = 4;
constexpr int kCheckedFrame = 2;
constexpr int kHotFrame = 1;
constexpr int kHeaderHeight = 27;
constexpr int kRowHeight = 40;
constexpr COLORREF kListBackground = 0x444444;
constexpr GfxColor kRowFill = 0xFF444444;
constexpr GfxColor kNameColor = 0xFFFEFEFE;
constexpr GfxColor kDisabledNameColor = 0xFF8F8F8F;
constexpr GfxColor kComboTextColor = 0xFF333333;
constexpr GfxColor kGreyText = 0xFF999999;
// Shifts the combo box right within its cell; applied in ComboBoxIn alone, so drawing, hit testing
// and the drop-down move together.
constexpr int kComboIndent = 14;
constexpr int kSeparatorInset = 5;
constexpr UINT kLineText = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr wchar_t kNoDownloadTip[] = L"该节目不支持下载";
constexpr int kDropDownHeight = 80;
// The drop-down lists the definitions from the best down.
constexpr int kDropDownOrder[] = {4, 3, 2, 1, 0};

// The position in kColumns is the column number that painting, hit testing and sorting compare
// with: 0 is the name, 1 the definition. Swapping the entries means changing those places too.
struct ColumnSpec {
    const wchar_t* title;
    int width;
};
const ColumnSpec kColumns[] = {{L"视频名称", 375}, {L"清晰度", 120}};
constexpr UINT kColumnFlags = 0x204002;  // sortable, text, centred

// The result stays null when there is no task or it gives no name, so callers test it before
// drawing or comparing.
CComBSTR SelFtName(ITask* task) {
    CComBSTR name;
    if (task) task->get_selFtName(&name);
    return name;
}

RectF ToRectF(const RECT& rect) {
    RectF out;
    RectToRectF(&out, &rect);
    return out;
}

}  // namespace

// --- The dialog ------------------------------------------------------------------------------

LRESULT CBatchDownloadWnd::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    for (CxImage& image : m_images) image.Clear();
    m_mapSortClicks[0] = 0;
    m_mapSortClicks[1] = 0;
    m_nComboRow = -1;
    // The cache gets its folders first because LoadSkinIni, further down, asks the same cache for
    // the common path.
    if (CSkinImageCache* cache = CSkinImageCache::GetInstance()) cache->SetFoldersFromCurrentSkin();
    // A local owner holds the list until Create succeeds, so m_pReport is either a list with a
    // window or null. The dialog still opens without a list, and the handlers test for that.
    platform::WindowPtr<CReportCtrl3> report(new (std::nothrow) CReportCtrl3());
    const RECT empty{0, 0, 0, 0};
    if (!report || !report->Create(kReportStyle, kReportListPlain, &empty, m_hWnd, kBatchReportId)) {
        DebugTrace(L"[DownloadHost]batch list not created");
        report.reset();
    }
    m_pReport = std::move(report);
    // Only the object is made here. Its window is created the first time a drop-down is opened, in
    // ShowDefinitionList.
    m_pDefinitionList.reset(new (std::nothrow) CEnHancedList2());
    m_listListener.Register(m_pDefinitionList.get(), this);
    // The handler is noexcept, so an exception escaping from here would end the process.
    try {
        m_profile.SetRegistryKey(L"Tesavo\\");
    } catch (...) {
        DebugTrace(L"[DownloadHost]batch settings not read: out of memory");
    }
    // With nothing stored, the two values passed on are 0 and 3.
    m_nPreferredDefinition = PreferredDefinitionFromSettings(m_profile.GetProfileInt(L"Config\\Other", L"CustomDown", 0),
                                                             m_profile.GetProfileInt(L"Config\\Other", L"DefinitionDownEx", 3));
    if (m_pReport) m_pReport->SetTipCallback(&CBatchDownloadWnd::OnToolHitTest, this);
    m_msgFilter.Register(kMsgManagerServiceName, static_cast<IMsgFilter*>(this));
    SetupColumns();
    LoadSkinIni();
    return TRUE;
}


void CBatchDownloadWnd::SetupColumns() noexcept {
    CReportCtrl3* report = GetReport();
    if (!report) return;
    report->SetSkinPath(L"\\batdownload");
    report->Model().SetProperty(RPTP_HEADERHEIGHT, kHeaderHeight);
    if (CReportHeaderCtrl3* header = report->GetHeaderCtrl()) {
        header->SetFont(L"宋体", 12, 0);
        header->SetProperty(14, 0);
        header->SetProperty(1, 10);
    }
    report->Model().SetProperty(36, 1);
    report->Model().SetProperty(37, 1);
    report->Model().SetProperty(38, 1);
    report->Model().SetProperty(40, 0xFFFFFF);
    // The bound has to match the number of entries in kColumns.
    for (int i = 0; i < 2; ++i) {
        RPTCOLUMN column;
        column.flags = kColumnFlags;
        // Equal width, minimum and maximum fix the column at its size: 375 pixels for the name and
        // 120 for the definition.
        column.width = column.minWidth = column.maxWidth = kColumns[i].width;
        column.text = kColumns[i].title;
        report->InsertColumn(i, &column);
        report->ShowColumn(i, i);
    }
    report->SetFont(L"宋体", 12);
    report->Model().SetProperty(RPTP_ITEMHEIGHT, kRowHeight);
    report->Model().SetProperty(RPTP_BKCOLOR, kListBackground);
    report->Model().SetProperty(38, 0);
    report->EnableCellToolTip(true);
}

// Finds the ini beside the skin's common files, takes an image name per key and loads each image.
// A failure before the loop returns early and leaves the images as OnInitDialog cleared them.
void CBatchDownloadWnd::LoadSkinIni() noexcept {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    wchar_t common[MAX_PATH] = {};
    CComPtr<ISkinManager> manager;
    // The tests run left to right, so the cache is known to exist before its path is asked for.
    if (!cache || !cache->GetCommonPath(common) || FAILED(GetHostService(kSkinManagerContract, &manager)) || !manager)
        return;
    std::wstring path = common;
    // A separator is added only when the common path lacks one, so either form of folder gives the
    // same file path.
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += kSkinIniName;
    CComPtr<ISkinResource> resource;
    const BYTE* data = nullptr;
    long size = 0;
    // OpenResource must answer exactly S_OK; another success code also counts as no file here.
    if (manager->OpenResource(CComBSTR(path.c_str()), &resource) != S_OK || !resource ||
        FAILED(resource->GetData(&data, &size)) || !data || size <= 0) {
        DebugTrace(L"[DownloadHost]batch skin file %s has no data", path.c_str());
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    // The text is bounded by its size and not by a terminator. The resource stays referenced until
    // the function returns, which is after the parse.
    IniDocument* document = ParseIniText(bytes, bytes + size, 0);
    if (!document) {
        DebugTrace(L"[DownloadHost]batch skin file %s does not parse", path.c_str());
        return;
    }
    int named = 0;  // images the file names
    for (int i = 0; i < kBatchImageCount; ++i) {
        // The buffer is one element longer than the length passed below, and starts zeroed so that
        // an absent key reads as no name.
        wchar_t value[MAX_PATH + 1] = {};
        GetIniString(document, kSkinSection, kImageKeys[i], L"", value, MAX_PATH);
        const bool found = value[0] != 0;
        named += found ? 1 : 0;
        if (found) {
            const std::wstring name = std::wstring(L"\\") + value;
            // A failed load is cleared before the image is measured, so no half-loaded picture
            // stays behind.
            if (!m_images[i].Load(name.c_str(), kImageTypePng)) m_images[i].Clear();
        }
        const SIZE measured{m_images[i].GetWidth(), m_images[i].GetHeight()};
        // The stored size is that of one frame: a strip of 16 by 64 gives 16 by 16. The other
        // images hold a single picture and keep their full size.
        if (i == kImgVolumeCheck && found) m_sizeCheck = SIZE{measured.cx, measured.cy / kCheckFrames};
        if (i == kImgComboNormal) m_sizeCombo = measured;
        if (i == kImgComboArrow) m_sizeArrow = measured;
        if (i == kImgSeparator) m_sizeSeparator = measured;
    }
    if (named == 0) DebugTrace(L"[DownloadHost]batch skin file %s names no image of [%s]", path.c_str(), kSkinSection);
    // The parsed document is owned here and freed by hand. A return added between the parse and
    // this line would have to free it as well.
    FreeIniDocument(document);
}

LRESULT CBatchDownloadWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    // Leaves the message unhandled so that later handlers and the default processing still see it.
    handled = FALSE;
    m_mapFolderLongestName.clear();
    m_msgFilter.Reset();
    m_vecExistingDownloading.clear();
    m_vecExistingFinished.clear();
    m_mapNewTasks.clear();
    m_vecNewTaskIds.clear();
    // The rows are emptied while the list window still exists, because OnDeleteItem releases their
    // tasks in answer to the notifications. The window goes next and the object last.
    if (m_pReport && m_pReport->m_hWnd) {
        m_pReport->Model().DeleteAllItems();  // each row's task goes with its RPTN_DELETEITEM
        m_pReport->DestroyWindow();
    }
    m_pReport.reset();
    m_setChannelIds.clear();
    // The longest name belongs to this dialog's rows: the next dialog would otherwise answer
    // it for a collection it never showed.
    m_bstrLongestName.Empty();
    // The listener lets go before the list it was registered on is destroyed.
    m_listListener.Reset();
    // The drop-down may never have been opened, in which case the object has no window to destroy.
    if (m_pDefinitionList && m_pDefinitionList->m_hWnd) m_pDefinitionList->DestroyWindow();
    m_pDefinitionList.reset();
    m_nComboRow = -1;
    for (CxImage& image : m_images) image.Clear();
    m_sizeCheck = m_sizeCombo = m_sizeArrow = m_sizeSeparator = SIZE{0, 0};
    // "batDownload;1" is the host dialog's registration: it stays the host's to remove.
    return 0;
}

LRESULT CBatchDownloadWnd::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) noexcept {
    handled = FALSE;
    if (CReportCtrl3* report = GetReport()) {
        // The list takes the whole client area, whose width and height arrive in the two halves of
        // lParam.
        report->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        report->InvalidateRect(nullptr, FALSE);
    }
    return 0;
}

LRESULT CBatchDownloadWnd::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    platform::PaintScope paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    RECT client;
    GetClientRect(&client);
    // The white shows only where the list does not cover the dialog, for instance when the list
    // could not be created.
    FillRect(paint.dc(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return 0;
}

void CBatchDownloadWnd::CallSettings(const wchar_t* member, VARIANT* result) noexcept {
    CComPtr<IHostServiceManager> services;
    // Attach takes over the returned reference without adding one, and the smart pointer releases
    // it at the end.
    services.Attach(GetServiceManager());
    CComPtr<IUnknown> object;
    // Failure is silent: result stays as the caller set it, and the caller is told nothing.
    if (!services || FAILED(services->GetRegisteredObject(kBatchSettingsContract, 0, &object)) || !object) return;
    CComQIPtr<IDispatch> settings(object);
    if (settings) InvokeScriptMember(settings, member, DISPATCH_METHOD, nullptr, 0, result);
}

// --- The list's notifications ----------------------------------------------------------------

RECT CBatchDownloadWnd::CheckBoxIn(const RECT& area) const noexcept {
    // One frame's size, starting at the origin, is moved to the centre of the area. If it cannot
    // be placed the box becomes empty, so DrawCheckBox skips it and the hit test matches no point.
    RECT box{0, 0, m_sizeCheck.cx, m_sizeCheck.cy};
    if (!AlignRectInside(&area, &box, kAlignHCenter | kAlignVCenter)) SetRectEmpty(&box);
    return box;
}

RECT CBatchDownloadWnd::ComboBoxIn(const RECT& cell) const noexcept {
    // Only vertical centring is asked for, so the indent alone sets the left edge: a cell starting
    // at x = 375 gives an area starting at 389. Painting, hit testing and ShowDefinitionList share
    // this result, which keeps them on the same box.
    const RECT area{cell.left + kComboIndent, cell.top, cell.right, cell.bottom};
    RECT box{0, 0, m_sizeCombo.cx, m_sizeCombo.cy};
    if (!AlignRectInside(&area, &box, kAlignVCenter)) SetRectEmpty(&box);
    return box;
}

LRESULT CBatchDownloadWnd::OnClick(int, NMHDR* header, BOOL&) noexcept {
    const auto* click = reinterpret_cast<const NMREPORT*>(header);
    CReportCtrl3* report = GetReport();
    if (!report || click->row < 0) return 0;
    // The state is -1 for a row that cannot be downloaded, 0 for unticked and 1 for ticked.
    const int check = report->Model().GetItemCheck(click->row, 0);
    // A click on a combo with a single definition matches neither branch: nothing opens, the tick
    // stays, and only the count is sent.
    if (click->part == kBatchComboPart && !HasSingleDefinition(RowDefinitionsOf(click->row))) {
        if (check == -1) return 0;
        // Scrolling comes before the cell is measured, since it can move the row. It also has to
        // precede the drop-down, because OnScroll hides an open one.
        report->Model().EnsureVisible(click->row, TRUE);
        RECT cell{};
        report->Model().GetItemRect(click->row, click->subitem, &cell, 0);
        // This row is what OnDefinitionChosen later applies the choice to, and what
        // DrawDefinitionCombo paints as pulled.
        m_nComboRow = click->row;
        ShowDefinitionList(click->row, cell);
    } else if (click->part != kBatchComboPart) {
        if (check == -1) return 0;
        report->Model().SetItemCheck(click->row, 0, check == 1 ? 0 : 1);
        report->Model().RedrawItems(click->row, click->row);
        // The tick shows before the host hears of it and before the rest of the mouse
        // handling, either of which may keep the thread from painting for a while.
        report->UpdateWindow();
        InvalidateRect(nullptr, FALSE);
        // The host call can run code that closes the dialog. If it did, no member may be touched
        // any more, so the handler leaves without sending the count.
        AliveGuard alive(*this);
        CComVariant ignored;
        CallSettings(L"ChangeSelectState", &ignored);
        if (!alive) return 0;
    }
    FireCheckedCount();
    return 0;
}

LRESULT CBatchDownloadWnd::OnPrePaintRow(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORTDRAW*>(header);
    CGfxCanvas* canvas = record->rowBk.canvas;
    if (!canvas) return 1;
    const RECT row{record->rowBk.left, record->rowBk.top, record->rowBk.right, record->rowBk.bottom};
    const RectF fill = ToRectF(row);
    // The fill comes first because the separator is drawn over its lower edge.
    CanvasFillRect(canvas->Handle(), &fill, &kRowFill, 1);
    if (m_images[kImgSeparator].IsValid()) {
        // The line is stretched between the insets and sits on the bottom edge: a row from 0 to
        // 495 ending at y = 40, with a separator 2 high, gives x 5 to 490 and y 38 to 40.
        const RECT line{row.left + kSeparatorInset, row.bottom - m_sizeSeparator.cy, row.right - kSeparatorInset, row.bottom};
        const RECT source{0, 0, m_sizeSeparator.cx, m_sizeSeparator.cy};
        CanvasDrawImage(canvas->Handle(), m_images[kImgSeparator].GetImage(), &line, &source, kDrawImageStretch);
    }
    return 1;
}

void CBatchDownloadWnd::DrawCheckBox(CGfxCanvas* canvas, int row, int check, const RECT& area) noexcept {
    RECT box = CheckBoxIn(area);
    if (IsRectEmpty(&box)) return;
    // The disabled picture is not a strip like the other one, so it is drawn from frame 0 and does
    // not react to the pointer.
    CxImage& image = m_images[check == -1 ? kImgDisable : kImgVolumeCheck];
    int frame = 0;
    if (check != -1) {
        frame = check > 0 ? kCheckedFrame : 0;
        if (m_pReport->IsCursorOnPart(row, kBatchCheckPart, area)) frame += kHotFrame;
    }
    // For a ticked box under the pointer and frames 16 high, frame 3 gives a source from y = 48 to
    // 64.
    RECT source{0, frame * m_sizeCheck.cy, m_sizeCheck.cx, (frame + 1) * m_sizeCheck.cy};
    CanvasDrawImagePart(canvas->Handle(), &image, &box, &source);
}

void CBatchDownloadWnd::DrawDefinitionCombo(CGfxCanvas* canvas, int row, int check, ITask* task) noexcept {
    RECT cell{};
    // The rectangle of column 1 is fetched here because the draw request being answered is for
    // column 0.
    if (!m_pReport->Model().GetItemRect(row, 1, &cell, 0)) return;
    const bool single = HasSingleDefinition(RowDefinitionsOf(row));
    RECT box = ComboBoxIn(cell);
    BatchImage image = kImgComboNormal;
    // The order of the cases matters. An open row is kept out of the tracking look so that it
    // stays pulled under the pointer, and a single definition is shown disabled even if the row is
    // the open one.
    if (check != -1 && !single && row != m_nComboRow && m_pReport->IsCursorOnPart(row, kBatchComboPart, box)) {
        image = kImgComboTrack;
    } else if (single) {
        image = kImgComboDis;
    } else if (row == m_nComboRow) {
        image = kImgComboPull;
    } else if (check == -1) {
        image = kImgComboDis;
    }
    if (IsRectEmpty(&box)) return;
    const RECT source{0, 0, m_sizeCombo.cx, m_sizeCombo.cy};
    CanvasDrawImage(canvas->Handle(), m_images[image].GetImage(), &box, &source, kDrawImageStretch);
    // The disabled look has no arrow, as there is nothing to open.
    if (image != kImgComboDis) {
        RECT arrow{box.left, box.top, box.right - 5, box.bottom};
        CanvasDrawImageAligned(canvas->Handle(), &m_images[kImgComboArrow], &arrow, kAlignRight | kAlignVCenter);
    }
    const CComBSTR name = SelFtName(task);
    const RECT text{box.left + 9, box.top + 1, box.right, box.bottom};
    // A single definition is greyed even on a row that can be ticked, since there is no choice to
    // make.
    const GfxColor color = single ? kGreyText : (check == -1 ? kGreyText : kComboTextColor);
    if (name) CanvasDrawText(canvas->Handle(), name, &text, m_pReport->GetFont(), &color, kLineText, nullptr, 0);
}

LRESULT CBatchDownloadWnd::OnDrawItem(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORTDRAW*>(header);
    CGfxCanvas* canvas = record->cell.canvas;
    const RPTITEM* item = record->cell.item;
    CReportCtrl3* report = GetReport();
    // The whole row is painted when its first cell is asked for; requests for the other cell do
    // nothing.
    if (!canvas || !item || !report || item->subitem != 0) return 1;
    ITask* task = RowTask(item->row);
    if (!task) return 1;
    const int check = report->Model().GetItemCheck(item->row, 0);
    const int height = report->Model().GetItemHeight();
    const RECT cell{record->cell.left, record->cell.top, record->cell.right, record->cell.bottom};
    // The check box area is as wide as the row is high, so it is 40 pixels wide with the default
    // row height.
    DrawCheckBox(canvas, item->row, check, RECT{cell.left, cell.top, cell.left + height, cell.bottom});
    CComBSTR name;
    task->get_origName(&name);
    // The text starts 8 pixels inside the check box area: with a height of 40, at 32 pixels from
    // the cell's left edge.
    const RECT text{cell.left - 8 + height, cell.top, cell.right, cell.bottom};
    const GfxColor color = check == -1 ? kDisabledNameColor : kNameColor;
    if (name) CanvasDrawText(canvas->Handle(), name, &text, report->GetFont(), &color, kLineText, nullptr, 0);
    DrawDefinitionCombo(canvas, item->row, check, task);
    return 1;
}

LRESULT CBatchDownloadWnd::OnHitTestPart(int, NMHDR* header, BOOL&) noexcept {
    auto* hit = reinterpret_cast<RPTHITTESTINFO*>(header);
    CReportCtrl3* report = GetReport();
    RECT cell{};
    // Without a row or a rectangle the part is left as it came in, and the same holds when the
    // point lies in neither box.
    if (!report || hit->row < 0 || !report->Model().GetItemRect(hit->row, hit->subitem, &cell, 0)) return 0;
    if (hit->subitem == 0 && (hit->flags & (RPTHT_NOWHERE | RPTHT_ONCHECK))) {
        const RECT box = CheckBoxIn(RECT{cell.left, cell.top, cell.left - 15 + report->Model().GetItemHeight(), cell.bottom});
        if (PtInRect(&box, hit->pt)) {
            DebugTrace(L"[MPos]mouse on download status icon");
            hit->part = kBatchCheckPart;
        }
    } else if (hit->subitem == 1) {
        const RECT box = ComboBoxIn(cell);
        if (PtInRect(&box, hit->pt)) hit->part = kBatchComboPart;
    }
    return 0;
}

LRESULT CBatchDownloadWnd::OnDeleteItem(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    // Each row owns one reference to its task, kept in lParam, and gives it up here. Code that
    // inserts a row must hand over such a reference, and a task borrowed from the row must not be
    // used after this.
    if (record->lParam) reinterpret_cast<IUnknown*>(record->lParam)->Release();
    return 0;
}

LRESULT CBatchDownloadWnd::OnColumnClick(int, NMHDR* header, BOOL&) noexcept {
    const auto* record = reinterpret_cast<const NMREPORTCOLUMN*>(header);
    CReportCtrl3* report = GetReport();
    const int column = record->column;
    // There are only two click counters, and the index 1 - column below relies on this range.
    if (!report || column < 0 || column > 1) return 1;
    // Sorting by one column resets the other, so returning to that one begins again with its first
    // direction.
    m_mapSortClicks[1 - column] = 0;
    // The list's own comparer and context are set aside for this one sort and put back afterwards.
    const PFNRPTCOMPARE kept = report->Model().GetSortCallback();
    const LPARAM keptContext = report->Model().GetSortCallbackData();
    report->Model().SetSortCallback(column == 0 ? &CBatchDownloadWnd::CompareByName : &CBatchDownloadWnd::CompareByDefinition,
                            reinterpret_cast<LPARAM>(this));
    int& clicks = m_mapSortClicks[column];
    // The direction flag follows the count before it is raised: clicks 0, 1, 2 sort with true,
    // false, true.
    report->Model().SortItems(column, RPTI_ROOT, clicks % 2 == 0, FALSE);
    ++clicks;
    report->Model().SetSortCallback(kept, keptContext);
    return 1;
}

LRESULT CBatchDownloadWnd::OnScroll(int, NMHDR* header, BOOL&) noexcept {
    // The drop-down is a popup of its own and does not move with the rows, so it would be left
    // hanging away from its combo.
    if (reinterpret_cast<const NMREPORTSCROLL*>(header)->bar == 1) HideDefinitionList();
    return 0;
}

// The two rows' tasks for a comparer, or its answer when it cannot compare them.
bool CBatchDownloadWnd::CompareTasks(int row1, int row2, LPARAM context, ITask** a, ITask** b, int* answer) noexcept {
    // The context is the dialog pointer that OnColumnClick set together with the comparer.
    auto* self = reinterpret_cast<CBatchDownloadWnd*>(context);
    *answer = 0;
    if (!self || !self->GetReport()) return false;
    *answer = row1 < 0 ? 1 : -1;
    // A negative row goes after a real one: the answer is 1 when row1 is negative, and -1 when
    // only row2 is.
    if (row1 < 0 || row2 < 0) return false;
    *a = self->RowTask(row1);
    *b = self->RowTask(row2);
    return *a && *b;
}

int CALLBACK CBatchDownloadWnd::CompareByName(int row1, int, int row2, int, LPARAM context) {
    ITask* a = nullptr;
    ITask* b = nullptr;
    int answer = 0;
    if (!CompareTasks(row1, row2, context, &a, &b, &answer)) return answer;
    CComBSTR nameA, nameB;
    a->get_origName(&nameA);
    b->get_origName(&nameB);
    // A missing name compares as empty text and so comes before any other. The comparison is by
    // character code, without regard to language.
    return wcscmp(nameA ? static_cast<const wchar_t*>(nameA) : L"", nameB ? static_cast<const wchar_t*>(nameB) : L"");
}

int CALLBACK CBatchDownloadWnd::CompareByDefinition(int row1, int, int row2, int, LPARAM context) {
    ITask* a = nullptr;
    ITask* b = nullptr;
    int answer = 0;
    if (!CompareTasks(row1, row2, context, &a, &b, &answer)) return answer;
    // A value the task does not supply stays at -1, below the definition indexes, which start at
    // 0.
    long selA = -1, selB = -1;
    a->get_selFt(&selA);
    b->get_selFt(&selB);
    return selA > selB ? 1 : -1;
}

int CBatchDownloadWnd::OnToolHitTest(CReportCtrl3* control, void* context, int x, int y, TOOLINFOW* tool) {
    RPTHITTESTINFO hit;
    // An answer of -1 tells the control that there is no tip at this point.
    if (!HitCellForTool(control, context, x, y, tool, &hit)) return -1;
    try {
        // The row decides the text, not the cell: a row that cannot be downloaded explains itself
        // over both columns, and other rows show the name in full, which the painted text may cut
        // with an ellipsis.
        if (control->Model().GetItemCheck(hit.row, 0) == -1) return FillCellTool(control, hit, kNoDownloadTip, tool);
        return FillCellTool(control, hit, control->Model().GetItemText(hit.row, 0).c_str(), tool);
    } catch (...) {
        return -1;
    }
}

// --- The definition drop-down ----------------------------------------------------------------

void CBatchDownloadWnd::ShowDefinitionList(int row, const RECT& cell) noexcept {
    if (!m_pDefinitionList) return;
    const RECT box = ComboBoxIn(cell);
    if (IsRectEmpty(&box)) return;
    // The list hangs one pixel below the combo, and its height is counted from the combo's top. A
    // box from (389, 8) to (489, 32) gives (390, 33) to (487, 88).
    const RECT drop{box.left + 1, box.bottom + 1, box.right - 2, box.top + kDropDownHeight};
    CEnHancedList2& list = *m_pDefinitionList;
    // The window and its colours are set up once, then it is hidden and shown again for later
    // openings.
    if (!list.m_hWnd) {
        if (!list.Create(WS_POPUP, drop, m_hWnd, kBatchDefinitionListId)) return;
        list.ModifyProperty(kElpRowBackground, 0xFFFFFF);
        list.ModifyProperty(kElpFrameColor, 0xC1C1C1);
        list.ModifyProperty(kElpTextColor, 0x666666);
        int margins[4] = {1, 1, 0, 1};
        list.ModifyProperty(kElpMargins, reinterpret_cast<LONG_PTR>(margins));
        list.ShowWindow(SW_HIDE);
    }
    const CComBSTR current = SelFtName(RowTask(row));
    // Bit i stands for definition i. The value 11 has bits 3, 1 and 0, so the list shows
    // definitions 3, 1 and 0 at positions 0, 1 and 2.
    const long definitions = RowDefinitionsOf(row);
    list.DeleteAllItems();
    // Stays -1, meaning no highlighted line, when the task's current name matches none of the
    // offered ones.
    int hot = -1;
    if (definitions >= 1) {
        int position = 0;
        for (int index : kDropDownOrder) {
            if (!(definitions & (1L << index))) continue;
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_STATE;
            item.iItem = position;
            // The structure wants a writable pointer because it also serves for reading text back;
            // an insertion only reads it.
            item.pszText = const_cast<LPWSTR>(DefinitionName(index));
            // The state alternates by position and not by definition index, so the pattern stays
            // regular when definitions are skipped.
            item.state = position % 2 == 0 ? 2 : 0;
            item.stateMask = 2;
            list.SendMessageW(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            if (current && wcscmp(current, DefinitionName(index)) == 0) hot = position;
            ++position;
        }
    }
    // The size is fitted after the lines are in, and SetWindowPos below keeps it through
    // SWP_NOSIZE.
    list.AdjustSize();
    list.SetHotItem(hot);
    // The row's tip, waiting to come up under the pointer, would cover the options: the list
    // holds the mouse from now on, so the tip is told the pointer left every cell.
    if (HWND tip = m_pReport->ToolTip().Window()) {
        MSG away{m_pReport->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1), static_cast<DWORD>(GetMessageTime()), {-1, -1}};
        ::SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&away));
    }
    // A popup is placed in screen coordinates, while the rectangle is in the dialog's client
    // coordinates. The conversion is repeated at each opening, since the dialog may have moved.
    POINT corner{drop.left, drop.top};
    ClientToScreen(&corner);
    list.SetWindowPos(HWND_TOP, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CBatchDownloadWnd::OnDefinitionChosen(const wchar_t* text) noexcept {
    ITask* task = RowTask(m_nComboRow);
    if (m_nComboRow < 0 || !task || !text) return;
    // The task's name and the row's index are changed together: the combo paints the name, while
    // the index is looked up from that name among the definitions the row offers.
    task->put_selFtName(CComBSTR(text));
    SetRowSelFt(m_nComboRow, DefinitionIndexFromName(text, RowDefinitionsOf(m_nComboRow)));
    if (CReportCtrl3* report = GetReport()) report->InvalidateRect(nullptr, FALSE);
}

void CBatchDownloadWnd::HideDefinitionList() noexcept {
    CEnHancedList2* list = GetDefinitionList();
    if (list && list->IsWindowVisible()) list->ShowWindow(SW_HIDE);
}

void CBatchDownloadWnd::OnFilterKillFocus() {
    // With no open row, the combo is painted in its normal look again and a later choice has no
    // row to change.
    m_nComboRow = -1;
    HideDefinitionList();
}

void CBatchDownloadWnd::OnFilterItem(int row) {
    CEnHancedList2* list = GetDefinitionList();
    if (!list) return;
    try {
        // The row here is a line of the drop-down, not of the batch list. The batch row comes from
        // m_nComboRow.
        const std::wstring text = list->GetItemText(row).substr(0, MAX_PATH);
        // The choice is applied before the list is hidden, because it needs m_nComboRow, and
        // OnFilterKillFocus sets that to -1.
        OnDefinitionChosen(text.c_str());
    } catch (...) {
        DebugTrace(L"[DownloadHost]definition not applied: out of memory");
    }
    HideDefinitionList();
}
