// INI text parser, natural ordering, name sort keys and pinyin conversion.
#include <windows.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/Convert.h"
#include "module/IniParser.h"
#include "module/NaturalCompare.h"
#include "module/PinyinTables.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"

namespace {

// ---- INI text ----

struct IniDoc {
    // The length comes from the std::string and not from a terminator, so UTF-16 bytes with zeros
    // in them reach the parser whole. When the parser refuses the text, doc is null, and the tests
    // look at it before they read through it.
    explicit IniDoc(const std::string& bytes, int encoding = kIniDetectEncoding)
        : doc(ParseIniText(bytes.data(), bytes.data() + bytes.size(), encoding)) {}
    // Also runs with a null doc, as for the refused big-endian text below, so FreeIniDocument has
    // to accept null.
    ~IniDoc() { FreeIniDocument(doc); }
    // The struct owns the document; a copy would free the same one a second time.
    IniDoc(const IniDoc&) = delete;
    IniDoc& operator=(const IniDoc&) = delete;
    // Turns a null answer into a marker text, so a missing key can be told from a key with an
    // empty value: "Empty=" gives L"", while an unknown name gives "<missing>".
    std::wstring Get(const wchar_t* section, const wchar_t* key) const {
        const wchar_t* v = FindIniValue(doc, section, key);
        return v ? v : L"<missing>";
    }
    IniDocument* doc;
};

// Mixes \r\n and \n line ends and leaves the last line without one, so "Height=480" is found only
// if the end of the text also ends a line. The third section repeats the first one's name in lower
// case, with a section of a longer name between them.
const char kSkinIni[] =
    "Width=1\n"                       // above the first section: dropped
    "[ BatDownload ]\r\n"
    "  WidthMax  =  640  \r\n"
    "Width = 320\r\n"
    "Title=a=b=c\r\n"
    "Empty=\r\n"
    ";Comment=1\r\n"
    "no equals sign\r\n"
    "[BatDownloadEx]\n"
    "Height=99\n"
    "[batdownload]\n"
    "Height=480";

TEST(IniText, LinesGiveTrimmedKeysAndValues) {
    // The same table is run twice, the second time behind a UTF-8 byte-order mark. No encoding is
    // passed, so this goes through detection both times.
    for (const char* prefix : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(*prefix ? "with byte-order mark" : "without byte-order mark");
        IniDoc ini(std::string(prefix) + kSkinIni);
        ASSERT_NE(nullptr, ini.doc);
        struct Case { const wchar_t* section; const wchar_t* key; const wchar_t* value; };
        const Case cases[] = {
            {L"BatDownload", L"WidthMax", L"640"},
            {L"BatDownload", L"Width", L"320"},       // not the longer WidthMax standing earlier
            {L"batdownload", L"WIDTH", L"320"},       // case does not matter
            {L"BatDownload", L"Wid", L"<missing>"},   // a prefix of a name is not the name
            {L"BatDownload", L"Title", L"a=b=c"},
            {L"BatDownload", L"Empty", L""},
            {L"BatDownload", L";Comment", L"<missing>"},
            {L"BatDownload", L"no equals sign", L"<missing>"},
            {L"BatDownload", L"Height", L"480"},      // from the later section of the same name
            {L"BatDownloadEx", L"Height", L"99"},
            {L"BatDown", L"Height", L"<missing>"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "[" << c.section << "] " << c.key);
            // Get returns a std::wstring, so this compares the text and not two pointers.
            EXPECT_EQ(c.value, ini.Get(c.section, c.key));
        }
        // The repeated name is not merged into the first section: BatDownload, BatDownloadEx and
        // batdownload stay three nodes in one list, and a lookup has to try both that match.
        EXPECT_EQ(nullptr, ini.doc->firstSection->next->next->next);  // three sections, in order
        EXPECT_STREQ(L"BatDownload", ini.doc->firstSection->name);
    }
}

TEST(IniText, KeysBeforeTheFirstSectionAreDropped) {
    IniDoc ini("Width=1\nHeight=2\n[S]\nDepth=3\n");
    ASSERT_NE(nullptr, ini.doc);
    ASSERT_NE(nullptr, ini.doc->firstSection);
    EXPECT_EQ(L"<missing>", ini.Get(L"S", L"Width"));
    ASSERT_NE(nullptr, ini.doc->firstSection->firstKey);
    EXPECT_STREQ(L"Depth", ini.doc->firstSection->firstKey->name);
    // Depth is the sole key of [S]; neither of the two early lines was moved into the section that
    // follows them.
    EXPECT_EQ(nullptr, ini.doc->firstSection->firstKey->next);
}

TEST(IniText, EncodingsAndRefusedText) {
    const std::wstring wide = L"[S]\r\nKey=值\r\n";
    // Takes the memory of the wide string as UTF-16LE bytes, which holds because wchar_t is two
    // bytes and little-endian on Windows: the 12 characters here become 24 bytes.
    std::string utf16le(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    IniDoc bom(std::string("\xFF\xFE", 2) + utf16le);
    EXPECT_EQ(L"值", bom.Get(L"S", L"Key"));
    // The same bytes without a mark, so the encoding is named by the caller instead of being
    // detected.
    IniDoc inPlace(utf16le, kIniUtf16Le);
    EXPECT_EQ(L"值", inPlace.Get(L"S", L"Key"));
    IniDoc utf8("[S]\nKey=\xE5\x80\xBC\n", kIniUtf8);
    EXPECT_EQ(L"值", utf8.Get(L"S", L"Key"));

    // The explicit 8 is needed because the bytes contain zeros; built from the bare literal, the
    // string would end after the two bytes of the mark. A big-endian mark makes the parser return
    // no document at all.
    IniDoc bigEndian(std::string("\xFE\xFF\0[\0S\0]", 8));
    EXPECT_EQ(nullptr, bigEndian.doc);
    EXPECT_EQ(nullptr, ParseIniText(nullptr, kSkinIni, 0));
    EXPECT_EQ(nullptr, ParseIniText(kSkinIni, nullptr, 0));
    // Empty text is not refused. It gives a document with no sections, unlike a null start or end
    // pointer, which gives null.
    IniDoc empty("");
    ASSERT_NE(nullptr, empty.doc);
    EXPECT_EQ(nullptr, empty.doc->firstSection);
}

TEST(IniText, GetIniStringCutsAndTerminatesWithinTheCount) {
    IniDoc ini("[S]\nLong=abcdef\n");
    // count is the buffer size in characters with the terminator included, while copied leaves the
    // terminator out. With count 4, "abcdef" becomes "abc" and 3 is returned; with count 7 it just
    // fits. The fallback is cut by the same rule.
    struct Case { const wchar_t* key; const wchar_t* fallback; int count; const wchar_t* text; int copied; };
    const Case cases[] = {
        {L"Long", nullptr, 16, L"abcdef", 6},
        {L"Long", nullptr, 7, L"abcdef", 6},
        {L"Long", nullptr, 4, L"abc", 3},
        {L"Long", nullptr, 1, L"", 0},
        {L"Missing", L"fallback", 16, L"fallback", 8},
        {L"Missing", L"fallback", 5, L"fall", 4},
        {L"Missing", nullptr, 16, L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " count " << c.count);
        wchar_t buffer[16];
        // Fills the buffer with a visible character, so that a write beyond the count, or a
        // missing terminator, shows up.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        EXPECT_EQ(c.copied, GetIniString(ini.doc, L"S", c.key, c.fallback, buffer, c.count));
        EXPECT_STREQ(c.text, buffer);
        // With a count of 16 the next element would lie outside the buffer, so it is looked at
        // only for smaller counts.
        if (c.count < 16) {
            EXPECT_EQ(L'#', buffer[c.count]);  // nothing written past the count
        }
    }
    // With a count of 0 there is no room even for a terminator, and with a null document not even
    // the fallback is copied. Both return 0 and leave the buffer as it was.
    wchar_t untouched[4] = {L'#', L'#', L'#', L'\0'};
    EXPECT_EQ(0, GetIniString(ini.doc, L"S", L"Long", nullptr, untouched, 0));
    EXPECT_EQ(0, GetIniString(nullptr, L"S", L"Long", L"x", untouched, 4));
    EXPECT_STREQ(L"###", untouched);
}

// The answer of a walk through the document in text order, as lookups were made before
// they were indexed: the first section of that name holding the key, its first such key.
const wchar_t* WalkForValue(const IniDocument* document, const wchar_t* section, const wchar_t* key) {
    for (const IniSection* s = document->firstSection; s; s = s->next) {
        // Goes on to the next section instead of stopping at the first of that name, because a
        // later one may hold a key that the first lacks.
        if (_wcsicmp(s->name, section) != 0) continue;
        for (const IniKey* k = s->firstKey; k; k = k->next) {
            if (_wcsicmp(k->name, key) == 0) return k->value;
        }
    }
    return nullptr;
}

TEST(IniText, IndexedLookupsAnswerAsAWalkInTextOrder) {
    // Few distinct names in many letter cases, so sections and keys repeat: later sections
    // of one name, a key that only a later one has, keys repeated inside a section.
    const wchar_t* const kNames[] = {L"Width", L"WIDTH", L"width", L"Wid", L"Height", L"A", L"a", L"\x00C4", L"\x00E4",
                                     L"\x4E2D\x6587", L"K\x212A", L"x y"};
    // The fixed seed gives the same texts in each run, so a failing round can be repeated.
    std::mt19937 random(99);
    auto name = [&] { return std::wstring(kNames[random() % (sizeof(kNames) / sizeof(kNames[0]))]); };
    for (int round = 0; round < 20; ++round) {
        std::wstring text;
        for (int s = 0; s < 30; ++s) {
            text += L"[" + name() + L"]\r\n";
            // Draws 0 to 5 keys, so some sections stay empty. The value is unique within a round
            // and tells where the line came from: round 2, section 3, k 4 gives 2034.
            for (int k = random() % 6; k > 0; --k) text += name() + L"=" + std::to_wstring(round * 1000 + s * 10 + k) + L"\n";
        }
        IniDoc ini(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2), kIniUtf16Le);
        ASSERT_NE(nullptr, ini.doc);
        // Without an index the comparison below would not exercise the indexed path.
        ASSERT_NE(nullptr, ini.doc->index);
        for (const wchar_t* section : kNames) {
            for (const wchar_t* key : kNames) {
                SCOPED_TRACE(testing::Message() << "round " << round << " [" << section << "] " << key);
                const wchar_t* want = WalkForValue(ini.doc, section, key);
                const wchar_t* got = FindIniValue(ini.doc, section, key);
                // Compares pointers, not text: the lookup must return the value of the very same
                // key line as the walk, or null where the walk finds none. All 144 pairs of names
                // are asked in each round.
                EXPECT_EQ(want, got) << (want ? want : L"(none)") << " / " << (got ? got : L"(none)");
            }
        }
    }
}

TEST(IniText, LinesAddedAfterParsingAreFound) {
    IniDoc ini("[S]\nOld=1\n");
    const std::wstring lines[] = {L"New = 2", L"old=3", L"[s]", L"Late=4", L"NEW=5"};
    // Each line is passed without its line end. "[s]" opens a new section, so the two lines after
    // it land there and not in the first [S].
    for (const std::wstring& line : lines) ASSERT_TRUE(ParseIniLine(ini.doc, line.data(), line.data() + line.size()));
    // "old=3" was added to the same section but stands later, so it does not replace the value 1.
    // In the same way "NEW=5" in the later section loses to "New = 2".
    EXPECT_EQ(L"1", ini.Get(L"S", L"Old"));   // the first of the names in text order
    EXPECT_EQ(L"2", ini.Get(L"S", L"new"));
    EXPECT_EQ(L"4", ini.Get(L"S", L"late"));  // only the later section of that name has it
}

// ---- natural ordering ----

TEST(NaturalOrder, ComparesTitlesAsAPersonWould) {
    // Both strings are 260 characters long and differ in the last one, just beyond the part that
    // is compared.
    const std::wstring longA = std::wstring(259, L'x') + L"a";
    const std::wstring longB = std::wstring(259, L'x') + L"b";
    struct Case { const wchar_t* a; const wchar_t* b; int expected; };
    // Digit runs compare as numbers, so 2 comes before 10 although the character '2' is greater
    // than '1'. A run with a leading zero compares digit by digit, so 1.05 comes before 1.5.
    // Letter case, spaces and punctuation do not count, and null stands for empty text.
    const Case cases[] = {
        {L"Ep 2", L"Ep 10", -1},
        {L"Ep 10", L"Ep 2", 1},
        {L"第2集", L"第10集", -1},
        {L"1.05", L"1.5", -1},
        {L"1.5", L"1.05", 1},
        {L"x007", L"x7", -1},
        {L"123", L"99", 1},
        {L"124", L"123", 1},
        {L"Abc.", L"abc", 0},
        {L"a-b (c)", L"abc", 0},
        {L"abc", L"abc  ", 0},
        {L"abc", L"abcd", -1},
        {L"B", L"a", 1},
        {L"", L"", 0},
        {nullptr, L"", 0},
        {nullptr, L"a", -1},
        {longA.c_str(), longB.c_str(), 0},  // only the first 259 characters count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : L"(null)") << " vs " << (c.b ? c.b : L"(null)"));
        // The result must be exactly -1, 0 or 1; the sign alone is not enough here.
        EXPECT_EQ(c.expected, NaturalCompare(c.a, c.b));
    }
}

TEST(NaturalOrder, SortsEpisodesByNumber) {
    std::vector<std::wstring> titles = {L"Ep 10", L"ep 1", L"Ep 2.5", L"Ep 2", L"Ep 100", L"Ep 9"};
    // std::sort needs a strict ordering, so the comparison is true for a negative result only. No
    // two of these titles compare equal, which leaves one possible outcome although std::sort is
    // not stable.
    std::sort(titles.begin(), titles.end(),
              [](const std::wstring& a, const std::wstring& b) { return NaturalCompare(a.c_str(), b.c_str()) < 0; });
    const std::vector<std::wstring> expected = {L"ep 1", L"Ep 2", L"Ep 2.5", L"Ep 9", L"Ep 10", L"Ep 100"};
    EXPECT_EQ(expected, titles);
}

TEST(NaturalOrder, DigitRunComparisons) {
    // CompareRight lets the longer digit run win, so 123 beats 99; for runs of equal length the
    // first differing digit decides, and a letter ends the run. CompareLeft goes digit by digit
    // from the left, so 05 is below 5, and 5 is below 50 because it ends first.
    EXPECT_EQ(1, natural_compare::CompareRight(L"123", L"99"));
    EXPECT_EQ(-1, natural_compare::CompareRight(L"123", L"124x"));
    EXPECT_EQ(0, natural_compare::CompareRight(L"12a", L"12b"));
    EXPECT_EQ(-1, natural_compare::CompareLeft(L"05", L"5"));
    EXPECT_EQ(-1, natural_compare::CompareLeft(L"5", L"50"));
    EXPECT_EQ(0, natural_compare::CompareLeft(L"50x", L"50"));
    EXPECT_TRUE(natural_compare::SkipsAsPunctuation(L'.'));
    // The terminator must not count as punctuation, or a loop that skips punctuation would run
    // beyond the end of the string.
    EXPECT_FALSE(natural_compare::SkipsAsPunctuation(L'\0'));
    EXPECT_FALSE(natural_compare::SkipsAsPunctuation(L'\x3002'));  // full-width stop counts
}

// ---- pinyin ----

std::wstring Code(unsigned char lead, unsigned char trail) {
    // Packs a two-byte code into one character with the lead byte in the low half: lead 0xD6 and
    // trail 0xD0 give 0xD0D6.
    return std::wstring(1, static_cast<wchar_t>(lead + 256 * trail));
}

TEST(Pinyin, KnownRowsOfTheCharacterTable) {
    struct Row { unsigned char lead, trail; const wchar_t* syllable; };
    const Row rows[] = {
        {0xB0, 0xA1, L"a"}, {0xB0, 0xA2, L"a"}, {0xD6, 0xD0, L"zhong"},
        {0xCE, 0xC4, L"wen"}, {0xC6, 0xB4, L"pin"}, {0xD2, 0xF4, L"yin"},
        {0xC2, 0xCC, L"lv"},  // u with diaeresis is written v
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(r.lead) << " " << int(r.trail));
        // The table has no rows or columns for bytes below the first lead and trail byte, so both
        // are subtracted before indexing. The entry is a number into the syllable list and is
        // checked against the list's size before use.
        const unsigned n = kPinyinCharTable[r.lead - kPinyinLeadFirst][r.trail - kPinyinTrailFirst];
        ASSERT_LT(n, kPinyinSyllableCount);
        EXPECT_STREQ(r.syllable, kPinyinSyllables[n]);
    }
    // Syllable 0 is the empty text, which makes a table entry of 0 mean "no reading".
    EXPECT_STREQ(L"", kPinyinSyllables[0]);
    EXPECT_EQ(0u, kPinyinCharTable[0xA1 - kPinyinLeadFirst][0xA3 - kPinyinTrailFirst]);  // "。" has no reading
}

