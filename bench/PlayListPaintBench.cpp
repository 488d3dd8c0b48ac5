// One page of playlist rows, every kind among them (group, programme with episodes, playing and
// new episodes, local files, cloud tasks in their upload states, a live TV channel with its
// guide), painted in the default skin, against the same page of plain report-control rows with
// the same texts. Both are child windows of the same size in the same frame and are painted the
// same way: the whole client area invalidated and painted at once. Then a frame of the hover
// toolbar's slide, which repaints only the strip of the hovered row the toolbar covers, against
// a whole page of the playlist.
#include "bench/PlayListPaintBench.h"

#include <oleauto.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "bench/BenchTiming.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "graphics/SkinImageCache.h"
#include "platform/ComPtr.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListWnd.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/SkinManagerStandin.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 600;
constexpr int kPaintsPerSample = 20;
constexpr int kPairs = 9;
// Ids of the page's programmes, clear of those the marks bench marks watched before.
constexpr long kFirstPageId = 900000;

std::wstring DefaultSkinFolder() {
    std::wstring bin = host_standins::HostFolder();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\skins\\default";
}

HRPTITEM AddKindRow(CReportCtrl3* ctrl, HRPTITEM parent, long kind, const wchar_t* title) {
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_VALUE2 | RPTIF_STATE;
    item.subitem = 0;
    item.text = const_cast<LPWSTR>(title);
    item.check = ROWLEVEL_PARENT;
    item.value2 = kind;
    item.state = RPTIS_OWNERDRAW;
    return ctrl->Model().InsertItem(&item, parent, RPTI_LAST, -1);
}

// A live TV channel row with programmes an hour long from two hours ago on.
void AddGuide(CReportCtrl3* ctrl, DATE now) {
    host_standins::TvChannelValues values;
    values.id = 700;
    values.name = L"CCTV-5 体育";
    CComPtr<host_standins::CTvChannelStandin> channel = host_standins::NewTvChannel(values);
    IDispatch* node = static_cast<ILiveTvEntry*>(channel.p);
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_STATE | RPTIF_PARAM | RPTIF_KEY;
    item.subitem = 0;
    item.text = const_cast<LPWSTR>(L"CCTV-5 体育");
    item.check = ROWLEVEL_PARENT;
    item.state = RPTIS_OWNERDRAW;
    item.lParam = reinterpret_cast<LPARAM>(node);
    item.key = 700;
    node->AddRef();  // each row holds one reference, released when the row goes
    const HRPTITEM row = ctrl->Model().InsertItem(&item, RPTI_ROOT, RPTI_LAST, -1);
    const wchar_t* titles[] = {L"体育新闻", L"足球之夜", L"NBA 常规赛 湖人 vs 勇士", L"棋牌乐", L"天下足球"};
    for (int i = 0; i < 5; ++i) {
        RPTITEM p;
        p.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_STATE | RPTIF_PARAM | RPTIF_KEY | RPTIF_NUMBERS;
        p.subitem = 0;
        p.text = const_cast<LPWSTR>(titles[i]);
        p.check = ROWLEVEL_LEAF;
        p.state = RPTIS_OWNERDRAW;
        p.lParam = reinterpret_cast<LPARAM>(node);
        p.key = 700;
        p.real1 = now + (i - 2) / 24.0;
        p.real2 = now + (i - 1) / 24.0;
        p.number2 = 1;
        node->AddRef();
        ctrl->Model().InsertItem(&p, row, RPTI_LAST, -1);
    }
    ctrl->Model().Expand(row, 1, FALSE);
}

