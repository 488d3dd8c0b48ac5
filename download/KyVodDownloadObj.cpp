/*
 * Adapts a downloader component, created from a loaded module, to one download task. Create builds
 * the adapter, its relay and the downloader; Start then opens a run and hands the downloader the
 * relay. Reports made on the downloader's thread come back through the relay to DeliverReport on
 * the owner's thread, where progress of an ended run is dropped and the rest becomes sizes, speed,
 * steps and events on the task. The run epoch ties reports to a run, and the last tick and size
 * form the baseline for speed and cost time. The task may release the adapter from inside a
 * report, so entry points hold a reference.
 */
#include "download/KyVodDownloadObj.h"

#include <cwchar>
#include <new>
#include <numeric>
#include <string>

#include "download/LogRedaction.h"
#include "download/ModuleThread.h"
#include "platform/Barrier.h"
#include "platform/DebugTrace.h"
#include "platform/Result.h"

namespace {

const size_t kMaxSpeedSamples = 5;
const DWORD kSampleIntervalMs = 1000;  // at most one speed sample and progress event a second
// Each of the mailbox's collections must find a sample due, or a task's events come every
// other collection.
static_assert(CKyVodReportMailbox::kCollectIntervalMs > kSampleIntervalMs, "collections come faster than samples");

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

const wchar_t* OrEmpty(const wchar_t* s) { return s ? s : L""; }

}  // namespace

// Gives out the adapter only when every part of it exists. On failure *out stays null and the
// smart pointer drops the half-built adapter, whose destructor closes the relay if there is one.
bool CKyVodDownloadObj::Create(CKyVodDownloadObj** out, HMODULE module, IKyVodDownloadSink* task) {
    if (!out) return false;
    *out = nullptr;
    if (!module || !task) return false;
    HRESULT hr = platform::ComBarrier([&]() -> HRESULT {
        CComPtr<CKyVodDownloadObj> adapter(new (std::nothrow) CKyVodDownloadObj());
        RETURN_IF_NULL_ALLOC(adapter.p);
        CKyVodCallbackRelay* relay = nullptr;
        // The relay borrows the adapter and takes no reference to it, so the two do not keep each
        // other alive; in return the destructor has to close the relay.
        RETURN_IF_FAILED(CKyVodCallbackRelay::Create(adapter.p, &relay));
        // The relay starts with one reference, which Attach takes over without adding another.
        adapter->m_relay.Attach(relay);
        RETURN_IF_FAILED(adapter->CreateDownloader(module));
        adapter->SetTask(task);
        *out = adapter.Detach();
        return S_OK;
    });
    if (FAILED(hr)) {
        DebugTrace(L"[DownloadMgr]create download component failed!");
        return false;
    }
    return true;
}

CKyVodDownloadObj::~CKyVodDownloadObj() {
    DebugTrace(L"[DownloadMgr]>>>>>>>>>>>>>>>download object release!!!!!!!!!!!!!");
    // Comes before the downloader is released: the downloader may still hold the relay and report
    // through it, and after Close such reports no longer reach this object.
    if (m_relay) m_relay->Close();  // drops the reports still waiting
    m_pDownloader.Release();
}

