// Bitmaps, frame images, decoding image files and saving PNG files.
#include "standins/libvanto/Vanto.h"

#include <shlwapi.h>
#include <climits>
#include <new>
#include <string>

#include "standins/libvanto/VantoLoad.h"

using namespace vanto;

namespace {

// Takes ownership of bmp whatever happens: when the GDI+ status is bad or the wrapper cannot be
// allocated, bmp is deleted and null comes back. That is why callers pass a fresh new expression
// straight in and check only the result.
Bitmap* WrapBitmap(Gdiplus::Bitmap* bmp) {
    if (!bmp) return nullptr;
    if (bmp->GetLastStatus() != Gdiplus::Ok) {
        delete bmp;
        return nullptr;
    }
    auto* b = new (std::nothrow) Bitmap();
    if (!b) {
        delete bmp;
        return nullptr;
    }
    b->bmp = bmp;
    return b;
}

// Frees ownPixels but never pixels, which may point into a buffer the caller supplied. The GDI+
// bitmap goes first because it was built over that memory and must not outlive it.
void DeleteBitmapObject(Bitmap* b) {
    if (!b) return;
    b->magic = 0;
    delete b->bmp;
    if (b->ownPixels) HeapFree(GetProcessHeap(), 0, b->ownPixels);
    delete b;
}

// A transparent premultiplied bitmap over memory of its own, which direct drawing reads.
Bitmap* NewPixelBitmap(int width, int height) {
    // The limit is divided down instead of the size being multiplied up, so the test itself cannot
    // overflow. With a 32-bit SIZE_T and height 1000, 4294967295 / 4 / 1000 gives a largest width
    // of 1073741.
    if (width <= 0 || height <= 0 || static_cast<SIZE_T>(width) > MAXSIZE_T / 4 / static_cast<SIZE_T>(height)) return nullptr;
    // Zeroed memory is what makes the new bitmap fully transparent, since a premultiplied pixel of
    // 0 has no alpha and no colour.
    void* pixels = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                             static_cast<SIZE_T>(width) * static_cast<SIZE_T>(height) * 4);
    if (!pixels) return nullptr;
    Bitmap* b = WrapBitmap(new Gdiplus::Bitmap(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(pixels)));
    // WrapBitmap has already deleted the GDI+ object here, but it knows nothing of the pixel
    // block, so that is freed separately.
    if (!b) {
        HeapFree(GetProcessHeap(), 0, pixels);
        return nullptr;
    }
    // Both fields hold the same address: pixels is the read-only view, ownPixels tells
    // DeleteBitmapObject that the block is the bitmap's to free.
    b->pixels = static_cast<const DWORD*>(pixels);
    b->ownPixels = pixels;
    return b;
}

// The frames belong to the Frames object, so bitmaps handed out from it die here too. DecodeFrames
// also uses this to drop a list that is empty or only partly filled.
void DeleteFramesObject(Frames* f) {
    if (!f) return;
    f->magic = 0;
    for (Bitmap* b : f->frames) DeleteBitmapObject(b);
    delete f;
}

// A premultiplied in-memory copy of the image's active frame.
Bitmap* CopyActiveFrame(Gdiplus::Image& src) {
    UINT w = src.GetWidth(), h = src.GetHeight();
    // The sizes arrive unsigned and are cast to int below. A width or height of 0 passes this test
    // and is refused by NewPixelBitmap.
    if (w > INT_MAX || h > INT_MAX) return nullptr;
    Bitmap* copy = NewPixelBitmap(static_cast<int>(w), static_cast<int>(h));
    if (!copy) return nullptr;
    Gdiplus::Graphics g(copy->bmp);
    // Source copy stores the image's alpha as it is instead of blending it with the blank target.
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    // Nearest neighbour together with the half-pixel offset makes each source pixel land on
    // exactly one target pixel, without smoothing at the edges.
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // Target size and source size are both given in pixels. Without them GDI+ would scale the
    // image by the ratio of its stored resolution to that of the target.
    g.DrawImage(&src, Gdiplus::Rect(0, 0, static_cast<INT>(w), static_cast<INT>(h)), 0, 0, static_cast<INT>(w),
                static_cast<INT>(h), Gdiplus::UnitPixel);
    return copy;
}

// A property item of the image, or an empty buffer when it has none.
std::string ReadProperty(Gdiplus::Image& img, PROPID id) {
    // The size covers the PropertyItem header and the data behind it.
    UINT size = img.GetPropertyItemSize(id);
    if (size == 0) return std::string();
    std::string buf(size, '\0');
    // GDI+ sets the item's value pointer to an address inside this same buffer. The string must
    // therefore be passed on by elision or move, as the return does; a copy would hold a value
    // pointer into the old block.
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(&buf[0]);
    if (img.GetPropertyItem(id, size, item) != Gdiplus::Ok) return std::string();
    return buf;
}

