// Tip dialogs, host queries, request ids, pausing every task and the in-place re-download.
#include "download/KyDownloadTaskMgr.h"

#include "host/ISkinManager.h"
#include "module/HostServices.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"

namespace {
constexpr wchar_t kMainWindowContract[] = HOST_CONTRACT(L"ui/mainwindow;1");
constexpr wchar_t kPassportService[] = HOST_CONTRACT(L"passport;1");
constexpr wchar_t kDownloadMgrWndService[] = L"DownloadMgrWnd";
constexpr wchar_t kTipDialog[] = L"downloadTipDlg.xml";
// Counted in UTF-16 units; showTipDlg splits a longer text at this point.
constexpr UINT kTipQuestionChars = 22;

CComPtr<IDispatch> MainWindow() {
    CComPtr<IDispatch> window;
    // The result is not looked at: a null window is the sign of failure, and callers test for it.
    GetHostService(kMainWindowContract, IID_IDispatch, reinterpret_cast<void**>(&window));
    return window;
}

// The dialog's parameters are separated by ";": a name taken into them keeps its own
// semicolons as the full-width form, so it cannot add or change a parameter.
std::wstring AsDialogText(BSTR value) {
    // The length comes from the BSTR itself, so embedded null characters survive, and a null BSTR
    // counts as length 0.
    std::wstring text(value ? value : L"", SysStringLen(value));
    for (wchar_t& c : text)
        if (c == L';') c = L'\xFF1B';
    return text;
}
}  // namespace

// Calls showModalDialog on the window by name through IDispatch. When the call fails, answer is
// left untouched; when it succeeds with a result that is no number, answer becomes 0.
HRESULT CKyDownloadTaskMgr::CallShowModalDialog(IDispatch* window, const wchar_t* text, long* answer) noexcept {
    LPOLESTR name = const_cast<LPOLESTR>(L"showModalDialog");
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = window->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    CComVariant args[2];  // DISPPARAMS hold the last argument first
    // The method therefore receives the dialog file first and the text second.
    args[0] = CComVariant(text);
    args[1] = CComVariant(kTipDialog);
    DISPPARAMS params = {args, nullptr, 2, 0};
    CComVariant result;
    hr = window->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    CComVariant asLong;
    if (answer && SUCCEEDED(asLong.ChangeType(VT_I4, &result))) *answer = asLong.lVal;
    else if (answer) *answer = 0;
    return S_OK;
}

// True means that a window was found and the call was attempted, not that it succeeded. The caller
// should set answer beforehand, because a failed call does not write it.
bool CKyDownloadTaskMgr::ShowTipDialog(long kind, long, BSTR text, BSTR name, long* answer) noexcept {
    try {
        CComPtr<IDispatch> window = MainWindow();
        if (!window) return false;
        std::wstring dialogText(text ? text : L"", SysStringLen(text));
        // For the text "Delete?", the name "A" and kind 1 the dialog receives
        // "Delete?;A;delfile=0".
        if (name) dialogText += L";" + AsDialogText(name);
        dialogText += kind == 1 ? L";delfile=0" : L";delfile=1";
        CallShowModalDialog(window, dialogText.c_str(), answer);
        return true;
    } catch (...) {
        return false;
    }
}

// Always returns S_OK. The answer is zeroed first, so 0 also covers a missing window, a failed
// call and an exception.
STDMETHODIMP CKyDownloadTaskMgr::showTipDlg(long lType, long, BSTR bstrText, long* lRetCode) {
    if (lRetCode) *lRetCode = 0;
    try {
        CComPtr<IDispatch> window;
        GetHostService(kDownloadMgrWndService, IID_IDispatch, reinterpret_cast<void**>(&window));
        // The download manager window is preferred as the dialog's owner, and the main window is
        // the fallback.
        if (!window) window = MainWindow();
        if (!window) return S_OK;
        const std::wstring text(bstrText ? bstrText : L"", SysStringLen(bstrText));
        std::wstring dialogText = text;
        // A text of 30 units becomes the first 22, a semicolon and the other 8; one of exactly 22
        // is left whole.
        if (text.size() > kTipQuestionChars) dialogText = text.substr(0, kTipQuestionChars) + L";" + text.substr(kTipQuestionChars);
        static const wchar_t* const kMarkers[] = {L";delfile=0", L";delfile=1", L";delfile=2", L";delfile=3"};
        // Type 1 picks ";delfile=0" and type 4 picks ";delfile=3"; any other type adds no marker.
        if (lType >= 1 && lType <= 4) dialogText += kMarkers[lType - 1];
        long answer = 0;
        if (SUCCEEDED(CallShowModalDialog(window, dialogText.c_str(), &answer)) && lRetCode) *lRetCode = answer;
        return S_OK;
    } catch (...) {
        return S_OK;
    }
}

