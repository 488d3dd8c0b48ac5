#include "download/StatisticsReports.h"

#include <cstring>
#include <new>
#include <string>

#include "download/ModuleThread.h"
#include "platform/DebugTrace.h"
#include "module/ZoraLibImports.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComVariant.h"

namespace {
constexpr int kReportRecordKind = 4;
constexpr char kReportName[] = "clientapp";
constexpr int kDiskIdChars = 260;
constexpr double kUnixEpochAsOleDate = 25569.0;
constexpr UINT kPostArgs = 4;

// Sets the record's fields in order and keeps a copy of them for the log, the disk id aside.
class ReportFields {
public:
    explicit ReportFields(IReportRecord* record) : m_record(record) {}
    void Text(const wchar_t* key, const wchar_t* value, bool logged = true) {
        m_record->SetValue(key, value ? value : L"");
        if (!logged) return;
        if (!m_log.empty()) m_log += L"&";
        m_log += key;
        m_log += L"=";
        m_log += value ? value : L"";
    }
    // A 32-bit value widened with its sign and written unsigned: -1 becomes 18446744073709551615.
    void Number(const wchar_t* key, long value) {
        Text(key, std::to_wstring(static_cast<unsigned long long>(static_cast<long long>(value))).c_str());
    }
    const std::wstring& log() const { return m_log; }

private:
    IReportRecord* m_record;  // borrowed
    std::wstring m_log;       // "key=value&..." without the disk id
};

std::wstring DiskId() {
    wchar_t id[kDiskIdChars] = {};
    if (!zoralib::GetDiskId(id, kDiskIdChars)) id[0] = 0;
    id[kDiskIdChars - 1] = 0;
    return id;
}

// Whole seconds since 1970-01-01 UTC, as the OLE date of the system time gives them.
std::wstring UnixTimeText() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    now.wMilliseconds = 0;
    DATE date = 0.0;
    SystemTimeToVariantTime(&now, &date);
    const double seconds = (date - kUnixEpochAsOleDate) * 86400.0 + 0.5;
    return std::to_wstring(static_cast<long long>(seconds * 100.0 / 100.0));
}

// The thirteen fields of a report, in the order they are set.
struct ReportValues {
    long d = 0;            // 0 start of a download, 1 its successful end
    long channelId = 0;
    std::wstring name;     // the programme's name
    long g = 0, h = 0;     // cost in whole seconds and average KB/s; 0 at the start
    long i = 0, j = 0;     // super HD flag; the channel id again, or the VIP flag
    long selFt = -1;
};

void FillReport(IReportRecord* record, const ReportValues& v, std::wstring* logText) {
    ReportFields f(record);
    f.Number(L"Action", 0);
    f.Number(L"A", 18);
    f.Number(L"B", 1);
    f.Text(L"C", DiskId().c_str(), false);
    f.Number(L"D", v.d);
    f.Number(L"E", v.channelId);
    f.Text(L"F", v.name.c_str());
    f.Number(L"G", v.g);
    f.Number(L"H", v.h);
    f.Number(L"I", v.i);
    f.Number(L"J", v.j);
    f.Text(L"K", UnixTimeText().c_str());
    f.Number(L"L", v.selFt);
    if (logText) *logText = f.log();
}

std::wstring Text(ITask* task, HRESULT (STDMETHODCALLTYPE ITask::*get)(BSTR*)) {
    CComBSTR value;
    (task->*get)(&value);
    return value.Length() ? std::wstring(value, value.Length()) : std::wstring();
}

long SelFt(ITask* task) {
    long selFt = -1;
    if (FAILED(task->get_selFt(&selFt))) selFt = -1;
    return selFt;
}

