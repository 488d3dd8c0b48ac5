#include "module/NaturalCompare.h"

#include <cwctype>
#include <new>
#include <string>

#include "module/Convert.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"

namespace {

constexpr size_t kCompareChars = 259;  // characters of each string that count

bool IsDigit(wchar_t c) noexcept { return iswdigit(c) != 0; }

// Copies at most kCompareChars characters of s, lower-cased, into a terminated buffer.
void LowerCopy(const wchar_t* s, wchar_t (&buffer)[kCompareChars + 1]) noexcept {
    size_t n = 0;
    if (s) {
        for (; n < kCompareChars && s[n]; ++n) buffer[n] = static_cast<wchar_t>(towlower(s[n]));
    }
    buffer[n] = L'\0';
}

}  // namespace

namespace natural_compare {

int CompareRight(const wchar_t* a, const wchar_t* b) noexcept {
    int bias = 0;
    for (;; ++a, ++b) {
        const bool da = IsDigit(*a);
        const bool db = IsDigit(*b);
        if (!da) return db ? -1 : bias;
        if (!db) return 1;
        if (bias == 0 && *a != *b) bias = *a < *b ? -1 : 1;
    }
}

int CompareLeft(const wchar_t* a, const wchar_t* b) noexcept {
    for (;; ++a, ++b) {
        const bool da = IsDigit(*a);
        const bool db = IsDigit(*b);
        if (!da) return db ? -1 : 0;
        if (!db) return 1;
        if (*a != *b) return *a < *b ? -1 : 1;
    }
}

bool SkipsAsPunctuation(wchar_t c) noexcept { return c != 0 && c < 128 && !IsDigit(c) && !iswalpha(c); }

}  // namespace natural_compare

int NaturalCompare(const wchar_t* a, const wchar_t* b) noexcept {
    using namespace natural_compare;
    // Both copies are terminated inside their buffers, so every walk below stops in bounds.
    wchar_t la[kCompareChars + 1];
    wchar_t lb[kCompareChars + 1];
    LowerCopy(a, la);
    LowerCopy(b, lb);
    size_t ia = 0;
    size_t ib = 0;
    for (;;) {
        wchar_t ca = la[ia];
        wchar_t cb = lb[ib];
        while (SkipsAsPunctuation(ca)) ca = la[++ia];
        while (SkipsAsPunctuation(cb)) cb = lb[++ib];
        if (IsDigit(ca) && IsDigit(cb)) {
            const int result = (ca == L'0' || cb == L'0') ? CompareLeft(la + ia, lb + ib) : CompareRight(la + ia, lb + ib);
            if (result != 0) return result;
        }
        if (ca == 0 && cb == 0) return 0;
        if (ca < cb) return -1;
        if (ca > cb) return 1;
        ++ia;
        ++ib;
    }
}

bool MakeNameSortKey(BSTR name, BSTR* key) {
    if (!key) return false;
    const wchar_t first = SysStringLen(name) ? name[0] : L'\0';
    const wchar_t* prefix = L"3";
    if (first >= L'0' && first <= L'9') prefix = L"0";
    else if (first >= L'A' && first <= L'Z') prefix = L"1";
    else if (first >= L'a' && first <= L'z') prefix = L"2";

    CComObject<CConvert>* object = nullptr;
    if (FAILED(CComObject<CConvert>::CreateInstance(&object))) throw std::bad_alloc();
    CComPtr<IConvert> convert(object);
    CComBSTR converted;
    if (FAILED(convert->Convert(name, kConvertCodePage, kConvertPinyinFlags, &converted)) || !converted) return false;
    CComBSTR result(prefix);
    if (!result || FAILED(result.Append(converted, converted.Length()))) throw std::bad_alloc();
    *key = result.Detach();
    return true;
}
