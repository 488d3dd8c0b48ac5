#pragma once
// The cloud service's status texts as the observer topics carry them (JSON, read from UTF-8):
// the upload status of one task and the result of an import step.
#include <string>

// The upload-status text: an object whose "result" is an array, of which only the first
// element is read: "path" (the task's id text), "taskStatus" and "status" (integers). Members
// of another type count as missing. The status: 8 when "status" is 100 or more; else by
// "taskStatus": -1 (also when it is missing) gives -1, 0 gives 4, 1, 2 or 5 give 3, 3 or 4
// give 5, and any other value leaves *status as the caller set it. False, with a log line,
// for text that is no such object, a "result" that is no array or is empty, or a first element
// that is no object; *idText and *status are then untouched.
bool ParseTaskStatus(const wchar_t* json, std::wstring* idText, long* status) noexcept;

// The import-status text: an object with "errorCode" (integer) and "task" (string); a member
// that is missing or of another type leaves its output untouched. False, with a log line, for
// text that is not a JSON object.
bool ParseImportStatus(const wchar_t* json, long* errorCode, std::wstring* task) noexcept;
