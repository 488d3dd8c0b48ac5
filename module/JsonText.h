#pragma once
// JSON texts the host hands over as wide strings (observer topic data, cloud service answers).
// The parser reads UTF-8, so the text is converted to UTF-8 and never through the ANSI code
// page, which would turn every character outside it into '?'.
#include <string>

#include <json/value.h>

// Parses text (null-terminated) into root. False, with a reason in error when one is given,
// for a null or empty text, text that is not valid UTF-16, and text that is not one JSON value
// with nothing after it; root is then null. Never throws.
bool JsonParseWide(const wchar_t* text, Json::Value* root, std::string* error = nullptr) noexcept;

// A JSON string value as wide text (its UTF-8 decoded); empty for any other kind of value.
std::wstring JsonWideString(const Json::Value& value);
