// IPlayListHost: what the host's script and frame ask of the side panel. Every method that
// needs the window answers S_OK and does nothing while none is linked.
#include "playlist/PlayListHost.h"

#include <vector>

#include "host/IKyLStat.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/Barrier.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListTypes.h"
#include "playlist/PlayListWnd.h"

namespace {

constexpr wchar_t kSidePanelPage[] = L"PlayListWnd_Vyro";
constexpr wchar_t kCloudRootName[] = L"\u6765\u81ea" L"PC\u7684\u540c\u6b65";

// The first play after a start-up with a local file: the side panel hides its login tip when
// nobody is logged in.
bool StartedWithLocalFile() noexcept {
    // Each way of not getting an answer (no main window, a failed property read, an empty result)
    // counts as an ordinary start, so the caller simply goes on.
    CComPtr<IDispatch> mainWindow;
    if (FAILED(GetMainWindow(&mainWindow)) || !mainWindow) return false;
    CComVariant value;
    if (FAILED(InvokeScriptMember(mainWindow, L"StartUpWithPlayLocalFile", DISPATCH_PROPERTYGET, nullptr, 0, &value))) {
        return false;
    }
    // Only -1, the numeric value of VARIANT_TRUE, means yes; a result converted to 1 or 0 means
    // no. The empty check comes first, so a property without a value never reaches the conversion.
    return value.vt != VT_EMPTY && ScriptResultToLong(value, 0) == -1;
}

// Both script calls are best effort and their results are dropped. They run page script inside
// this call, so the window may be gone when it returns; the caller holds an AliveGuard across it.
void HideSidePanelLoginTip() noexcept {
    CComPtr<IDispatch> page;
    if (FAILED(GetHostService(kSidePanelPage, IID_IDispatch, reinterpret_cast<void**>(&page))) || !page) return;
    CComVariant notify;
    InvokeScriptMember(page, L"NotifyLogin", DISPATCH_PROPERTYGET, nullptr, 0, &notify);
    VARIANT arg;
    // A VT_I2 value owns nothing, so the argument needs no VariantClear afterwards.
    arg.vt = VT_I2;
    arg.iVal = 0;
    InvokeScriptMember(page, L"HideLogTip", DISPATCH_METHOD, &arg, 1, nullptr);
}

}  // namespace

STDMETHODIMP CPlayListHost::OnSyncEvent(VARIANT, VARIANT) { return S_OK; }

// A virtual play goes straight to the window with the caller's ids. For any other play the
// window's own answer wins over the argument: called with channel 50 while the window reports 72
// under programme 9, it marks 72 and 9. Channel 0 skips the query and passes 0 for both ids.
STDMETHODIMP CPlayListHost::playingChannel(long, long lChannelId, long lhjId, long, long lVirtual) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        CPlayListWnd* wnd = m_pWnd;
        if (lVirtual != 0) {
            wnd->SetVirtualPlaying(lChannelId, lhjId, true);
            return S_OK;
        }
        long channelId = lChannelId, programmeId = 0;
        if (lChannelId != 0) {
            long playing = 0, state = 0;
            wnd->QueryPlayingIds(&playing, &programmeId, &state);
            if (playing != 0) channelId = playing;
        }
        // The flag is tested before the script is asked, so once it is set later plays cost no
        // call into the main window.
        if (channelId != 0 && !m_bLoginTipDone && StartedWithLocalFile()) {
            long login = 0;
            if (m_spPassport && SUCCEEDED(m_spPassport->GetLoginState(&login)) && login != 0) {
                // Set before the page script runs, so a play reported from inside that script does
                // not come back here a second time.
                m_bLoginTipDone = true;
                CPlayListWnd::AliveGuard alive(*wnd);
                HideSidePanelLoginTip();
                // The second test also covers a window that was unlinked or replaced during the
                // script call; SetPlaying below must not reach the old one.
                if (alive.Lost() || m_pWnd != wnd) return S_OK;
            }
        }
        // The list follows what plays: a programme whose episodes are not there yet is fetched.
        wnd->SetPlaying(channelId, programmeId, false, true, true);
        return S_OK;
    });
}

// With no window linked *pVal keeps the caller's value although S_OK is returned, so callers must
// initialise it. A linked window without a report control gives 0.
STDMETHODIMP CPlayListHost::GetItemCounts(long* pVal) {
    if (!pVal) return E_POINTER;
    if (!m_pWnd) return S_OK;
    CReportCtrl3* report = m_pWnd->GetReportCtrl();
    *pVal = report ? static_cast<long>(report->Model().GetChildCount(RPTI_ROOT, FALSE)) : 0;
    return S_OK;
}

