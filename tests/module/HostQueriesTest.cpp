// Shared host queries: live captions, the login check, the user name, the playing item and
// the data folder.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "module/HostQueries.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/PassportStandin.h"
#include "standins/host/PlayerStandin.h"
#include "standins/zoralib/ZoraStandin.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace host_standins;

// The id comes before the type here, while CaptionCase lists the type first. Fields not set keep
// the defaults of ChannelNodeValues.
CComPtr<IChannelInfo> ChannelNode(long id, long type, long kind, long group) {
    ChannelNodeValues values;
    values.id = id;
    values.channelType = type;
    values.kindValue = kind;
    values.groupValue = group;
    return MakeChannelNode(values);
}

constexpr long kLive = 5;
constexpr long kChannel = 301;

// One row of the caption table. The title comes from the player when it plays this channel and has
// a text; otherwise, and in player states 4 and 5, it comes from the schedule.
struct CaptionCase {
    const char* name;
    long nodeType, nodeId, kind, group;   // the channel node
    long playerChannel, playerState;      // the player
    const wchar_t* playerTitle;
    // The index of the programme on air: 0 gives 早间新闻, 1 gives CCTV-5:体育 and -1 gives none.
    long epgIndex;                        // the schedule of kChannel: {"早间新闻", "CCTV-5:体育"}
    bool passManager;
    const wchar_t* expected;
};

class LiveCaption : public HostFixture {};

TEST_F(LiveCaption, TitleOfTheProgrammeOnAir) {
    // Kind 8 or group 164 cuts the title after its colon and puts it behind the caption, so
    // CCTV-1:新闻联播 becomes 新闻联播 after the dash. With kind 1 and group 2 the title stays whole and
    // goes in front.
    const CaptionCase cases[] = {
        {"player title trimmed by kind 8", kLive, kChannel, 8, 0, kChannel, 1, L"CCTV-1:新闻联播", -1, true,
         L"频道 \u2014 新闻联播"},
        {"full-width colon trimmed by group 164", kLive, kChannel, 0, 164, kChannel, 1, L"CCTV-1：新闻联播", -1, true,
         L"频道 \u2014 新闻联播"},
        {"leading colon keeps the whole title", kLive, kChannel, 0, 156, kChannel, 1, L":abc", -1, true,
         L"频道 \u2014 :abc"},
        {"no colon keeps the whole title", kLive, kChannel, 8, 0, kChannel, 1, L"新闻联播", -1, true,
         L"频道 \u2014 新闻联播"},
        {"untrimmed title goes in front", kLive, kChannel, 1, 2, kChannel, 1, L"CCTV-1:新闻联播", -1, true,
         L"CCTV-1:新闻联播 \u2014 频道"},
        {"player state 4 falls back to the schedule", kLive, kChannel, 1, 2, kChannel, 4, L"x", 1, true,
         L"CCTV-5:体育 \u2014 频道"},
        {"player state 5 falls back to the schedule, trimmed", kLive, kChannel, 8, 0, kChannel, 5, L"x", 1, true,
         L"频道 \u2014 体育"},
        {"another channel playing", kLive, kChannel, 1, 2, 999, 1, L"x", 0, true, L"早间新闻 \u2014 频道"},
        {"empty player title", kLive, kChannel, 1, 2, kChannel, 1, L"", 0, true, L"早间新闻 \u2014 频道"},
        {"nothing on air", kLive, kChannel, 1, 2, 999, 1, L"x", -1, true, L"频道"},
        {"no channel manager", kLive, kChannel, 1, 2, 999, 1, L"x", 0, false, L"频道"},
        {"not a live channel", 3, kChannel, 8, 0, kChannel, 1, L"CCTV-1:新闻联播", 0, true, L"频道"},
        {"live channel with id 0", kLive, 0, 8, 0, 0, 1, L"CCTV-1:新闻联播", 0, true, L"频道"},
    };
    CComPtr<CPlayerStandin> player = InstallPlayer();
    ASSERT_TRUE(player);
    CComPtr<CChannelManagerStandin> manager = MakeChannelManager();
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Player and schedule are shared by the rows, so each row sets both again before it asks
        // for a caption.
        player->SetPlaying(c.playerChannel, c.playerState, c.playerTitle);
        manager->SetSchedule(kChannel, {L"早间新闻", L"CCTV-5:体育"}, c.epgIndex);
        // Channel 0 has a programme on air as well, so the row with id 0 gets the plain caption
        // because of the id and not for want of a title.
        manager->SetSchedule(0, {L"早间新闻"}, 0);
        CComPtr<IChannelInfo> node = ChannelNode(c.nodeId, c.nodeType, c.kind, c.group);
        EXPECT_EQ(c.expected, MakeLiveItemCaption(L"频道", node,
                                                  c.passManager ? static_cast<IChannelManager*>(manager.p) : nullptr));
    }
}

// With no player installed the title can come only from the schedule: index 0 gives CCTV-5:体育,
// which kind 8 trims to 体育.
TEST_F(LiveCaption, WithoutPlayerOrChannelInfo) {
    CComPtr<CChannelManagerStandin> manager = MakeChannelManager();
    manager->SetSchedule(kChannel, {L"CCTV-5:体育"}, 0);
    CComPtr<IChannelInfo> node = ChannelNode(kChannel, kLive, 8, 0);
    EXPECT_EQ(L"频道 \u2014 体育", MakeLiveItemCaption(L"频道", node, manager));
    // An object that is no channel node keeps the caption and is never asked for a schedule.
    const int asked = manager->scheduleRequests();
    EXPECT_EQ(L"频道", MakeLiveItemCaption(L"频道", static_cast<IChannelManager*>(manager.p), manager));
    EXPECT_EQ(L"频道", MakeLiveItemCaption(L"频道", nullptr, manager));
    EXPECT_EQ(asked, manager->scheduleRequests());
}