// Asks the module's own DllGetClassObject for the class factory, so the component needs no
// registration on the computer. m_pDownloader is set after the last check, so a failure leaves it
// null, and the methods that use it then answer false.
HRESULT CKyVodDownloadObj::CreateDownloader(HMODULE module) {
    auto getClassObject =
        reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    RETURN_HR_IF_NULL(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), getClassObject);
    CComPtr<IClassFactory> factory;
    RETURN_IF_FAILED(getClassObject(CLSID_KyVodDownloader, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    RETURN_HR_IF_NULL(E_NOINTERFACE, factory.p);
    CComPtr<IKyVodDownloader> downloader;
    RETURN_IF_FAILED(
        factory->CreateInstance(nullptr, __uuidof(IKyVodDownloader), reinterpret_cast<void**>(&downloader)));
    RETURN_HR_IF_NULL(E_NOINTERFACE, downloader.p);
    m_pDownloader = downloader;
    return S_OK;
}

// The new epoch has to be taken before the downloader starts, because its thread may report before
// Start returns, and Deliver would drop progress that does not carry the current epoch.
bool CKyVodDownloadObj::Start(BSTR url, long reserved, BSTR savePath, LONGLONG channelId) {
    if (!m_pDownloader) return false;
    m_pDownloader->SetChannelId(channelId);
    // Reports of a run paused or stopped before still on their way belong to no run now.
    m_runEpoch = m_relay->NextEpoch();
    // The run's thread calls the relay until it ends, and it cannot be waited for when the
    // host unloads this library (under the loader lock, which the thread may need to end):
    // from the first run on the library stays loaded until the process ends, as the
    // downloader does.
    PinModuleUntilProcessEnd();
    // The downloader gets the relay and not this object, so its reports are queued for the owner's
    // thread.
    return SUCCEEDED(m_pDownloader->Start(url, reserved, savePath, m_relay));
}

// Shared by Stop and Pause, which differ in the downloader method they pass. If run 4 is paused,
// m_runEpoch becomes kNoRun, and a late progress report stamped 4 no longer matches in Deliver; if
// the downloader refuses, 4 is put back. Stop reports are not filtered this way.
bool CKyVodDownloadObj::EndRun(HRESULT (STDMETHODCALLTYPE IKyVodDownloader::*end)()) {
    if (!m_pDownloader) return false;
    // Before the call: a downloader that ends its run asynchronously may still report after
    // it returns, and progress from a paused or stopped run must not move the task again.
    const LONG run = m_runEpoch;
    m_runEpoch = kNoRun;
    if (SUCCEEDED((m_pDownloader->*end)())) return true;
    m_runEpoch = run;  // refused: the run goes on and its reports count
    return false;
}

bool CKyVodDownloadObj::Stop() { return EndRun(&IKyVodDownloader::Stop); }

bool CKyVodDownloadObj::Pause() { return EndRun(&IKyVodDownloader::Pause); }

bool CKyVodDownloadObj::SetPlayParams(BSTR param1, const VARIANT& param2, long param3, BSTR param4, long tkCount) {
    if (!m_pDownloader) return false;
    VARIANT byValue = param2;  // an [in] VARIANT passed by value stays the caller's
    return SUCCEEDED(m_pDownloader->SetPlayParams(param1, byValue, param3, param4, tkCount));
}

bool CKyVodDownloadObj::SetClientParams(BSTR clientType, BSTR vvid, BSTR clientParam) {
    if (!m_pDownloader) return false;
    return SUCCEEDED(m_pDownloader->SetClientParams(clientType, vvid, clientParam));
}

bool CKyVodDownloadObj::SetFtParam(long ftParam) {
    if (!m_pDownloader) return false;
    return SUCCEEDED(m_pDownloader->SetFtParam(ftParam));
}

// Moving average over at most the last five samples. After 100, 200, 300, 400 and 500, a sample of
// 600 pushes out the 100 and gives 2000 / 5 = 400. With fewer samples the sum is divided by the
// number present, which is at least one because the new sample is already in.
float CKyVodDownloadObj::AverageSpeed(float sample) {
    if (m_speedSamples.size() >= kMaxSpeedSamples) m_speedSamples.erase(m_speedSamples.begin());
    m_speedSamples.push_back(sample);
    float sum = std::accumulate(m_speedSamples.begin(), m_speedSamples.end(), 0.0f);
    m_averageSpeed = sum / static_cast<float>(m_speedSamples.size());
    return m_averageSpeed;
}

HRESULT STDMETHODCALLTYPE CKyVodDownloadObj::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IKyDownloadCallBack))) return E_NOINTERFACE;
    *out = static_cast<IKyDownloadCallBack*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CKyVodDownloadObj::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }

