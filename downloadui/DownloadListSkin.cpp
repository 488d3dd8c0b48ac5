/*
 * Turns the attributes of a "dt" skin element into plain values. ReadDownloadListSkin takes an
 * element that is already parsed, while ReadDownloadSkinImages parses the skin text itself and
 * looks the element up. The small helpers write to their optional after a check has passed, so one
 * bad attribute costs one value and a trace line and the rest of the skin still applies. Nothing
 * is kept between calls.
 */
#include "downloadui/DownloadListSkin.h"

#include <cstring>

#include "graphics/Render.h"
#include "graphics/SkinXml.h"
#include "platform/DebugTrace.h"

namespace {

// SkinAttributeColor gives false for a missing attribute as well as a bad one; the second lookup
// tells them apart, so a skin that simply leaves a colour out is not logged.
void ReadColor(const TiXmlElement* dt, const char* name, std::optional<DWORD>* out) {
    DWORD color = 0;
    if (SkinAttributeColor(dt, name, &color)) {
        *out = color;
    } else if (dt->Attribute(name)) {
        DebugTrace(L"[DownloadHost]skin colour %hs=\"%hs\" is no colour: ignored", name, dt->Attribute(name));
    }
}

void ReadRect(const TiXmlElement* dt, const char* name, std::optional<RECT>* out) {
    const char* text = dt->Attribute(name);
    if (!text) return;
    RECT rect;
    if (ParseRect(text, &rect)) *out = rect;
    else DebugTrace(L"[DownloadHost]skin rectangle %hs=\"%hs\" is not four numbers: ignored", name, text);
}

// An integer within [low, high]; anything else is logged and left unset.
void ReadInt(const TiXmlElement* dt, const char* name, int low, int high, std::optional<int>* out) {
    if (!dt->Attribute(name)) return;
    // Fallback for text that yields no number. Being negative, it lies below the lows of 0 and 1
    // passed here, so such text fails the range test and is logged instead of passing for a real
    // 0.
    constexpr int kMissing = -kMaxSkinCoordinate - 1;
    const int value = SkinAttributeInt(dt, name, kMissing);
    if (value >= low && value <= high) *out = value;
    else DebugTrace(L"[DownloadHost]skin value %hs=\"%hs\" is outside %d..%d: ignored", name, dt->Attribute(name), low, high);
}

}  // namespace

DownloadListSkin ReadDownloadListSkin(const TiXmlElement* dt) {
    DownloadListSkin skin;
    if (!dt) return skin;
    std::wstring face;
    std::optional<int> size;
    DWORD color = 0;
    ReadInt(dt, "textFontSize", 1, kMaxListFontSize, &size);
    // The font is taken whole or not at all: a size of 0 or 201 leaves size unset, and a good face
    // and colour are then dropped too.
    if (SkinAttributeText(dt, "textFontFace", &face) && size && SkinAttributeColor(dt, "textFontColor", &color)) {
        skin.font = DownloadListFont{face, *size, color};
    }
    // The text must match exactly; "2.8" or an empty value leaves the version unset without a
    // trace line.
    if (const char* version = dt->Attribute("version")) {
        if (std::strcmp(version, "2.7") == 0) skin.version = kSkinVersion27;
        else if (std::strcmp(version, "3.0") == 0) skin.version = kSkinVersion30;
    }
    ReadColor(dt, "pauseFontColor", &skin.pausedColor);
    ReadColor(dt, "parsingFontColor", &skin.parsingColor);
    ReadColor(dt, "downloadingFontColor", &skin.downloadingColor);
    ReadColor(dt, "failDownloadFontColor", &skin.failedColor);
    ReadColor(dt, "finishFontColor", &skin.finishedColor);
    ReadColor(dt, "tipColor", &skin.tipColor);
    ReadColor(dt, "itemSpaceColor", &skin.itemSpaceColor);
    ReadColor(dt, "backgroundColor", &skin.backgroundColor);
    ReadColor(dt, "itemeBackgroundColor", &skin.itemBkColor);  // the skins' spelling
    ReadColor(dt, "hoverBackgroundColor", &skin.hoverBkColor);
    ReadRect(dt, "itemMargin", &skin.itemMargin);
    ReadRect(dt, "textMargin", &skin.textMargin);
    ReadInt(dt, "itemHeight", 0, kMaxListItemHeight, &skin.itemHeight);
    ReadInt(dt, "itemSpace", 0, kMaxListItemHeight, &skin.itemSpace);
    ReadInt(dt, "titleHeight", 0, kMaxListItemHeight, &skin.titleHeight);
    if (SkinAttributeIs(dt, "enableSliderSelect", "true")) {
        DownloadListSlider slider;
        SkinAttributeColor(dt, "sliderSelectWndBkColor", &slider.fill);
        SkinAttributeColor(dt, "sliderSelectWndEdgeColor", &slider.edge);
        std::optional<int> alpha;
        ReadInt(dt, "sliderSelectWndAlpha", 0, 255, &alpha);
        // The cast cannot cut anything off, since ReadInt let through 0 to 255 only. With "256"
        // alpha stays unset and the slider keeps its 100.
        if (alpha) slider.alpha = static_cast<BYTE>(*alpha);
        skin.slider = slider;
    }
    return skin;
}

bool ReadDownloadSkinImages(const char* skinText, DownloadSkinImages* out) {
    *out = DownloadSkinImages();
    TiXmlDocument doc;
    // The names were cleared just before, so a failure here leaves no names of an earlier skin
    // behind.
    if (!skinText || !SkinXmlParse(doc, skinText, L"download\\dtconfig_3.xml")) return false;
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* dt = root ? root->FirstChildElement("dt") : nullptr;
    // A skin without a "dt" element counts as read: the result is true and the names stay empty.
    if (!dt) return true;
    // Each row ties an attribute to a field inside *out, so a new image needs a field and a row
    // here. The bar parts go left, right, body, which puts "progressm" at index 2, not 1.
    struct Name {
        const char* attribute;
        std::wstring* name;
    } names[] = {
        {"downloading_img", &out->downloading}, {"downloadpause_img", &out->paused},
        {"downloadwait_img", &out->waiting},    {"downloadfail_img", &out->failed},
        {"seperator_line", &out->separator},    {"play_img", &out->play},  // the skins' spelling
        {"progressl", &out->progress[0]},       {"progressr", &out->progress[1]},
        {"progressm", &out->progress[2]},       {"progressmaskl", &out->progress[3]},
        {"progressmaskr", &out->progress[4]},   {"progressmaskm", &out->progress[5]},
        {"downloaded_exist", &out->fileExists}, {"downloaded_not_exist", &out->fileMissing},
        {"qrcode_img", &out->qrcode},
    };
    for (const Name& n : names) SkinAttributeText(dt, n.attribute, n.name);
    return true;
}
