#pragma once
// A render-tree node that draws one text with its own font, colours and alignment over an
// optional background.
#include <windows.h>
#include <string>

#include "graphics/RenderObject.h"

class RenderText : public RenderObject {
public:
    // Reads "value", the colours, "fontFace", "fontSize", "fontStyle", "textAlignment" and
    // "autoSize".
    explicit RenderText(const TiXmlElement* element) noexcept;

    const char* GetClassName() const noexcept override;
    void Paint(RenderPaintContext* context) noexcept override;

    // Replaces the text (null clears it). With a DC and a size, auto size on and a text, the
    // text's extent in the DC's current font goes into *size; the node keeps its size (the
    // caller resizes it).
    void SetText(const wchar_t* text, HDC dc, SIZE* size) noexcept;
    // The text's size in the node's own font, as Paint draws it (a DC's font may be another,
    // without the text's glyphs); false for an empty text or without the drawing library.
    bool MeasureText(SIZE* size) const noexcept;

    const std::wstring& GetText() const noexcept { return m_strValue; }
    int GetFontStyle() const noexcept { return m_nFontStyle; }
    int GetHorizontalAlignment() const noexcept { return m_nHAlign; }
    int GetVerticalAlignment() const noexcept { return m_nVAlign; }
    DWORD GetForegroundColor() const noexcept { return m_crForeground; }

private:
    std::wstring m_strValue;              // the text, empty none
    std::wstring m_strFontFace;           // font family, empty: the drawing library's default
    float m_fFontSize = 12.0f;            // in the drawing library's units (pixels)
    int m_nFontStyle = 0;                 // kGfxFontBold | kGfxFontItalic
    DWORD m_crBackground = 0;             // 0xAABBGGRR, alpha 0 no background
    DWORD m_crForeground = 0xFF000000;    // 0xAABBGGRR
    DWORD m_crForeground2 = 0xFF000000;   // 0xAABBGGRR, drawn instead when m_bUseForeground is 0
    BYTE m_bUseForeground = 1;
    int m_nHAlign = 1;                    // 0 left, 1 centre, 2 right
    int m_nVAlign = 1;                    // 0 top, 1 centre, 2 bottom
    BOOL m_bAutoSize = FALSE;             // SetText measures the text
};
