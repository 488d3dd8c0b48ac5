// Download-key expiry timers: one window-less timer per downloading channel.
#include "download/KyDownloadTaskMgr.h"

#include <wininet.h>

#include "download/TaskStep.h"
#include "host/IKyPlayOption.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"

namespace {
constexpr wchar_t kOtherKey[] = L"Software\\Tesavo\\Config\\Other";
constexpr DWORD kDefaultMinKeyExpire = 14400000;  // 4 hours, in ms
constexpr double kMsPerDay = 86400000.0;
// Ten days are 864,000,000 ms, which fits a timer interval; a longer remaining lifetime is not
// used and the minimum applies.
constexpr double kMaxExpireDays = 10.0;

// Read afresh for every timer, so a changed setting takes effect with the next one that is
// started.
DWORD ReadMinKeyExpireTime() {
    DWORD result = kDefaultMinKeyExpire;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kOtherKey, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
        DWORD type = 0, value = 0, size = sizeof(value);
        if (RegQueryValueExW(key, L"MinKeyExpireTime", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS && type == REG_DWORD)
            result = value;
        RegCloseKey(key);
    }
    return result;
}
}  // namespace

// Keeps one timer per channel by removing the old one from both maps first. The interval is the
// key's remaining lifetime if that is above the minimum and at most ten days; otherwise it is the
// minimum. With the default of 14,400,000 ms, half a day left gives 43,200,000 ms, while 0.1 day
// (8,640,000 ms) is raised to the minimum.
void CKyDownloadTaskMgr::StartKeyExpireTimer(long channelId, IDispatch* playOption) noexcept {
    auto old = m_mapChannelTimer.find(channelId);
    if (old != m_mapChannelTimer.end()) {
        DebugTrace(L"[KeyExpireTimer]killtimer channal id = %d", channelId);
        KillTimer(nullptr, old->second);
        m_mapTimerChannel.erase(old->second);
        m_mapChannelTimer.erase(old);
    }
    const DWORD minimum = ReadMinKeyExpireTime();
    DWORD interval = minimum;
    CComQIPtr<IKyPlayOption> option(playOption);
    CComBSTR expiry;
    if (option) option->GetKeyExpireTime(&expiry);
    // The expiry text is a key's lifetime, not a secret; it is logged for support.
    DebugTrace(L"[KeyExpireTimer]channal id = %d key expire time is %s", channelId,
               expiry ? static_cast<const wchar_t*>(expiry) : L"(null)");
    if (expiry) {
        SYSTEMTIME st = {};
        DATE expiryDate = 0.0;
        // An expiry text that cannot be converted becomes 0, which makes the difference below fail
        // the range test, so the minimum stays.
        if (!InternetTimeToSystemTimeW(expiry, &st, 0) || !SystemTimeToVariantTime(&st, &expiryDate)) expiryDate = 0.0;
        CComVariant server;
        option->GetServerTime(&server);
        const double serverTime = server.date;
        DebugTrace(L"[KeyExpireTimer]expire time:%f st:%f", expiryDate, serverTime);
        // Both values are in days, and the server's clock is used so that a wrong clock on this
        // computer does not shift the expiry.
        const double days = expiryDate - serverTime;
        const long ms = static_cast<long>(days * kMsPerDay);
        if (serverTime > 0.0 && days > 0.0 && days <= kMaxExpireDays && static_cast<DWORD>(ms) > minimum)
            interval = static_cast<DWORD>(ms);
    }
    // Without a window the system picks the timer id, so the returned id, not the channel id, is
    // what KillTimer and the maps need. The callback arrives through this thread's message loop.
    const UINT_PTR id = SetTimer(nullptr, static_cast<UINT_PTR>(channelId), interval, &KeyExpireTimerProc);
    DebugTrace(L"[KeyExpireTimer]ontimer after %d time, timer id: %d, channel id: %d", static_cast<int>(interval),
               static_cast<int>(id), channelId);
    if (!id) return;
    try {
        m_mapTimerChannel[id] = channelId;
        m_mapChannelTimer[channelId] = id;
    } catch (...) {
        // A timer that could not be recorded could not be matched to its channel when it fires, so
        // it is stopped at once.
        KillTimer(nullptr, id);
    }
}

void CALLBACK CKyDownloadTaskMgr::KeyExpireTimerProc(HWND, UINT, UINT_PTR timerId, DWORD) noexcept {
    DebugTrace(L"[KeyExpireTimer]timer id: %d ", static_cast<int>(timerId));
    // A system timer repeats until killed. It is stopped first so that it cannot fire again while
    // the restart below is running.
    KillTimer(nullptr, timerId);
    CKyDownloadTaskMgr* mgr = g_pDownloadMgr;
    if (!mgr) return;
    auto it = mgr->m_mapTimerChannel.find(timerId);
    if (it == mgr->m_mapTimerChannel.end()) {
        DebugTrace(L"[KeyExpireTimer]error: can not find timer id: %d in map", static_cast<int>(timerId));
        return;
    }
    // Copied out of the map because the restart may arm a new timer, and StartKeyExpireTimer then
    // erases the entry this iterator points to.
    const long channelId = it->second;
    CComPtr<IDownloadingTask> task = mgr->FindDownloadingTask(channelId);
    if (!task) {
        DebugTrace(L"[KeyExpireTimer]can not find download task channel id: %d ", channelId);
    } else {
        long step = 0;
        task->get_curState(&step);
        // A task in one of these steps is left alone; in any other step it is paused and begun
        // again, so that it asks for play anew.
        if (step == kTaskStepWaiting || step == kTaskStepPaused || step == kTaskStepFinished) {
            DebugTrace(L"[KeyExpireTimer]download task channel id: %d is pause or finished", channelId);
        } else {
            DebugTrace(L"[KeyExpireTimer]channel id: %d timeout, pause and restart ask play", channelId);
            task->PauseDownload(VARIANT_FALSE);
            task->BeginDownload();
        }
    }
    // The restart may already have armed a new timer for the channel: only this pair goes.
    mgr->m_mapTimerChannel.erase(timerId);
    // If timer 70 fired and the restart stored 71 for the channel, the ids differ and the entry
    // for 71 stays.
    auto byChannel = mgr->m_mapChannelTimer.find(channelId);
    if (byChannel != mgr->m_mapChannelTimer.end() && byChannel->second == timerId) mgr->m_mapChannelTimer.erase(byChannel);
}

// Has to run on the thread that started the timers, as KillTimer does not reach those of another
// thread.
void CKyDownloadTaskMgr::KillKeyExpireTimers() noexcept {
    // A timer must not fire into a destroyed manager.
    for (const auto& pair : m_mapTimerChannel) KillTimer(nullptr, pair.first);
    m_mapTimerChannel.clear();
    m_mapChannelTimer.clear();
}
