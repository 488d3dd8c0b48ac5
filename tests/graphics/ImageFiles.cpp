/*
 * Moves pixels between memory and image files for the graphics tests. Ordinary formats go through
 * the testing_support picture functions, with their result codes reduced to a bool. GIFs are
 * assembled here in one string: header, palette, optional loop block, then for each frame a
 * control block, an image descriptor and the pixel codes packed by BitWriter. The file is written
 * only after the whole string is complete.
 */
#include "tests/graphics/ImageFiles.h"

#include "tests/support/TestSupport.h"

namespace graphics_tests {

bool ReadImagePixels(const std::wstring& path, Pixels* out) {
    return SUCCEEDED(testing_support::LoadPicture(path, out));
}

bool WriteImageFile(const std::wstring& path, const Pixels& pixels, const wchar_t* mime) {
    return SUCCEEDED(testing_support::SavePicture(pixels, path, mime));
}

Pixels SolidPixels(int width, int height, DWORD argb) {
    Pixels p;
    p.width = width;
    p.height = height;
    p.argb.assign(static_cast<size_t>(width * height), argb);
    return p;
}

namespace {

// LZW codes packed least significant bit first.
class BitWriter {
public:
    // Put(4, 3) followed by Put(1, 3) sets bits 2 and 3 of the first byte, giving 0x0C; a code may
    // run over into the next byte.
    void Put(unsigned code, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (code & (1u << i)) m_cur |= static_cast<BYTE>(1u << m_used);
            if (++m_used == 8) Flush();
        }
    }
    std::vector<BYTE> Finish() {
        if (m_used) Flush();
        return m_bytes;
    }

private:
    void Flush() {
        m_bytes.push_back(m_cur);
        m_cur = 0;
        m_used = 0;
    }
    std::vector<BYTE> m_bytes;
    BYTE m_cur = 0;
    int m_used = 0;
};

void PutWord(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

bool WriteGif(const std::wstring& path, int width, int height, const DWORD (&palette)[4],
              const std::vector<GifFrame>& frames, int loopCount) {
    std::string s = "GIF89a";
    PutWord(s, width);
    PutWord(s, height);
    s.push_back(static_cast<char>(0x81));  // global table of 4 entries
    s.push_back(0);
    s.push_back(0);
    for (DWORD c : palette) {
        s.push_back(static_cast<char>((c >> 16) & 0xFF));
        s.push_back(static_cast<char>((c >> 8) & 0xFF));
        s.push_back(static_cast<char>(c & 0xFF));
    }
    // A negative count leaves the loop block out altogether, which differs from writing a count of
    // 0.
    if (loopCount >= 0) {
        s += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        PutWord(s, loopCount);
        s.push_back(0);
    }
    for (const GifFrame& f : frames) {
        // The explicit length keeps the zero byte at the end, where a plain C string would stop.
        s += std::string("\x21\xF9\x04\x00", 4);
        PutWord(s, f.delayCentiseconds);
        s.push_back(0);
        s.push_back(0);
        s.push_back(0x2C);
        PutWord(s, 0);
        PutWord(s, 0);
        PutWord(s, width);
        PutWord(s, height);
        s.push_back(0);
        s.push_back(2);  // minimum code size: codes are 3 bits wide
        // A clear code before every second pixel keeps every code 3 bits wide.
        BitWriter bits;
        for (size_t i = 0; i < f.indexes.size(); ++i) {
            if (i % 2 == 0) bits.Put(4, 3);
            bits.Put(f.indexes[i], 3);
        }
        bits.Put(5, 3);
        std::vector<BYTE> data = bits.Finish();
        // Each block starts with a one-byte length, so it holds at most 255 bytes; 300 bytes
        // become blocks of 255 and 45. The zero length after the loop ends the frame's data.
        for (size_t at = 0; at < data.size(); at += 255) {
            size_t n = data.size() - at < 255 ? data.size() - at : 255;
            s.push_back(static_cast<char>(n));
            s.append(reinterpret_cast<const char*>(&data[at]), n);
        }
        s.push_back(0);
    }
    s.push_back(0x3B);
    return testing_support::WriteFileBytes(path, s);
}

}  // namespace graphics_tests
