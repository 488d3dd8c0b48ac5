/*
 * Turns a main-window call for a new download into an open dialog, and later into a callback to
 * the download manager. The answer is worked out in full when the dialog opens, kept by channel id
 * in one process-wide state, and delivered by a timer or, when held, on request. Delivery removes
 * the dialog before it calls back, so a dialog answers at most once.
 */
#include "standins/host/NewDownloadDialogStandin.h"

#include <cstdio>
#include <map>

#include "host/ContractId.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/HostStandins.h"
#include "standins/host/ScriptObjectStandin.h"
#include "standins/host/StandinAnswer.h"
#include "standins/ubex/Ubex.h"

namespace host_standins {
namespace {

// What one open dialog will answer.
struct PendingAnswer {
    long channelId = 0;
    std::wstring savePath;
    long selFt = -1;
    bool confirm = true;
    bool createdFolder = false;
    UINT_PTR timer = 0;  // armed delivery, 0 when held
};

struct State {
    CComPtr<IDownloadMgr> mgr;
    NewDownloadAnswer answer;
    bool hold = false;
    NewDownloadDialogLog log;
    std::map<long, PendingAnswer> open;  // open dialogs by channel
};

State& St() {
    static State* state = new State();  // process lifetime: answers may come after a test's end
    return *state;
}

std::wstring Contract(long channelId) {
    wchar_t text[96];
    swprintf(text, 96, HOST_CONTRACT(L"newDownload;%d"), static_cast<int>(channelId));
    return text;
}


// Ends a dialog without an answer: the timer is cancelled while its id is still known, then the
// entry and the registration go. A channel with no open dialog is ignored, so callers need not
// check first.
void CloseDialog(long channelId) {
    auto it = St().open.find(channelId);
    if (it == St().open.end()) return;
    if (it->second.timer) StandinCancelAnswer(it->second.timer);
    St().open.erase(it);
    UnregisterStandin(Contract(channelId).c_str());
}

// The returned pointer is borrowed: either the state or found holds the reference, so the caller
// must keep found alive while it uses the result.
IDownloadMgr* Manager(CComPtr<IDownloadMgr>& found) {
    if (St().mgr) return St().mgr;
    CComPtr<IHostServiceManager> services;
    if (FAILED(UbexGetServiceManager(&services)) || !services) return nullptr;
    CComBSTR contract(HOST_CONTRACT(L"chDownloadMgr;1"));
    CComPtr<IUnknown> object;
    services->GetService(contract, &object);
    if (object) object->QueryInterface(IID_IDownloadMgr, reinterpret_cast<void**>(&found));
    return found;
}

void Deliver(long channelId) {
    auto it = St().open.find(channelId);
    if (it == St().open.end()) return;
    // Copied because CloseDialog erases the entry. Closing comes before the callback, so a
    // callback that opens the same channel again gets a new dialog that is not closed here.
    const PendingAnswer answer = it->second;
    CloseDialog(channelId);
    CComPtr<IDownloadMgr> found;
    IDownloadMgr* mgr = Manager(found);
    if (!mgr) return;
    ++St().log.answered;
    St().log.lastSavePath = answer.savePath;
    mgr->newDownloadCallBack(channelId, answer.confirm ? VARIANT_TRUE : VARIANT_FALSE,
                             CComBSTR(answer.savePath.c_str()), answer.selFt,
                             answer.createdFolder ? VARIANT_TRUE : VARIANT_FALSE);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    for (auto& pair : St().open) {
        if (pair.second.timer == timer) {
            // Marked as fired so that CloseDialog does not cancel it. The loop must return after
            // Deliver, which erases the entry the loop stands on.
            pair.second.timer = 0;
            Deliver(pair.first);
            return;
        }
    }
}

std::wstring Arg(const MainWindowCall& call, size_t i) { return call.ArgText(i); }

long ArgLong(const MainWindowCall& call, size_t i, long fallback) {
    if (i >= call.args.size()) return fallback;
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(&call.args[i]), 0, VT_I4))) return fallback;
    return v.lVal;
}

void OnAddDownloadTask(const MainWindowCall& call) {
    State& st = St();
    ++st.log.opened;
    const long channelId = _wtol(Arg(call, 5).c_str());
    // _wtol gives 0 for text that is not a number; such a call is counted as opened but gets no
    // dialog.
    if (channelId <= 0) return;
    // A second call for an open channel replaces its dialog, and the first one's answer is
    // dropped.
    CloseDialog(channelId);
    PendingAnswer answer;
    answer.channelId = channelId;
    answer.confirm = st.answer.confirm;
    answer.selFt = st.answer.selFt != -1 ? st.answer.selFt : ArgLong(call, 10, -1);
    std::wstring folder = st.answer.folder.empty() ? Arg(call, 3) : st.answer.folder;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    const std::wstring collection = Arg(call, 1);
    if (st.answer.createCollectionFolder && !collection.empty()) {
        folder += collection + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        answer.createdFolder = true;
    }
    // With folder "D:\Films", collection "Show", name "E01" and extension ".mp4", the path is
    // "D:\Films\Show\E01.mp4" if the collection folder is asked for, else "D:\Films\E01.mp4". The
    // extension must bring its own dot.
    answer.savePath = folder + Arg(call, 4) + Arg(call, 6);
    // The dialog's script object: "Close" only.
    CComPtr<CScriptObjectStandin> dialog = MakeScriptObject();
    if (!dialog) return;
    dialog->AddMember(L"Close", [channelId](DISPPARAMS*, VARIANT*) {
        ++St().log.closed;
        CloseDialog(channelId);
        return S_OK;
    });
    RegisterStandin(Contract(channelId).c_str(), static_cast<IDispatch*>(dialog.p));
    if (!st.hold) answer.timer = StandinPostAnswer(&OnTimer);
    st.open[channelId] = answer;
}

}  // namespace

void InstallNewDownloadDialog(CMainWindowStandin* window, IDownloadMgr* mgr) {
    St().mgr = mgr;
    if (window) window->SetAddDownloadTaskHandler(&OnAddDownloadTask);
}

// Applies to dialogs opened from now on; open ones keep the answer computed at their opening.
void SetNewDownloadAnswer(const NewDownloadAnswer& answer) { St().answer = answer; }
void SetNewDownloadHold(bool hold) { St().hold = hold; }

int NewDownloadDeliverHeld() {
    // The ids are gathered first because Deliver erases from the map being walked.
    std::vector<long> held;
    for (const auto& pair : St().open)
        if (!pair.second.timer) held.push_back(pair.first);
    for (long channelId : held) Deliver(channelId);
    return static_cast<int>(held.size());
}

NewDownloadDialogLog& NewDownloadLog() { return St().log; }

void NewDownloadReset() {
    std::vector<long> open;
    for (const auto& pair : St().open) open.push_back(pair.first);
    // Closing cancels the timers, so no old answer reaches the fresh state. The window keeps its
    // handler and can still open dialogs.
    for (long channelId : open) CloseDialog(channelId);
    St().mgr.Release();
    St().answer = NewDownloadAnswer();
    St().hold = false;
    St().log = NewDownloadDialogLog();
}

}  // namespace host_standins
