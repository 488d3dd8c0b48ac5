// The download window as a component: registration, widget and passport lifetimes, the skin
// and its changes, the layout of the playing line, and what IDownloadHost answers.
#include <regex>

#include "tests/downloadui/DownloadWindowFixture.h"
#include "ReportCtrl_download/HoverTool3.h"
#include "testsupport/ResourceCounters.h"
#include "tests/support/TraceLines.h"

namespace {

// COM promises equal pointers for one object only when both come from QueryInterface for IUnknown.
// Pointers to two of its interfaces may differ, so the tests compare objects through this. Null
// stays null.
CComPtr<IUnknown> Identity(IUnknown* object) {
    CComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    return identity;
}

// What the host's service manager holds under "chdownloadwnd_3;1", as its identity.
CComPtr<IUnknown> RegisteredHost() {
    CComPtr<IHostServiceManager> services;
    // Attach takes over the reference that comes with the returned pointer; assigning it would add
    // a second one that nobody gives back.
    services.Attach(GetServiceManager());
    CComPtr<IUnknown> object;
    // When nothing is registered the pointer stays null, and so does the identity returned, which
    // the tests read as "not registered".
    if (services) services->GetRegisteredObject(HOST_CONTRACT(L"chdownloadwnd_3;1"), 0, &object);
    return Identity(object);
}

class DownloadHost : public DownloadWindow {};

// Two lifetimes are told apart: the passport sink belongs to the object, from its creation to its
// last release, while the service registration belongs to the window, from Create to Destroy.
TEST_F(DownloadHost, RegistrationLivesWithTheWindowAndThePassportSinkWithTheObject) {
    {
        // CreateInstance returns an object with a reference count of zero. The pointer below takes
        // the first reference, and leaving the block gives it back and deletes the object.
        CComObject<CDownloadHost>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CDownloadHost>::CreateInstance(&object));
        CComPtr<IUnknown> hold(object->GetUnknown());
        EXPECT_EQ(1u, m_passport->sinkCount());
        EXPECT_FALSE(RegisteredHost()) << "an object without a window is registered";
    }
    EXPECT_EQ(0u, m_passport->sinkCount()) << "the passport still calls an object that is gone";
    ASSERT_TRUE(Open());
    EXPECT_EQ(Identity(m_widget), RegisteredHost());
    // A second download window registers over the first; the first must not remove it.
    CComObject<CDownloadHost>* second = nullptr;
    ASSERT_EQ(S_OK, CComObject<CDownloadHost>::CreateInstance(&second));
    // Keeps the second object alive past its Destroy, which the last check of this test depends
    // on.
    CComPtr<IWidget> secondWidget(static_cast<IWidget*>(second));
    // Set before Create, so that the window works with the fake shell from its start.
    second->SetShellCalls(FakeShell::Calls());
    ASSERT_TRUE(secondWidget->Create(m_parent.hwnd(), 0));
    EXPECT_EQ(Identity(secondWidget), RegisteredHost());
    // The registration under this name now belongs to the second window. Closing the first must
    // compare before removing, or the host would lose a window that is still open.
    Close();
    EXPECT_EQ(Identity(secondWidget), RegisteredHost()) << "the first window removed the second's registration";
    EXPECT_TRUE(secondWidget->Destroy());
    EXPECT_FALSE(RegisteredHost());
    // The one sink left is the second object's: its window is destroyed, but secondWidget still
    // holds it. The first object's sink went when it was closed.
    EXPECT_EQ(1u, m_passport->sinkCount()) << "the second object still holds its sink";
}

TEST_F(DownloadHost, WidgetMakesOneWindowAndDestroysIt) {
    // This test creates the widget itself instead of going through Open, so it has to register the
    // skin manager on its own.
    ASSERT_EQ(S_OK, RegisterSkinManager(DefaultSkinFolder().c_str()));
    CComObject<CDownloadHost>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CDownloadHost>::CreateInstance(&object));
    CComPtr<IWidget> widget(static_cast<IWidget*>(object));
    // Without a parent no window is made, and the object stays usable: the Create below with a
    // real parent succeeds.
    EXPECT_EQ(nullptr, widget->Create(nullptr, 0));
    EXPECT_EQ(nullptr, widget->GetHwnd());
    const HWND window = widget->Create(m_parent.hwnd(), 7);
    ASSERT_TRUE(window);
    EXPECT_EQ(window, widget->Create(m_parent.hwnd(), 8)) << "a second Create makes another window";
    EXPECT_EQ(window, widget->GetHwnd());
    EXPECT_EQ(m_parent.hwnd(), GetParent(window));
    EXPECT_TRUE(widget->Destroy());
    EXPECT_FALSE(IsWindow(window));
    // A second Destroy finds no window and says so by returning FALSE.
    EXPECT_FALSE(widget->Destroy());
    EXPECT_EQ(nullptr, widget->GetHwnd());
}

