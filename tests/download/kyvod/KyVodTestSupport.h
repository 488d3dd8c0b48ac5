#pragma once
// A downloading task stand-in that records what the adapter does to it, and access to the
// downloader DLL and the loopback server.
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include "download/IKyVodDownloadSink.h"
#include "download/KyVodDownloadObj.h"
#include "standins/kyvoddownload/KyVodDownload.h"

namespace kyvod_test {

struct RecordedEvent {
    KyVodTaskEvent code;
    KyVodEventValues values;
    long curState;  // the sink's step when the event came
};

class TestSink final : public IKyVodDownloadSink {
public:
    TestSink() : m_thread(GetCurrentThreadId()) {}

    long GetChannelId() const override { Touch(); return channelId; }
    const wchar_t* GetOrigName() const override { Touch(); return origName.c_str(); }
    LONGLONG GetFileSize() const override { Touch(); return fileSize; }
    void PutFileSize(LONGLONG bytes) override { Touch(); fileSize = bytes; }
    void PutCurrentSize(LONGLONG bytes) override { Touch(); currentSize = bytes; }
    long GetCostTime() const override { Touch(); return costTime; }
    void PutCostTime(long ms) override { Touch(); costTime = ms; }
    void PutCurSpeed(long bytesPerSecond) override { Touch(); curSpeed = bytesPerSecond; }
    void MoveToStep(long step) override { Touch(); preState = curState; curState = step; steps.push_back(step); }
    void TranslateEvent(KyVodTaskEvent code, const KyVodEventValues& values) override {
        Touch();
        events.push_back({code, values, curState});
    }
    void OnDownloadStop() override {
        Touch();
        ++downloadStops;
        if (onDownloadStop) onDownloadStop();
    }

    // The download ended: success reported, or a stop event.
    bool Ended() const;
    const RecordedEvent* FirstEventWithStatus(long status) const;
    size_t CountEvents(KyVodTaskEvent code) const;

    long channelId = 42;
    std::wstring origName = L"Programme";
    LONGLONG fileSize = 0;
    LONGLONG currentSize = 0;
    long costTime = 0;
    long curSpeed = 0;
    long preState = 4;
    long curState = 4;
    std::vector<long> steps;
    std::vector<RecordedEvent> events;
    int downloadStops = 0;
    mutable int calls = 0;             // every call the adapter made
    mutable int foreignThreadCalls = 0;  // calls not on the thread that made the sink
    std::function<void()> onDownloadStop;

private:
    void Touch() const {
        ++calls;
        if (GetCurrentThreadId() != m_thread) ++foreignThreadCalls;
    }
    DWORD m_thread;
};

// Owns the adapter's one reference the way a task does.
struct AdapterRef {
    CKyVodDownloadObj* p = nullptr;
    AdapterRef() = default;
    ~AdapterRef() { Reset(); }
    AdapterRef(const AdapterRef&) = delete;
    AdapterRef& operator=(const AdapterRef&) = delete;
    void Reset() { if (p) { CKyVodDownloadObj* old = p; p = nullptr; old->Release(); } }
    CKyVodDownloadObj* operator->() const { return p; }
};

// The downloader DLL beside the test program, loaded once.
HMODULE DownloaderModule();
void SetLimits(LONGLONG bytesPerSecond, LONGLONG freeDiskBytes);
LONG LiveDownloaders();

// The loopback server's folder (Windows form) and port; empty / 0 when it does not run.
std::wstring LoopbackDir();
int LoopbackPort();
std::wstring LoopbackUrl(const std::wstring& name);
std::wstring LoopbackFile(const std::wstring& name);

// Handles every message already queued for this thread.
void PumpPending();

bool StartDownload(CKyVodDownloadObj* adapter, const std::wstring& address, const std::wstring& savePath);
LONGLONG FileSize(const std::wstring& path);

}  // namespace kyvod_test
