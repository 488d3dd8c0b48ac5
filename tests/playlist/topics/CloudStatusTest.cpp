/*
 * Runs the two parsers of the cloud status messages over tables of JSON texts and compares their
 * return value and outputs. ParseTaskStatus turns the first element of "result" into an id and an
 * upload status; ParseImportStatus takes an error code and a task name from a flat object. Both
 * return false when the text doesn't have the expected shape and true when single fields are
 * missing or of the wrong type. The outputs are filled before each call, so the upload tests can
 * tell a value written from a value left alone.
 */
#include <string>

#include <gtest/gtest.h>

#include "playlist/PlayListCloudStatus.h"

namespace {

constexpr long kUnset = 77;  // what the caller put in before asking

// Task states 0, then 1, 2 and 5, then 3 and 4 become 4, 3 and 5. A missing state counts as -1,
// while an unknown number such as 9 leaves the caller's status as it was. A "status" of 100
// overrides the task state and gives 8; 99 doesn't. With several elements the first one decides.
TEST(CloudStatusText, UploadStatusByTaskAndServerState) {
    struct Case { const wchar_t* json; long status; const wchar_t* id; };
    const Case cases[] = {
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":0}]}", 4, L"a1"},
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":1}]}", 3, L"a1"},
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":2}]}", 3, L"a1"},
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":5}]}", 3, L"a1"},
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":3}]}", 5, L"a1"},
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":4}]}", 5, L"a1"},
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":-1}]}", -1, L"a1"},
        {L"{\"result\":[{\"path\":\"a1\"}]}", -1, L"a1"},                                 // no task status
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":9}]}", kUnset, L"a1"},            // unknown: left
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":0,\"status\":100}]}", 8, L"a1"},  // server state wins
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":0,\"status\":99}]}", 4, L"a1"},
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":\"0\"}]}", -1, L"a1"},            // wrong type: missing
        {L"{\"result\":[{\"path\":7,\"taskStatus\":0}]}", 4, L""},
        {L"{\"result\":[{\"path\":\"a1\",\"taskStatus\":0},{\"path\":\"b\",\"taskStatus\":3}]}", 4, L"a1"},
        // The id text of a task of the user's files: its characters as they were sent.
        {L"{\"result\":[{\"path\":\"\u89c6\u9891/\u00e9t\u00e9\",\"taskStatus\":1}]}", 3, L"\u89c6\u9891/\u00e9t\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.json);
        // A path that isn't a string must replace this with empty text, not keep it.
        std::wstring id = L"old";
        long status = kUnset;
        ASSERT_TRUE(ParseTaskStatus(c.json, &id, &status));
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(std::wstring(c.id), id);
    }
}

// The line between refusal and acceptance is the outer shape: an object with a non-empty "result"
// array whose first element is an object. Below that, missing fields are tolerated, as the test
// above shows.
TEST(CloudStatusText, UploadStatusOfTheWrongShapeIsRefusedAndChangesNothing) {
    const wchar_t* cases[] = {
        nullptr,
        L"",
        L"[1,2]",                           // not an object
        L"\"result\"",
        L"{\"result\":{\"path\":\"a1\"}}",  // "result" not an array
        L"{\"result\":\"x\"}",
        L"{\"result\":[]}",
        L"{\"result\":[3]}",                // first element not an object
        L"{\"other\":[{\"path\":\"a1\"}]}",
        L"{\"result\":[{\"path\":\"a1\"",   // cut
    };
    for (const wchar_t* json : cases) {
        SCOPED_TRACE(testing::Message() << (json ? json : L"(null)"));
        std::wstring id = L"old";
        long status = kUnset;
        EXPECT_FALSE(ParseTaskStatus(json, &id, &status));
        EXPECT_EQ(L"old", id);
        EXPECT_EQ(kUnset, status);
    }
}

TEST(CloudStatusText, ImportStatusGivesWhatItHolds) {
    struct Case { const wchar_t* json; bool ok; long errorCode; const wchar_t* task; };
    const Case cases[] = {
        {L"{\"errorCode\":0,\"task\":\"import\"}", true, 0, L"import"},
        {L"{\"errorCode\":12,\"task\":\"finddata\"}", true, 12, L"finddata"},
        {L"{\"task\":\"conpost\"}", true, -1, L"conpost"},
        {L"{\"errorCode\":\"5\",\"task\":3}", true, -1, L""},  // wrong types count as missing
        {L"{\"task\":\"\u5bfc\u5165\"}", true, -1, L"\u5bfc\u5165"},
        {L"[\"import\"]", false, -1, L""},
        {L"import", false, -1, L""},
        {nullptr, false, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.json ? c.json : L"(null)"));
        // These start values equal what the table expects for a missing field, so a result of -1
        // or L"" holds whether the parser writes it or leaves it.
        long errorCode = -1;
        std::wstring task;
        EXPECT_EQ(c.ok, ParseImportStatus(c.json, &errorCode, &task));
        EXPECT_EQ(c.errorCode, errorCode);
        EXPECT_EQ(std::wstring(c.task), task);
    }
}

}  // namespace
