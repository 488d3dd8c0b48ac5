#pragma once
// Records, codes and ids shared by the report control and its owners (download lists, batch
// list, playlist, list control component). Field order, widths and initial values are what
// the owners are written against; do not reorder.
#include <windows.h>

// An item handle names a tree item. It is an opaque value checked by the control on every
// call, never an address: a stale handle or one from another control is refused.
typedef struct RPTITEMHANDLE__* HRPTITEM;

// Pseudo-handles: the root (parent of top-level items) and the insert positions.
inline const HRPTITEM RPTI_ROOT = reinterpret_cast<HRPTITEM>(static_cast<UINT_PTR>(0xFFFF0000u));
inline const HRPTITEM RPTI_FIRST = reinterpret_cast<HRPTITEM>(static_cast<UINT_PTR>(0xFFFF0001u));
inline const HRPTITEM RPTI_LAST = reinterpret_cast<HRPTITEM>(static_cast<UINT_PTR>(0xFFFF0002u));
inline const HRPTITEM RPTI_SORT = reinterpret_cast<HRPTITEM>(static_cast<UINT_PTR>(0xFFFF0003u));

// Row numbers with a meaning of their own.
constexpr int RPT_NOROW = -2;    // no row
constexpr int RPT_BANDROW = -1;  // the band row under the header

// RPTITEM mask bits.
constexpr UINT RPTIF_TEXT = 0x1;
constexpr UINT RPTIF_VALUE1 = 0x2;
constexpr UINT RPTIF_IMAGE = 0x4;
constexpr UINT RPTIF_CHECK = 0x8;
constexpr UINT RPTIF_BKINDEX = 0x10;
constexpr UINT RPTIF_ROWHEIGHT = 0x20;
constexpr UINT RPTIF_STATE = 0x40;
constexpr UINT RPTIF_PARAM = 0x80;
constexpr UINT RPTIF_LEVEL = 0x100;
constexpr UINT RPTIF_VALUE2 = 0x200;
constexpr UINT RPTIF_KEY = 0x8000;
constexpr UINT RPTIF_FLAG = 0x40000;
constexpr UINT RPTIF_EXTRAHEIGHT = 0x80000;
constexpr UINT RPTIF_NUMBERS = 0x100000;

// Row state bits. HOT marks the focused row in the stored state (the hovered row while
// painting); HOT, SELECTED, COLLAPSED and EXPANDED belong to the control.
constexpr UINT RPTIS_HOT = 0x1;
constexpr UINT RPTIS_SELECTED = 0x2;
constexpr UINT RPTIS_BOLD = 0x4;
constexpr UINT RPTIS_OWNERDRAW = 0x10;
constexpr UINT RPTIS_COLLAPSED = 0x20;
constexpr UINT RPTIS_EXPANDED = 0x40;
constexpr UINT RPTIS_CONTROLBITS = RPTIS_HOT | RPTIS_SELECTED | RPTIS_COLLAPSED | RPTIS_EXPANDED;

// Item descriptor for get, set and insert; fields are valid by mask.
struct RPTITEM {
    UINT mask = 0;
    int row = -2;          // item index
    int subitem = -1;      // column id
    LPWSTR text = nullptr; // cell text buffer (RPTIF_TEXT)
    int textMax = 0;       // capacity of text in characters
    int value1 = -1;       // owner value of the cell, -1 none
    int image = -1;        // image index of the cell, -1 none
    int check = -1;        // check value of the cell, -1 no check box
    int bkIndex = -1;      // row-colour table index, -1 none
    int rowHeight = 0;     // variable extra height, counted with RPTP_ROWEXTRAAREA
    int level = -1;        // tree level, set by the control (1 = child of the root)
    UINT state = 0;        // RPTIS_ bits
    LPARAM lParam = 0;     // owner data of the row
    int value2 = 0;        // second owner value of the cell
    UINT key = 0;          // owner key of the row (FindItemByKey)
    BYTE flag = 0;         // one owner byte of the row
    int extraHeight = 0;   // height added to the row
    int number1 = 0;       // owner number group (RPTIF_NUMBERS)
    double real1 = 0.0;
    double real2 = 0.0;
    int number2 = 1;
};

