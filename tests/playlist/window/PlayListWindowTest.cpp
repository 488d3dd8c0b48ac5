// The playlist panel as a window: made by the host through IWidget, styled from the skin's
// playlist file, linked to the host, answering the row control's questions (keys, tooltips,
// animated rows), forwarding the wheel and following the server's day.
#include <windows.h>
#include <malloc.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/ReportProperties.h"
#include "graphics/GfxLibrary.h"
#include "graphics/SkinImageCache.h"
#include "graphics/SkinXml.h"
#include "host/ContractId.h"
#include "module/HostServices.h"
#include "playlist/PlayListHost.h"
#include "playlist/PlayListTexts.h"
#include "playlist/PlayListWnd.h"
#include "standins/host/MsgManagerStandin.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/host/TimerStandin.h"
#include "tamrel.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/WidgetChecks.h"
#include "testsupport/ResourceCounters.h"

namespace {

using playlist_tests::PlayListFixture;
using testing_support::TempDir;

// A skin whose playlist file gives values that differ from every default.
constexpr char kSkinA[] = R"(<playlist textFont="DejaVu Sans" fontSize="15">
  <space><row_height row_height="31"/><row_space row_space="2"/><itemToolBar_width itemToolBar_width="60"/></space>
  <color><background normal="#112233"/></color>
  <images><loading normal="loading.gif"/><loadingTV normal="loading.gif"/></images>
</playlist>)";
// One that names nothing: every value is the default again.
constexpr char kSkinB[] = R"(<skin><playlist/></skin>)";

// Writes playlist\playlist.xml and, at the skin folder's root, loading.gif. The result of
// CreateDirectoryW is not looked at: without the folder the write below fails and reports it. An
// ASSERT here leaves only this function, so the caller runs on with the failure recorded.
void WriteSkin(const TempDir& folder, const char* xml) {
    CreateDirectoryW(folder.File(L"playlist").c_str(), nullptr);
    ASSERT_TRUE(testing_support::WriteFileBytes(folder.File(L"playlist\\playlist.xml"), xml));
    // Each frame is 4 x 4 = 16 palette indexes: the first all 1 (white), the second all 2
    // (0xFF0000). Two differing frames make the picture an animated one.
    const DWORD palette[4] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00};
    ASSERT_TRUE(graphics_tests::WriteGif(folder.File(L"loading.gif"), 4, 4, palette,
                                         {{std::vector<BYTE>(16, 1), 10}, {std::vector<BYTE>(16, 2), 10}}, 0));
}

class PlayListWindow : public PlayListFixture {
protected:
    // The panel is made last, by UseSkin, because it needs what comes before: the graphics
    // library, the timer component and the message manager that takes its filter. A test therefore
    // starts with a panel under skin A.
    void SetUp() override {
        ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test";
        PlayListFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_EQ(S_OK, host_standins::RegisterTimerComponent());
        m_msgManager = host_standins::InstallMsgManager();
        ASSERT_TRUE(m_msgManager);
        WriteSkin(m_skinA, kSkinA);
        WriteSkin(m_skinB, kSkinB);
        UseSkin(m_skinA);
    }
    // Takes things down in the reverse of their use: the panel goes while the message manager can
    // still take back its filter, and the cached pictures go once the fixture's panel has let go
    // of them.
    void TearDown() override {
        m_wnd.reset();
        CSkinImageCache::GetInstance()->ClearCache();
        m_msgManager.Release();
        PlayListFixture::TearDown();
    }
    // The host's current skin becomes folder, and a new panel is made under it.
    void UseSkin(const TempDir& folder) {
        // The skin manager has to name the folder before RecreateWindow, since the new panel takes
        // its skin folder from it while being made.
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(folder.path().c_str()));
        RecreateWindow();
    }
    // Asks the model anew on each call, so that values read after UseSkin are those of the new
    // panel. Don't keep the reference across a RecreateWindow.
    const ReportProperties& Props() { return Model().GetProperties(); }

    // As fixture members the folders outlast TearDown, so the skin files are there for as long as
    // a panel may read them.
    TempDir m_skinA, m_skinB;
    CComPtr<host_standins::CMsgManagerStandin> m_msgManager;
};