// The posting call: dispid 4 with, in call order, "", "1", the report and 0.
long PostReport(IDispatch* manager, const wchar_t* text, long count) {
    CComVariant args[kPostArgs];  // the last argument first
    args[0] = CComVariant(0L);
    args[1] = CComVariant(text);
    args[2] = CComVariant(std::to_wstring(count).c_str());
    args[3] = CComVariant(L"");
    DISPPARAMS params = {args, nullptr, kPostArgs, 0};
    CComVariant result;
    if (FAILED(manager->Invoke(kDispidComManagerPostReport, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                               &result, nullptr, nullptr)))
        return 0;
    CComVariant asLong;
    return SUCCEEDED(asLong.ChangeType(VT_I4, &result)) ? asLong.lVal : 0;
}

HRESULT GetHostComManager(IDispatch** manager) { return zoralib::GetComManager(manager); }

DWORD WINAPI ReportThreadProc(void* param) {
    wchar_t* text = static_cast<wchar_t*>(param);
    CoInitialize(nullptr);
    if (text) {
        try {
            CComPtr<IDispatch> manager;
            if (SUCCEEDED(GetHostComManager(&manager)) && manager) PostReport(manager, text, 1);
        } catch (...) {
        }
        delete[] text;
    }
    CoUninitialize();
    return 0;
}

// Serialises record and posts it from a worker thread that owns a copy of the text.
void SendReport(IReportRecord* record) {
    CComBSTR serialized;
    if (FAILED(record->Serialize(&serialized)) || !serialized) return;
    const size_t chars = serialized.Length();
    wchar_t* copy = new (std::nothrow) wchar_t[chars + 1];
    if (!copy) return;
    std::memcpy(copy, serialized.m_str, chars * sizeof(wchar_t));
    copy[chars] = 0;
    if (!StartModuleThread(&ReportThreadProc, copy)) delete[] copy;
}

CComPtr<IReportRecord> NewRecord() {
    CComPtr<IReportRecord> record;
    record.Attach(zoralib::CreateReportRecord(kReportRecordKind));
    if (record) record->SetName(kReportName);
    return record;
}
}  // namespace

void ReportStartDownload(IDownloadingTask* task) noexcept {
    if (!task) return;
    try {
        ReportValues v;
        long channelType = 0;
        task->get_channelId(&v.channelId);
        task->get_channelType(&channelType);
        v.name = Text(task, &ITask::get_origName);
        v.selFt = SelFt(task);
        v.i = (channelType & 2) ? 1 : 0;
        v.j = v.channelId;
        CComPtr<IReportRecord> record = NewRecord();
        if (!record) return;
        FillReport(record, v, nullptr);
        SendReport(record);
    } catch (...) {
        DebugTrace(L"[DownloadMgr]start-download report: out of memory");
    }
}

void ReportDownloadOk(ITask* task) noexcept {
    DebugTrace(L"------------[DownloadMgr]Upload download ok, post CDN data--------");
    CComQIPtr<IFinishTask> finished(task);
    if (!finished) return;
    try {
        ReportValues v;
        long costTime = 0, channelType = 0;
        LONGLONG fileSize = 0;
        finished->get_channelId(&v.channelId);
        finished->get_fileSize(&fileSize);
        finished->get_costTime(&costTime);
        v.name = Text(finished, &ITask::get_origName);
        finished->get_channelType(&channelType);
        v.selFt = SelFt(finished);
        if (costTime <= 0) return;
        const float kilobytes = static_cast<float>(static_cast<double>(fileSize) / 1024.0);
        const float speed = kilobytes / (static_cast<float>(costTime) / 1000.0f);
        v.d = 1;
        v.g = costTime / 1000;
        v.h = static_cast<long>(speed);
        v.i = (channelType & 2) ? 1 : 0;
        v.j = (channelType & 1) ? 1 : 0;
        CComPtr<IReportRecord> record = NewRecord();
        if (!record) return;
        std::wstring logText;
        FillReport(record, v, &logText);
        // The disk identifier goes to the statistics only, never to the log.
        DebugTrace(L"[DownloadMgr]Upload CDN data DownloadOK:%s", logText.c_str());
        SendReport(record);
    } catch (...) {
        DebugTrace(L"[DownloadMgr]download-ok report: out of memory");
    }
}
