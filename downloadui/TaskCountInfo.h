#pragma once
// Downloading tasks counted by step: what the tool buttons and the host's menu ask of a list.

struct TaskCountInfo {
    long running = 0;  // steps 4 to 6
    long paused = 0;   // 7
    long waiting = 0;  // 10
    long failed = 0;   // 8
    long valid = 0;    // 1 once filled, 0 for an empty cache

    // One more task in step; steps 9 and others are not counted.
    void Count(long step) noexcept {
        if (step >= 4 && step <= 6) ++running;
        else if (step == 7) ++paused;
        else if (step == 10) ++waiting;
        else if (step == 8) ++failed;
    }
    // The counter a flag names (0 running, 1 paused, 2 waiting, 3 failed); false for another.
    bool Get(long flag, long* out) const noexcept {
        switch (flag) {
        case 0: *out = running; return true;
        case 1: *out = paused; return true;
        case 2: *out = waiting; return true;
        case 3: *out = failed; return true;
        default: return false;
        }
    }
};