TEST_F(DownloadHost, TheSkinMakesEveryNode) {
    ASSERT_TRUE(Open());
    // The buttons of the two lists share places, for example begin and delete 2 both at 10, 8, so
    // one list's set has to be hidden while the other's is shown. Six depend on a selection and
    // start disabled; the folder button and the playing line's button do not.
    const struct {
        int id;
        bool enabled;
        int left, top;  // in the window, from the skin
    } buttons[] = {
        {kIdBeginBtn, false, 10, 8},  {kIdPauseBtn, false, 76, 8},    {kIdDeleteBtn1, false, 142, 8},
        {kIdPlayBtn1, false, 208, 8}, {kIdDeleteBtn2, false, 10, 8},  {kIdPlayBtn2, false, 76, 8},
        {kIdOpenFolderBtn, true, 700, 8}, {kIdDownloadPlayingBtn, true, 0, 8},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(testing::Message() << "button " << b.id);
        const HWND button = GetDlgItem(m_window, b.id);
        ASSERT_TRUE(button);
        EXPECT_EQ(b.enabled, IsWindowEnabled(button) != FALSE);
        RECT r;
        GetWindowRect(button, &r);
        // GetWindowRect answers in screen coordinates. Mapping from null converts both corners of
        // the rectangle to the client area of the window, where the skin's positions apply.
        MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&r), 2);
        // A left of 0 in the table means that it is not compared: the playing line's button is
        // placed after the text, so its position depends on the text's width.
        if (b.left) {
            EXPECT_EQ(b.left, r.left);
        }
        EXPECT_EQ(b.top, r.top);
    }
    // The downloading list is shown with its buttons, the finished list's are hidden.
    EXPECT_TRUE(Shown(kBtnBegin) && Shown(kBtnPause) && Shown(kBtnDelete1));
    EXPECT_FALSE(Shown(kBtnDelete2) || Shown(kBtnPlay2));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_window, kIdDownloadPlayingBtn))) << "no programme plays yet";
    ASSERT_TRUE(Downloading() && Finished());
    EXPECT_EQ(static_cast<CBaseTaskWnd*>(Downloading()), m_host->GetCurrentList());
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_window, kIdDownloadingList)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_window, kIdFinishedList)));
    EXPECT_TRUE(GetDlgItem(GetDlgItem(m_window, kIdDownloadingList), kIdDownloadingReport));
    EXPECT_TRUE(GetDlgItem(GetDlgItem(m_window, kIdFinishedList), kIdFinishedReport));
    EXPECT_EQ(7, Report(Downloading()).Model().GetShownColumnCount());
    EXPECT_EQ(4, Report(Finished()).Model().GetShownColumnCount());
    EXPECT_EQ(48, Report(Downloading()).Model().GetItemHeight());
    RECT list;
    GetWindowRect(GetDlgItem(m_window, kIdDownloadingList), &list);
    EXPECT_EQ(820, list.right - list.left);
    EXPECT_EQ(400, list.bottom - list.top);
    EXPECT_TRUE(m_host->FindPlayingText());
    EXPECT_EQ(kSkinVersion30, m_host->GetSkinVersion());
    EXPECT_EQ(kSkinVersion30, Downloading()->GetSkinVersion());
    // Registrations of a window with a skin.
    EXPECT_EQ(1u, m_messages->FilterCount());
    // One message filter and one skin observer while the window is open, and none after Close. A
    // registration left behind would have the host call a window that is gone.
    EXPECT_EQ(1u, SkinObserverCount());
    Close();
    EXPECT_EQ(0u, m_messages->FilterCount());
    EXPECT_EQ(0u, SkinObserverCount());
}

