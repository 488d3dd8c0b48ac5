// The cell tooltip and the QR-code popup of finished downloads.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

#include "download/DownloadingTask.h"
#include "download/FinishTask.h"
#include "downloadui/FinishedQrPopup.h"
#include "host/ContractId.h"
#include "standins/common/RefCounted.h"
#include "standins/host/DlnaServiceStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/MainWindowStandin.h"
#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"

namespace report_window_test {
namespace {

// --- The cell tooltip -------------------------------------------------------------------------

struct TipOwner {
    // When false, the callback gives tool id 7 to each cell it hits, so a move between cells no
    // longer changes the id.
    bool perCell = true;  // a tool per cell, else one tool for the whole control
    bool none = false;    // no tool anywhere
    // Counts the refused calls too, because it is raised before the checks that return -1.
    int calls = 0;
};

// Finds the cell under the point through the model's hit test and builds the tool from it: its id,
// its rectangle, and the text of the row's column 0, whichever column was hit. With a tool per
// cell, row 2 and subitem 1 give 100 + 2 * 10 + 1 = 121. A result of -1 means there is no tool at
// that point. The text is allocated with malloc and not released here, so it leaves with the tool
// record.
int TipCallback(CReportCtrl3* control, void* context, int x, int y, TOOLINFOW* tool) {
    auto* owner = static_cast<TipOwner*>(context);
    ++owner->calls;
    if (owner->none) return -1;
    RPTHITTESTINFO hit;
    hit.pt = POINT{x, y};
    if (control->Model().HitTest(&hit) < 0) return -1;
    tool->uId = owner->perCell ? static_cast<UINT_PTR>(100 + hit.row * 10 + hit.subitem) : 7;
    tool->rect = hit.rect;
    const std::wstring text = control->Model().GetItemText(hit.row, 0);
    tool->lpszText = static_cast<LPWSTR>(malloc((text.size() + 1) * sizeof(wchar_t)));
    wcscpy(tool->lpszText, text.c_str());
    return static_cast<int>(tool->uId);
}

// Asks the tooltip window itself, so the number is what is really registered there and not what
// the control's wrapper object remembers.
int ToolCount(const CReportCtrl3& control) {
    return static_cast<int>(SendMessageW(control.ToolTip().Window(), TTM_GETTOOLCOUNT, 0, 0));
}

// Walks the pointer over cells and checks that the tool registered for the last one replaces the
// one before it. The count has to stay at 1 in three cases: the same cell again, a cell with
// another id, and another cell sharing the same id.
TEST_F(ReportWindowTest, TheOwnersCallbackNamesTheToolAndItsTextOneToolAtATime) {
    MakeControl();
    AddRows(3);
    TipOwner owner;
    m_control->SetTipCallback(TipCallback, &owner);
    Click(WM_MOUSEMOVE, CellPoint(0, 0));
    ASSERT_NE(nullptr, m_control->ToolTip().Window());
    EXPECT_TRUE(m_control->ToolTip().IsActive());
    EXPECT_EQ(100u, m_control->ToolTip().CurrentTool());
    wchar_t text[32] = {};
    TOOLINFOW tool{};
    // The tooltip window looks a tool up by the pair of hwnd and uId, so both must match what the
    // control registered. The 32 sent along is the room in the text buffer, in characters.
    tool.cbSize = sizeof(tool);
    tool.hwnd = *m_control;
    tool.uId = 100;
    tool.lpszText = text;
    SendMessageW(m_control->ToolTip().Window(), TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(L"r0", text);
    Click(WM_MOUSEMOVE, CellPoint(0, 0));
    EXPECT_EQ(1, ToolCount(*m_control));
    Click(WM_MOUSEMOVE, CellPoint(2, 1));
    EXPECT_EQ(121u, m_control->ToolTip().CurrentTool());
    EXPECT_EQ(1, ToolCount(*m_control));

    owner.perCell = false;
    Click(WM_MOUSEMOVE, CellPoint(1, 0));
    // Both cells of row 1 answer with id 7 here, so this move changes the rectangle but not the
    // tool's identity.
    Click(WM_MOUSEMOVE, CellPoint(1, 2));
    EXPECT_EQ(7u, m_control->ToolTip().CurrentTool());
    EXPECT_EQ(1, ToolCount(*m_control));
}

// A callback that returns -1 still leaves a tooltip window behind, only inactive and without
// tools. Two moves give two calls: a refusal on one cell does not stop the control from asking
// again on the next.
TEST_F(ReportWindowTest, ACallbackWithoutToolsLeavesTheTooltipInactive) {
    MakeControl();
    AddRows(3);
    TipOwner owner;
    owner.none = true;
    m_control->SetTipCallback(TipCallback, &owner);
    Click(WM_MOUSEMOVE, CellPoint(0, 0));
    Click(WM_MOUSEMOVE, CellPoint(1, 1));
    EXPECT_NE(nullptr, m_control->ToolTip().Window());
    EXPECT_FALSE(m_control->ToolTip().IsActive());
    EXPECT_EQ(0, ToolCount(*m_control));
    EXPECT_EQ(2, owner.calls);
}

TEST_F(ReportWindowTest, ATipShowsBesideThePointerWithoutHidingItsRowOrTheNext) {
    MakeControl();
    AddRows(8);
    // Static storage keeps the context pointer valid while TearDown destroys the control, which
    // happens after this body has returned.
    static TipOwner owner;
    m_control->SetTipCallback(TipCallback, &owner);
    // The first, a middle and the last of the eight rows, so the tip is placed once with no row
    // above, once between rows and once with no row below.
    for (int position : {0, 3, 7}) {
        SCOPED_TRACE(position);
        const POINT cell = CellPoint(position, 1);
        POINT screen = cell;
        ClientToScreen(*m_control, &screen);
        // The tip shows once its delay has passed with the cursor still on the cell; another
        // program on the desktop may move the cursor meanwhile, so the rest is tried again.
        bool shown = false;
        // Each attempt puts the real cursor on the cell as well as sending the move, since a tip
        // appears only while the cursor rests inside the tool. At 1500 ms each, five attempts
        // bound the wait to about 7.5 seconds for a position.
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            SetCursorPos(screen.x, screen.y);
            Click(WM_MOUSEMOVE, cell);
            ASSERT_TRUE(m_control->ToolTip().IsActive());
            // Shortens the time the cursor must rest to 50 ms. It is sent within each attempt,
            // after the move has made the tooltip active.
            SendMessageW(m_control->ToolTip().Window(), TTM_SETDELAYTIME, TTDT_INITIAL, 50);
            shown = testing_support::PumpUntil([&] { return IsWindowVisible(m_control->ToolTip().Window()) != FALSE; }, 1500);
        }
        HWND tip = m_control->ToolTip().Window();
        ASSERT_TRUE(shown);
        RECT r, rows, row, next, overlap;
        GetWindowRect(tip, &r);
        m_control->Model().GetItemRect(position, -1, &row, 0);
        rows = row;
        // Row 7 has no row below it, so there the area to keep clear is the row alone. Rows were
        // added in order at the root, which lets the display position serve as the row index.
        if (position + 1 < 8 && m_control->Model().GetItemRect(position + 1, -1, &next, 0)) UnionRect(&rows, &row, &next);
        // Converts the rectangle's two corners from the control's client area to screen
        // coordinates, the ones GetWindowRect uses for the tip.
        MapWindowPoints(*m_control, nullptr, reinterpret_cast<POINT*>(&rows), 2);
        EXPECT_FALSE(PtInRect(&r, screen)) << "under the pointer";
        // IntersectRect finds no overlap when two rectangles only share an edge, so a tip whose
        // bottom equals the top of the rows passes.
        EXPECT_FALSE(IntersectRect(&overlap, &r, &rows)) << "tip " << r.top << "-" << r.bottom << ", rows " << rows.top
                                                         << "-" << rows.bottom;
        // Hides the tip before the next position. Left visible, it would satisfy that position's
        // wait at once and its old place would be measured.
        SendMessageW(tip, TTM_POP, 0, 0);
    }
}

// --- The QR-code popup ------------------------------------------------------------------------

// The playlist host's DLNA switch.
class PlayListHostFake : public host_standins::RefCounted<IPlayListHost> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // The result is cleared before the interface is looked up, so a refused request leaves a
        // null pointer. A granted one carries a reference that the caller has to release.
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IPlayListHost))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IPlayListHost*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // Reports the current value of the public field below as 1 or 0, so a test can turn sharing
    // off after the object has been registered.
    HRESULT STDMETHODCALLTYPE IsDLNAEnabled(long* value) override {
        if (!value) return E_POINTER;
        *value = enabled ? 1 : 0;
        return S_OK;
    }
    // The popup asks nothing else.
    HRESULT STDMETHODCALLTYPE OnSyncEvent(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE playingChannel(long, long, long, long, long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetItemCounts(long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UploadDAC(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HandleMenuCmd(long, long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE playingLocalChannel(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PlayLoopMode(long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PlayLoopMode(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PlayNextChannel(long, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CurrentListType(long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CurrentListType(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearRecord(long, long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSelectItemCount(long, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FilterList(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenFolder(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutLoopMode(long, long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLoopMode(long, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnableDLNA(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddLocalistToDMS() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SortList(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetLookAroundUpdateNum(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE playingChannelEx(long, long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFirstReportItemPath(long, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_QrcodePath(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SortListEx(long, long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ForceFilterList(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CloudvodRootName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE playingCloudChannel(BSTR) override { return E_NOTIMPL; }
    bool enabled = true;
};

// CreateInstance hands back an object whose reference count is still zero. The smart pointer
// therefore has to take it before it is used, and from then on owns it. The result is null when
// creation fails, which SetUp asserts against.
template <class T>
CComPtr<ITask> MakeTask(const std::wstring& savePath) {
    CComObject<T>* task = nullptr;
    if (FAILED(CComObject<T>::CreateInstance(&task))) return nullptr;
    CComPtr<ITask> ref(task);
    CComBSTR path(savePath.c_str());
    ref->put_savePath(path);
    return ref;
}

class QrPopupTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        wchar_t previous[MAX_PATH] = {};
        // Remembers whether the variable had a value at all, because TearDown must remove it again
        // if it had none.
        m_hadTmp = GetEnvironmentVariableW(L"TMP", previous, MAX_PATH) > 0;
        m_previousTmp = previous;
        // The apostrophe becomes part of the picture's path, so a script that quoted the path
        // wrongly would fail to parse or name another file.
        m_tempFolder = m_temp.File(L"O'Brien temp");
        CreateDirectoryW(m_tempFolder.c_str(), nullptr);
        // TMP is the first variable Windows consults for the temp path. It holds for the whole
        // process, so it is set before a popup can write its picture and is put back in TearDown.
        SetEnvironmentVariableW(L"TMP", (m_tempFolder + L"\\").c_str());
        // Away from where the popups open: the QR-code window stays while the mouse is on it.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        m_main = host_standins::InstallMainWindow();
        m_dlna = host_standins::InstallDlnaService();
        ASSERT_TRUE(m_main && m_dlna);
        // Attach adds no reference, so m_playlist takes over an existing one instead of adding its
        // own.
        m_playlist.Attach(new PlayListHostFake());
        ASSERT_EQ(S_OK, host_standins::RegisterStandin(HOST_CONTRACT(L"playlisthost;1"), static_cast<IPlayListHost*>(m_playlist.p)));
        m_video = m_temp.File(L"finished.mp4");
        ASSERT_TRUE(testing_support::WriteFileBytes(m_video, "video"));

        MakeControl(0x5600A010, kReportListFinished);
        // Three columns of 40 pixels make column 3 start at x = 120, the figure IconPoint and the
        // placement check build on. Changing a width here moves the icon away from both.
        for (int id = 0; id < 3; ++id) m_control->SetColumnWidth(id, 40);
        RPTCOLUMN size;
        size.flags = RPTCF_TEXT;
        size.width = 180;
        size.text = L"Finished";
        ASSERT_EQ(3, m_control->InsertColumn(3, &size));
        ASSERT_EQ(3, m_control->ShowColumn(3, 3));
        m_finished = MakeTask<CFinishTask>(m_video);
        m_downloading = MakeTask<CDownloadingTask>(m_video);
        ASSERT_TRUE(m_finished && m_downloading);
        // The row carries the bare task pointer and no reference is added here. The smart pointers
        // must therefore hold the tasks for as long as the control has its rows.
        AddRow(RPTI_ROOT, L"finished", reinterpret_cast<LPARAM>(m_finished.p));
        AddRow(RPTI_ROOT, L"downloading", reinterpret_cast<LPARAM>(m_downloading.p));
        m_owner->handler = [this](NMHDR* header) { return DrivePopup(m_popup, *m_control, header); };
        m_owner->Clear();
    }
    // What the finished list does with its control's notifications.
    static LRESULT DrivePopup(CFinishedQrPopup& popup, CReportCtrl3& control, NMHDR* header) {
        // The hover record supplies the row and the point, and the popup decides from them whether
        // the mouse is on an icon. Leaving the control has no row to offer, so it only passes on
        // the window whose timer is to run or stop.
        if (header->code == RPTN_MOUSEMOVE) {
            const auto* record = reinterpret_cast<const NMREPORT*>(header);
            popup.OnHover(control, record->row, record->pt);
        } else if (header->code == RPTN_MOUSELEAVE) {
            popup.ArmOrKillTimer(header->hwndFrom);
        }
        // The 0 answers a hover tool's request for data. The -1 tells OwnerWindow that nothing was
        // decided, and it then looks in its table of answers.
        return header->code == HTN_NEEDDATA ? 0 : -1;
    }
    void TearDown() override {
        // The handler goes first, since it refers to the control and the popup and destroying the
        // control can still send notifications. The control goes next, before the tasks its rows
        // point to are released.
        m_owner->handler = nullptr;
        m_control.reset();
        m_finished.Release();
        m_downloading.Release();
        SetEnvironmentVariableW(L"TMP", m_hadTmp ? m_previousTmp.c_str() : nullptr);
        ReportWindowTest::TearDown();
    }
    // The icon of a row: 136 pixels into the text area of column 3, which starts at 120.
    POINT IconPoint(int position) const { return POINT{120 + 136 + 7, kHeaderHeight + position * kRowHeight + 10}; }
    void Hover(POINT point) { Click(WM_MOUSEMOVE, point); }
    int ScriptCalls() const { return static_cast<int>(m_main->CallsOf(L"execScript").size()); }
    // Counts plain files only, which also leaves out the "." and ".." entries. A folder that
    // cannot be searched counts as zero, the same as an empty one.
    int FilesInTemp() const {
        int count = 0;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((m_tempFolder + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return 0;
        do {
            count += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return count;
    }

    std::wstring m_tempFolder, m_previousTmp, m_video;
    bool m_hadTmp = false;
    CComPtr<host_standins::CMainWindowStandin> m_main;
    CComPtr<host_standins::CDlnaServiceStandin> m_dlna;
    CComPtr<PlayListHostFake> m_playlist;
    CComPtr<ITask> m_finished, m_downloading;
    CFinishedQrPopup m_popup;
};

TEST_F(QrPopupTest, RestingOnTheIconOfAFinishedTaskSharesItOnceAndOpensOnePopup) {
    // The x position swings by one pixel to either side, so these are 50 real moves that all stay
    // on the icon. Only the first may share the file and run the script.
    for (int i = 0; i < 50; ++i) Hover(POINT{IconPoint(0).x + (i % 3) - 1, IconPoint(0).y});
    ASSERT_EQ(1, ScriptCalls());
    EXPECT_EQ(1, m_dlna->shares());
    EXPECT_EQ(1, m_dlna->starts());
    EXPECT_EQ(1, FilesInTemp());
    HWND popup = m_popup.Window();
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(IsWindowVisible(popup));
    RECT placed;
    GetWindowRect(popup, &placed);
    // The icon's top left corner: 136 pixels into column 3, with its height of 15 centred in the
    // row.
    POINT icon{120 + 136, kHeaderHeight + (kRowHeight - 15) / 2};
    ClientToScreen(*m_control, &icon);
    // A left edge 289 pixels before the icon and a width of 306 put the popup's right edge 17
    // pixels past the icon's left edge.
    EXPECT_EQ(icon.x - 289, placed.left);
    EXPECT_EQ(icon.y - 105, placed.top);
    EXPECT_EQ(306, placed.right - placed.left);
    // The script names the picture exactly, apostrophe and all.
    const host_standins::MainWindowCall* call = m_main->CallsOf(L"execScript")[0];
    ASSERT_TRUE(call->scriptParsed);
    EXPECT_EQ(L"openEx", call->script.function);
    ASSERT_EQ(4u, call->script.args.size());
    const host_standins::ScriptValue* path = call->script.args[3].Member(L"path");
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(m_popup.PictureFile(), path->text);
    // A position of 0 means the path begins with the test's own temp folder, so the picture was
    // not written elsewhere.
    EXPECT_EQ(0u, path->text.find(m_tempFolder));
    EXPECT_TRUE(testing_support::FileExists(path->text));
}

TEST_F(QrPopupTest, APopupAskingToStaySurvivesTheTimerAndClosesWhenItStopsAsking) {
    Hover(IconPoint(0));
    HWND popup = m_popup.Window();
    ASSERT_NE(nullptr, popup);
    const std::wstring picture = m_popup.PictureFile();
    // With 2 as its return value the popup asks to stay. It is set before the mouse leaves the
    // icon, so that the first timer tick already sees it.
    m_main->SetPopupReturnValue(2);
    Hover(POINT{20, IconPoint(0).y});  // off the icon: the timer runs
    const DWORD start = GetTickCount();
    // Pumps messages for some 400 ms, because the timer cannot fire while the thread merely
    // sleeps. The 1000 is only an upper limit.
    testing_support::PumpUntil([&] { return GetTickCount() - start > 400; }, 1000);
    EXPECT_EQ(popup, m_popup.Window());
    m_main->SetPopupReturnValue(0);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return m_popup.Window() == nullptr; }, 2000));
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(testing_support::FileExists(picture));
    EXPECT_EQ(0, FilesInTemp());
}

TEST_F(QrPopupTest, TheQrcodeWindowStaysWhileTheMouseIsOverIt) {
    Hover(IconPoint(0));
    HWND popup = m_popup.Window();
    ASSERT_NE(nullptr, popup);
    RECT placed;
    GetWindowRect(popup, &placed);
    SetCursorPos(placed.left + 20, placed.top + 20);
    // The leave message is sent by hand, so the timer starts at a known moment, with the cursor
    // already on the popup.
    SendMessageW(*m_control, WM_MOUSELEAVE, 0, 0);
    const DWORD start = GetTickCount();
    testing_support::PumpUntil([&] { return GetTickCount() - start > 400; }, 1000);
    EXPECT_EQ(popup, m_popup.Window());
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return m_popup.Window() == nullptr; }, 2000));
}

TEST_F(QrPopupTest, NoPopupForADownloadingTaskOrWithSharingOff) {
    // Row 1 holds the downloading task. Sharing is still on at this point, so the kind of task
    // alone has to prevent the popup.
    Hover(IconPoint(1));
    EXPECT_EQ(0, ScriptCalls());
    EXPECT_EQ(0, m_dlna->shares());
    // The reverse case: a finished task, but with the host's switch off.
    m_playlist->enabled = false;
    Hover(IconPoint(0));
    EXPECT_EQ(0, ScriptCalls());
    EXPECT_EQ(0, m_dlna->shares());
    EXPECT_EQ(0, FilesInTemp());
}

TEST_F(QrPopupTest, APopupTheHostClosedIsForgottenAndItsPictureDeleted) {
    Hover(IconPoint(0));
    HWND popup = m_popup.Window();
    ASSERT_NE(nullptr, popup);
    DestroyWindow(popup);  // the host closed it; the number may name another window soon
    // Nothing is pumped between this move and the checks, so the popup must notice the dead window
    // and delete its picture without waiting for a timer.
    Hover(POINT{20, IconPoint(0).y});
    EXPECT_EQ(nullptr, m_popup.Window());
    EXPECT_EQ(0, FilesInTemp());
    Hover(IconPoint(0));  // a new stay on the icon opens a new one
    EXPECT_EQ(2, ScriptCalls());
    EXPECT_NE(nullptr, m_popup.Window());
}

// Gives two controls a popup each for the same finished task, then lets the mouse leave only the
// second. The first popup has to survive the closing of the other.
TEST_F(QrPopupTest, TwoControlsCloseOnlyTheirOwnPopups) {
    Hover(IconPoint(0));
    HWND first = m_popup.Window();
    ASSERT_NE(nullptr, first);
    OwnerWindow secondOwner(300, 200);
    CFinishedQrPopup secondPopup;
    // Declared after its popup and its owner, so it is destroyed before either of them.
    CReportCtrl3 second;
    secondOwner.handler = [&](NMHDR* header) { return DrivePopup(secondPopup, second, header); };
    const RECT rect{0, 0, 300, 200};
    ASSERT_TRUE(second.Create(0x5600A010, kReportListFinished, &rect, secondOwner.hwnd(), kControlId));
    // Repeats the first control's header, row and column sizes, which makes IconPoint valid for
    // this control too.
    second.Model().SetProperty(RPTP_HEADERHEIGHT, kHeaderHeight);
    second.Model().SetItemHeight(kRowHeight);
    for (int id = 0; id < 4; ++id) {
        RPTCOLUMN column;
        column.width = id < 3 ? 40 : 180;
        second.InsertColumn(id, &column);
        second.ShowColumn(id, id);
    }
    RPTITEM item;
    item.mask = RPTIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(m_finished.p);
    second.Model().InsertItem(&item, RPTI_ROOT, RPTI_LAST);
    m_main->SetPopupReturnValue(2);
    SendMessageW(second, WM_MOUSEMOVE, 0, MAKELPARAM(IconPoint(0).x, IconPoint(0).y));
    HWND other = secondPopup.Window();
    ASSERT_NE(nullptr, other);
    m_main->SetPopupReturnValue(0);
    SendMessageW(second, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return secondPopup.Window() == nullptr; }, 2000));
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(first, m_popup.Window());
}

}  // namespace
}  // namespace report_window_test
