/*
 * Shows a list of tasks in a report control and looks after its rows, colours, pictures and
 * sorting. OnCreate makes the control, and the skin setters pass their values on to its model.
 * InsertTask gives each row one reference to its task and enters the row in m_rowOfChannel;
 * OnDeleteItem gives both back, so a row's data is a live ITask as long as the row exists. The
 * control calls back for row backgrounds, hit tests and comparisons, and the handlers get the task
 * from the row's data.
 */
#include "downloadui/BaseTaskWnd.h"

#include <new>

#include "download/DownloadApi.h"
#include "downloadui/DownloadHost.h"
#include "downloadui/TaskComparers.h"
#include "downloadui/TaskTexts.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/Render.h"
#include "graphics/SkinXml.h"
#include "module/NaturalCompare.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"
#include "platform/GdiScope.h"
#include "ReportCtrl_download/HoverTool3.h"
#include "ReportCtrl_download/ReportCtrl3.h"

namespace {

// Row fills of every task list, 0xAARRGGBB.
constexpr GfxColor kRowFill = 0xFF444444;
constexpr GfxColor kRowHoverFill = 0xFF4F4F4F;
constexpr GfxColor kRowSelectedFill = 0xFF676767;
constexpr GfxColor kRowSelectedEdge = 0xFF878787;
constexpr GfxColor kSizeTextColor = 0xFF999999;
constexpr int kRowInset = 5;  // pixels the selection and hover fills keep from the row's ends

void FillBox(CGfxCanvas* canvas, int x, int y, int width, int height, GfxColor color) noexcept {
    const RectF box = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
    CanvasFillRect(canvas->Handle(), &box, &color, 1);
}

void Line(CGfxCanvas* canvas, int x1, int y1, int x2, int y2, GfxColor color) noexcept {
    GfxDrawLine(canvas->Handle(), static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                static_cast<float>(y2), &color, 1.0f);
}

// Rounds in favour of this half: a height of 41 loses 20 and keeps 21.
RECT UpperHalf(RECT r) noexcept {
    r.bottom -= (r.bottom - r.top) / 2;
    return r;
}

}  // namespace

CBaseTaskWnd::CBaseTaskWnd() = default;

CBaseTaskWnd::~CBaseTaskWnd() = default;

std::wstring CBaseTaskWnd::GetName() const { return L"You should override it."; }

void CBaseTaskWnd::LoadXml(const TiXmlElement* element) {
    LoadAttributes(element);
    LoadSkin(element);
}

void CBaseTaskWnd::LoadSkin(const TiXmlElement* element) {
    LoadHeaderSkin(element, "dtHeader");
    LoadHoverTool(element, "hoverTool");
    if (CReportHeaderCtrl3* header = m_report ? m_report->GetHeaderCtrl() : nullptr) header->SetProperty(15, 0);
}

// Stores names only. The pictures change at the next LoadImages, so the names have to be set
// before it runs.
void CBaseTaskWnd::SetImageNames(const DownloadSkinImages& images) {
    m_strDownloadingImage = images.downloading;
    m_strPauseImage = images.paused;
    m_strWaitImage = images.waiting;
    m_strFailImage = images.failed;
    m_strSeparatorImage = images.separator;
    m_strPlayImage = images.play;
}

// The high byte is dropped before the conversion: 0xFF3366CC goes in as 0x003366CC.
GfxColor CBaseTaskWnd::ToArgb(DWORD skinColor) noexcept {
    GfxColor argb = 0;
    ColorRefToArgb(&argb, skinColor & 0x00FFFFFF);
    return argb;
}

// A field the skin does not give leaves the present value alone, so a partial skin changes only
// what it names.
void CBaseTaskWnd::ApplySkin(const DownloadListSkin& skin) {
    if (skin.font) SetFont(skin.font->face, skin.font->size, skin.font->color);
    if (skin.pausedColor) SetPausedColor(*skin.pausedColor);
    if (skin.parsingColor) SetParsingColor(*skin.parsingColor);
    if (skin.downloadingColor) SetDownloadingColor(*skin.downloadingColor);
    if (skin.failedColor) SetFailedColor(*skin.failedColor);
    if (skin.finishedColor) SetFinishedColor(*skin.finishedColor);
    if (skin.tipColor) SetTipColor(*skin.tipColor);
    if (skin.itemSpaceColor) SetItemSpaceColor(*skin.itemSpaceColor);
    if (skin.backgroundColor) SetBackgroundColor(*skin.backgroundColor);
    if (skin.itemBkColor) SetItemBkColor(*skin.itemBkColor);
    if (skin.hoverBkColor) SetHoverBkColor(*skin.hoverBkColor);
    if (skin.itemMargin) SetItemMargin(*skin.itemMargin);
    if (skin.textMargin) SetTextMargin(*skin.textMargin);
    if (skin.itemHeight) SetItemHeight(*skin.itemHeight);
    if (skin.itemSpace) SetItemSpace(*skin.itemSpace);
    if (skin.titleHeight) SetTitleHeight(*skin.titleHeight);
    if (skin.slider) SetSliderSelect(true, skin.slider->fill, skin.slider->edge, skin.slider->alpha);
}

