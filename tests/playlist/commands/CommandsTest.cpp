// The playlist's commands as the host sends them back from its menu: which row they act on,
// what each does for each kind of row and list, what the menu does not offer and is refused
// anyway, and host texts that must not change what a script or a record says.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "download/KyDownloadTaskMgr.h"
#include "host/ContractId.h"
#include "host/IKyFrame.h"
#include "playlist/PlayListCloud.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListHost.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/PassportStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/PlayerFrameStandin.h"
#include "standins/host/PlayerStandin.h"
#include "standins/host/RecordListStandin.h"
#include "standins/host/ScriptCall.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "standins/common/RefCounted.h"
#include "tests/support/TestSupport.h"

using namespace host_standins;

namespace playlist_tests {
namespace {

constexpr long kShowId = 100;     // a series, its episodes 101 and 102 under it
constexpr long kFilmId = 200;     // a film (standalone programme type)
constexpr long kSeriesId = 300;   // a series whose episodes 301 and 302 sit in a catalogue
// Channel gives this id to every node it builds as a non-programme, the film included, and 0 to
// programmes; the detail and share tests tell a row's own id from its collection's by it.
constexpr long kCollectionId = 77;

// A null BSTR comes back as the text <null>, so a getter that left its result unset is not taken
// for an empty string. SysStringLen keeps the full length even if the text holds a null character.
std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(L"<null>"); }

// Turns wide text into UTF-8 for test messages. The length of -1 makes the count include the
// terminator: "Ep1" gives n = 4, a string of 3 characters, and the fourth byte written lands on
// the string's own terminator. Empty text gives n = 1 and a failed conversion 0; both return an
// empty string without the second call.
std::string Narrow(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

// The main frame: counts the pictures of what plays it was asked to take for a share.
class MainFrame : public NoTypeInfoDispatch<RefCounted<IMFrame>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // One pointer answers for all three interfaces. Any other id leaves the result null, which
        // was cleared before this test, so a caller never keeps a stale pointer.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IMFrame))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IMFrame*>(this);
        // The caller owns the reference handed out here and must release it.
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE CaptureSharePicture() override {
        ++pictures;
        return S_OK;
    }
    int pictures = 0;
};

// The usual path through a test is to build a tree with BuildProgrammes or BuildCloud, select rows
// by path, call MarkEffects, run the command on the window and compare what Effects tells. The
// login, player, download manager and playlist host are in place before the test body starts.
class PlayListCommands : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the setup would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        m_passport = InstallPassport();
        ASSERT_TRUE(m_passport);
        // Logged in by default, since sharing would otherwise stop at the sign-in dialog; the
        // tests about logins turn it off themselves.
        m_passport->SetLoggedIn(true);
        ASSERT_EQ(S_OK, RegisterHostArray());
        ASSERT_EQ(S_OK, RegisterPlayerFrame());
        m_player = InstallPlayer();
        CComObject<CKyDownloadTaskMgr>* manager = nullptr;
        // CreateInstance hands out an object with no references yet; the assignment to m_downloads
        // takes the first one and keeps it alive.
        ASSERT_EQ(S_OK, CComObject<CKyDownloadTaskMgr>::CreateInstance(&manager));
        m_downloads = manager;
        ASSERT_EQ(S_OK, RegisterStandin(HOST_CONTRACT(L"chDownloadMgr;1"), m_downloads));
        // The collection dialog is the user's; here it only says it was opened.
        m_mainWindow->SetDialogHandler(kBatchDialogName, [](const MainWindowCall&) { return 0L; });
        m_favorites = InstalledFavorites();
        m_records = InstalledRecordService();
        ASSERT_TRUE(m_favorites && m_records);
        // The playlist host: it hears the channel manager's answers for the window, and a
        // window linked to it shows menus.
        CComObjectCached<CPlayListHost>* host = nullptr;
        // This object also starts without a reference. QueryInterface gives m_host the first, and
        // that is what keeps the raw host pointer good for the comparison at the end of SetUp.
        ASSERT_EQ(S_OK, CComObjectCached<CPlayListHost>::CreateInstance(&host));
        ASSERT_EQ(S_OK, host->QueryInterface(IID_IPlayListHost, reinterpret_cast<void**>(&m_host)));
        // The window has to be made again after the host exists, because the link is made while
        // the window is set up; the next line checks that it was.
        RecreateWindow();
        ASSERT_EQ(static_cast<CPlayListHost*>(host), m_wnd->GetHost());
    }
    // Runs even when SetUp stopped at a fatal assertion, hence the null checks. The window goes
    // before the host it is linked to is unregistered, and the base fixture is taken down last.
    void TearDown() override {
        CComPtr<ICollectionFolder> folder;
        // Empties the collection so that episodes added by one test are not counted in the next.
        if (m_downloads && SUCCEEDED(m_downloads->GetCollectionFolder(&folder)) && folder) folder->ClearCollection();
        m_wnd.reset();
        if (m_host) UnregisterHostService(kPlayListHostContract);
        m_host.Release();
        m_downloads.Release();
        m_player.Release();
        m_passport.Release();
        PlayerReset();
        PlayListFixture::TearDown();
    }

    // The programme flag decides two things together: whether the node is a collection itself, and
    // whether it names one. A programme gets collection id 0, anything else gets kCollectionId.
    // The film is built with false and type 2, so it carries a collection id too.
    CComPtr<CChannelNodeStandin> Channel(long id, const wchar_t* name, bool programme, long type = 0) {
        ChannelNodeValues v;
        v.id = id;
        v.name = name;
        v.isCollection = programme;
        v.programType = type;
        v.catalogId = 9;
        v.collectionId = programme ? 0 : kCollectionId;
        return NewChannelNode(v);
    }
    // Rows are appended, so the order of the calls is the order in the tree that the tests
    // compare.
    HRPTITEM AddChannel(CChannelNodeStandin* node, HRPTITEM parent) {
        return m_wnd->InsertChannelRow(&Ctrl(), node, parent, RPTI_LAST, 0);
    }
    // Today{Show{Ep1,Ep2},Series{Part{Ep3,Ep4}},Film} in the watch history (or the
    // favourites): a programme's episodes directly under it, a programme whose episodes come
    // in a catalogue of their own, and a film.
    void BuildProgrammes(long listType) {
        // FilterList switches the window to the list and may fill it; the rows are then deleted so
        // that the tree holds just what is built below.
        m_wnd->FilterList(listType, true);
        Model().DeleteAllItems();
        // The two lists have group kinds of their own, so the same Today group needs the kind that
        // belongs to the list on show.
        const long groupKind = listType == LISTTYPE_FAVORITES ? FavGroupToday : WatchGroupToday;
        HRPTITEM group = AddKindRow(RPTI_ROOT, groupKind, L"Today");
        m_show = Channel(kShowId, L"Show", true);
        m_show->values().episodeCount = 2;
        HRPTITEM show = AddChannel(m_show, group);
        m_ep1 = Channel(101, L"Ep1", false);
        m_ep2 = Channel(102, L"Ep2", false);
        AddChannel(m_ep1, show);
        AddChannel(m_ep2, show);
        // Unlike Show, this programme has a catalogue row between itself and its episodes, so code
        // that looks one level up from Ep3 finds Part and not Series.
        m_series = Channel(kSeriesId, L"Series", true);
        HRPTITEM series = AddChannel(m_series, group);
        CatalogNodeValues cv;
        cv.id = 1;
        cv.name = L"Part";
        m_part = NewCatalogNode(cv, {});
        HRPTITEM part = m_wnd->InsertCatalogRow(&Ctrl(), m_part, series, RPTI_LAST, true);
        AddChannel(Channel(301, L"Ep3", false), part);
        AddChannel(Channel(302, L"Ep4", false), part);
        m_film = Channel(kFilmId, L"Film", false, 2);
        AddChannel(m_film, group);
        // The assertion checks that every row went in where the paths used by the tests expect it.
        // On failure it returns from this helper alone, and the calling test goes on.
        ASSERT_EQ(L"Today{Show{Ep1,Ep2},Series{Part{Ep3,Ep4}},Film}", Tree());
    }
    // Uploads{Up,Held} in the cloud view of the local files list.
    void BuildCloud() {
        m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
        Model().DeleteAllItems();
        HRPTITEM group = AddKindRow(RPTI_ROOT, CreateGroupToday, L"Uploads");
        CloudTaskValues up;
        up.id = 31;
        up.name = L"Up";
        up.pathId = L"task-31";
        up.fileId = L"C:\\up.mp4";
        up.playNumberB = 5;
        up.status = kCloudStatusUploading;
        // Held starts as a copy of Up, so both share playNumberB 5; the id, name, path, file and
        // status are replaced below.
        CloudTaskValues held = up;
        held.id = 32;
        held.name = L"Held";
        held.pathId = L"task-32";
        held.fileId = L"C:\\held.mp4";
        held.status = kCloudStatusPaused;
        m_up = NewCloudTaskNode(up);
        m_held = NewCloudTaskNode(held);
        // The row's state bits come from the window's own translation of the status, so the menu
        // sees an uploading row and a paused row as it would in a real list.
        m_wnd->InsertCloudTaskRow(&Ctrl(), m_up, group, RPTI_LAST, CPlayListWnd::GetCloudStatusBits(up.status));
        m_wnd->InsertCloudTaskRow(&Ctrl(), m_held, group, RPTI_LAST, CPlayListWnd::GetCloudStatusBits(held.status));
        // The group also gets a third row, a folder without status bits. It is the one cloud row
        // on which the refresh command is expected to run.
        CloudTaskValues folder;
        folder.id = 40;
        folder.name = L"Folder";
        folder.pathId = L"folder-40";
        folder.folder = true;
        m_cloudFolder = NewCloudTaskNode(folder);
        m_wnd->InsertCloudTaskRow(&Ctrl(), m_cloudFolder, group, RPTI_LAST, 0);
    }
    // Selects the row (keep: besides the rows selected already), its ancestors opened first
    // as a user would.
    void Select(const std::wstring& path, bool keep = false) {
        HRPTITEM row = RowAt(path);
        ASSERT_NE(nullptr, row) << Narrow(path);
        Model().ExpandToItem(row);
        // With keep false this row replaces the selection, with keep true it joins it.
        Model().SelectItem(row, keep ? TRUE : FALSE);
        // A selection that did not take would leave the commands without a row, and a test that
        // expects no effects would then pass for the wrong reason.
        ASSERT_TRUE(State(row) & ROWSTATE_SELECTED) << Narrow(path);
    }
    // Right-clicks the row, as the user does before picking a menu entry: the window keeps the
    // point the selection's commands act at.
    void RightClick(const std::wstring& path) {
        HRPTITEM row = RowAt(path);
        ASSERT_NE(nullptr, row);
        Model().ExpandToItem(row);
        // The row must be scrolled into view before its rectangle is asked for, as a row out of
        // view has no place on the screen to click.
        Model().EnsureVisible(Model().GetItemIndex(row), FALSE);
        RECT cell{};
        ASSERT_TRUE(Model().GetItemRect(Model().GetItemIndex(row), 0, &cell, 0));
        POINT point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        // WM_CONTEXTMENU carries screen coordinates, while the cell rectangle is in the control's
        // client coordinates.
        ClientToScreen(Ctrl().m_hWnd, &point);
        // SendMessageW returns after the message has been handled, so the window already knows the
        // point when the test sends its command.
        SendMessageW(m_wnd->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Ctrl().m_hWnd),
                     MAKELPARAM(point.x, point.y));
    }

    // Counts the episodes in the download manager's collection. It gives 0 both for an empty
    // collection and when the folder cannot be had, so a test that needs the difference must ask
    // for the folder itself.
    long CollectionLength() {
        CComPtr<ICollectionFolder> folder;
        long episodes = 0;
        if (SUCCEEDED(m_downloads->GetCollectionFolder(&folder)) && folder) folder->get_length(&episodes);
        return episodes;
    }
    // From here on Effects() tells only what comes after.
    void MarkEffects() {
        // Takes the present lengths of the logs instead of emptying them. The values fill Marks by
        // position, so their order here must match its fields. A log emptied after this call would
        // make Effects pass over new entries until the log is longer than its mark.
        m_marks = {m_favorites->calls().size(), m_mainWindow->Calls().size(), m_statistics->keys().size(),
                   m_records->calls().size(), CollectionLength()};
    }
    // What the host saw since MarkEffects, one token each: favourite store calls with their
    // record key, main window calls, episodes added to the download manager's collection,
    // usage keys, record service calls.
    std::wstring Effects() {
        // Tokens are grouped by where they were recorded, not by time: favourites, main window,
        // episodes, usage keys, record service. "OpenWindow; episodes 1" therefore does not say
        // which of the two came first.
        std::wstring out;
        auto add = [&](const std::wstring& token) { out += (out.empty() ? L"" : L"; ") + token; };
        const auto& favourites = m_favorites->calls();
        for (size_t i = m_marks.favourites; i < favourites.size(); ++i) {
            const std::wstring& call = favourites[i];
            // Cuts the call at its third space, leaving the member, the programme flag and the id,
            // as in "AddItem 1 100". A call with just two spaces stays whole, because the last
            // search finds nothing. Fewer than two would restart the search at the front, so the
            // logged calls need both.
            add(call.substr(0, call.find(L' ', call.find(L' ', call.find(L' ') + 1) + 1)));
        }
        const auto& calls = m_mainWindow->Calls();
        for (size_t i = m_marks.window; i < calls.size(); ++i) {
            if (calls[i].member == L"execScript") {
                // A script is told by the function it calls; one that could not be read as a call
                // shows as "script ?", so it still counts as an effect.
                add(L"script " + (calls[i].scriptParsed ? calls[i].script.function : std::wstring(L"?")));
            } else if (calls[i].member != L"showStartDownloadWnd") {
                add(calls[i].member);
            }
        }
        // The difference to the mark, so clearing the collection in between would give a negative
        // number, which is also shown; an unchanged count adds no token.
        const long episodes = CollectionLength() - m_marks.episodes;
        if (episodes) add(L"episodes " + std::to_wstring(episodes));
        const auto& keys = m_statistics->keys();
        for (size_t i = m_marks.keys; i < keys.size(); ++i) add(keys[i]);
        const auto& records = m_records->calls();
        // Record service calls are told by their first word, for example Pause or Resume, without
        // their arguments.
        for (size_t i = m_marks.records; i < records.size(); ++i) add(records[i].substr(0, records[i].find(L' ')));
        return out;
    }

    // Lengths of the logs and of the collection at the last MarkEffects; all zero until then, so
    // that Effects would tell everything since the fixture started.
    struct Marks {
        size_t favourites = 0, window = 0, keys = 0, records = 0;
        long episodes = 0;
    } m_marks;

    CComPtr<IPlayListHost> m_host;
    CComPtr<CPassportStandin> m_passport;
    CComPtr<CPlayerStandin> m_player;
    CComPtr<IDownloadMgr> m_downloads;
    // Plain pointers that hold no reference, so TearDown has nothing to release for them.
    CRecordListStandin* m_favorites = nullptr;
    CRecordServiceStandin* m_records = nullptr;
    CComPtr<CChannelNodeStandin> m_show, m_ep1, m_ep2, m_series, m_film;
    CComPtr<CCatalogNodeStandin> m_part;
    CComPtr<CCloudTaskNodeStandin> m_up, m_held, m_cloudFolder;
};