// Hit-test flags.
constexpr UINT RPTHT_NOWHERE = 1;
constexpr UINT RPTHT_ONIMAGE = 2;
constexpr UINT RPTHT_ONCHECK = 4;
constexpr UINT RPTHT_ONTEXT = 8;
constexpr UINT RPTHT_ONEXTRA = 16;
constexpr UINT RPTHT_ONBANDROW = 64;
constexpr UINT RPTHT_ABOVE = 256;
constexpr UINT RPTHT_BELOW = 512;
constexpr UINT RPTHT_TORIGHT = 1024;
constexpr UINT RPTHT_TOLEFT = 2048;

// Hit-test record: the caller sets pt, the control fills the rest.
struct RPTHITTESTINFO {
    NMHDR hdr{};            // filled only when sent as RPTN_HITTEST
    POINT pt{0, 0};         // client coordinates (in)
    UINT flags = 0;         // RPTHT_ bits
    HRPTITEM item = nullptr;
    int row = -1;           // item index, -2 none, -1 band row
    int subitem = -1;       // column id, -1 none
    int position = -1;      // display position, -2 none
    int headerPos = -1;     // header position of the column, -1 none
    RECT rect{};            // the hit cell or area
    int part = 1;           // owner-defined part; owners set it while answering RPTN_HITTEST
};

// Notification codes, sent with WM_NOTIFY to the parent.
constexpr UINT RPTN_DRAWEXTRA = static_cast<UINT>(-2048);
constexpr UINT RPTN_CLICK = static_cast<UINT>(-2049);
constexpr UINT RPTN_DBLCLICK = static_cast<UINT>(-2050);
constexpr UINT RPTN_SELCHANGING = static_cast<UINT>(-2051);
constexpr UINT RPTN_SELCHANGED = static_cast<UINT>(-2052);
constexpr UINT RPTN_COLUMNCLICK = static_cast<UINT>(-2053);
constexpr UINT RPTN_COLUMNRESIZED = static_cast<UINT>(-2054);
constexpr UINT RPTN_DELETEITEM = static_cast<UINT>(-2055);
constexpr UINT RPTN_GETDISPINFO = static_cast<UINT>(-2056);
constexpr UINT RPTN_CHILDNOTIFY = static_cast<UINT>(-2058);
constexpr UINT RPTN_KEYDOWN = static_cast<UINT>(-2059);
constexpr UINT RPTN_DIVIDERDBLCLICK = static_cast<UINT>(-2060);
constexpr UINT RPTN_RCLICK = static_cast<UINT>(-2061);
constexpr UINT RPTN_DRAWITEM = static_cast<UINT>(-2063);
constexpr UINT RPTN_ITEMEXPANDING = static_cast<UINT>(-2064);
constexpr UINT RPTN_ITEMEXPANDED = static_cast<UINT>(-2065);
constexpr UINT RPTN_HEADERRCLICK = static_cast<UINT>(-2066);
constexpr UINT RPTN_HOVERCHANGED = static_cast<UINT>(-2067);
constexpr UINT RPTN_MOUSELEAVE = static_cast<UINT>(-2068);
constexpr UINT RPTN_HITTEST = static_cast<UINT>(-2069);
constexpr UINT RPTN_DRAWROWBK = static_cast<UINT>(-2070);
constexpr UINT RPTN_DRAWEMPTY = static_cast<UINT>(-2071);
constexpr UINT RPTN_GETDLGCODE = static_cast<UINT>(-2073);
constexpr UINT RPTN_SCROLL = static_cast<UINT>(-2074);
constexpr UINT RPTN_DRAWPINNEDROW = static_cast<UINT>(-2076);
constexpr UINT RPTN_POSTPAINT = static_cast<UINT>(-2077);
// The mouse moved over a row (NMREPORT: pt in client coordinates, row, subitem, part, lParam),
// after the hot row was brought up to date. Sent only by lists created as
// kReportListFinished, whose owner opens the QR-code popup of a finished download from it; the
// owner closes that popup from RPTN_MOUSELEAVE. The answer is ignored.
constexpr UINT RPTN_MOUSEMOVE = static_cast<UINT>(-2078);
constexpr UINT RPTN_SELCOUNT = 16;