void CBaseTaskWnd::SetFont(const std::wstring& face, int size, DWORD) {
    if (m_report) m_report->SetFont(face.c_str(), size);
}

// DownloadListSkin sets no colour for waiting tasks; they follow the paused one.
void CBaseTaskWnd::SetPausedColor(DWORD color) noexcept { m_clrPaused = m_clrWaiting = ToArgb(color); }

// Kept in two forms: ARGB in the member, and the skin's value without its high byte in the
// control's model.
void CBaseTaskWnd::SetTipColor(DWORD color) noexcept {
    m_clrTip = ToArgb(color);
    if (m_report) m_report->Model().SetProperty(21, color & 0x00FFFFFF);
}

void CBaseTaskWnd::SetItemSpaceColor(DWORD color) noexcept {
    if (m_report) m_report->Model().SetProperty(RPTP_ITEMSPACECOLOR, color & 0x00FFFFFF);
}

void CBaseTaskWnd::SetBackgroundColor(DWORD color) noexcept {
    if (m_report) m_report->Model().SetProperty(RPTP_BKCOLOR, color & 0x00FFFFFF);
}

void CBaseTaskWnd::SetItemBkColor(DWORD color) noexcept {
    if (m_report) m_report->Model().SetProperty(RPTP_ITEMBKCOLOR, color & 0x00FFFFFF);
}

void CBaseTaskWnd::SetHoverBkColor(DWORD color) noexcept {
    if (m_report) m_report->Model().SetProperty(RPTP_HOVERBKCOLOR, color & 0x00FFFFFF);
}

// The property value is the address of the RECT, not its content, so margin must stay valid at
// least until the call returns.
void CBaseTaskWnd::SetItemMargin(const RECT& margin) noexcept {
    if (m_report) m_report->Model().SetProperty(RPTP_ITEMMARGIN, reinterpret_cast<LONG_PTR>(&margin));
}

// The copy is needed even without a control: SplitCellRect and OnHitTestPart read its right field
// as a vertical distance in pixels.
void CBaseTaskWnd::SetTextMargin(const RECT& margin) noexcept {
    m_rcTextMargin = margin;
    if (m_report) m_report->Model().SetProperty(RPTP_TEXTMARGIN, reinterpret_cast<LONG_PTR>(&margin));
}

void CBaseTaskWnd::SetItemHeight(int height) noexcept {
    if (m_report) m_report->Model().SetItemHeight(height);
}

void CBaseTaskWnd::SetItemSpace(int space) noexcept {
    if (m_report) m_report->Model().SetProperty(RPTP_ITEMSPACE, space);
}

void CBaseTaskWnd::SetSliderSelect(bool on, DWORD fill, DWORD edge, BYTE alpha) noexcept {
    if (!m_report) return;
    m_report->Model().SetProperty(RPTP_SLIDERSELECT, on ? 1 : 0);
    m_report->Model().SetProperty(RPTP_SLIDERBKCOLOR, fill & 0x00FFFFFF);
    m_report->Model().SetProperty(RPTP_SLIDEREDGECOLOR, edge & 0x00FFFFFF);
    m_report->Model().SetProperty(RPTP_SLIDERALPHA, alpha);
}

// Taking the host away with null keeps the skin version read last.
void CBaseTaskWnd::SetHost(CDownloadHost* host) noexcept {
    m_pHost = host;
    if (host) m_nSkinVersion = host->GetSkinVersion();
}

// Returns 0 even when the control could not be made, so the window lives on without a list.
// m_report may then be null, or be set but have no window, which is why other methods test
// m_report and some also its m_hWnd.
LRESULT CBaseTaskWnd::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&) {
    m_report.reset(new (std::nothrow) CReportCtrl3());
    if (!m_report || !CreateList(*m_report, GetListCtrlId())) {
        DebugTrace(L"[DownloadHost]task list %d: its report control was not made", static_cast<int>(GetListType()));
        return 0;
    }
    // Runs before LoadImages, so image names that a subclass sets in it are the ones loaded.
    OnListCreated(reinterpret_cast<LPCREATESTRUCT>(lParam));
    LoadImages();
    return 0;
}

LRESULT CBaseTaskWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    for (CxImage* image : {&m_imgDownloading, &m_imgPause, &m_imgWait, &m_imgFail, &m_imgSeparator, &m_imgPlay})
        image->Clear();
    // The control's own WM_DESTROY deletes its rows; each deletion comes back here and
    // releases its task.
    if (m_report && m_report->m_hWnd) m_report->DestroyWindow();
    return 0;
}

void CBaseTaskWnd::OnSize(UINT, CSize client) noexcept {
    if (m_report && m_report->m_hWnd) m_report->MoveWindow(0, 0, client.cx, client.cy, TRUE);
}

LRESULT CBaseTaskWnd::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept {
    // A caller that passes its own DC gets the default processing.
    if (wParam) {
        handled = FALSE;
        return 0;
    }
    // Nothing is drawn, but the paint still has to be opened and closed: Windows keeps sending
    // WM_PAINT while the update region is not validated.
    platform::PaintScope paint(m_hWnd, nullptr);  // the control covers the whole client area
    return 0;
}

