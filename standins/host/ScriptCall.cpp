/*
 * Reads a script text that consists of one call on window and turns it into a function name and a
 * list of argument values. ParseScriptCall clears the result and hands it to a recursive-descent
 * parser, whose methods share one read position and move it forward through the text. Value picks
 * the reader by the first character, and Object calls Value again, so objects can nest. A failure
 * at any depth ends the whole parse with false, and the result may then be partly filled.
 */
#include "standins/host/ScriptCall.h"

#include <cwchar>
#include <cwctype>

namespace host_standins {
namespace {

// A parser serves one text and one Call. Methods do not rewind on failure, which is sound only
// because their callers give up as well.
class Parser {
public:
    explicit Parser(const std::wstring& text) : m_text(text) {}

    // Accepts "window.go(1, 'a');" as function "go" with a number and a string. Blanks may stand
    // between the parts and the semicolon is optional, but other text after it fails, so
    // "window.a();window.b()" is refused.
    bool Call(ScriptCall* call) {
        if (!Word(L"window") || !Take(L'.')) return false;
        if (!Identifier(&call->function) || !Take(L'(')) return false;
        Blanks();
        // An empty argument list is settled here, because after a comma a value must follow: "f()"
        // passes and "f(1,)" fails.
        if (!Peek(L')')) {
            do {
                ScriptValue value;
                if (!Value(&value)) return false;
                call->args.push_back(std::move(value));
            } while (Take(L','));
        }
        if (!Take(L')')) return false;
        Take(L';');
        Blanks();
        return m_pos == m_text.size();
    }

private:
    void Blanks() {
        while (m_pos < m_text.size() && iswspace(m_text[m_pos])) ++m_pos;
    }
    // Skips blanks even when the character does not match, so the position may move on a false
    // answer.
    bool Peek(wchar_t c) {
        Blanks();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }
    bool Take(wchar_t c) {
        if (!Peek(c)) return false;
        ++m_pos;
        return true;
    }
    bool Word(const wchar_t* word) {
        Blanks();
        const size_t n = wcslen(word);
        // The comparison stops at the end of the text, so a shorter remainder just fails to match.
        // A longer word such as "windows" passes here and fails at the dot the caller expects
        // next.
        if (m_text.compare(m_pos, n, word) != 0) return false;
        m_pos += n;
        return true;
    }
    bool Identifier(std::wstring* out) {
        Blanks();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && (iswalnum(m_text[m_pos]) || m_text[m_pos] == L'_' || m_text[m_pos] == L'$')) {
            ++m_pos;
        }
        // Refuses an empty name and one that starts with a digit, such as "9a".
        if (m_pos == start || iswdigit(m_text[start])) return false;
        *out = m_text.substr(start, m_pos - start);
        return true;
    }
    bool Value(ScriptValue* out) {
        Blanks();
        if (m_pos >= m_text.size()) return false;
        const wchar_t c = m_text[m_pos];
        if (c == L'\'' || c == L'"') {
            out->kind = ScriptValue::Kind::String;
            return String(&out->text);
        }
        if (c == L'{') {
            out->kind = ScriptValue::Kind::Object;
            return Object(&out->members);
        }
        // Whatever opens with neither a quote nor a brace must be a number, so true, null and
        // arrays are refused.
        out->kind = ScriptValue::Kind::Number;
        return Number(&out->number);
    }
    // The script engine's line terminators: none may stand raw inside a string literal.
    static bool IsLineTerminator(wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029; }

    // Reads exactly the given number of digits and moves the position only on success. For "41"
    // the value goes from 4 to 4 * 16 + 1 = 65, the letter A.
    bool Hex(size_t digits, wchar_t* out) {
        if (m_pos + digits > m_text.size()) return false;
        unsigned value = 0;
        for (size_t i = 0; i < digits; ++i) {
            const wchar_t c = m_text[m_pos + i];
            unsigned digit;
            if (c >= L'0' && c <= L'9') digit = static_cast<unsigned>(c - L'0');
            else if (c >= L'a' && c <= L'f') digit = static_cast<unsigned>(c - L'a' + 10);
            else if (c >= L'A' && c <= L'F') digit = static_cast<unsigned>(c - L'A' + 10);
            else return false;  // only ASCII hex digits, as in the engine
            value = value * 16 + digit;
        }
        m_pos += digits;
        *out = static_cast<wchar_t>(value);
        return true;
    }

    // The position must be at the opening quote, whose kind decides what closes the string; the
    // other kind is ordinary text inside. Running out of text before the closing quote fails.
    bool String(std::wstring* out) {
        const wchar_t quote = m_text[m_pos++];
        while (m_pos < m_text.size()) {
            wchar_t c = m_text[m_pos++];
            if (c == quote) return true;
            if (IsLineTerminator(c)) return false;  // the engine's "unterminated string constant"
            if (c != L'\\') {
                *out += c;
                continue;
            }
            // A backslash as the last character has nothing to escape.
            if (m_pos >= m_text.size()) return false;
            c = m_text[m_pos++];
            if (IsLineTerminator(c)) {
                // A line continuation: the escaped line break is not part of the text.
                if (c == L'\r' && m_pos < m_text.size() && m_text[m_pos] == L'\n') ++m_pos;
                continue;
            }
            switch (c) {
            case L'n': *out += L'\n'; break;
            case L'r': *out += L'\r'; break;
            case L't': *out += L'\t'; break;
            case L'b': *out += L'\b'; break;
            case L'f': *out += L'\f'; break;
            case L'v': *out += L'\v'; break;
            case L'x':
            case L'u': {
                wchar_t code = 0;
                if (!Hex(c == L'x' ? 2 : 4, &code)) return false;
                *out += code;
                break;
            }
            default: *out += c; break;  // \\, \', \" and any other escaped character
            }
        }
        return false;
    }
    bool Number(double* out) {
        const wchar_t* start = m_text.c_str() + m_pos;
        wchar_t* end = nullptr;
        *out = wcstod(start, &end);
        // wcstod leaves end at start when it finds no number. Otherwise end marks the first
        // character after it, so "12)" moves the position by 2, to the bracket.
        if (end == start) return false;
        m_pos += static_cast<size_t>(end - start);
        return true;
    }
    // The position must be at the opening brace. Names may be quoted or bare, and members keep
    // their order in the text, repeated names included.
    bool Object(std::vector<std::pair<std::wstring, ScriptValue>>* members) {
        ++m_pos;  // '{'
        if (Take(L'}')) return true;
        do {
            std::wstring name;
            Blanks();
            if (m_pos < m_text.size() && (m_text[m_pos] == L'\'' || m_text[m_pos] == L'"')) {
                if (!String(&name)) return false;
            } else if (!Identifier(&name)) {
                return false;
            }
            if (!Take(L':')) return false;
            ScriptValue value;
            if (!Value(&value)) return false;
            members->emplace_back(std::move(name), std::move(value));
        } while (Take(L','));
        return Take(L'}');
    }

    const std::wstring& m_text;  // the script, borrowed
    size_t m_pos = 0;            // next character to read
};

}  // namespace

// The first member of that name is returned. The pointer leads into members, so it is valid only
// while that vector is unchanged.
const ScriptValue* ScriptValue::Member(const std::wstring& name) const {
    for (const auto& member : members) {
        if (member.first == name) return &member.second;
    }
    return nullptr;
}

bool ParseScriptCall(const std::wstring& script, ScriptCall* call) {
    if (!call) return false;
    *call = ScriptCall();
    Parser parser(script);
    return parser.Call(call);
}

}  // namespace host_standins