// Every command the host may send back, against the rows of each list: what the menu offers
// runs, anything else is refused with nothing sent anywhere.
struct CommandCase {
    const char* why;
    long listType;
    const wchar_t* row;  // path of the one selected row; empty: none
    long command;
    // Written exactly as Effects joins its tokens; an empty text means that the command must be
    // refused without a trace.
    const wchar_t* effects;
};

TEST_F(PlayListCommands, EachCommandRunsOnlyWhereTheMenuOffersIt) {
    // The order of the cases matters for the watched mark. Command 13 is refused first, 12 sets
    // the mark, a second 12 is refused and 13 takes it away. The rows are built anew for each
    // case, so the mark has to outlive them.
    const CommandCase cases[] = {
        {"detail of a programme", LISTTYPE_RECENT, L"Today/Show", 2, L"infobtnfunc2"},
        {"a programme is added as a collection", LISTTYPE_RECENT, L"Today/Show", 3, L"AddItem 1 100; sidelist_fav"},
        {"removing what is no favourite", LISTTYPE_RECENT, L"Today/Show", 6, L""},
        {"an episode is not deleted", LISTTYPE_RECENT, L"Today/Show/Ep1", 1, L""},
        {"an episode is downloaded", LISTTYPE_RECENT, L"Today/Show/Ep1", 4, L"OpenWindow; episodes 1"},
        {"a programme's list is fetched before its episodes", LISTTYPE_RECENT, L"Today/Show", 4, L""},
        {"a film alone", LISTTYPE_RECENT, L"Today/Film", 4, L"OpenWindow; episodes 1"},
        {"an episode is shared", LISTTYPE_RECENT, L"Today/Show/Ep1", 5,
         L"script showModalDialog; sidelist_share"},
        {"not watched yet: no unmarking", LISTTYPE_RECENT, L"Today/Show", 13, L""},
        {"marked watched", LISTTYPE_RECENT, L"Today/Show", 12, L"sidelist_markwatched"},
        {"watched: no second mark", LISTTYPE_RECENT, L"Today/Show", 12, L""},
        {"watched: unmarked", LISTTYPE_RECENT, L"Today/Show", 13, L"sidelist_markunwatched"},
        {"no refresh for a programme", LISTTYPE_RECENT, L"Today/Show", 14, L""},
        {"no upload commands for a programme", LISTTYPE_RECENT, L"Today/Show", 16, L""},
        {"a group row has no menu", LISTTYPE_RECENT, L"Today", 2, L""},
        {"command 9 does nothing", LISTTYPE_RECENT, L"Today/Show", 9, L""},
        {"past the last command", LISTTYPE_RECENT, L"Today/Show", 17, L""},
        {"before the first command", LISTTYPE_RECENT, L"Today/Show", -1, L""},
        {"no row: only the continue key", LISTTYPE_RECENT, L"", 0, L"sidelist_continue"},
        {"no row: no detail", LISTTYPE_RECENT, L"", 2, L""},
        {"an episode of a favourite", LISTTYPE_FAVORITES, L"Today/Show/Ep1", 4, L"OpenWindow; episodes 1"},
        {"an uploading file is paused", LISTTYPE_LOCALFILES, L"Uploads/Up", 16, L"Pause"},
        {"an uploading file is not resumed", LISTTYPE_LOCALFILES, L"Uploads/Up", 15, L""},
        {"a paused file is resumed", LISTTYPE_LOCALFILES, L"Uploads/Held", 15, L"Resume"},
        {"a paused file is not paused again", LISTTYPE_LOCALFILES, L"Uploads/Held", 16, L""},
        {"a cloud file is not shared", LISTTYPE_LOCALFILES, L"Uploads/Up", 5, L""},
        {"a cloud file is not a favourite", LISTTYPE_LOCALFILES, L"Uploads/Up", 3, L""},
        {"a cloud file has no download", LISTTYPE_LOCALFILES, L"Uploads/Up", 4, L""},
        {"a cloud folder is listed again", LISTTYPE_LOCALFILES, L"Uploads/Folder", 14, L"ListFolder"},
        {"a cloud file has no refresh", LISTTYPE_LOCALFILES, L"Uploads/Up", 14, L""},
    };
    for (const CommandCase& c : cases) {
        // Names the case in any failure message, as all cases share the same checks below.
        SCOPED_TRACE(c.why);
        if (c.listType == LISTTYPE_LOCALFILES) BuildCloud();
        else BuildProgrammes(c.listType);
        Model().ClearSelection(FALSE);
        // An empty path leaves nothing selected, which is how the cases without a row are run.
        if (*c.row) Select(c.row);
        CComPtr<ICollectionFolder> collection;
        // Cleared before the marks are taken, so that one downloaded episode counts as 1 - 0 = 1.
        // The other way round, episodes left by an earlier case would be subtracted.
        if (SUCCEEDED(m_downloads->GetCollectionFolder(&collection)) && collection) collection->ClearCollection();
        MarkEffects();
        // The answer is 1 for refused commands as well as for those that run, so the effects are
        // what tells them apart.
        EXPECT_EQ(1, m_wnd->HandleMenuCmd(c.command));
        EXPECT_EQ(c.effects, Effects());
        // The case that adds Show leaves it in the favourites. Without this the next case, which
        // removes what is no favourite, would find one to remove.
        m_favorites->Clear();
    }
}

