// The texts the task lists show for a task's values, and the progress bar's geometry.
#include <gtest/gtest.h>

#include "downloadui/DownloadPaths.h"
#include "downloadui/TaskCountInfo.h"
#include "downloadui/TaskTexts.h"

namespace {

// Checks the text and layout helpers as plain functions: values go in, and the exact string or
// rectangle that comes out is compared. There is no window or manager, and no state passes from
// one test to the next. Most cases sit in tables whose rows lie on either side of a limit, such as
// a second under a day and a whole day. The texts are compared character by character, spacing
// included.
constexpr LONGLONG kMiB = 1048576;

TEST(TaskTexts, SpeedAndSizes) {
    struct Case {
        const wchar_t* got;
        const wchar_t* want;
    };
    const std::wstring texts[] = {
        SpeedText(1048575), SpeedText(1048576), SpeedText(0), SpeedText(-5), SpeedText(512),
        FileSizeText(0), FileSizeText(kMiB + kMiB / 2), FileSizeText(-1), FileSizeText(5LL * 1024 * kMiB),
        DownloadedSizeText(0), DownloadedSizeText(3 * kMiB), DownloadedPercentText(0, 100),
        DownloadedPercentText(50, 0), DownloadedPercentText(25, 100),
    };
    // Each entry answers the call at the same index above. The unit is chosen before rounding:
    // 1048575 bytes is still below a MiB and rounds to 1024.0KB/S, while one byte more gives
    // 1.0MB/S. Sizes have no larger unit, so 5 GiB reads 5120.0 MB.
    const wchar_t* want[] = {
        L"1024.0KB/S", L"1.0MB/S", L"--", L"--", L"0.5KB/S",
        L"--", L"1.5 MB", L"--", L"5120.0 MB",
        L"--", L"3.0MB", L"--",
        L"--", L"25.0%",
    };
    // Guards the loop: with arrays of different length, the index could run past the end of the
    // shorter one or skip cases.
    ASSERT_EQ(sizeof(want) / sizeof(want[0]), sizeof(texts) / sizeof(texts[0]));
    for (size_t i = 0; i < sizeof(want) / sizeof(want[0]); ++i) {
        EXPECT_EQ(std::wstring(want[i]), texts[i]) << "case " << i;
    }
}

// The time left is the missing bytes divided by the average rate so far. With 10240 bytes in 10 s
// the rate is 1024 bytes per second, so another 10240 bytes take 10 s. Steps 4, 5 and 6 give a
// text; 0, 7, 8 and 10 give an empty one whatever the sizes are.
TEST(TaskTexts, RemainingTimeCoversEverySpeedAndSize) {
    // 1 KiB per second over 10 s of download time: 10 KiB downloaded.
    const LONGLONG done = 10 * 1024;
    struct Case {
        const char* name;
        long step;
        LONGLONG current, size;
        long costMs;
        // The cell puts a label before the time and the hover text does not, but the text for an
        // unknown time is the same in both.
        const wchar_t* cell;
        const wchar_t* hover;
    } cases[] = {
        {"failed task", 8, done, done * 2, 10000, L"", L""},
        {"paused task", 7, done, done * 2, 10000, L"", L""},
        {"waiting task", 10, done, done * 2, 10000, L"", L""},
        {"a step no task has", 0, done, done * 2, 10000, L"", L""},
        {"a slot just taken", 4, done, done * 2, 10000, L"剩余： 00:00:10", L"00:00:10"},
        {"not run yet", 6, 0, done, 0, L"未知", L"未知"},
        {"no data yet", 6, 0, done, 10000, L"未知", L"未知"},
        {"size unknown", 6, done, 0, 10000, L"未知", L"未知"},
        {"more data than the size", 6, done * 2, done, 10000, L"未知", L"未知"},
        {"complete", 6, done, done, 10000, L"剩余： 00:00:00", L"00:00:00"},
        {"ten seconds left", 6, done, done * 2, 10000, L"剩余： 00:00:10", L"00:00:10"},
        {"a second under a day", 6, done, done + 86399LL * 1024, 10000, L"剩余： 23:59:59", L"23:59:59"},
        {"a whole day", 6, done, done + 86400LL * 1024, 10000, L"剩余： 超过24小时", L"超过24小时"},
        {"one byte an age: no int overflow", 6, 1, 1LL << 50, 2000000000, L"剩余： 超过24小时", L"超过24小时"},
        {"half a second of download time", 5, 512, 1024, 500, L"剩余： 00:00:00", L"00:00:00"},
    };
    // The extreme row has one byte in 2,000,000 s and 2^50 - 1 bytes to go, about 2.25e21 seconds,
    // which overflows even a 64-bit integer. In the last row 512 bytes at 1024 per second take
    // half a second, which is cut to 00:00:00, not rounded up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::wstring(c.cell), RemainingTimeText(c.step, c.current, c.size, c.costMs));
        EXPECT_EQ(std::wstring(c.hover), RemainingTimeHoverText(c.step, c.current, c.size, c.costMs));
    }
}