// The common notification record.
struct NMREPORT {
    NMHDR hdr;          // hwndFrom = the control, idFrom = its id, code
    UINT keyFlags;      // key and button state of the causing mouse message
    POINT pt;           // the hit-test point
    UINT hitFlags;      // RPTHT_ bits of the hit
    HRPTITEM item;      // the row's item (tree styles, row >= 0), else null
    int row;            // item index
    int subitem;        // column id
    int value;          // code-specific (the new state for selection codes)
    int part;           // the hit-test part
    LPARAM lParam;      // item data of the row
};

struct NMREPORTCOLUMN {
    NMHDR hdr;
    int column;  // the column id held in the header item's data
};

struct NMREPORTDISPINFO {
    NMHDR hdr;
    RPTITEM item;
};

// Only the vertical case (bar 1) fills position (pixels), page (rows-area height), minimum 0
// and maximum (total height of the rows); the horizontal case carries bar 0 and zeros.
struct NMREPORTSCROLL {
    NMHDR hdr;
    int bar;
    int position;
    int page;
    int minimum;
    int maximum;
};

// Selection count classes before and after a change: 0 none, 1 one row, 2 more.
struct NMREPORTSELCOUNT {
    NMHDR hdr;
    int oldClass;
    int newClass;
};

class CGfxCanvas;

// Painting records (RPTN_DRAW*, RPTN_POSTPAINT and NM_CUSTOMDRAW): each code fills only its
// own member of the union. The canvas is the surface of the paint under way, borrowed.
struct NMREPORTDRAW {
    NMHDR hdr;
    union {
        struct {                 // RPTN_DRAWEXTRA
            HRPTITEM item;
            int row;
            UINT state;
            CGfxCanvas* canvas;
            RECT rect;           // the area below the base row height
            LPARAM lParam;
        } extra;
        struct {                 // RPTN_DRAWITEM
            RPTITEM* item;
            CGfxCanvas* canvas;
            int left, top, right, bottom;
        } cell;
        struct {                 // RPTN_DRAWROWBK
            HRPTITEM item;
            int row;
            CGfxCanvas* canvas;
            int left, top, right, bottom;
            RPTITEM* rowItem;    // state holds the painting bits
        } rowBk;
        struct {                 // RPTN_DRAWEMPTY
            UINT reserved;
            CGfxCanvas* canvas;
            RECT client;
        } empty;
        struct {                 // RPTN_DRAWPINNEDROW
            UINT reserved;
            int row;
            UINT state;
            CGfxCanvas* canvas;
            RECT rect;
        } pinned;
        struct {                 // RPTN_POSTPAINT
            UINT reserved[3];
            CGfxCanvas* canvas;
        } post;
        struct {                 // NM_CUSTOMDRAW: the expand box place of a tree row
            UINT stage;          // 4
            CGfxCanvas* canvas;
            RECT rect;           // the first cell
            UINT itemSpec;       // 1
            LPARAM lParam;
        } custom;
    };
};

// Draw stage of NM_CUSTOMDRAW for the first cell of a tree row with children.
constexpr UINT kReportDrawStageTreeBox = 4;

// Column definition flags: the low 16 bits are the header's HDF_ format.
constexpr UINT RPTCF_IMAGE = 0x800;
constexpr UINT RPTCF_TEXT = 0x4000;
constexpr UINT RPTCF_FIXEDWIDTH = 0x40000;
constexpr UINT RPTCF_SORTTIP = 0x80000;
constexpr UINT RPTCF_CLICKABLE = 0x200000;
constexpr UINT RPTCF_NOFOCUS = 0x4000000;