// A picture that did not load is skipped, so a missing skin file leaves a gap and no error.
void CBaseTaskWnd::StretchImage(CGfxCanvas* canvas, const CxImage& image, const RECT& dest) noexcept {
    if (!image.IsValid()) return;
    const RECT whole = {0, 0, image.GetWidth(), image.GetHeight()};
    CanvasDrawImage(canvas->Handle(), image.GetImage(), &dest, &whole, kDrawImageStretch);
}

bool CBaseTaskWnd::ReloadImage(CxImage& image, const std::wstring& name) noexcept {
    image.Clear();
    if (image.Load(name.c_str(), kImageTypePng)) return true;
    // Drops whatever a failed load left behind, so the image counts as having no picture.
    image.Clear();
    return false;
}

void CBaseTaskWnd::LoadImages() {
    for (auto [image, name] : {std::pair<CxImage*, const std::wstring*>{&m_imgDownloading, &m_strDownloadingImage},
                               {&m_imgPause, &m_strPauseImage}, {&m_imgWait, &m_strWaitImage},
                               {&m_imgFail, &m_strFailImage}}) {
        ReloadImage(*image, *name);
        // The downloading picture comes first in the list, so its size is known from the first
        // pass on. It stands for all four status icons, and the other three are not measured.
        m_sizeStatusIcon = SIZE{m_imgDownloading.GetWidth(), m_imgDownloading.GetHeight()};
    }
    // The model gets the address of the member, which lives as long as this object. The size must
    // be filled in before this call.
    if (m_report) m_report->Model().SetProperty(34, reinterpret_cast<LONG_PTR>(&m_sizeStatusIcon));
    ReloadImage(m_imgSeparator, m_strSeparatorImage);
    m_sizeSeparator = SIZE{m_imgSeparator.GetWidth(), m_imgSeparator.GetHeight()};
    ReloadImage(m_imgPlay, m_strPlayImage);
    // The play picture is measured as four equal parts stacked on one another: 20 by 80 pixels
    // gives an icon of 20 by 20.
    m_sizePlayIcon = SIZE{m_imgPlay.GetWidth(), m_imgPlay.GetHeight() / 4};
    if (m_report) {
        m_report->Model().SetProperty(35, reinterpret_cast<LONG_PTR>(&m_sizePlayIcon));
        m_report->SetSkinPath(L"download\\");
    }
    if (m_hWnd) CWindow::Invalidate(FALSE);
}

// Reads the hover card's look from the named child element. It needs the control and a hover tool;
// without either, nothing is read. Attributes the element lacks leave their properties unchanged.
void CBaseTaskWnd::LoadHoverTool(const TiXmlElement* element, const char* name) noexcept {
    const TiXmlElement* tool = element ? element->FirstChildElement(name) : nullptr;
    if (!tool || !m_report || !m_report->CreateHoverTool()) return;
    DWORD color = 0;
    if (tool->Attribute("width")) m_report->Model().SetProperty(60, SkinAttributeInt(tool, "width", 0));
    const struct {
        const char* attribute;
        int property;
    } colors[] = {{"backgroundColor", 61}, {"edgeColor", 62}, {"titleColor", 63}, {"textColor", 64}};
    for (const auto& c : colors) {
        if (SkinAttributeColor(tool, c.attribute, &color)) m_report->Model().SetProperty(c.property, color & 0x00FFFFFF);
    }
    RECT margin;
    if (const char* text = tool->Attribute("textMargin")) {
        // Text that does not parse as a rectangle leaves the old margin. The RECT is a local,
        // passed by address like the other margins.
        if (ParseRect(text, &margin)) m_report->Model().SetProperty(66, reinterpret_cast<LONG_PTR>(&margin));
    }
    if (tool->Attribute("moveSpace")) m_report->Model().SetProperty(67, SkinAttributeInt(tool, "moveSpace", 0));
    try {
        std::wstring face;
        // Face and size count only together; with one of them missing the card keeps its font.
        if (SkinAttributeText(tool, "textFontFace", &face) && tool->Attribute("textFontSize")) {
            if (CHoverTool3* hover = m_report->GetHoverTool())
                hover->SetFont(face.c_str(), static_cast<float>(SkinAttributeInt(tool, "textFontSize", 12)), 0);
        }
        for (const TiXmlElement* item = tool->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
            std::wstring title;
            SkinAttributeText(item, "value", &title);
            // Rows are added in the skin's order, which gives them the indexes that SetHoverRow
            // uses. Any multiLines above 0 becomes the flag 1.
            m_report->AddHoverToolRow(title.c_str(), L"", SkinAttributeInt(item, "multiLines", 0) > 0 ? 1 : 0);
        }
    } catch (...) {
        DebugTrace(L"[DownloadHost]hover card rows not read: out of memory");
    }
}