TEST(TaskTexts, HoverSpeedAndDurations) {
    // A cost time of zero has no rate, so the unknown text stands in for a division by zero.
    EXPECT_EQ(L"未知", AverageSpeedText(1024, 0));
    EXPECT_EQ(L"2.0KB/S", AverageSpeedText(1024, 500)) << "a cost time below a second divides as a fraction";
    EXPECT_EQ(L"1.0KB/S", AverageSpeedText(10240, 10000));
    EXPECT_EQ(L"00:00:00", ElapsedText(0));
    EXPECT_EQ(L"00:00:00", ElapsedText(-3000));
    // 3661000 ms is 3661 s, or 3600 + 60 + 1, which puts a 1 in each field and would expose
    // swapped ones.
    EXPECT_EQ(L"01:01:01", ElapsedText(3661000));
    EXPECT_EQ(L"超过24小时", ElapsedText(25 * 3600 * 1000));
}

TEST(TaskTexts, NamesOfDefinitionsAndFileTypes) {
    const struct {
        // -1 has a name of its own, while 5 and -2, just outside the named range, give an empty
        // string.
        long selFt;
        const wchar_t* name;
    } definitions[] = {{0, L"流畅"}, {1, L"高清"}, {2, L"超清"}, {3, L"蓝光"}, {4, L"原画"}, {-1, L"未知"}, {5, L""}, {-2, L""}};
    for (const auto& d : definitions) EXPECT_EQ(std::wstring(d.name), DefinitionName(d.selFt)) << d.selFt;
    EXPECT_EQ(L"MP4", FileTypeName(1));
    EXPECT_EQ(L"RMVB", FileTypeName(2));
    EXPECT_EQ(L"UnKnow Type", FileTypeName(0));
}

// The text is split at its hyphens. Version 2 adds the time only when both hour and minute are
// present, so four parts show the date alone; version 1 shows only the date. Seconds and further
// parts are dropped, and "---" leaves three empty parts joined by two hyphens.
TEST(TaskTexts, FinishTimesWithAllOrFewerParts) {
    const struct {
        const wchar_t* text;
        int version;
        const wchar_t* shown;
    } cases[] = {
        {L"2014-05-06-07-08-09", 2, L"2014-05-06  07:08"},
        {L"2014-05-06-07-08-09", 1, L"2014-05-06"},
        {L"2014-05-06-07-08-09-77", 2, L"2014-05-06  07:08"},
        {L"", 2, L"未知"},
        {nullptr, 2, L"未知"},
        {L"2014-05-06-07-08", 2, L"2014-05-06  07:08"},
        {L"2014-05-06-07", 2, L"2014-05-06"},
        {L"2014-05-06", 2, L"2014-05-06"},
        {L"2014-05", 2, L"2014-05"},
        {L"---", 2, L"--"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::wstring(c.shown), FinishTimeText(c.text, c.version)) << (c.text ? c.text : L"(null)");
    }
    EXPECT_EQ(L"2014-05-06", CreateDateText(L"2014-05-06 07:08:09"));
    // A text with no time part comes back whole.
    EXPECT_EQ(L"2014", CreateDateText(L"2014"));
}

