#pragma once
// The search box's drop-down list (component "qelSearchList;1"): an enhanced list whose rows
// are the results of the latest search, drawn with an arrow on results that can be dragged
// to the player. The host embeds it through IWidget and reads the result under the
// highlight through IQelSearchList; the list hands the chosen text back to the search box
// through the main window's script, and every 15 seconds puts the next suggested keyword
// (hot key) into the box. Searches started with SearchKeySL are registered, and their
// answers arrive later through the channel manager's events.
#include <windows.h>
#include <string>

#include "host/ContractId.h"
#include "host/IChannelManager.h"
#include "host/IWidget.h"
#include "platform/ComObject.h"
#include "platform/DispEventImpl.h"
#include "platform/DispatchImpl.h"
#include "platform/UniqueHandle.h"
#include "ReportCtrl_download/EnHancedList.h"
#include "search/HotKeyCarousel.h"
#include "search/SearchResults.h"
#include "tamrel.h"

constexpr UINT kSearchListId = 4038;          // control id of the window, and id of the event sink
constexpr UINT_PTR kHotKeyTimer = 1;          // the carousel
constexpr UINT kHotKeyPeriod = 15000;         // milliseconds between two keywords
extern const IID kDiidChannelManagerEvents;   // _IChannelManagerEvents

class CQelSearchList : public CEnHancedList,
                       public IWidget,
                       public IDispatchImpl<IQelSearchList, &IID_IQelSearchList, &LIBID_tamrelLib, 1, 0>,
                       public IDispEventImpl<kSearchListId, CQelSearchList, &kDiidChannelManagerEvents>,
                       public CComObjectRootEx<CComMultiThreadModel>,
                       public CComCoClass<CQelSearchList, &CLSID_QelSearchList> {
public:
    CQelSearchList() noexcept;

    DECLARE_CONTRACT_ID(HOST_CONTRACT(L"qelSearchList;1"))

    BEGIN_COM_MAP(CQelSearchList)
        COM_INTERFACE_ENTRY(IQelSearchList)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IWidget)
    END_COM_MAP()

    BEGIN_SINK_MAP(CQelSearchList)
        SINK_ENTRY_EX(kSearchListId, kDiidChannelManagerEvents, kDispidSearchResult, &CQelSearchList::OnSearchResult)
    END_SINK_MAP()

    BEGIN_MSG_MAP(CQelSearchList)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MSG_WM_LBUTTONDOWN(OnLButtonDown)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        CHAIN_MSG_MAP(CEnHancedList)
    END_MSG_MAP()

    void FinalRelease() noexcept;

    // IWidget
    HWND STDMETHODCALLTYPE Create(HWND parent, long id) override;
    BOOL STDMETHODCALLTYPE Destroy() override;
    HWND STDMETHODCALLTYPE GetHwnd() override { return m_hWnd; }

    // IQelSearchList
    STDMETHODIMP ShowWindowSL(VARIANT_BOOL isShow) override;
    STDMETHODIMP ModifyPropertySL(long lType, long dcolor) override;
    STDMETHODIMP SearchKeySL(BSTR bsKey) override;
    STDMETHODIMP KeyDownEvent(long nchar) override;
    STDMETHODIMP StopSearchSL() override;
    STDMETHODIMP SetUserInputSL(BSTR bsText) override;
    STDMETHODIMP StartHotKeyCarousel() override;
    STDMETHODIMP StopHotKeyCarousel() override;
    STDMETHODIMP IsSearchHotKey(BSTR bsText, VARIANT_BOOL* pVal) override;
    STDMETHODIMP get_actors(BSTR* pVal) override;
    STDMETHODIMP get_bkType(long* pVal) override;
    STDMETHODIMP get_channelId(long* pVal) override;
    STDMETHODIMP get_directors(BSTR* pVal) override;
    STDMETHODIMP get_name(BSTR* pVal) override;
    STDMETHODIMP get_picUrl(BSTR* pVal) override;
    STDMETHODIMP get_vt(long* pVal) override;
    STDMETHODIMP get_years(long* pVal) override;
    STDMETHODIMP get_index(long* pVal) override;
    STDMETHODIMP put_index(long newVal) override;
    STDMETHODIMP get_isVirtual(VARIANT_BOOL* pVal) override;
    STDMETHODIMP get_UserInput(BSTR* pVal) override;
    STDMETHODIMP get_count(long* pVal) override;
    STDMETHODIMP CanDrop(long Val, VARIANT_BOOL* pVal) override;
    STDMETHODIMP ShowHotSearch() override;
    STDMETHODIMP isHotSearch(VARIANT_BOOL* pVal) override;

    // _IChannelManagerEvents::OnSearchResult
    HRESULT OnSearchResult(VARIANT_BOOL ok, long unused, long requestId, VARIANT* collection);

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) noexcept;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept;
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept;
    void OnLButtonDown(UINT flags, CPoint point) noexcept;
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept;

protected:
    CRect RowRect(int row, int count) const noexcept override;
    void DrawRow(HDC dc, int row, const CRect& rect, bool hot) noexcept override;
    void OnHotItemChanged() noexcept override;

private:
    bool CreateListWindow(HWND parent) noexcept;
    IDispatch* MainWindow() noexcept;
    IChannelManager* ChannelManager() noexcept;
    HRESULT CallMainWindow(const wchar_t* member, const VARIANT* args, UINT count) noexcept;
    void SetSearchEditText(const std::wstring& text, bool chosen) noexcept;
    void ShowSearchDetail(bool droppable) noexcept;
    void SendStatistics(const wchar_t* key) noexcept;
    void RequestHotKeys() noexcept;
    void StartSearch(BSTR keyword);
    void HandleKey(UINT key);
    void FillSearchResults(INodeCollection* collection);
    void ShowResultRows();
    void StartCarousel();
    void DrawArrow(HDC dc, const CRect& row, COLORREF color) const noexcept;
    HRESULT ResultText(CComBSTR SearchResultItem::*field, BSTR* out) const noexcept;
    HRESULT ResultNumber(long SearchResultItem::*field, long* out) const noexcept;

    CComPtr<IDispatch> m_spMainWindow;          // "ui/mainwindow;1", looked up on first use
    CComPtr<IChannelManager> m_spChannelManager;  // looked up on first use
    SearchResults m_results;                    // registered searches and the latest results
    HotKeyCarousel m_hotKeys;                   // suggested keywords and the one shown
    long m_hotKeyRequestId = 0;                 // the hot-key request, 0 none
    HWND m_hToolTip = nullptr;                  // owned, made and destroyed with the list window
    platform::UniqueFont m_font;                // the list's font, made with the window
    bool m_bHotSearch = false;                  // the host shows its hot searches
    int m_nTextRightMargin = 20;                // pixels between a row's text and its right edge
    int m_nArrowTop = 9;                        // pixels from a row's top to its arrow
};