TEST_F(PlayListCommands, WithoutItsRowControlTheWindowRunsNothing) {
    BuildProgrammes(LISTTYPE_RECENT);
    Select(L"Today/Show");
    MarkEffects();
    m_wnd->DestroyWindow();
    // Without the window the answer is 0, unlike a command refused because of its row, which
    // answers 1.
    EXPECT_EQ(0, m_wnd->HandleMenuCmd(2));
    EXPECT_EQ(L"", Effects());
}

// A favourite's record is split at "|" by the host: bars in its texts must not move the fields
// after them.
TEST_F(PlayListCommands, BarsInTitlesKeepAFavouritesRecordWhole) {
    // In a title the bar is stored as the fullwidth bar U+FF5C, which keeps it readable, and in a
    // link as %7C, which keeps it an address. So "left|right" still has ten characters, while
    // "a=1|2" becomes "a=1%7C2".
    struct {
        const wchar_t* title;
        const wchar_t* link;
        const wchar_t* storedTitle;
        const wchar_t* storedLink;
    } const cases[] = {
        {L"plain", L"vyro://play/5", L"plain", L"vyro://play/5"},
        {L"left|right", L"vyro://play/5?a=1|2", L"left\uFF5Cright", L"vyro://play/5?a=1%7C2"},
        {L"||", L"|", L"\uFF5C\uFF5C", L"%7C"},
        {L"\u7b2c\u4e00\u96c6|\u4e0a", L"", L"\u7b2c\u4e00\u96c6\uFF5C\u4e0a", L""},
    };
    BuildProgrammes(LISTTYPE_RECENT);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "title " << Narrow(c.title));
        ChannelNodeValues v;
        v.id = kFilmId;
        v.name = L"Film";
        v.programType = 2;
        v.subIdFlag = true;
        v.subId = 4242;
        v.subListId = 17;
        v.subTitle = c.title;
        v.linkText = c.link;
        v.subValue = 9;
        // Replaces the whole set of values, so the collection and catalogue ids given by Channel
        // fall back to their defaults. The tree is built once and the same row serves all cases.
        m_film->values() = v;
        // From the second case on the film is already stored, and adding it again must still leave
        // the new texts and numbers in the record that is read back.
        ASSERT_EQ(1, m_wnd->ChangeFavorite(&Ctrl(), RowAt(L"Today/Film"), true));
        CComPtr<IDispatch> stored;
        // The first argument tells programmes from single items, as it does in the logged calls:
        // the film is looked up with false, and a programme such as Show with true.
        ASSERT_EQ(S_OK, m_favorites->FindItem(VARIANT_FALSE, kFilmId, &stored));
        CComQIPtr<IChannelInfo> record(stored);
        ASSERT_TRUE(record);
        long subId = 0, subList = 0, value = 0;
        CComBSTR title, link;
        record->GetSubId(&subId);
        record->GetSubListId(&subList);
        record->GetSubTitle(&title);
        record->GetLinkText(&link);
        record->GetSubValue(&value);
        // These two numbers stand before the texts in the record and the 9 after them, so a bar
        // left in a text would spoil the value and not the ids.
        EXPECT_EQ(4242, subId);
        EXPECT_EQ(17, subList);
        EXPECT_EQ(9, value) << "the last field stays the value";
        // An empty text may come back as a null BSTR, so null is read as empty before comparing.
        EXPECT_EQ(std::wstring(c.storedTitle), std::wstring(title ? title.m_str : L""));
        EXPECT_EQ(std::wstring(c.storedLink), std::wstring(link ? link.m_str : L""));
    }
}

