// The downloading list's cells: state icon, name and size, definition, remaining time with
// the progress bar, speed, downloaded size and file type; its hover card and empty-list hint.
#include "downloadui/DownloadingTaskWnd.h"

#include "download/DownloadApi.h"
#include "downloadui/DownloadPaths.h"
#include "downloadui/TaskTexts.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "platform/ComBSTR.h"
#include "ReportCtrl_download/HoverTool3.h"
#include "ReportCtrl_download/ReportCtrl3.h"

namespace {

constexpr GfxColor kGreyText = 0xFF999999;
constexpr GfxColor kWhite = 0xFFFFFFFF;
constexpr GfxColor kEmptyHintColor = 0xFFB3B2B2;
// DT_BOTTOM and DT_VCENTER are defined for single-line text, so these sets carry DT_SINGLELINE
// with them.
constexpr UINT kBottomLine = DT_END_ELLIPSIS | DT_SINGLELINE | DT_BOTTOM;
constexpr UINT kCentredLine = DT_END_ELLIPSIS | DT_SINGLELINE | DT_CENTER | DT_VCENTER;
constexpr UINT kPlainLine = DT_END_ELLIPSIS | DT_SINGLELINE;
constexpr int kProgressBodyWidth = 100;  // one pixel per percent
constexpr int kStateIconLeft = 10;

// What the progress texts are made of, read once per cell.
struct Progress {
    long step = 0, cost = 0;
    LONGLONG current = 0, size = 0;
    // The members start at 0 and the results of the calls go unchecked, so a getter that writes
    // nothing leaves 0 for the texts to work with.
    explicit Progress(IDownloadingTask* task) noexcept {
        task->get_curState(&step);
        task->get_costTime(&cost);
        task->get_currentSize(&current);
        task->get_fileSize(&size);
    }
};

// A font made for one paint and destroyed with it.
class PaintFont {
public:
    PaintFont(const wchar_t* face, float size) noexcept : m_font(CGfxFont::Create(face, 0, size)) {}
    ~PaintFont() { CGfxFont::Destroy(m_font); }
    // A copy would hold the same font pointer and destroy it a second time.
    PaintFont(const PaintFont&) = delete;
    PaintFont& operator=(const PaintFont&) = delete;
    CGfxFont* get() const noexcept { return m_font; }

private:
    CGfxFont* m_font;  // owned, null without the drawing library
};

// Works on its own copy of the rectangle. The halving rounds down, so an odd pixel stays in the
// upper half: top 0 and bottom 41 give bottom 41 - 20 = 21.
RECT UpperHalf(RECT r) noexcept {
    r.bottom -= (r.bottom - r.top) / 2;
    return r;
}

// The colour is a by-value parameter because the canvas call wants its address. A caller that
// passes measured gets the text's size back, which the empty-list hint uses to space its lines.
void DrawLine(CGfxCanvas* canvas, const std::wstring& text, const RECT& box, const CGfxFont* font, GfxColor color,
              UINT flags, SIZE* measured = nullptr) noexcept {
    CanvasDrawText(canvas->Handle(), text.c_str(), &box, font, &color, flags, measured, 0.0f);
}

}  // namespace

// Returns 1 on every path, drawn or not. The row's lParam holds the task as an IUnknown pointer;
// the query yields null for an object that is no downloading task, and otherwise holds a reference
// until the cell is painted.
LRESULT CDownloadingTaskWnd::OnDrawItem(int, NMHDR* header, BOOL&) noexcept {
    const auto& record = reinterpret_cast<NMREPORTDRAW*>(header)->cell;
    if (!record.canvas || !record.item || !m_report) return 1;
    CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(record.item->lParam));
    if (!task) return 1;
    RECT cell = {record.left, record.top, record.right, record.bottom};
    cell.left += m_nCellIndent;
    long step = 0;
    task->get_curState(&step);
    // The state's colour goes to the name, definition, speed, size and file type. The size under
    // the name and the remaining time stay grey in every state.
    const GfxColor color = GetStateColor(step);
    const CGfxFont* font = m_report->GetFont();
    CGfxCanvas* canvas = record.canvas;
    try {
        switch (record.item->subitem) {
        case 0: DrawStateCell(canvas, cell, task); break;
        case 1:
            DrawNameText(canvas, cell, task, font, color);
            DrawSizeText(canvas, cell, task, font, kGreyText);
            break;
        case 2: DrawDefinitionText(canvas, cell, task, font, color); break;
        // The two parts share one cell: the remaining time takes the lower half, the bar the
        // upper. The braces end the font's life with this case, and without them the later case
        // labels would jump past its initialisation, which C++ forbids.
        case 3: {
            DrawRemainingCell(canvas, cell, task, font, kGreyText);
            PaintFont barFont(L"宋体", 11.0f);
            DrawProgressBar(canvas, cell, task, barFont.get());
            break;
        }
        case 4: DrawSpeedCell(canvas, cell, task, font, color); break;
        case 5: DrawSizeCell(canvas, cell, task, font, color); break;
        case 6: DrawFileTypeText(canvas, cell, task, font, color); break;
        default: break;
        }
    } catch (...) {
    }
    return 1;
}

