/*
 * Turns the strings and numbers of the skin into the sizes, colours, pictures and fonts the
 * playlist paints with. Each of the three loads refills m_config and then runs Apply, which goes
 * back to the defaults, lays the valid skin values over them and drops the pictures. Pictures and
 * fonts are made on first request: the picture getters take their names from m_config then, so it
 * has to live on after the load. Flags beside the pictures keep a failed name from being tried on
 * every paint.
 */
#include "playlist/PlayListStyle.h"

#include <cstdlib>
#include <cstring>

#include "graphics/ParseColor.h"
#include "graphics/SkinLoadLog.h"
#include "graphics/SkinXml.h"
#include "platform/DebugTrace.h"

const wchar_t kPlayListCloudRootName[] = L"\u6765\u81ea" L"PC\u7684\u540c\u6b65";
const wchar_t kPlayListDefaultFont[] = L"\u5fae\u8f6f\u96c5\u9ed1";

namespace {

// A state outside 0..3 becomes 0, the normal state, so the result can index the per-state arrays
// without a further check.
int StateIndex(int state) noexcept { return state >= 0 && state < kPlayListStateCount ? state : 0; }

// A metric the skin gives replaces the default only when it is not 0 (so a skin cannot set one
// to 0) and within 1..kPlayListMaxMetric.
void TakeMetric(int value, const char* key, int* field) noexcept {
    // The config getters give 0 for a key the skin lacks, so 0 has to mean "keep the default".
    // With the limit at 1000, a value of 1000 is taken, while 1001 and -1 are logged and leave the
    // field alone.
    if (value == 0) return;
    if (value < 0 || value > kPlayListMaxMetric) {
        SkinTrace(L"[PlayList]skin value %hs=%d is outside 1..%d: ignored", key, value, kPlayListMaxMetric);
        return;
    }
    *field = value;
}

}  // namespace

CPlayListStyle::CPlayListStyle() noexcept {
    SetDefaults();
    std::memset(m_imagesLoaded, 0, sizeof(m_imagesLoaded));
    std::memset(m_treeBoxFailed, 0, sizeof(m_treeBoxFailed));
}

void CPlayListStyle::SetDefaults() noexcept {
    m_fontSize = kPlayListDefaultFontSize;
    try {
        m_textFont = kPlayListDefaultFont;
    } catch (...) {
        m_textFont.clear();  // GfxFont falls back to an installed family
    }
    m_minVisible = kPlayListDefaultMinVisible;
    for (int i = 0; i < kPlayListTreeBoxLevels; ++i) m_levelIndent[i] = kPlayListDefaultIndents[i];
    m_elementSpace = kPlayListDefaultElementSpace;
    m_rowHeight = kPlayListDefaultRowHeight;
    m_rowSpace = kPlayListDefaultRowSpace;
    m_toolBarEdgeWidth = kPlayListDefaultToolBarEdgeWidth;
    m_toolBarWidth = kPlayListDefaultToolBarWidth;
    for (auto& states : m_colors)
        for (DWORD& color : states) color = kPlayListDefaultColor;
}

void CPlayListStyle::DropPictures() noexcept {
    // Copies are found by the handle of the bitmap they were made from. A picture loaded later
    // could get the same handle, so a copy left here might be drawn for the wrong picture.
    m_stretched.Clear();
    for (StatePictures& pictures : m_images)
        for (auto& picture : pictures) picture.reset();
    for (auto& table : m_treeBox)
        for (auto& level : table)
            for (auto& picture : level) picture.reset();
    // With the flags down, the next request tries the new skin's names, even for keys that failed
    // before.
    std::memset(m_imagesLoaded, 0, sizeof(m_imagesLoaded));
    std::memset(m_treeBoxFailed, 0, sizeof(m_treeBoxFailed));
}

void CPlayListStyle::Load(const TiXmlElement* playlist) noexcept {
    try {
        m_config.Load(playlist);
    } catch (...) {
        // A read that ran out of memory may have stopped half way; clearing it makes Apply land on
        // the defaults instead of a partial skin.
        m_config.Clear();
        DebugTrace(L"[PlayList]skin not read: out of memory; defaults kept");
    }
    Apply();
}

