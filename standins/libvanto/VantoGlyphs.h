#pragma once
// Single-line text drawn and measured from glyphs kept per font. GDI+ under Wine lays a text
// out with GDI's extents, asks GDI for every glyph's coverage on every call (twice) and
// composes the result pixel by pixel; here the same glyphs are asked for once and the same
// layout and composition run over the canvas's pixels (VantoPixels.h), so the text comes out
// the same. Texts these functions cannot be sure to lay out alike are left to GDI+: several
// lines, wrapping, right-to-left, outlines, characters GDI+ drops (controls, tabs, surrogates),
// fractional boxes and transforms other than a whole-pixel shift.
#include "standins/libvanto/Vanto.h"

namespace vanto {

void DeleteGlyphSet(GlyphSet* set) noexcept;

// Both answer false, having done nothing, when GDI+ must do the work. The trimming value
// changes nothing: GDI+ here cuts a text that does not fit after its last whole character.
bool DrawStringDirect(Canvas* c, SizedFont* font, const wchar_t* text, int length, const RectF& box,
                      const Paint& paint, int lineAlign, int formatFlags) noexcept;
// The bounds GDI+ measures for the text on one line, from the origin; c may be null.
bool MeasureStringDirect(Canvas* c, SizedFont* font, const wchar_t* text, int length, RectF* out) noexcept;

}  // namespace vanto