TEST_F(DownloadHost, ANewSkinKeepsTheButtonWindowsAndBringsItsOwnImages) {
    ASSERT_TRUE(Open());
    // Pause is enabled and begin left disabled, so both states have to come through the change of
    // skin. A button that was merely reset to its default would show up here.
    EnableWindow(ButtonWindow(kBtnPause), TRUE);
    // The handles are taken before the change. Finding the same ones afterwards proves that the
    // windows were moved and redrawn, not replaced.
    const HWND begin = ButtonWindow(kBtnBegin), pause = ButtonWindow(kBtnPause);
    // The new skin: buttons elsewhere, another downloading icon.
    TempDir other;
    // Two edits to the default skin: begin moves from 10 to 30, and the name of the downloading
    // icon is replaced with that of the waiting one. The first shows in the layout, the second
    // just in what the list paints.
    const std::wstring folder = SkinVariant(other, [](std::string text) {
        text = std::regex_replace(text, std::regex("id=\"dtBeginBtn\" left=\"10\""), "id=\"dtBeginBtn\" left=\"30\"");
        return std::regex_replace(text, std::regex("state_downloading.png"), "state_wait.png");
    });
    ASSERT_EQ(S_OK, ChangeSkin(folder.c_str()));
    kyvod_test::PumpPending();
    EXPECT_EQ(begin, ButtonWindow(kBtnBegin)) << "a second BUTTON window";
    EXPECT_EQ(pause, ButtonWindow(kBtnPause));
    EXPECT_FALSE(Enabled(kBtnBegin));
    EXPECT_TRUE(Enabled(kBtnPause)) << "the button's state was lost";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_window, kIdOpenFolderBtn)));
    RECT r;
    GetWindowRect(begin, &r);
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(30, r.left);
    // The list draws the new skin's icon: a running task's state cell shows the blue clock,
    // not the green arrow.
    CComPtr<IDownloadingTask> task = AddTaskInStep(5, 6);
    // Step 6 is a running task, whose state cell in column 0 shows the icon that was swapped.
    RECT cell = {};
    ASSERT_TRUE(Report(Downloading()).Model().GetItemRect(RowOf(Downloading(), 5), 0, &cell, 0));
    // The cell is given in the coordinates of the report, but the picture is taken of the whole
    // window, so it has to be moved there before pixels are read.
    MapWindowPoints(Report(Downloading()).m_hWnd, m_window, reinterpret_cast<POINT*>(&cell), 2);
    testing_support::Picture picture;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(m_window, &picture));
    int blue = 0, green = 0;
    for (int y = cell.top; y < cell.bottom; ++y) {
        for (int x = cell.left; x < cell.right; ++x) {
            const DWORD c = picture.at(x, y);
            // The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in the lowest byte.
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            // A pixel counts as blue when it clearly exceeds both other channels: 40, 100, 200
            // counts, since 200 is above 40 + 60 and above 100 + 40. Grey, white and black pixels
            // count for neither colour.
            blue += b > r + 60 && b > g + 40 ? 1 : 0;
            green += g > r + 60 && g > b + 40 ? 1 : 0;
        }
    }
    // A minimum number of pixels is asked for instead of an exact picture, so smoothing at the
    // edges of the icon does not matter.
    EXPECT_GT(blue, 50);
    EXPECT_EQ(0, green) << "the old skin's image names are kept";
}

TEST_F(DownloadHost, WithoutASkinTheWindowStaysEmptyAndRegistersNothing) {
    TempDir empty;
    // Open succeeds although the folder holds no skin: the window itself does not depend on one,
    // just its contents do.
    ASSERT_TRUE(Open(empty.path()));
    EXPECT_FALSE(Downloading());
    EXPECT_FALSE(Finished());
    EXPECT_EQ(0u, m_messages->FilterCount());
    EXPECT_EQ(0u, SkinObserverCount());
    // An unlikely value, so that the check after GetTaskCounts shows the call returned S_OK
    // without writing to it.
    long value = 77;
    EXPECT_EQ(E_FAIL, m_host->GetAllDownloadingInfo(0, &value));
    CComPtr<IDispatch> selected;
    EXPECT_EQ(S_FALSE, m_host->get_CurrentSelectedTask(1, &selected));
    EXPECT_EQ(S_OK, m_host->GetTaskCounts(1, &value));
    EXPECT_EQ(77, value);
    // List 1 is a known list that does not exist here, which is a failure. List 3 is no list at
    // all and is passed over with S_OK.
    EXPECT_EQ(E_FAIL, m_host->OnCommandHandler(1, 0));
    EXPECT_EQ(S_OK, m_host->OnCommandHandler(3, 0));
    // Events of the manager change nothing and break nothing.
    CComPtr<IDownloadingTask> task = AddTaskInStep(3, 7);
    // The manager has been given the task above already. The handlers are then called directly so
    // that their return values can be checked with no list to put a row in.
    EXPECT_EQ(S_OK, m_host->OnItemAdd(task));
    EXPECT_EQ(S_OK, m_host->OnStopBinding(VARIANT_FALSE, 0, task));
}

