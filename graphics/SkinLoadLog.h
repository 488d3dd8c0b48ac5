#pragma once
// The log of one skin load: a hostile skin repeats one fault in every element, and each line
// about it is written once.
#include <windows.h>

// While one is open on a thread, the skin lines logged there through SkinTrace are written
// once each: a hostile skin repeats one fault in every element. Scopes nest; the outermost
// one counts, and says at its end how many repeats it did not write.
class SkinLoadLog {
public:
    SkinLoadLog() noexcept;
    ~SkinLoadLog();
    SkinLoadLog(const SkinLoadLog&) = delete;
    SkinLoadLog& operator=(const SkinLoadLog&) = delete;

private:
    bool m_outermost;  // this scope opened the thread's log and closes it
};

// A log line about what a skin gives, printf-style; repeats are dropped inside a SkinLoadLog.
void SkinTrace(const wchar_t* format, ...) noexcept;
