#pragma once
// What the download window's "dt" skin element says about its two task lists: fonts,
// colours, metrics, the skin version, the slider selection, and the fifteen image names the
// lists draw with. Read once from the element into plain values, so skin text is checked in
// one place and the lists only apply numbers.
#include <windows.h>
#include <optional>
#include <string>

class TiXmlElement;

// The skin versions the "version" attribute names.
constexpr int kSkinVersion27 = 1;  // "2.7"
constexpr int kSkinVersion30 = 2;  // "3.0", the default

struct DownloadListFont {
    std::wstring face;
    int size = 0;      // in the drawing library's units, 1 to kMaxListFontSize
    DWORD color = 0;   // 0xAABBGGRR
};

struct DownloadListSlider {
    DWORD fill = 0;    // 0xAABBGGRR, 0 when the skin gives none
    DWORD edge = 0;
    BYTE alpha = 100;
};

// Each field is set only when the skin gives a usable value for it.
struct DownloadListSkin {
    std::optional<DownloadListFont> font;  // "textFontFace", "textFontSize", "textFontColor", all three
    std::optional<int> version;            // kSkinVersion27 or kSkinVersion30
    std::optional<DWORD> pausedColor, parsingColor, downloadingColor, failedColor, finishedColor, tipColor;
    std::optional<DWORD> itemSpaceColor, backgroundColor, itemBkColor, hoverBkColor;
    std::optional<RECT> itemMargin, textMargin;  // left, right, top, bottom as ParseRect reads them
    std::optional<int> itemHeight, itemSpace, titleHeight;
    std::optional<DownloadListSlider> slider;  // "enableSliderSelect" is "true"
};

constexpr int kMaxListFontSize = 200;
constexpr int kMaxListItemHeight = 1000;

// The list attributes of a "dt" element; values that are missing or unusable stay unset
// (unusable ones are logged).
DownloadListSkin ReadDownloadListSkin(const TiXmlElement* dt);

// The image names of both lists.
struct DownloadSkinImages {
    // Both lists: the four state icons, the row separator and the play icon.
    std::wstring downloading, paused, waiting, failed, separator, play;
    // The downloading list's progress bar: left, right and body of the empty bar, then the
    // filled left end, complete right end and filled body.
    std::wstring progress[6];
    // The finished list: file present, file missing, QR code.
    std::wstring fileExists, fileMissing, qrcode;
};

// The names from the first "dt" child of the document's root element; a missing attribute
// leaves its name empty. False when the text does not parse.
bool ReadDownloadSkinImages(const char* skinText, DownloadSkinImages* out);