STDMETHODIMP CPlayListHost::UploadDAC(BSTR bstrContent) {
    if (!m_pWnd) return S_OK;
    CComPtr<IKyLStat> statistics;
    if (FAILED(GetHostService(kStatisticsContract, &statistics)) || !statistics) return S_OK;
    CComBSTR key(bstrContent);
    // A null argument is passed on as a null string; only a non-null argument whose copy is null
    // means that memory ran out.
    if (bstrContent && !key.m_str) return E_OUTOFMEMORY;
    statistics->SendStat(key);
    return S_OK;
}

STDMETHODIMP CPlayListHost::HandleMenuCmd(long aCmdId, long) {
    // The window knows its own list; the host's list type is not needed.
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->HandleMenuCmd(aCmdId);
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::playingLocalChannel(BSTR aPath) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->SetPlayingLocalFile(aPath, RPTI_ROOT, true);
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::get_PlayLoopMode(long*) { return E_NOTIMPL; }
STDMETHODIMP CPlayListHost::put_PlayLoopMode(long) { return E_NOTIMPL; }

// Without a window this answers E_FAIL, not the S_OK used elsewhere, because S_OK here tells the
// host that something was played.
STDMETHODIMP CPlayListHost::PlayNextChannel(long currentID, BSTR bstrLocalURL) {
    if (!m_pWnd) return E_FAIL;
    return platform::ComBarrier([&] {
        CPlayListWnd* wnd = m_pWnd;
        CPlayListWnd::AliveGuard alive(*wnd);
        // Starts as false, so a PlayNext that leaves it alone is reported as E_FAIL. The result is
        // read from this local, not from the window, which may have gone during the play.
        bool played = false;
        wnd->PlayNext(currentID, bstrLocalURL, &played);
        // The loop mode's wrap to the first row plays too: the host hears of every play.
        return played ? S_OK : E_FAIL;
    });
}

STDMETHODIMP CPlayListHost::get_CurrentListType(long*) { return E_NOTIMPL; }
STDMETHODIMP CPlayListHost::put_CurrentListType(long) { return E_NOTIMPL; }

// Command 1 removes the record rows, 0 the selected rows; other commands are accepted without
// effect.
STDMETHODIMP CPlayListHost::ClearRecord(long aCmdId, long) {
    if (!m_pWnd || (aCmdId != 0 && aCmdId != 1)) return S_OK;
    return platform::ComBarrier([&] {
        CPlayListWnd* wnd = m_pWnd;
        CPlayListWnd::AliveGuard alive(*wnd);
        if (aCmdId == 1) {
            DeleteRecordRows(wnd);
        } else {
            wnd->DeleteSelectedItems(RPTI_ROOT);
        }
        // Deleting rows can lead to the window being closed or unlinked, so it is checked before
        // its list type is read.
        if (alive.Lost() || m_pWnd != wnd) return S_OK;
        const long listType = wnd->GetListType();
        if (m_spChannelManager && listType == LISTTYPE_RECENT) m_spChannelManager->ClearList(kClearRecent);
        else if (m_spChannelManager && listType == LISTTYPE_FAVORITES) m_spChannelManager->ClearList(kClearFavorites);
        return S_OK;
    });
}

// Works in two passes: collect the row handles, then delete them one by one. Only the second level
// is walked; top-level rows are not deleted here, nor are deeper rows listed by themselves.
void CPlayListHost::DeleteRecordRows(CPlayListWnd* wnd) noexcept {
    CReportCtrl3* ctrl = wnd->GetReportCtrl();
    if (!ctrl) return;
    CReportModel& model = ctrl->Model();
    // The rows are listed first: a removal the host reports inside the call takes rows (and an
    // emptied group) away while the walk would still stand on them.
    std::vector<HRPTITEM> rows;
    // Growing the vector can throw, and an exception leaving this noexcept method would end the
    // process. Nothing has been deleted by then, so giving up leaves the list whole.
    try {
        for (HRPTITEM top = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); top; top = model.GetNextItem(top, RPTGN_NEXT)) {
            for (HRPTITEM row = model.GetNextItem(top, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT)) {
                const long kind = CPlayListWnd::GetNodeType(ctrl, row);
                // Recommended rows, local folder rows and rows of kind 0 stay in the list.
                if (kind != NODE_RECOMMENDED && kind != 0 && kind != ROW_LOCALFOLDER) rows.push_back(row);
            }
        }
    } catch (...) {
        return;
    }
    CPlayListWnd::AliveGuard alive(*wnd);
    for (HRPTITEM row : rows) {
        // Checked anew for every row, since each deletion can take away the window or its report
        // control.
        if (alive.Lost() || m_pWnd != wnd || !(ctrl = wnd->GetReportCtrl())) return;
        // A handle may be stale by its turn. With A, B and C collected, if deleting A also removes
        // B, then B has no index and is skipped, and C is still deleted.
        if (ctrl->Model().GetItemIndex(row) >= 0) wnd->DeleteItem(row, 1);
    }
}

