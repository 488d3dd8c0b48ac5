#pragma once
// Questions several components ask the host: the data folder, the player's playing item,
// the logged-in user, a login check before a download, and a live channel's row caption.
#include <windows.h>
#include <unknwn.h>
#include <string>

#include "host/ContractId.h"
#include "host/IChannelInfo.h"
#include "host/IChannelManager.h"
#include "host/IKyP.h"
#include "host/IPassport.h"

constexpr wchar_t kPassportContract[] = HOST_CONTRACT(L"passport;1");

// The all-users application-data folder followed by "Tesavo\Vyro", in a buffer of
// MAX_PATH characters. False when the utility DLL gives no folder (the buffer is then as
// the DLL left it) or the result does not fit.
bool GetDataFolder(wchar_t* buffer) noexcept;

// The player's playing-item object as IKyPPlayingInfo: E_POINTER for a null out, E_FAIL
// when the player, its item or the interface is missing.
HRESULT GetKyPObject(IKyPPlayingInfo** out) noexcept;

// The logged-in user's name; empty without a passport or a logged-in user.
std::wstring GetPassportUserName();

// True when a user is logged in, after offering the host's sign-in dialog when none is.
bool CheckLoginForDownload(long channelId);

// The row caption of a channel node; for a live channel with a programme on air, the
// programme's title is added (after the caption, trimmed, or before it, whole).
std::wstring MakeLiveItemCaption(const wchar_t* caption, IUnknown* node, IChannelManager* channelManager);
