/*
 * Reads the playlist's part of a skin and keeps it as lookup tables for sizes, colours, pictures
 * and tree box images. ReadPlayListSkinFile fetches the raw text through the host's skin manager,
 * LoadText parses it and finds the playlist element, and Load fills the tables from that element.
 * The getters then answer from the tables alone, giving 0 or empty names for what the skin left
 * out. Loading starts by clearing, so values from two skins do not mix.
 */
#include "playlist/PlayListSkinConfig.h"

#include <new>

#include "graphics/SkinImageCache.h"
#include "graphics/SkinXml.h"
#include "host/ISkinManager.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/DebugTrace.h"

const char* const kPlayListStateNames[kPlayListStateCount] = {"normal", "hover", "down", "disabled"};
const char* const kPlayListColorKeys[kPlColorCount] = {
    "background", "itemBg", "newText", "newNumText", "normalText", "watchedText", "groupText", "retryText",
    "subItemPreSelectBg", "itemexpandBg", "playingText", "itemToolBarEdge"};
const char* const kPlayListImageKeys[kPlImageCount] = {
    "deleteItem",      "itemSelectBackground", "playingStatus", "vplayingStatus", "loading",    "loadingTV",
    "btnReverse",      "btnFav",               "btnNoFav",      "previewBottom",  "groupline",  "device_ipad",
    "device_internet", "device_phone",         "file_local",    "file_virtual",   "file_cloud", "Subscription",
    "EmptyTVBK",       "btnTry",               "cloud_uploading", "cloud_pasue",  "cloud_error", "cloud_server"};  // the skins' spelling

namespace {

const char* const kRootKeys[] = {"textFont", "fontSize"};
const char* const kSpaceKeys[] = {"element_space", "row_height", "row_space", "itemToolBarEdge_width",
                                  "itemToolBar_width"};
// A state the element does not mention keeps an empty name.
PlayListStateNames ReadStates(const TiXmlElement* element) {
    PlayListStateNames names;
    for (int state = 0; state < kPlayListStateCount; ++state) {
        if (const char* value = element->Attribute(kPlayListStateNames[state])) names[state] = value;
    }
    return names;
}

// Uses find and not the index operator, so asking for an unknown key does not add an entry.
template <class Map>
typename Map::mapped_type Find(const Map& map, const typename Map::key_type& key) {
    auto it = map.find(key);
    return it != map.end() ? it->second : typename Map::mapped_type();
}

}  // namespace

void CPlayListSkinConfig::Clear() noexcept {
    m_root.clear();
    m_config.clear();
    m_space.clear();
    m_levelSpace.clear();
    m_colors.clear();
    m_pictures.clear();
    for (auto& table : m_treeBox)
        for (PlayListStateNames& level : table) level = PlayListStateNames();
}

// A null element is accepted and leaves all tables empty.
void CPlayListSkinConfig::Load(const TiXmlElement* playlist) {
    Clear();
    if (!playlist) return;
    for (const char* key : kRootKeys) {
        if (const char* value = playlist->Attribute(key)) m_root[key] = value;
    }
    if (const TiXmlElement* config = playlist->FirstChildElement("config"))
        m_config["minVisible"] = SkinAttributeInt(config, "minVisible", 0);
    if (const TiXmlElement* space = playlist->FirstChildElement("space")) {
        // The level chain: the first child element is level 1, its first child level 2, ...
        // The nesting of a parsed skin is bounded, and so is the chain.
        int level = 1;
        for (const TiXmlElement* e = space->FirstChildElement(); e; e = e->FirstChildElement(), ++level)
            m_levelSpace[level] = SkinAttributeInt(e, "space", 0);
        // The same children are read a second time by name, and here the value sits in an
        // attribute named like its element: row_height carries an attribute row_height.
        for (const char* key : kSpaceKeys) {
            if (const TiXmlElement* e = space->FirstChildElement(key)) m_space[key] = SkinAttributeInt(e, key, 0);
        }
    }
    if (const TiXmlElement* color = playlist->FirstChildElement("color")) {
        for (const char* key : kPlayListColorKeys) {
            if (const TiXmlElement* e = color->FirstChildElement(key)) m_colors[key] = ReadStates(e);
        }
    }
    if (const TiXmlElement* images = playlist->FirstChildElement("images")) {
        if (const TiXmlElement* treebox = images->FirstChildElement("treebox")) {
            // Index 0 holds the collapsed images and 1 the expanded ones, the order
            // GetTreeBoxNames relies on.
            for (int expanded = 0; expanded < 2; ++expanded) {
                const TiXmlElement* e = treebox->FirstChildElement(expanded ? "expand" : "collapse");
                e = e ? e->FirstChildElement("level") : nullptr;
                // Levels are nested, not listed side by side: the second level element is a child
                // of the first and fills index 1. Anything nested deeper than the table is
                // ignored.
                for (int level = 0; e && level < kPlayListTreeBoxLevels; ++level, e = e->FirstChildElement("level")) {
                    for (int state = 0; state < kPlayListStateCount; ++state) {
                        const char* value = e->Attribute(kPlayListStateNames[state]);
                        if (value && *value) m_treeBox[expanded][level][state] = value;
                    }
                }
            }
        }
        for (const char* key : kPlayListImageKeys) {
            if (const TiXmlElement* e = images->FirstChildElement(key)) m_pictures[key] = ReadStates(e);
        }
    }
}