// Styles the list header from the named child element and, on the first load only, makes the
// columns. The styling must come first, because the method returns early once columns exist.
void CBaseTaskWnd::LoadHeaderSkin(const TiXmlElement* node, const char* name) {
    const TiXmlElement* header = node ? node->FirstChildElement(name) : nullptr;
    if (!header || !m_report) return;
    DWORD color = 0;
    if (header->Attribute("height")) m_report->Model().SetProperty(RPTP_HEADERHEIGHT, SkinAttributeInt(header, "height", 0));
    try {
        std::wstring face;
        // All three font attributes must be there: a header with a face and size but no colour
        // keeps its present font and colour.
        if (SkinAttributeText(header, "textFontFace", &face) && header->Attribute("textFontSize") &&
            SkinAttributeColor(header, "textFontColor", &color)) {
            if (CReportHeaderCtrl3* control = m_report->GetHeaderCtrl())
                control->SetFont(face.c_str(), static_cast<float>(SkinAttributeInt(header, "textFontSize", 12)),
                                 SkinAttributeInt(header, "bold", 0) == 1 ? kGfxFontBold : 0);
            m_report->Model().SetProperty(41, color & 0x00FFFFFF);
        }
        if (SkinAttributeColor(header, "hoverTextColor", &color)) m_report->Model().SetProperty(40, color & 0x00FFFFFF);
        // Stays true when the attribute is missing, and then the model's properties 36 and 38 are
        // not touched: stretchLine is read only beside autosize.
        bool autosize = true;
        if (header->Attribute("autosize")) {
            autosize = SkinAttributeInt(header, "autosize", 0) > 0;
            m_report->Model().SetProperty(36, autosize ? 1 : 0);
            m_report->Model().SetProperty(38, SkinAttributeInt(header, "stretchLine", 0));
        }
        if (header->Attribute("headerSpace")) m_report->Model().SetProperty(37, SkinAttributeInt(header, "headerSpace", 0) > 0);
        if (header->Attribute("taskNumAlignColumn"))
            m_report->Model().SetProperty(39, SkinAttributeInt(header, "taskNumAlignColumn", 0));
        // A skin change only restyles the header: the columns stay as the first load made them.
        if (m_report->Model().GetShownColumnCount() > 0) return;
        int index = 0;
        for (const TiXmlElement* h = header->FirstChildElement("header"); h; h = h->NextSiblingElement("header")) {
            std::wstring title;
            // An element without a title or width is passed over and uses up no index: of three
            // elements with the second one incomplete, the first and third become columns 0 and 1.
            if (!SkinAttributeText(h, "value", &title) || !h->Attribute("width")) continue;
            RPTCOLUMN column;
            column.flags = RPTCF_TEXT | HDF_CENTER | (autosize ? 0 : RPTCF_FIXEDWIDTH);
            if (SkinAttributeIs(h, "sortAble", "true")) column.flags |= RPTCF_CLICKABLE;
            column.width = SkinAttributeInt(h, "width", 0);
            column.minWidth = SkinAttributeInt(h, "minWidth", 0);
            column.maxWidth = SkinAttributeInt(h, "maxWidth", 0);
            // Points into title, which ends with this pass of the loop, so the column has to be
            // inserted before then.
            column.text = title.c_str();
            m_report->InsertColumn(index, &column);
            // The shown position equals the index, so the columns stand in the skin's order.
            m_report->ShowColumn(index, index);
            ++index;
        }
    } catch (...) {
        DebugTrace(L"[DownloadHost]list header not read: out of memory");
    }
}

// Reads the column's definition, changes the title and writes it back, so width, limits and the
// other flags survive. A column the model does not have is left alone.
void CBaseTaskWnd::SetColumnTitle(int column, const wchar_t* title) noexcept {
    RPTCOLUMN definition;
    if (!m_report || !m_report->Model().GetColumn(&definition, column)) return;
    definition.text = title;
    definition.flags |= RPTCF_TEXT;
    m_report->SetColumn(column, &definition);
}

// With three rows the label "A" gives "A: 3个". Label, count and ending have to fit into 63
// characters.
std::wstring CBaseTaskWnd::CountedName(const wchar_t* label) const {
    wchar_t text[64];
    swprintf(text, 64, L"%ls: %d个", label, GetItemCount());
    return text;
}

// Made with an empty rectangle; OnSize gives the control its real size.
bool CBaseTaskWnd::CreateReport(CReportCtrl3& ctrl, UINT listKind, UINT id) noexcept {
    const RECT empty = {0, 0, 0, 0};
    return ctrl.Create(0x5600A010, listKind, &empty, m_hWnd, id) != FALSE;
}

// To be called with the column just clicked: that one keeps its count, and the rest of columns 0
// to 4 start again from 0.
void CBaseTaskWnd::ResetSortClicks(int column) noexcept {
    // Counters count from 1 after a click: (c - 1) % 4 of 2 or 3 means the second key is shown.
    if (column != 1 && (m_mapSortClicks[1] - 1) % 4 >= 2) SetColumnTitle(1, L"视频名称");
    for (int c = 0; c <= 4; ++c) {
        if (c != column) m_mapSortClicks[c] = 0;
    }
}

// Column 1 goes through four clicks, and clicks is the count before the present one is added.
// Counts 0 and 1 sort by name, 2 and 3 by size, and 4 is back at the name. The title changes only
// at 0 and 2, where the key changes.
PFNRPTCOMPARE CBaseTaskWnd::NameOrSizeCompare(int clicks) noexcept {
    if (clicks % 4 == 0) SetColumnTitle(1, L"视频名称");
    if (clicks % 4 == 2) SetColumnTitle(1, L"大小");
    return clicks % 4 < 2 ? CompareByName : CompareBySize;
}