TEST_F(DownloadHost, SkinsMissingNodesOrWithHostileValuesLoadWhatTheyCan) {
    // Text that cannot be parsed gives no lists. Text that can be parsed gives both list windows
    // even when it has no node for them, and whatever buttons have a known id.
    const struct {
        const char* name;
        // Written out as the configuration file of a skin folder that has nothing else in it. The
        // large numbers do not fit in 32 bits, and "1e999" is beyond a double. "DTBEGINBTN"
        // repeats "dtBeginBtn" in other letters and must not make a second window, so ids are
        // compared without regard to case.
        std::string xml;
        bool lists;      // the list windows exist
        int buttons;     // tool button windows made
    } cases[] = {
        {"only a window", "<window/>", true, 0},
        {"text that does not parse", "<window><button id=\"dtBeginBtn\"", false, 0},
        {"nested far too deep", std::string(2000, '<') + "window>", false, 0},
        {"a button of no known id", "<window><button id=\"dtBtn\"/><button id=\"dtFinishBtn\"/><button/></window>", true, 0},
        {"a button twice", "<window><button id=\"dtBeginBtn\"/><button id=\"DTBEGINBTN\" left=\"50\"/></window>", true, 1},
        {"hostile numbers", "<window width=\"99999999999\"><button id=\"dtPauseBtn\" left=\"-99999999999\" width=\"-5\""
                            " height=\"99999999999\"/><dt itemHeight=\"-3\" textFontSize=\"1e999\" textFontFace=\"x\""
                            " textFontColor=\"#fff\" itemMargin=\"1,2\" version=\"2.7x\"/></window>", true, 1},
        {"a list of another id", "<window><downloadTask id=\"dtOther\"><dtHeader><header value=\"a\" width=\"5\"/>"
                                 "</dtHeader></downloadTask></window>", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir skin;
        // The configuration is read from the "download" folder of the skin, which has to exist
        // before the file can be written.
        CreateDirectoryW(skin.File(L"download").c_str(), nullptr);
        ASSERT_TRUE(testing_support::WriteFileBytes(skin.File(L"download\\dtconfig_3.xml"), c.xml));
        ASSERT_TRUE(Open(skin.path()));
        EXPECT_EQ(c.lists, Downloading() != nullptr);
        int made = 0;
        for (int b = 0; b < kToolButtonCount; ++b) made += ButtonWindow(static_cast<DownloadToolButton>(b)) ? 1 : 0;
        EXPECT_EQ(c.buttons, made);
        if (Downloading()) {
            // No case describes columns for a list with a known id; the header in the last one
            // belongs to "dtOther", so it must not end up in either list.
            EXPECT_EQ(0, Report(Downloading()).Model().GetShownColumnCount());
            // Holds for a skin that names no version and also for the text "2.7x".
            EXPECT_EQ(kSkinVersion30, m_host->GetSkinVersion());
            // Nothing is checked after these two messages. They run the layout and a command while
            // nodes, buttons and columns are missing, which the window has to survive.
            SendMessageW(m_window, WM_SIZE, 0, MAKELPARAM(300, 200));
            SendMessageW(m_window, WM_COMMAND, kIdBeginBtn, 0);
        }
        // Closed for each case, so the next Open loads its own skin into a new window.
        Close();
    }
}

// The toolbar's picture and the buttons' image named by "dtconfig_3.xml" come from the skin
// folder only: names that climb out of it or are absolute are refused with a log line, and
// the file they name is not drawn.
TEST_F(DownloadHost, ASkinsImageNamesReachNoFileOutsideItsFolder) {
    TempDir root;
    // CreateDirectoryW makes one level at a time, so "skins" has to come before "skins\hostile".
    for (const wchar_t* folder : {L"skins", L"skins\\hostile", L"outside"}) CreateDirectoryW(root.File(folder).c_str(), nullptr);
    const std::wstring toolbar = DefaultSkinFolder() + L"\\download\\toolbar.png";
    const std::wstring outside = root.File(L"outside\\x.png");
    // The file outside is a copy of the real toolbar. If one of the refused names were followed,
    // the window would look just like the default one, and the comparison of pixels would notice.
    ASSERT_TRUE(CopyFileW(toolbar.c_str(), outside.c_str(), FALSE));
    std::string outsideUtf8;
    for (wchar_t c : outside) outsideUtf8 += static_cast<char>(c);  // the temporary folder is ASCII
    // A column through the toolbar as the default skin shows it: the window has no
    // advertisement strip here, so the toolbar lies at its top.
    const auto toolbarColumn = [](const testing_support::Picture& p) {
        std::vector<DWORD> column;
        // x = 600 lies between the play button, which starts at 208, and the folder button, which
        // starts at 700, so the column crosses the toolbar's own picture.
        for (int y = 0; y < 40; ++y) column.push_back(p.at(600, y));
        return column;
    };
    ASSERT_TRUE(Open());
    testing_support::Picture shown;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(m_window, &shown));
    // Taken with the default skin, as the reference for both outcomes: equal when the image is
    // drawn, different when it is refused.
    const std::vector<DWORD> toolbarShown = toolbarColumn(shown);
    Close();
    // The skin lies in skins\hostile under the root. Two steps up lead to the root and from there
    // to outside\x.png; starting in "download" it takes three. So the refused names all point at a
    // file that exists, and a missing file cannot be the reason it is not drawn.
    const struct {
        const char* name;
        std::string image;  // for the toolbar and every button
        bool drawn;
    } cases[] = {
        {"the skin's own file", "download\\toolbar.png", true},
        {"two levels up", "..\\..\\outside\\x.png", false},
        {"up through a folder", "download\\..\\..\\..\\outside\\x.png", false},
        {"absolute", outsideUtf8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring skin = SkinVariant(root.File(L"skins\\hostile"), [&](std::string text) {
            text = std::regex_replace(text, std::regex("image=\"download\\\\(toolbar|tool_button)\\.png\""),
                                      "image=\"" + std::regex_replace(c.image, std::regex("\\\\"), "\\\\") + "\"");
            return text;
        });
        // Made before the window opens, so a refusal is recorded whether it comes while the skin
        // is loaded or while it is painted.
        testing_support::TraceLines log;
        ASSERT_TRUE(Open(skin));
        ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(m_window, &shown));
        if (c.drawn) {
            EXPECT_EQ(toolbarShown, toolbarColumn(shown));
            EXPECT_FALSE(log.Has({L"not a file of the skin folder"}));
        } else {
            EXPECT_NE(toolbarShown, toolbarColumn(shown)) << "the file outside the skin was drawn";
            EXPECT_TRUE(log.Has({L"not a file of the skin folder"}));
        }
        Close();
        // The cases share one skin folder, and the cache outlives the window. Emptied here, it
        // cannot serve one case's image to the next.
        CSkinImageCache::GetInstance()->ClearCache();
    }
}

