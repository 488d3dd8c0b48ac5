#pragma once
// The values owners set through SetProperty, each belonging to one control. Colours arrive as
// COLORREF and are kept as opaque ARGB (0xFFRRGGBB), the form the drawing routines take.
#include <windows.h>
#include <string>

#include "host/GfxTypes.h"

// Where a forwarded property goes.
enum class ReportPropertyTarget { Header, HoverTool };

// What a handled property asks of the model besides storing it.
struct ReportPropertyEffect {
    bool heightsChanged = false;   // every row's full height must be read again
    bool forward = false;          // pass `forwardId` with the value to `target`
    ReportPropertyTarget target = ReportPropertyTarget::Header;
    int forwardId = 0;
};

// The one conversion back to a COLORREF: exchanges red and blue, clears the top byte.
COLORREF ArgbToColorref(GfxColor color) noexcept;

struct ReportProperties {
    int cellPadding = 0;                 // 1: pixels on both sides of a cell and between its parts
    int boxWidth = 8;                    // 2 low word: check box width
    int boxHeight = 8;                   // 2 high word: check box height
    std::wstring noItemsText = L"There are no items to show in this view.";  // 3
    int mode = 0;                        // 4: stored as 2, 1, 0 for 0, 1, 2
    std::wstring sortTipFormat = L"Sort by: %s";  // 5: header tip of RPTCF_SORTTIP columns
    DWORD notifyMask = 0xFFFFFFFF;       // 6: bit n allows code -2048 - n
    bool rowCache = true;                // 7: owner-data row cache
    wchar_t separator = L'|';            // 8: joins the cells of FormatText's line
    bool rowExtraArea = false;           // 9: rows add their variable height, owners draw it
    bool hScroll = true;                 // 10: false hides the horizontal bar
    DWORD treeMode = 0x4000;             // 11: stored as 0x4000, 0x8000, 0 for 0, 1, 2
    DWORD value12 = 0;                   // 12: stored only
    DWORD value13 = 0xFFFFFF;            // 13: stored only
    wchar_t char14 = L'\t';              // 14: stored only
    std::wstring indent = L"  ";         // 15: FormatText's indent per level below the first
    GfxColor itemSpaceColor = 0xFF000000;  // 22: line between rows without a separator image
    int itemHeight = 10;                 // 23: base row height
    int itemSpace = 0;                   // 24: space between rows, part of each full height
    GfxColor bkColor = 0xFF000000;       // 25: control and default row background
    GfxColor itemBkColor = 0xFF000000;   // 26: stored only
    GfxColor color27 = 0xFF000000;       // 27: stored only
    GfxColor hoverBkColor = 0xFF000000;  // 28: stored only
    RECT itemMargin{};                   // 30: stored only
    RECT textMargin{};                   // 31: stored only
    int headerHeight = 30;               // 33: height of the header area
    LONG pair34[2] = {0, 0};             // 34: stored only
    LONG pair35[2] = {0, 0};             // 35: stored only
    bool clickOnDown = false;            // 43: RPTN_CLICK on button down
    bool pinGroup = false;               // 44: the group head row stays at the top
    bool sliderSelect = false;           // 68: rubber-band selection
    GfxColor sliderBkColor = 0xFF666666;   // 69
    GfxColor sliderEdgeColor = 0xFFACACAC; // 70
    BYTE sliderAlpha = 35;               // 71

    // Stores one property: true when the id is handled. Pointer values are read here; a null
    // string means the empty string, any other null pointer is refused (false, logged).
    bool Set(int id, LONG_PTR value, ReportPropertyEffect* effect);
};
