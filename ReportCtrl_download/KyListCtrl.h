#pragma once
// The list control component (contract "kylistctrl;1"): a small list of download tasks the
// host embeds in its own windows through IWidget and fills through IKyListCtrl. It is an
// empty dialog holding one report control whose rows show a text and "MP4", may carry a task
// and may have a check box; a click on a check box toggles it and tells the host's sinks how
// many rows are checked now.
//
// Rows are top-level items of the report control. Item handles cross IKyListCtrl as longs;
// the control looks each one up among its live items, so a stale or made-up value from the
// host is refused, never followed.
//
// Files: KyListCtrl.cpp (IKyListCtrl, IWidget), KyListCtrlWindow.cpp (the dialog, the report
// control's notifications, drawing, hit testing and tips).
#include <windows.h>
#include <memory>

#include "ReportCtrl_download/KyListCtrlEvents.h"
#include "ReportCtrl_download/ReportCtrl3.h"
#include "graphics/CxImage.h"
#include "host/ContractId.h"
#include "host/ISkinManagerObserver.h"
#include "host/IWidget.h"
#include "platform/ComObject.h"
#include "platform/DialogImpl.h"
#include "platform/DispatchImpl.h"
#include "platform/ProvideClassInfo.h"
#include "platform/PrintChildren.h"
#include "tamrel.h"

constexpr UINT kKyListCtrlReportId = 4024;  // control id of the report control in the dialog
constexpr int kKyListCheckPart = 4;         // hit-test part of a row's check box