TEST_F(DownloadHost, ThePlayingLineNarrowsWithTheWindowAndNeverGetsANegativeWidth) {
    ASSERT_TRUE(Open());
    RenderText* text = m_host->FindPlayingText();
    ASSERT_TRUE(text);
    EXPECT_EQ(S_OK, m_host->playingChannelChanged(12, 3, 0, CComBSTR(L"Harbour"), nullptr));
    EXPECT_TRUE(text->IsVisible());
    EXPECT_EQ(std::wstring(L"当前播放的节目: Harbour"), text->GetText());
    const HWND button = GetDlgItem(m_window, kIdDownloadPlayingBtn);
    EXPECT_TRUE(IsWindowVisible(button));
    // The natural width of the text in a window wide enough for it, kept as the upper limit for
    // the cases below.
    const int measured = text->GetWidth();
    ASSERT_GT(measured, 0);
    // 616 pixels are set aside: 284 + 32 + 5 * 60. A window of 800 leaves 184 for the text; one of
    // 500 would leave -116, which becomes 0. The last case widens the window again and expects the
    // full width, so narrowing must not overwrite the measured width.
    const struct {
        int windowWidth;
        int textWidth;  // -1: the measured width
    } cases[] = {{2000, -1}, {800, 800 - (284 + 32 + 5 * 60)}, {500, 0}, {100, 0}, {2000, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        // WM_SIZE is sent before this call returns, so the new layout can be read at once.
        // SWP_NOMOVE makes the two zeros for the position irrelevant.
        SetWindowPos(m_window, nullptr, 0, 0, c.windowWidth, 440, SWP_NOZORDER | SWP_NOMOVE);
        // The smaller of the two, because a short text may fit in the room that is left and is not
        // stretched to fill it.
        const int want = c.textWidth < 0 ? measured : std::min(measured, c.textWidth);
        EXPECT_EQ(want, text->GetWidth());
        RECT r;
        GetWindowRect(button, &r);
        MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&r), 2);
        // The button follows the text at a distance of 7 pixels, even when the text has shrunk to
        // nothing.
        EXPECT_EQ(text->GetX() + want + 7, r.left);
    }
    // A programme that stops playing: the line and its button go, the button does nothing.
    EXPECT_EQ(S_OK, m_host->playingChannelChanged(0, 0, 0, nullptr, nullptr));
    EXPECT_FALSE(text->IsVisible());
    EXPECT_FALSE(IsWindowVisible(button));
    // Sent straight to the window, since a hidden button cannot be clicked. The handler itself has
    // to notice that there is no programme.
    SendMessageW(m_window, WM_COMMAND, kIdDownloadPlayingBtn, 0);
    EXPECT_EQ(0, Length(m_downloading));
}