// Sorts once by the given comparer and leaves the control's own sort callback as it was before. A
// null compare sorts nothing but still counts the click.
void CBaseTaskWnd::SortColumn(int column, PFNRPTCOMPARE compare) noexcept {
    if (!m_report) return;
    const PFNRPTCOMPARE savedCompare = m_report->Model().GetSortCallback();
    const LPARAM savedContext = m_report->Model().GetSortCallbackData();
    if (compare) {
        // CompareRows casts this context back to the list, so it must be a CBaseTaskWnd pointer.
        m_report->Model().SetSortCallback(compare, reinterpret_cast<LPARAM>(this));
        // An even count passes 1 and an odd one 0, so each further click on the column turns the
        // order round. With NameOrSizeCompare, counts 0 to 3 give name 1, name 0, size 1, size 0.
        m_report->Model().SortItems(column, RPTI_ROOT, m_mapSortClicks[column] % 2 == 0 ? 1 : 0, 0);
    }
    // Counted after the sort, because the direction above depends on the old value.
    ++m_mapSortClicks[column];
    m_report->Model().SetSortCallback(savedCompare, savedContext);
}

// Fills one row of the hover card; an index the card does not have changes nothing.
void CBaseTaskWnd::SetHoverRow(CHoverTool3* tool, int index, const std::wstring& text) {
    HoverToolRow* row = nullptr;
    if (!tool || FAILED(tool->GetRow(index, &row)) || !row) return;
    if (row->wrap) tool->SetRowText(index, text.c_str());
    else row->text = text;
}

// Puts task in as a new top row under parent and returns its handle, or null when nothing was
// inserted. The control may be another one than m_report, but only rows of m_report go into the
// channel index.
HRPTITEM CBaseTaskWnd::InsertTask(CReportCtrl3& ctrl, ITask* task, HRPTITEM parent) noexcept {
    if (!parent || !task) return nullptr;
    CComBSTR origName, userName;
    long channelId = 0;
    task->get_origName(&origName);
    task->get_userName(&userName);
    task->get_channelId(&channelId);
    if (origName) {
        CComBSTR key;
        // The key is made from the original name, while the row's text is the user's name. A task
        // without an original name keeps the key it has.
        if (MakeNameSortKey(origName, &key) && key) task->put_QuanPin(key);
    }
    // The id becomes the row's key, by which RowOfChannel finds it, and RemoveTaskRow ignores ids
    // below 1 too.
    if (channelId < 1) {
        DebugTrace(L"[DownloadHost]InsertTask::channelId = %d, return immediately", static_cast<int>(channelId));
        return nullptr;
    }
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_ROWHEIGHT | RPTIF_STATE | RPTIF_PARAM | RPTIF_KEY;
    item.text = userName ? userName.m_str : const_cast<LPWSTR>(L"");
    item.state = RPTIS_OWNERDRAW;
    // A bare pointer: the reference that keeps it alive is added below, once the row exists.
    item.lParam = reinterpret_cast<LPARAM>(task);
    item.key = static_cast<UINT>(channelId);
    item.rowHeight = 0;
    // The new row goes before its siblings; LoadTasks counts on this.
    const HRPTITEM handle = ctrl.Model().InsertItem(&item, parent, RPTI_FIRST, -1);
    // Only after a successful insert, since without a row there would be no deletion to release
    // the reference.
    if (handle) task->AddRef();  // the row's reference, released when the control deletes the row
    if (handle && &ctrl == m_report.get()) {
        try {
            m_rowOfChannel[channelId] = ChannelRow{handle, task};
        } catch (const std::bad_alloc&) {
            m_rowOfChannel.erase(channelId);  // RowOfChannel then searches the rows for it
        }
    }
    if (m_hWnd) CWindow::Invalidate(FALSE);
    return handle;
}

HRPTITEM CBaseTaskWnd::InsertTask(ITask* task) noexcept { return m_report ? InsertTask(*m_report, task, RPTI_ROOT) : nullptr; }

// Adds the folder's tasks to the rows already there; it removes none. Items that cannot be read
// are skipped.
void CBaseTaskWnd::LoadTasks(ITaskFolder* folder) noexcept {
    long length = 0;
    if (!folder || !m_report || FAILED(folder->get_length(&length))) return;
    // Must be matched by EndUpdate below, so nothing between the two may return.
    m_report->Model().BeginUpdate();
    // Every row goes first, so the rows end in the folder's order.
    for (long i = length - 1; i >= 0; --i) {
        CComPtr<ITask> task;
        if (SUCCEEDED(folder->get_item(i, &task)) && task) InsertTask(*m_report, task, RPTI_ROOT);
    }
    m_report->Model().EndUpdate(0);
}

// Finds the row by channel id and deletes it. The release of the task and the removal from the
// index happen in OnDeleteItem, which the deletion calls, so neither may be repeated here.
void CBaseTaskWnd::RemoveTaskRow(ITask* task) noexcept {
    long channelId = 0;
    if (task && m_report && SUCCEEDED(task->get_channelId(&channelId)) && channelId > 0) {
        const int row = RowOfChannel(channelId);
        if (HRPTITEM item = row >= 0 ? m_report->Model().GetItemHandle(row) : nullptr) m_report->Model().DeleteItem(item, FALSE);
    }
    if (m_hWnd) CWindow::Invalidate(FALSE);
}