// Cloud ids are the cloud's texts: whatever they hold, the share dialog gets them as one value
// and the script stays the one call it was.
TEST_F(PlayListCommands, CloudIdsReachTheShareDialogAsTheyAre) {
    // After a plain id come texts with quotes, closing brackets, a backslash, line breaks and
    // characters outside ASCII, each of which could end or change a script string if it were
    // pasted in as it is.
    const wchar_t* const ids[] = {
        L"12345",
        L"it's",
        L"');window.close('",
        L"\"});window.close();({\"",
        L"a\\b",
        L"line\nbreak\r\n",
        L"\u4e91\u7aef\u6587\u4ef6",
    };
    BuildProgrammes(LISTTYPE_RECENT);
    for (const wchar_t* id : ids) {
        SCOPED_TRACE(Narrow(id));
        ChannelNodeValues v;
        v.id = 101;
        v.name = L"Ep1";
        v.collectionId = kCollectionId;
        v.cloudItem = true;
        v.cloudFolderId = id;
        v.cloudFileId = L"file";
        m_ep1->values() = v;
        m_mainWindow->ClearCalls();
        EXPECT_EQ(1, m_wnd->ShareItem(&Ctrl(), RowAt(L"Today/Show/Ep1")));
        const auto scripts = m_mainWindow->CallsOf(L"execScript");
        ASSERT_EQ(1u, scripts.size());
        const MainWindowCall& call = *scripts[0];
        // The script must still read as one call with two arguments; a quote that ended the string
        // early would fail here or at the argument count.
        ASSERT_TRUE(call.scriptParsed) << Narrow(call.ArgText(0));
        EXPECT_EQ(L"showModalDialog", call.script.function);
        ASSERT_EQ(2u, call.script.args.size());
        EXPECT_EQ(L"CloudShare.xml", call.script.args[0].text);
        const ScriptValue* sum = call.script.args[1].Member(L"sum");
        const ScriptValue* shared = call.script.args[1].Member(L"ids");
        ASSERT_TRUE(sum && shared);
        EXPECT_EQ(L"1&0", sum->text);
        // The folder id and the file id are joined with "&", so the first case gives "12345&file".
        // The comparison is made on the value after the script has been read, where the escapes
        // are undone.
        EXPECT_EQ(std::wstring(id) + L"&file", shared->text);
    }
}

