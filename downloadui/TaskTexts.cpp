/*
 * Turns a download task's raw numbers into the strings and bar geometry that a task list paints.
 * Nothing is kept between calls, so every result depends on its arguments alone. AverageSpeedKBps
 * feeds RemainingSeconds, whose negative answer means unknown, and DurationText formats the
 * seconds that are known. ProgressPercent supplies both the bar's text and its fill, so the two
 * agree. Missing or contradictory sizes end in a placeholder or a bar without fill, not in a
 * division by zero.
 */
#include "downloadui/TaskTexts.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "download/DownloadApi.h"

namespace {

constexpr double kMiB = 1048576.0;
constexpr double kKiB = 1024.0;
constexpr double kDaySeconds = 86400.0;

// The format must hold exactly one floating-point conversion. 64 characters are ample: even the
// largest LONGLONG as a percentage of a one-byte file has only 21 digits before the point.
std::wstring Format(const wchar_t* format, double value) {
    wchar_t text[64];
    swprintf(text, 64, format, value);
    return text;
}

// Stops at the terminator as well as at count, so a text shorter than count is taken whole and not
// read past its end.
std::wstring Prefix(const wchar_t* text, size_t count) {
    if (!text) return std::wstring();
    size_t n = 0;
    while (n < count && text[n]) ++n;
    return std::wstring(text, n);
}

}  // namespace

