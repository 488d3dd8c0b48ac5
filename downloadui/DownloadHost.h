#pragma once
// The download window, coclass DownloadHost ("chdownloadwnd_3;1"): a child dialog the host
// embeds through IWidget, laid out and painted from the skin file "download\dtconfig_3.xml",
// with a row of skinned tool buttons, the line naming the programme that is playing and the
// two task lists (downloading and finished). It listens to the download manager and keeps
// the lists current, turns buttons and the host's menu commands into list commands, and
// follows the passport's login state.
//
// Lifetimes: the passport sink lives with the object (FinalConstruct to FinalRelease); the
// registration as "chdownloadwnd_3;1", the download listener, the message filter and the
// skin observer live with the window (WM_INITDIALOG to WM_DESTROY), so an object whose window
// is never made holds nothing, and only the object that registered removes the registration.
//
// The class is split by concern: DownloadHost.cpp (the component: construction, passport,
// IWidget, IMsgFilter), DownloadHostApi.cpp (IDownloadHost), DownloadHostWindow.cpp (the
// dialog, skin and layout), DownloadHostListener.cpp (IDownloadEventFilter),
// DownloadHostButtons.cpp (buttons, list switching, the playing line) and
// DownloadHostAdStrip.cpp (the advertisement pane and its strip).
#include <windows.h>
#include <memory>
#include <string>

#include "downloadui/DownloadHostEvents.h"
#include "downloadui/DownloadListSkin.h"
#include "downloadui/DownloadShell.h"
#include "downloadui/DownloadUiIds.h"
#include "downloadui/TaskCountInfo.h"
#include "downloadui/WidgetImpl.h"
#include "graphics/PaintWindow.h"
#include "graphics/Render.h"
#include "graphics/RenderWindow.h"
#include "graphics/SkinButton.h"
#include "host/IPassport.h"
#include "host/ISkinManagerObserver.h"
#include "host/IMsgManager.h"
#include "host/IWidget.h"
#include "module/HostRegistrations.h"
#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "platform/DialogImpl.h"
#include "platform/DispEventImpl.h"
#include "platform/DispatchImpl.h"
#include "platform/MessageCrackers.h"
#include "platform/ProvideClassInfo.h"
#include "platform/PrintChildren.h"
#include "tamrel.h"

class CAdBrowserWnd;
class CBaseTaskWnd;
class CDownloadingTaskWnd;
class CFinishTaskWnd;
class RenderText;
struct NMREPORTSELCOUNT;

constexpr UINT kDownloadHostPassportSink = 1;

// A listener of the download manager's events: Register(kDownloadMgrContract, listener).
using DownloadListenerRegistration =
    HostRegistration<HostServiceItemTraits<IDownloadMgr, IDownloadEventFilter, &IDownloadMgr::AddDownloadEventListener,
                                           &IDownloadMgr::RemoveDownloadEventListener>>;
extern const IID kDiidPassportEvents;  // _IPassportEvents

// The tool buttons, in the order the window destroys them.
enum DownloadToolButton : int {
    kBtnBegin, kBtnOpenFolder, kBtnPause, kBtnDelete1, kBtnPlay1, kBtnDelete2, kBtnPlay2, kToolButtonCount
};

