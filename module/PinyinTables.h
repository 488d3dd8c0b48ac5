#pragma once
// Pinyin lookup tables, generated at build time from the Unihan readings.

// Syllables in lower-case ASCII (u with diaeresis written v); entry 0 is empty: no reading.
extern const wchar_t* const kPinyinSyllables[];
extern const unsigned kPinyinSyllableCount;

constexpr unsigned char kPinyinLeadFirst = 0x81;   // GBK lead bytes 0x81..0xFE
constexpr unsigned char kPinyinTrailFirst = 0x40;  // GBK trail bytes 0x40..0xFE
constexpr unsigned kPinyinLeadCount = 0xFE - 0x81 + 1;
constexpr unsigned kPinyinTrailCount = 0xFE - 0x40 + 1;

// Syllable number of each GBK code, 0 when the character has no reading.
extern const unsigned short kPinyinCharTable[kPinyinLeadCount][kPinyinTrailCount];
