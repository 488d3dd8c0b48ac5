// The search list component: creation by contract id and by CLSID, its window, searches and
// their results, the keys, hit testing, clicks, the hot-key carousel, the properties at the
// highlighted index and the answers to bad events.
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IChannelInfo.h"
#include "host/IPlayListNode.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "standins/host/HostStandins.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "tests/search/SearchListFixture.h"
#include "testsupport/ResourceCounters.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetChecks.h"
#include "testsupport/WindowPicture.h"
#include "tests/support/PrintChecks.h"

using namespace host_standins;
using searchlist_tests::EditText;

namespace {

// The tests compare this with GetDlgCtrlID, which returns an int, hence the cast there. The timer
// id below it goes into hand-sent WM_TIMER messages, so the carousel is stepped without waiting
// for real time.
constexpr UINT kListId = 4038;
constexpr UINT_PTR kHotKeyTimerId = 1;
const std::wstring kPlaceholder = L"请输入关键词…";

class SearchList : public searchlist_tests::SearchListFixture {};

// Makes one list through its contract id and one through the library's class factory, and checks
// that the two are separate objects which each manage a window.
TEST_F(SearchList, ContractIdAndClsidEachMakeANewListWithItsWindow) {
    Embed();
    EXPECT_EQ(static_cast<int>(kListId), GetDlgCtrlID(m_hwnd));
    EXPECT_EQ(m_parent.hwnd(), GetParent(m_hwnd));
    EXPECT_EQ(m_hwnd, m_widget->Create(m_parent.hwnd(), 0)) << "a second Create keeps the window";
    EXPECT_EQ(m_hwnd, m_widget->GetHwnd());
    RECT client;
    GetClientRect(m_hwnd, &client);
    // The frame is drawn inside the client area, one pixel on each side, so a content width of 182
    // gives a client width of 184.
    EXPECT_EQ(182 + 2, client.right) << "the width with the frame";

    CComPtr<IClassFactory> factory = testing_support::LibraryClassFactory(L"tamrel.dll", CLSID_QelSearchList);
    ASSERT_TRUE(factory);
    CComPtr<IQelSearchList> byClsid;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, __uuidof(IQelSearchList), reinterpret_cast<void**>(&byClsid)));
    EXPECT_NE(m_list.p, byClsid.p);
    CComQIPtr<IWidget> widget(byClsid);
    testing_support::ExpectWidgetLifecycle(widget, m_parent.hwnd(), m_hwnd);
    // The host reaches the members by name.
    DISPID id = 0;
    // GetIDsOfNames takes non-const strings, so the literal's const is cast away. The number found
    // is part of the interface: a caller that kept it would reach another member if the ids were
    // renumbered.
    LPOLESTR name = const_cast<LPOLESTR>(L"CanDrop");
    EXPECT_EQ(S_OK, byClsid->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
    EXPECT_EQ(22, id);
}

TEST_F(SearchList, ASearchShowsAtMostTenResultsAsRows) {
    // Twelve channels match the keyword, two more than the list shows, so the limit of ten is
    // really reached.
    AddChannels(L"剧集", 12);
    Embed();
    SearchAndWait(L"剧集", 10);
    EXPECT_EQ(10, Rows());
    EXPECT_EQ((std::vector<std::wstring>{L"剧集"}), m_manager->searches());
    ASSERT_FALSE(ShowCalls().empty());
    EXPECT_EQ(-1, ShowCalls().back()) << "shown once results came";
    // Indexes count from 0, so 9 is the tenth and last row. Its name ends in 10 because the
    // results keep the order in which the channels were added.
    ASSERT_EQ(S_OK, m_list->put_index(9));
    EXPECT_EQ(L"剧集10", Name());
    RECT client;
    GetClientRect(m_hwnd, &client);
    // Ten rows of 27 pixels and one frame line at the top and the bottom: 270 + 2 = 272.
    EXPECT_EQ(27 * 10 + 2, client.bottom) << "sized to its rows";
}