// Column definition for InsertColumn, SetColumn and GetColumn.
struct RPTCOLUMN {
    UINT flags = 0;          // RPTCF_ bits and the HDF_ format
    int width = -1;          // pixels; negative = the default width
    int minWidth = 0;
    int maxWidth = 0;        // below 1: no maximum
    int image = 0;           // header image, taken with RPTCF_IMAGE
    DWORD reserved = 0;
    LPCWSTR text = nullptr;  // header text, taken with RPTCF_TEXT
};

constexpr int RPT_DEFAULT_COLUMN_WIDTH = 200;

// GetNextItem codes.
constexpr int RPTGN_TOPLEVEL = 0;
constexpr int RPTGN_NEXT = 1;
constexpr int RPTGN_PREVIOUS = 2;
constexpr int RPTGN_PARENT = 3;
constexpr int RPTGN_CHILD = 4;
constexpr int RPTGN_FOCUSED = 5;

// Style word bits (the control's window style, low 16 bits).
constexpr DWORD RPTS_SINGLESEL = 0x1;         // a selection change acts on one row only
constexpr DWORD RPTS_SHOWSELALWAYS = 0x2;     // selected rows keep a highlight without focus
constexpr DWORD RPTS_ALTROWS = 0x8;           // odd rows take row colour 0
constexpr DWORD RPTS_TALLROWS = 0x10;         // rows and check boxes one pixel larger
constexpr DWORD RPTS_FOCUSINSET = 0x20;       // focus frames one pixel inside (also with 0x10)
constexpr DWORD RPTS_NOHEADER = 0x40;         // no header area
constexpr DWORD RPTS_NOHEADERSORT = 0x80;     // a header click does not sort
constexpr DWORD RPTS_BANDROW = 0x200;         // band row under the header
constexpr DWORD RPTS_OWNERDATA = 0x800;       // rows asked from the owner
constexpr DWORD RPTS_CELLFOCUS = 0x1000;      // the focused cell is framed
constexpr DWORD RPTS_HOVERTRACK = 0x2000;     // the row under the mouse is the hot row
constexpr DWORD RPTS_TREE = 0x4000;           // tree paths
constexpr DWORD RPTS_EDITTREE = 0x8000;       // tree paths with insertion and deletion
constexpr DWORD RPTS_DISABLEDLOOK = 0x08000000;

// Property ids of SetProperty.
enum ReportPropertyId : int {
    RPTP_CELLPADDING = 1,
    RPTP_BOXSIZE = 2,
    RPTP_NOITEMSTEXT = 3,
    RPTP_MODE = 4,
    RPTP_SORTTIPFORMAT = 5,
    RPTP_NOTIFYMASK = 6,
    RPTP_ROWCACHE = 7,
    RPTP_SEPARATOR = 8,
    RPTP_ROWEXTRAAREA = 9,
    RPTP_HSCROLL = 10,
    RPTP_TREEMODE = 11,
    RPTP_INDENT = 15,
    RPTP_ITEMSPACECOLOR = 22,
    RPTP_ITEMHEIGHT = 23,
    RPTP_ITEMSPACE = 24,
    RPTP_BKCOLOR = 25,
    RPTP_ITEMBKCOLOR = 26,
    RPTP_HOVERBKCOLOR = 28,
    RPTP_ITEMMARGIN = 30,
    RPTP_TEXTMARGIN = 31,
    RPTP_HEADERHEIGHT = 33,
    RPTP_HEADERPROP = 36,       // 36 to 42, forwarded to the header
    RPTP_CLICKONDOWN = 43,
    RPTP_PINGROUP = 44,
    RPTP_HOVERTOOLPROP = 60,    // 60 to 64, 66 and 67, forwarded to the hover tool
    RPTP_SLIDERSELECT = 68,
    RPTP_SLIDERBKCOLOR = 69,
    RPTP_SLIDEREDGECOLOR = 70,
    RPTP_SLIDERALPHA = 71,
};

// Owner compare callback: (item index 1, subitem 1, item index 2, subitem 2, context).
typedef int(CALLBACK* PFNRPTCOMPARE)(int row1, int subitem1, int row2, int subitem2, LPARAM context);

// Asks a report control window for its control object.
constexpr UINT RPTM_GETCONTROL = 0x0A43;
