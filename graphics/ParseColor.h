#pragma once
// Colours from skin text: "#rgb", "#rrggbb", "#argb", "#aarrggbb", colour keywords and
// system colour names. Results are 0xAABBGGRR (a COLORREF with alpha above it); the drawing
// library wants 0xAARRGGBB, so drawing code exchanges red and blue.
#include <windows.h>

// Each returns TRUE and the colour (when out is not null) for text it understands.
BOOL ParseColor(const wchar_t* text, DWORD* out) noexcept;
BOOL ParseHexRgb(const wchar_t* digits, DWORD* out) noexcept;
BOOL ParseHexArgb(const wchar_t* digits, DWORD* out) noexcept;
BOOL LookupNamedColor(const wchar_t* name, DWORD* out) noexcept;
BOOL LookupSystemColor(const wchar_t* name, DWORD* out) noexcept;

// 0xAABBGGRR to the drawing library's 0xAARRGGBB and back (the same exchange).
inline DWORD SwapRedBlue(DWORD c) noexcept {
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}