TEST_F(SearchList, ANewSearchReplacesTheResultsAndALateAnswerIsIgnored) {
    // The two groups differ in name, in size and in id range (1 to 3 and 100 to 101), so any mix
    // of old and new results shows up in the checks below.
    AddChannels(L"老片", 3, 1);
    AddChannels(L"新片", 2, 100);
    Embed();
    SearchAndWait(L"老片", 3);
    // Read before the second search is made, because the late answer further down has to carry the
    // first search's id.
    const long oldRequest = m_manager->lastRequestId();
    CComBSTR second(L"新片");
    ASSERT_EQ(S_OK, m_list->SearchKeySL(second));
    // No message has been pumped since SearchKeySL, so the call itself must have emptied the list;
    // the new answer is still to come.
    EXPECT_EQ(0, Count()) << "a new search drops the old results at once";
    EXPECT_EQ(0, Rows());
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->pendingAnswers() == 0; }));
    EXPECT_EQ(2, Count());
    EXPECT_EQ(2, Rows());
    // The old search answers again, late: its results are not shown.
    std::vector<CComPtr<IDispatch>> late;
    // Three late nodes against the two rows on show: had the list taken them, both counts would be
    // 3.
    for (long id : {7, 8, 9}) {
        ChannelNodeValues v;
        v.id = id;
        v.name = L"老片";
        late.push_back(CComPtr<IDispatch>(MakeChannelNode(v)));
    }
    m_manager->FireSearchResult(VARIANT_TRUE, oldRequest, MakeNodeCollection(late));
    EXPECT_EQ(2, Count());
    EXPECT_EQ(2, Rows());
    // Name and channel id are read at the highlighted index, so a row has to be chosen first. Id
    // 100 is the first channel of the second group.
    ASSERT_EQ(S_OK, m_list->put_index(0));
    EXPECT_EQ(L"新片01", Name());
    long channel = 0;
    EXPECT_EQ(S_OK, m_list->get_channelId(&channel));
    EXPECT_EQ(100, channel);
}

// With three rows the indexes 0 to 2 are rows and 3, the row count, stands for the search box. Up
// from row 0 therefore goes to 3 and from there to 2, while -1, where nothing is highlighted yet,
// enters at the last row for up and at the first for down.
TEST_F(SearchList, UpAndDownGoThroughTheRowsAndBackToTheSearchBox) {
    AddChannels(L"节目", 3);
    Embed();
    SearchAndWait(L"节目", 3);
    CComBSTR typed(L"我的输入");
    // The text the list has to put back whenever a key moves from the rows to the search box.
    ASSERT_EQ(S_OK, m_list->SetUserInputSL(typed));
    struct Case {
        long from;
        UINT key;
        long to;
        EditText text;
    } cases[] = {
        {0, VK_UP, 3, {L"我的输入", true}},   // from the first row to the box: the user's text
        {3, VK_UP, 2, {L"节目03", true}},
        {-1, VK_UP, 2, {L"节目03", true}},
        {-1, VK_DOWN, 0, {L"节目01", true}},
        {2, VK_DOWN, 3, {L"我的输入", true}},
        {3, VK_DOWN, 0, {L"节目01", true}},
    };
    // The interface method and the window message must behave alike, so each case runs through
    // both. Every case sets its own starting index and does not depend on the one before.
    for (bool byInterface : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (byInterface ? "KeyDownEvent " : "WM_KEYDOWN ") << c.from << " "
                                            << (c.key == VK_UP ? "up" : "down"));
            ASSERT_EQ(S_OK, m_list->put_index(c.from));
            // Cleared after put_index, so that the exact comparisons below see just the calls made
            // by the key.
            m_window->ClearCalls();
            if (byInterface) {
                ASSERT_EQ(S_OK, m_list->KeyDownEvent(static_cast<long>(c.key)));
            } else {
                SendMessageW(m_hwnd, WM_KEYDOWN, c.key, 0);
            }
            EXPECT_EQ(c.to, Index());
            EXPECT_EQ(std::vector<EditText>{c.text}, EditTexts());
            EXPECT_EQ(std::vector<bool>{false}, DetailFlags()) << "the catalogue's channels cannot be dropped";
        }
    }
    // Another key changes nothing but still asks for the detail.
    m_window->ClearCalls();
    // The last case above ended on row 0, and that index must survive a key that is neither up nor
    // down.
    SendMessageW(m_hwnd, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(0, Index());
    EXPECT_TRUE(EditTexts().empty());
    EXPECT_EQ(1u, DetailFlags().size());
}