// Looks the channel up in m_rowOfChannel and searches the control only when the index cannot
// answer. Returns the row's present number, which sorting, inserting and deleting can change, so
// it should not be kept.
int CBaseTaskWnd::RowOfChannel(long channelId) noexcept {
    if (!m_report) return RPT_NOROW;
    const auto it = m_rowOfChannel.find(channelId);
    if (it != m_rowOfChannel.end()) {
        const int row = m_report->Model().GetItemIndex(it->second.item);
        // The handle alone is not trusted: the row it leads to must still carry the same task. A
        // stale entry is dropped and the search below decides.
        if (row >= 0 && m_report->Model().GetItemData(row) == reinterpret_cast<LPARAM>(it->second.task)) return row;
        m_rowOfChannel.erase(it);
    } else if (m_rowOfChannel.size() == static_cast<size_t>(m_report->Model().GetItemCount())) {
        return RPT_NOROW;  // every row is known: the channel has none
    }
    // A row the index lost (no memory when it was made): searched for once.
    const int row = m_report->Model().FindIndexByKey(static_cast<UINT>(channelId));
    // A key that no row has is not remembered, so the next call asks again.
    if (row < 0) return RPT_NOROW;
    try {
        m_rowOfChannel[channelId] = ChannelRow{m_report->Model().GetItemHandle(row),
                                               reinterpret_cast<ITask*>(m_report->Model().GetItemData(row))};
    } catch (const std::bad_alloc&) {
    }
    // The row is right even when there was no memory to store it; a later call then searches
    // again.
    return row;
}

// Called by the control for each row it deletes. It gives back the reference InsertTask took.
LRESULT CBaseTaskWnd::OnDeleteItem(int, NMHDR* header, BOOL&) noexcept {
    auto* record = reinterpret_cast<NMREPORT*>(header);
    if (auto* task = reinterpret_cast<ITask*>(record->lParam)) {
        long channelId = 0;
        // Read before Release, which may destroy the task.
        task->get_channelId(&channelId);
        const auto it = m_rowOfChannel.find(channelId);
        // Another row may have been entered for the same channel since, so the entry goes only
        // when it names this very task.
        if (it != m_rowOfChannel.end() && it->second.task == task) m_rowOfChannel.erase(it);
        task->Release();
    }
    return 0;
}

int CBaseTaskWnd::GetItemCount() const noexcept { return m_report ? m_report->Model().GetItemCount() : 0; }

void CBaseTaskWnd::SelectAll() noexcept {
    if (m_report) m_report->Model().SelectAll();
}

// Returns a reference of its own, so the caller's task outlives the row. A negative row, or a row
// without data, gives null.
CComPtr<ITask> CBaseTaskWnd::TaskOfRow(int row) noexcept {
    CComPtr<ITask> task;
    if (!m_report || row < 0) return task;
    if (auto* data = reinterpret_cast<IUnknown*>(m_report->Model().GetItemData(row)))
        data->QueryInterface(__uuidof(ITask), reinterpret_cast<void**>(&task));
    return task;
}

// The caller gets a reference it must release, or null when nothing is selected; the negative row
// number is caught in TaskOfRow.
void CBaseTaskWnd::GetSelectedTask(ITask** out) noexcept {
    *out = nullptr;
    if (!m_report) return;
    CComPtr<ITask> task = TaskOfRow(m_report->Model().GetFirstSelectedItem());
    *out = task.Detach();
}

// True only with a non-null *out, which the caller must then release.
bool CBaseTaskWnd::GetSelectedTaskDispatch(IDispatch** out) noexcept {
    *out = nullptr;
    CComPtr<ITask> task;
    GetSelectedTask(&task);
    return task && SUCCEEDED(task->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out))) && *out;
}

// Walks from the root's first child along its siblings, so rows nested under other rows are not
// counted.
bool CBaseTaskWnd::CountTaskSteps(CReportCtrl3& ctrl, TaskCountInfo* counts) noexcept {
    for (HRPTITEM item = ctrl.Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); item; item = ctrl.Model().GetNextItem(item, RPTGN_NEXT)) {
        // A task without the IDownloadingTask interface, or one whose state cannot be read, is
        // passed over and adds to no count.
        CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(ctrl.Model().GetItemData(ctrl.Model().GetItemIndex(item))));
        long step = 0;
        if (task && SUCCEEDED(task->get_curState(&step))) counts->Count(step);
    }
    return true;
}

// The counts start from zero on each call. Without a control they stay zero and are still marked
// valid.
void CBaseTaskWnd::GetAllCounts(TaskCountInfo* out) noexcept {
    *out = TaskCountInfo();
    if (m_report) CountTaskSteps(*m_report, out);
    out->valid = 1;
}

// Works like GetAllCounts, but follows the selection from row to row.
void CBaseTaskWnd::GetSelectedCounts(TaskCountInfo* out) noexcept {
    *out = TaskCountInfo();
    for (int row = m_report ? m_report->Model().GetFirstSelectedItem() : RPT_NOROW; row >= 0; row = m_report->Model().GetNextSelectedItem(row)) {
        CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(m_report->Model().GetItemData(row)));
        long step = 0;
        if (task && SUCCEEDED(task->get_curState(&step))) out->Count(step);
    }
    out->valid = 1;
}