// The order of the cases matters: skin A comes before the two that expect defaults, so a value
// left over from it would show, and it comes again at the end to prove that the defaults don't
// stick either.
TEST_F(PlayListWindow, TheSkinsPlaylistFileStylesTheRowControl) {
    struct Case {
        const char* name;
        const TempDir* skin;  // null: a skin folder without a playlist file
        int rowHeight, rowSpace;
        COLORREF background;
        float fontSize;
    };
    // Stays empty: no playlist.xml and no loading.gif are written to it.
    TempDir bare;
    const Case cases[] = {
        {"skin A", &m_skinA, 31, 2, RGB(0x11, 0x22, 0x33), 15.0f},
        // Nothing of skin A stays with a panel made under another skin, nor without a file.
        {"skin B", &m_skinB, 27, 0, RGB(0, 0, 0), 13.0f},
        {"no playlist file", &bare, 27, 0, RGB(0, 0, 0), 13.0f},
        {"skin A again", &m_skinA, 31, 2, RGB(0x11, 0x22, 0x33), 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseSkin(*c.skin);
        EXPECT_EQ(c.rowHeight, Model().GetItemHeight());
        EXPECT_EQ(c.rowSpace, Props().itemSpace);
        EXPECT_EQ(0, Props().cellPadding);
        // The property is kept as ARGB while RGB() builds a COLORREF with red in the low byte, so
        // #112233 compares as 0x00332211 only after the conversion.
        EXPECT_EQ(c.background, ArgbToColorref(Props().bkColor));
        // Has to stop the test on null, as the next line reads through the pointer.
        ASSERT_NE(nullptr, Ctrl().GetFont());
        EXPECT_EQ(c.fontSize, Ctrl().GetFont()->m_size);
        EXPECT_TRUE(Props().clickOnDown);
        EXPECT_TRUE(Props().pinGroup);
        EXPECT_FALSE(Props().rowExtraArea);
        EXPECT_EQ(c.skin->path(), m_wnd->GetSkinFolder());
        wchar_t folder[MAX_PATH] = {};
        ASSERT_TRUE(CSkinImageCache::GetInstance()->GetComponentPath(folder));
        // The image cache is one object for the whole process, so its folders must follow the
        // panel made last and not keep those of the case before.
        EXPECT_EQ(c.skin->File(L"playlist"), folder);
        ASSERT_TRUE(CSkinImageCache::GetInstance()->GetCommonPath(folder));
        const std::wstring& path = c.skin->path();
        // Cuts the skin folder's own name and puts common in its place: C:\t\a becomes C:\t and
        // then C:\t\common.
        EXPECT_EQ(path.substr(0, path.find_last_of(L'\\')) + L"\\common", folder) << "beside the skin folder";
    }
}

// Applies a second style to the standing panel, without RecreateWindow. The new XML names the row
// height only, so what skin A had set for the rest must fall back to the defaults: 2 to 0, #112233
// to black, 15 to 13.
TEST_F(PlayListWindow, ASecondStyleOnOnePanelReplacesTheFirst) {
    ASSERT_EQ(31, Model().GetItemHeight());
    TiXmlDocument doc;
    ASSERT_TRUE(SkinXmlParse(doc, "<playlist><space><row_height row_height=\"40\"/></space></playlist>", L"test"));
    m_wnd->ApplyStyle(doc.RootElement());
    EXPECT_EQ(40, Model().GetItemHeight());
    EXPECT_EQ(0, Props().itemSpace) << "skin A's row space went with skin A";
    EXPECT_EQ(RGB(0, 0, 0), ArgbToColorref(Props().bkColor));
    EXPECT_EQ(13.0f, Ctrl().GetFont()->m_size);
    // Skin A's picture did load for this panel, so null here means that ApplyStyle dropped it.
    EXPECT_EQ(nullptr, m_wnd->Style().GetLoadingImage()) << "no picture of skin A";
}

// Unlike UseSkin, ChangeSkin leaves the panel standing and tells it of the new folder, so one and
// the same window goes from skin A to B and back.
TEST_F(PlayListWindow, ASkinChangeWhileThePanelStandsKeepsNothingOfTheOldSkin) {
    ASSERT_EQ(31, Model().GetItemHeight());
    // Counted while the panel is listening, so it is part of the number; that is why one less is
    // expected after DestroyWidget.
    const size_t observers = host_standins::SkinObserverCount();
    struct Case {
        const TempDir* skin;
        int rowHeight;
        COLORREF background;
        bool loading;
    };
    // Skin B goes first because the panel already stands under A: the first step shows values
    // being lost, the second shows them coming back, the picture included.
    const Case cases[] = {{&m_skinB, 27, RGB(0, 0, 0), false}, {&m_skinA, 31, RGB(0x11, 0x22, 0x33), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowHeight);
        ASSERT_EQ(S_OK, host_standins::ChangeSkin(c.skin->path().c_str()));
        EXPECT_EQ(c.rowHeight, Model().GetItemHeight());
        EXPECT_EQ(c.background, ArgbToColorref(Props().bkColor));
        EXPECT_EQ(c.loading, m_wnd->Style().GetLoadingImage() != nullptr);
        EXPECT_EQ(c.skin->path(), m_wnd->GetSkinFolder());
        wchar_t folder[MAX_PATH] = {};
        ASSERT_TRUE(CSkinImageCache::GetInstance()->GetComponentPath(folder));
        EXPECT_EQ(c.skin->File(L"playlist"), folder);
    }
    // The panel stops listening when its window goes.
    ASSERT_TRUE(m_wnd->DestroyWidget());
    EXPECT_EQ(observers - 1, host_standins::SkinObserverCount());
    // A change of skin must still succeed with this panel's window gone, although the fixture
    // holds on to the panel object itself.
    EXPECT_EQ(S_OK, host_standins::ChangeSkin(m_skinB.path().c_str()));
}

// Trailing separators are dropped first, then \playlist is added to the folder and \common to its
// parent. Forward slashes inside the path stay, but the joint is a backslash. A bare name such as
// default has no parent, so common is empty; a path of separators only leaves nothing, so both are
// empty.
TEST(PlayListSkinFolders, ThePlaylistAndCommonFoldersOfASkinFolder) {
    struct Case {
        const wchar_t* skin;
        const wchar_t* component;
        const wchar_t* common;
    };
    const Case cases[] = {
        {L"C:\\app\\skins\\default", L"C:\\app\\skins\\default\\playlist", L"C:\\app\\skins\\common"},
        {L"C:\\app\\skins\\default\\", L"C:\\app\\skins\\default\\playlist", L"C:\\app\\skins\\common"},
        {L"C:\\app\\skins\\default\\\\", L"C:\\app\\skins\\default\\playlist", L"C:\\app\\skins\\common"},
        {L"C:/app/skins/default/", L"C:/app/skins/default\\playlist", L"C:/app/skins\\common"},
        {L"C:\\default", L"C:\\default\\playlist", L"C:\\common"},
        {L"default", L"default\\playlist", L""},
        {L"", L"", L""},
        {L"\\\\", L"", L""},
    };
    for (const Case& c : cases) {
        // Narrows the path character by character for the trace, which is enough because the paths
        // in the table are plain ASCII.
        SCOPED_TRACE(testing::Message() << "\"" << std::string(c.skin, c.skin + wcslen(c.skin)) << "\"");
        const PlayListSkinFolders folders = MakePlayListSkinFolders(c.skin);
        EXPECT_EQ(std::wstring(c.component), folders.component);
        EXPECT_EQ(std::wstring(c.common), folders.common);
    }
}

// Panels are made here without being handed the host, yet link themselves to it. A panel may clear
// the host's pointer only if it is the one pointed at, or closing an old panel would cut off a
// newer one.
TEST_F(PlayListWindow, TheHostsWindowPointerIsClearedOnlyByThePanelItPointsAt) {
    CComObjectCached<CPlayListHost>* host = nullptr;
    ASSERT_EQ(S_OK, CComObjectCached<CPlayListHost>::CreateInstance(&host));
    // CreateInstance hands out the object with no reference counted, so this one keeps the host
    // alive; the raw host pointer is good only as long as hold is.
    CComPtr<IUnknown> hold(host->GetUnknown());
    // Both orders are needed: the first shows the pointer surviving the other panel's end, the
    // second shows it being cleared by its own panel.
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "the older panel goes first" : "the newer panel goes first");
        playlist_tests::PlayListWndRef first, second;
        first.reset(CPlayListWnd::CreateObject());
        ASSERT_TRUE(first);
        EXPECT_EQ(first.get(), host->GetWindow());
        second.reset(CPlayListWnd::CreateObject());
        ASSERT_TRUE(second);
        EXPECT_EQ(second.get(), host->GetWindow()) << "the newest panel is the host's";
        if (firstGoesFirst) {
            first.reset();
            EXPECT_EQ(second.get(), host->GetWindow()) << "the older panel left the newer one linked";
            second.reset();
        } else {
            second.reset();
            // The pointer goes to null and does not fall back to the older panel, although that
            // one still exists.
            EXPECT_EQ(nullptr, host->GetWindow());
            first.reset();
        }
        EXPECT_EQ(nullptr, host->GetWindow());
    }
    // Takes the host's entry out of the service table while hold still keeps the object, so that
    // panels of later tests don't find this host.
    UnregisterHostService(kPlayListHostContract);
}

