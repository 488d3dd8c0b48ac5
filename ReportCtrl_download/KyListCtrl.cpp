/*
 * Carries out the host's calls on the report control that the dialog owns. Control() yields it
 * only while its window exists, so calls that need it do nothing or fail before the dialog is up
 * and after it is destroyed. The rows live in the control's model: each handle from the host is
 * first resolved to a row index, and a row's task pointer travels as the item's parameter. Adding
 * a row and SelectOpt finish by sending the checked count to the host, which may destroy the list
 * during that call.
 */
#include "ReportCtrl_download/KyListCtrl.h"

#include "platform/Result.h"
#include "ReportCtrl_download/InitReportColumn.h"

namespace {

constexpr int kHeaderHeight = 21;
constexpr int kRowHeight = 21;
constexpr COLORREF kListBackground = 0xFFFFFF;
constexpr COLORREF kHeaderTextColor = 0xFF000000;
constexpr int kHeaderFontSize = 12;
constexpr int kHeaderFitMode = RPTP_HEADERPROP;           // the header's property 7
constexpr int kHeaderSeparators = RPTP_HEADERPROP + 1;    // 8
constexpr int kHeaderFlexPosition = RPTP_HEADERPROP + 2;  // 9
constexpr DWORD kHeaderItemFlag = 0x40000;
// Any check value from 0 up counts as checked, so 1 is just one of the checked values; SelectOpt
// also writes 0.
constexpr int kChecked = 1;
constexpr int kUnchecked = -1;

// Item handles are 32-bit values in this 32-bit library: they cross the interface as longs.
HRPTITEM HandleFromLong(long value) noexcept {
    // Passing through ULONG keeps the sign bit from spreading: -2 becomes 0xFFFFFFFE, and
    // LongFromHandle turns that back into -2.
    return reinterpret_cast<HRPTITEM>(static_cast<UINT_PTR>(static_cast<ULONG>(value)));
}
long LongFromHandle(HRPTITEM handle) noexcept {
    return static_cast<long>(static_cast<ULONG>(reinterpret_cast<UINT_PTR>(handle)));
}

}  // namespace

void CKyListCtrl::FinalRelease() noexcept {
    // The window's messages are handled by this object, so the window must go first; its
    // WM_DESTROY also empties the rows and releases their tasks.
    if (m_hWnd) Destroy();
}

// --- IWidget ---------------------------------------------------------------------------------

HWND STDMETHODCALLTYPE CKyListCtrl::Create(HWND parent, long) {
    if (!parent) return nullptr;
    // A second call hands back the existing window, even when it names another parent.
    if (m_hWnd) return m_hWnd;
    return CDialogImpl<CKyListCtrl>::Create(parent);
}

BOOL STDMETHODCALLTYPE CKyListCtrl::Destroy() {
    if (!m_hWnd) return FALSE;
    return DestroyWindow();
}

// --- Helpers -------------------------------------------------------------------------------

CReportCtrl3* CKyListCtrl::Control() const noexcept {
    return m_pReport && m_pReport->m_hWnd ? m_pReport.get() : nullptr;
}

// Callers check Control() first, because m_pReport is used here without a test. The root gives
// S_FALSE, which is a success code, so callers compare with S_OK instead of using FAILED.
HRESULT CKyListCtrl::RowOfHandle(long handle, int* row) const noexcept {
    *row = RPT_NOROW;
    const HRPTITEM item = HandleFromLong(handle);
    if (item == RPTI_ROOT) return S_FALSE;
    // The control logs a value that names none of its live items.
    *row = m_pReport->Model().GetItemIndex(item);
    return *row < 0 ? E_INVALIDARG : S_OK;
}

bool CKyListCtrl::IsRowChecked(int row) const noexcept {
    return m_pReport->Model().GetItemCheck(row, 0) >= 0;
}

// With checkedOnly false the loop never runs and the item comes back as it is, null included.
HRPTITEM CKyListCtrl::SiblingFrom(HRPTITEM item, bool checkedOnly) const noexcept {
    while (item && checkedOnly && !IsRowChecked(m_pReport->Model().GetItemIndex(item))) {
        item = m_pReport->Model().GetNextItem(item, RPTGN_NEXT);
    }
    return item;
}

long CKyListCtrl::CountCheckedRows() const noexcept {
    const CReportCtrl3* control = Control();
    if (!control) return 0;
    long count = 0;
    for (HRPTITEM item = m_pReport->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); item;
         item = m_pReport->Model().GetNextItem(item, RPTGN_NEXT)) {
        if (IsRowChecked(m_pReport->Model().GetItemIndex(item))) ++count;
    }
    return count;
}

void CKyListCtrl::FireCheckedCount() noexcept {
    // Without check boxes the sinks hear nothing, even when rows are added.
    if (!m_bCheckBoxes) return;
    // The host's handler may destroy this list, so callers either touch no member afterwards or
    // hold an AliveGuard.
    FireCount(CountCheckedRows());
}

