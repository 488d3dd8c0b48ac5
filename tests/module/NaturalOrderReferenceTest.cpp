// The natural ordering against the straightforward form it replaced, kept here as the
// reference: both lower-cased copies made in full, then walked. Every answer must be the
// same, on edge cases and on a large random set.
#include <windows.h>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/NaturalCompare.h"

namespace {

namespace reference {

// The number of characters that count; buffers hold one more for the terminator. After 258 x's,
// "ab" and "ac" compare equal, because the a is the 259th character and the last one is cut off.
constexpr size_t kCompareChars = 259;

bool IsDigit(wchar_t c) { return iswdigit(c) != 0; }

// Null gives an empty string. Lower-casing works on one UTF-16 unit at a time and comes before any
// classification, so a letter whose lower case is ASCII is treated as ASCII from then on.
void LowerCopy(const wchar_t* s, wchar_t (&buffer)[kCompareChars + 1]) {
    size_t n = 0;
    if (s) {
        for (; n < kCompareChars && s[n]; ++n) buffer[n] = static_cast<wchar_t>(towlower(s[n]));
    }
    buffer[n] = L'\0';
}

// Compares digit runs as whole numbers: the longer run wins, and the first differing digit decides
// only between runs of equal length. For "120" and "99" the bias becomes -1 at the first digit,
// but the second run ends first, so the answer is 1.
int CompareRight(const wchar_t* a, const wchar_t* b) {
    int bias = 0;
    for (;; ++a, ++b) {
        const bool da = IsDigit(*a);
        const bool db = IsDigit(*b);
        if (!da) return db ? -1 : bias;
        if (!db) return 1;
        if (bias == 0 && *a != *b) bias = *a < *b ? -1 : 1;
    }
}

// Compares digit runs like fractions: the first differing digit decides whatever the lengths, so
// "05" comes before "5". If one run is the start of the other, the shorter comes first.
int CompareLeft(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        const bool da = IsDigit(*a);
        const bool db = IsDigit(*b);
        if (!da) return db ? -1 : 0;
        if (!db) return 1;
        if (*a != *b) return *a < *b ? -1 : 1;
    }
}

// Covers blanks and control characters as well as punctuation. Zero is excluded, because otherwise
// the skipping loops would run past the end of the string.
bool SkipsAsPunctuation(wchar_t c) { return c != 0 && c < 128 && !IsDigit(c) && !iswalpha(c); }

int NaturalCompare(const wchar_t* a, const wchar_t* b) {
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
            // A leading zero on either side selects the left-aligned comparison. In "1.05" and
            // "1.5" the leading 1s are equal, the dots are skipped, and then "05" meets "5", which
            // gives -1.
            const int result = (ca == L'0' || cb == L'0') ? CompareLeft(la + ia, lb + ib) : CompareRight(la + ia, lb + ib);
            if (result != 0) return result;
        }
        // Reached only after skipping, so trailing punctuation has no weight and "abc" equals
        // "abc" followed by blanks.
        if (ca == 0 && cb == 0) return 0;
        if (ca < cb) return -1;
        if (ca > cb) return 1;
        ++ia;
        ++ib;
    }
}

}  // namespace reference

