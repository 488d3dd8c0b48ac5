#pragma once
// The batch download dialog, coclass BatchDownloadWnd ("batdownloadwnd_3;1", one object per
// process): the list the host's dialog "BatchDownload.xml" embeds through IWidget to show the
// episodes of a collection, each with a check box and a definition combo box, and starts the
// checked ones. The dialog's script fills it through IBatchDownloadWnd and hears the number of
// checked rows through _IBatchDownloadWndEvents.
//
// Each row holds its episode's ITask (one reference, released with the row) and has the
// channel id as its key. The object outlives its windows: everything a dialog added is
// dropped on WM_DESTROY, so the next dialog starts empty.
//
// Files: BatchDownloadWnd.cpp (the component, IBatchDownloadWnd apart from the start),
// BatchDownloadWndWindow.cpp (the dialog, skin, painting, clicks and the definition
// drop-down), BatchDownloadStart.cpp (save paths and starting the downloads).
#include <windows.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ReportCtrl_download/EnHancedList2.h"
#include "ReportCtrl_download/EnHancedListListener.h"
#include "ReportCtrl_download/IListFilter.h"
#include "ReportCtrl_download/ReportCtrl3.h"
#include "downloadui/BatchDownloadEvents.h"
#include "downloadui/WidgetImpl.h"
#include "graphics/CxImage.h"
#include "host/ContractId.h"
#include "host/IMsgManager.h"
#include "host/ISkinManagerObserver.h"
#include "module/HostRegistrations.h"
#include "module/Profile.h"
#include "platform/ComBSTR.h"
#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "platform/DialogImpl.h"
#include "platform/DispatchImpl.h"
#include "platform/ProvideClassInfo.h"
#include "platform/PrintChildren.h"
#include "tamrel.h"

constexpr int kBatchDialogId = 4014;          // shared with the list control component
constexpr UINT kBatchReportId = 4024;
constexpr UINT kBatchDefinitionListId = 4016;
constexpr int kBatchCheckPart = 4;            // hit-test part of a row's check box
constexpr int kBatchComboPart = 48;           // hit-test part of a row's definition combo box
constexpr wchar_t kBatchSettingsContract[] = HOST_CONTRACT(L"batDownload;1");

// The skin images of the list, in the order of the "BatDownload" keys of "tamrel.ini".
enum BatchImage : int {
    kImgVolumeCheck, kImgDisable, kImgComboNormal, kImgComboDis, kImgComboTrack, kImgComboPull, kImgComboArrow,
    kImgSeparator, kBatchImageCount
};