// The first layout of the line looks for a number in the registry. Without one it starts the timer
// of the tip and writes 1, so the next window finds the number and starts none.
TEST_F(DownloadHost, TheFirstLayoutOfThePlayingLineMarksTheFirstShowOnce) {
    const struct {
        const char* name;
        DWORD type;  // REG_NONE: no value
        DWORD value;
        bool timer;
    } cases[] = {
        {"no value", REG_NONE, 0, true},
        {"a number", REG_DWORD, 7, false},
        {"a text of that name", REG_SZ, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case or run left, so that each case starts with just the value
        // it writes itself.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"FirstShowPlaying");
        if (c.type == REG_DWORD)
            RegSetKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"FirstShowPlaying", REG_DWORD, &c.value, sizeof(c.value));
        // 4 bytes are the character "1" and the terminating null, two bytes each.
        if (c.type == REG_SZ) RegSetKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"FirstShowPlaying", REG_SZ, L"1", 4);
        ASSERT_TRUE(Open());
        m_host->playingChannelChanged(12, 3, 0, CComBSTR(L"Harbour"), nullptr);
        // KillTimer succeeds only if the timer exists, so it serves as the question whether one
        // was started, and also stops it before it can fire.
        EXPECT_EQ(c.timer, KillTimer(m_window, kTimerFirstShowTip) != FALSE);
        DWORD type = 0, value = 0, size = sizeof(value);
        // Asks for a value of any type, because the type is checked separately. The size goes in
        // as the room available, 4 bytes, and comes back as the size read.
        ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, kDownloadKey, L"FirstShowPlaying", RRF_RT_ANY, &type,
                                              &value, &size));
        EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
        // An existing number is kept as it is, 7 here, while a missing value or a text is replaced
        // with the number 1.
        EXPECT_EQ(c.type == REG_DWORD ? c.value : 1u, value);
        // Only the first layout of the line looks.
        SetTimer(m_window, kTimerFirstShowTip, 100000, nullptr);
        KillTimer(m_window, kTimerFirstShowTip);
        // With the value gone, a layout that looked again would find itself in the "no value" case
        // and start the timer. That none is found after the second programme shows that this
        // window looks once.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"FirstShowPlaying");
        m_host->playingChannelChanged(13, 3, 0, CComBSTR(L"Desert"), nullptr);
        EXPECT_FALSE(KillTimer(m_window, kTimerFirstShowTip));
        Close();
    }
}

TEST_F(DownloadHost, CountsComeFromOneCacheUntilItsEnd) {
    ASSERT_TRUE(Open());
    // Paused, waiting and failed, one of each. Kind 1 counts the paused tasks, and the waiting one
    // is counted under kind 2.
    CComPtr<IDownloadingTask> a = AddTaskInStep(1, 7), b = AddTaskInStep(2, 10), c = AddTaskInStep(3, 8);
    long v = -1;
    // The first question counts the tasks and fills the cache that later questions are answered
    // from.
    ASSERT_EQ(S_OK, m_host->GetAllDownloadingInfo(1, &v));
    EXPECT_EQ(1, v);
    // A second task becomes paused, so a fresh count would give 2. The answer has to stay 1 until
    // the cache is ended.
    c->put_curState(7);
    ASSERT_EQ(S_OK, m_host->GetAllDownloadingInfo(1, &v));
    EXPECT_EQ(1, v) << "counted again before EndGetAllDownloadingInfo";
    ASSERT_EQ(S_OK, m_host->GetAllDownloadingInfo(2, &v));
    EXPECT_EQ(1, v);
    // Kind 4 is not known: the call returns S_OK but must leave the caller's value alone, which 55
    // makes visible.
    v = 55;
    EXPECT_EQ(S_OK, m_host->GetAllDownloadingInfo(4, &v));
    EXPECT_EQ(55, v);
    // Ends the cache, so the next question counts again and finds both paused tasks, the first and
    // the third.
    EXPECT_EQ(S_OK, m_host->EndGetAllDownloadingInfo());
    ASSERT_EQ(S_OK, m_host->GetAllDownloadingInfo(1, &v));
    EXPECT_EQ(2, v);
    EXPECT_EQ(E_POINTER, m_host->GetAllDownloadingInfo(0, nullptr));
    // Just the waiting task is selected. Two tasks are paused in the list, so a 0 for kind 1 shows
    // that unselected rows are left out.
    SelectRows(Downloading(), {RowOf(Downloading(), 2)});
    ASSERT_EQ(S_OK, m_host->GetMultiSelectDownloadingInfo(2, &v));
    EXPECT_EQ(1, v);
    ASSERT_EQ(S_OK, m_host->GetMultiSelectDownloadingInfo(1, &v));
    EXPECT_EQ(0, v);
    // The total takes in tasks of every state, three here, whatever is selected.
    EXPECT_EQ(S_OK, m_host->GetTaskCounts(1, &v));
    EXPECT_EQ(3, v);
    EXPECT_EQ(S_FALSE, m_host->GetTaskCounts(1, nullptr));
}