TEST_F(PlayListCommands, ACloudTaskIsSharedByItsNumbersAndNeedsBoth) {
    BuildCloud();
    EXPECT_EQ(1, m_wnd->ShareCloudItem(&Ctrl(), RowAt(L"Uploads/Up")));
    auto scripts = m_mainWindow->CallsOf(L"execScript");
    ASSERT_EQ(1u, scripts.size());
    ASSERT_TRUE(scripts[0]->scriptParsed);
    // The task's id 31 and its playNumberB 5, joined with "&".
    EXPECT_EQ(L"31&5", scripts[0]->script.args[1].Member(L"ids")->text);
    // Zero counts as having no number: the share is refused with 0 and no script is sent.
    m_held->values().playNumberB = 0;
    m_mainWindow->ClearCalls();
    EXPECT_EQ(0, m_wnd->ShareCloudItem(&Ctrl(), RowAt(L"Uploads/Held")));
    EXPECT_TRUE(m_mainWindow->CallsOf(L"execScript").empty());
}

// Sharing asks for a login first; a user who does not log in shares nothing, and a window the
// sign-in dialog took away shares nothing either.
TEST_F(PlayListCommands, ShareWaitsForTheLoginAndForAWindowStillThere) {
    BuildProgrammes(LISTTYPE_RECENT);
    m_passport->SetLoggedIn(false);
    // The user is logged out and no handler logs them in, so the sign-in dialog is shown and the
    // share ends there.
    EXPECT_EQ(0, m_wnd->ShareItem(&Ctrl(), RowAt(L"Today/Show/Ep1")));
    EXPECT_EQ(std::vector<std::wstring>{L"signin2.xml"}, m_mainWindow->DialogsShown());
    EXPECT_EQ(L"\u767b\u5f55\u540e\u5373\u53ef\u5206\u4eab\u6b64\u89c6\u9891", m_passport->loginTip());

    // Logs the user in while the dialog is open, so the share that is waiting for it can go on in
    // the same call.
    m_mainWindow->SetDialogHandler(L"signin2.xml", [this](const MainWindowCall&) {
        m_passport->SetLoggedIn(true);
        return 1L;
    });
    m_mainWindow->ClearCalls();
    EXPECT_EQ(1, m_wnd->ShareItem(&Ctrl(), RowAt(L"Today/Show/Ep1")));
    auto scripts = m_mainWindow->CallsOf(L"execScript");
    // The sign-in dialog is itself opened by a script, so the first entry is that dialog and the
    // second is the share.
    ASSERT_EQ(2u, scripts.size());
    ASSERT_TRUE(scripts[1]->scriptParsed);
    const ScriptValue& share = scripts[1]->script.args[1];
    EXPECT_EQ(L"ShareWnd.xml", share.Member(L"xml")->text);
    EXPECT_EQ(kCollectionId, share.Member(L"Id")->number) << "an episode shares its collection";
    EXPECT_EQ(1, share.Member(L"isepsode")->number);

    m_passport->SetLoggedIn(false);
    // The login succeeds here but the window is gone when the dialog returns. The share must look
    // at the window again after the dialog and not rely on the login alone.
    m_mainWindow->SetDialogHandler(L"signin2.xml", [this](const MainWindowCall&) {
        m_passport->SetLoggedIn(true);
        m_wnd->DestroyWindow();
        return 1L;
    });
    m_mainWindow->ClearCalls();
    EXPECT_EQ(0, m_wnd->ShareItem(&Ctrl(), RowAt(L"Today/Show/Ep1")));
    EXPECT_EQ(1u, m_mainWindow->CallsOf(L"execScript").size()) << "only the sign-in dialog";
}