class CDownloadHost : public CComObjectRootEx<CComMultiThreadModel>,
                      public CComCoClass<CDownloadHost, &CLSID_DownloadHost>,
                      public CDialogImpl<CDownloadHost>,
                      public CPaintWindow<CDownloadHost>,
                      public RenderWindow<CDownloadHost>,
                      public Render,
                      public IWidgetImpl<CDownloadHost>,
                      public IMsgFilter,
                      public ISkinManagerObserver,
                      public IDispatchImpl<IDownloadEventFilter, &IID_IDownloadEventFilter, &LIBID_tamrelLib, 1, 0>,
                      public IDispatchImpl<IDownloadHost, &IID_IDownloadHost, &LIBID_tamrelLib, 1, 0>,
                      public CProxy_DownloadHostEvents<CDownloadHost>,
                      public IConnectionPointContainerImpl<CDownloadHost>,
                      public IProvideClassInfo2Impl<&CLSID_DownloadHost, &DIID__DownloadHostEvents, &LIBID_tamrelLib>,
                      public IDispEventImpl<kDownloadHostPassportSink, CDownloadHost, &kDiidPassportEvents> {
public:
    enum { IDD = kDownloadHostDialogId };

    CDownloadHost() noexcept;
    ~CDownloadHost() override;

    DECLARE_NOT_AGGREGATABLE(CDownloadHost)
    DECLARE_CONTRACT_ID(HOST_CONTRACT(L"chdownloadwnd_3;1"))

    BEGIN_COM_MAP(CDownloadHost)
        COM_INTERFACE_ENTRY(IWidget)
        COM_INTERFACE_ENTRY(IDownloadHost)
        COM_INTERFACE_ENTRY2(IDispatch, IDownloadHost)
        COM_INTERFACE_ENTRY(IDownloadEventFilter)
        COM_INTERFACE_ENTRY(IMsgFilter)
        COM_INTERFACE_ENTRY(ISkinManagerObserver)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY2(IProvideClassInfo, IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CDownloadHost)
        CONNECTION_POINT_ENTRY(DIID__DownloadHostEvents)
    END_CONNECTION_POINT_MAP()

    BEGIN_SINK_MAP(CDownloadHost)
        SINK_ENTRY_EX(kDownloadHostPassportSink, kDiidPassportEvents, kDispidPassportLogin, &CDownloadHost::OnLogin)
        SINK_ENTRY_EX(kDownloadHostPassportSink, kDiidPassportEvents, kDispidPassportLogout, &CDownloadHost::OnLogout)
    END_SINK_MAP()

    HRESULT FinalConstruct() noexcept;
    void FinalRelease() noexcept;

    // Passport events (their arguments are not used).
    HRESULT OnLogin(VARIANT_BOOL);
    HRESULT OnLogout(long);

    // IWidget, through IWidgetImpl.
    HWND WidgetCreate(HWND parent, long id) noexcept;
    BOOL WidgetDestroy() noexcept;
    HWND WidgetHwnd() noexcept { return m_hWnd; }

    // IMsgFilter
    STDMETHODIMP PreTranslateMessage(MSG* msg, VARIANT_BOOL* consumed) override;

    // ISkinManagerObserver
    STDMETHODIMP Reserved3() override { return S_OK; }
    STDMETHODIMP OnSkinChanged(ISkin* skin) override;
    STDMETHODIMP OnSkinLayout() override;

    // IDownloadEventFilter
    STDMETHODIMP OnStartBinding() override { return S_OK; }
    STDMETHODIMP OnProgress(LONGLONG aCurSize, LONGLONG aTotalSize, long aCurSpeed, long aStatusCode, long aErrorCode,
                            IDispatch* pDisp) override;
    STDMETHODIMP OnStopBinding(VARIANT_BOOL vbOk, long aErrorCode, IDispatch* pDisp) override;
    STDMETHODIMP OnItemAdd(IDispatch* pDisp) override;
    STDMETHODIMP OnItemRemove(IDispatch* pDisp) override;
    STDMETHODIMP OnAttributeChange(long lAttCode, IDispatch* pDisp) override;
    STDMETHODIMP playingChannelChanged(long aChannelId, long aCatalogId, long aChannelType, BSTR bstrName,
                                       BSTR bstrHjName) override;

    // IDownloadHost
    STDMETHODIMP GetAllDownloadingInfo(long lFlag, long* pVal) override;
    STDMETHODIMP GetMultiSelectDownloadingInfo(long lFlag, long* pVal) override;
    STDMETHODIMP get_CurrentSelectedTask(long lWndType, IDispatch** pVal) override;
    STDMETHODIMP put_CurrentSelectedTask(long lWndType, IDispatch* newVal) override;
    STDMETHODIMP EndGetAllDownloadingInfo() override;
    STDMETHODIMP EndGetMultiSelectDownloadingInfo() override;
    STDMETHODIMP CheckFileValidate(BSTR bstrFilePath, VARIANT_BOOL* vbValidate) override;
    STDMETHODIMP OnCommandHandler(long wndType, long lCmdId) override;
    STDMETHODIMP GetDownloadBtnHandle(long* pVal) override;
    STDMETHODIMP RequestAdUrl(BSTR bstrUrl) override;
    STDMETHODIMP GetTaskCounts(long lWndType, long* pVal) override;
    STDMETHODIMP SetCheckShutDown(long nVal) override;
    STDMETHODIMP SwitchTaskWnd(long nVal) override;
    STDMETHODIMP OpenKyDownloadFolder() override;
    STDMETHODIMP TransferFileToAndroidDevice(long lWndType, BSTR bsDeviceId) override;
    STDMETHODIMP TransferFileToUsbStorDevice(long lWndType, BSTR bsDeviceId) override;

    // What the lists call back.
    void OnListSelectionChanged(long listType, const NMREPORTSELCOUNT* record) noexcept;
    int GetSkinVersion() const noexcept { return m_nSkinVersion; }
    // The advertisement strip (DownloadHostAdStrip.cpp): opened when a page has loaded and ads
    // are allowed, closed when loading failed; HideAdStrip closes it unless keep is true.
    void ShowAdStrip(bool show) noexcept;
    void HideAdStrip(bool keep) noexcept;

    // The render tree's factory: the host's own elements, then the tree's.
    RenderObject* CreateObject(const TiXmlElement* element, BOOL* handled) override;
    // The paint routine of CPaintWindow: the tree on the canvas.
    void PaintRenderTree(CGfxCanvas* canvas) noexcept;
    static constexpr auto kPaintRoutine = &CDownloadHost::PaintRenderTree;

    BEGIN_MSG_MAP(CDownloadHost)
        MSG_WM_PRINT_WITH_CHILDREN()
        COMMAND_RANGE_CODE_HANDLER(kIdShowDownloading, kIdShowFinished, 0, OnTabButton)
        COMMAND_RANGE_HANDLER(kIdPlayBtn1, kIdOpenFolderBtn, OnToolButton)
        COMMAND_ID_HANDLER(kIdDownloadPlayingBtn, OnDownloadPlayingButton)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_CONTEXTMENU, OnContextMenu)
        MSG_WM_SIZE(OnSize)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(PaintBkgndMessage(), OnPaintBkgnd)
    END_MSG_MAP()

    LRESULT OnTabButton(WORD code, WORD id, HWND control, BOOL& handled) noexcept;
    LRESULT OnToolButton(WORD code, WORD id, HWND control, BOOL& handled) noexcept;
    LRESULT OnDownloadPlayingButton(WORD, WORD, HWND, BOOL&) noexcept;
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) noexcept;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept;
    LRESULT OnContextMenu(UINT, WPARAM, LPARAM, BOOL&) noexcept { return 0; }
    void OnSize(UINT type, CSize client) noexcept;
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept;
    void OnFinalMessage(HWND) override;

    // For tests and the demo: the parts of the window.
    CSkinButton* GetToolButton(DownloadToolButton button) noexcept { return &m_buttons[button]; }
    CDownloadingTaskWnd* GetDownloadingList() const noexcept { return m_pDownloadingWnd.get(); }
    CFinishTaskWnd* GetFinishedList() const noexcept { return m_pFinishWnd.get(); }
    CBaseTaskWnd* GetCurrentList() const noexcept { return m_pCurrentWnd; }
    CAdBrowserWnd* GetAdPane() const noexcept { return m_pAdWnd.get(); }
    bool IsAdStripOpen() const noexcept { return m_bAdStripOpen; }
    bool IsAdAllowed() const noexcept { return m_bAdAllowed; }
    RenderText* FindPlayingText() noexcept;
    // The shell calls of the window and its lists (the real ones unless replaced); borrowed,
    // must outlive the object.
    void SetShellCalls(const DownloadShellCalls* calls) noexcept;