// With no results the row count is 0, so index 0 is the search box and not a row. Up from -1 lands
// there and hands back the typed text.
TEST_F(SearchList, WithoutRowsTheUpKeyGoesToTheSearchBoxAndReadsNoRow) {
    Embed();
    CComBSTR typed(L"abc");
    ASSERT_EQ(S_OK, m_list->SetUserInputSL(typed));
    SendMessageW(m_hwnd, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(0, Index()) << "the box's position, never row -1";
    EXPECT_EQ((std::vector<EditText>{{L"abc", true}}), EditTexts());
}

TEST_F(SearchList, KeysNeedAVisibleWindowAndTheMainWindow) {
    AddChannels(L"节目", 3);
    Embed();
    SearchAndWait(L"节目", 3);
    ShowWindow(m_hwnd, SW_HIDE);
    m_window->ClearCalls();
    // The call still succeeds while the window is hidden; it just leaves the index at -1.
    ASSERT_EQ(S_OK, m_list->KeyDownEvent(VK_DOWN));
    EXPECT_EQ(-1, Index());
    ShowWindow(m_hwnd, SW_SHOW);
    UnregisterStandin(HOST_CONTRACT(L"ui/mainwindow;1"));
    // The list found the main window when it was made; a list made now finds none.
    CComPtr<IQelSearchList> lonely;
    ASSERT_EQ(S_OK, CreateHostInstance(HOST_CONTRACT(L"qelSearchList;1"), __uuidof(IQelSearchList),
                                       reinterpret_cast<void**>(&lonely)));
    // Showing goes through the main window, so without one the call fails instead of doing nothing
    // quietly.
    EXPECT_EQ(E_FAIL, lonely->ShowWindowSL(VARIANT_TRUE));
    CComQIPtr<IWidget> widget(lonely);
    HWND window = widget->Create(m_parent.hwnd(), 0);
    ASSERT_NE(nullptr, window);
    SendMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
    long index = 0;
    EXPECT_EQ(S_OK, lonely->get_index(&index));
    EXPECT_EQ(-1, index) << "no main window: the keys do nothing";
    // TearDown destroys the fixture's own list and knows nothing of this one, so the test destroys
    // the window itself while the parent still exists.
    widget->Destroy();
}

// The hit test also moves the highlight: a hit makes its row the current index, and a miss leaves
// the index as it was.
TEST_F(SearchList, HitTestSkipsTheSpaceStripAndTellsTheDetail) {
    AddChannels(L"节目", 3);
    // The one channel here that can be dropped; it becomes row 3 and supplies the true flag at the
    // end.
    AddChannel(50, L"节目可拖", 2, 21);
    Embed();
    ASSERT_EQ(S_OK, m_list->ModifyPropertySL(32, 3));  // spacing
    SearchAndWait(L"节目", 4);
    // Frame 1, then each row: 3 pixels of spacing and 27 of row.
    struct Case {
        int y;
        long expected;  // -1: nothing hit
    } cases[] = {{5, 0}, {30, 0}, {31, -1}, {33, -1}, {34, 1}, {70, 2}, {92, -1}, {95, 3}, {200, -1}};
    m_list->put_index(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        const long before = Index();
        LVHITTESTINFO info = {};
        info.pt = {50, c.y};
        const LRESULT hit = SendMessageW(m_hwnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(c.expected, hit);
        EXPECT_EQ(c.expected < 0 ? before : c.expected, Index());
    }
    // A new hot row tells the main window whether it can be dropped; the same row again does not.
    m_window->ClearCalls();
    // The loop left row 3 hot, so y 5 is a change to row 0 and reports false. Moving to y 6 stays
    // on that row and reports nothing. At y 100 the pointer is back on row 3, which can be
    // dropped.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 5));
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(60, 6));
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 100));
    EXPECT_EQ((std::vector<bool>{false, true}), DetailFlags());
}