std::wstring Printable(const std::wstring& s) {
    std::wstring out;
    for (wchar_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += c;
        } else {
            // Six characters and the terminator are needed at most, since a wchar_t has no more
            // than four hex digits here; 0x00E4 prints as \x00e4.
            wchar_t hex[12];
            swprintf(hex, 12, L"\\x%04x", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

TEST(NaturalOrderReference, EveryAsciiCharacterIsClassifiedAsTheRuntimeDoes) {
    for (wchar_t c = 0; c < 128; ++c) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_EQ(reference::SkipsAsPunctuation(c), natural_compare::SkipsAsPunctuation(c));
        // The character is tried alone and after a digit, where it either extends the run or ends
        // it. For c equal to 0 these become the empty string and "5".
        const wchar_t one[2] = {c, 0}, digit[3] = {L'5', c, 0};
        EXPECT_EQ(reference::NaturalCompare(one, L"m"), NaturalCompare(one, L"m"));
        EXPECT_EQ(reference::CompareRight(digit, L"55"), natural_compare::CompareRight(digit, L"55"));
        EXPECT_EQ(reference::CompareLeft(digit, L"50"), natural_compare::CompareLeft(digit, L"50"));
    }
}

TEST(NaturalOrderReference, EdgeCasesAnswerAsBefore) {
    // The 258 x's leave room for exactly one more character that counts, while 300 digits overrun
    // the limit on their own.
    const std::wstring x258(258, L'x'), digits300(300, L'7');
    // Some literals are split after a hex escape because a following letter such as the e of
    // "elvin" would otherwise be read as another hex digit.
    const std::wstring cases[][2] = {
        // Digits of other scripts: Arabic-Indic, Devanagari, full-width, superscript, and a
        // mathematical digit outside the BMP (a surrogate pair).
        {L"ep \x0661\x0660", L"ep \x0669"},
        {L"ep \x0967\x0966", L"ep 10"},
        {L"\xFF11\xFF10", L"\xFF19"},
        {L"x\x00B2", L"x2"},
        {L"x\xD835\xDFCF", L"x1"},
        {L"a\xD83D\xDE00" L"b", L"a\xD83D\xDE01" L"a"},
        // Letters whose lower case is ASCII, and cased letters outside ASCII.
        {L"\x212A" L"elvin", L"kelvin"},
        {L"\x0130stanbul", L"istanbul"},
        {L"\x00C4rger", L"\x00E4rger"},
        {L"\x03A3\x03C3", L"\x03C3\x03A3"},
        // Long runs of digits, left- and right-aligned, and runs cut by the length limit.
        {digits300, digits300 + L"1"},
        {L"v" + std::wstring(200, L'0') + L"1", L"v" + std::wstring(200, L'0') + L"2"},
        {std::wstring(250, L'9') + L"123456789", std::wstring(250, L'9') + L"12345678"},
        {L"n 0012", L"n 012"},
        {L"n 120", L"n 0120"},
        // The length limit: characters 259 and on never count.
        {x258 + L"a", x258 + L"b"},
        {x258 + L"ab", x258 + L"ac"},
        {x258 + L"-a", x258 + L"a"},
        {x258 + L"1", x258 + L"12"},
        {std::wstring(257, L'x') + L"19", std::wstring(257, L'x') + L"123"},
        // Punctuation and blanks, and the ends of strings.
        {L"abc", L"abc  "},
        {L"a.b-c", L"abc"},
        {L"", L"..."},
        {L"12", L"12."},
        {L"1.05", L"1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << Printable(c[0]) << " vs " << Printable(c[1]));
        EXPECT_EQ(reference::NaturalCompare(c[0].c_str(), c[1].c_str()), NaturalCompare(c[0].c_str(), c[1].c_str()));
        // The swapped order is checked too, since an error may affect only one argument.
        EXPECT_EQ(reference::NaturalCompare(c[1].c_str(), c[0].c_str()), NaturalCompare(c[1].c_str(), c[0].c_str()));
    }
    EXPECT_EQ(reference::NaturalCompare(nullptr, L"a"), NaturalCompare(nullptr, L"a"));
    EXPECT_EQ(0, NaturalCompare(nullptr, nullptr));
}

// Random names from characters that exercise every branch, and pairs that share long
// prefixes (a name and a slightly changed copy of it), so the walks go deep.
class NameMaker {
public:
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing pair
    // turns up again on the next run.
    explicit NameMaker(unsigned seed) : m_random(seed) {}

    std::wstring Name() {
        // One name in four aims at 250 to 269 characters, on both sides of the 259 limit, and the
        // rest at 0 to 23. A digit run added last can overshoot the target.
        const size_t length = Pick(4) == 0 ? 250 + Pick(20) : Pick(24);
        std::wstring s;
        while (s.size() < length) AppendPiece(&s);
        return s;
    }
    std::wstring Changed(std::wstring s) {
        const size_t edits = 1 + Pick(3);
        for (size_t i = 0; i < edits; ++i) {
            // Recomputed on each pass because an earlier edit may have changed the length, even to
            // zero. Position 0 is still valid for inserting into an empty string, while the other
            // edits check for emptiness.
            const size_t at = s.empty() ? 0 : Pick(static_cast<unsigned>(s.size()));
            switch (Pick(4)) {
            case 0: if (!s.empty()) s[at] = Char(); break;
            case 1: s.insert(at, 1, Char()); break;
            case 2: if (!s.empty()) s.erase(at, 1); break;
            // Changes only the case of a character, so many of these pairs should still compare
            // equal.
            default: if (!s.empty()) s[at] = static_cast<wchar_t>(iswupper(s[at]) ? towlower(s[at]) : towupper(s[at]));
            }
        }
        return s;
    }

private:
    // n must not be zero.
    unsigned Pick(unsigned n) { return static_cast<unsigned>(m_random() % n); }
    void AppendPiece(std::wstring* s) {
        if (Pick(5) == 0) {  // a run of digits, sometimes with leading zeros, sometimes long
            const size_t n = Pick(8) == 0 ? 20 + Pick(60) : 1 + Pick(4);
            if (Pick(3) == 0) s->push_back(L'0');
            for (size_t i = 0; i < n; ++i) s->push_back(static_cast<wchar_t>(L'0' + Pick(10)));
        } else {
            s->push_back(Char());
        }
    }
    wchar_t Char() {
        // Surrogate halves are listed singly, so names can also contain unpaired ones.
        static const wchar_t kOthers[] = {
            0x00C4, 0x00E4, 0x00B2, 0x00B9, 0x00DF, 0x0130, 0x0131, 0x03A3, 0x03C3, 0x0416, 0x0436, 0x0661,
            0x0669, 0x0966, 0x096F, 0x212A, 0x2160, 0x3002, 0x4E00, 0x7B2C, 0x96C6, 0x9AD8, 0xFF10, 0xFF19,
            0xFF21, 0xFF41, 0xD835, 0xDFCE, 0xD83D, 0xDE00, 0x00A0, 0x2028};
        switch (Pick(6)) {
        // Starts at 1 because a zero would end the name early once it is passed as a C string.
        case 0: return static_cast<wchar_t>(1 + Pick(127));  // any ASCII character
        case 1: return static_cast<wchar_t>(L'0' + Pick(10));
        case 2: return static_cast<wchar_t>(L'A' + Pick(26));
        case 3: return static_cast<wchar_t>(L'a' + Pick(26));
        case 4: return kOthers[Pick(sizeof(kOthers) / sizeof(kOthers[0]))];
        default: return static_cast<wchar_t>(0x80 + Pick(0xFF7F - 0x80));  // anywhere else in the BMP
        }
    }
    std::mt19937 m_random;
};

TEST(NaturalOrderReference, RandomNamesAnswerAsBefore) {
    NameMaker maker(20240611);
    int differences = 0;
    // Stops after ten differences so that a broken comparison does not flood the log.
    for (int i = 0; i < 100000 && differences < 10; ++i) {
        const std::wstring a = maker.Name();
        // One pair in three is unrelated and usually decided early; the others share most of their
        // text.
        const std::wstring b = i % 3 == 0 ? maker.Name() : maker.Changed(a);
        const int want = reference::NaturalCompare(a.c_str(), b.c_str());
        const int got = NaturalCompare(a.c_str(), b.c_str());
        if (want != got) {
            ++differences;
            ADD_FAILURE() << Printable(a) << " vs " << Printable(b) << ": " << got << ", before " << want;
        }
    }
    EXPECT_EQ(0, differences);
}

}  // namespace