HRESULT ConvertText(const wchar_t* text, BSTR* out) {
    CComObject<CConvert>* object = nullptr;
    HRESULT hr = CComObject<CConvert>::CreateInstance(&object);
    if (FAILED(hr)) return hr;
    // The smart pointer takes the first reference to the new object, so the object goes away when
    // this function returns. The caller has to free the text in out.
    CComPtr<IConvert> convert(object);
    CComBSTR in(text);
    // A null text is passed on as null, so that the tests can ask for null and for empty text
    // separately.
    return convert->Convert(text ? static_cast<BSTR>(in) : nullptr, kConvertCodePage, kConvertPinyinFlags, out);
}

TEST(Pinyin, ConvertsMixedText) {
    struct Case { const wchar_t* text; std::wstring expected; };
    // A character with a reading becomes its syllable followed by its packed code, so 啊 and 阿,
    // both read "a", still give different results. ASCII letters and digits stay, while the space,
    // the dot and the hyphen are dropped.
    const Case cases[] = {
        {L"Ab 1.2-x", L"Ab12x"},
        {L"中文", L"zhong" + Code(0xD6, 0xD0) + L"wen" + Code(0xCE, 0xC4)},
        {L"拼音 2", L"pin" + Code(0xC6, 0xB4) + L"yin" + Code(0xD2, 0xF4) + L"2"},
        {L"啊阿", L"a" + Code(0xB0, 0xA1) + L"a" + Code(0xB0, 0xA2)},
        {L"a\x0E01" L"b", L"ab"},          // outside code page 936: dropped
        {L"「中」", Code(0xA1, 0xB8) + L"zhong" + Code(0xD6, 0xD0) + Code(0xA1, 0xB9)},  // symbols keep their code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        BSTR out = nullptr;
        ASSERT_EQ(S_OK, ConvertText(c.text, &out));
        EXPECT_EQ(c.expected, std::wstring(out, SysStringLen(out)));
        SysFreeString(out);
    }
}