TEST_F(SearchList, AClickHandsTheRowToTheSearchBoxAndHidesTheList) {
    AddChannels(L"节目", 3);
    Embed();
    SearchAndWait(L"节目", 3);
    // Without spacing, y 40 lies in row 1, since (40 - 1) / 27 is 1. The row is made hot before
    // the click, which then acts on it.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 40));
    ASSERT_EQ(1, Index());
    m_window->ClearCalls();
    // Posted ahead of the button press on purpose: the list view waits for the mouse inside its
    // button-down handling, so SendMessageW below would not return in time without a button-up
    // already in the queue.
    PostMessageW(m_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));  // ends the list view's own tracking
    SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
    // Runs the loop until the queue is empty, so that work the click posted is done before the
    // calls are read.
    testing_support::PumpUntil([] {
        MSG msg;
        return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    });
    EXPECT_EQ((std::vector<std::wstring>{L"searchRekey"}), m_statistics->keys());
    std::vector<std::wstring> members;
    for (const auto& call : m_window->Calls()) members.push_back(call.member);
    // The order counts as well as the set: the box takes the text, then the skip is reported, and
    // the list is hidden last.
    EXPECT_EQ((std::vector<std::wstring>{L"setSearchEditInputChange", L"skipSearchResult", L"ShowSearchWindow"}), members);
    EXPECT_EQ((std::vector<EditText>{{L"节目02", true}}), EditTexts());
    const auto skips = m_window->CallsOf(L"skipSearchResult");
    ASSERT_EQ(1u, skips.size());
    EXPECT_EQ(L"searchbox.tips", skips[0]->ArgText(0));
    EXPECT_EQ(L"clk", skips[0]->ArgText(1));
    EXPECT_EQ(std::vector<int>{0}, ShowCalls());
}

TEST_F(SearchList, HotKeysTurnOnTheTimerAndAPlaceholderStandsInBeforeThem) {
    m_manager->SetHotKeys({L"甲", L"乙", L"Abc"});
    Embed();
    // The keys are asked for when the list is created and answered later, so the first text
    // appears only after messages were pumped. SetHotKeys has to come before Embed for the same
    // reason.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !EditTexts().empty(); }));
    EXPECT_EQ((std::vector<EditText>{{L"甲", false}}), EditTexts());
    m_window->ClearCalls();
    // Three ticks go from position 0 to 1, to 2 and round to 0, giving the second, third and first
    // key. The tick with id 7 must add no fourth text.
    for (int i = 0; i < 3; ++i) SendMessageW(m_hwnd, WM_TIMER, kHotKeyTimerId, 0);
    SendMessageW(m_hwnd, WM_TIMER, 7, 0);  // not the carousel's
    EXPECT_EQ((std::vector<EditText>{{L"乙", false}, {L"Abc", false}, {L"甲", false}}), EditTexts());
    // Restarting keeps the position.
    m_window->ClearCalls();
    SendMessageW(m_hwnd, WM_TIMER, kHotKeyTimerId, 0);
    // The tick moved to the second key. Stopping and starting shows that key once more, so the
    // same text is expected twice, not followed by the third.
    ASSERT_EQ(S_OK, m_list->StopHotKeyCarousel());
    ASSERT_EQ(S_OK, m_list->StartHotKeyCarousel());
    EXPECT_EQ((std::vector<EditText>{{L"乙", false}, {L"乙", false}}), EditTexts());
    struct Case {
        const wchar_t* text;
        bool expected;
    } cases[] = {{L"甲", true}, {L"Abc", true}, {L"abc", false}, {L"甲乙", false}, {L"", false}};
    // A match needs the whole key with the same case: the lower-case spelling, two keys joined
    // together and no text at all are refused.
    for (const Case& c : cases) {
        VARIANT_BOOL is = VARIANT_TRUE;
        CComBSTR text(c.text);
        EXPECT_EQ(S_OK, m_list->IsSearchHotKey(text, &is));
        EXPECT_EQ(c.expected ? VARIANT_TRUE : VARIANT_FALSE, is);
    }
    EXPECT_EQ(E_POINTER, m_list->IsSearchHotKey(nullptr, nullptr));
}

