#pragma once
// One timer per downloading channel for the expiry of its download key. The timers live on a
// message-only window of the thread that arms them (the host's user-interface thread), with
// ids of their own, so a timer can neither outlive its owner nor take another channel's id.
#include <windows.h>
#include <map>

#include "host/IKyPlayOption.h"
#include "platform/MessageOnlyWindow.h"

class KeyExpireTimers {
public:
    // Told on the arming thread when channelId's timer fires; its pair is already gone, so
    // the call may arm the channel again.
    using ExpiredFn = void (*)(void* owner, long channelId);

    // owner is borrowed and must outlive this object.
    KeyExpireTimers(ExpiredFn onExpired, void* owner) noexcept : m_onExpired(onExpired), m_owner(owner) {}
    ~KeyExpireTimers() noexcept { KillAll(); }
    KeyExpireTimers(const KeyExpireTimers&) = delete;
    KeyExpireTimers& operator=(const KeyExpireTimers&) = delete;

    // Arms channelId's timer (killing the one it had) for the key expiry that option gives,
    // bounded below by the "MinKeyExpireTime" setting.
    void Arm(long channelId, IKyPlayOption* option) noexcept;
    // Kills every armed timer.
    void KillAll() noexcept;
    // The timer armed for channelId, 0 none.
    UINT_PTR TimerOf(long channelId) const noexcept;
    size_t Count() const noexcept { return m_mapTimerChannel.size(); }

private:
    static LRESULT OnMessage(void* context, UINT msg, WPARAM wp, LPARAM lp);
    void OnTimer(UINT_PTR timerId) noexcept;
    void Kill(long channelId) noexcept;
    UINT_PTR NextTimerId() noexcept;

    ExpiredFn m_onExpired;                       // called when a timer fires
    void* m_owner;                               // handed to m_onExpired; borrowed
    platform::MessageOnlyWindow m_window;        // carries the timers; made at the first arming
    std::map<UINT_PTR, long> m_mapTimerChannel;  // armed timers: timer id to channel
    std::map<long, UINT_PTR> m_mapChannelTimer;  // the same pairs by channel
    UINT_PTR m_nextTimerId = 1;                  // next id to try, never 0
};