private:
    // Window life (DownloadHostWindow.cpp).
    bool LoadSkinText(std::string* text) noexcept;
    void SetSkinFolders(const wchar_t* folder) noexcept;
    void CreateLists() noexcept;
    void CopyImageNames() noexcept;
    void ApplyListSkin(const TiXmlElement* dt) noexcept;
    RenderObject* CreateButtonNode(const TiXmlElement* element, const std::string& id) noexcept;
    RenderObject* CreateAdPane(const TiXmlElement* element) noexcept;
    void StartListening() noexcept;
    void ReloadListImages() noexcept;
    void FitPlayingLine(int width) noexcept;
    void CheckFirstShow() noexcept;
    void LayOut(int width, int height) noexcept;

    // Buttons and lists (DownloadHostButtons.cpp).
    void ShowDownloadingList() noexcept;
    void ShowFinishedList() noexcept;
    void ShowButtons(std::initializer_list<DownloadToolButton> shown, std::initializer_list<DownloadToolButton> hidden) noexcept;
    void MakeCurrent(CBaseTaskWnd* list) noexcept;
    void EnableButton(DownloadToolButton button, bool enable) noexcept;
    void UpdateButtonStates(IDispatch* task) noexcept;
    void SelectionChangedDownloading(long kind) noexcept;
    void SelectionChangedFinished(long kind) noexcept;
    void SendListCommand(CBaseTaskWnd* list, UINT command) noexcept;
    void SetHasItemDown() noexcept;
    void AddCurrentPlaying(long channelId, long catalogId, long channelType, BSTR name, BSTR hjName) noexcept;
    void DownloadPlayingChannel() noexcept;
    CBaseTaskWnd* ListOfType(long wndType) const noexcept;

    // The strip (DownloadHostAdStrip.cpp).
    bool HasAdPaneWindow() const noexcept;
    void MoveTopNodes(int dy) noexcept;
    void AdoptSkinStripLayout(bool wasOpen) noexcept;

    // Listener details (DownloadHostListener.cpp).
    void ShowFailureTip(ITask* task, long errorCode) noexcept;
    void AnnounceFinished(ITask* task) noexcept;
    void HandToLocalList(ITask* task) noexcept;

    CSkinButton m_buttons[kToolButtonCount];      // the tool buttons; windows made on the first skin load
    // Let go of in WM_DESTROY, which may come from inside one of their own handlers (an event
    // the host answers by destroying the window): deleted once that handler has returned.
    platform::WindowPtr<CSkinButton> m_pPlayingBtn;   // "dtDownloadPlayingBtn", made on the first skin load
    platform::WindowPtr<CDownloadingTaskWnd> m_pDownloadingWnd;  // control 4020, from WM_INITDIALOG to WM_DESTROY
    platform::WindowPtr<CFinishTaskWnd> m_pFinishWnd;            // control 4021, the same
    platform::WindowPtr<CAdBrowserWnd> m_pAdWnd;      // made for the first "adwnd" element; kept across skins
    CBaseTaskWnd* m_pCurrentWnd = nullptr;        // the list shown: one of the two, or null without lists
    TaskCountInfo m_allInfo;                      // cache of GetAllDownloadingInfo, valid 0: empty
    TaskCountInfo m_selInfo;                      // cache of GetMultiSelectDownloadingInfo
    CComPtr<IDownloadingTask> m_spSelDownloading; // the task of the one selected downloading row, null none
    CComPtr<IFinishTask> m_spSelFinished;         // the task of the one selected finished row, null none
    long m_nPlayingChannelId = 0;                 // the programme the player plays, 0 none
    long m_nPlayingCatalogId = 0;
    long m_nPlayingChannelType = 0;
    std::wstring m_strPlayingName;
    std::wstring m_strPlayingHjName;
    RenderText* m_pPlayingText = nullptr;         // "dtPlayingText", borrowed from the tree; null until looked up
    SIZE m_sizePlayingText = {0, 0};              // the measured text, pixels; 0 wide: no line shown
    DownloadSkinImages m_images;                  // the lists' image names from the skin's "dt" element
    int m_nSkinVersion = kSkinVersion30;          // kSkinVersion27 or kSkinVersion30
    CComPtr<IPassport> m_spPassport;              // the host's passport, null without one
    bool m_bLoggedIn = false;
    bool m_bVip = false;
    bool m_bAdAllowed = true;                     // the advertisement strip may be shown
    // The strip is open: the tree's top-level nodes stand one pane height lower than with it
    // closed. Kept here, not guessed from where some node happens to lie.
    bool m_bAdStripOpen = false;
    bool m_bFirstSizeDone = false;                // the first-show check ran (once per object)
    // From WM_INITDIALOG to WM_DESTROY, which undoes them in its own order.
    SkinObserverRegistration m_skinObserver;
    HostMsgFilterRegistration m_msgFilter;
    DownloadListenerRegistration m_listener;
    HostServiceRegistration m_service;            // "chdownloadwnd_3;1"
    bool m_bReleasing = false;                    // FinalRelease runs: no self-reference can be taken
    CComPtr<IUnknown> m_spSelfDuringDestroy;      // keeps the object from WM_DESTROY to the final message
    const DownloadShellCalls* m_shell = RealDownloadShellCalls();  // borrowed, never null
};