TEST_F(SearchList, WithoutHotKeysTheCarouselShowsThePlaceholder) {
    Embed();  // the hot-key answer has no items: the keys stay as they were
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->pendingAnswers() == 0; }));
    EXPECT_TRUE(EditTexts().empty());
    CComBSTR placeholder(kPlaceholder.c_str());
    // Starts as true, so the false expected next must have been written by the call.
    VARIANT_BOOL is = VARIANT_TRUE;
    EXPECT_EQ(S_OK, m_list->IsSearchHotKey(placeholder, &is));
    EXPECT_EQ(VARIANT_FALSE, is);
    // Starting the carousel without keys puts the placeholder in as a key. That is why the same
    // question is answered with no before this call and with yes after it.
    ASSERT_EQ(S_OK, m_list->StartHotKeyCarousel());
    EXPECT_EQ((std::vector<EditText>{{kPlaceholder, false}}), EditTexts());
    EXPECT_EQ(S_OK, m_list->IsSearchHotKey(placeholder, &is));
    EXPECT_EQ(VARIANT_TRUE, is);
}

TEST_F(SearchList, TheHotSearchModeLastsUntilASearch) {
    Embed();
    VARIANT_BOOL mode = VARIANT_TRUE;
    EXPECT_EQ(S_OK, m_list->isHotSearch(&mode));
    EXPECT_EQ(VARIANT_FALSE, mode);
    ASSERT_EQ(S_OK, m_list->ShowHotSearch());
    EXPECT_EQ(S_OK, m_list->isHotSearch(&mode));
    EXPECT_EQ(VARIANT_TRUE, mode);
    EXPECT_EQ(std::vector<int>{-1}, ShowCalls());
    CComBSTR key(L"x");
    // The mode ends in the call itself; no answer is pumped before it is read again.
    ASSERT_EQ(S_OK, m_list->SearchKeySL(key));
    EXPECT_EQ(S_OK, m_list->isHotSearch(&mode));
    EXPECT_EQ(VARIANT_FALSE, mode);
    EXPECT_EQ(E_POINTER, m_list->isHotSearch(nullptr));
}

TEST_F(SearchList, PropertiesOutsideTheResultsGiveTheDefaults) {
    AddChannels(L"节目", 3);
    Embed();
    SearchAndWait(L"节目", 3);
    // The index is stored without a range check, although only rows 0 to 2 exist. The getters have
    // to notice that no record belongs to it.
    ASSERT_EQ(S_OK, m_list->put_index(7));
    EXPECT_EQ(7, Index());
    EXPECT_EQ(L"", Name());
    long value = 0;
    for (auto get : {&IQelSearchList::get_channelId, &IQelSearchList::get_bkType, &IQelSearchList::get_vt,
                     &IQelSearchList::get_years}) {
        // Reset for each getter, so that -1 cannot be left over from the one before.
        value = 0;
        EXPECT_EQ(S_OK, (m_list.p->*get)(&value));
        EXPECT_EQ(-1, value);
    }
    // The default here is true, unlike the -1 of the numbers, so the variable starts as false.
    VARIANT_BOOL isVirtual = VARIANT_FALSE;
    EXPECT_EQ(S_OK, m_list->get_isVirtual(&isVirtual));
    EXPECT_EQ(VARIANT_TRUE, isVirtual);
    // A second loop is needed because these getters take a string pointer: a braced list of member
    // pointers must have one common type.
    for (auto get : {&IQelSearchList::get_actors, &IQelSearchList::get_directors, &IQelSearchList::get_name,
                     &IQelSearchList::get_picUrl, &IQelSearchList::get_UserInput}) {
        EXPECT_EQ(E_POINTER, (m_list.p->*get)(nullptr));
    }
    EXPECT_EQ(E_POINTER, m_list->get_count(nullptr));
    EXPECT_EQ(E_POINTER, m_list->CanDrop(0, nullptr));
}