class CKyListCtrl : public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CKyListCtrl, &CLSID_KyListCtrl>,
                    public IWidget,
                    public ISkinManagerObserver,
                    public IDispatchImpl<IKyListCtrl, &IID_IKyListCtrl, &LIBID_tamrelLib, 1, 0>,
                    public CDialogImpl<CKyListCtrl>,
                    public CProxy_IKyListCtrlEvents<CKyListCtrl>,
                    public IConnectionPointContainerImpl<CKyListCtrl>,
                    public IProvideClassInfo2Impl<&CLSID_KyListCtrl, &DIID__IKyListCtrlEvents, &LIBID_tamrelLib> {
public:
    enum { IDD = 4014 };

    CKyListCtrl() noexcept = default;

    DECLARE_NOT_AGGREGATABLE(CKyListCtrl)
    DECLARE_CONTRACT_ID(HOST_CONTRACT(L"kylistctrl;1"))

    BEGIN_COM_MAP(CKyListCtrl)
        COM_INTERFACE_ENTRY(IKyListCtrl)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IWidget)
        COM_INTERFACE_ENTRY(ISkinManagerObserver)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CKyListCtrl)
        CONNECTION_POINT_ENTRY(DIID__IKyListCtrlEvents)
    END_CONNECTION_POINT_MAP()

    BEGIN_MSG_MAP(CKyListCtrl)
        MSG_WM_PRINT_WITH_CHILDREN()
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        NOTIFY_CODE_HANDLER(RPTN_CLICK, OnClick)
        // The second press of a quick pair arrives as a double click, and its release says
        // nothing: it counts as a click of its own, as a second click on a system check box does.
        NOTIFY_CODE_HANDLER(RPTN_DBLCLICK, OnClick)
        NOTIFY_CODE_HANDLER(RPTN_DRAWROWBK, OnDrawRowBk)
        NOTIFY_CODE_HANDLER(RPTN_DRAWITEM, OnDrawItem)
        NOTIFY_CODE_HANDLER(RPTN_HITTEST, OnHitTest)
        NOTIFY_CODE_HANDLER(RPTN_DELETEITEM, OnDeleteItem)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    void FinalRelease() noexcept;

    // IWidget
    HWND STDMETHODCALLTYPE Create(HWND parent, long id) override;
    BOOL STDMETHODCALLTYPE Destroy() override;
    HWND STDMETHODCALLTYPE GetHwnd() override { return m_hWnd; }

    // ISkinManagerObserver: the skin is read once per window.
    HRESULT STDMETHODCALLTYPE Reserved3() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSkinChanged(ISkin*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSkinLayout() override { return S_OK; }

    // IKyListCtrl
    STDMETHODIMP InsertHdItem(BSTR bstrName, long lWidth, VARIANT_BOOL vbSortAble) override;
    STDMETHODIMP EnableCheckBox(VARIANT_BOOL vbEnable, VARIANT_BOOL vbInitChecked) override;
    STDMETHODIMP GetFirstItem(VARIANT_BOOL vbSelected, long* item) override;
    STDMETHODIMP GetNextItem(long lPreItem, VARIANT_BOOL vbSelected, long* item) override;
    STDMETHODIMP InsertItem(BSTR bstrText, ITask* pTask) override;
    STDMETHODIMP GetLPARAM(long hItem, IDispatch** pVal) override;
    STDMETHODIMP GetItemCount(long* pVal) override;
    STDMETHODIMP SelectOpt(VARIANT_BOOL vbAll) override;
    STDMETHODIMP GetSelectedItemCounts(long* pVal) override;
    STDMETHODIMP GetSelectedItem(long lIndex, VARIANT_BOOL vbCheck, ITask** pTask) override;
    STDMETHODIMP InsertItem2(BSTR bstrText) override;

    // The report control's tool hit test: the cell under (x, y) as a tip, -1 for none.
    static int OnGetToolTip(CReportCtrl3* control, void* context, int x, int y, TOOLINFOW* tool);

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) noexcept;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) noexcept;
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept;
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) noexcept { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) noexcept;
    LRESULT OnClick(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDrawRowBk(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDrawItem(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnHitTest(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDeleteItem(int, NMHDR* header, BOOL&) noexcept;

private:
    // The report control while its window exists, else null.
    CReportCtrl3* Control() const noexcept;
    // The row a handle from the host names: S_OK and the item index, S_FALSE for the root,
    // E_INVALIDARG (logged by the control) for a value that names no live row.
    HRESULT RowOfHandle(long handle, int* row) const noexcept;
    bool IsRowChecked(int row) const noexcept;
    // The first sibling from `item` on (item itself included) that is checked, or any when
    // checkedOnly is false; null when none.
    HRPTITEM SiblingFrom(HRPTITEM item, bool checkedOnly) const noexcept;
    long CountCheckedRows() const noexcept;
    void SetUpColumns() noexcept;
    // Adds a row with the text and, when given, the task; false when it cannot.
    bool AddRow(BSTR text, ITask* task) noexcept;
    void FireCheckedCount() noexcept;
    void ApplySkinFolders() noexcept;
    void LoadCheckImage() noexcept;
    // The check box inside a cell's check area: the image cell centred there (empty when it
    // does not fit), or the whole area when the skin has no check image.
    RECT CheckBoxRect(int top, int bottom) const noexcept;
    void DrawCheckBox(CGfxCanvas* canvas, int row, int top, int bottom) noexcept;

    // Made by WM_INITDIALOG, let go of by WM_DESTROY (which may come from inside one of the
    // control's own notifications: the host answering OnItemClick).
    platform::WindowPtr<CReportCtrl3> m_pReport;
    bool m_bCheckBoxes = false;               // rows have check boxes
    bool m_bInitChecked = false;              // the check state new rows start with
    CxImage m_checkImage;                     // strip of four cells: unchecked, hot, checked, checked hot
    int m_nCheckWidth = 0;                    // pixels, 0 without an image
    int m_nCheckHeight = 0;                   // height of one cell of the strip, pixels
    int m_nColumnCount = 0;                   // columns added by InsertHdItem
    int m_nLoggedCheckRow = RPT_NOROW;        // row whose check box the mouse was last logged on, -2 none
};