TEST_F(PlayListCommands, DetailNamesTheCollectionUnlessTheProgrammeStandsAlone) {
    BuildProgrammes(LISTTYPE_RECENT);
    // Ep3 is built with collection id 77 just like Ep1, yet 0 is expected for it, because it sits
    // in a catalogue. The row Part is answered with 300, the id of the programme above it.
    struct {
        const wchar_t* row;
        long id, collection;
    } const cases[] = {
        {L"Today/Show/Ep1", 101, kCollectionId},
        {L"Today/Show", kShowId, 0},
        {L"Today/Series/Part/Ep3", 301, 0},  // a catalogue of its own names no collection
        {L"Today/Series/Part", kSeriesId, 0},  // a catalogue shows its programme
        {L"Today/Film", kFilmId, 0},
    };
    m_film->values().collectionId = 5;  // standalone: never its collection
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.row));
        m_mainWindow->ClearCalls();
        EXPECT_EQ(1, m_wnd->ShowItemDetail(&Ctrl(), RowAt(c.row)));
        const auto calls = m_mainWindow->CallsOf(L"infobtnfunc2");
        ASSERT_EQ(1u, calls.size());
        // The first argument is the id to show and the second its collection, 0 when there is
        // none.
        EXPECT_EQ(c.id, calls[0]->args[0].lVal);
        EXPECT_EQ(c.collection, calls[0]->args[1].lVal);
    }
}

// Titles travel as arguments: whatever they hold, the collection shows them as they are.
TEST_F(PlayListCommands, AnEpisodeGoesToTheCollectionDialogUnderItsProgrammesName) {
    const wchar_t* const titles[] = {L"Ep1", L"it's \"quoted\"", L"');alert('x", L"a|b", L"two\r\nlines",
                                     L"\u7b2c\u4e00\u96c6"};
    BuildProgrammes(LISTTYPE_RECENT);
    for (const wchar_t* title : titles) {
        SCOPED_TRACE(Narrow(title));
        // The names are changed in the nodes after the rows were made, so the download has to read
        // the node and not the text the row was built with.
        m_ep1->values().name = title;
        m_show->values().name = std::wstring(L"Show ") + title;
        CComPtr<ICollectionFolder> folder;
        if (SUCCEEDED(m_downloads->GetCollectionFolder(&folder)) && folder) folder->ClearCollection();
        // CComPtr expects to be empty when its address is taken, and the same variable receives
        // the folder again below.
        folder.Release();
        m_mainWindow->ClearCalls();
        // The answer is 0 although the episode does reach the collection, so success is read from
        // the dialog and the folder, not from this value.
        EXPECT_EQ(0, m_wnd->DownloadItem(&Ctrl(), RowAt(L"Today/Show/Ep1")));
        EXPECT_EQ(std::vector<std::wstring>{kBatchDialogName}, m_mainWindow->DialogsShown());
        ASSERT_EQ(S_OK, m_downloads->GetCollectionFolder(&folder));
        ASSERT_TRUE(folder);
        CComPtr<IDispatch> item;
        ASSERT_EQ(S_OK, folder->GetCollectionItemByChannelId(101, &item));
        CComQIPtr<ITask> task(item);
        ASSERT_TRUE(task);
        CComBSTR name, collection;
        task->get_origName(&name);
        task->get_hjName(&collection);
        // For the title "Ep1" the programme is named "Show Ep1", so the episode is stored as "Show
        // Ep1 - Ep1" and its collection as "Show Ep1".
        EXPECT_EQ(L"Show " + std::wstring(title) + L" - " + title, Text(name))
            << "an episode right under its programme carries the programme's name";
        EXPECT_EQ(L"Show " + std::wstring(title), Text(collection));
    }
    // An episode in a catalogue of its own goes by its own name.
    EXPECT_EQ(0, m_wnd->DownloadItem(&Ctrl(), RowAt(L"Today/Series/Part/Ep3")));
    CComPtr<ICollectionFolder> folder;
    ASSERT_EQ(S_OK, m_downloads->GetCollectionFolder(&folder));
    CComPtr<IDispatch> item;
    ASSERT_EQ(S_OK, folder->GetCollectionItemByChannelId(301, &item));
    CComQIPtr<ITask> task(item);
    ASSERT_TRUE(task);
    CComBSTR name;
    task->get_origName(&name);
    EXPECT_EQ(L"Ep3", Text(name));
}

// A favourite programme whose episodes are not here yet is loaded first; the episodes go to
// the download manager when the list arrives, and not before.
TEST_F(PlayListCommands, AFavouritesEpisodesAreDownloadedOnceTheirListArrives) {
    m_wnd->FilterList(LISTTYPE_FAVORITES, true);
    Model().DeleteAllItems();
    HRPTITEM group = AddKindRow(RPTI_ROOT, FavGroupToday, L"Today");
    m_show = Channel(kShowId, L"Show", true);
    HRPTITEM show = AddChannel(m_show, group);
    m_ep1 = Channel(101, L"Ep1", false);
    AddChannel(m_ep1, show);
    // The tree holds one episode but the channel manager will answer with two, so a count of 2
    // later proves that the downloaded episodes came from the list and not from the rows.
    m_manager->SetEpisodes(0, kShowId, m_show, {CComPtr<IDispatch>(m_ep1.p), CComPtr<IDispatch>(Channel(102, L"Ep2", false).p)});
    Select(L"Today/Show/Ep1");
    MarkEffects();
    // The command is given on the episode, yet the wait is kept under the programme's id, as the
    // next line shows.
    ASSERT_EQ(1, m_wnd->HandleMenuCmd(4));
    EXPECT_EQ(1u, m_wnd->PendingDownloads().count(kShowId));
    EXPECT_EQ(0, CollectionLength()) << "nothing is added before the list";
    // The list arrives through the message queue, so nothing happens until messages are pumped;
    // the wait ends as soon as both episodes are there.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return CollectionLength() == 2; }, 5000));
    // Taking the programme off the pending set is what keeps a later list from starting the
    // download again, which the rest of the test checks.
    EXPECT_EQ(0u, m_wnd->PendingDownloads().count(kShowId));
    EXPECT_EQ(1u, m_mainWindow->CallsOf(L"OpenWindow").size());
    // The list comes again (the user opens the programme): nothing more is downloaded.
    CComPtr<ICollectionFolder> collection;
    ASSERT_EQ(S_OK, m_downloads->GetCollectionFolder(&collection));
    // Emptied so that a single episode added by the second list would show as a count other than
    // 0.
    collection->ClearCollection();
    long request = 0;
    ASSERT_EQ(S_OK, m_manager->RequestList(0, kShowId, 0, &request));
    // Expected to run out, so this passing test spends the whole wait here.
    EXPECT_FALSE(testing_support::PumpUntil([&] { return CollectionLength() != 0; }, 1500))
        << "the collection dialog opened once";
}