class CBatchDownloadWnd : public CComObjectRootEx<CComMultiThreadModel>,
                          public CComCoClass<CBatchDownloadWnd, &CLSID_BatchDownloadWnd>,
                          public CDialogImpl<CBatchDownloadWnd>,
                          public IWidgetImpl<CBatchDownloadWnd>,
                          public ISkinManagerObserver,
                          public IDispatchImpl<IBatchDownloadWnd, &IID_IBatchDownloadWnd, &LIBID_tamrelLib, 1, 0>,
                          public CProxy_IBatchDownloadWndEvents<CBatchDownloadWnd>,
                          public IConnectionPointContainerImpl<CBatchDownloadWnd>,
                          public IProvideClassInfo2Impl<&CLSID_BatchDownloadWnd, &DIID__IBatchDownloadWndEvents,
                                                        &LIBID_tamrelLib>,
                          public IListFilter,
                          public IMsgFilter {
public:
    enum { IDD = kBatchDialogId };

    CBatchDownloadWnd() noexcept = default;

    DECLARE_NOT_AGGREGATABLE(CBatchDownloadWnd)
    DECLARE_CLASSFACTORY_SINGLETON(CBatchDownloadWnd)
    DECLARE_CONTRACT_ID(HOST_CONTRACT(L"batdownloadwnd_3;1"))

    BEGIN_COM_MAP(CBatchDownloadWnd)
        COM_INTERFACE_ENTRY(IWidget)
        COM_INTERFACE_ENTRY(IBatchDownloadWnd)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISkinManagerObserver)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY2(IProvideClassInfo, IProvideClassInfo2)
        COM_INTERFACE_ENTRY(IMsgFilter)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CBatchDownloadWnd)
        CONNECTION_POINT_ENTRY(DIID__IBatchDownloadWndEvents)
    END_CONNECTION_POINT_MAP()

    // Reference counting with a log line per change (the host's dialog and script hold it).
    ULONG InternalAddRef() noexcept;
    ULONG InternalRelease() noexcept;
    void FinalRelease() noexcept;

    // IWidget, through IWidgetImpl.
    HWND WidgetCreate(HWND parent, long id) noexcept;
    BOOL WidgetDestroy() noexcept;
    HWND WidgetHwnd() noexcept { return m_hWnd; }

    // ISkinManagerObserver: the skin is read once per dialog.
    STDMETHODIMP Reserved3() override { return S_OK; }
    STDMETHODIMP OnSkinChanged(ISkin*) override { return S_OK; }
    STDMETHODIMP OnSkinLayout() override { return S_OK; }

    // IMsgFilter: the wheel scrolls the list under the mouse.
    STDMETHODIMP PreTranslateMessage(MSG* msg, VARIANT_BOOL* handled) override;

    // IListFilter (the definition drop-down).
    void OnFilterText(const wchar_t*) override {}
    void OnFilterKillFocus() override;
    void OnFilterNotify(WPARAM, LPARAM) override {}
    void OnFilterItem(int row) override;

    // IBatchDownloadWnd
    STDMETHODIMP AddHjTaskToWnd(IDispatch* pDisp) override;
    STDMETHODIMP StartDownloadCollection(BSTR bstrSavePath, VARIANT_BOOL vbAutoCreateFolder, VARIANT_BOOL vbCover) override;
    STDMETHODIMP TestCoverFiles(BSTR bstrPath, long* pVal) override;
    STDMETHODIMP BeginAddTask() override;
    STDMETHODIMP EndAddTask() override;
    STDMETHODIMP GetSelectedItemCounts(long* lCounts) override;
    STDMETHODIMP GetMaxLengthName(VARIANT_BOOL vbIncludeFolder, BSTR* pVal) override;
    STDMETHODIMP CheckExistingDownloadingTask(VARIANT_BOOL* pVal) override;
    STDMETHODIMP GetExistDownloadingTask(long lIndex, ITask** pVal) override;
    STDMETHODIMP GetExistingTaskCounts(VARIANT_BOOL vbDownloading, long* pVal) override;
    STDMETHODIMP SetItemCheck(long lChannelId, VARIANT_BOOL vbCheck) override;
    STDMETHODIMP CheckExistingFinishTask(VARIANT_BOOL* pVal) override;
    STDMETHODIMP GetExistFinishTask(long lIndex, ITask** pVal) override;
    STDMETHODIMP SkipExistFileTask() override;
    STDMETHODIMP IsPriviledgeEnough(VARIANT_BOOL vbLogin, VARIANT_BOOL vbVip, VARIANT_BOOL vbOpen, long* pVal) override;
    STDMETHODIMP SelectOpt(VARIANT_BOOL vbAll) override;
    STDMETHODIMP SelectAllAs(long lSelIndex) override;

    BEGIN_MSG_MAP(CBatchDownloadWnd)
        MSG_WM_PRINT_WITH_CHILDREN()
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        NOTIFY_CODE_HANDLER(RPTN_CLICK, OnClick)
        // The second press of a quick pair arrives as a double click, and its release says
        // nothing: it counts as a click of its own, as a second click on a system check box does.
        NOTIFY_CODE_HANDLER(RPTN_DBLCLICK, OnClick)
        NOTIFY_CODE_HANDLER(RPTN_DRAWROWBK, OnPrePaintRow)
        NOTIFY_CODE_HANDLER(RPTN_DRAWITEM, OnDrawItem)
        NOTIFY_CODE_HANDLER(RPTN_HITTEST, OnHitTestPart)
        NOTIFY_CODE_HANDLER(RPTN_DELETEITEM, OnDeleteItem)
        NOTIFY_CODE_HANDLER(RPTN_COLUMNCLICK, OnColumnClick)
        NOTIFY_CODE_HANDLER(RPTN_SCROLL, OnScroll)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) noexcept;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept;
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) noexcept { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) noexcept;
    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept;
    LRESULT OnClick(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnPrePaintRow(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDrawItem(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnHitTestPart(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDeleteItem(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnColumnClick(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnScroll(int, NMHDR* header, BOOL&) noexcept;

    // The report control's tool hit test: the cell under (x, y) as a tip, -1 for none.
    static int OnToolHitTest(CReportCtrl3* control, void* context, int x, int y, TOOLINFOW* tool);
    static int CALLBACK CompareByName(int row1, int subitem1, int row2, int subitem2, LPARAM context);
    static int CALLBACK CompareByDefinition(int row1, int subitem1, int row2, int subitem2, LPARAM context);
    static bool CompareTasks(int row1, int row2, LPARAM context, ITask** a, ITask** b, int* answer) noexcept;

    // For tests and the demo: the list and the drop-down while the dialog exists, else null.
    CReportCtrl3* GetReport() const noexcept { return m_pReport && m_pReport->m_hWnd ? m_pReport.get() : nullptr; }
    CEnHancedList2* GetDefinitionList() const noexcept {
        return m_pDefinitionList && m_pDefinitionList->m_hWnd ? m_pDefinitionList.get() : nullptr;
    }
    int GetPreferredDefinition() const noexcept { return m_nPreferredDefinition; }
    int GetComboRow() const noexcept { return m_nComboRow; }

private:
    // Rows (BatchDownloadWnd.cpp).
    void InsertTask2(CReportCtrl3* report, ITask* task, HRPTITEM parent) noexcept;
    // The row's task (no reference), null when it has none.
    ITask* RowTask(int row) const noexcept;
    ITask* ItemTask(HRPTITEM item) const noexcept;
    // Top-level items from the first to the last.
    std::vector<HRPTITEM> TopItems() const;
    bool IsItemChecked(HRPTITEM item) const noexcept;
    long CountCheckedRows() const noexcept;
    void FireCheckedCount() noexcept;
    void CheckAllItems(bool all) noexcept;
    HRESULT CheckExistingTasks(long taskType, std::vector<CComPtr<ITask>>* found, VARIANT_BOOL* pVal) noexcept;
    static HRESULT ExistingTaskAt(const std::vector<CComPtr<ITask>>& tasks, long index, ITask** pVal) noexcept;
    long RowDefinitionsOf(int row) const noexcept;
    void SetRowSelFt(int row, int index) noexcept;

    // The window (BatchDownloadWndWindow.cpp).
    void SetupColumns() noexcept;
    void LoadSkinIni() noexcept;
    void CallSettings(const wchar_t* member, VARIANT* result) noexcept;
    void DrawCheckBox(CGfxCanvas* canvas, int row, int check, const RECT& area) noexcept;
    void DrawDefinitionCombo(CGfxCanvas* canvas, int row, int check, ITask* task) noexcept;
    RECT CheckBoxIn(const RECT& area) const noexcept;
    RECT ComboBoxIn(const RECT& cell) const noexcept;
    void ShowDefinitionList(int row, const RECT& cell) noexcept;
    void OnDefinitionChosen(const wchar_t* text) noexcept;
    void HideDefinitionList() noexcept;

    // The start (BatchDownloadStart.cpp).
    bool IsAutoBuildFolder() noexcept;
    // The number of ticked rows that could not be handed to the download manager.
    size_t DownloadCheckedItems(const std::wstring& saveFolder, bool autoFolder, bool cover) noexcept;
    void StartNewTasks() noexcept;

    // Let go of in WM_DESTROY, which may come from inside their own notifications (the host
    // answering onclick, or a settings call, by destroying the window).
    platform::WindowPtr<CReportCtrl3> m_pReport;             // the list, id 4024: WM_INITDIALOG to WM_DESTROY
    platform::WindowPtr<CEnHancedList2> m_pDefinitionList;   // the drop-down, id 4016; window made on first use
    EnHancedListListener m_listListener;                     // declared after the list: goes before it
    int m_nComboRow = -1;                                // row whose drop-down was opened last, -1 none
    int m_nPreferredDefinition = -1;                     // preferred definition index from the settings, -1 none
    std::wstring m_strSavePath;                          // the save folder of the last start
    std::set<long> m_setChannelIds;                      // channel ids of the rows added since the dialog opened
    CComBSTR m_bstrLongestName;                          // longest origName added since the dialog opened
    std::map<std::wstring, std::wstring> m_mapFolderLongestName;  // collection folder to its longest origName
    CProfile m_profile;                                  // settings under "Tesavo\"
    std::map<long, CComPtr<IDownloadingTask>> m_mapNewTasks;  // tasks the last start made, by channel id
    std::vector<long> m_vecNewTaskIds;                   // their channel ids in the order they were made
    std::vector<CComPtr<ITask>> m_vecExistingDownloading;  // CheckExistingDownloadingTask's finds
    std::vector<CComPtr<ITask>> m_vecExistingFinished;     // CheckExistingFinishTask's finds
    CxImage m_images[kBatchImageCount];                  // the skin's images; empty without a skin
    SIZE m_sizeCheck = {0, 0};                           // one frame of "volumeCheck", pixels
    SIZE m_sizeCombo = {0, 0};                           // "comboNormal", pixels
    SIZE m_sizeArrow = {0, 0};                           // "comboArrow", pixels
    SIZE m_sizeSeparator = {0, 0};                       // "seperatorLine", pixels
    std::map<int, int> m_mapSortClicks;                  // clicks on columns 0 and 1 since the dialog opened
    HostMsgFilterRegistration m_msgFilter;               // WM_INITDIALOG to WM_DESTROY
};
