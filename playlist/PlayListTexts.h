#pragma once
// The small texts of the playlist rows, free of any window: durations on a clock and in words,
// the watch-progress text, the source and favourite labels, a cloud row's state line and state
// picture, and the tooltip table of the row parts. The window (PlayListTexts.cpp) reads the
// facts from the row and its node and hands them here.
#include <windows.h>
#include <string>

#include "playlist/PlayListSkinConfig.h"

// Row parts of the row hit test that have a tooltip.
enum PlayListRowPart : long {
    kPartPlaying = 8,
    kPartDelete = 49,
    kPartFetching = 50,
    kPartRecommended = 51,
    kPartPopularity = 52,
    kPartPlayButton = 54,
    kPartReverseButton = 55,
    kPartFavoriteButton = 56,
    kPartPinButton = 57,
    kPartLastWatched = 60,
    kPartNew = 61,
    kPartSummary = 62,
    kPartUpdated = 63,
};

// The tooltip number of "no tip".
constexpr long kNoToolTip = -1;
constexpr long kSummaryToolTip = 12;

// What a row's buttons say depends on these facts of the row.
struct RowTipFacts {
    bool hasChannel = false;   // the row's node is a channel
    long channelType = 0;      // its channel type when it is one
    UINT state = 0;            // the row's state bits
    bool canReverse = false;   // the menu would offer these actions for the row
    bool canFavorite = false;
    bool canPin = false;
};

// The tooltip number of a row part and, for every part but the summary (whose text the window
// builds), its text; kNoToolTip and an empty text for parts without a tip.
long RowPartToolTip(long part, const RowTipFacts& facts, std::wstring* text);

// Empty for 0 or less; "mm:ss" up to an hour and a second (minutes may pass 59, so an hour is
// "60:00"), "hh:mm:ss" from there.
std::wstring FormatClockText(long seconds);
// Hours, minutes and seconds in words, each part only when not 0; empty for 0 or less.
std::wstring FormatDurationWordsText(long seconds);
// How far a row was watched: empty without a position or a length; a clock, or "end" once a
// top row (depth 2) is at 80 % or a deeper row within 5 seconds of its end.
std::wstring FormatWatchProgressText(long depth, long position, long length);

// A channel's source line: the cloud, a third-party player, or the device it came from.
std::wstring ChannelSourceLabel(bool cloudItem, bool subIdFlag, long deviceKind);
// "Kept as a favourite" for a row with the favourite bit, else empty.
std::wstring FavoriteLabel(UINT state);
// The state line of a cloud row that is not a folder.
std::wstring CloudStateLine(UINT state);
// The style picture of a cloud row's state; false when its state has none.
bool CloudStatePicture(UINT state, PlayListImage* image);
// A tooltip's summary: the caption, and the info lines below it (alone when the caption is
// empty).
std::wstring JoinSummary(const std::wstring& caption, const std::wstring& lines);
// The watched line of the info lines ("watched to:" and the words, with its line end); empty
// when the position gives no words.
std::wstring WatchedLine(long position);