TEST_F(DownloadHost, CallsAnswerAsTheHostExpects) {
    ASSERT_TRUE(Open());
    // Starts at 99 to show that a failed call sets the handle to 0 and does not leave the old
    // value for the caller to use.
    long handle = 99;
    EXPECT_EQ(S_FALSE, m_host->GetDownloadBtnHandle(&handle)) << "a hidden button reported as found";
    EXPECT_EQ(0, handle);
    m_host->playingChannelChanged(12, 3, 0, CComBSTR(L"Harbour"), nullptr);
    EXPECT_EQ(S_OK, m_host->GetDownloadBtnHandle(&handle));
    // A window handle has 32 significant bits even in a 64-bit process, so a long can carry it.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(GetDlgItem(m_window, kIdDownloadPlayingBtn)), handle);
    EXPECT_EQ(E_POINTER, m_host->GetDownloadBtnHandle(nullptr));
    EXPECT_EQ(E_NOTIMPL, m_host->put_CurrentSelectedTask(1, nullptr));
    EXPECT_EQ(E_NOTIMPL, m_host->TransferFileToAndroidDevice(1, nullptr));
    EXPECT_EQ(E_NOTIMPL, m_host->TransferFileToUsbStorDevice(1, nullptr));
    EXPECT_EQ(S_FALSE, m_host->RequestAdUrl(CComBSTR(L"http://127.0.0.1/ad")));
    CComPtr<IDispatch> selected;
    // With a list but no selection the answer is E_FAIL; a window without lists answers S_FALSE to
    // the same question.
    EXPECT_EQ(E_FAIL, m_host->get_CurrentSelectedTask(1, &selected)) << "nothing is selected";
    EXPECT_EQ(E_FAIL, m_host->get_CurrentSelectedTask(3, &selected));
    TempDir files;
    ASSERT_TRUE(testing_support::WriteFileBytes(files.File(L"a.mp4"), "x"));
    ASSERT_TRUE(testing_support::WriteFileBytes(files.File(L"empty.mp4"), ""));
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, m_host->CheckFileValidate(CComBSTR(files.File(L"a.mp4").c_str()), &valid));
    EXPECT_EQ(VARIANT_TRUE, valid);
    // The call itself succeeds for both files, and the verdict is in the out value. It is
    // VARIANT_TRUE from the file before, so the VARIANT_FALSE expected here must have been written
    // by this call.
    EXPECT_EQ(S_OK, m_host->CheckFileValidate(CComBSTR(files.File(L"empty.mp4").c_str()), &valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
    EXPECT_EQ(E_POINTER, m_host->CheckFileValidate(nullptr, nullptr));
    // The shutdown choice goes to the manager and to the host's sinks.
    EventRecorder sink;
    ASSERT_TRUE(sink.Advise(m_widget));
    // One call has two effects: the choice is stored in the manager, where it is read back, and an
    // event carrying the same number goes to the sinks.
    EXPECT_EQ(S_OK, m_host->SetCheckShutDown(1));
    long chosen = 0;
    m_mgr->GetClkShutDown(&chosen);
    EXPECT_EQ(1, chosen);
    ASSERT_EQ(1u, sink.events.size());
    EXPECT_EQ(kDispidOnSetShutDownState, sink.events[0].id);
    EXPECT_EQ(std::vector<long>{1}, sink.events[0].args);
    sink.Unadvise();
}

TEST_F(DownloadHost, OpeningTheDownloadFolderMakesOneLevelAndExploresIt) {
    ASSERT_TRUE(Open());
    // With no path in the registry the call still returns S_OK, but nothing may be opened.
    EXPECT_EQ(S_OK, m_host->OpenKyDownloadFolder());
    EXPECT_TRUE(FakeShell::Get().calls.empty()) << "no folder set, yet something opened";
    const std::wstring folder = m_data.File(L"Videos");
    // The size is in bytes and includes the terminating null.
    RegSetKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path", REG_SZ, folder.c_str(),
                    static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    // Goes through the button's command here and through the interface below, so both ways to the
    // folder are covered.
    SendMessageW(m_window, WM_COMMAND, kIdOpenFolderBtn, 0);
    ASSERT_EQ(1u, FakeShell::Get().calls.size());
    EXPECT_EQ(L"explore", FakeShell::Get().calls[0].verb);
    EXPECT_EQ(folder, FakeShell::Get().calls[0].file);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.c_str())) << "the folder was not made";
    // Neither "a" nor "a\b" exists. Since one level is made at most, creating "c" fails, and the
    // shell must not be asked to open a folder that is not there. The number of calls therefore
    // stays at 1.
    const std::wstring deep = m_data.File(L"a\\b\\c");
    RegSetKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path", REG_SZ, deep.c_str(),
                    static_cast<DWORD>((deep.size() + 1) * sizeof(wchar_t)));
    EXPECT_EQ(S_OK, m_host->OpenKyDownloadFolder());
    EXPECT_EQ(1u, FakeShell::Get().calls.size()) << "a folder two levels down that could not be made was opened";
}

