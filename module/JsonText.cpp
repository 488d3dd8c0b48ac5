/*
 * Bridges the host's UTF-16 text and the UTF-8 JSON parser. JsonParseWide converts, parses
 * strictly and turns each failure into false with a reason; JsonWideString takes single strings
 * back to UTF-16.
 */
#include "module/JsonText.h"

#include <windows.h>
#include <memory>

#include <json/reader.h>

namespace {

bool Utf16ToUtf8(const wchar_t* text, std::string* out) {
    const int length = static_cast<int>(wcslen(text));
    // The first call only measures. The flag makes an unpaired surrogate fail where it would
    // otherwise be replaced.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    out->resize(static_cast<size_t>(bytes));
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, &(*out)[0], bytes, nullptr, nullptr) ==
           bytes;
}

}  // namespace

bool JsonParseWide(const wchar_t* text, Json::Value* root, std::string* error) noexcept {
    if (!root) return false;
    std::string reason;
    bool ok = false;
    try {
        *root = Json::Value();
        std::string utf8;
        if (!text || !*text) {
            reason = "empty text";
        } else if (!Utf16ToUtf8(text, &utf8)) {
            reason = "text is not valid UTF-16";
        } else {
            Json::CharReaderBuilder builder;
            builder["collectComments"] = false;
            // Rejects trailing text, so "{} x" fails although its first value is complete.
            builder["failIfExtra"] = true;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            ok = reader->parse(utf8.data(), utf8.data() + utf8.size(), root, &reason);
            // A failed parse may have filled part of root; callers must not see it.
            if (!ok) *root = Json::Value();
        }
    } catch (const std::exception& e) {
        // Out of memory, or a limit of the parser (nesting depth).
        ok = false;
        reason = e.what();
        *root = Json::Value();
    }
    if (!ok && error) {
        // Copying the reason can itself run out of memory. The exception must not leave a noexcept
        // function, and false still reports the failure.
        try {
            *error = reason;
        } catch (...) {
        }
    }
    return ok;
}

std::wstring JsonWideString(const Json::Value& value) {
    if (!value.isString()) return std::wstring();
    const char* begin = nullptr;
    const char* end = nullptr;
    // Takes both ends of the string, so a zero character inside it does not cut it short.
    if (!value.getString(&begin, &end) || begin == end) return std::wstring();
    const int length = static_cast<int>(end - begin);
    const int chars = MultiByteToWideChar(CP_UTF8, 0, begin, length, nullptr, 0);
    if (chars <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, begin, length, &out[0], chars);
    return out;
}