// DLGC_WANTALLKEYS claims the one key being asked about; DLGC_WANTARROWS is the plain answer for
// the rest. Claiming more would take keys such as Return away from the dialog's own handling.
TEST_F(PlayListWindow, TheRowControlWantsSpaceAndTheUpAndDownArrowsOnly) {
    struct Case {
        const char* name;
        bool withMessage;
        UINT message;
        WPARAM key;
        LRESULT code;
    };
    // The answer depends on the message as well as the key: space counts when pressed but not when
    // released. For the up arrow's code WM_CHAR is claimed too, 0x26 being also the character &.
    const Case cases[] = {
        {"no message", false, 0, 0, DLGC_WANTARROWS},
        {"space down", true, WM_KEYDOWN, VK_SPACE, DLGC_WANTALLKEYS},
        {"space up", true, WM_KEYUP, VK_SPACE, DLGC_WANTARROWS},
        {"up", true, WM_KEYDOWN, VK_UP, DLGC_WANTALLKEYS},
        {"down", true, WM_KEYDOWN, VK_DOWN, DLGC_WANTALLKEYS},
        {"a character with the up arrow's code", true, WM_CHAR, VK_UP, DLGC_WANTALLKEYS},
        {"left", true, WM_KEYDOWN, VK_LEFT, DLGC_WANTARROWS},
        {"right", true, WM_KEYDOWN, VK_RIGHT, DLGC_WANTARROWS},
        {"return", true, WM_KEYDOWN, VK_RETURN, DLGC_WANTARROWS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in for each case, but in the first its address is withheld: lParam is then 0, as
        // when the code is asked for without a message at hand.
        MSG msg{};
        msg.hwnd = Ctrl().m_hWnd;
        msg.message = c.message;
        msg.wParam = c.key;
        // The control asks its owner, which answers for it.
        EXPECT_EQ(c.code, SendMessageW(Ctrl().m_hWnd, WM_GETDLGCODE, c.key,
                                       c.withMessage ? reinterpret_cast<LPARAM>(&msg) : 0));
    }
}

// Rows of the recent list the tooltips and the animation are tried on.
class PlayListWindowRows : public PlayListWindow {
protected:
    void SetUp() override {
        PlayListWindow::SetUp();
        if (HasFatalFailure()) return;
        // Clears the rows the panel came with, so that the three added next stand at known places.
        Model().DeleteAllItems();
        for (const wchar_t* title : {L"First", L"Second", L"Third"}) m_rows.push_back(AddKindRow(RPTI_ROOT, 0, title));
        // Reversing needs something to reverse: the first two rows hold a collapsed child each.
        for (int row : {0, 1}) AddKindRow(m_rows[row], 0, L"child");
    }
    // The first column's cell of a row, looked up by handle because a row's index can change.
    // EXPECT is used as ASSERT can't return from a function with a value; on failure the rectangle
    // may be empty.
    RECT RowRect(int row) {
        RECT cell{};
        EXPECT_TRUE(Model().GetItemRect(Model().GetItemIndex(m_rows[row]), 0, &cell, 0));
        return cell;
    }
    // The hit of a row's cell as the control's hit test gives it, with the part set.
    RPTHITTESTINFO HitOf(int row, long part) {
        RPTHITTESTINFO hit;
        const RECT cell = RowRect(row);
        hit.pt = POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        // The hit test at the middle of the cell fills in the row and rectangle. The part is set
        // afterwards, so that the caller's choice is not overwritten by what lies at that point.
        EXPECT_EQ(Model().GetItemIndex(m_rows[row]), Model().HitTest(&hit));
        hit.part = part;
        return hit;
    }
    // Handles of the three top rows in the order shown; the collapsed children are not kept here.
    std::vector<HRPTITEM> m_rows;
};

// The id's hundreds are the row's place counted from one, the rest tells the tip: the reverse
// button gives 119 on the first row and 219 on the second. Collapsed children don't count, so the
// third row is 3xx although two children come before it.
TEST_F(PlayListWindowRows, ATipsIdNamesItsRowCellAndTipAndItsTextIsACopy) {
    // Marks the middle row alone, so that the same button yields two different texts in the table
    // below.
    ASSERT_TRUE(CPlayListUtils::SetRowStateBits(&Ctrl(), m_rows[1], ROWSTATE_REVERSED, false));
    struct Case {
        const char* name;
        int row;
        long part;
        int id;  // -1: no tip
        const wchar_t* text;  // null: any non-empty text
        // The tip's rectangle then begins one row height left of the hit's: with skin A's 31, a
        // hit starting at 100 gives a tip starting at 69.
        bool movedLeft;
    };
    const Case cases[] = {
        {"a programme's text", 0, 2, 110, L"First", false},
        {"another row's text", 2, 2, 310, L"Third", false},
        {"the reverse button of a reversed row", 1, kPartReverseButton, 219, L"取消反序", true},
        {"the reverse button of another row", 0, kPartReverseButton, 119, L"反序播放本组内的节目", true},
        {"the summary", 2, kPartSummary, 322, nullptr, true},
        {"a part without a tip", 0, 1, -1, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RPTHITTESTINFO hit = HitOf(c.row, c.part);
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        EXPECT_EQ(c.id, m_wnd->FillToolTip(&Ctrl(), hit, &tool));
        // Without a tip the text must stay null, so there is nothing to free and the checks below
        // don't apply.
        if (c.id < 0) {
            EXPECT_EQ(nullptr, tool.lpszText) << "no text to own";
            continue;
        }
        ASSERT_NE(nullptr, tool.lpszText);
        if (c.text) EXPECT_STREQ(c.text, tool.lpszText);
        else EXPECT_NE(L'\0', tool.lpszText[0]);
        EXPECT_EQ(static_cast<UINT_PTR>(c.id), tool.uId);
        EXPECT_EQ(Ctrl().m_hWnd, tool.hwnd);
        EXPECT_EQ(nullptr, tool.hinst) << "the control frees texts without a module only";
        EXPECT_EQ(hit.rect.left - (c.movedLeft ? Model().GetItemHeight() : 0), tool.rect.left);
        EXPECT_EQ(hit.rect.top, tool.rect.top);
        // _msize only works on a block of the C heap, so this also proves that the text may be
        // passed to free. First needs (5 + 1) * 2 = 12 bytes, terminator included.
        EXPECT_GE(_msize(tool.lpszText), (wcslen(tool.lpszText) + 1) * sizeof(wchar_t)) << "a heap block of its own";
        free(tool.lpszText);  // as the control does
    }
    // A missing control or tool structure gives -1, the same answer as a part without a tip; so
    // does the untouched hit below, which names no row.
    EXPECT_EQ(-1, m_wnd->FillToolTip(nullptr, HitOf(0, 2), nullptr));
    RPTHITTESTINFO none;
    TOOLINFOW tool{};
    EXPECT_EQ(-1, m_wnd->FillToolTip(&Ctrl(), none, &tool));
}

TEST_F(PlayListWindowRows, TipTextsLeaveNothingBehindWhenTheControlFreesThem) {
    // Taken once and outside the cycle, so that the repeated work is FillToolTip alone. The last
    // hit has no tip and goes through the path that allocates no text.
    const RPTHITTESTINFO hits[] = {HitOf(0, 2), HitOf(1, kPartReverseButton), HitOf(2, kPartSummary), HitOf(1, 1)};
    auto cycle = [&] {
        for (const RPTHITTESTINFO& hit : hits) {
            TOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            // The rule the control follows: a text is freed only if a tip was given and no module
            // is named as its source.
            if (m_wnd->FillToolTip(&Ctrl(), hit, &tool) >= 0 && !tool.hinst) free(tool.lpszText);
        }
    };
    // One round before counting lets allocations that are made once and kept happen outside the
    // measurement.
    cycle();
    const size_t before = testing_support::HeapBytesInUse();
    for (int i = 0; i < 200; ++i) cycle();
    // The margin allows for small unrelated changes but not for a leak: 200 rounds losing only the
    // 12 bytes of First would already come to 2400.
    EXPECT_LT(testing_support::HeapBytesInUse(), before + 1024);
}

TEST_F(PlayListWindowRows, TheNodeAtAPointIsTheRowUnderItOrNone) {
    const RECT first = RowRect(0), last = RowRect(2);
    struct Case {
        const char* name;
        POINT point;
        int row;  // index into m_rows, -1 none
    };
    // A rectangle's bottom lies just outside it, so bottom - 1 is the last row's lowest pixel. A
    // context menu opened from the keyboard reports -1, -1, which must not be taken for a place on
    // a row.
    const Case cases[] = {
        {"on the first row", {10, (first.top + first.bottom) / 2}, 0},
        {"on the last row", {10, last.bottom - 1}, 2},
        {"below the rows", {10, last.bottom + 40}, -1},
        {"the menu key's point", {-1, -1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a value that is not null, so that the null found later proves the function
        // wrote to it. A raw pointer is used because a smart one would try to release the 1.
        IDispatch* node = reinterpret_cast<IDispatch*>(1);
        const int index = CPlayListUtils::GetNodeAtPoint(&Ctrl(), c.point, &node);
        EXPECT_EQ(c.row < 0 ? RPT_NOROW : Model().GetItemIndex(m_rows[c.row]), index);
        EXPECT_EQ(nullptr, node) << "node-less rows hand out no node";
    }
}

// With the 60 added rows there are 63 at the top level, at 31 pixels each 1953 without the space
// between them; the check on the client width confirms that this is more than the control shows.
TEST_F(PlayListWindowRows, RowsAreDrawnAndHitUpToTheVerticalBarAndNeverScrollSideways) {
    for (int i = 0; i < 60; ++i) AddKindRow(RPTI_ROOT, 0, L"More");
    // Paints at once, so that the sizes below are read from a control that has already drawn the
    // long list.
    Ctrl().Invalidate();
    UpdateWindow(Ctrl().m_hWnd);
    RECT window{}, client{};
    GetWindowRect(Ctrl().m_hWnd, &window);
    GetClientRect(Ctrl().m_hWnd, &client);
    ASSERT_LT(client.right, window.right - window.left) << "the rows overflow: the vertical bar shows";
    EXPECT_EQ(0, GetWindowLongW(Ctrl().m_hWnd, GWL_STYLE) & WS_HSCROLL) << "no horizontal bar";
    const RECT cell = RowRect(0);
    const RECT draw = m_wnd->GetDrawRect(cell, 1);
    EXPECT_LE(draw.right, client.right - 1) << "what is drawn at the row's right end stays in view";
    // A point left of the bar, at the row's visible right end, is tested against the row.
    RPTHITTESTINFO hit;
    // The client's right edge is exclusive: right - 1 is the last visible column and right - 2
    // lies just inside it.
    hit.pt = POINT{client.right - 2, (cell.top + cell.bottom) / 2};
    EXPECT_EQ(Model().GetItemIndex(m_rows[0]), Model().HitTest(&hit));
    RECT background = m_wnd->ClipToRows(cell);
    EXPECT_EQ(client.right, background.right);
}

TEST_F(PlayListWindowRows, AnAnimationStepRedrawsOnlyItsRow) {
    ASSERT_TRUE(m_wnd->Style().GetLoadingImage());
    // The pictures report their steps to the panel's window and not to the row control's, although
    // it is the control that gets redrawn.
    EXPECT_EQ(m_wnd->m_hWnd, m_wnd->Style().GetLoadingImage()->GetAnimWnd());
    EXPECT_EQ(m_wnd->m_hWnd, m_wnd->Style().GetLoadingTVImage()->GetAnimWnd());
    UpdateWindow(Ctrl().m_hWnd);
    // Returns the area waiting to be painted and then marks it as done, so each call sees only
    // what was invalidated since the last one. With nothing waiting the box is empty.
    auto invalid = [&] {
        RECT box{};
        GetUpdateRect(Ctrl().m_hWnd, &box, FALSE);
        ValidateRect(Ctrl().m_hWnd, nullptr);
        return box;
    };
    invalid();
    const RECT second = RowRect(1), third = RowRect(2);
    // The context is the window base, as the style's pictures were given it.
    void* const base = static_cast<CPlayListUtils*>(m_wnd.get());
    CPlayListUtils::RedrawAnimatedRow(static_cast<int>(reinterpret_cast<INT_PTR>(m_rows[1])), base);
    const RECT redrawn = invalid();
    EXPECT_EQ(second.top, redrawn.top);
    EXPECT_GE(redrawn.bottom, second.bottom);
    // The redrawn box may take in the space below the row, 2 pixels under skin A, but nothing of
    // the third row.
    EXPECT_LE(redrawn.bottom, third.top) << "the next row stays as it is";
    // A row that went, no row and no window redraw nothing.
    Model().DeleteItem(m_rows[2], FALSE);
    // Deleting the row invalidates the control by itself; that is discarded so that it isn't taken
    // for the work of the steps below.
    invalid();
    // The first handle belongs to the row just deleted. It has to be recognised as gone by looking
    // it up, not by reading through it.
    for (const auto& step : {std::make_pair(m_rows[2], base), std::make_pair(HRPTITEM{nullptr}, base),
                             std::make_pair(m_rows[0], static_cast<void*>(nullptr))}) {
        CPlayListUtils::RedrawAnimatedRow(static_cast<int>(reinterpret_cast<INT_PTR>(step.first)), step.second);
        const RECT none = invalid();
        EXPECT_TRUE(IsRectEmpty(&none));
    }
}

}  // namespace

namespace {

TEST_F(PlayListWindow, TheHostMakesANewPanelPerRequestAndEmbedsItThroughIWidget) {
    ASSERT_TRUE(LoadLibraryW(L"tamrel.dll"));  // kept for the run: its objects may outlive the test
    // Gets the factory from the library itself, so the class need not be registered on the
    // machine.
    CComPtr<IClassFactory> factory = testing_support::LibraryClassFactory(L"tamrel.dll", CLSID_RecentPlayList);
    ASSERT_TRUE(factory);
    CComPtr<IRecentPlayList> one, two;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IRecentPlayList, reinterpret_cast<void**>(&one)));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IRecentPlayList, reinterpret_cast<void**>(&two)));
    EXPECT_NE(one.p, two.p);
    CComQIPtr<IMsgFilter> filter(one);
    EXPECT_TRUE(filter);
    CComQIPtr<IWidget> widget(one);
    testing_support::ExpectWidgetLifecycle(widget, m_frame.hwnd(), m_wnd->m_hWnd);
    // Asked twice, the widget answers the window it made; its filter is the host's while it stands.
    const size_t filters = m_msgManager->FilterCount();
    const HWND made = widget->Create(m_frame.hwnd(), 0);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, widget->Create(m_frame.hwnd(), 0));
    EXPECT_EQ(kPlayListWndId, static_cast<UINT>(GetDlgCtrlID(made)));
    // The upper half of the style word holds the general window styles, the lower half those of
    // the window class. Comparing the whole upper half also rules out a border or scroll bar of
    // the panel's own.
    EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              static_cast<DWORD>(GetWindowLongW(made, GWL_STYLE)) & 0xFFFF0000u);
    EXPECT_EQ(filters + 1, m_msgManager->FilterCount());
    EXPECT_TRUE(widget->Destroy());
    EXPECT_EQ(filters, m_msgManager->FilterCount());
}