// Copies frames in order and stops at the first one that fails, keeping those before it: if frame
// 3 of 0 to 4 cannot be selected, the result has three frames. Null comes back only when there is
// no frame at all or memory runs out.
Frames* DecodeFrames(Gdiplus::Image& img) {
    auto* f = new (std::nothrow) Frames();
    if (!f) return nullptr;
    GUID dim = Gdiplus::FrameDimensionTime;
    UINT count = img.GetFrameDimensionsCount() ? img.GetFrameCount(&dim) : 1;
    if (count == 0) count = 1;
    std::string delays = ReadProperty(img, PropertyTagFrameDelay);
    std::string loop = ReadProperty(img, PropertyTagLoopCount);
    try {
        for (UINT i = 0; i < count; ++i) {
            // An image with one frame is copied as it stands, with no selection by time.
            if (count > 1 && img.SelectActiveFrame(&dim, i) != Gdiplus::Ok) break;
            Bitmap* b = CopyActiveFrame(img);
            if (!b) break;
            f->frames.push_back(b);
            // A frame without a stored delay keeps 0.
            int ms = 0;
            if (!delays.empty()) {
                auto* item = reinterpret_cast<const Gdiplus::PropertyItem*>(delays.data());
                // Delays are stored as one LONG per frame in hundredths of a second, so frame 2
                // needs at least 12 bytes of data, and a stored 5 becomes 50 ms.
                if (item->length >= (i + 1) * sizeof(LONG)) ms = static_cast<const LONG*>(item->value)[i] * 10;
            }
            // One delay is pushed for each frame pushed, so the two lists share their indexes.
            f->delays.push_back(ms);
        }
    } catch (...) {
        DeleteFramesObject(f);
        return nullptr;
    }
    if (f->frames.empty()) {
        DeleteFramesObject(f);
        return nullptr;
    }
    // Without a loop extension a GIF plays once.
    f->loopCount = 1;
    if (!loop.empty()) {
        auto* item = reinterpret_cast<const Gdiplus::PropertyItem*>(loop.data());
        // The count is two bytes wide and read unsigned, so values above 32767 stay positive.
        if (item->length >= sizeof(SHORT)) f->loopCount = *static_cast<const USHORT*>(item->value);
    }
    return f;
}