void CDownloadingTaskWnd::DrawStateCell(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task) noexcept {
    long step = 0;
    task->get_curState(&step);
    // Several steps can count as running, so that test is a function and comes first; the others
    // are single values. A step that matches none of them leaves the cell without an icon.
    CxImage* icon = TaskStepIsRunning(step)     ? &m_imgDownloading
                  : step == kTaskStepPaused  ? &m_imgPause
                  : step == kTaskStepFailed  ? &m_imgFail
                  : step == kTaskStepWaiting ? &m_imgWait
                                             : nullptr;
    if (!icon) return;
    RECT line = cell;
    SplitCellRect(&line, 0);
    line.left += kStateIconLeft;
    CanvasDrawImageAligned(canvas->Handle(), icon, &line, kAlignVCenter);
}

void CDownloadingTaskWnd::DrawSpeedCell(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task, const CGfxFont* font,
                                        GfxColor color) noexcept {
    long speed = 0;
    task->get_curSpeed(&speed);
    RECT line = cell;
    SplitCellRect(&line, 0);
    // The text rests on the bottom edge of the upper half, so it ends near the middle of the line
    // rectangle instead of at its foot.
    DrawLine(canvas, SpeedText(speed), UpperHalf(line), font, color, kBottomLine);
}

void CDownloadingTaskWnd::DrawSizeCell(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task, const CGfxFont* font,
                                       GfxColor color) noexcept {
    const Progress p(task);
    const LONGLONG current = p.current, size = p.size;
    RECT line = cell;
    SplitCellRect(&line, 0);
    // Only the top moves, so the vertically centred text sinks by half of the 5 pixels: a line
    // from 0 to 30 becomes 5 to 30, and its centre goes from 15 to 17.5.
    line.top += 5;
    DrawLine(canvas, DownloadedSizeText(current), line, font, color, kCentredLine);
    // The percentage is a second line that only this skin version has; the others end with the
    // downloaded size.
    if (GetSkinVersion() != kSkinVersion27) return;
    line = cell;
    SplitCellRect(&line, 1);
    line.top += 5;
    DrawLine(canvas, DownloadedPercentText(current, size), line, font, m_clrTip, kCentredLine);
}

void CDownloadingTaskWnd::DrawRemainingCell(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task,
                                            const CGfxFont* font, GfxColor color) noexcept {
    const Progress p(task);
    RECT lower = cell;
    // Starts 5 pixels under the middle of the cell: for a cell from 0 to 40 the text begins at 25.
    // kPlainLine has no vertical alignment, so the text hangs from that top edge.
    lower.top += 5 + (cell.bottom - cell.top) / 2;
    DrawLine(canvas, RemainingTimeText(p.step, p.current, p.size, p.cost), lower, font, color, kPlainLine);
}

void CDownloadingTaskWnd::DrawProgressBar(CGfxCanvas* canvas, const RECT& cell, IDownloadingTask* task,
                                          const CGfxFont* font) noexcept {
    // Indexes into m_imgProgress and m_sizeProgress, so the order must stay that of the image
    // names in the class: left, right, body, then the three masks.
    enum { kLeft, kRight, kBody, kMaskLeft, kMaskRight, kMaskBody };
    const Progress p(task);
    const LONGLONG current = p.current, size = p.size;
    // The bar is as wide as both ends plus the 100-pixel body: ends of 3 pixels each give 106. Its
    // height is that of the body image, which is 0 until a load has worked.
    RECT box = {0, 0, m_sizeProgress[kLeft].cx + kProgressBodyWidth + m_sizeProgress[kRight].cx, m_sizeProgress[kBody].cy};
    const RECT upper = UpperHalf(cell);
    if (!AlignRectInside(&upper, &box, kAlignBottom)) return;
    // Here the right text margin serves as a vertical distance: a margin of 6 moves the bar 5
    // pixels down from the bottom of the upper half.
    OffsetRect(&box, 0, m_rcTextMargin.right - 1);
    const ProgressBarLayout bar = LayoutProgressBar(box, current, size, m_sizeProgress[kLeft].cx,
                                                    m_sizeProgress[kMaskLeft].cx, m_sizeProgress[kRight].cx,
                                                    m_sizeProgress[kMaskRight].cx);
    using End = ProgressBarLayout::End;
    const GfxHandle handle = canvas->Handle();
    // Each end is drawn through its own copy of box, so box still holds the whole bar for the
    // other end and for the text, whatever the call does with the rectangle it is given.
    if (bar.left != End::None) {
        RECT end = box;
        CanvasDrawImageAligned(handle, bar.left == End::Masked ? &m_imgProgress[kMaskLeft] : &m_imgProgress[kLeft], &end, 0);
    }
    if (bar.right != End::None) {
        RECT end = box;
        CanvasDrawImageAligned(handle, bar.right == End::Masked ? &m_imgProgress[kMaskRight] : &m_imgProgress[kRight], &end,
                               kAlignRight);
    }
    // The empty body goes first and the filled part over it from the same left edge; the reverse
    // order would hide the progress. A fill width of 0 skips the second image.
    StretchImage(canvas, m_imgProgress[kBody], bar.body);
    if (bar.fillWidth > 0) {
        RECT filled = bar.body;
        filled.right = filled.left + bar.fillWidth;
        StretchImage(canvas, m_imgProgress[kMaskBody], filled);
    }
    // The text comes last so that neither body image covers it.
    RECT textBox = box;
    OffsetRect(&textBox, 0, 1);
    DrawLine(canvas, ProgressText(current, size), textBox, font, kWhite, kCentredLine);
}

