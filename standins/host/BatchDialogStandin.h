#pragma once
// The host's batch download dialog "BatchDownload.xml" as its script runs it: it registers
// its settings object as "batDownload;1", creates the library's "batdownloadwnd_3;1", embeds
// it through IWidget, fills it with the episodes of the download manager's collection folder
// (BeginAddTask, AddHjTaskToWnd for each, EndAddTask), lets the user act on it, then destroys
// it, empties the collection folder and removes its settings object again.
//
// What the user does is the test's or the demo's (SetBatchDialogUser); without a user the
// dialog is cancelled at once.
#include <windows.h>
#include <oaidl.h>
#include <functional>
#include <string>

#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "tamrel.h"

namespace host_standins {

// The dialog's settings object: "ChangeSelectState" (each call counted) and
// "IsAutoBuildFolder" (the dialog's "build a folder per collection" box, settable).
class CBatchSettingsStandin : public NoTypeInfoDispatch<RefCounted<IDispatch>> {
public:
    enum : DISPID { kChangeSelectState = 1, kIsAutoBuildFolder };

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;

    void SetAutoBuildFolder(bool on) { m_autoBuildFolder = on; }
    bool AutoBuildFolder() const { return m_autoBuildFolder; }
    int ChangeSelectStateCalls() const { return m_changeSelectState; }
    // Runs inside each "ChangeSelectState" call (the dialog's script acting then); empty: none.
    void SetWhileChangingSelection(std::function<void()> hook) { m_whileChanging = std::move(hook); }
    void Reset() {
        m_autoBuildFolder = false;
        m_changeSelectState = 0;
        m_whileChanging = nullptr;
    }

private:
    bool m_autoBuildFolder = false;  // answer of "IsAutoBuildFolder"
    int m_changeSelectState = 0;     // "ChangeSelectState" calls since the last Reset
    std::function<void()> m_whileChanging;  // the hook of SetWhileChangingSelection
};

// The open dialog, for the user's actions; everything is borrowed for the session.
struct BatchDialogSession {
    HWND dialog = nullptr;                 // the host dialog's window
    HWND list = nullptr;                   // the component's window inside it
    IUnknown* component = nullptr;         // the library's object
    IBatchDownloadWnd* batch = nullptr;
    CBatchSettingsStandin* settings = nullptr;
};
// Returns the dialog's result.
using BatchDialogUser = std::function<long(BatchDialogSession& session)>;

// The process's one settings object.
CBatchSettingsStandin* BatchSettings();
// The user of the dialogs opened from now on; an empty function cancels them.
void SetBatchDialogUser(BatchDialogUser user);
// Runs the dialog as above; 0 when it could not open (no service manager, no component).
long RunBatchDialog();

}  // namespace host_standins
