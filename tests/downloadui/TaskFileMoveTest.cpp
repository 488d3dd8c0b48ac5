// Moving a finished task's file: to a new name, to itself under another case, onto an
// existing file, and with the source or the destination held by another program.
#include <algorithm>
#include <string>
#include <vector>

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

// The names in a folder, to see that a move that did not complete left nothing of its own.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    platform::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TaskFileMove, AMoveThatCannotCompleteLeavesTheDestinationAsItWas) {
    const struct {
        const char* why;
        bool destinationExists;
        bool holdSource;       // another program reads the source and does not let it be deleted
        bool holdDestination;  // another program holds the destination without sharing
        TaskFileMoveResult result;
    } cases[] = {
        {"the source in use, onto an existing file", true, true, false, TaskFileMoveResult::SourceInUse},
        {"the source in use, to a new name", false, true, false, TaskFileMoveResult::SourceInUse},
        {"the destination held", true, false, true, TaskFileMoveResult::CopyFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        const std::wstring from = dir.File(L"new.mp4"), to = dir.File(L"old.mp4");
        ASSERT_TRUE(WriteFileBytes(from, "new programme"));
        if (c.destinationExists) {
            ASSERT_TRUE(WriteFileBytes(to, "someone's old programme"));
        }
        const std::vector<std::wstring> before = FilesIn(dir.path());
        {
            platform::UniqueFile source, destination;
            if (c.holdSource)
                source.reset(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            if (c.holdDestination)
                destination.reset(CreateFileW(to.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_EQ(c.holdSource, static_cast<bool>(source));
            ASSERT_EQ(c.holdDestination, static_cast<bool>(destination));
            EXPECT_EQ(c.result, MoveTaskFile(from, to));
        }
        EXPECT_EQ("new programme", Bytes(from));
        if (c.destinationExists) {
            EXPECT_EQ("someone's old programme", Bytes(to)) << "the existing file was lost";
        } else {
            EXPECT_FALSE(FileExists(to));
        }
        EXPECT_EQ(before, FilesIn(dir.path())) << "the move left a file behind";
    }
}

}  // namespace
