#pragma once
// Orderings of names as a person expects them: numbers inside titles by value, and sort
// keys that group names by their first character and order Chinese names by reading.
#include <windows.h>
#include <oaidl.h>

// -1 when a sorts before b, 0 when they are equal for this ordering, 1 after. Case and
// ASCII punctuation do not count; only the first 259 characters of each string do. A null
// string counts as empty.
int NaturalCompare(const wchar_t* a, const wchar_t* b) noexcept;

// The steps of NaturalCompare; each takes positions inside terminated strings.
namespace natural_compare {

// Two digit runs aligned at their right ends: the longer number wins, else the first
// differing digit.
int CompareRight(const wchar_t* a, const wchar_t* b) noexcept;
// Two digit runs aligned at their left ends (fractional parts): the first differing digit.
int CompareLeft(const wchar_t* a, const wchar_t* b) noexcept;
// An ASCII character other than a digit, a letter or the terminator.
bool SkipsAsPunctuation(wchar_t c) noexcept;

}  // namespace natural_compare

// A key whose plain ordering puts names starting with a digit first ("0"), then those
// starting with A-Z ("1"), a-z ("2") and all others ("3"), followed by the pinyin text of
// the name. False when key is null or the name converts to nothing; key is then untouched.
bool MakeNameSortKey(BSTR name, BSTR* key);
