/*
 * Turns a numeric property id and a pointer-sized value into a typed setting.
 * ReportProperties::Set either decodes the value into one of its own fields or, for two id ranges,
 * stores nothing and describes in the effect where the value must be passed on. The caller acts on
 * that effect, since Set itself neither recalculates heights nor reaches another control. False
 * means the id is unknown or the value was refused, and the fields then keep their earlier
 * contents.
 */
#include "ReportCtrl_download/ReportProperties.h"

#include "graphics/GfxDraw.h"
#include "platform/DebugTrace.h"

namespace {
GfxColor ToArgb(LONG_PTR value) noexcept {
    GfxColor color = 0;
    ColorRefToArgb(&color, static_cast<COLORREF>(value));
    return color;
}

// The result still points at the caller's text; the assignment to a std::wstring field in Set
// makes the copy.
const wchar_t* StringValue(LONG_PTR value) noexcept {
    const wchar_t* text = reinterpret_cast<const wchar_t*>(value);
    return text ? text : L"";
}

// True means refused, so callers return false on it.
bool RefuseNull(int id, LONG_PTR value) noexcept {
    if (value) return false;
    DebugTrace(L"[ReportCtrl] property %d refused: null pointer", id);
    return true;
}

// Header property ids for 36 to 42, in that order.
constexpr int kHeaderIds[] = {7, 8, 9, 10, 12, 11, 13};
// Hover tool property ids for 60 to 67 (65 is not handled).
constexpr int kHoverToolIds[] = {16, 1, 2, 4, 8, 0, 64, 256};
constexpr int kHoverToolTextMargin = 66;  // its value points at a RECT
}  // namespace

// 0xFF112233 becomes 0x00332211, because RGB puts red in the lowest byte.
COLORREF ArgbToColorref(GfxColor color) noexcept {
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

bool ReportProperties::Set(int id, LONG_PTR value, ReportPropertyEffect* effect) {
    ReportPropertyEffect ignored;
    ReportPropertyEffect& fx = effect ? *effect : ignored;
    // Cleared before the id is looked at, so a reused effect carries no request over from an
    // earlier call, even when this one is refused.
    fx = ReportPropertyEffect();
    const DWORD number = static_cast<DWORD>(value);
    switch (id) {
    case 1: cellPadding = static_cast<int>(value); return true;
    case 2:
        // Both sizes travel in one value: 0x0010000C gives width 12 and height 16.
        boxWidth = LOWORD(number);
        boxHeight = HIWORD(number);
        return true;
    case 3: noItemsText = StringValue(value); return true;
    case 4:
        if (value < 0 || value > 2) return false;
        mode = 2 - static_cast<int>(value);
        return true;
    case 5: sortTipFormat = StringValue(value); return true;
    case 6: notifyMask = number; return true;
    case 7: rowCache = value != 0; return true;
    case 8: separator = static_cast<wchar_t>(LOWORD(number)); return true;
    case 9:
        rowExtraArea = value != 0;
        fx.heightsChanged = true;
        return true;
    case 10: hScroll = value != 0; return true;
    case 11: {
        static const DWORD kModes[] = {0x4000, 0x8000, 0};
        // The range check must precede the lookup, as value is the index into kModes.
        if (value < 0 || value > 2) return false;
        treeMode = kModes[value];
        return true;
    }
    case 12: value12 = number; return true;
    case 13: value13 = number; return true;
    case 14: char14 = static_cast<wchar_t>(LOWORD(number)); return true;
    case 15: indent = StringValue(value); return true;
    case 22: itemSpaceColor = ToArgb(value); return true;
    case 23:
        itemHeight = static_cast<int>(value);
        fx.heightsChanged = true;
        return true;
    case 24:
        itemSpace = static_cast<int>(value);
        fx.heightsChanged = true;
        return true;
    case 25: bkColor = ToArgb(value); return true;
    case 26: itemBkColor = ToArgb(value); return true;
    case 27: color27 = ToArgb(value); return true;
    case 28: hoverBkColor = ToArgb(value); return true;
    case 30:
    case 31:
        // The RECT is copied below, so the caller's may go away after the call.
        if (RefuseNull(id, value)) return false;
        (id == 30 ? itemMargin : textMargin) = *reinterpret_cast<const RECT*>(value);
        return true;
    case 33: headerHeight = static_cast<int>(value); return true;
    case 34:
    case 35: {
        if (RefuseNull(id, value)) return false;
        const LONG* pair = reinterpret_cast<const LONG*>(value);
        LONG* kept = id == 34 ? pair34 : pair35;
        kept[0] = pair[0];
        kept[1] = pair[1];
        return true;
    }
    case 43: clickOnDown = value != 0; return true;
    case 44: pinGroup = value != 0; return true;
    case 68: sliderSelect = value != 0; return true;
    case 69: sliderBkColor = ToArgb(value); return true;
    case 70: sliderEdgeColor = ToArgb(value); return true;
    case 71: sliderAlpha = static_cast<BYTE>(number & 0xFF); return true;
    default: break;
    }
    // The table is indexed from 36: id 40 takes entry 4 and is forwarded as 12.
    if (id >= 36 && id <= 42) {
        fx.forward = true;
        fx.target = ReportPropertyTarget::Header;
        fx.forwardId = kHeaderIds[id - 36];
        return true;
    }
    if (id >= 60 && id <= 67 && id != 65) {
        // The pointer is only checked here; whoever forwards the value reads the RECT, so it must
        // still be valid then.
        if (id == kHoverToolTextMargin && RefuseNull(id, value)) return false;
        fx.forward = true;
        fx.target = ReportPropertyTarget::HoverTool;
        fx.forwardId = kHoverToolIds[id - 60];
        return true;
    }
    return false;
}