// Made and destroyed by the host under one frame, each panel gives back its windows, GDI
// objects and memory: its style's pictures and fonts, its tooltip, its message filter.
TEST_F(PlayListWindow, PanelsTheHostMakesAndDestroysLeaveNothingBehind) {
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            CComPtr<CPlayListWnd> panel;
            // Attach takes over the reference from CreateObject without adding one, so the Release
            // further down is the panel's last.
            panel.Attach(CPlayListWnd::CreateObject());
            ASSERT_TRUE(panel);
            IWidget* widget = panel;
            const HWND made = widget->Create(m_frame.hwnd(), 0);
            ASSERT_NE(nullptr, made);
            // Sends the size directly, so that the panel lays itself out for 300 x 500 and the
            // paint that follows has something to use.
            SendMessageW(made, WM_SIZE, 0, MAKELPARAM(300, 500));
            UpdateWindow(made);
            // Makes sure the picture really was loaded; otherwise the cycle would find no leak
            // merely because it had used nothing.
            ASSERT_TRUE(panel->Style().GetLoadingImage());
            EXPECT_TRUE(widget->Destroy());
            panel.Release();
            // Waits until the manager's events have been delivered, as memory held by one still
            // under way would count as growth.
            testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; });
        },
        3, 30);
    EXPECT_EQ("", growth.Leaks());
    EXPECT_EQ(1u, m_msgManager->FilterCount()) << "only the filter of the fixture's panel stays";
}