GfxColor CBaseTaskWnd::GetStateColor(long step) const noexcept {
    if (TaskStepIsRunning(step)) return m_clrDownloading;
    if (step == kTaskStepFinished) return m_clrFinished;
    if (step == kTaskStepWaiting) return m_clrWaiting;
    // Any step not matched above takes the paused colour.
    return m_clrPaused;
}

// Cuts a cell down to one of its three text lines, numbered from 0. Only skin version 27 has such
// lines; for other versions the rectangle stays whole and the result is still true.
bool CBaseTaskWnd::SplitCellRect(RECT* rect, int line) const noexcept {
    if (line < 0) return false;
    if (GetSkinVersion() != kSkinVersion27) return true;
    const int h = (rect->bottom - rect->top) / 3;
    rect->top += (h + m_rcTextMargin.right) * line;
    // Each line is a little higher than a third, and less so further down. For a cell from 0 to 60
    // with a right margin of 2, h is 20 and the lines are 0 to 23, 22 to 44 and 44 to 65.
    rect->bottom = rect->top + h + (3 - line);
    return true;
}

// Draws the original name at the bottom of the cell's upper half, leaving the lower half for
// DrawSizeText.
void CBaseTaskWnd::DrawNameText(CGfxCanvas* canvas, const RECT& cell, ITask* task, const CGfxFont* font, GfxColor color) noexcept {
    if (!task) return;
    CComBSTR name;
    task->get_origName(&name);
    const RECT box = UpperHalf(cell);
    // A task without a name draws an empty text.
    CanvasDrawText(canvas->Handle(), name ? name.m_str : L"", &box, font, &color, DT_END_ELLIPSIS | DT_SINGLELINE | DT_BOTTOM,
                   nullptr, 0.0f);
}

void CBaseTaskWnd::DrawSizeText(CGfxCanvas* canvas, const RECT& cell, ITask* task, const CGfxFont* font, GfxColor color) noexcept {
    if (!task || !font) return;
    LONGLONG size = 0;
    task->get_fileSize(&size);
    RECT box = cell;
    // Begins 5 pixels below the middle: in a cell from 0 to 40 the name's box ends at 20 and the
    // size starts at 25.
    box.top += 5 + (cell.bottom - cell.top) / 2;
    // Making the text can run out of memory. The cell then stays without it, because no exception
    // may leave a noexcept drawing method.
    try {
        CanvasDrawText(canvas->Handle(), FileSizeText(size).c_str(), &box, font, &color, DT_END_ELLIPSIS | DT_SINGLELINE,
                       nullptr, 0.0f);
    } catch (...) {
    }
}

void CBaseTaskWnd::DrawFileTypeText(CGfxCanvas* canvas, const RECT& cell, ITask* task, const CGfxFont* font,
                                    GfxColor color) noexcept {
    if (!task) return;
    long format = 0;
    task->get_fileFmt(&format);
    RECT box = cell;
    // Only the top moves, so the vertically centred text sits about half of these 5 pixels lower
    // than the cell's centre.
    box.top += 5;
    try {
        CanvasDrawText(canvas->Handle(), FileTypeName(format).c_str(), &box, font, &color,
                       DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_CENTER, nullptr, 0.0f);
    } catch (...) {
    }
}

void CBaseTaskWnd::DrawDefinitionText(CGfxCanvas* canvas, const RECT& cell, ITask* task, const CGfxFont* font,
                                      GfxColor color) noexcept {
    if (!task) return;
    // Stays -1 when the task gives no value, and DefinitionName is then asked for -1.
    long selFt = -1;
    task->get_selFt(&selFt);
    // The same box as in DrawNameText, so both texts end at the same height in a row.
    const RECT box = UpperHalf(cell);
    try {
        CanvasDrawText(canvas->Handle(), DefinitionName(selFt).c_str(), &box, font, &color,
                       DT_END_ELLIPSIS | DT_SINGLELINE | DT_BOTTOM, nullptr, 0.0f);
    } catch (...) {
    }
}

// Paints a row's background before its cells are drawn. It returns 1 on each path, including the
// one with nothing to draw on.
LRESULT CBaseTaskWnd::OnPrePaintRow(int, NMHDR* header, BOOL&) noexcept {
    const auto& record = reinterpret_cast<NMREPORTDRAW*>(header)->rowBk;
    if (!record.canvas || !record.rowItem) return 1;
    CGfxCanvas* canvas = record.canvas;
    const RECT r = {record.left, record.top, record.right, record.bottom};
    const UINT state = record.rowItem->state;
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Selected is tested before hot, so a selected row under the mouse keeps its selection
    // colours.
    if (state & RPTIS_SELECTED) {
        // A row from 0 to 300 is filled from 5 to 295.
        FillBox(canvas, r.left + kRowInset, r.top, width - 2 * kRowInset, height, kRowSelectedFill);
        Line(canvas, r.left + kRowInset, r.top, r.right - kRowInset, r.top, kRowSelectedEdge);
        Line(canvas, r.left + kRowInset, r.top, r.left + kRowInset, r.bottom, kRowSelectedEdge);
        // This edge and the right one are drawn one pixel inside, because bottom and right are the
        // first coordinates outside the row.
        Line(canvas, r.left + kRowInset, r.bottom - 1, r.right - kRowInset, r.bottom - 1, kRowSelectedEdge);
        Line(canvas, r.right - kRowInset - 1, r.top, r.right - kRowInset - 1, r.bottom, kRowSelectedEdge);
    } else if (state & RPTIS_HOT) {
        FillBox(canvas, r.left + kRowInset, r.top, width - 2 * kRowInset, height, kRowHoverFill);
    } else {
        // A plain row is filled over its full width, without the inset, and the separator is then
        // laid over its lowest pixels.
        FillBox(canvas, r.left, r.top, width, height, kRowFill);
        StretchImage(canvas, m_imgSeparator, {r.left + kRowInset, r.bottom - m_sizeSeparator.cy, r.right - kRowInset, r.bottom});
    }
    return 1;
}

