#pragma once
// Time zones and instants the grouping tests set their clock to.
#include <windows.h>

#include <gtest/gtest.h>

namespace playlist_tests {

// Central European time: UTC+1, and UTC+2 from the last Sunday of March, 02:00, to the last
// Sunday of October, 03:00 (in 2026 the 29th of March and the 25th of October).
inline TIME_ZONE_INFORMATION CentralEurope() {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -60;
    zone.StandardDate.wMonth = 10;
    zone.StandardDate.wDayOfWeek = 0;
    zone.StandardDate.wDay = 5;
    zone.StandardDate.wHour = 3;
    zone.DaylightDate.wMonth = 3;
    zone.DaylightDate.wDayOfWeek = 0;
    zone.DaylightDate.wDay = 5;
    zone.DaylightDate.wHour = 2;
    zone.DaylightBias = -60;
    return zone;
}

// Eastern time without daylight saving: UTC-5 all year.
inline TIME_ZONE_INFORMATION FixedMinusFive() {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = 300;
    return zone;
}

// A UTC instant as a FILETIME value.
inline ULONGLONG Utc(int year, int month, int day, int hour, int minute, int second = 0) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

inline long long UnixSeconds(ULONGLONG fileTime) {
    return static_cast<long long>((fileTime - 116444736000000000ULL) / 10000000ULL);
}

}  // namespace playlist_tests
