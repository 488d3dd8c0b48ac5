#pragma once
// What painting the playlist rows needs from the host, read once and kept: the facts of each
// row's node and the player's and the channel manager's state of the moment. A page is painted
// many times (hover changes, the toolbar's slide at 30 frames a second, animations) while those
// values change rarely, and every read is a call into the host.
//
// The values are forgotten together: when the window hears of a change (ForgetAll), when they
// have been kept for kPaintValuesLifetime, and when the number of rows changed. While the hover
// toolbar slides they are kept whatever their age, so a slide frame calls the host not at all.
#include <windows.h>
#include <oaidl.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "ReportCtrl_download/ReportCtrlTypes.h"

// How long painted values stand for the host's when nothing said they changed: what depends on
// the clock (the programme on air, the live badge) follows within this time.
constexpr DWORD kPaintValuesLifetime = 1000;  // milliseconds

// A text's size as a row measured it, in a font of a size.
struct PlayListTextWidth {
    const void* font = nullptr;  // the font measured with, borrowed: compared, never used
    float size = 0;              // its size then, pixels
    std::wstring text;
    SIZE measured{0, 0};         // pixels
};

// The facts of one row's node; which ones are read depends on the row's kind.
struct PlayListRowFacts {
    IDispatch* node = nullptr;       // the node they were read from, borrowed: identifies it, never called
    long kind = 0;                   // node kind, or the kind value of a row without a node
    bool markedWatched = false;      // the row or an ancestor carries the user's watched mark
    bool topLevel = false;           // the row is its own top-level row
    bool hasChannel = false;         // the node answers IChannelInfo
    bool subIdFlag = false;          // IChannelInfo: VARIANT_TRUE values only
    bool cloudFlag = false;
    long deviceKind = 0;
    long newCount = 0;
    long subId = 0;
    long parentChannelType = 0;      // the parent row's channel type, 0 none
    std::wstring subTitle;           // an episode's sub-title, empty none
    std::wstring progressText;       // the node's progress text (a cloud row's: made from its record)
    std::wstring caption;            // the row text as the live caption shows it
    long lookBack = 0;               // programme rows: days of the channel's look-back
    int booked = -1;                 // programme rows: booked 1, not 0, not asked yet -1
    std::vector<PlayListTextWidth> widths;  // the row's texts as measured, the last few
};

// The player's and the channel manager's state, read once per paint at most.
struct PlayListFrameFacts {
    long playState = -1;             // the player's state, -1 without a player
    bool hasRequest = false;         // the play information's current request (slot 36) exists
    long requestId = 0;              // its channel id
    bool requestGuide = false;       // it is a guide programme
    LONGLONG requestTime = 0;        // its position, seconds since 1970
    bool entryGuide = false;         // the playing entry (slot 56) is a guide programme
    bool hasServerTime = false;
    DATE serverTime = 0;             // the channel manager's server time, local OLE date
};

class CPlayListPaintCache {
public:
    // Starts a row's paint at time now (milliseconds) over rowCount rows: everything kept is
    // forgotten when it is too old or the rows changed, unless holding (the toolbar slides).
    void BeginPaint(DWORD now, int rowCount, bool holding) noexcept;
    // The row's facts when they were read from this node; null otherwise.
    PlayListRowFacts* FindRow(HRPTITEM row, IDispatch* node) noexcept;
    // A fresh entry for the row (the old one, if any, replaced); null when out of memory.
    PlayListRowFacts* AddRow(HRPTITEM row) noexcept;
    // The frame facts; null when they must be read (then SetFrame).
    const PlayListFrameFacts* Frame() const noexcept { return m_frameValid ? &m_frame : nullptr; }
    void SetFrame(const PlayListFrameFacts& frame) noexcept;
    void ForgetAll() noexcept;
    void ForgetRow(HRPTITEM row) noexcept;

private:
    std::unordered_map<HRPTITEM, PlayListRowFacts> m_rows;  // by row
    PlayListFrameFacts m_frame;  // valid when m_frameValid
    bool m_frameValid = false;
    bool m_started = false;      // something was kept since the last ForgetAll
    DWORD m_startedAt = 0;       // when that was, milliseconds
    int m_rowCount = -1;         // rows of the control then, -1 none
};