TEST(TaskTexts, ProgressTextAndBarGeometry) {
    EXPECT_EQ(L"--", ProgressText(10, 0));
    // More data than the size is capped just below 100 percent.
    EXPECT_EQ(L"99.99%", ProgressText(11, 10));
    EXPECT_EQ(L"50.0%", ProgressText(5, 10));
    using End = ProgressBarLayout::End;
    // The ends leave a body of 100 pixels, so one percent of progress is one pixel of fill.
    const RECT box = {10, 0, 10 + 4 + 100 + 6, 8};  // left end 4, right end 6
    struct Case {
        const char* name;
        LONGLONG current, size;
        End left, right;
        LONG bodyLeft, bodyRight;
        int fill;
    } cases[] = {
        {"nothing yet", 0, 1000, End::Empty, End::Empty, 14, 114, 0},
        {"0.4 percent", 4, 1000, End::Masked, End::Empty, 13, 114, 0},
        {"half", 500, 1000, End::Masked, End::Empty, 13, 114, 50},
        {"complete", 1000, 1000, End::Masked, End::Masked, 13, 115, 100},
        {"past the size", 1001, 1000, End::None, End::None, 10, 120, 0},
        {"data of an unknown size", 5, 0, End::None, End::None, 10, 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty left end is 4 wide and a masked one 3, so the body starts at 14 or 13; on the
        // right, 6 and 5 make it stop at 114 or 115. At 0.4 percent the fill is still 0, yet the
        // left end is already masked. Impossible sizes drop both ends and give the body the whole
        // box.
        const ProgressBarLayout bar = LayoutProgressBar(box, c.current, c.size, 4, 3, 6, 5);
        EXPECT_EQ(c.left, bar.left);
        EXPECT_EQ(c.right, bar.right);
        EXPECT_EQ(c.bodyLeft, bar.body.left);
        EXPECT_EQ(c.bodyRight, bar.body.right);
        EXPECT_EQ(c.fill, bar.fillWidth);
    }
}

TEST(DownloadPaths, FoldersAndDepthBelowTheDownloadFolder) {
    EXPECT_EQ(L"D:\\Video\\Series", FolderOfPath(L"D:\\Video\\Series\\a.mp4", 259));
    // A drive root keeps its backslash; other folders lose theirs.
    EXPECT_EQ(L"D:\\", FolderOfPath(L"D:\\a.mp4", 259));
    // Five characters leave "D:\Vi", and removing the last part gives the root.
    EXPECT_EQ(L"D:\\", FolderOfPath(L"D:\\Video\\a.mp4", 5)) << "cut first, then the last part goes";
    EXPECT_EQ(L"", FolderOfPath(L"a.mp4", 259));
    EXPECT_EQ(L"a.mp4", FileNameOfPath(L"D:\\Video\\a.mp4"));
    // The depth counts the path parts below the folder, file included, and -1 means outside it.
    // Case and trailing backslashes do not matter, but a match must end at a whole part, so
    // "D:\Videos" is not inside "D:\Video". The folder itself is outside too, and an empty folder
    // counts from the drive.
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
        int depth;
    } cases[] = {
        {L"D:\\Video\\a.mp4", L"D:\\Video", 1},
        {L"D:\\Video\\Series\\a.mp4", L"D:\\Video", 2},
        {L"D:\\Video\\Series\\Season\\a.mp4", L"D:\\Video", 3},
        {L"D:\\Video\\a.mp4", L"D:\\Video\\\\", 1},
        {L"d:\\video\\a.mp4", L"D:\\Video", 1},
        {L"D:\\Videos\\a.mp4", L"D:\\Video", -1},
        {L"E:\\Other\\D:\\Video\\a.mp4", L"D:\\Video", -1},
        {L"E:\\a.mp4", L"D:\\Video", -1},
        {L"D:\\Video", L"D:\\Video", -1},
        {L"D:\\Video\\Series\\a.mp4", L"", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.depth, DownloadFolderDepth(c.path, c.folder)) << c.path << " in " << c.folder;
    }
}

TEST(TaskCountInfo, CountsRunningPausedWaitingAndFailedOnly) {
    TaskCountInfo info;
    // Steps 4, 5 and 6 share the first count and the two 7s make the second. One 8 and one 10 give
    // the remaining counts of 1, while 3, 9 and 11 add to none.
    for (long step : {4L, 5L, 6L, 7L, 7L, 8L, 9L, 10L, 3L, 11L}) info.Count(step);
    long v = -1;
    const long want[] = {3, 2, 1, 1};
    for (long flag = 0; flag < 4; ++flag) {
        ASSERT_TRUE(info.Get(flag, &v));
        EXPECT_EQ(want[flag], v) << flag;
    }
    // An unknown flag must return false and leave the caller's value as it was.
    v = 77;
    EXPECT_FALSE(info.Get(4, &v));
    EXPECT_EQ(77, v);
}

}  // namespace
