#pragma once
// Reading skin XML. Skin files come from outside the program, so everything read from them
// is checked: documents nested deeper than the render tree goes are refused before TinyXML
// sees them (its parser and destructor recurse once per level), numbers are range-checked,
// and values are converted from UTF-8 once, here. Names and keywords compare without case.
#include <windows.h>
#include <string>

#include "tinyxml.h"

// Elements inside one another that a skin document may have.
constexpr int kMaxSkinNesting = 100;
// The largest position, size or margin (pixels, either sign) a skin may give.
constexpr int kMaxSkinCoordinate = 100000;
// Nodes one skin document may give a render tree; the elements past them are refused. The
// largest window of the default skin has about fifty.
constexpr int kMaxSkinElements = 4096;

// Parses UTF-8 text (null-terminated) into doc; false and a log line naming source when it
// is nested too deeply or does not parse.
bool SkinXmlParse(TiXmlDocument& doc, const char* text, const wchar_t* source) noexcept;
// The same for a file, read with TinyXML's own encoding detection.
bool SkinXmlLoadFile(TiXmlDocument& doc, const wchar_t* path) noexcept;
// Whether the elements of text nest more than limit deep; counts conservatively, so a
// document it passes never nests deeper when TinyXML reads it.
bool SkinXmlDeeperThan(const char* text, size_t length, int limit) noexcept;

// The element's name is word, whatever the case.
bool SkinElementIs(const TiXmlElement* element, const char* word) noexcept;
// The attribute's value is word, whatever the case; false when the attribute is missing.
bool SkinAttributeIs(const TiXmlElement* element, const char* name, const char* word) noexcept;
// The attribute as wide text; false (and out untouched) when it is missing.
bool SkinAttributeText(const TiXmlElement* element, const char* name, std::wstring* out);
std::wstring SkinText(const char* utf8);
// The attribute's leading integer (as TinyXML's QueryIntAttribute reads it); fallback when it
// is missing, not a number or beyond kMaxSkinCoordinate (that last one is logged).
int SkinAttributeInt(const TiXmlElement* element, const char* name, int fallback) noexcept;
// A colour string (ParseColor) as 0xAABBGGRR; false and out untouched when the attribute is
// missing or does not parse.
bool SkinAttributeColor(const TiXmlElement* element, const char* name, DWORD* out) noexcept;
