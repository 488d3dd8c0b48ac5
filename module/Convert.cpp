/*
 * Builds a sorting key for a name. The text is turned into code page 936 bytes, and a walk over
 * those bytes keeps ASCII letters and digits and replaces two-byte characters by a table syllable
 * plus a character made from their code. CConvert::Convert wraps that walk for COM callers and
 * hands the key back as a new BSTR, while its IDispatch members describe and invoke nothing. No
 * state is kept between calls.
 */
#include "module/Convert.h"

#include <vector>

#include "module/PinyinTables.h"
#include "platform/Barrier.h"
#include "platform/Result.h"

namespace {

bool IsAsciiLetterOrDigit(unsigned char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::wstring ConvertToPinyin(const wchar_t* text, UINT length) {
    std::wstring out;
    if (!text || length == 0) return out;
    const int wideLength = static_cast<int>(length);
    // This first call only measures. The length is passed explicitly, so no terminator is counted
    // or written.
    const int size = WideCharToMultiByte(kConvertCodePage, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return out;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    WideCharToMultiByte(kConvertCodePage, 0, text, wideLength, reinterpret_cast<char*>(bytes.data()), size, nullptr,
                        nullptr);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            if (IsAsciiLetterOrDigit(lead)) out += static_cast<wchar_t>(lead);
            continue;
        }
        if (i + 1 >= bytes.size()) break;  // a lone lead byte at the end
        const unsigned char trail = bytes[++i];
        // The index already stands on the trail byte here, so a pair outside the table is dropped
        // whole and the walk goes on behind it.
        if (lead < kPinyinLeadFirst || lead > 0xFE || trail < kPinyinTrailFirst || trail > 0xFE) continue;
        const unsigned short syllable = kPinyinCharTable[lead - kPinyinLeadFirst][trail - kPinyinTrailFirst];
        // A zero or out-of-range syllable adds no reading, but the code character still follows:
        // bytes 0xB0 0xA1 append 0xB0 + 256 * 0xA1 = 0xA1B0.
        if (syllable != 0 && syllable < kPinyinSyllableCount) out += kPinyinSyllables[syllable];
        // The code keeps characters of one reading apart, in a fixed order.
        out += static_cast<wchar_t>(lead + 256 * trail);
    }
    return out;
}

HRESULT STDMETHODCALLTYPE CConvert::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CConvert::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CConvert::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CConvert::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CConvert::Convert(BSTR text, long, long, BSTR* out) {
    return platform::ComBarrier([&]() -> HRESULT {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!text || SysStringLen(text) == 0) return E_POINTER;
        // The code page argument is not used: readings exist for code page 936 only.
        std::wstring converted;
        std::wstring initials;
        MakeResult(converted, initials);
        converted = ConvertToPinyin(text, SysStringLen(text));
        // Input made up only of dropped characters, such as "--", ends here with out still null.
        if (converted.empty()) return E_FAIL;
        *out = SysAllocStringLen(converted.data(), static_cast<UINT>(converted.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

void CConvert::MakeResult(std::wstring& text, std::wstring& initials) const {
    text.clear();
    initials.clear();
}