bool CPlayListStyle::LoadText(const char* text) noexcept {
    const bool parsed = m_config.LoadText(text);
    // Runs even when the text did not parse, because the config was replaced all the same and the
    // style must follow it.
    Apply();
    return parsed;
}

bool CPlayListStyle::LoadSkinFile() noexcept {
    std::string text;
    if (!ReadPlayListSkinFile(&text)) {
        // Without a file the previous skin's values must not linger, so an empty config is
        // applied.
        m_config.Clear();
        Apply();
        return false;
    }
    return LoadText(text.c_str());
}

void CPlayListStyle::Apply() noexcept {
    SkinLoadLog log;
    // Size and face are noted before SetDefaults overwrites them, so the end of the function can
    // tell whether the text font has to be made again.
    const int oldSize = m_fontSize;
    std::wstring oldFace;
    try {
        oldFace = m_textFont;
        SetDefaults();
        const std::string size = m_config.GetRootAttribute("fontSize");
        if (!size.empty()) {
            // atoi gives 0 for text that does not start with a number, so "abc" fails the range
            // test, while "14px" passes as 14.
            const int value = std::atoi(size.c_str());
            if (value >= 1 && value <= kPlayListMaxFontSize) m_fontSize = value;
            else SkinTrace(L"[PlayList]skin fontSize=\"%hs\" is outside 1..%d: ignored", size.c_str(), kPlayListMaxFontSize);
        }
        const std::string face = m_config.GetRootAttribute("textFont");
        if (!face.empty()) {
            const std::wstring wide = SkinText(face.c_str());
            // LF_FACESIZE is 32 and counts the terminator, so a face name may have at most 31
            // characters.
            if (!wide.empty() && wide.size() < LF_FACESIZE) m_textFont = wide;
            else SkinTrace(L"[PlayList]skin textFont=\"%hs\" is no font name: ignored", face.c_str());
        }
        TakeMetric(m_config.GetConfigInt("minVisible"), "minVisible", &m_minVisible);
        for (int level = 1; level <= kPlayListTreeBoxLevels; ++level)
            TakeMetric(m_config.GetLevelSpace(level), "space", &m_levelIndent[level - 1]);
        TakeMetric(m_config.GetSpace("element_space"), "element_space", &m_elementSpace);
        TakeMetric(m_config.GetSpace("row_height"), "row_height", &m_rowHeight);
        TakeMetric(m_config.GetSpace("row_space"), "row_space", &m_rowSpace);
        TakeMetric(m_config.GetSpace("itemToolBarEdge_width"), "itemToolBarEdge_width", &m_toolBarEdgeWidth);
        TakeMetric(m_config.GetSpace("itemToolBar_width"), "itemToolBar_width", &m_toolBarWidth);
        for (int key = 0; key < kPlColorCount; ++key) {
            const PlayListStateNames names = m_config.GetColor(kPlayListColorKeys[key]);
            for (int state = 0; state < kPlayListStateCount; ++state) {
                // A state without text takes the normal state's, so a skin may give one colour for
                // all four. Only missing text falls back: a hover text that does not parse leaves
                // hover at the default colour, not at the normal one.
                const std::string& text = names[state].empty() ? names[0] : names[state];
                if (text.empty()) continue;
                DWORD color = 0;
                if (ParseColor(SkinText(text.c_str()).c_str(), &color))
                    m_colors[key][state] = SwapRedBlue(color);
                else
                    SkinTrace(L"[PlayList]skin colour %hs %hs=\"%hs\" is no colour: ignored",
                              kPlayListColorKeys[key], kPlayListStateNames[state], text.c_str());
            }
        }
    } catch (...) {
        // The failure may have come between two values; starting over avoids a mix of skin values
        // and defaults.
        SetDefaults();
        DebugTrace(L"[PlayList]skin not applied: out of memory; defaults kept");
    }
    // Done on the failure path too, since the pictures held were loaded from names of the previous
    // config.
    DropPictures();
    // Only the text font depends on the skin; the others have a fixed face and size and survive
    // each load.
    if (m_fontSize != oldSize || m_textFont != oldFace) m_fonts[kPlFontText].reset();
}

int CPlayListStyle::GetLevelIndent(int level) const noexcept {
    return level >= 1 && level <= kPlayListTreeBoxLevels ? m_levelIndent[level - 1] : 0;
}