TEST_F(PlayListCommands, ReverseTurnsTheEpisodesAndTheMarkTwice) {
    BuildProgrammes(LISTTYPE_RECENT);
    HRPTITEM show = RowAt(L"Today/Show");
    // The player keeps a reverse mark of its own, apart from the row's state. Its entry has to be
    // present for the calls to TogglePlayerReverse further down to have something to turn.
    m_player->SetPlayingLocal(L"C:\\x.mp4", 2);
    m_player->entry().present = true;
    ASSERT_EQ(1, m_wnd->ReverseItem(&Ctrl(), RowAt(L"Today/Series")));
    EXPECT_EQ(L"Today{Show{Ep1,Ep2},Series{Part{Ep4,Ep3}},Film}", Tree()) << "the catalogue stays, its episodes turn";
    ASSERT_EQ(1, m_wnd->ReverseItem(&Ctrl(), show));
    EXPECT_EQ(L"Today{Show{Ep2,Ep1},Series{Part{Ep4,Ep3}},Film}", Tree());
    EXPECT_TRUE(State(show) & ROWSTATE_REVERSED);
    EXPECT_TRUE(m_wnd->IsReversed(show, false));
    // The player's mark is turned by a call of its own after the rows, and has to end up agreeing
    // with the row: set after the first round, cleared after the second.
    EXPECT_EQ(1, m_wnd->TogglePlayerReverse(&Ctrl(), show));
    EXPECT_TRUE(m_player->entry().reverse);
    ASSERT_EQ(1, m_wnd->ReverseItem(&Ctrl(), show));
    EXPECT_EQ(L"Today{Show{Ep1,Ep2},Series{Part{Ep4,Ep3}},Film}", Tree());
    EXPECT_FALSE(State(show) & ROWSTATE_REVERSED);
    EXPECT_FALSE(m_wnd->IsReversed(show, false));
    EXPECT_EQ(1, m_wnd->TogglePlayerReverse(&Ctrl(), show));
    EXPECT_FALSE(m_player->entry().reverse);
}

// The host may send a command for a row that has gone since its menu, and a call-out may take
// the window away: nothing runs on what is gone.
TEST_F(PlayListCommands, ARowThatWentAwayOrAWindowTakenAwayRunsNothing) {
    BuildProgrammes(LISTTYPE_RECENT);
    Select(L"Today/Show");
    // The row is deleted while it is selected, so the command that follows has no row to act on.
    // It is answered with 1 like any refused command and must leave no trace.
    Model().DeleteItem(RowAt(L"Today/Show"), FALSE);
    MarkEffects();
    EXPECT_EQ(1, m_wnd->HandleMenuCmd(3));
    EXPECT_EQ(L"", Effects());

    BuildProgrammes(LISTTYPE_RECENT);
    Select(L"Today/Show");
    m_mainWindow->SetMemberHandler([this](const MainWindowCall& call) {
        // Takes the window away in the middle of the command, during the call to the main window
        // that the command itself makes.
        if (call.member == L"infobtnfunc2") m_wnd->DestroyWindow();
    });
    // The command had already run when the window went, so it still answers 1; the next one finds
    // no window and answers 0. The C++ object outlives its window, which is why it can still be
    // called.
    EXPECT_EQ(1, m_wnd->HandleMenuCmd(2));
    EXPECT_FALSE(IsWindow(m_wnd->m_hWnd));
    EXPECT_EQ(0, m_wnd->HandleMenuCmd(2));
}

TEST_F(PlayListCommands, ASelectionActsAtTheRowUnderTheMenuPoint) {
    BuildProgrammes(LISTTYPE_RECENT);
    Select(L"Today/Show");
    Select(L"Today/Film", true);
    Select(L"Today/Show/Ep1", true);
    ASSERT_EQ(3, Model().GetSelectedCount());
    // The clicked row is already one of the three selected, and command 3 below depends on the
    // click leaving the whole selection as it is.
    RightClick(L"Today/Film");
    MarkEffects();
    ASSERT_EQ(1, m_wnd->HandleMenuCmd(2));
    const auto calls = m_mainWindow->CallsOf(L"infobtnfunc2");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(kFilmId, calls[0]->args[0].lVal) << "not the first selected row";
    // The selection adds the selected programmes under each top-level row; the episode deeper
    // down stays out.
    MarkEffects();
    ASSERT_EQ(1, m_wnd->HandleMenuCmd(3));
    // Show is added as a programme, flag 1, and the film as a single item, flag 0. There is no
    // entry for episode 101, though it was selected too, and one usage key covers the whole
    // selection.
    EXPECT_EQ(L"AddItem 1 100; AddItem 0 200; sidelist_fav", Effects());
    MarkEffects();
    EXPECT_EQ(1, m_wnd->HandleMenuCmd(6)) << "the selection menu offers no removal";
    EXPECT_EQ(L"", Effects());
}

// The player frame takes over a programme: the top-level row's, whatever row the command names.
TEST_F(PlayListCommands, TheFrameIsHandedTheRowsProgramme) {
    BuildProgrammes(LISTTYPE_RECENT);
    // Type and start mode are set to values that differ from the defaults, so they can be seen in
    // the expected call: 1 and 4 for Series where Show has 0 and 0.
    m_series->values().programType = 1;
    m_series->values().startMode = 4;
    const struct {
        const wchar_t* row;
        int result;
        std::vector<std::wstring> calls;
    } cases[] = {
        {L"Today/Series/Part/Ep3", 1, {L"HandOver 9 300 Series 1 2 4 user", L"EndHandOver"}},
        {L"Today/Show", 1, {L"HandOver 9 100 Show 0 2 0 user", L"EndHandOver"}},
        {L"Today", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.row));
        // The log is shared by all cases and is cleared so that each sees its own calls.
        PlayerLog().handOvers.clear();
        EXPECT_EQ(c.result, m_wnd->HandOverToFrame(&Ctrl(), RowAt(c.row)));
        EXPECT_EQ(c.calls, PlayerLog().handOvers);
    }
    m_passport->SetLoggedIn(false);
    PlayerLog().handOvers.clear();
    EXPECT_EQ(1, m_wnd->HandOverToFrame(&Ctrl(), RowAt(L"Today/Show")));
    // The user name is the last field, so without a login the text ends in a space; that space is
    // part of what is compared.
    EXPECT_EQ((std::vector<std::wstring>{L"HandOver 9 100 Show 0 2 0 ", L"EndHandOver"}), PlayerLog().handOvers)
        << "nobody logged in: no user name";
}