// A wheel message goes to the focus window, so the panel's filter passes it on when the mouse is
// over the list. If the list is already the target it must be left alone, or it would be posted
// again and again.
TEST_F(PlayListWindow, TheWheelGoesToTheListUnderTheMouse) {
    testing_support::TestParentWindow outside(100, 100);
    // Placed at 500, 0 with a size of 100 x 100, so that overOutside at 550, 50 is its middle. It
    // is not activated, which leaves the focus as it was.
    ASSERT_TRUE(SetWindowPos(outside.hwnd(), HWND_TOP, 500, 0, 100, 100, SWP_NOACTIVATE));
    const HWND list = Ctrl().m_hWnd;
    RECT listRect;
    GetWindowRect(list, &listRect);
    const POINT overList{listRect.left + 40, listRect.top + 40};
    const POINT overOutside{550, 50};
    struct Case {
        const char* name;
        UINT message;
        HWND target;
        POINT cursor;
        bool forwarded;
    };
    const Case cases[] = {
        {"over the list, the focus elsewhere", WM_MOUSEWHEEL, outside.hwnd(), overList, true},
        {"over the list, which has it already", WM_MOUSEWHEEL, list, overList, false},
        {"over a window that is not the panel's", WM_MOUSEWHEEL, list, overOutside, false},
        {"not a wheel", WM_MOUSEMOVE, outside.hwnd(), overList, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The real cursor and the message's lParam are set to the same point, so the outcome
        // doesn't hang on which of them is read.
        ASSERT_TRUE(SetCursorPos(c.cursor.x, c.cursor.y));
        MSG flush;
        // Moving the cursor can itself queue mouse messages. They are removed so that the search
        // below finds only what the filter posted, above all in the WM_MOUSEMOVE case.
        while (PeekMessageW(&flush, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
        MSG msg{};
        msg.hwnd = c.target;
        msg.message = c.message;
        // The turn is the high word, here one notch of -120, which the cast to WORD keeps as
        // 0xFF88; the low word says that no key or button is held.
        msg.wParam = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
        msg.lParam = MAKELPARAM(c.cursor.x, c.cursor.y);
        // The host's loop asks its filters before it dispatches.
        EXPECT_EQ(c.forwarded, m_msgManager->PreTranslate(&msg));
        MSG posted{};
        const bool arrived = PeekMessageW(&posted, list, c.message, c.message, PM_REMOVE) != FALSE;
        EXPECT_EQ(c.forwarded, arrived);
        if (arrived) {
            EXPECT_EQ(msg.wParam, posted.wParam);
            EXPECT_EQ(msg.lParam, posted.lParam);
        }
    }
    VARIANT_BOOL consumed = VARIANT_FALSE;
    // A null message is accepted and simply not consumed, so the host would go on with it as
    // usual.
    EXPECT_EQ(S_OK, static_cast<IMsgFilter*>(m_wnd.get())->PreTranslateMessage(nullptr, &consumed));
    EXPECT_EQ(VARIANT_FALSE, consumed);
}

TEST_F(PlayListWindow, ANewServerDayRebuildsTheLiveListOnly) {
    // A DATE counts days, with the time as its fraction: 23/24 + 59/1440 is 23:59. kSameDay is
    // half a minute later and still has the whole part 46000; kNextDay has 46001.
    constexpr DATE kEvening = 46000.0 + 23.0 / 24 + 59.0 / 1440;  // 23:59
    constexpr DATE kSameDay = 46000.0 + 23.0 / 24 + 59.5 / 1440;
    constexpr DATE kNextDay = 46001.0 + 1.0 / 1440;               // 00:01
    // The time is set before the panel is made, so that the day it starts from is 46000.
    m_manager->SetServerTime(kEvening);
    RecreateWindow();
    // Sends the timer's message directly, so the check runs at once and the test need not wait for
    // the timer.
    auto tick = [&] { SendMessageW(m_wnd->m_hWnd, WM_TIMER, CPlayListWnd::kTimerDayCheck, 0); };
    struct Case {
        const char* name;
        long list;
        DATE now;
        bool rebuilt;
    };
    // The cases build on one panel. Midnight passing under the recent list rebuilds nothing, but
    // the day must not count as dealt with, since the live list still has to be rebuilt when it is
    // shown; after that the same day does nothing more.
    const Case cases[] = {
        {"the same day", LISTTYPE_LIVETV, kSameDay, false},
        {"midnight under the recent list", LISTTYPE_RECENT, kNextDay, false},
        {"the live list shown on the new day", LISTTYPE_LIVETV, kNextDay, true},
        {"that day once more", LISTTYPE_LIVETV, kNextDay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_wnd->FilterList(c.list, true);
        // Counted after FilterList, so that requests made by switching the list are not taken for
        // the tick's.
        const int requests = m_manager->tvChannelRequests();
        m_manager->SetServerTime(c.now);
        tick();
        // The live list asks for its channels and their guides again.
        EXPECT_EQ(requests + (c.rebuilt ? 1 : 0), m_manager->tvChannelRequests());
        EXPECT_EQ(c.list, m_wnd->GetListType());
    }
}

}  // namespace