// Looks the encoder up by MIME type and writes clsid only when it returns true.
bool PngEncoder(CLSID* clsid) {
    UINT count = 0, size = 0;
    // size is in bytes and includes the strings that the codec entries point to, so it cannot be
    // replaced by count times the entry size.
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::string buf(size, '\0');
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(&buf[0]);
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && lstrcmpiW(codecs[i].MimeType, L"image/png") == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

// Rows are taken as width * 4 bytes with no padding. A buffer passed in has to outlive the bitmap
// and stays the caller's to free; with no buffer the bitmap has memory of its own. The handle is
// null on any failure.
VANTO_API void WINAPI GfxCreateBitmapFromPixels(GfxHandle* out, int width, int height, int hasAlpha, void* pixels) {
    if (!out) return;
    *out = nullptr;
    if (width <= 0 || height <= 0 || !EnsureGdiplus()) return;
    // Pixels are wrapped, not copied: drawing into the bitmap writes the caller's buffer.
    if (!hasAlpha) {
        *out = WrapBitmap(pixels ? new Gdiplus::Bitmap(width, height, width * 4, PixelFormat32bppRGB, static_cast<BYTE*>(pixels))
                                 : new Gdiplus::Bitmap(width, height, PixelFormat32bppRGB));
        return;
    }
    if (!pixels) {
        *out = NewPixelBitmap(width, height);
        return;
    }
    Bitmap* b = WrapBitmap(new Gdiplus::Bitmap(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(pixels)));
    // Recorded only for premultiplied pixels; the branch without alpha leaves pixels unset.
    if (b) b->pixels = static_cast<const DWORD*>(pixels);
    *out = b;
}

// The handle itself decides what is freed; kind is not consulted.
VANTO_API void WINAPI GfxDeleteBitmap(GfxHandle image, int kind) {
    if (Frames* f = AsFrames(image)) DeleteFramesObject(f);
    else DeleteBitmapObject(AsBitmap(image));
}

// Only PNG is written. Any other format, a missing path or a handle without a bitmap gives FALSE
// before the encoder is looked up.
VANTO_API BOOL WINAPI GfxSaveImageFile(GfxHandle image, const wchar_t* path, int format, int kind) {
    Gdiplus::Bitmap* bmp = DrawableBitmap(image, kind);
    if (!bmp || !path || format != kGfxFormatPng) return FALSE;
    CLSID png;
    if (!PngEncoder(&png)) return FALSE;
    return bmp->Save(path, &png, nullptr) == Gdiplus::Ok;
}

VANTO_API int WINAPI GfxGetImageWidth(GfxHandle image, int kind) {
    Gdiplus::Bitmap* bmp = DrawableBitmap(image, kind);
    return bmp ? static_cast<int>(bmp->GetWidth()) : 0;
}

VANTO_API int WINAPI GfxGetImageHeight(GfxHandle image, int kind) {
    Gdiplus::Bitmap* bmp = DrawableBitmap(image, kind);
    return bmp ? static_cast<int>(bmp->GetHeight()) : 0;
}

// Here kind does matter: a plain bitmap handle passed as multi-frame counts as invalid, and so
// does a frame handle passed as a bitmap.
VANTO_API BOOL WINAPI GfxImageIsInvalid(GfxHandle image, int kind) {
    if (kind == kGfxImageMultiFrame) return AsFrames(image) == nullptr;
    return AsBitmap(image) == nullptr;
}

// A plain bitmap counts as one frame, an invalid handle as none.
VANTO_API int WINAPI GfxGetFrameCount(GfxHandle image, int kind) {
    if (Frames* f = AsFrames(image)) return static_cast<int>(f->frames.size());
    return AsBitmap(image) ? 1 : 0;
}

// Writes exactly count entries whatever the image holds: with three delays and a count of 5, the
// last two become 0. A plain bitmap gives all zeros.
VANTO_API void WINAPI GfxGetFrameDelays(GfxHandle image, int* delays, int count, int kind) {
    if (!delays || count <= 0) return;
    Frames* f = AsFrames(image);
    for (int i = 0; i < count; ++i) {
        delays[i] = f && static_cast<size_t>(i) < f->delays.size() ? f->delays[static_cast<size_t>(i)] : 0;
    }
}

VANTO_API int WINAPI GfxGetLoopCount(GfxHandle image, int kind) {
    Frames* f = AsFrames(image);
    return f ? f->loopCount : 0;
}

// An index outside the frames leaves the current frame as it is.
VANTO_API void WINAPI GfxSelectFrame(GfxHandle image, int index, int kind) {
    Frames* f = AsFrames(image);
    // This test keeps current a valid index, which GfxGetFrameBitmap relies on when it indexes
    // without checking.
    if (f && index >= 0 && static_cast<size_t>(index) < f->frames.size()) f->current = index;
}

// The bitmap given out is borrowed: it still belongs to the frame image and must not be deleted on
// its own. A plain bitmap handle is returned unchanged.
VANTO_API void WINAPI GfxGetFrameBitmap(GfxHandle image, GfxHandle* out) {
    if (!out) return;
    Frames* f = AsFrames(image);
    *out = f ? f->frames[static_cast<size_t>(f->current)] : AsBitmap(image);
}

VANTO_API BOOL WINAPI GfxLoadImageFile(const wchar_t* path, GfxHandle* image, int* kind) {
    // Both results are cleared before any check, so a caller sees a null handle and kind 0 after
    // every failure.
    if (image) *image = nullptr;
    if (kind) *kind = 0;
    if (!path || !image || !kind || !EnsureGdiplus()) return FALSE;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER size = {};
    std::string bytes;
    // Empty files and files of 64 MiB (67108864 bytes) or more are refused, which also keeps the
    // size within the DWORD and UINT casts below.
    bool read = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 64 * 1024 * 1024;
    if (read) {
        try {
            bytes.resize(static_cast<size_t>(size.QuadPart));
        } catch (...) {
            read = false;
        }
    }
    DWORD got = 0;
    // The order of the tests matters: the buffer is touched only after it was sized, and a read
    // that returns fewer bytes than asked counts as a failure.
    read = read && ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
    CloseHandle(file);
    if (!read) return FALSE;
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (!stream) return FALSE;
    Gdiplus::Bitmap* decoded = Gdiplus::Bitmap::FromStream(stream);
    BOOL ok = FALSE;
    if (decoded && decoded->GetLastStatus() == Gdiplus::Ok) {
        GUID format = {};
        decoded->GetRawFormat(&format);
        // The format decides the kind, not the number of frames, so a GIF with a single frame
        // still becomes a frame image.
        if (IsEqualGUID(format, Gdiplus::ImageFormatGIF)) {
            if (Frames* f = DecodeFrames(*decoded)) {
                *image = f;
                *kind = kGfxImageMultiFrame;
                ok = TRUE;
            }
        } else if (Bitmap* b = CopyActiveFrame(*decoded)) {
            *image = b;
            *kind = kGfxImageBitmap;
            ok = TRUE;
        }
    }
    // The results are copies with their own pixels, so the decoded image can go. It goes before
    // the stream, because GDI+ may read from the stream for as long as the bitmap exists.
    delete decoded;
    stream->Release();
    return ok;
}