void FillPage(CPlayListWnd* playlist, DATE now) {
    CReportCtrl3* ctrl = playlist->GetReportCtrl();
    // A new panel shows the host's recent list at once: the page is built by hand instead.
    ctrl->Model().DeleteAllItems();
    const HRPTITEM today = AddKindRow(ctrl, RPTI_ROOT, WatchGroupToday, L"今天");
    host_standins::ChannelNodeValues programme;
    programme.id = kFirstPageId;
    programme.name = L"琅琊榜 第一季";
    programme.isCollection = true;
    programme.newCount = 3;
    programme.deviceKind = 4;
    const HRPTITEM show = playlist->InsertChannelRow(ctrl, host_standins::MakeChannelNode(programme), today, RPTI_LAST, 0);
    const wchar_t* episodes[] = {L"第1集 麒麟才子", L"第2集 入京", L"第3集 誉王", L"第4集 靖王"};
    for (int i = 0; i < 4; ++i) {
        host_standins::ChannelNodeValues e;
        e.id = kFirstPageId + 1 + i;
        e.name = episodes[i];
        e.progressText = i == 1 ? L"12:31" : L"";
        e.newCount = i == 3 ? 1 : 0;
        const HRPTITEM row = playlist->InsertChannelRow(ctrl, host_standins::MakeChannelNode(e), show, RPTI_LAST,
                                                        i == 0 ? ROWSTATE_PLAYING : 0);
        (void)row;
    }
    ctrl->Model().Expand(show, 1, FALSE);
    host_standins::ChannelNodeValues single;
    single.id = kFirstPageId + 10;
    single.name = L"新闻联播";
    single.progressText = L"end";
    playlist->InsertChannelRow(ctrl, host_standins::MakeChannelNode(single), today, RPTI_LAST, 0);

    const HRPTITEM local = AddKindRow(ctrl, RPTI_ROOT, WatchGroupToday, L"本地");
    for (int i = 0; i < 3; ++i) {
        host_standins::LocalFileValues f;
        f.id = 300 + i;
        f.name = i == 0 ? L"旅行纪录片.mp4" : i == 1 ? L"家庭聚会.mkv" : L"毕业典礼 (已删除).avi";
        f.path = L"C:\\videos\\" + f.name;
        f.progressText = i == 0 ? L"08:12" : L"";
        playlist->InsertLocalFileRow(ctrl, host_standins::NewLocalFileNode(f), local, RPTI_LAST,
                                     i == 2 ? ROWSTATE_FILEMISSING : 0);
    }
    const UINT cloudStates[] = {ROWSTATE_CLOUD_UPLOADING, ROWSTATE_CLOUD_PAUSED, ROWSTATE_CLOUD_UPLOADFAILED, 0};
    for (int i = 0; i < 4; ++i) {
        host_standins::CloudTaskValues t;
        t.id = 400 + i;
        t.name = L"云端视频 " + std::to_wstring(i + 1);
        t.channelId = 4000 + i;
        playlist->InsertCloudTaskRow(ctrl, host_standins::NewCloudTaskNode(t), local, RPTI_LAST, cloudStates[i]);
    }
    ctrl->Model().Expand(today, 1, FALSE);
    ctrl->Model().Expand(local, 1, FALSE);
    AddGuide(ctrl, now);
}

// The same texts, one plain row each, each row as high as the playlist's: the same page, so
// both sides cover the same pixels.
void FillPlain(CReportCtrl3& plain, CReportCtrl3* from) {
    CReportModel& model = from->Model();
    int lowest = kMaxRowHeight;
    for (int i = 0; i < model.GetItemCount(); ++i) lowest = std::min(lowest, model.GetFullRowHeight(i));
    if (lowest > 0 && lowest < kMaxRowHeight) plain.Model().SetItemHeight(lowest);
    for (int i = 0; i < model.GetItemCount(); ++i) {
        const std::wstring text = model.GetItemText(i, 0);
        RPTITEM item;
        item.mask = RPTIF_TEXT;
        item.subitem = 0;
        item.text = const_cast<LPWSTR>(text.c_str());
        const HRPTITEM row = plain.Model().InsertItem(&item, RPTI_ROOT, RPTI_LAST, -1);
        const int index = plain.Model().GetItemIndex(row);
        const int extra = model.GetFullRowHeight(i) - plain.Model().GetFullRowHeight(index);
        if (extra > 0) plain.Model().SetItemExtraHeight(index, extra);
    }
}

// kPaintsPerSample paints of the area (null: the whole client area) through the window's own
// paint: invalidated, then painted by WM_PAINT.
double PaintSeconds(HWND window, const RECT* area) {
    return bench::Time([&] {
        for (int i = 0; i < kPaintsPerSample; ++i) {
            InvalidateRect(window, area, FALSE);
            UpdateWindow(window);
        }
    });
}

// kPaintsPerSample paints of the control clipped to the area, without the message round trip:
// what the control and its owner draw. The canvas is made once, as a paint's buffer would be.
double DrawSeconds(CReportCtrl3* control, const RECT& area) {
    CGfxCanvas canvas;
    if (!canvas.Create(kWidth, kHeight)) return 0;
    RectF clip{};
    RectToRectF(&clip, &area);
    return bench::Time([&] {
        for (int i = 0; i < kPaintsPerSample; ++i) {
            GfxSetClipRect(canvas.Handle(), &clip, kGfxCombineReplace);
            control->DrawControl(&canvas);
        }
    });
}

}  // namespace

