// Moving a finished task's file: to a new name, to itself under another case, onto an
// existing file, and with the source or the destination held by another program.
#include <gtest/gtest.h>

#include "downloadui/TaskFileMove.h"
#include "platform/UniqueHandle.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

std::string Bytes(const std::wstring& path) {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, &bytes)) << "no file";
    return bytes;
}

TEST(TaskFileMove, ToANewNameMovesTheBytes) {
    TempDir dir;
    const std::wstring from = dir.File(L"a.mp4"), to = dir.File(L"b.MP4");
    ASSERT_TRUE(WriteFileBytes(from, "programme"));
    EXPECT_EQ(TaskFileMoveResult::Moved, MoveTaskFile(from, to));
    EXPECT_FALSE(FileExists(from));
    EXPECT_EQ("programme", Bytes(to));
}

TEST(TaskFileMove, OntoItselfKeepsTheFile) {
    TempDir dir;
    const std::wstring from = dir.File(L"Show.mp4");
    ASSERT_TRUE(WriteFileBytes(from, "programme"));
    EXPECT_EQ(TaskFileMoveResult::SameFile, MoveTaskFile(from, from));
    EXPECT_EQ("programme", Bytes(from));
    // The same file in another case: renamed in place, never copied onto itself.
    const std::wstring upper = dir.File(L"SHOW.MP4");
    const TaskFileMoveResult result = MoveTaskFile(from, upper);
    EXPECT_EQ(TaskFileMoveResult::Moved, result);
    EXPECT_EQ("programme", Bytes(upper)) << "the file is lost";
    // Another spelling of the same path (a ".." step): the same file, nothing copied.
    const std::wstring detour = dir.path() + L"\\sub\\..\\SHOW.MP4";
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"sub").c_str(), nullptr));
    EXPECT_EQ(TaskFileMoveResult::SameFile, MoveTaskFile(upper, detour));
    EXPECT_EQ("programme", Bytes(upper));
}

TEST(TaskFileMove, OntoAnExistingFileReplacesIt) {
    TempDir dir;
    const std::wstring from = dir.File(L"new.mp4"), to = dir.File(L"old.mp4");
    ASSERT_TRUE(WriteFileBytes(from, "new programme"));
    ASSERT_TRUE(WriteFileBytes(to, "old"));
    EXPECT_EQ(TaskFileMoveResult::Moved, MoveTaskFile(from, to));
    EXPECT_EQ("new programme", Bytes(to));
    EXPECT_FALSE(FileExists(from));
}

TEST(TaskFileMove, HeldFilesChangeNothing) {
    TempDir dir;
    const std::wstring from = dir.File(L"a.mp4"), to = dir.File(L"b.mp4"), locked = dir.File(L"locked.mp4");
    ASSERT_TRUE(WriteFileBytes(from, "programme"));
    ASSERT_TRUE(WriteFileBytes(locked, "someone else's"));
    {
        // Another program holds the destination without sharing: the copy fails, silently.
        platform::UniqueFile hold(CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(hold);
        EXPECT_EQ(TaskFileMoveResult::CopyFailed, MoveTaskFile(from, locked));
        EXPECT_EQ("programme", Bytes(from));
    }
    {
        // The source is in use (readable, not deletable): the copy is taken back.
        platform::UniqueFile hold(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(hold);
        EXPECT_EQ(TaskFileMoveResult::SourceInUse, MoveTaskFile(from, to));
        EXPECT_FALSE(FileExists(to));
    }
    EXPECT_EQ("programme", Bytes(from));
    EXPECT_TRUE(IsSameFile(from.c_str(), from.c_str()));
    EXPECT_FALSE(IsSameFile(from.c_str(), locked.c_str()));
    EXPECT_FALSE(IsSameFile(from.c_str(), to.c_str())) << "a missing file is no file";
}

}  // namespace
