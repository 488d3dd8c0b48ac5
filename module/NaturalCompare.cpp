#include "module/NaturalCompare.h"

#include <cwctype>
#include <new>
#include <string>

#include "module/Convert.h"
#include "module/TextFold.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"

namespace {

constexpr size_t kCompareChars = 259;  // characters of each string that count

// ASCII is classified and lower-cased inline; every other character goes through the C
// runtime's functions, which have always decided the order of those.
inline bool IsAsciiDigit(wchar_t c) noexcept { return static_cast<unsigned>(c - L'0') < 10u; }
inline bool IsDigit(wchar_t c) noexcept { return c < 128 ? IsAsciiDigit(c) : iswdigit(c) != 0; }

// A string as the comparison reads it: its first kCompareChars characters, each lower-cased
// only when the walk reaches it, then terminators. The walks never pass the first
// terminator, so nothing past the caller's string is read.
class FoldedText {
public:
    explicit FoldedText(const wchar_t* s) noexcept : m_text(s ? s : L"") {}
    wchar_t operator[](size_t i) const noexcept { return i < kCompareChars ? FoldCase(m_text[i]) : L'\0'; }

private:
    const wchar_t* m_text;  // borrowed
};

// A terminated string read as it stands, for the digit-run helpers called on their own.
class PlainText {
public:
    explicit PlainText(const wchar_t* s) noexcept : m_text(s) {}
    wchar_t operator[](size_t i) const noexcept { return m_text[i]; }

private:
    const wchar_t* m_text;  // borrowed
};

// The digit runs at a[ia] and b[ib]. When the answer is 0 the runs are the same digits, and
// *length receives how many there are.
template <class Text>
int CompareRightRuns(const Text& a, size_t ia, const Text& b, size_t ib, size_t* length) noexcept {
    int bias = 0;
    for (size_t n = 0;; ++n) {
        const wchar_t ca = a[ia + n], cb = b[ib + n];
        const bool da = IsDigit(ca), db = IsDigit(cb);
        if (!da) {
            *length = n;
            return db ? -1 : bias;
        }
        if (!db) return 1;
        if (bias == 0 && ca != cb) bias = ca < cb ? -1 : 1;
    }
}

template <class Text>
int CompareLeftRuns(const Text& a, size_t ia, const Text& b, size_t ib, size_t* length) noexcept {
    for (size_t n = 0;; ++n) {
        const wchar_t ca = a[ia + n], cb = b[ib + n];
        const bool da = IsDigit(ca), db = IsDigit(cb);
        if (!da) {
            *length = n;
            return db ? -1 : 0;
        }
        if (!db) return 1;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
}

}  // namespace

namespace natural_compare {

int CompareRight(const wchar_t* a, const wchar_t* b) noexcept {
    size_t length = 0;
    return CompareRightRuns(PlainText(a), 0, PlainText(b), 0, &length);
}

int CompareLeft(const wchar_t* a, const wchar_t* b) noexcept {
    size_t length = 0;
    return CompareLeftRuns(PlainText(a), 0, PlainText(b), 0, &length);
}

bool SkipsAsPunctuation(wchar_t c) noexcept {
    return c != 0 && c < 128 && !IsAsciiDigit(c) && static_cast<unsigned>((c | 0x20) - L'a') >= 26u;
}

}  // namespace natural_compare

int NaturalCompare(const wchar_t* a, const wchar_t* b) noexcept {
    using natural_compare::SkipsAsPunctuation;
    const FoldedText ta(a), tb(b);
    size_t ia = 0;
    size_t ib = 0;
    for (;;) {
        wchar_t ca = ta[ia];
        wchar_t cb = tb[ib];
        while (SkipsAsPunctuation(ca)) ca = ta[++ia];
        while (SkipsAsPunctuation(cb)) cb = tb[++ib];
        if (IsDigit(ca) && IsDigit(cb)) {
            size_t run = 0;
            const int result = (ca == L'0' || cb == L'0') ? CompareLeftRuns(ta, ia, tb, ib, &run)
                                                          : CompareRightRuns(ta, ia, tb, ib, &run);
            if (result != 0) return result;
            // Equal runs hold the same digits, so every position inside them compares equal
            // as well: going on after them keeps the comparison linear.
            ia += run;
            ib += run;
            continue;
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