// False means that there was no text, that it did not parse or that an exception occurred, and the
// tables are then empty. Text that parses but has no playlist element still gives true, also with
// empty tables.
bool CPlayListSkinConfig::LoadText(const char* text) noexcept {
    try {
        Clear();
        TiXmlDocument doc;
        if (!text || !SkinXmlParse(doc, text, kPlayListSkinFile)) return false;
        const TiXmlElement* root = doc.RootElement();
        const TiXmlElement* playlist = nullptr;
        // The playlist element may be the root itself or a direct child of it.
        if (root) playlist = SkinElementIs(root, "playlist") ? root : root->FirstChildElement("playlist");
        if (!playlist) DebugTrace(L"[PlayList]skin file %ls has no playlist element: defaults kept", kPlayListSkinFile);
        Load(playlist);
        return true;
    } catch (...) {
        // Load may have filled some tables before the exception, so they are emptied again.
        Clear();
        DebugTrace(L"[PlayList]skin file %ls not read: out of memory", kPlayListSkinFile);
        return false;
    }
}

std::string CPlayListSkinConfig::GetRootAttribute(const char* key) const { return Find(m_root, key); }
// A missing key and a stored 0 look the same to the caller.
int CPlayListSkinConfig::GetConfigInt(const char* key) const noexcept {
    auto it = m_config.find(key);
    return it != m_config.end() ? it->second : 0;
}
int CPlayListSkinConfig::GetSpace(const char* key) const noexcept {
    auto it = m_space.find(key);
    return it != m_space.end() ? it->second : 0;
}
int CPlayListSkinConfig::GetLevelSpace(int level) const noexcept {
    auto it = m_levelSpace.find(level);
    return it != m_levelSpace.end() ? it->second : 0;
}
PlayListStateNames CPlayListSkinConfig::GetColor(const char* key) const { return Find(m_colors, key); }
PlayListStateNames CPlayListSkinConfig::GetPicture(const char* key) const { return Find(m_pictures, key); }
PlayListStateNames CPlayListSkinConfig::GetTreeBoxNames(int level, bool expanded) const {
    // Levels count from 1 as in GetLevelSpace, while the table counts from 0: level 1 reads entry
    // 0, and level 0 or one past the last gives empty names.
    if (level < 1 || level > kPlayListTreeBoxLevels) return PlayListStateNames();
    return m_treeBox[expanded ? 1 : 0][level - 1];
}

// The text is emptied first and stays empty on every failure, so the caller can tell from the
// result or from the text.
bool ReadPlayListSkinFile(std::string* text) noexcept {
    if (!text) return false;
    text->clear();
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    wchar_t folder[MAX_PATH] = {};
    CComPtr<ISkinManager> skins;
    if (!cache || !cache->GetSkinPath(folder) || FAILED(GetHostService(kSkinManagerContract, &skins)) || !skins) {
        DebugTrace(L"[PlayList]no skin manager: the playlist keeps its default style");
        return false;
    }
    try {
        std::wstring path = folder;
        // The separator is added only when the folder lacks one, since the file name is appended
        // directly.
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        path += kPlayListSkinFile;
        CComPtr<ISkinResource> resource;
        const BYTE* data = nullptr;
        long size = 0;
        // Only S_OK is accepted, so another success code such as S_FALSE also counts as no file.
        if (skins->OpenResource(CComBSTR(path.c_str()), &resource) != S_OK || !resource ||
            FAILED(resource->GetData(&data, &size)) || !data || size <= 0) {
            DebugTrace(L"[PlayList]skin file %ls has no data: defaults kept", path.c_str());
            return false;
        }
        // The bytes are copied by their size, and while the resource is still held, so the text
        // does not depend on it after the return.
        text->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        return true;
    } catch (...) {
        text->clear();
        return false;
    }
}