void CKyListCtrl::SetUpColumns() noexcept {
    CReportCtrl3& control = *m_pReport;
    control.SetSkinPath(L"\\batdownload");
    control.Model().SetProperty(RPTP_HEADERHEIGHT, kHeaderHeight);
    if (CReportHeaderCtrl3* header = control.GetHeaderCtrl()) header->SetFont(L"tahoma", kHeaderFontSize, 0);
    control.Model().SetProperty(kHeaderFitMode, 1);
    control.Model().SetProperty(kHeaderSeparators, 0);
    control.SetHeaderTextColor(kHeaderTextColor);
    control.Model().SetProperty(kHeaderFitMode, 0);
    control.Model().SetProperty(kHeaderFlexPosition, 0);
    control.Model().SetProperty(RPTP_ITEMHEIGHT, kRowHeight);
    control.Model().SetProperty(RPTP_BKCOLOR, kListBackground);
    control.EnableCellToolTip(true);
}

bool CKyListCtrl::AddRow(BSTR text, ITask* task) noexcept {
    CReportCtrl3* control = Control();
    if (!control || !text) return false;
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_STATE;
    item.text = text;
    item.state = RPTIS_OWNERDRAW;
    if (task) {
        item.mask |= RPTIF_PARAM;
        item.lParam = reinterpret_cast<LPARAM>(task);
    }
    // The check state is fixed at insertion; a row added while check boxes are off gets no check
    // value from here.
    if (m_bCheckBoxes) {
        item.mask |= RPTIF_CHECK;
        item.check = m_bInitChecked ? kChecked : kUnchecked;
    }
    // The reference is taken only once the row exists, so a failed insert leaves nothing to
    // release. It is taken before the event, since a host that destroys the list there makes
    // OnDeleteItem release it.
    if (!control->Model().InsertItem(&item, RPTI_ROOT, RPTI_LAST, -1)) return false;
    if (task) task->AddRef();  // the row's, released with RPTN_DELETEITEM
    InvalidateRect(nullptr, FALSE);
    FireCheckedCount();
    return true;
}

// --- IKyListCtrl -----------------------------------------------------------------------------

STDMETHODIMP CKyListCtrl::InsertHdItem(BSTR bstrName, long lWidth, VARIANT_BOOL) {
    CReportCtrl3* control = Control();
    RETURN_HR_IF_NULL(E_FAIL, control);
    // The look is set up with the first column; if that insertion fails the count stays 0 and the
    // next call sets it up again.
    if (m_nColumnCount == 0) SetUpColumns();
    RPTCOLUMN column;
    InitReportColumn(&column);
    column.flags |= kHeaderItemFlag;
    column.width = lWidth;
    column.text = bstrName ? bstrName : L"";
    // The running count serves as both id and position, so the first column is 0; it grows only
    // after success, and a refused column leaves no gap.
    const int id = m_nColumnCount;
    RETURN_HR_IF(E_FAIL, control->InsertColumn(id, &column) < 0);
    control->ShowColumn(id, id);
    ++m_nColumnCount;
    // The host inserts the columns once it has placed the list: the first column takes the
    // width the others leave now, not at the host's next resize.
    control->RefitHeader();
    return S_OK;
}

STDMETHODIMP CKyListCtrl::EnableCheckBox(VARIANT_BOOL vbEnable, VARIANT_BOOL vbInitChecked) {
    // Only VARIANT_TRUE (-1) switches the boxes on; a plain 1 counts as false. Call this before
    // inserting rows, because AddRow reads both flags for each new row and existing rows are not
    // revisited.
    m_bCheckBoxes = vbEnable == VARIANT_TRUE;
    if (m_bCheckBoxes) m_bInitChecked = vbInitChecked == VARIANT_TRUE;
    return S_OK;
}

// Starts a walk that GetNextItem continues. E_FAIL with a zero item means that no row matches,
// which includes an empty list.
STDMETHODIMP CKyListCtrl::GetFirstItem(VARIANT_BOOL vbSelected, long* item) {
    RETURN_HR_IF_NULL(E_POINTER, item);
    *item = 0;
    RETURN_HR_IF_NULL(E_FAIL, Control());
    const HRPTITEM first = SiblingFrom(m_pReport->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD), vbSelected != VARIANT_FALSE);
    if (!first) return E_FAIL;
    *item = LongFromHandle(first);
    return S_OK;
}