std::wstring BstrText(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

std::wstring SpeedText(long bytesPerSecond) {
    // The unit is chosen before rounding: 1048576 gives "1.0MB/S", while 1048575 still gives
    // "1024.0KB/S".
    if (bytesPerSecond >= 1048576) return Format(L"%.01fMB/S", bytesPerSecond / kMiB);
    if (bytesPerSecond < 1) return L"--";
    return Format(L"%.01fKB/S", bytesPerSecond / kKiB);
}

std::wstring FileSizeText(LONGLONG fileSize) {
    return fileSize > 0 ? Format(L"%.01f MB", static_cast<double>(fileSize) / kMiB) : L"--";
}

std::wstring DownloadedSizeText(LONGLONG currentSize) {
    return currentSize > 0 ? Format(L"%.01fMB", static_cast<double>(currentSize) / kMiB) : L"--";
}

std::wstring DownloadedPercentText(LONGLONG currentSize, LONGLONG fileSize) {
    // Only the lower side is checked here: 150 of 100 bytes shows "150.0%", where ProgressText
    // would show "99.99%".
    if (currentSize <= 0 || fileSize <= 0) return L"--";
    return Format(L"%.01f%%", static_cast<double>(currentSize) * 100.0 / static_cast<double>(fileSize));
}

double AverageSpeedKBps(LONGLONG bytes, long costTimeMs) {
    if (costTimeMs <= 0) return 0.0;
    // Example: 2048000 bytes in 4000 ms are 2000 KB in 4 s, so 500.
    return (static_cast<double>(bytes) / kKiB) / (costTimeMs / 1000.0);
}

double RemainingSeconds(LONGLONG currentSize, LONGLONG fileSize, long costTimeMs) {
    const double speed = AverageSpeedKBps(currentSize, costTimeMs);
    // No bytes yet means a speed of 0, so a task that has just started is unknown too. Equal sizes
    // pass and give 0 seconds.
    if (speed <= 0.0 || fileSize <= 0 || currentSize > fileSize) return -1.0;
    // Example: 1 MiB of 3 MiB in 2000 ms is 512 KB/s, and the 2048 KB left take 4 seconds.
    const double seconds = static_cast<double>(fileSize - currentSize) / kKiB / speed;
    return std::isfinite(seconds) ? seconds : kDaySeconds;
}

std::wstring DurationText(double seconds) {
    // Written as a negated comparison so that NaN also becomes 0; it would pass a plain "< 0" test
    // and reach the int conversion.
    if (!(seconds > 0.0)) seconds = 0.0;
    if (seconds >= kDaySeconds) return L"超过24小时";
    const int s = static_cast<int>(seconds);  // below a day: fits
    wchar_t text[32];
    // Fractions were cut off, not rounded: 3725.9 seconds show as 01:02:05.
    swprintf(text, 32, L"%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::wstring RemainingTimeHoverText(long step, LONGLONG currentSize, LONGLONG fileSize, long costTimeMs) {
    // A task that is not downloading has no time left to count down.
    if (!TaskStepIsRunning(step)) return std::wstring();
    const double seconds = RemainingSeconds(currentSize, fileSize, costTimeMs);
    // The sign has to be tested first, because DurationText would turn the unknown marker -1 into
    // 00:00:00.
    return seconds < 0.0 ? L"未知" : DurationText(seconds);
}

std::wstring RemainingTimeText(long step, LONGLONG currentSize, LONGLONG fileSize, long costTimeMs) {
    if (!TaskStepIsRunning(step)) return std::wstring();
    const double seconds = RemainingSeconds(currentSize, fileSize, costTimeMs);
    return seconds < 0.0 ? L"未知" : L"剩余： " + DurationText(seconds);
}

std::wstring AverageSpeedText(LONGLONG bytes, long costTimeMs) {
    if (costTimeMs <= 0) return L"未知";
    return Format(L"%.1fKB/S", AverageSpeedKBps(bytes, costTimeMs));
}

// Whole-number division drops the milliseconds: 1999 ms shows as 00:00:01.
std::wstring ElapsedText(long costTimeMs) { return DurationText(costTimeMs / 1000); }

std::wstring DefinitionName(long selFt) {
    static const wchar_t* const kNames[] = {L"流畅", L"高清", L"超清", L"蓝光", L"原画"};
    if (selFt == -1) return L"未知";
    // Keeps the index inside kNames; the upper limit has to follow the table when a name is added.
    if (selFt < 0 || selFt > 4) return std::wstring();
    return kNames[selFt];
}

std::wstring FileTypeName(long fileFmt) {
    if (fileFmt == 1) return L"MP4";
    if (fileFmt == 2) return L"RMVB";
    return L"UnKnow Type";
}

std::wstring FinishTimeText(const wchar_t* finishTime, int skinVersion) {
    if (!finishTime || !*finishTime) return L"未知";
    // Starts with one empty part so that back() is valid from the first character. Each dash opens
    // another, so adjacent dashes leave an empty part between them.
    std::vector<std::wstring> parts(1);
    for (const wchar_t* p = finishTime; *p; ++p) {
        if (*p == L'-') parts.emplace_back();
        else parts.back() += *p;
    }
    if (parts.size() < 3) return finishTime;
    std::wstring text = parts[0] + L"-" + parts[1] + L"-" + parts[2];
    // Example: "2012-05-06-07-08-09" becomes "2012-05-06  07:08"; the sixth part is not shown.
    if (skinVersion != 1 && parts.size() >= 5) text += L"  " + parts[3] + L":" + parts[4];
    return text;
}

std::wstring CreateDateText(const wchar_t* createTime) { return Prefix(createTime, 10); }

std::wstring ProgressText(LONGLONG currentSize, LONGLONG fileSize) {
    if (fileSize <= 0) return L"--";
    if (currentSize > fileSize) return L"99.99%";
    return Format(L"%.01f%%", ProgressPercent(currentSize, fileSize));
}

float ProgressPercent(LONGLONG currentSize, LONGLONG fileSize) {
    if (fileSize <= 0 || currentSize <= 0 || currentSize > fileSize) return 0.0f;
    return static_cast<float>(static_cast<double>(currentSize) * 100.0 / static_cast<double>(fileSize));
}

ProgressBarLayout LayoutProgressBar(const RECT& box, LONGLONG currentSize, LONGLONG fileSize, int leftWidth,
                                    int maskLeftWidth, int rightWidth, int maskRightWidth) {
    using End = ProgressBarLayout::End;
    ProgressBarLayout bar;
    bar.body = box;
    if (currentSize > fileSize || (currentSize > 0 && fileSize <= 0)) return bar;  // no ends, no fill
    // Nothing downloaded: both ends are empty images, and the body is narrowed by their widths. A
    // size of 0 also lands here, since 0 of 0 passes the check above.
    if (currentSize == 0) {
        bar.left = End::Empty;
        bar.right = End::Empty;
        bar.body.left += leftWidth;
        bar.body.right -= rightWidth;
    } else {
        bar.left = End::Masked;
        bar.body.left += maskLeftWidth;
        // The right end is filled only at exact completion, and the body gives way to whichever
        // image is used. Example: a box from 0 to 100 with 50 of 200 bytes, maskLeftWidth 4 and
        // rightWidth 6 gives a body from 4 to 94 and a fill of 25.
        const bool complete = currentSize == fileSize;
        bar.right = complete ? End::Masked : End::Empty;
        bar.body.right -= complete ? maskRightWidth : rightWidth;
    }
    bar.fillWidth = static_cast<int>(ProgressPercent(currentSize, fileSize));
    return bar;
}