// Tells the control when the mouse is on a row's status icon. The answer goes into hit->part; the
// return value is 0 either way.
LRESULT CBaseTaskWnd::OnHitTestPart(int, NMHDR* header, BOOL&) noexcept {
    auto* hit = reinterpret_cast<RPTHITTESTINFO*>(header);
    if (!hit || hit->row < 0 || !m_report || !(hit->flags & RPTHT_ONTEXT)) return 0;
    RECT cell;
    if (!m_report->Model().GetItemRect(hit->row, hit->subitem, &cell, 0)) return 0;
    cell.left += m_nCellIndent;
    cell.top += m_rcTextMargin.right - 1;
    // Narrowed to the icon's width, so the centring below works on the icon's own column and not
    // on the whole cell.
    cell.right = cell.left + m_sizeStatusIcon.cx;
    // In skin version 27 the icon stands in the first of the three lines. The split comes after
    // the shift of the top edge, so it divides the height that is left.
    if (GetSkinVersion() == kSkinVersion27) SplitCellRect(&cell, 0);
    RECT icon = {0, 0, m_sizeStatusIcon.cx, m_sizeStatusIcon.cy};
    // AlignRectInside moves icon to its place in the cell, so the point must be tested after it.
    if (AlignRectInside(&cell, &icon, kAlignHCenter | kAlignVCenter) && PtInRect(&icon, hit->pt)) {
        DebugTrace(L"[MPos]mouse on download status icon");
        hit->part = kTaskPartStatusIcon;
    }
    return 0;
}

// Turns the control's row numbers into tasks for one of the task comparers. context is the list
// SortColumn passed. The comparer gets the rows' own pointers without an added reference, so it
// must not keep or release them.
int CBaseTaskWnd::CompareRows(int row1, int row2, LPARAM context, int (*compare)(IUnknown*, IUnknown*) noexcept) {
    auto* list = reinterpret_cast<CBaseTaskWnd*>(context);
    if (!list || !list->m_report) return 0;
    // A missing row ranks after a present one; 0 is returned only without a list, or by the
    // comparer itself.
    if (row1 < 0) return 1;
    if (row2 < 0) return -1;
    return compare(reinterpret_cast<IUnknown*>(list->m_report->Model().GetItemData(row1)),
                   reinterpret_cast<IUnknown*>(list->m_report->Model().GetItemData(row2)));
}

// The control takes a plain function pointer, so each sort key has a static function of its own
// that only picks the comparer. The unnamed parameters are not used: the key does not depend on
// them.
int CALLBACK CBaseTaskWnd::CompareByName(int r1, int, int r2, int, LPARAM c) { return CompareRows(r1, r2, c, CompareTasksByName); }
int CALLBACK CBaseTaskWnd::CompareBySize(int r1, int, int r2, int, LPARAM c) { return CompareRows(r1, r2, c, CompareTasksBySize); }
int CALLBACK CBaseTaskWnd::CompareByDefinition(int r1, int, int r2, int, LPARAM c) {
    return CompareRows(r1, r2, c, CompareTasksByDefinition);
}
int CALLBACK CBaseTaskWnd::CompareByState(int r1, int, int r2, int, LPARAM c) { return CompareRows(r1, r2, c, CompareTasksByState); }
int CALLBACK CBaseTaskWnd::CompareByProgress(int r1, int, int r2, int, LPARAM c) {
    return CompareRows(r1, r2, c, CompareTasksByProgress);
}
int CALLBACK CBaseTaskWnd::CompareByRemainingTime(int r1, int, int r2, int, LPARAM c) {
    return CompareRows(r1, r2, c, CompareTasksByRemainingTime);
}
int CALLBACK CBaseTaskWnd::CompareBySpeed(int r1, int, int r2, int, LPARAM c) { return CompareRows(r1, r2, c, CompareTasksBySpeed); }
int CALLBACK CBaseTaskWnd::CompareByFinishTime(int r1, int, int r2, int, LPARAM c) {
    return CompareRows(r1, r2, c, CompareTasksByFinishTime);
}
int CALLBACK CBaseTaskWnd::CompareByFileExist(int r1, int, int r2, int, LPARAM c) {
    return CompareRows(r1, r2, c, CompareTasksByFileExist);
}
