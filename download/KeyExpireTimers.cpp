/*
 * Runs a one-shot window timer for each channel whose download key will expire, and calls the
 * owner back when it fires. Arm drops the channel's old timer, works out the interval, creates the
 * window if needed and records the new timer. Two maps hold the same pairs in both directions, so
 * each change to one must be matched in the other. OnTimer removes the pair and then makes the
 * callback.
 */
#include "download/KeyExpireTimers.h"

#include <wininet.h>

#include "platform/DebugTrace.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"

namespace {
constexpr wchar_t kOtherKey[] = L"Software\\Tesavo\\Config\\Other";
constexpr DWORD kDefaultMinKeyExpire = 14400000;  // 4 hours, in ms
constexpr double kMsPerDay = 86400000.0;
constexpr double kMaxExpireDays = 10.0;

DWORD ReadMinKeyExpireTime() {
    DWORD result = kDefaultMinKeyExpire;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kOtherKey, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
        DWORD type = 0, value = 0, size = sizeof(value);
        // Data longer than four bytes fails the query, and another value type is ignored; both
        // leave the default in force.
        if (RegQueryValueExW(key, L"MinKeyExpireTime", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS && type == REG_DWORD)
            result = value;
        RegCloseKey(key);
    }
    return result;
}

// The key's lifetime past the server time when it lies above the minimum and within ten
// days; the minimum otherwise.
DWORD ExpiryInterval(long channelId, IKyPlayOption* option) {
    const DWORD minimum = ReadMinKeyExpireTime();
    CComBSTR expiry;
    if (option) option->GetKeyExpireTime(&expiry);
    // The expiry text is a key's lifetime, not a secret; it is logged for support.
    DebugTrace(L"[KeyExpireTimer]channal id = %d key expire time is %s", channelId,
               expiry ? static_cast<const wchar_t*>(expiry) : L"(null)");
    // A null option also ends here, because expiry is then still null; the code below can
    // therefore use option unchecked.
    if (!expiry) return minimum;
    SYSTEMTIME st = {};
    DATE expiryDate = 0.0;
    // Text that cannot be converted becomes date 0, which lies before any positive server time and
    // so leads to the minimum.
    if (!InternetTimeToSystemTimeW(expiry, &st, 0) || !SystemTimeToVariantTime(&st, &expiryDate)) expiryDate = 0.0;
    CComVariant server;
    option->GetServerTime(&server);
    const double serverTime = server.date;
    DebugTrace(L"[KeyExpireTimer]expire time:%f st:%f", expiryDate, serverTime);
    const double days = expiryDate - serverTime;
    const long ms = static_cast<long>(days * kMsPerDay);
    // Dates count in days. With the default minimum, a key expiring 6 hours after the server time
    // gives 0.25 days, about 21,600,000 ms, which is used; 3 hours gives about 10,800,000 and
    // falls back to 14,400,000. Eleven days also gives the minimum, not ten days.
    if (serverTime > 0.0 && days > 0.0 && days <= kMaxExpireDays && static_cast<DWORD>(ms) > minimum)
        return static_cast<DWORD>(ms);
    return minimum;
}
}  // namespace

void KeyExpireTimers::Arm(long channelId, IKyPlayOption* option) noexcept {
    // The old timer goes first, so if a later step fails the channel is left with no timer.
    Kill(channelId);
    const DWORD interval = ExpiryInterval(channelId, option);
    if (!m_window.hwnd() && FAILED(m_window.Create(&KeyExpireTimers::OnMessage, this))) {
        DebugTrace(L"[KeyExpireTimer]no timer window, channel id: %d gets no timer", channelId);
        return;
    }
    const UINT_PTR id = NextTimerId();
    const bool armed = id && SetTimer(m_window.hwnd(), id, interval, nullptr) != 0;
    DebugTrace(L"[KeyExpireTimer]ontimer after %d time, timer id: %d, channel id: %d", static_cast<int>(interval),
               static_cast<int>(armed ? id : 0), channelId);
    if (!armed) return;
    // A map insertion can throw; the timer is then undone, so none runs without its pair.
    try {
        m_mapTimerChannel[id] = channelId;
        m_mapChannelTimer[channelId] = id;
    } catch (...) {
        m_mapTimerChannel.erase(id);
        KillTimer(m_window.hwnd(), id);
    }
}

void KeyExpireTimers::Kill(long channelId) noexcept {
    auto old = m_mapChannelTimer.find(channelId);
    if (old == m_mapChannelTimer.end()) return;
    DebugTrace(L"[KeyExpireTimer]killtimer channal id = %d", channelId);
    // KillTimer does not remove a WM_TIMER already in the queue. Such a late message finds no pair
    // in OnTimer and is dropped.
    KillTimer(m_window.hwnd(), old->second);
    m_mapTimerChannel.erase(old->second);
    m_mapChannelTimer.erase(old);
}

void KeyExpireTimers::KillAll() noexcept {
    for (const auto& pair : m_mapTimerChannel) KillTimer(m_window.hwnd(), pair.first);
    m_mapTimerChannel.clear();
    m_mapChannelTimer.clear();
}

UINT_PTR KeyExpireTimers::TimerOf(long channelId) const noexcept {
    auto it = m_mapChannelTimer.find(channelId);
    return it == m_mapChannelTimer.end() ? 0 : it->second;
}

UINT_PTR KeyExpireTimers::NextTimerId() noexcept {
    // One more try than there are armed timers is enough to find a free id: with 1 and 2 armed and
    // 1 next, the third try returns 3.
    for (size_t tries = 0; tries <= m_mapTimerChannel.size(); ++tries) {
        const UINT_PTR id = m_nextTimerId;
        // The counter wraps to 1 because 0 stands for no timer.
        m_nextTimerId = m_nextTimerId == static_cast<UINT_PTR>(-1) ? 1 : m_nextTimerId + 1;
        if (!m_mapTimerChannel.count(id)) return id;
    }
    return 0;
}

LRESULT KeyExpireTimers::OnMessage(void* context, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_TIMER && context) static_cast<KeyExpireTimers*>(context)->OnTimer(static_cast<UINT_PTR>(wp));
    return 0;
}

void KeyExpireTimers::OnTimer(UINT_PTR timerId) noexcept {
    DebugTrace(L"[KeyExpireTimer]timer id: %d ", static_cast<int>(timerId));
    KillTimer(m_window.hwnd(), timerId);  // each timer fires once
    auto it = m_mapTimerChannel.find(timerId);
    if (it == m_mapTimerChannel.end()) {
        DebugTrace(L"[KeyExpireTimer]error: can not find timer id: %d in map", static_cast<int>(timerId));
        return;
    }
    // The channel is copied out before the erase, which invalidates the iterator.
    const long channelId = it->second;
    m_mapTimerChannel.erase(it);
    m_mapChannelTimer.erase(channelId);
    if (m_onExpired) m_onExpired(m_owner, channelId);
}
