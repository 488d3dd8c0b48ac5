#pragma once
// The script calls the main window stand-in understands: "window.name(arguments);" where
// each argument is a string literal (single or double quotes, with escapes), a number or an
// object literal of such values. Anything else is a script error.
#include <string>
#include <utility>
#include <vector>

namespace host_standins {

struct ScriptValue {
    enum class Kind { String, Number, Object };
    Kind kind = Kind::String;
    std::wstring text;                                        // String: the unescaped text
    double number = 0;                                        // Number
    std::vector<std::pair<std::wstring, ScriptValue>> members;  // Object: in text order

    // The member's value, or null.
    const ScriptValue* Member(const std::wstring& name) const;
};

struct ScriptCall {
    std::wstring function;            // the name after "window."
    std::vector<ScriptValue> args;    // in call order
};

// Parses script; false (and *call unspecified) when it is not one call of that form.
bool ParseScriptCall(const std::wstring& script, ScriptCall* call);

}  // namespace host_standins
