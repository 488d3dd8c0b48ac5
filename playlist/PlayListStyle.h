#pragma once
// Every size, colour, picture and font the playlist draws with: built-in defaults, replaced by
// what the current skin's playlist file gives. A skin change loads the style again, and then
// nothing of the previous skin stays: values the new skin leaves out go back to the defaults,
// and pictures are loaded afresh from the new names.
#include <windows.h>
#include <array>
#include <memory>
#include <string>

#include "graphics/CxImage.h"
#include "graphics/GfxFont.h"
#include "playlist/PlayListSkinConfig.h"
#include "playlist/PlayListStretchedPictures.h"

class CGfxCanvas;
class TiXmlElement;

// The display name of the cloud list's root folder.
extern const wchar_t kPlayListCloudRootName[];

// The defaults a skin may replace.
extern const wchar_t kPlayListDefaultFont[];
constexpr int kPlayListDefaultFontSize = 13;
constexpr int kPlayListDefaultMinVisible = 5;
constexpr int kPlayListDefaultIndents[kPlayListTreeBoxLevels] = {13, 13, 21, 29};
constexpr int kPlayListDefaultElementSpace = 6;
constexpr int kPlayListDefaultRowHeight = 27;
constexpr int kPlayListDefaultRowSpace = 0;
constexpr int kPlayListDefaultToolBarEdgeWidth = 10;
constexpr int kPlayListDefaultToolBarWidth = 99;
constexpr DWORD kPlayListDefaultColor = 0xFF000000;  // opaque black
// What a skin may give: larger font sizes and metrics are logged and ignored.
constexpr int kPlayListMaxFontSize = 200;
constexpr int kPlayListMaxMetric = 1000;

enum PlayListFont { kPlFontText, kPlFontInfo, kPlFontSmall, kPlFontGroup, kPlFontCount };

class CPlayListStyle {
public:
    CPlayListStyle() noexcept;
    ~CPlayListStyle() = default;
    CPlayListStyle(const CPlayListStyle&) = delete;
    CPlayListStyle& operator=(const CPlayListStyle&) = delete;

    // Each load starts from the defaults and takes what the element gives (a null element gives
    // nothing); pictures of an earlier load are dropped, and the text font too when its face or
    // size changed. Pictures and fonts handed out before stay valid only until the next load.
    void Load(const TiXmlElement* playlist) noexcept;
    // The same from a skin file's text (see CPlayListSkinConfig::LoadText); false when it does
    // not parse, and then the defaults stand.
    bool LoadText(const char* text) noexcept;
    // The same from the current skin's playlist file; the defaults when it has none.
    bool LoadSkinFile() noexcept;

    int fontSize() const noexcept { return m_fontSize; }
    std::wstring textFont() const { return m_textFont; }
    int GetMinVisible() const noexcept { return m_minVisible; }
    // Row levels from 1; levels without an indent of their own give 0.
    int GetLevelIndent(int level) const noexcept;
    int element_space() const noexcept { return m_elementSpace; }
    int row_height() const noexcept { return m_rowHeight; }
    int row_space() const noexcept { return m_rowSpace; }
    int itemToolBarEdge_width() const noexcept { return m_toolBarEdgeWidth; }
    int itemToolBar_width() const noexcept { return m_toolBarWidth; }

    // 0xAARRGGBB, as the drawing routines take it. A state outside 0..3 means normal.
    DWORD GetColor(PlayListColor key, int state) const noexcept;

    // The picture of a state, or the normal one when the state has none; null when neither
    // has a name. The pictures of one key are loaded together on the first request; a picture
    // that does not load stays as an empty picture and is not tried again until the next load.
    CxImage* GetImage(PlayListImage key, int state) noexcept;
    CxImage* GetLoadingImage() noexcept { return GetImage(kPlImageLoading, 0); }
    CxImage* GetLoadingTVImage() noexcept { return GetImage(kPlImageLoadingTV, 0); }
    // The picture of GetImage stretched over rect, from a copy kept at that size until the next
    // load; false when there is no picture that loads.
    bool DrawStretched(CGfxCanvas* canvas, PlayListImage key, int state, const RECT& rect) noexcept;
    // The expand or collapse box of a row level (levels past 4 take level 4's); the state's own
    // name or else the level's normal one. Null when there is none or it does not load; a failed
    // load is remembered until the next skin load, so painting does not ask the skin again.
    CxImage* GetTreeBoxImage(int level, int state, bool expanded) noexcept;

    // Made on the first request and kept; null without the drawing library (tried again then).
    CGfxFont* GetFont(PlayListFont which) noexcept;
    CGfxFont* GetTextFont() noexcept { return GetFont(kPlFontText); }
    CGfxFont* GetInfoFont() noexcept { return GetFont(kPlFontInfo); }
    CGfxFont* GetSmallFont() noexcept { return GetFont(kPlFontSmall); }
    CGfxFont* GetGroupFont() noexcept { return GetFont(kPlFontGroup); }

private:
    using StatePictures = std::array<std::unique_ptr<CxImage>, kPlayListStateCount>;

    void SetDefaults() noexcept;
    void Apply() noexcept;
    void DropPictures() noexcept;
    void LoadPictures(PlayListImage key) noexcept;

    CPlayListSkinConfig m_config;  // what the last load read; names of pictures not yet loaded
    int m_fontSize;                // main text font size
    std::wstring m_textFont;       // main text font face
    int m_minVisible;              // rows of a freshly expanded subtree scrolled into view
    int m_levelIndent[kPlayListTreeBoxLevels];  // by row level - 1
    int m_elementSpace;            // gap between the drawn parts of a row
    int m_rowHeight;
    int m_rowSpace;
    int m_toolBarEdgeWidth;        // edge of a row's hover toolbar
    int m_toolBarWidth;            // the whole hover toolbar, where its slide ends
    DWORD m_colors[kPlColorCount][kPlayListStateCount];  // 0xAARRGGBB
    StatePictures m_images[kPlImageCount];
    bool m_imagesLoaded[kPlImageCount];  // the key's pictures were tried since the last load
    std::unique_ptr<CxImage> m_treeBox[2][kPlayListTreeBoxLevels][kPlayListStateCount];  // [expanded][level - 1][state]
    bool m_treeBoxFailed[2][kPlayListTreeBoxLevels][kPlayListStateCount];  // tried and failed since the last load
    UniqueGfxFont m_fonts[kPlFontCount];
    CPlayListStretchedPictures m_stretched;  // copies of m_images at drawn sizes, dropped with them
};
