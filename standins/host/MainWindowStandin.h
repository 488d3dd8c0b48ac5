#pragma once
// The host's main window ("ui/mainwindow;1") as the library sees it: an IDispatch with the
// script members "execScript", "showModalDialog", "AddDwonloadTask", "OnDragDownloadTask",
// "VasVip" and the property "showStartDownloadWnd", the download window's members
// "DownloadFinishTip", "ShowDownloadTask" and "size", the search box's members
// "ShowSearchWindow", "setSearchEditInputChange", "showSearchDetail" and "skipSearchResult",
// the side panel's "infobtnfunc2" (a programme's detail page), "infobtnfuncNoSwitch" and
// "SetSelectedTabName", and IMainWindowEx. Every call is recorded with its arguments; answers come from state the
// test or the demo sets. Modal dialogs, whether opened by "showModalDialog", by a script or
// by OpenWindow, answer as configured; "BatchDownload.xml" without a handler of the test's
// runs the batch dialog stand-in (BatchDialogStandin.h).
#include <windows.h>
#include <oaidl.h>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/IMainWindowEx.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/ScriptCall.h"

namespace host_standins {

constexpr wchar_t kBatchDialogName[] = L"BatchDownload.xml";

// One call the main window received.
struct MainWindowCall {
    std::wstring member;              // script member name, or "OpenWindow"
    WORD flags = 0;                   // DISPATCH_METHOD or DISPATCH_PROPERTYGET (0 for OpenWindow)
    LCID lcid = 0;                    // locale the caller passed
    UINT namedArgs = 0;               // named arguments the caller passed
    std::vector<VARIANT> args;        // copies in call order, owned (cleared with the call)
    bool scriptParsed = false;        // execScript: the text was one call the stand-in reads
    ScriptCall script;                // execScript: the parsed call

    MainWindowCall() = default;
    MainWindowCall(const MainWindowCall& other);
    MainWindowCall& operator=(const MainWindowCall& other) = delete;
    ~MainWindowCall();
    // Argument i as text (a BSTR argument), empty otherwise.
    std::wstring ArgText(size_t i) const;
};

// What a modal dialog answers; it may change other stand-ins' state (a login, say).
using DialogHandler = std::function<long(const MainWindowCall& call)>;

class CMainWindowStandin : public RefCounted<IDispatch, IMainWindowEx> {
public:
    // Dispatch ids of the members.
    enum : DISPID {
        kExecScript = 1, kShowModalDialog, kAddDownloadTask, kVasVip, kShowStartDownloadWnd, kOnDragDownloadTask,
        kDownloadFinishTip, kShowDownloadTask, kSize
    };

    // The search box's members: recorded, answered S_OK when their arguments count right.
    enum : DISPID { kShowSearchWindow = 20, kSetSearchEditInputChange, kShowSearchDetail, kSkipSearchResult };
    // The side panel's member: recorded, answered S_OK with its two arguments.
    enum : DISPID { kInfoButton = 30 };
    // The playlist's: the information pane of what plays opened, without switching it.
    enum : DISPID { kInfoButtonNoSwitch = 40 };
    // The side panel's tab switch ("SetSelectedTabName" (tab name)): recorded.
    enum : DISPID { kSetSelectedTabName = 41 };

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

    HRESULT STDMETHODCALLTYPE OpenWindow(BSTR fileName, BSTR text, BSTR options, IDispatch** window) override;

    // State the answers come from.
    void SetDialogResult(const std::wstring& dialog, long result);       // default 0
    void SetDialogHandler(const std::wstring& dialog, DialogHandler handler);
    void SetVipGranted(bool granted) { m_vipGranted = granted; }
    void SetStartDownloadWndShown(bool shown) { m_startDownloadWndShown = shown; }
    // Called with each "AddDwonloadTask" call (the new-download dialog opening); none by default.
    void SetAddDownloadTaskHandler(std::function<void(const MainWindowCall& call)> handler) {
        m_addDownloadTaskHandler = std::move(handler);
    }
    // Called inside each call of the search box's and the download window's members (the
    // script acting then); none by default.
    void SetMemberHandler(std::function<void(const MainWindowCall& call)> handler) { m_memberHandler = std::move(handler); }
    // The popup windows that scripts and OpenWindow opened answer this as "returnValue";
    // "QrcodeDownloadWnd.xml" answers 2 (stay open) while the mouse is over it.
    void SetPopupReturnValue(long value) { m_popupReturnValue = value; }

    const std::deque<MainWindowCall>& Calls() const { return m_calls; }
    // Calls of one member, in order.
    std::vector<const MainWindowCall*> CallsOf(const std::wstring& member) const;
    // Names of the dialogs shown modally, in order.
    const std::vector<std::wstring>& DialogsShown() const { return m_dialogsShown; }
    void ClearCalls();

    long popupReturnValue() const { return m_popupReturnValue; }

private:
    long RunDialog(const std::wstring& dialog, const MainWindowCall& call);
    HRESULT ExecScript(MainWindowCall& call, VARIANT* result, EXCEPINFO* excep);
    HRESULT MakePopup(const std::wstring& file, IDispatch** popup);

    std::deque<MainWindowCall> m_calls;                  // every call, in order; kept in place while handlers run
    std::vector<std::wstring> m_dialogsShown;            // modal dialogs in order
    std::map<std::wstring, long> m_dialogResults;        // by dialog file name
    std::map<std::wstring, DialogHandler> m_dialogHandlers;  // by dialog file name; before results
    bool m_vipGranted = false;                           // answer of "VasVip"
    bool m_startDownloadWndShown = false;                // value of "showStartDownloadWnd"
    long m_popupReturnValue = 0;                         // "returnValue" of opened popups
    std::function<void(const MainWindowCall&)> m_addDownloadTaskHandler;  // empty: the call is only recorded
    std::function<void(const MainWindowCall&)> m_memberHandler;           // empty: the calls are only recorded
};

// A main window registered as "ui/mainwindow;1"; null before UbexStartup.
CComPtr<CMainWindowStandin> InstallMainWindow();

}  // namespace host_standins
