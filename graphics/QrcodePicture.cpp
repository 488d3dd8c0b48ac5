/*
 * Renders text as a QR code into a PNG in the temporary folder and keeps its path in m_path. Make
 * first reserves a file through MakeNew, then creates the bitmap and saves it under the reserved
 * name. Each failure in Make ends in Delete, which empties m_path.
 */
#include "graphics/QrcodePicture.h"

#include "graphics/GfxDibBitmap.h"
#include "graphics/GfxOps.h"
#include "module/ZoraLibImports.h"
#include "platform/DebugTrace.h"
#include "platform/UniqueHandle.h"

namespace {
// GetTempFileName reserves a name; another process may take the ".png" beside it meanwhile.
constexpr int kTempFileTries = 8;
}  // namespace

bool CQrcodePicture::Make(const wchar_t* text) noexcept {
    platform::UniqueBitmap bitmap;
    // The tests run left to right: null text stops before MakeNew, and the Delete below then
    // removes the previous picture.
    if (!text || !MakeNew() || !zoralib::QrcodeToHBmp(text, bitmap.put()) || !bitmap) {
        DebugTrace(L"QR picture: no temporary file or no QR bitmap");
        Delete();
        return false;
    }
    CGfxDibBitmap picture(bitmap.get(), kGfxImageBitmap);
    if (!picture.Handle() || !GfxSaveImageFile(picture.Handle(), m_path.c_str(), kGfxFormatPng, picture.Kind())) {
        DebugTrace(L"QR picture: cannot be saved to \"%ls\"", m_path.c_str());
        Delete();
        return false;
    }
    return true;
}

bool CQrcodePicture::MakeNew() noexcept {
    Delete();
    try {
        wchar_t folder[MAX_PATH];
        if (!GetTempPathW(MAX_PATH, folder)) return false;
        for (int attempt = 0; attempt < kTempFileTries; ++attempt) {
            wchar_t reserved[MAX_PATH];
            // The zero makes the system create the empty file, so it must be either renamed or
            // deleted.
            if (!GetTempFileNameW(folder, L"Qrcode", 0, reserved)) return false;
            std::wstring png = std::wstring(reserved) + L".png";
            // The move fails if the target name exists, so another file is not overwritten and the
            // next attempt takes a new name.
            if (MoveFileW(reserved, png.c_str())) {
                m_path = std::move(png);
                return true;
            }
            DeleteFileW(reserved);
        }
    } catch (...) {
        DebugTrace(L"QR picture: no file, out of memory");
    }
    return false;
}

void CQrcodePicture::Delete() noexcept {
    if (m_path.empty()) return;
    if (!DeleteFileW(m_path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        DebugTrace(L"QR picture: \"%ls\" cannot be deleted (%lu)", m_path.c_str(), GetLastError());
    }
    // Cleared even after a failed deletion, so the file is not tried again.
    m_path.clear();
}
