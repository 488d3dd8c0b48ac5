/*
 * Asks the host's services about the user, the playing item and the programme on air, and builds
 * list captions from the answers. Login checks go through the passport service, and
 * CheckLoginForDownload may also open a modal sign-in dialog through the main window's script.
 * Captions take the programme title from the player first and from the channel's schedule second.
 * Interfaces are fetched for each call and nothing is kept here between calls.
 */
#include "module/HostQueries.h"

#include <shlwapi.h>
#include <cwchar>
#include <new>

#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "module/ZoraLibImports.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComVariant.h"

namespace {

constexpr wchar_t kDataSubfolder[] = L"Tesavo\\Vyro";
constexpr wchar_t kLoginTipForDownload[] = L"您需要登录后才能下载此视频";
constexpr wchar_t kSigninScriptFormat[] = L"window.showModalDialog('signin2.xml',{chid:%d,aid:\"dlxqdownload\"});";
constexpr wchar_t kCaptionSeparator[] = L" \u2014 ";  // blank, em dash, blank
constexpr long kKindTrimmed = 8;
constexpr long kGroupTrimmedA = 164;
constexpr long kGroupTrimmedB = 156;
constexpr long kPlayStateNoProgrammeA = 4;
constexpr long kPlayStateNoProgrammeB = 5;

// The passport must not be null; both callers test it first.
bool IsLoggedIn(IPassport* passport) {
    long state = -1;  // a call that writes nothing counts as not logged in
    passport->GetLoginState(&state);
    return state == 0;
}

// The title the player shows for channelId, or empty.
std::wstring PlayerTitleFor(long channelId) {
    CComPtr<IKyP> player;
    if (FAILED(GetHostService(kPlayerServiceName, &player)) || !player) return {};
    long playing = 0;
    long state = -2;
    player->GetPlayingChannelId(&playing);
    player->GetPlayState(&state);
    // The player's title counts only while the player is on this very channel. An empty result
    // lets the caption code fall back on the schedule.
    if (playing != channelId || state == kPlayStateNoProgrammeA || state == kPlayStateNoProgrammeB) return {};
    CComBSTR title;
    player->GetProgrammeTitle(&title);
    return title.Length() ? std::wstring(title, title.Length()) : std::wstring();
}

// The title of the programme on air from the channel's schedule, or empty.
std::wstring ScheduleTitleFor(IChannelManager* channelManager, long channelId) {
    CComPtr<IDispatch> object;
    if (FAILED(channelManager->GetGuide(channelId, &object)) || !object) return {};
    CComPtr<IEpgSchedule> schedule;
    if (FAILED(object->QueryInterface(__uuidof(IEpgSchedule), reinterpret_cast<void**>(&schedule))) || !schedule) {
        return {};
    }
    long index = -1;
    schedule->GetCurrentIndex(&index);
    // The index is still -1 when the schedule writes none, so a failed call also ends here.
    if (index < 0) return {};
    CComBSTR title;
    schedule->GetTitle(index, &title);
    return title.Length() ? std::wstring(title, title.Length()) : std::wstring();
}

// The programme part of "station:programme"; a colon in the first place does not count.
std::wstring TrimStationName(const std::wstring& title) {
    size_t colon = title.find(L':');
    // The full-width colon is looked for when there is no ASCII colon or the first one stands at
    // index 0. "One:News" gives "News", while ":News" comes back whole.
    if (colon == std::wstring::npos || colon < 1) colon = title.find(L'\uFF1A');
    return colon == std::wstring::npos ? title : title.substr(colon + 1);
}

}  // namespace

bool GetDataFolder(wchar_t* buffer) noexcept {
    if (!buffer) return false;
    if (!zoralib::GetAllUserAppData(buffer)) return false;
    // PathAppendW works on a buffer of MAX_PATH characters, so the caller must supply at least
    // that many.
    return PathAppendW(buffer, kDataSubfolder) != FALSE;
}

// Failures after the null check all become E_FAIL with out left null. On success the caller owns
// the reference that Detach hands over and must release it.
HRESULT GetKyPObject(IKyPPlayingInfo** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    CComPtr<IKyP> player;
    if (FAILED(GetHostService(kPlayerServiceName, &player)) || !player) return E_FAIL;
    CComPtr<IUnknown> item;
    if (FAILED(player->GetPlayingItem(&item)) || !item) return E_FAIL;
    CComPtr<IKyPPlayingInfo> info;
    if (FAILED(item->QueryInterface(__uuidof(IKyPPlayingInfo), reinterpret_cast<void**>(&info))) || !info) {
        return E_FAIL;
    }
    *out = info.Detach();
    return S_OK;
}

// Empty when the passport is missing, when nobody is logged in and when the name itself is empty;
// a caller cannot tell these apart.
std::wstring GetPassportUserName() {
    CComPtr<IPassport> passport;
    if (FAILED(GetHostService(kPassportContract, &passport)) || !passport || !IsLoggedIn(passport)) return {};
    CComBSTR name;
    passport->GetUserName(&name);
    return name.Length() ? std::wstring(name, name.Length()) : std::wstring();
}

// The main window comes first because the sign-in dialog runs through its script. Without a window
// the answer is false even for a user who is already logged in.
bool CheckLoginForDownload(long channelId) {
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return false;
    CComPtr<IPassport> passport;
    GetHostService(kPassportContract, &passport);
    if (!passport) return false;
    if (IsLoggedIn(passport)) return true;

    CComBSTR tip(kLoginTipForDownload);
    if (!tip) throw std::bad_alloc();
    passport->SetLoginTip(tip);
    wchar_t script[160];
    swprintf(script, 160, kSigninScriptFormat, static_cast<int>(channelId));
    CComVariant arg(script);
    // A failed copy of the script shows in the variant's type, so the type is tested before the
    // call.
    if (arg.vt != VT_BSTR) throw std::bad_alloc();
    CComVariant result;
    // The host shows the sign-in dialog modally; the call returns when it closes.
    InvokeScriptMember(window, kScriptExecScript, DISPATCH_METHOD, &arg, 1, &result);
    // The script's own result is not looked at. The login state is asked again, so closing the
    // dialog without signing in gives false.
    return IsLoggedIn(passport);
}

std::wstring MakeLiveItemCaption(const wchar_t* caption, IUnknown* node, IChannelManager* channelManager) {
    const std::wstring base = caption ? caption : L"";
    if (!node) return base;
    CComPtr<IChannelInfo> channel;
    if (FAILED(node->QueryInterface(__uuidof(IChannelInfo), reinterpret_cast<void**>(&channel))) || !channel) {
        return base;
    }
    long type = 0;
    long channelId = 0;
    channel->GetChannelType(&type);
    channel->GetChannelId(&channelId);
    // Only live channels with an id can have a programme on air; other nodes keep the plain
    // caption.
    if (type != kChannelTypeLive || channelId == 0) return base;

    long kind = 0;
    long group = 0;
    channel->GetKindValue(&kind);
    channel->GetGroupValue(&group);
    const bool trimmed = kind == kKindTrimmed || group == kGroupTrimmedA || group == kGroupTrimmedB;

    std::wstring title = PlayerTitleFor(channelId);
    if (title.empty() && channelManager) title = ScheduleTitleFor(channelManager, channelId);
    if (title.empty()) return base;
    // With caption "One" and title "One:News", a trimmed channel gives "One — News" and another
    // gives "One:News — One".
    return trimmed ? base + kCaptionSeparator + TrimStationName(title) : title + kCaptionSeparator + base;
}