LRESULT CDownloadingTaskWnd::OnHoverToolData(int, NMHDR* header, BOOL&) noexcept {
    auto* record = reinterpret_cast<NMHOVERTOOL*>(header);
    if (!record || !record->tool || !m_report) return 0;
    CComQIPtr<IDownloadingTask> task(reinterpret_cast<IUnknown*>(m_report->Model().GetItemData(static_cast<int>(record->item))));
    if (!task) return 0;
    CComBSTR name, path;
    task->get_origName(&name);
    task->get_savePath(&path);
    const Progress p(task);
    try {
        // All five texts are built before the first row is set, so an exception while building
        // them leaves the card as it was and not half filled. A null path is replaced by an empty
        // string before it reaches FolderOfPath.
        const std::wstring rows[5] = {
            BstrText(name), AverageSpeedText(p.current, p.cost), ElapsedText(p.cost),
            RemainingTimeHoverText(p.step, p.current, p.size, p.cost), FolderOfPath(path ? path.m_str : L"", MAX_PATH - 1)};
        for (int i = 0; i < 5; ++i) SetHoverRow(record->tool, i, rows[i]);
    } catch (...) {
    }
    return 0;
}

LRESULT CDownloadingTaskWnd::OnDrawEmpty(int, NMHDR* header, BOOL&) noexcept {
    const auto& record = reinterpret_cast<NMREPORTDRAW*>(header)->empty;
    if (!record.canvas || !m_report) return 1;
    CGfxCanvas* canvas = record.canvas;
    try {
        if (GetSkinVersion() == kSkinVersion27) {
            RECT box = {0, 0, 160, 105};
            if (!AlignRectInside(&record.client, &box, kAlignHCenter | kAlignVCenter)) return 1;
            const CGfxFont* font = m_report->GetFont();
            SIZE first = {0, 0};
            RECT line = box;
            DrawLine(canvas, L"您还没有开始任何下载任务", line, font, m_clrTip, kCentredLine & ~DT_VCENTER, &first);
            // The first line's measured height is the unit for the rest: two heights leave a blank
            // line, then each line moves down by one. With a height of 12 the five lines start at
            // 24, 36, 48, 60 and 72. DT_VCENTER is masked out because it would centre each text in
            // what is left of the box instead of starting it at line.top.
            line.top += 2 * first.cy;
            for (const wchar_t* text : {L"节目下载入口可以在:", L"节目列表右键菜单、", L"节目信息窗口、", L"节目播放时顶部控制栏、", L"内找到"}) {
                DrawLine(canvas, text, line, font, m_clrTip, kCentredLine & ~DT_VCENTER);
                line.top += first.cy;
            }
        } else {
            RECT box = {0, 0, 360, 100};
            if (!AlignRectInside(&record.client, &box, kAlignHCenter | kAlignVCenter)) return 1;
            PaintFont font(L"宋体", 14.0f);
            SIZE first = {0, 0};
            RECT line = box;
            DrawLine(canvas, L"您还没有开始任何下载任务", line, font.get(), kEmptyHintColor, kCentredLine & ~DT_VCENTER, &first);
            // Wider steps than in the other skin: with a height of 14 the second and third lines
            // start at 33 and 66 in the 100-pixel box.
            line.top += 5 + 2 * first.cy;
            DrawLine(canvas, L"节目下载按钮可以在:", line, font.get(), kEmptyHintColor, kCentredLine & ~DT_VCENTER);
            line.top += 5 + 2 * first.cy;
            DrawLine(canvas, L"节目详情页面、节目播放时顶部控制栏等位置找到", line, font.get(), kEmptyHintColor,
                     kCentredLine & ~DT_VCENTER);
        }
    } catch (...) {
    }
    return 1;
}
