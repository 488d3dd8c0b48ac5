#pragma once
// What the drawing library offers its host beyond the fifty drawing operations: decoding an
// image file into an image handle. The host's skin manager serves skin images through it.
#include <windows.h>

#include "host/GfxTypes.h"

// Decodes a PNG, BMP, JPEG or GIF file. GIF files give a frame image (kind 2) with their
// frames, delays and loop count; other files a bitmap (kind 1). FALSE and a null handle
// when the file cannot be read or decoded. The image is freed with GfxDeleteBitmap.
typedef BOOL(WINAPI* GfxLoadImageFileFunc)(const wchar_t* path, GfxHandle* image, int* kind);
constexpr char kGfxLoadImageFileExport[] = "GfxLoadImageFile";
constexpr WORD kGfxDeleteBitmapOrdinal = 63;