TEST_F(SearchList, ResultsCarryTheirNodesValuesAndSayWhichCanBeDropped) {
    struct Case {
        long id;
        long bkType;
        long vt;
        bool droppable;
    } cases[] = {{5, 2, 21, true}, {6, 0, 3, true}, {7, 1, 21, true}, {8, 0, 21, false}, {9, 4, 21, false},
                 {10, 2, 3, false}};
    int n = 0;
    for (const Case& c : cases) {
        CatalogueChannel channel;
        channel.channelId = c.id;
        // The counter goes up here and is used for the remaining fields, so each channel gets
        // values of its own, such as year 2002 for the second one.
        channel.name = L"片" + std::to_wstring(++n);
        channel.programType = c.bkType;
        channel.downloadFlagB = c.vt;
        channel.actors = L"演员" + std::to_wstring(n);
        channel.directors = L"导演";
        channel.picUrl = L"http://pic/" + std::to_wstring(n);
        channel.years = 2000 + n;
        channel.subIdFlag = n % 2 == 0;
        CatalogueAdd(channel);
    }
    AddChannel(0, L"片零", 2, 21);  // a channel id of 0 is never droppable, whatever its types
    Embed();
    SearchAndWait(L"片", 7);
    // Results come in the order added: rows 0 to 5 match the table, and row 6 is the channel with
    // id 0, for which the condition below expects false.
    for (long i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        VARIANT_BOOL drop = VARIANT_FALSE;
        ASSERT_EQ(S_OK, m_list->CanDrop(i, &drop));
        EXPECT_EQ(i < 6 && cases[i].droppable ? VARIANT_TRUE : VARIANT_FALSE, drop);
    }
    VARIANT_BOOL drop = VARIANT_TRUE;
    // Index 7 is the first one past the seven results. The call succeeds and must overwrite the
    // true set above.
    EXPECT_EQ(S_OK, m_list->CanDrop(7, &drop));
    EXPECT_EQ(VARIANT_FALSE, drop) << "outside the results";
    // Row 1 is the second table entry. None of its texts and numbers equals an out-of-range
    // default, so the checks prove that the record was read.
    ASSERT_EQ(S_OK, m_list->put_index(1));
    CComBSTR actors, directors, pic;
    long bkType = 0, vt = 0, years = 0;
    VARIANT_BOOL isVirtual = VARIANT_TRUE;
    EXPECT_EQ(S_OK, m_list->get_actors(&actors));
    EXPECT_EQ(S_OK, m_list->get_directors(&directors));
    EXPECT_EQ(S_OK, m_list->get_picUrl(&pic));
    EXPECT_EQ(S_OK, m_list->get_bkType(&bkType));
    EXPECT_EQ(S_OK, m_list->get_vt(&vt));
    EXPECT_EQ(S_OK, m_list->get_years(&years));
    EXPECT_EQ(S_OK, m_list->get_isVirtual(&isVirtual));
    EXPECT_EQ(L"演员2", std::wstring(actors));
    EXPECT_EQ(L"导演", std::wstring(directors));
    EXPECT_EQ(L"http://pic/2", std::wstring(pic));
    EXPECT_EQ(0, bkType);
    EXPECT_EQ(3, vt);
    EXPECT_EQ(2002, years);
    EXPECT_EQ(VARIANT_TRUE, isVirtual);
}