STDMETHODIMP CPlayListHost::GetSelectItemCount(long, long* pVal) {
    if (!pVal) return E_POINTER;
    if (!m_pWnd) return S_OK;
    CReportCtrl3* report = m_pWnd->GetReportCtrl();
    *pVal = report ? static_cast<long>(report->Model().GetSelectedItems(nullptr, 0)) : 0;
    return S_OK;
}

STDMETHODIMP CPlayListHost::FilterList(long aFilterType) {
    const long listType = PlayListFilterToListType(aFilterType);
    if (!m_pWnd || listType < 0) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->FilterList(listType, false);
        return S_OK;
    });
}

// Differs from FilterList only in the true it passes to the window; a filter type that names no
// list is ignored in both.
STDMETHODIMP CPlayListHost::ForceFilterList(long aFilterType) {
    const long listType = PlayListFilterToListType(aFilterType);
    if (!m_pWnd || listType < 0) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->FilterList(listType, true);
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::SortList(long aSortType) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->SortList(PlayListSortTypeToMode(aSortType));
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::SortListEx(long aFilterType, long aSortType) {
    const long listType = PlayListFilterToListType(aFilterType);
    if (!m_pWnd || listType < 0) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->SortListEx(listType, PlayListSortTypeToMode(aSortType));
        return S_OK;
    });
}

// Only list id 2 opens a folder; other ids get S_OK and nothing happens.
STDMETHODIMP CPlayListHost::OpenFolder(long aListId) {
    if (!m_pWnd || aListId != 2) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->OpenFolder();
        return S_OK;
    });
}

// The list type is dropped here and in GetLoopMode, so a mode put for one list is also the one
// asked for when another is named. The value is not range-checked before the window gets it.
STDMETHODIMP CPlayListHost::PutLoopMode(long, long aLoopMode) {
    if (m_pWnd) m_pWnd->SetLoopMode(aLoopMode);
    return S_OK;
}


STDMETHODIMP CPlayListHost::GetLoopMode(long, long* pLoopMode) {
    if (!pLoopMode) return E_POINTER;
    if (m_pWnd) *pLoopMode = m_pWnd->GetLoopMode();
    return S_OK;
}


// Asks a static method, so it answers even while no window is linked. The result is 1 or 0, not a
// VARIANT_BOOL.
STDMETHODIMP CPlayListHost::IsDLNAEnabled(long* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = CPlayListWnd::IsDLNAEnabled() ? 1 : 0;
    return S_OK;
}

// Only VARIANT_TRUE (-1) enables; a caller passing 1 turns it off.
STDMETHODIMP CPlayListHost::EnableDLNA(VARIANT_BOOL bEnable) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->EnableDlna(bEnable == VARIANT_TRUE);
        return S_OK;
    });
}


STDMETHODIMP CPlayListHost::AddLocalistToDMS() {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->AddLocalListToDms();
        return S_OK;
    });
}


STDMETHODIMP CPlayListHost::SetLookAroundUpdateNum(long) { return S_OK; }

// Unlike playingChannel, it takes the ids as given without querying the window, and the catalogue
// id goes where that method passes the programme id.
STDMETHODIMP CPlayListHost::playingChannelEx(long lCatalogId, long lChannelId) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->SetPlaying(lChannelId, lCatalogId, false, true, true);
        return S_OK;
    });
}

// The caller frees the returned string. An empty path still gives a non-null, empty BSTR, so null
// can only mean that memory ran out. With no window *bstrPath is not written.
STDMETHODIMP CPlayListHost::GetFirstReportItemPath(long, BSTR* bstrPath) {
    if (!bstrPath) return E_POINTER;
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        const std::wstring path = m_pWnd->GetNextLocalPath();
        *bstrPath = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
        return *bstrPath ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP CPlayListHost::get_QrcodePath(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        const std::wstring path = m_pWnd->MakeQrcodeFile();
        *pVal = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}


// The name is a constant, so no window is needed; the caller frees the copy.
STDMETHODIMP CPlayListHost::get_CloudvodRootName(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = SysAllocString(kCloudRootName);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CPlayListHost::playingCloudChannel(BSTR bstrMetalId) {
    // _wtol must not be given null, hence the 0. It reads leading digits only: "123abc" gives 123,
    // and text without a leading number gives 0.
    if (m_pWnd) m_pWnd->MarkPlayingCloudItem(bstrMetalId ? _wtol(bstrMetalId) : 0);
    return S_OK;
}
