#include "standins/kyvoddownload/KyVodTransfer.h"

#include <climits>
#include <cwchar>
#include <memory>
#include <new>
#include <vector>

#include "standins/kyvoddownload/KyVodSource.h"
#include "standins/kyvoddownload/KyVodWorkFiles.h"

namespace {

const DWORD kMaxChunk = 256 * 1024;  // bytes per read without a speed cap
const DWORD kMinChunk = 512;         // bytes per read at the lowest caps
// ".kyd.cfg" is rewritten at most this often while data arrives: resuming takes the smaller of
// the data file's size and the recorded count, so a count a second old only costs a second of
// data again after a crash, while a rewrite per chunk cost a fifth of the transfer's time.
const DWORD kProgressSaveIntervalMs = 1000;

// FNV-1a of the address: tells working files of one source from another's without
// writing the address itself to disk.
std::wstring SourceIdOf(const std::wstring& source) {
    unsigned long long hash = 1469598103934665603ULL;
    for (wchar_t c : source) {
        hash ^= static_cast<unsigned long long>(c);
        hash *= 1099511628211ULL;
    }
    wchar_t text[20];
    swprintf(text, _countof(text), L"%016llx", hash);
    return text;
}

DWORD ChunkFor(LONGLONG bytesPerSecond) {
    if (bytesPerSecond <= 0) return kMaxChunk;
    LONGLONG chunk = bytesPerSecond / 16;  // about 16 reads a second
    if (chunk < kMinChunk) return kMinChunk;
    if (chunk > kMaxChunk) return kMaxChunk;
    return static_cast<DWORD>(chunk);
}

}  // namespace

KyVodTransfer::KyVodTransfer(std::wstring source, std::wstring savePath, IKyDownloadCallBack* callback,
                             const std::atomic<bool>* stop, HANDLE stopEvent, const KyVodLimits& limits)
    : m_source(std::move(source)), m_savePath(std::move(savePath)), m_callback(callback), m_stop(stop),
      m_stopEvent(stopEvent), m_limits(limits) {}

DWORD WINAPI KyVodTransfer::ThreadProc(void* self) noexcept {
    static_cast<KyVodTransfer*>(self)->Run();
    return 0;
}

void KyVodTransfer::Run() noexcept {
    try {
        RunThrowing();
    } catch (const std::bad_alloc&) {
        if (!Stopped()) Finish(kKyVodResultWriteFailed, L"out of memory");
    } catch (...) {
        if (!Stopped()) Finish(kKyVodResultWriteFailed, L"unexpected failure");
    }
}

void KyVodTransfer::Report(LONGLONG progress, LONGLONG total, long status, const wchar_t* text) {
    if (!Stopped()) m_callback->OnProgress(progress, total, status, text);
}

void KyVodTransfer::Finish(long result, const std::wstring& text) {
    KyVodLog(L"run ended: result=%ld (%ls)", result, text.c_str());
    m_callback->OnStopBinding(result, text.c_str());
}

LONGLONG KyVodTransfer::FreeDiskBytes(const std::wstring& folder) const {
    if (m_limits.freeDiskBytes >= 0) return m_limits.freeDiskBytes;
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(folder.empty() ? nullptr : folder.c_str(), &available, nullptr, nullptr)) {
        return LLONG_MAX;  // unknown: let the writes tell
    }
    return available.QuadPart > static_cast<ULONGLONG>(LLONG_MAX) ? LLONG_MAX
                                                                   : static_cast<LONGLONG>(available.QuadPart);
}

void KyVodTransfer::RunThrowing() {
    m_callback->OnStartBinding();
    std::unique_ptr<KyVodSource> source = KyVodSourceForAddress(m_source);
    if (!source) {
        Finish(kKyVodResultBadAddress, L"unsupported address");
        return;
    }
    KyVodWorkFiles files(m_savePath, SourceIdOf(m_source));
    LONGLONG savedTotal = -1;
    const LONGLONG resumeAt = files.ResumeOffset(&savedTotal);

    std::wstring reason;
    LONGLONG start = 0, total = 0;
    long result = source->Open(resumeAt, &start, &total, &reason);
    // The saved part belongs to a file of another size: begin again.
    if (result == kKyVodResultOk && start > 0 && savedTotal != total) result = source->Open(0, &start, &total, &reason);
    if (Stopped()) return;
    if (result != kKyVodResultOk) {
        Finish(result, reason);
        return;
    }
    KyVodLog(L"run: %ls source, %lld of %lld bytes kept", source->Kind(), start, total);
    result = files.Open(start, &reason);
    if (result != kKyVodResultOk) {
        Finish(result, reason);
        return;
    }
    files.SaveProgress(total, start);
    Report(start, total, kKyVodStatusSegment, L"segments:1");

    const LONGLONG freeBytes = FreeDiskBytes(files.folder());
    if (total - start > freeBytes) {
        if (Stopped()) return;
        Finish(kKyVodResultDiskFull, L"disk space is not enough:" + std::to_wstring(freeBytes));
        return;
    }
    Report(start, total, kKyVodStatusDataBegin, nullptr);

    const DWORD chunk = ChunkFor(m_limits.bytesPerSecond);
    std::vector<char> buffer(chunk);
    const DWORD runStart = GetTickCount();
    DWORD lastSave = runStart;
    LONGLONG received = start;
    for (;;) {
        if (Stopped()) break;
        DWORD read = 0;
        result = source->Read(buffer.data(), chunk, &read, &reason);
        if (result != kKyVodResultOk) break;
        if (read == 0) break;
        if (received + read > total) {
            result = kKyVodResultTransferBroken;
            reason = L"more data than announced";
            break;
        }
        result = files.Append(buffer.data(), read, &reason);
        if (result == kKyVodResultDiskFull) {
            reason = L"disk space is not enough:" + std::to_wstring(FreeDiskBytes(files.folder()));
        }
        if (result != kKyVodResultOk) break;
        received += read;
        const DWORD now = GetTickCount();
        if (now - lastSave >= kProgressSaveIntervalMs) {
            files.SaveProgress(total, received);
            lastSave = now;
        }

        const DWORD elapsed = now - runStart;
        const LONGLONG runBytes = received - start;
        const LONGLONG speed = elapsed >= 500 ? runBytes * 1000 / elapsed : 0;
        wchar_t text[48];
        swprintf(text, _countof(text), L"speed:%lld", speed);
        Report(received, total, kKyVodStatusData, text);

        if (m_limits.bytesPerSecond > 0) {
            // Wait until the run's average falls to the cap; a stop ends the wait at once.
            const LONGLONG due = runBytes * 1000 / m_limits.bytesPerSecond;
            const DWORD at = GetTickCount() - runStart;
            if (due > at) WaitForSingleObject(m_stopEvent, static_cast<DWORD>(due - at));
        }
    }
    // Everything appended so far is on disk: a pause or failure resumes from all of it.
    files.SaveProgress(total, received);
    if (Stopped()) return;
    if (result == kKyVodResultOk && received < total) {
        result = kKyVodResultTransferBroken;
        reason = L"transfer ended early";
    }
    if (result != kKyVodResultOk) {
        files.Close();
        Finish(result, reason);
        return;
    }
    Report(received, total, kKyVodStatusDataEnd, nullptr);
    // Once the data is complete the outcome is reported even if a stop came in meanwhile.
    result = files.Complete(&reason);
    Finish(result, result == kKyVodResultOk ? std::wstring(L"ok") : reason);
}
