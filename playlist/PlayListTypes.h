#pragma once
// What a playlist row is: the kinds of rows without a node, the group ids the model code
// names, the state bits every playlist feature sets and tests, and the list types. The node
// kinds themselves are the host's (host/IPlayListNode.h).
//
// A row keeps its data in its first subitem: the title as its text, the style level (1 or 2,
// not the tree depth) as its check value, the kind of a node-less row as value2, the node as
// lParam (one reference held by the row), the node id as key, the state word, and the sub-id
// flag as the byte flag.
#include <windows.h>
#include <oaidl.h>

#include "host/IPlayListNode.h"

// Kinds of rows without a node (the row's value2). They lie far above every node kind, so
// one comparison tells a kind value from a node kind.
constexpr long ROW_FETCHFAILED = 0x7fffff35;     // the list's fetch failed: retry link
constexpr long ROW_EMPTYPAGE = 0x7fffff36;       // the empty page of a list view
constexpr long ROW_LIVELOADING = 0x7fffff37;     // live TV list while its channels are fetched
constexpr long ROW_GROUPFIRST = 0x7fffffdc;      // lowest group id (the group table is the grouping's)
constexpr long ROW_EPGDAY = 0x7fffffe1;          // day header of a programme guide (a group id)
constexpr long ROW_FOLDERHEADER = 0x7fffffe2;    // live TV channel folder header (a group id)
constexpr long ROW_EPGPLACEHOLDER = 0x7ffffffd;  // placeholder child of a guide channel; first id past the groups
constexpr long ROW_LOCALFOLDER = 0x7ffffffe;     // folder header of the local files

// Extra height of the full-page message rows.
constexpr int kPageRowExtraHeight = 406;

// A host VARIANT_BOOL counts as true only as VARIANT_TRUE (read as an unsigned 16-bit value).
constexpr bool IsHostTrue(VARIANT_BOOL value) noexcept { return static_cast<USHORT>(value) == 0xFFFF; }

// Group rows, the live TV header rows included.
constexpr bool IsGroupRowId(long value) noexcept { return value >= ROW_GROUPFIRST && value < ROW_EPGPLACEHOLDER; }

// Row levels (the row's check value).
constexpr int ROWLEVEL_PARENT = 1;  // catalogues, groups, programmes, local folders
constexpr int ROWLEVEL_LEAF = 2;    // episodes, files, message rows

// Row state bits. The control keeps 0x1, 0x2, 0x20 and 0x40 itself; RPTIS_OWNERDRAW (0x10)
// is on every playlist row.
constexpr UINT ROWSTATE_SELECTED = 0x2;
constexpr UINT ROWSTATE_PLAYING = 0x200;       // the playing row and its ancestors
constexpr UINT ROWSTATE_LOADING = 0x400;       // the row's child list is being fetched
constexpr UINT ROWSTATE_VPLAYING = 0x800;      // virtual playing mark, row and ancestors
constexpr UINT ROWSTATE_LASTWATCHED = 0x1000;
constexpr UINT ROWSTATE_REVERSED = 0x2000;     // children shown in reverse order
constexpr UINT ROWSTATE_FAVORITE = 0x4000;
constexpr UINT ROWSTATE_PINNED = 0x8000;
constexpr UINT ROWSTATE_FILEMISSING = 0x10000;  // local file rows: the path is gone
constexpr UINT ROWSTATE_UPCOMING = 0x10000;     // guide programme rows: on air or later (same bit)
constexpr UINT ROWSTATE_CLOUD_UPLOADING = 0x20000;
constexpr UINT ROWSTATE_CLOUD_PAUSED = 0x40000;
constexpr UINT ROWSTATE_CLOUD_UPLOADFAILED = 0x80000;
constexpr UINT ROWSTATE_CLOUD_STATUS8 = 0x100000;
constexpr UINT ROWSTATE_CLOUD_IMPORTFAILED = 0x200000;
constexpr UINT ROWSTATE_CLOUD_STATUS6 = 0x400000;
// A cloud row carries at most one of these.
constexpr UINT ROWSTATE_CLOUD_ALL = ROWSTATE_CLOUD_UPLOADING | ROWSTATE_CLOUD_PAUSED | ROWSTATE_CLOUD_UPLOADFAILED |
                                    ROWSTATE_CLOUD_STATUS8 | ROWSTATE_CLOUD_IMPORTFAILED | ROWSTATE_CLOUD_STATUS6;

// The cloud bit of a cloud task status; 0 for a status without one.
constexpr UINT CloudStatusStateBit(long status) noexcept {
    switch (status) {
    case 0:
    case 3: return ROWSTATE_CLOUD_UPLOADING;
    case 4: return ROWSTATE_CLOUD_PAUSED;
    case 5: return ROWSTATE_CLOUD_UPLOADFAILED;
    case 8: return ROWSTATE_CLOUD_STATUS8;
    case 2: return ROWSTATE_CLOUD_IMPORTFAILED;
    case 6: return ROWSTATE_CLOUD_STATUS6;
    default: return 0;
    }
}

// The window's lists (CPlayListWnd::GetListType); -1 before the first switch.
constexpr long LISTTYPE_NONE = -1;
constexpr long LISTTYPE_RECENT = 0;
constexpr long LISTTYPE_LOCALFILES = 2;
constexpr long LISTTYPE_FAVORITES = 3;
constexpr long LISTTYPE_LIVETV = 5;

// The control id of the row control inside the playlist window.
constexpr UINT kPlayListReportId = 5016;