TEST_F(SearchList, BadAnswersHideTheListOrStopAtTheFirstItemThatIsNoChannel) {
    Embed();
    // Waits for this answer first, as it would otherwise still count as pending when the stopped
    // search is checked below.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->pendingAnswers() == 0; }));  // the hot keys
    CComBSTR key(L"x");
    ASSERT_EQ(S_OK, m_list->SearchKeySL(key));
    // The id is kept because the answers below are fired by hand under it. The list still takes
    // answers for this id after the stop, as the last case shows.
    const long id = m_manager->lastRequestId();
    ASSERT_EQ(S_OK, m_list->StopSearchSL());
    EXPECT_EQ(std::vector<long>{id}, m_manager->stoppedSearches());
    ASSERT_EQ(0u, m_manager->pendingAnswers()) << "the stopped search's answer is dropped";

    auto channel = [](long id, const wchar_t* name) {
        ChannelNodeValues v;
        v.id = id;
        v.name = name;
        return CComPtr<IDispatch>(MakeChannelNode(v));
    };
    CComPtr<INodeCollection> good = MakeNodeCollection({channel(1, L"一")});
    struct Case {
        const char* name;
        VARIANT_BOOL ok;
        CComPtr<IDispatch> collection;
        long count;               // records after the answer
        // 0 hides the list and -1 shows it. An empty vector means that the main window is not
        // called at all, which is what happens when a node that is no channel ends the reading.
        std::vector<int> shows;   // "ShowSearchWindow" calls it makes
    } cases[] = {
        {"a failed answer", VARIANT_FALSE, CComPtr<IDispatch>(good), 0, {0}},
        {"no collection", VARIANT_TRUE, nullptr, 0, {0}},
        {"not a node collection", VARIANT_TRUE, CComPtr<IDispatch>(MakeChannelNode(ChannelNodeValues())), 0, {0}},
        {"a node that is no channel first", VARIANT_TRUE,
         CComPtr<IDispatch>(MakeNodeCollection({CComPtr<IDispatch>(MakePlainNode(NODE_CATALOG, 4)), channel(2, L"二")})),
         0, {}},
        {"an unreadable item is skipped, a node that is no channel ends the reading", VARIANT_TRUE,
         CComPtr<IDispatch>(MakeNodeCollection({channel(3, L"三"), nullptr, channel(4, L"四"),
                                                CComPtr<IDispatch>(MakePlainNode(NODE_CATALOG, 5)), channel(6, L"六")})),
         2, {}},
        {"an empty collection", VARIANT_TRUE, CComPtr<IDispatch>(MakeNodeCollection({})), 0, {0}},
        {"good", VARIANT_TRUE, CComPtr<IDispatch>(good), 1, {-1}},
    };
    // All cases run on one list, so every answer also has to replace the records of the one
    // before. The good case comes last and leaves one record for the check after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window->ClearCalls();
        m_manager->FireSearchResult(c.ok, id, c.collection);
        EXPECT_EQ(c.count, Count());
        EXPECT_EQ(c.count, Rows());
        EXPECT_EQ(c.shows, ShowCalls());
    }
    // An answer to a request nobody registered changes nothing.
    m_window->ClearCalls();
    // Two channels are sent, so an accepted answer would change the count from 1 to 2.
    m_manager->FireSearchResult(VARIANT_TRUE, id + 1000, MakeNodeCollection({channel(7, L"七"), channel(8, L"八")}));
    EXPECT_EQ(1, Count());
    EXPECT_TRUE(ShowCalls().empty());
}