DWORD CPlayListStyle::GetColor(PlayListColor key, int state) const noexcept {
    if (key < 0 || key >= kPlColorCount) return kPlayListDefaultColor;
    return m_colors[key][StateIndex(state)];
}

void CPlayListStyle::LoadPictures(PlayListImage key) noexcept {
    // Set before the work, so that running out of memory below is not repeated on every paint.
    m_imagesLoaded[key] = true;
    // The two loading pictures are read as GIF, all others as PNG.
    const int type = key == kPlImageLoading || key == kPlImageLoadingTV ? kImageTypeGif : kImageTypePng;
    try {
        const PlayListStateNames names = m_config.GetPicture(kPlayListImageKeys[key]);
        for (int state = 0; state < kPlayListStateCount; ++state) {
            if (names[state].empty()) continue;
            std::unique_ptr<CxImage> picture(new (std::nothrow) CxImage());
            if (!picture) continue;
            // The image cache logs a name that does not load; the empty picture stays so the
            // name is not asked for again.
            if (!picture->Load(SkinText(names[state].c_str()).c_str(), type)) picture->Clear();
            m_images[key][state] = std::move(picture);
        }
    } catch (...) {
        DebugTrace(L"[PlayList]skin pictures of %hs not loaded: out of memory", kPlayListImageKeys[key]);
    }
}

CxImage* CPlayListStyle::GetImage(PlayListImage key, int state) noexcept {
    if (key < 0 || key >= kPlImageCount) return nullptr;
    state = StateIndex(state);
    if (!m_imagesLoaded[key]) LoadPictures(key);
    // A name that did not load left an empty picture, which is not null and is returned here. Only
    // a state with no picture object falls back to the normal one.
    if (CxImage* picture = m_images[key][state].get()) return picture;
    return m_images[key][0].get();
}

bool CPlayListStyle::DrawStretched(CGfxCanvas* canvas, PlayListImage key, int state, const RECT& rect) noexcept {
    return m_stretched.Draw(canvas, GetImage(key, state), rect);
}

CxImage* CPlayListStyle::GetTreeBoxImage(int level, int state, bool expanded) noexcept {
    // Any level outside 1..4 uses the last row: level 6 gives row 3, and so does level 0.
    const int row = level >= 1 && level <= kPlayListTreeBoxLevels ? level - 1 : kPlayListTreeBoxLevels - 1;
    state = StateIndex(state);
    const int table = expanded ? 1 : 0;
    std::unique_ptr<CxImage>& cell = m_treeBox[table][row][state];
    if (cell || m_treeBoxFailed[table][row][state]) return cell.get();
    // Marked as failed up front, so each early return and the catch leave the mark standing; only
    // a completed load takes it back.
    m_treeBoxFailed[table][row][state] = true;  // until it loads
    try {
        // Rows count from 0 but the config counts levels from 1.
        const PlayListStateNames names = m_config.GetTreeBoxNames(row + 1, expanded);
        const std::string& name = names[state].empty() ? names[0] : names[state];
        if (name.empty()) return nullptr;
        std::unique_ptr<CxImage> picture(new (std::nothrow) CxImage());
        if (!picture || !picture->Load(SkinText(name.c_str()).c_str(), kImageTypePng)) return nullptr;
        cell = std::move(picture);
        m_treeBoxFailed[table][row][state] = false;
    } catch (...) {
        return nullptr;
    }
    return cell.get();
}

CGfxFont* CPlayListStyle::GetFont(PlayListFont which) noexcept {
    if (which < 0 || which >= kPlFontCount) return nullptr;
    UniqueGfxFont& font = m_fonts[which];
    // A failed Create leaves the slot null, so the next request tries again.
    if (!font) {
        // The group font has no case of its own and takes the default branch, the same face and
        // size as the info font.
        switch (which) {
            case kPlFontText: font.reset(CGfxFont::Create(m_textFont.c_str(), 0, static_cast<float>(m_fontSize))); break;
            case kPlFontInfo: font.reset(CGfxFont::Create(kPlayListDefaultFont, 0, 12.0f)); break;
            case kPlFontSmall: font.reset(CGfxFont::Create(kPlayListDefaultFont, 0, 11.0f)); break;
            default: font.reset(CGfxFont::Create(kPlayListDefaultFont, 0, 12.0f)); break;
        }
    }
    return font.get();
}