bool RunPlayListPaintBenches(HWND frame) {
    if (FAILED(host_standins::RegisterSkinManager(DefaultSkinFolder().c_str()))) {
        std::printf("row painting: no skin manager\n");
        return false;
    }
    CSkinImageCache::GetInstance()->SetSkinPath(DefaultSkinFolder().c_str());
    // Each list in a frame of its own, side by side, so neither clips the other's paint.
    HWND plainFrame = CreateWindowExW(0, L"PlayListBenchFrame", L"plain", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                      kWidth + 80, 0, kWidth, kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!plainFrame) {
        std::printf("row painting: no frame for the plain list\n");
        return false;
    }
    CComPtr<CPlayListWnd> playlist;
    playlist.Attach(CPlayListWnd::CreateObject());
    const RECT rect{0, 0, kWidth, kHeight};
    CReportCtrl3 plain;
    if (!playlist || !playlist->CreatePanel(frame, rect) || !plain.Create(0x5600A050, kReportListPlain, &rect, plainFrame, 3)) {
        std::printf("row painting: the lists were not created\n");
        return false;
    }
    if (!playlist->Style().LoadSkinFile()) std::printf("row painting: the default skin's playlist file is missing\n");
    RPTCOLUMN column;
    column.flags = RPTCF_TEXT;
    column.width = kWidth;
    column.text = L"";
    plain.InsertColumn(0, &column);
    plain.ShowColumn(0, 0);

    SYSTEMTIME localNow{};
    GetLocalTime(&localNow);
    DATE now = 0;
    SystemTimeToVariantTime(&localNow, &now);
    FillPage(playlist, now);
    CReportCtrl3* ctrl = playlist->GetReportCtrl();
    FillPlain(plain, ctrl);
    const int rows = ctrl->Model().GetCountPerPage(true);
    std::printf("page of %d rows of every kind (%d in view), %d paints per sample; rows %d px in all, plain rows %d px\n",
                ctrl->Model().GetItemCount(), rows, kPaintsPerSample, ctrl->Model().GetTotalRowsHeight(),
                plain.Model().GetTotalRowsHeight());

    HWND page = ctrl->m_hWnd;
    const RECT all{0, 0, kWidth, kHeight};
    DrawSeconds(ctrl, all);  // the first paint reads what the page needs of the host
    const bench::Ratio pageRatio =
        bench::PairedRatio(kPairs, [&] { return DrawSeconds(ctrl, all); }, [&] { return DrawSeconds(&plain, all); });
    bench::PrintRatio("playlist page paint vs plain rows", pageRatio, "<= 1.5");
    const bench::Ratio windowRatio =
        bench::PairedRatio(kPairs, [&] { return PaintSeconds(page, nullptr); }, [&] { return PaintSeconds(plain.m_hWnd, nullptr); });
    bench::PrintRatio("the same through WM_PAINT (Wine's round trip in)", windowRatio);
    const bench::Ratio coldRatio = bench::PairedRatio(
        kPairs,
        [&] {
            CGfxCanvas canvas;
            canvas.Create(kWidth, kHeight);
            return bench::Time([&] {
                for (int i = 0; i < kPaintsPerSample; ++i) {
                    playlist->ForgetPaintValues();
                    ctrl->DrawControl(&canvas);
                }
            });
        },
        [&] { return DrawSeconds(&plain, all); });
    bench::PrintRatio("playlist page, host values read at each paint, vs plain", coldRatio, "for information");

    // The mouse comes to rest on a programme row's title: the control makes it the hot row
    // and tells the panel, whose toolbar starts sliding in; a tick of the slide timer moves it
    // one step and repaints what the step changes. A frame is that repaint.
    const HRPTITEM hovered = ctrl->Model().GetNextItem(ctrl->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD), RPTGN_CHILD);
    NMREPORT hover{};
    hover.hdr.hwndFrom = page;
    hover.hdr.idFrom = kPlayListReportId;
    hover.hdr.code = RPTN_HOVERCHANGED;
    hover.item = hovered;
    hover.row = ctrl->Model().GetItemIndex(hovered);
    RECT rowRect{};
    ctrl->Model().GetItemRect(hover.row, 0, &rowRect, 0);
    POINT cursor{rowRect.left + 60, (rowRect.top + rowRect.bottom) / 2};
    ClientToScreen(page, &cursor);
    SetCursorPos(cursor.x, cursor.y);
    MSG heard{};
    PostMessageW(page, WM_NULL, 0, 0);
    PeekMessageW(&heard, page, WM_NULL, WM_NULL, PM_REMOVE);  // the window's last message comes from there
    ctrl->Model().SetHotRow(hover.row);
    SendMessageW(playlist->m_hWnd, WM_NOTIFY, kPlayListReportId, reinterpret_cast<LPARAM>(&hover));
    SendMessageW(playlist->m_hWnd, WM_TIMER, CPlayListWnd::kTimerSlide, 0);
    KillTimer(playlist->m_hWnd, CPlayListWnd::kTimerSlide);  // the frames below are the bench's
    UpdateWindow(page);
    const RECT strip = playlist->GetSlideFrameRect();
    if (IsRectEmpty(&strip)) {
        std::printf("slide: the hovered row has no frame to repaint\n");
        return false;
    }
    std::printf("slide: the hovered row's toolbar at %d of %d pixels, a frame repaints %ldx%ld\n",
                playlist->GetSlideOffset(), playlist->Style().itemToolBar_width(), strip.right - strip.left,
                strip.bottom - strip.top);
    const bench::Ratio slideRatio =
        bench::PairedRatio(kPairs, [&] { return DrawSeconds(ctrl, strip); }, [&] { return DrawSeconds(ctrl, all); });
    bench::PrintRatio("slide frame (hovered row) vs full page", slideRatio, "<= 0.2");
    const bench::Ratio slideWindow =
        bench::PairedRatio(kPairs, [&] { return PaintSeconds(page, &strip); }, [&] { return PaintSeconds(page, nullptr); });
    bench::PrintRatio("the same through WM_PAINT (Wine's round trip in)", slideWindow);
    plain.DestroyWindow();
    DestroyWindow(plainFrame);
    CSkinImageCache::GetInstance()->ClearCache();
    return true;
}
