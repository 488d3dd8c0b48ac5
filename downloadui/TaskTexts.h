#pragma once
// The texts the task lists show for a task's values: sizes, speeds, times, definitions and
// file types, and the progress bar's percentage and geometry. Plain values in, text out, so
// painting and the hover cards say the same thing and the rules can be checked on their own.
#include <windows.h>
#include <oleauto.h>
#include <string>

// A BSTR as text, embedded nulls and all; empty for null.
std::wstring BstrText(BSTR text);

// "--" for an unknown speed (below 1 byte per second), else KB/S or MB/S with one decimal.
std::wstring SpeedText(long bytesPerSecond);
// The file size in the name cell: "%.01f MB", "--" when unknown.
std::wstring FileSizeText(LONGLONG fileSize);
// The downloaded size: "%.01fMB", "--" before data arrived.
std::wstring DownloadedSizeText(LONGLONG currentSize);
// The downloaded share, "%.01f%%"; "--" while either size is unknown.
std::wstring DownloadedPercentText(LONGLONG currentSize, LONGLONG fileSize);

// Average speed in KB/s over the time a download ran, 0 when it has not run (costTime in ms).
double AverageSpeedKBps(LONGLONG bytes, long costTimeMs);
// Seconds left at that speed: negative when unknown (no speed, no size, or more data than the
// size says), never beyond what a double holds; truncation is the caller's.
double RemainingSeconds(LONGLONG currentSize, LONGLONG fileSize, long costTimeMs);
// "hh:mm:ss" below 24 hours, "超过24小时" from then on; negative seconds count as 0.
std::wstring DurationText(double seconds);
// The remaining-time cell: empty for a task that is not running (paused, waiting, failed),
// "未知" when unknown, else
// "剩余： " and the duration.
std::wstring RemainingTimeText(long step, LONGLONG currentSize, LONGLONG fileSize, long costTimeMs);
// The same for the hover card, without the "剩余： " label.
std::wstring RemainingTimeHoverText(long step, LONGLONG currentSize, LONGLONG fileSize, long costTimeMs);
// The hover card's average speed, "%.1fKB/S", or "未知" before the download ran.
std::wstring AverageSpeedText(LONGLONG bytes, long costTimeMs);
// How long the download ran (costTime in ms), as DurationText.
std::wstring ElapsedText(long costTimeMs);

// The name of a chosen definition: 0 流畅 ... 4 原画, -1 "未知", anything else empty.
std::wstring DefinitionName(long selFt);
// 1 "MP4", 2 "RMVB", anything else "UnKnow Type".
std::wstring FileTypeName(long fileFmt);
// A finish time "Y-M-D-h-m-s" as "Y-M-D  h:m" (version 1 skins: the date alone); "未知" when
// empty. A text with fewer parts shows what it has: the date from three, the time from five.
std::wstring FinishTimeText(const wchar_t* finishTime, int skinVersion);
// The first ten characters of a creation time (its date).
std::wstring CreateDateText(const wchar_t* createTime);

// The progress bar's text: "--" without a size, "99.99%" past it, else "%.01f%%".
std::wstring ProgressText(LONGLONG currentSize, LONGLONG fileSize);
// The filled share in percent, 0 without a size or with more data than it.
float ProgressPercent(LONGLONG currentSize, LONGLONG fileSize);

// Which ends a progress bar shows and where its body lies, for a bar box and the widths of
// its end images.
struct ProgressBarLayout {
    enum class End { None, Empty, Masked };  // no end image, the empty end, the filled end
    End left = End::None;
    End right = End::None;
    RECT body = {};      // where the body image is stretched
    int fillWidth = 0;   // pixels of the filled part from body.left, one per whole percent
};
ProgressBarLayout LayoutProgressBar(const RECT& box, LONGLONG currentSize, LONGLONG fileSize, int leftWidth,
                                    int maskLeftWidth, int rightWidth, int maskRightWidth);
