#pragma once
// The player frame "KyFrame;1" (stand-in): its script method "CreatePlayer" is counted, its
// hand-over target (IKyFrame) records what it is handed, and
// "CreateComponent" with 0 makes a VideoInfo object, which answers a download-information
// request later, on the thread that made it, through IDownloadMgr::KyPDownloadCallBack:
// with a play option for a channel of the catalogue, or with the channel's error code
// (0x10004 for a VIP channel while the user is no VIP, 0x10003 for a channel the catalogue
// does not list).
#include <windows.h>
#include <oaidl.h>
#include <string>
#include <vector>

#include "tamrel.h"

namespace host_standins {

// What the VideoInfo objects were asked, for tests.
struct PlayerRequestLog {
    int requests = 0;          // RequestDownloadInfo calls that started
    int answers = 0;           // answers delivered
    int stops = 0;             // Stop calls
    int playInfoFlags = 0;     // SetPlayInfoFlag calls
    long lastPlayInfoFlag = 0;
    long lastStartMode = 0;
    VARIANT_BOOL lastOpenEpg = VARIANT_FALSE;
    long lastChannelId = 0;
    int createPlayerCalls = 0;  // the frame's "CreatePlayer" calls
    // The hand-over target's calls: "HandOver <catalogue> <channel> <name> <series 1/0>
    // <source> <start mode> <user>" and "EndHandOver", in order.
    std::vector<std::wstring> handOvers;
};

// Registers "KyFrame;1" with the object-manager stand-in.
HRESULT RegisterPlayerFrame();
// The manager answers go to; null: the one "chDownloadMgr;1" finds.
void SetPlayerDownloadMgr(IDownloadMgr* mgr);
// Whether the user counts as a VIP for channels that need one.
void SetPlayerUserVip(bool vip);
// When set, RequestDownloadInfo fails at once (no answer follows).
void SetPlayerRequestFails(bool fails);
// When set, answers wait until PlayerDeliverHeld is called.
void SetPlayerHoldAnswers(bool hold);
int PlayerDeliverHeld();
PlayerRequestLog& PlayerLog();
void PlayerReset();

}  // namespace host_standins