// The host's script sends the command through the playlist host, which hands it to its window.
TEST_F(PlayListCommands, TheHostsCommandReachesTheWindow) {
    BuildProgrammes(LISTTYPE_RECENT);
    Select(L"Today/Show/Ep1");
    PlayerLog().handOvers.clear();
    // The list type passed here is not the one on show, yet the command still acts on the selected
    // row. The episode's programme, Show, is what gets handed over.
    EXPECT_EQ(S_OK, m_host->HandleMenuCmd(7, LISTTYPE_FAVORITES));
    EXPECT_EQ((std::vector<std::wstring>{L"HandOver 9 100 Show 0 2 0 user", L"EndHandOver"}), PlayerLog().handOvers);
    // The host stays registered after its window is gone and must answer with success instead of
    // calling into it. TearDown resets the pointer again, which does nothing on an empty one.
    m_wnd.reset();
    EXPECT_EQ(S_OK, m_host->HandleMenuCmd(7, 0)) << "no window: nothing to do";
}

// A programme waiting to be watched is there as a favourite: deleting its row takes the
// favourite away, and the row goes when the store tells it.
TEST_F(PlayListCommands, DeletingAProgrammeToWatchRemovesTheFavourite) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    Model().DeleteAllItems();
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"ToWatch");
    m_show = Channel(kShowId, L"Show", true);
    // Put straight into the store and before the marks, so that adding it does not show up among
    // the effects.
    m_favorites->Add(static_cast<IChannelInfo*>(m_show.p));
    HRPTITEM row = AddChannel(m_show, group);
    MarkEffects();
    m_wnd->DeleteItem(row, -1);
    EXPECT_EQ(L"RemoveItem 1 100", Effects());
    CComPtr<IDispatch> left;
    // S_FALSE says that the store no longer holds the programme.
    EXPECT_EQ(S_FALSE, m_favorites->FindItem(VARIANT_TRUE, kShowId, &left));
}

TEST_F(PlayListCommands, RemovingTheLastFavouriteRebuildsTheFavouritesList) {
    m_show = Channel(kShowId, L"Show", true);
    m_film = Channel(kFilmId, L"Film", false, 2);
    m_favorites->Add(static_cast<IChannelInfo*>(m_show.p));
    m_favorites->Add(static_cast<IChannelInfo*>(m_film.p));
    // Here the rows are the ones FilterList builds from the store, not rows made by the test. The
    // group's title is therefore read from the first top-level row instead of being assumed.
    m_wnd->FilterList(LISTTYPE_FAVORITES, true);
    const std::wstring full = Tree();
    ASSERT_NE(nullptr, RowAt(Title(Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD)) + L"/Film")) << Narrow(full);
    const std::wstring group = Title(Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD));
    ASSERT_EQ(1, m_wnd->ChangeFavorite(&Ctrl(), RowAt(group + L"/Film"), false));
    // Removing one of two favourites touches the store but not the tree; the row stays until the
    // store's own notice arrives.
    EXPECT_EQ(full, Tree()) << "one favourite left: the row waits for the store's word";
    ASSERT_EQ(1, m_wnd->ChangeFavorite(&Ctrl(), RowAt(group + L"/Show"), false));
    EXPECT_EQ(nullptr, RowAt(group + L"/Show")) << "the emptied list is built again: " << Narrow(Tree());
}

// Sharing what plays takes the frame's picture of it first, when the host shares with pictures.
TEST_F(PlayListCommands, SharingWhatPlaysTakesItsPicture) {
    BuildProgrammes(LISTTYPE_RECENT);
    CComPtr<MainFrame> frame;
    // Attach takes the new object without adding a reference, so the pointer's release at the end
    // of the test balances its creation.
    frame.Attach(new MainFrame());
    ASSERT_EQ(S_OK, RegisterStandin(kMainFrameContract, static_cast<IMFrame*>(frame.p)));
    m_player->SetPlaying(101, 0, L"Ep1");
    m_player->SetPlayingItem(false, false);
    EXPECT_EQ(1, m_wnd->ShareItem(&Ctrl(), RowAt(L"Today/Show/Ep1")));
    EXPECT_EQ(0, frame->pictures) << "the host shares without pictures";

    CComPtr<CHostArrayStandin> pictures;
    pictures.Attach(new CHostArrayStandin());
    // Registering this service is the one thing that changes between the first two shares of Ep1,
    // and it alone makes the second one take a picture.
    ASSERT_EQ(S_OK, RegisterStandin(kShareWithPicContract, static_cast<IHostArray*>(pictures.p)));
    EXPECT_EQ(1, m_wnd->ShareItem(&Ctrl(), RowAt(L"Today/Show/Ep1")));
    EXPECT_EQ(1, frame->pictures);
    EXPECT_EQ(1, m_wnd->ShareItem(&Ctrl(), RowAt(L"Today/Show/Ep2")));
    EXPECT_EQ(1, frame->pictures) << "not what plays";
    // The same episode with a different state in the second argument: it is still the player's
    // item but no longer playing, so the count stays at 1.
    m_player->SetPlaying(101, 4, L"Ep1");
    EXPECT_EQ(1, m_wnd->ShareItem(&Ctrl(), RowAt(L"Today/Show/Ep1")));
    EXPECT_EQ(1, frame->pictures) << "stopped";
    // Four shares were made and one picture was taken, so the picture never decides whether a
    // share is sent.
    EXPECT_EQ(4u, m_mainWindow->CallsOf(L"execScript").size()) << "every share went out";
}

}  // namespace
}  // namespace playlist_tests
