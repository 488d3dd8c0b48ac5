#pragma once
// A QR picture saved as a PNG file of the temporary folder, for pages that show a picture by
// its path. The file goes with its owner.
#include <windows.h>
#include <string>

class CQrcodePicture {
public:
    CQrcodePicture() noexcept = default;
    ~CQrcodePicture() { Delete(); }
    CQrcodePicture(const CQrcodePicture&) = delete;
    CQrcodePicture& operator=(const CQrcodePicture&) = delete;

    // The picture of `text` in a new file, the previous one deleted first; false (and no file
    // left) when the file, the QR bitmap or the PNG cannot be made.
    bool Make(const wchar_t* text) noexcept;
    // A new empty "Qrc*.png" in the temporary folder, the previous file deleted first; the
    // name the system reserved for it (".tmp") becomes the picture, so nothing else is left.
    bool MakeNew() noexcept;
    void Delete() noexcept;
    const std::wstring& Path() const noexcept { return m_path; }

private:
    std::wstring m_path;  // the picture made last, empty when none
};
