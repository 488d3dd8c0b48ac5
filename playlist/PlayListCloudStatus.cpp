/*
 * Turns the cloud service's JSON texts into plain values for the playlist. Both parsers check the
 * document's shape before they write an output, and log a text they refuse. Neither lets an
 * exception out: one thrown while parsing or copying ends as a logged false.
 */
#include "playlist/PlayListCloudStatus.h"

#include "module/HostLog.h"
#include "module/JsonText.h"

namespace {

// A const Json::Value answers a missing name with a null value and adds nothing, so the one isInt
// test covers both a missing member and one of another type.
long MemberInt(const Json::Value& object, const char* name, long fallback) {
    const Json::Value& value = object[name];
    return value.isInt() ? static_cast<long>(value.asInt()) : fallback;
}

}  // namespace

bool ParseTaskStatus(const wchar_t* json, std::wstring* idText, long* status) noexcept {
    if (!idText || !status) return false;
    try {
        Json::Value root;
        std::string error;
        const char* problem = nullptr;
        // The order of the tests matters: each relies on the one before. On a non-const value,
        // indexing an empty array would add an element, so emptiness is tested before [0u].
        if (!JsonParseWide(json, &root, &error)) problem = error.c_str();
        else if (!root.isObject()) problem = "not an object";
        else if (!root["result"].isArray()) problem = "\"result\" is not an array";
        else if (root["result"].empty()) problem = "\"result\" is empty";
        else if (!root["result"][0u].isObject()) problem = "the first result is not an object";
        if (problem) {
            VYRO_LOG(4, L"CPlayListWnd::ParseTaskStatus \u89e3\u6790json\u5931\u8d25: %hs", problem);
            return false;
        }
        const Json::Value& task = root["result"][0u];
        const long taskStatus = MemberInt(task, "taskStatus", -1);
        const long serverStatus = MemberInt(task, "status", -1);
        std::wstring id = JsonWideString(task["path"]);
        long result = *status;
        if (serverStatus >= 100) {
            result = 8;
        } else {
            switch (taskStatus) {
            case -1: result = -1; break;
            case 0: result = 4; break;
            case 1: case 2: case 5: result = 3; break;
            case 3: case 4: result = 5; break;
            default: break;
            }
        }
        // The id was built in a local because copying it may throw; swap cannot, so both outputs
        // change together or not at all.
        idText->swap(id);
        *status = result;
        return true;
    } catch (...) {
        VYRO_LOG(4, L"CPlayListWnd::ParseTaskStatus \u89e3\u6790json\u5931\u8d25: out of memory");
        return false;
    }
}

bool ParseImportStatus(const wchar_t* json, long* errorCode, std::wstring* task) noexcept {
    if (!errorCode || !task) return false;
    try {
        Json::Value root;
        std::string error;
        if (!JsonParseWide(json, &root, &error) || !root.isObject()) {
            // An empty error text is taken to mean that the text parsed but its root is no object.
            VYRO_LOG(4, L"CPlayListWnd::ParseImportStatus \u89e3\u6790json\u5931\u8d25: %hs",
                     error.empty() ? "not an object" : error.c_str());
            return false;
        }
        if (root["errorCode"].isInt()) *errorCode = root["errorCode"].asInt();
        if (root["task"].isString()) *task = JsonWideString(root["task"]);
        return true;
    } catch (...) {
        VYRO_LOG(4, L"CPlayListWnd::ParseImportStatus \u89e3\u6790json\u5931\u8d25: out of memory");
        return false;
    }
}