TEST_F(DownloadHost, CtrlASelectsEveryRowOfTheListShownAndPlainAIsLeftAlone) {
    ASSERT_TRUE(Open());
    AddTaskInStep(1, 7);
    AddTaskInStep(2, 7);
    BYTE keys[256] = {};
    // Addressed to the report control, two levels below the download window: the filter has to
    // accept keys meant for a descendant and not just for the window itself.
    MSG msg = {GetDlgItem(GetDlgItem(m_window, kIdDownloadingList), kIdDownloadingReport), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    SetKeyboardState(keys);
    EXPECT_FALSE(m_messages->PreTranslate(&msg));
    // With no buffer given, the call just returns the number of selected rows.
    EXPECT_EQ(0, Report(Downloading()).Model().GetSelectedItems(nullptr, 0));
    // The high bit of an entry marks the key as held down. SetKeyboardState changes the table of
    // this thread, which GetKeyState reads.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    EXPECT_TRUE(m_messages->PreTranslate(&msg));
    EXPECT_EQ(2, Report(Downloading()).Model().GetSelectedItems(nullptr, 0));
    // Ctrl is still down, so the target of the message is the one thing that differs from the call
    // that was accepted.
    msg.hwnd = m_parent.hwnd();
    EXPECT_FALSE(m_messages->PreTranslate(&msg)) << "a key outside the window was taken";
    // The table outlives the test, and a Ctrl key left down would change how later tests on this
    // thread see their keys.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

// Every open and close of the window under one frame gives back what it made: its lists and
// their bars' tooltips, fonts and images, its skin and manager registrations, and the memory
// behind them.
TEST_F(DownloadHost, OpeningAndClosingTheWindowLeavesNothingBehind) {
    // Added before the measuring starts, so the tasks themselves do not count as growth, while
    // each new window still gets rows to build and draw.
    AddTaskInStep(1, 7);
    AddTaskInStep(2, 10);
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            ASSERT_TRUE(Open());
            // The mouse on a row: its cell tip, and its hover card shown at once.
            CReportCtrl3& report = Report(Downloading());
            RECT cell = {};
            report.Model().GetItemRect(0, 1, &cell, 0);
            // 4 pixels in from the left edge and halfway down, which is certain to hit the cell.
            SendMessageW(report.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 4, (cell.top + cell.bottom) / 2));
            ASSERT_TRUE(report.GetHoverTool());
            // The timer message is sent by hand, so the hover card appears without waiting for the
            // real delay.
            SendMessageW(report.GetHoverTool()->m_hWnd, WM_TIMER, kHoverToolShowTimer, 0);
            UpdateWindow(m_window);
            // The finished list is shown and painted too, so that what it creates for drawing is
            // also made and given back in each cycle.
            EXPECT_EQ(S_OK, m_host->SwitchTaskWnd(kListTypeFinished));
            UpdateWindow(m_window);
            Close();
        },
        3, 50);
    // The text names what grew from cycle to cycle, so a failure says which kind of resource was
    // kept; empty means no growth.
    EXPECT_EQ("", growth.Leaks());
}

// Skins changed back and forth under an open window: each change gives back the images,
// fonts and nodes of the skin before.
TEST_F(DownloadHost, ChangingTheSkinAgainAndAgainLeavesNothingBehind) {
    // Gives the list a row to paint, so icons and fonts of each skin are put to use.
    AddTaskInStep(1, 7);
    ASSERT_TRUE(Open());
    TempDir other;
    const std::wstring folder = SkinVariant(other, [](std::string text) {
        return std::regex_replace(text, std::regex("id=\"dtBeginBtn\" left=\"10\""), "id=\"dtBeginBtn\" left=\"30\"");
    });
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            // Each cycle goes to the changed skin and back to the default one. It ends where it
            // began, so the resources counted between cycles belong to the same skin.
            const struct {
                std::wstring folder;
                int buttonLeft;
            } skins[] = {{folder, 30}, {DefaultSkinFolder(), 10}};
            for (const auto& skin : skins) {
                ASSERT_EQ(S_OK, ChangeSkin(skin.folder.c_str()));
                kyvod_test::PumpPending();
                RECT r = {};
                GetWindowRect(ButtonWindow(kBtnBegin), &r);
                MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&r), 2);
                // Proves that the change took place. If the skin stayed the same, the cycle would
                // measure nothing and still report no growth.
                ASSERT_EQ(skin.buttonLeft, r.left) << "the skin did not change";
                // Paints now, so that what the skin creates for drawing falls within this cycle.
                UpdateWindow(m_window);
            }
        },
        3, 30);
    EXPECT_EQ("", growth.Leaks());
}

}  // namespace
