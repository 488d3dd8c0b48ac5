/*
 * Plays the host's batch-download dialog around the real list component. RunBatchDialog creates
 * the component, registers the settings object, opens a window, puts the list in it and fills the
 * list from the download manager's collection folder. A callback set beforehand through
 * SetBatchDialogUser then acts as the person at the dialog, and its return value becomes the
 * dialog's result. Afterwards the list, the folder's contents, the window and the registration are
 * taken down in that order.
 */
#include "standins/host/BatchDialogStandin.h"

#include <new>

#include "host/ContractId.h"
#include "host/IHostServiceManager.h"
#include "host/IWidget.h"
#include "platform/ComBSTR.h"
#include "standins/host/HostStandins.h"
#include "standins/ubex/Ubex.h"

namespace host_standins {

namespace {

constexpr wchar_t kSettingsContract[] = HOST_CONTRACT(L"batDownload;1");
constexpr wchar_t kComponentContract[] = HOST_CONTRACT(L"batdownloadwnd_3;1");
constexpr wchar_t kMgrContract[] = HOST_CONTRACT(L"chDownloadMgr;1");
constexpr wchar_t kDialogClass[] = L"TamrelStandinBatchDialog";
constexpr int kDialogWidth = 520;
constexpr int kDialogHeight = 360;

// Holds the one callback shared by the whole process; it is empty until SetBatchDialogUser is
// called and stays set from one dialog run to the next.
BatchDialogUser& User() {
    static BatchDialogUser user;
    return user;
}

HWND MakeDialogWindow() {
    static ATOM atom = 0;
    // A window class can be registered only once per process under a name, so the atom is kept;
    // after a failed registration it is still 0 and the next call tries again.
    if (!atom) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kDialogClass;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        atom = RegisterClassW(&wc);
    }
    return CreateWindowExW(0, kDialogClass, L"BatchDownload.xml", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kDialogWidth,
                           kDialogHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The episodes of the manager's collection folder into the list, as the dialog's script adds them.
void FillFromCollection(IHostServiceManager* services, IBatchDownloadWnd* batch, ICollectionFolder** folderOut) {
    // The folder is handed out only when the end is reached. Each early return leaves the caller's
    // pointer null, and the caller then clears no collection.
    CComPtr<IUnknown> object;
    if (FAILED(services->GetService(CComBSTR(kMgrContract), &object)) || !object) return;
    CComQIPtr<IDownloadMgr> mgr(object);
    CComPtr<ICollectionFolder> folder;
    if (!mgr || FAILED(mgr->GetCollectionFolder(&folder)) || !folder) return;
    // Starting from 0 means a length that cannot be read adds no tasks, while the begin and end
    // calls still come as a pair.
    long count = 0;
    folder->get_length(&count);
    batch->BeginAddTask();
    for (long i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        if (SUCCEEDED(folder->get_item(i, &item)) && item) batch->AddHjTaskToWnd(item);
    }
    batch->EndAddTask();
    *folderOut = folder.Detach();
}

}  // namespace

HRESULT STDMETHODCALLTYPE CBatchSettingsStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBatchSettingsStandin::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // Names are looked up one at a time and without regard to case; a request for several names at
    // once is refused.
    if (!names || !ids || count != 1 || !names[0]) return E_INVALIDARG;
    if (_wcsicmp(names[0], L"ChangeSelectState") == 0) {
        ids[0] = kChangeSelectState;
    } else if (_wcsicmp(names[0], L"IsAutoBuildFolder") == 0) {
        ids[0] = kIsAutoBuildFolder;
    } else {
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBatchSettingsStandin::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params,
                                                        VARIANT* result, EXCEPINFO*, UINT*) {
    // Neither member takes arguments. The call flags are not looked at, so a property read and a
    // method call get the same answer.
    if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    if (result) VariantInit(result);
    switch (dispid) {
    case kChangeSelectState:
        // Counted before the hook runs, so the hook already sees this call in the total.
        ++m_changeSelectState;
        if (m_whileChanging) {
            const auto hook = m_whileChanging;  // a copy: the hook may set another one
            hook();
        }
        return S_OK;
    case kIsAutoBuildFolder:
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = m_autoBuildFolder ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

CBatchSettingsStandin* BatchSettings() {
    // The reference it is created with is never released, so registering and unregistering it for
    // each dialog cannot bring the count to zero and delete it.
    static CBatchSettingsStandin* settings = new CBatchSettingsStandin();  // lives for the process
    return settings;
}

void SetBatchDialogUser(BatchDialogUser user) { User() = std::move(user); }

long RunBatchDialog() {
    CComPtr<IHostServiceManager> services;
    if (FAILED(UbexGetServiceManager(&services)) || !services) return 0;
    CComPtr<IUnknown> component;
    if (FAILED(services->CreateInstance(CComBSTR(kComponentContract), &component)) || !component) return 0;
    CComQIPtr<IWidget> widget(component);
    CComQIPtr<IBatchDownloadWnd> batch(component);
    if (!widget || !batch) return 0;
    // Registered before the list window is created and removed only after the dialog is gone, so
    // the component can find the settings at any point of the window's life.
    if (FAILED(RegisterStandin(kSettingsContract, static_cast<IDispatch*>(BatchSettings())))) return 0;
    long result = 0;
    HWND dialog = MakeDialogWindow();
    HWND list = dialog ? widget->Create(dialog, 0) : nullptr;
    if (list) {
        RECT client;
        GetClientRect(dialog, &client);
        // The popup has no border or caption, so its client area is the full 520 by 360 and the
        // list covers all of it.
        SetWindowPos(list, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
        CComPtr<ICollectionFolder> folder;
        FillFromCollection(services, batch, &folder);
        BatchDialogSession session;
        session.dialog = dialog;
        session.list = list;
        session.component = component;
        session.batch = batch;
        session.settings = BatchSettings();
        // With no callback set the dialog closes at once with 0, the same value that a failed
        // start returns.
        if (User()) result = User()(session);
        // The list goes through its own Destroy while its parent still exists; destroying the
        // dialog first would take the child window with it.
        widget->Destroy();
        if (folder) folder->ClearCollection();
    }
    if (dialog) DestroyWindow(dialog);
    UnregisterStandin(kSettingsContract);
    return result;
}

}  // namespace host_standins