STDMETHODIMP CKyListCtrl::GetNextItem(long lPreItem, VARIANT_BOOL vbSelected, long* item) {
    RETURN_HR_IF_NULL(E_POINTER, item);
    *item = 0;
    RETURN_HR_IF(E_POINTER, lPreItem == 0);
    // Refusing the root here keeps RowOfHandle's S_FALSE from reaching the host, who would take it
    // for success.
    if (HandleFromLong(lPreItem) == RPTI_ROOT) return E_FAIL;
    RETURN_HR_IF_NULL(E_FAIL, Control());
    int row = RPT_NOROW;
    // The row index itself is not needed; the lookup proves that the handle names a live item
    // before the walk follows it.
    const HRESULT hr = RowOfHandle(lPreItem, &row);
    if (hr != S_OK) return hr;
    const HRPTITEM next =
        SiblingFrom(m_pReport->Model().GetNextItem(HandleFromLong(lPreItem), RPTGN_NEXT), vbSelected != VARIANT_FALSE);
    if (!next) return E_FAIL;
    *item = LongFromHandle(next);
    return S_OK;
}

STDMETHODIMP CKyListCtrl::InsertItem(BSTR bstrText, ITask* pTask) {
    return AddRow(bstrText, pTask) ? S_OK : E_FAIL;
}

STDMETHODIMP CKyListCtrl::GetLPARAM(long hItem, IDispatch** pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = nullptr;
    RETURN_HR_IF_NULL(E_FAIL, Control());
    if (hItem == 0) return S_FALSE;
    int row = RPT_NOROW;
    const HRESULT hr = RowOfHandle(hItem, &row);
    if (hr != S_OK) return hr;
    auto* data = reinterpret_cast<IUnknown*>(m_pReport->Model().GetItemData(row));
    if (!data) return S_FALSE;
    // QueryInterface adds a reference that the caller must release. A root handle, a zero handle
    // or a row without a task ends earlier with S_FALSE and null.
    return data->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
}

STDMETHODIMP CKyListCtrl::GetItemCount(long* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = 0;
    CReportCtrl3* control = Control();
    RETURN_HR_IF_NULL(E_FAIL, control);
    *pVal = control->Model().GetItemCount();
    return S_OK;
}

// VARIANT_TRUE checks every row, and other values invert. For example, checks of 1, -1 and 0
// become -1, 0 and -1, so the host is told 1.
STDMETHODIMP CKyListCtrl::SelectOpt(VARIANT_BOOL vbAll) {
    if (!m_bCheckBoxes) return S_FALSE;
    if (CReportCtrl3* control = Control()) {
        const int rows = control->Model().GetChildCount(RPTI_ROOT, TRUE);
        for (int row = 0; row < rows; ++row) {
            // Inverting: a checked row (any value from 0 up) becomes unchecked and the rest 0.
            const int check = vbAll == VARIANT_TRUE ? kChecked : (IsRowChecked(row) ? kUnchecked : 0);
            control->Model().SetItemCheck(row, 0, check);
        }
    }
    // The guard has to exist before the event goes out, and the control is looked up again
    // afterwards because the pointer used in the loop may be dead by then.
    AliveGuard alive(*this);
    FireCheckedCount();
    if (!alive) return S_OK;  // the host destroyed the list, or let go of it, in OnItemClick
    if (CReportCtrl3* control = Control()) control->InvalidateRect(nullptr, TRUE);
    return S_OK;
}

STDMETHODIMP CKyListCtrl::GetSelectedItemCounts(long* pVal) {
    if (!m_bCheckBoxes) {
        if (pVal) *pVal = 0;
        return S_FALSE;
    }
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = CountCheckedRows();
    return S_OK;
}

// lIndex counts from 0 among the rows in the wanted state, not among all rows. With five rows of
// which 1, 3 and 4 are checked, index 1 gives row 3 for VARIANT_TRUE and row 2 for VARIANT_FALSE.
// A negative or too large index gives S_FALSE, as does a row without a task.
STDMETHODIMP CKyListCtrl::GetSelectedItem(long lIndex, VARIANT_BOOL vbCheck, ITask** pTask) {
    RETURN_HR_IF_NULL(E_POINTER, pTask);
    *pTask = nullptr;
    if (!Control()) return S_FALSE;
    const bool wantChecked = vbCheck == VARIANT_TRUE;
    long count = 0;
    for (HRPTITEM item = m_pReport->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); item;
         item = m_pReport->Model().GetNextItem(item, RPTGN_NEXT)) {
        const int row = m_pReport->Model().GetItemIndex(item);
        if (IsRowChecked(row) != wantChecked) continue;
        if (count++ != lIndex) continue;
        auto* data = reinterpret_cast<IUnknown*>(m_pReport->Model().GetItemData(row));
        if (data && SUCCEEDED(data->QueryInterface(__uuidof(ITask), reinterpret_cast<void**>(pTask))) && *pTask) {
            return S_OK;
        }
        *pTask = nullptr;
        break;
    }
    return S_FALSE;
}

STDMETHODIMP CKyListCtrl::InsertItem2(BSTR bstrText) {
    // SysStringLen is 0 for a null string too, so null and empty text are both refused; InsertItem
    // accepts empty text.
    if (SysStringLen(bstrText) == 0) return S_FALSE;
    return AddRow(bstrText, nullptr) ? S_OK : S_FALSE;
}
