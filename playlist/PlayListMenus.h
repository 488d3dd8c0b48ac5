#pragma once
// What a context menu of the playlist offers: one value per entry, in the order the menu
// event carries them after the point. The host builds and shows the menu from these values
// and answers with a command number (the command it would run is given per entry).
#include <windows.h>

// The commands by number, as the host sends them back and the menu entries offer them.
namespace playlist_commands {
enum PlayListCommand : long {
    kCmdPlay = 0,
    kCmdDelete = 1,
    kCmdDetail = 2,
    kCmdAddFavorite = 3,
    kCmdDownload = 4,
    kCmdShare = 5,
    kCmdRemoveFavorite = 6,
    kCmdHandOver = 7,
    kCmdReverse = 8,
    kCmdNone = 9,
    kCmdCopyPlayLink = 10,
    kCmdCopyPageLink = 11,
    kCmdMarkWatched = 12,
    kCmdMarkUnwatched = 13,
    kCmdRefresh = 14,
    kCmdResumeUploads = 15,
    kCmdPauseUploads = 16,
};
}  // namespace playlist_commands

struct PlayListMenuEntries {
    long play = 0;          // 1: play / continue (command 0)
    long remove = 0;        // 1: delete (1)
    long favourite = 0;     // 1: add to favourites (3), -1: remove from them (6)
    long share = 0;         // 1: share (5)
    long download = 0;      // 1: download (4)
    long detail = 0;        // 1: detail (2)
    long copyPlayLink = 0;  // 1: copy the play link (10)
    long copyPageLink = 0;  // 1: copy the show-page link (11)
    long watched = 0;       // 1: mark watched (12), -1: mark unwatched (13)
    long refresh = 0;       // 1: refresh (14)
    long upload = 0;        // one row: 1 pause (16), -1 resume (15); several: 1 some row uploads (16)
    long resume = 0;        // several rows: 1 some row is paused or failed (15)

    bool operator==(const PlayListMenuEntries& other) const noexcept {
        return play == other.play && remove == other.remove && favourite == other.favourite &&
               share == other.share && download == other.download && detail == other.detail &&
               copyPlayLink == other.copyPlayLink && copyPageLink == other.copyPageLink &&
               watched == other.watched && refresh == other.refresh && upload == other.upload &&
               resume == other.resume;
    }
    bool operator!=(const PlayListMenuEntries& other) const noexcept { return !(*this == other); }
};

// Whether the entries offer the command (0 to 16). Commands no menu entry carries (7, the
// host's hand-over; 8, the reverse-order button; 9) and unknown numbers answer false: the
// caller checks those by its own rule.
bool PlayListMenuOffers(const PlayListMenuEntries& entries, long command) noexcept;

// The upload state a cloud row's state bits give: 1 uploading, -1 paused or failed (it can
// be resumed), 0 anything else.
long PlayListCloudUploadState(UINT rowState) noexcept;
