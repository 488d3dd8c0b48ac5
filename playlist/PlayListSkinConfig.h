#pragma once
// What the skin's "playlist" element says, kept as the skin wrote it (narrow UTF-8 strings and
// integers by key) until the style converts it. Each load replaces everything the previous one
// held, so a skin change never keeps the old skin's values.
#include <windows.h>
#include <array>
#include <map>
#include <string>

class TiXmlElement;

// The skin file of the playlist, below the skin folder.
constexpr wchar_t kPlayListSkinFile[] = L"playlist\\playlist.xml";

// Pictures and colours come in four states: normal, hover, down, disabled.
constexpr int kPlayListStateCount = 4;
constexpr int kPlayListTreeBoxLevels = 4;
// The state attribute names, in state order.
extern const char* const kPlayListStateNames[kPlayListStateCount];

using PlayListStateNames = std::array<std::string, kPlayListStateCount>;

// The colours of the "color" element, by element name.
enum PlayListColor {
    kPlColorBackground, kPlColorItemBg, kPlColorNewText, kPlColorNewNumText, kPlColorNormalText,
    kPlColorWatchedText, kPlColorGroupText, kPlColorRetryText, kPlColorSubItemPreSelectBg,
    kPlColorItemExpandBg, kPlColorPlayingText, kPlColorItemToolBarEdge,
    kPlColorCount
};
// The pictures of the "images" element, by element name.
enum PlayListImage {
    kPlImageDeleteItem, kPlImageItemSelectBackground, kPlImagePlayingStatus, kPlImageVPlayingStatus,
    kPlImageLoading, kPlImageLoadingTV, kPlImageBtnReverse, kPlImageBtnFav, kPlImageBtnNoFav,
    kPlImagePreviewBottom, kPlImageGroupLine, kPlImageDeviceIpad, kPlImageDeviceInternet,
    kPlImageDevicePhone, kPlImageFileLocal, kPlImageFileVirtual, kPlImageFileCloud,
    kPlImageSubscription, kPlImageEmptyTVBK, kPlImageBtnTry, kPlImageCloudUploading,
    kPlImageCloudPause, kPlImageCloudError, kPlImageCloudServer,
    kPlImageCount
};
extern const char* const kPlayListColorKeys[kPlColorCount];
extern const char* const kPlayListImageKeys[kPlImageCount];

class CPlayListSkinConfig {
public:
    // Forgets what the previous load held and reads the element; a null element leaves
    // everything empty. Throws only std::bad_alloc.
    void Load(const TiXmlElement* playlist);
    // The "playlist" element of a skin file's text (the root itself or a child of it); false and
    // a log line when the text does not parse. Everything held is replaced either way.
    bool LoadText(const char* text) noexcept;
    void Clear() noexcept;

    // Empty or 0 when the skin gave nothing for the key.
    std::string GetRootAttribute(const char* key) const;
    int GetConfigInt(const char* key) const noexcept;
    int GetSpace(const char* key) const noexcept;
    int GetLevelSpace(int level) const noexcept;  // levels from 1
    PlayListStateNames GetColor(const char* key) const;
    PlayListStateNames GetPicture(const char* key) const;
    // The tree-box names of a level (1 to kPlayListTreeBoxLevels; others give empty names).
    PlayListStateNames GetTreeBoxNames(int level, bool expanded) const;

private:
    std::map<std::string, std::string> m_root;        // root attributes: textFont, fontSize
    std::map<std::string, int> m_config;              // "config" attributes: minVisible
    std::map<std::string, int> m_space;               // "space" metrics by name
    std::map<int, int> m_levelSpace;                  // "space" level chain, levels from 1
    std::map<std::string, PlayListStateNames> m_colors;
    std::map<std::string, PlayListStateNames> m_pictures;
    PlayListStateNames m_treeBox[2][kPlayListTreeBoxLevels];  // [expanded][level - 1]
};

// The text of the current skin's playlist file, through the host's skin manager; false and a
// log line when there is none.
bool ReadPlayListSkinFile(std::string* text) noexcept;