ULONG STDMETHODCALLTYPE CKyVodDownloadObj::Release() {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

// Off the owner's thread the report goes to the relay, which stamps it with the epoch and queues
// it. On the owner's thread it is handled at once, without an epoch check.
HRESULT STDMETHODCALLTYPE CKyVodDownloadObj::OnProgress(LONGLONG progress, LONGLONG progressMax, long status,
                                                        const wchar_t* text) {
    if (GetCurrentThreadId() != m_ownerThread)
        return m_relay ? m_relay->OnProgress(progress, progressMax, status, text) : S_OK;
    return platform::ComBarrier([&] {
        CComPtr<CKyVodDownloadObj> keep(this);  // the task may release the adapter from inside
        HandleProgress(progress, progressMax, status, text);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE CKyVodDownloadObj::OnStopBinding(long result, const wchar_t* text) {
    if (GetCurrentThreadId() != m_ownerThread) return m_relay ? m_relay->OnStopBinding(result, text) : S_OK;
    return platform::ComBarrier([&] {
        CComPtr<CKyVodDownloadObj> keep(this);
        HandleStopBinding(result, text);
        return S_OK;
    });
}

void CKyVodDownloadObj::DeliverReport(const KyVodCallbackRecord& record) {
    platform::ComBarrier([&] {
        // Held for the call: the task may release the adapter while handling a report.
        CComPtr<CKyVodDownloadObj> keep(this);
        Deliver(record);
        return S_OK;
    });
}

void CKyVodDownloadObj::Deliver(const KyVodCallbackRecord& record) {
    // Null and empty text are kept apart, since a failure without text is logged with a reason of
    // its own.
    const wchar_t* text = record.hasText ? record.text.c_str() : nullptr;
    if (record.kind == KyVodCallbackRecord::Kind::StopBinding) {
        // The outcome of a run counts even after a pause: the file may already be complete.
        HandleStopBinding(record.code, text);
        return;
    }
    if (record.epoch != m_runEpoch) return;  // from a run paused or stopped since
    HandleProgress(record.progress, record.progressMax, record.code, text);
}

// The task check here serves all four handlers, which use m_pTask without testing it again. A
// status with no case is ignored.
void CKyVodDownloadObj::HandleProgress(LONGLONG progress, LONGLONG progressMax, long status, const wchar_t* text) {
    DebugTrace(L"-------------[DownloadMgr]Downlaod Progress---------------");
    if (!m_pTask) return;
    switch (status) {
    case kKyVodStatusDataBegin: OnDataBegin(progress, progressMax); break;
    case kKyVodStatusSegment: OnSegment(progress, progressMax); break;
    case kKyVodStatusData: OnData(progress, progressMax, text); break;
    case kKyVodStatusDataEnd: OnDataEnd(progress); break;
    default: break;
    }
}

// Zero until a data-begin or segment report has started the clock. The unsigned difference stays
// right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 it is 0x200, or 512 ms.
DWORD CKyVodDownloadObj::Elapsed() const { return m_clockStarted ? m_tick() - m_lastTick : 0; }

void CKyVodDownloadObj::AddCostTime(DWORD elapsed) {
    m_pTask->PutCostTime(m_pTask->GetCostTime() + static_cast<long>(elapsed));
}

// The sizes are put on the task before the step and the event, so whoever handles the event finds
// them already current.
void CKyVodDownloadObj::OnDataBegin(LONGLONG progress, LONGLONG progressMax) {
    DebugTrace(L"[DownloadMgr]OnProgress::BeginDownloadData: filesize=%lld", progressMax);
    m_pTask->PutFileSize(progressMax);
    m_pTask->PutCurrentSize(progress);
    m_pTask->MoveToStep(6);
    KyVodEventValues values;
    values.curSize = progress;
    values.totalSize = progressMax;
    values.statusCode = kKyVodStatusDataBegin;
    m_pTask->TranslateEvent(kKyVodEventProgress, values);
    m_lastTick = m_tick();
    // Bytes already there when data begins must not count as speed: if the download begins at
    // 50,000,000 and the next sample is at 50,300,000, it covers 300,000 bytes.
    m_lastSize = progress;
    m_clockStarted = true;
}

void CKyVodDownloadObj::OnSegment(LONGLONG progress, LONGLONG progressMax) {
    DebugTrace(L"[DownloadMgr]OnProgress::Segment");
    if (m_clockStarted) {
        // The time since the last tick is charged before the clock is restarted below; the other
        // way round it would be lost.
        AddCostTime(Elapsed());
        DebugTrace(L"[DownloadMgr]CostTime Seg=%ld", m_pTask->GetCostTime());
    }
    m_lastTick = m_tick();
    m_clockStarted = true;
    m_pTask->MoveToStep(5);
    KyVodEventValues values;
    values.curSize = progress;
    values.totalSize = progressMax;
    values.statusCode = kKyVodStatusSegment;
    m_pTask->TranslateEvent(kKyVodEventProgress, values);
}

// Each report updates the task's size, but speed, cost time and the event wait until a sample is
// due. Reports that return early leave the baseline alone, so their bytes and time go into the
// next sample.
void CKyVodDownloadObj::OnData(LONGLONG progress, LONGLONG progressMax, const wchar_t* text) {
    m_pTask->PutCurrentSize(progress);
    const DWORD elapsed = Elapsed();
    DebugTrace(L"[DownloadMgr]OnProgress interval=%lu, pre=%lu", elapsed, m_lastTick);
    // Exactly 1000 ms is still too early. Progress behind the last sample would give a negative
    // speed, so it is skipped as well.
    if (elapsed <= kSampleIntervalMs || progress < m_lastSize) return;

    AddCostTime(elapsed);
    DebugTrace(L"[DownloadMgr]CostTime Progress=%ld", m_pTask->GetCostTime());
    // Bytes per second: 3,000,000 bytes in 1,500 ms give 3,000,000 / 1.5 = 2,000,000. The check
    // above guarantees a divisor greater than 1.
    const float sample = static_cast<float>(progress - m_lastSize) / (static_cast<float>(elapsed) / 1000.0f);
    m_curSpeed = AverageSpeed(sample);
    DebugTrace(L"[DownloadMgr]OnProgress: statusText=%ls", LogRedactAddresses(text).c_str());
    // The number after the last colon is taken, so a text ending in ":350" gives 350. It replaces
    // the speed shown for this sample but does not enter the average; zero, or text that is not a
    // number, leaves the average in use.
    if (text && wcschr(text, L':')) {
        // The downloader's own measure, when it has one, is the better figure.
        long kernelSpeed = _wtol(wcsrchr(text, L':') + 1);
        if (kernelSpeed > 0) {
            m_curSpeed = static_cast<float>(kernelSpeed);
            DebugTrace(L"[DownloadMgr]OnProgress: use kernel speed =%f", static_cast<double>(m_curSpeed));
        } else {
            DebugTrace(L"[DownloadMgr]OnProgress: kernel speed is 0");
        }
    }
    DebugTrace(L"[DownloadMgr]OnProgress::Data cursize=%lld, presize=%lld, interval=%lu, speed=%f", progress,
               m_lastSize, elapsed, static_cast<double>(m_curSpeed));
    // The baseline moves once the sample is complete, so the next one does not count the same
    // bytes and time again.
    m_lastTick = m_tick();
    m_lastSize = progress;
    const long speed = static_cast<long>(m_curSpeed);
    m_pTask->PutCurrentSize(progress);
    m_pTask->PutCurSpeed(speed);
    m_pTask->MoveToStep(6);
    KyVodEventValues values;
    values.curSize = progress;
    values.totalSize = progressMax;
    values.curSpeed = speed;
    values.statusCode = kKyVodStatusData;
    m_pTask->TranslateEvent(kKyVodEventProgress, values);
}

// Neither a step nor an event follows from the end of the data: whether the download succeeded is
// settled by the stop report in HandleStopBinding.
void CKyVodDownloadObj::OnDataEnd(LONGLONG progress) {
    DebugTrace(L"[DownloadMgr]OnProgress::End Download");
    m_pTask->PutCurrentSize(progress);
    if (m_clockStarted) AddCostTime(Elapsed());
    DebugTrace(L"[DownloadMgr]CostTime End=%ld", m_pTask->GetCostTime());
}

// Settles the outcome of a run. Success sets the full size and tells the task, kKyVodResultNone
// changes nothing, and any other result is a failure that ends in a stopped event.
void CKyVodDownloadObj::HandleStopBinding(long result, const wchar_t* text) {
    if (!m_pTask) return;
    const std::wstring safeText = LogRedactAddresses(text);
    DebugTrace(L"[DownloadMgr]---------------OnStopBinding, errorCode=%ls------------", safeText.c_str());
    IKyVodDownloadSink* task = m_pTask;
    if (result == kKyVodResultOk) {
        DebugTrace(L"[DownloadMgr]one task download succeed!channelId=%ld, name=%ls", task->GetChannelId(),
                   OrEmpty(task->GetOrigName()));
        // The size is set to the whole file because the last data report may have fallen short of
        // it.
        task->PutCurrentSize(task->GetFileSize());
        task->OnDownloadStop();  // may release this adapter; nothing below touches it
        return;
    }
    if (result == kKyVodResultNone) return;

    DebugTrace(L"[DownloadMgr]one task download failed!channelId=%ld, name=%ls, hresult=0x%0lx, reason=%ls",
               task->GetChannelId(), OrEmpty(task->GetOrigName()), static_cast<unsigned long>(result),
               text ? safeText.c_str() : L"UnKnown");
    task->MoveToStep(8);
    task->PutCurSpeed(0);
    KyVodEventValues values;
    values.totalSize = task->GetFileSize();
    if (result == kKyVodResultDiskFull) {
        // The free space goes with the event; the task keeps its real size.
        const wchar_t* colon = text ? wcschr(text, L':') : nullptr;
        // For a full disk totalSize carries the number after the first colon: a text ending in
        // ":1048576" gives 1048576, and a text without a colon gives 0.
        values.totalSize = colon ? _wcstoi64(colon + 1, nullptr, 10) : 0;
        values.errorCode = kKyVodResultDiskFull;
        DebugTrace(L"[DownloadMgr]disk space is not enough.");
    }
    // Sent last, so that handlers find the task with its new step and a speed of 0.
    task->TranslateEvent(kKyVodEventStopped, values);
}