class LoginCheck : public HostFixture {};

TEST_F(LoginCheck, LoggedInUserNeedsNoDialog) {
    auto window = InstallMainWindow();
    auto passport = InstallPassport();
    passport->SetLoggedIn(true);
    EXPECT_TRUE(CheckLoginForDownload(42));
    EXPECT_TRUE(window->Calls().empty());
    EXPECT_EQ(0, passport->loginTipSets());
}

// The dialog answers 1 in both passes and only the passport's state differs, so the result must
// come from reading the login state again after the dialog closes.
TEST_F(LoginCheck, SignInDialogDecides) {
    for (bool signsIn : {true, false}) {
        SCOPED_TRACE(signsIn ? "user signs in" : "user cancels");
        // A restarted host keeps the first pass's window calls and login from reaching the second;
        // TearDown shuts down the last one.
        UbexShutdown();
        ASSERT_EQ(S_OK, UbexStartup());
        auto window = InstallMainWindow();
        auto passport = InstallPassport();
        // The handler must be in place before the check, because the dialog runs inside that call.
        // It captures passport and signsIn by reference and is used only within this pass.
        window->SetDialogHandler(L"signin2.xml", [&](const MainWindowCall&) {
            if (signsIn) passport->SetLoggedIn(true);
            return 1L;
        });
        EXPECT_EQ(signsIn, CheckLoginForDownload(1234));
        EXPECT_EQ(L"您需要登录后才能下载此视频", passport->loginTip());
        auto calls = window->CallsOf(L"execScript");
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(L"window.showModalDialog('signin2.xml',{chid:1234,aid:\"dlxqdownload\"});", calls[0]->ArgText(0));
        ASSERT_TRUE(calls[0]->scriptParsed);
        // Argument 0 is the dialog's file and argument 1 the object literal, from which chid is
        // read back as the number 1234.
        const ScriptValue* chid = calls[0]->script.args.at(1).Member(L"chid");
        ASSERT_NE(nullptr, chid);
        EXPECT_EQ(1234, chid->number);
        EXPECT_EQ(std::vector<std::wstring>{L"signin2.xml"}, window->DialogsShown());
    }
}

TEST_F(LoginCheck, MissingServicesGiveFalseWithoutDialog) {
    {
        auto window = InstallMainWindow();  // no passport
        EXPECT_FALSE(CheckLoginForDownload(1));
        EXPECT_TRUE(window->DialogsShown().empty());
    }
    // The second half needs a host with no main window, so the host is restarted to drop the one
    // installed above.
    UbexShutdown();
    ASSERT_EQ(S_OK, UbexStartup());
    auto passport = InstallPassport();  // no main window
    passport->SetLoggedIn(true);
    EXPECT_FALSE(CheckLoginForDownload(1));
    // The missing window is noticed before the passport is asked: the user is logged in, yet the
    // answer is false and the state was not read.
    EXPECT_EQ(0, passport->loginStateReads());
}

class PassportQueries : public HostFixture {};

TEST_F(PassportQueries, UserNameOnlyWhileLoggedIn) {
    EXPECT_EQ(L"", GetPassportUserName());
    auto passport = InstallPassport();
    passport->SetLoggedIn(true, L"张三");
    EXPECT_EQ(L"张三", GetPassportUserName());
    passport->SetLoggedIn(false);
    EXPECT_EQ(L"", GetPassportUserName());
}

TEST_F(PassportQueries, PlayingItemObject) {
    EXPECT_EQ(E_POINTER, GetKyPObject(nullptr));
    // A non-null marker that points to no object: if the call left it in place on failure, the
    // null check below would catch it. It must not be used or released.
    IKyPPlayingInfo* info = reinterpret_cast<IKyPPlayingInfo*>(1);
    EXPECT_EQ(E_FAIL, GetKyPObject(&info));  // no player
    EXPECT_EQ(nullptr, info);

    auto player = InstallPlayer();
    struct Case { bool present, answers; HRESULT hr; };
    const Case cases[] = {{true, true, S_OK}, {true, false, E_FAIL}, {false, false, E_FAIL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.present << " answers " << c.answers);
        player->SetPlayingItem(c.present, c.answers);
        info = reinterpret_cast<IKyPPlayingInfo*>(1);
        EXPECT_EQ(c.hr, GetKyPObject(&info));
        EXPECT_EQ(c.hr == S_OK, info != nullptr);
        if (info) {
            EXPECT_EQ(0u, info->Release());  // the caller holds the only reference
        }
    }
}

TEST(DataFolder, BelowTheAllUsersApplicationData) {
    testing_support::TempDir dir;
    ZoraStandinSetAllUserAppData(dir.path().c_str());
    wchar_t folder[MAX_PATH] = {};
    EXPECT_TRUE(GetDataFolder(folder));
    // The path is already copied into folder, so the override can be cleared before the comparison
    // and does not reach later tests.
    ZoraStandinSetAllUserAppData(nullptr);
    EXPECT_EQ(dir.path() + L"\\Tesavo\\Vyro", folder);
    EXPECT_FALSE(GetDataFolder(nullptr));
}

}  // namespace
