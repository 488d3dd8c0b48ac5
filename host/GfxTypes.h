#pragma once
// Value types shared by the drawing library's operations and the program's drawing layer. The
// host ships the drawing library and its skin manager hands out its images, so the types belong
// to the host's interfaces, below the drawing layer that wraps the library.
#include <windows.h>

// An object the drawing library made (canvas, paint, font, matrix, region, bitmap, text
// option); the program only passes it back.
typedef void* GfxHandle;

// Colour 0xAARRGGBB, alpha in the high byte.
typedef DWORD GfxColor;

struct RectF {
    float x;
    float y;
    float width;
    float height;
};

// Image kinds the library tells apart.
constexpr int kGfxImageBitmap = 1;      // a single bitmap, drawn by its handle
constexpr int kGfxImageMultiFrame = 2;  // frames; draw the current one through GfxGetFrameBitmap

// A skin image as the skin manager hands it out: handle and kind.
struct GfxImageRef {
    GfxHandle handle;  // owned by whoever made the reference (the skin manager)
    int kind;          // kGfxImageMultiFrame for frame images, anything else a bitmap
};

// Clip and region combine modes of the library.
constexpr int kGfxCombineIntersect = 1;
constexpr int kGfxCombineUnion = 2;
constexpr int kGfxCombineReplace = 5;

// Font styles.
constexpr int kGfxFontRegular = 0;
constexpr int kGfxFontBold = 1;
constexpr int kGfxFontItalic = 2;

// Text format flags and trimming values of the library's string drawing.
constexpr int kGfxTextRightToLeft = 0x1;
constexpr int kGfxTextNoWrap = 0x1000;
constexpr int kGfxTextNoClip = 0x4000;
constexpr int kGfxTrimNone = 0;
constexpr int kGfxTrimEllipsisChar = 3;
constexpr int kGfxTrimEllipsisWord = 4;
constexpr int kGfxTrimEllipsisPath = 5;

// Image drawing quality the program passes for all its own drawing.
constexpr int kGfxDrawModeDefault = 3;

// File format of GfxSaveImageFile.
constexpr int kGfxFormatPng = 1;