TEST(Pinyin, NothingToConvertAndBadArguments) {
    // A pointer value that cannot be a result, so the check for null proves that the call cleared
    // it on failure.
    BSTR out = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(E_FAIL, ConvertText(L" .,!?", &out));
    EXPECT_EQ(nullptr, out);
    out = reinterpret_cast<BSTR>(1);
    // Empty input is answered like a null argument, whereas input from which nothing is left gives
    // E_FAIL.
    EXPECT_EQ(E_POINTER, ConvertText(L"", &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, ConvertText(nullptr, &out));
    EXPECT_EQ(E_POINTER, ConvertText(L"abc", nullptr));
}

TEST(NameSortKey, GroupsByFirstCharacterThenReading) {
    struct Case { const wchar_t* name; std::wstring key; };
    // The first character of the key is a group: 0 for a digit, 1 for an upper-case letter, 2 for
    // a lower-case letter, 3 for the rest. The group is taken from the name as it stands, so "(b)"
    // falls into group 3 although its bracket is then dropped.
    const Case cases[] = {
        {L"10 Things", L"010Things"},
        {L"Apple", L"1Apple"},
        {L"apple", L"2apple"},
        {L"中文", L"3zhong" + Code(0xD6, 0xD0) + L"wen" + Code(0xCE, 0xC4)},
        {L"(b)", L"3b"},
    };
    std::vector<std::wstring> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        CComBSTR name(c.name);
        BSTR key = nullptr;
        ASSERT_TRUE(MakeNameSortKey(name, &key));
        EXPECT_EQ(c.key, std::wstring(key, SysStringLen(key)));
        keys.emplace_back(key, SysStringLen(key));
        SysFreeString(key);
    }
    // Leaves out the fifth key: "3b" sorts before "3zhong", so the whole list would not be in
    // order.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.begin() + 4));

    // On failure the output stays as it was, unlike Convert above, which sets it to null.
    BSTR untouched = reinterpret_cast<BSTR>(1);
    CComBSTR punctuation(L"...");
    EXPECT_FALSE(MakeNameSortKey(punctuation, &untouched));
    EXPECT_FALSE(MakeNameSortKey(nullptr, &untouched));
    EXPECT_EQ(reinterpret_cast<BSTR>(1), untouched);
    EXPECT_FALSE(MakeNameSortKey(punctuation, nullptr));
}

}  // namespace