long CKyDownloadTaskMgr::GetStartMode() noexcept {
    CComPtr<ISkinManager> skin;
    if (FAILED(GetHostService(kSkinManagerContract, &skin)) || !skin) return -1;
    // Starting from -1 makes a getter that writes nothing look the same as a missing skin manager.
    long mode = -1;
    skin->GetStartMode(&mode);
    return mode;
}

// Gives "client.download", with ".vip" added only when the login state is 0 and IsVip answers
// VARIANT_TRUE. Without a passport service the plain form is used.
void CKyDownloadTaskMgr::GetDownloadClientType(BSTR* out) noexcept {
    CComBSTR type(L"client.download");
    CComPtr<IPassport> passport;
    if (SUCCEEDED(GetHostService(kPassportService, &passport)) && passport) {
        long state = 0;
        passport->GetLoginState(&state);
        if (state == 0) {
            VARIANT_BOOL vip = VARIANT_FALSE;
            passport->IsVip(&vip);
            if (vip == VARIANT_TRUE) type.Append(L".vip");
        }
    }
    // Ownership passes to the caller. The old value of the out-place is overwritten without being
    // freed, so it must not hold a string.
    if (out) *out = type.Detach();
}

void CKyDownloadTaskMgr::NewRequestGuid(BSTR* out) noexcept {
    if (!out) return;
    *out = nullptr;
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) return;
    LPOLESTR text = nullptr;
    if (FAILED(StringFromIID(guid, &text)) || !text) return;
    // The text has 38 characters with its braces; the loops below strip these and leave 36. On any
    // earlier failure the caller keeps the null set at the start.
    std::wstring s(text);
    CoTaskMemFree(text);
    while (!s.empty() && (s.front() == L'{' || s.front() == L'}')) s.erase(0, 1);
    while (!s.empty() && (s.back() == L'{' || s.back() == L'}')) s.pop_back();
    *out = SysAllocString(s.c_str());
}

void CKyDownloadTaskMgr::PauseAllDownloadingTasks() noexcept {
    // Every task gets the call, whatever its step. Unlike setMaxDownloader, this does not mark the
    // tasks as waiting afterwards.
    for (const CComPtr<IDownloadingTask>& task : DownloadingTasks()) task->PauseDownload(VARIANT_FALSE);
}

bool CKyDownloadTaskMgr::IsStartDownloadWndShown() noexcept {
    CComPtr<IDispatch> window = MainWindow();
    if (!window) return false;
    LPOLESTR name = const_cast<LPOLESTR>(L"showStartDownloadWnd");
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(window->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) return false;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    CComVariant result;
    if (FAILED(window->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                              nullptr)))
        return false;
    // Only a real VT_BOOL holding VARIANT_TRUE counts; a numeric 1 reads as not shown.
    return result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE;
}

// Restarts a task by removing it, giving it a fresh id, writing a new record, returning it to the
// folder and starting it. False can also come after the removal, so it does not mean that nothing
// has changed.
bool CKyDownloadTaskMgr::ReDownloadTask(IDispatch* task) noexcept {
    if (!task || !m_pDownloadingFolder) return false;
    // A row the store keeps keeps the task as it is, under the id of that row.
    if (FAILED(RemoveTask(task, VARIANT_FALSE))) return false;
    const int id = m_taskStore.NextTaskId();
    if (id < 0) return false;
    CComQIPtr<IDownloadingTask> downloading(task);
    if (!downloading) return false;
    downloading->put_taskIdInDb(id);
    // The record comes before the folder, so a task that could not be stored is neither listed nor
    // started.
    if (!InsertDownloadingRecord(downloading)) return false;
    m_pDownloadingFolder->AddTask(downloading);
    // The result is not checked: true means the task is back in the list and was told to begin.
    downloading->BeginDownload();
    return true;
}