TEST_F(SearchList, PaintsRowsSeparatorsAndTheArrowOfDroppableResults) {
    AddChannel(1, L"节目甲");
    AddChannel(2, L"节目乙", 1, 21);
    Embed();
    SearchAndWait(L"节目", 2);
    // Makes row 1 hot, which gives it a background of its own; row 0 keeps the plain one for
    // comparison.
    SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 40));  // row 1 hot
    testing_support::Picture p;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(m_hwnd, &p));
    ASSERT_EQ(184, p.width);
    ASSERT_EQ(27 * 2 + 2, p.height);
    EXPECT_EQ(0xFF313131u, p.at(0, 0)) << "frame";
    EXPECT_EQ(0xFF202020u, p.at(170, 10)) << "row 0";
    // Row 0 covers y 1 to 27 below the frame line, and the separator takes the last of these
    // lines.
    EXPECT_EQ(0xFF313131u, p.at(170, 27)) << "separator on row 0's last line";
    EXPECT_EQ(0xFF292929u, p.at(150, 40)) << "row 1, hot";
    // The arrow of row 1 (right 183, top 28): lines from x 165 + 0, 1, 2, 3, 2, 1, 0 at y 37 on.
    EXPECT_EQ(0xFFF0F0F0u, p.at(165, 37));
    EXPECT_EQ(0xFFF0F0F0u, p.at(168, 40));
    EXPECT_EQ(0xFF292929u, p.at(165, 40)) << "beside the arrow's tip line";
    // Row 0 starts 27 pixels higher, so an arrow there would begin at y 37 - 27 = 10, the very
    // pixel read here.
    EXPECT_EQ(0xFF202020u, p.at(165, 10)) << "row 0 cannot be dropped: no arrow";
}

// Every list made, filled and destroyed under one frame gives back its window, its tooltip,
// its font and its memory.
TEST_F(SearchList, MakingAndDestroyingTheListLeavesNothingBehind) {
    // Filled once, outside the measured cycles, so the catalogue's own memory does not count as
    // growth.
    AddChannels(L"剧集", 12);
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            Embed();
            SearchAndWait(L"剧集", 10);  // the hot keys asked for at creation are answered too
            EXPECT_TRUE(m_widget->Destroy());
            // Both references go in every cycle, so the list can be freed and the next Embed
            // starts with empty pointers.
            m_widget.Release();
            m_list.Release();
            // What the stand-ins recorded is not the list's.
            m_window->ClearCalls();
            m_manager->ClearRecords();
        },
        3, 100);
    EXPECT_EQ("", growth.Leaks());
}

TEST_F(SearchList, AResizeByTheHostPaintsTheWholeListAgain) {
    AddChannels(L"剧集", 4);
    Embed();
    SearchAndWait(L"剧集", 4);
    RECT shown = {};
    GetWindowRect(m_hwnd, &shown);
    // Every case is measured from this first size, not from the size the case before it left.
    const SIZE base = {shown.right - shown.left, shown.bottom - shown.top};
    const struct {
        const char* name;
        int dx, dy;
    } cases[] = {{"wider and taller", 60, 80}, {"narrower and lower", -40, -30}, {"only taller", 0, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Paints whatever is still pending, so that an update area found after the resize can only
        // come from the resize.
        UpdateWindow(m_hwnd);
        ASSERT_FALSE(GetUpdateRect(m_hwnd, nullptr, FALSE)) << "painted before the resize";
        SetWindowPos(m_hwnd, nullptr, 0, 0, base.cx + c.dx, base.cy + c.dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client = {}, update = {};
        GetClientRect(m_hwnd, &client);
        ASSERT_TRUE(GetUpdateRect(m_hwnd, &update, FALSE));
        // A window that grows normally gets just the new strips marked for painting, and one that
        // shrinks gets none. The right and bottom frame lines move in both cases, so the list has
        // to mark its whole client area.
        EXPECT_TRUE(EqualRect(&client, &update)) << "frame lines and rows move with the edges";
        testing_support::ExpectScreenShowsWindow(m_hwnd, "search-list-resized");
    }
}

TEST_F(SearchList, HostsPrintingTheListGetItsRows) {
    AddChannels(L"剧集", 4);
    Embed();
    SearchAndWait(L"剧集", 4);
    // The rows are in place before the comparison, so the printed picture has content to match.
    testing_support::ExpectPrintsAsPainted(m_hwnd);
}

}  // namespace
