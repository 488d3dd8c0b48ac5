/*
 * Runs the search list's side of a search: it sends keyword searches and hot-key requests to the
 * host's channel manager, takes the answers in OnSearchResult, and shows or hides the search
 * window by calling script members of the main window. Request ids tie an answer to its question:
 * one id feeds the keyword carousel, the pending ones fill m_results. The getters for a single
 * result read the record at m_nHotItem, which put_index can set. The main window and the channel
 * manager are looked up on first use and then kept.
 */
#include "search/QelSearchList.h"

#include "host/IChannelManagerFactory.h"
#include "host/IKyLStat.h"
#include "host/IMainWindowEx.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/Barrier.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"
#include "platform/Result.h"

const IID kDiidChannelManagerEvents = {0x67DE7E82, 0x14EA, 0x42DD, {0x90, 0x84, 0xCB, 0xE1, 0xCA, 0xEF, 0xAF, 0xB0}};

namespace {

// VARIANT_TRUE is -1, not 1, and this class compares with it exactly, so a bare cast from bool
// would not do.
VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

CQelSearchList::CQelSearchList() noexcept {
    // The starting look. The colours are greys with three equal bytes, so they read the same in
    // RGB and BGR order.
    m_crText = 0x999999;
    m_crRowBk = 0x202020;
    m_crListBk = 0x202020;
    m_nSpacing = 0;
    m_nFrameWidth = 1;
    m_crFrame = 0x313131;
    m_crHotBk = 0x292929;
    m_crHotText = 0xFFFFFF;
    m_nTextPadding = 8;
}

void CQelSearchList::FinalRelease() noexcept {
    if (m_hWnd) Destroy();
    // Needed here as well, because Destroy does nothing once the window is gone.
    DispEventUnadvise();
}

HWND STDMETHODCALLTYPE CQelSearchList::Create(HWND parent, long) {
    // A second call, or one without a parent, creates nothing and gives back the present handle,
    // which may be null.
    if (parent && !m_hWnd) CreateListWindow(parent);
    return m_hWnd;
}

BOOL STDMETHODCALLTYPE CQelSearchList::Destroy() {
    if (!m_hWnd) return FALSE;
    // The events are cut off before the window goes, so that no answer arrives for a window being
    // torn down.
    DispEventUnadvise();
    return DestroyWindow();
}

// Does not touch the list's own window but asks the main window's script. The flag travels as a
// 16-bit integer, -1 or 0, and only an exact VARIANT_TRUE shows: a caller passing 1 hides.
STDMETHODIMP CQelSearchList::ShowWindowSL(VARIANT_BOOL isShow) {
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I2;
    arg.iVal = isShow == VARIANT_TRUE ? -1 : 0;
    return CallMainWindow(kScriptShowSearchWindow, &arg, 1);
}

STDMETHODIMP CQelSearchList::ModifyPropertySL(long lType, long dcolor) {
    if (m_hWnd) ModifyProperty(static_cast<UINT>(lType), dcolor);
    return S_OK;
}

STDMETHODIMP CQelSearchList::SearchKeySL(BSTR bsKey) {
    return platform::ComBarrier([&] {
        // StartSearch reports no failure, so the window is shown even when the keyword was empty
        // or the search did not start.
        StartSearch(bsKey);
        ShowWindowSL(VARIANT_TRUE);
        m_bHotSearch = false;
        return S_OK;
    });
}

STDMETHODIMP CQelSearchList::KeyDownEvent(long nchar) {
    return platform::ComBarrier([&] {
        if (m_hWnd && IsWindowVisible()) HandleKey(static_cast<UINT>(nchar));
        return S_OK;
    });
}

STDMETHODIMP CQelSearchList::StopSearchSL() {
    // Only the channel manager is told; the records already received stay in m_results. Without a
    // manager the call still succeeds.
    if (IChannelManager* manager = ChannelManager()) manager->StopSearch(m_results.currentRequest());
    return S_OK;
}

STDMETHODIMP CQelSearchList::SetUserInputSL(BSTR bsText) {
    return platform::ComBarrier([&] {
        // A null BSTR has length 0 and clears the typed text.
        m_strTypedText.assign(bsText ? bsText : L"", SysStringLen(bsText));
        return S_OK;
    });
}

STDMETHODIMP CQelSearchList::StartHotKeyCarousel() {
    return platform::ComBarrier([&] {
        StartCarousel();
        return S_OK;
    });
}

STDMETHODIMP CQelSearchList::StopHotKeyCarousel() {
    // Stops the rotation only; the keywords and the position stay for the next start.
    if (m_hWnd) KillTimer(kHotKeyTimer);
    return S_OK;
}

STDMETHODIMP CQelSearchList::IsSearchHotKey(BSTR bsText, VARIANT_BOOL* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = ToVariantBool(m_hotKeys.Contains(bsText, SysStringLen(bsText)));
    return S_OK;
}

STDMETHODIMP CQelSearchList::get_actors(BSTR* pVal) { return ResultText(&SearchResultItem::actors, pVal); }
STDMETHODIMP CQelSearchList::get_bkType(long* pVal) { return ResultNumber(&SearchResultItem::bkType, pVal); }
STDMETHODIMP CQelSearchList::get_channelId(long* pVal) { return ResultNumber(&SearchResultItem::channelId, pVal); }
STDMETHODIMP CQelSearchList::get_directors(BSTR* pVal) { return ResultText(&SearchResultItem::directors, pVal); }
STDMETHODIMP CQelSearchList::get_name(BSTR* pVal) { return ResultText(&SearchResultItem::name, pVal); }
STDMETHODIMP CQelSearchList::get_picUrl(BSTR* pVal) { return ResultText(&SearchResultItem::picUrl, pVal); }
STDMETHODIMP CQelSearchList::get_vt(long* pVal) { return ResultNumber(&SearchResultItem::vt, pVal); }
STDMETHODIMP CQelSearchList::get_years(long* pVal) { return ResultNumber(&SearchResultItem::years, pVal); }

STDMETHODIMP CQelSearchList::get_index(long* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = m_nHotItem;
    return S_OK;
}

STDMETHODIMP CQelSearchList::put_index(long newVal) {
    // Stored without a range check. The getters look the record up each time and answer with a
    // default when there is none.
    m_nHotItem = newVal;
    return S_OK;
}

STDMETHODIMP CQelSearchList::get_isVirtual(VARIANT_BOOL* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    const SearchResultItem* item = m_results.At(m_nHotItem);
    *pVal = item ? item->isVirtual : VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP CQelSearchList::get_UserInput(BSTR* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = SysAllocStringLen(m_strTypedText.data(), static_cast<UINT>(m_strTypedText.size()));
    // An empty text still gives a BSTR that is not null, so null can only mean that memory ran
    // out.
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CQelSearchList::get_count(long* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = static_cast<long>(m_results.size());
    return S_OK;
}

STDMETHODIMP CQelSearchList::CanDrop(long Val, VARIANT_BOOL* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = ToVariantBool(m_results.IsDroppable(Val));
    return S_OK;
}

STDMETHODIMP CQelSearchList::ShowHotSearch() {
    // Set before the show call, so that script asking isHotSearch while the window opens already
    // gets true.
    m_bHotSearch = true;
    ShowWindowSL(VARIANT_TRUE);
    return S_OK;
}

STDMETHODIMP CQelSearchList::isHotSearch(VARIANT_BOOL* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = ToVariantBool(m_bHotSearch);
    return S_OK;
}

// Receives the answers to both kinds of request. An answer without a node collection hides the
// list; otherwise its id decides where the nodes go, and an id that matches neither test changes
// nothing.
HRESULT CQelSearchList::OnSearchResult(VARIANT_BOOL ok, long, long requestId, VARIANT* collection) {
    return platform::ComBarrier([&] {
        CComPtr<INodeCollection> nodes;
        // IDispatch derives from IUnknown and both pointers share the variant's union, so punkVal
        // is valid for either type.
        if (ok == VARIANT_TRUE && collection && (collection->vt == VT_DISPATCH || collection->vt == VT_UNKNOWN) &&
            collection->punkVal) {
            collection->punkVal->QueryInterface(__uuidof(INodeCollection), reinterpret_cast<void**>(&nodes));
        }
        if (!nodes) {
            DebugTrace(L"[SearchList] answer %ld failed or without a node collection: list hidden", requestId);
            ShowWindowSL(VARIANT_FALSE);
            return S_OK;
        }
        // Taken before StartCarousel and asked after it: once the guard reports the object lost,
        // m_results must not be touched.
        AliveGuard alive(*this);
        if (requestId == m_hotKeyRequestId && m_hotKeys.Replace(nodes)) StartCarousel();
        if (!alive.Lost() && m_results.IsPending(requestId)) FillSearchResults(nodes);
        return S_OK;
    });
}

// The pointer stays owned by the member, so callers do not release it. A failed lookup is not
// remembered, and the next call tries again.
IDispatch* CQelSearchList::MainWindow() noexcept {
    if (!m_spMainWindow) GetMainWindow(&m_spMainWindow);
    return m_spMainWindow;
}

IChannelManager* CQelSearchList::ChannelManager() noexcept {
    if (m_spChannelManager) return m_spChannelManager;
    CComPtr<IChannelManagerFactory> factory;
    if (FAILED(GetHostService(kChannelManagerFactoryContract, &factory)) || !factory) return nullptr;
    CComPtr<IChannelManager> manager;
    // Kept only when the factory really gave a manager; until then each call repeats the lookup.
    if (SUCCEEDED(factory->GetChannelManager(&manager)) && manager) m_spChannelManager = manager;
    return m_spChannelManager;
}

HRESULT CQelSearchList::CallMainWindow(const wchar_t* member, const VARIANT* args, UINT count) noexcept {
    IDispatch* window = MainWindow();
    if (!window) return E_FAIL;
    return InvokeScriptMember(window, member, DISPATCH_METHOD, args, count, nullptr);
}

void CQelSearchList::SetSearchEditText(const std::wstring& text, bool chosen) noexcept {
    CComVariant args[2] = {CComVariant(text.c_str()), CComVariant(chosen)};
    CallMainWindow(kScriptSetSearchEditInputChange, args, 2);
}

void CQelSearchList::ShowSearchDetail(bool droppable) noexcept {
    CComVariant arg(droppable);
    CallMainWindow(kScriptShowSearchDetail, &arg, 1);
}

void CQelSearchList::SendStatistics(const wchar_t* key) noexcept {
    CComPtr<IKyLStat> statistics;
    if (FAILED(GetHostService(kStatisticsContract, &statistics)) || !statistics) return;
    CComBSTR text(key);
    // The text is null when its allocation failed, and the statistic is then dropped silently.
    if (text) statistics->SendStat(text);
}

void CQelSearchList::RequestHotKeys() noexcept {
    IChannelManager* manager = ChannelManager();
    if (!manager) {
        DebugTrace(L"[SearchList] no channel manager: no hot keys");
        return;
    }
    long id = 0;
    // A refused request keeps the earlier id, so an answer still on its way is recognised.
    if (SUCCEEDED(manager->RequestHotKeys(&id))) m_hotKeyRequestId = id;
}

// The old results stay until the host has accepted the new search, so an empty keyword, a missing
// manager or a refusal leaves the rows as they were.
void CQelSearchList::StartSearch(BSTR keyword) {
    if (SysStringLen(keyword) == 0) return;
    IChannelManager* manager = ChannelManager();
    if (!manager) {
        DebugTrace(L"[SearchList] no channel manager: search not started");
        return;
    }
    long id = 0;
    const HRESULT hr = manager->Search(keyword, &id);
    // An id of 0 counts as a refusal even when the call itself succeeded.
    if (FAILED(hr) || id == 0) {
        DebugTrace(L"[SearchList] search not started: 0x%08lx, request %ld", hr, id);
        return;
    }
    m_results.BeginSearch(id, std::wstring(keyword, SysStringLen(keyword)));
    ShowResultRows();
}

void CQelSearchList::FillSearchResults(INodeCollection* collection) {
    const SearchResults::Filled filled = m_results.Fill(collection);
    ShowResultRows();
    // An answer can come in parts. Each part refreshes the rows, but the window and the hot-search
    // flag wait for the last one: 12 records then show the window, 0 hide it.
    if (!filled.complete) return;
    m_bHotSearch = false;
    ShowWindowSL(ToVariantBool(filled.records > 0));
}

// Shared by the text getters, which name the field by member pointer. No record, or an empty
// field, gives an empty BSTR instead of null, so null is left to mean out of memory.
HRESULT CQelSearchList::ResultText(CComBSTR SearchResultItem::*field, BSTR* out) const noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    const SearchResultItem* item = m_results.At(m_nHotItem);
    const CComBSTR* text = item ? &(item->*field) : nullptr;
    *out = text && text->Length() ? text->Copy() : SysAllocString(L"");
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The counterpart for numbers: -1 stands for no record, while a 0 stored in a record comes back as
// 0.
HRESULT CQelSearchList::ResultNumber(long SearchResultItem::*field, long* out) const noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    const SearchResultItem* item = m_results.At(m_nHotItem);
    *out = item ? item->*field : -1;
    return S_OK;
}
