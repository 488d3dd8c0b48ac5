#pragma once
// The playlist host, coclass PlayListHost ("playlisthost;1", one object per process): the
// side panel's link to the rest of the client. The host's script and frame drive the panel
// through IPlayListHost; the channel manager reports records and list fetches through
// IPlayRecordEventFilter; the passport's login and logout, the channel manager's events and
// nineteen observer topics arrive here too. It holds no list data: nearly everything goes on
// to the one playlist window (CPlayListWnd), which links itself to the host while it exists.
//
// Lifetimes: the registration under "playlisthost;1", the two event sinks, the record filter
// and the observer topics live from FinalConstruct to FinalRelease; a FinalConstruct that
// could not make one of them undoes the others and fails. The window is not the host's: its
// holder (the host's widget container) deletes it, so the host only unlinks it and destroys
// its window handle when it goes first.
#include <windows.h>
#include <oaidl.h>

#include "host/IChannelManager.h"
#include "host/IHostObserverService.h"
#include "host/IPassport.h"
#include "host/IPlayRecordEventFilter.h"
#include "module/HostRegistrations.h"
#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "platform/DispEventImpl.h"
#include "platform/DispatchImpl.h"
#include "platform/ProvideClassInfo.h"
#include "tamrel.h"

class CPlayListWnd;

constexpr UINT kPlayListPassportSink = 0xA07;
constexpr UINT kPlayListChannelSink = 0xA08;
constexpr wchar_t kPlayListHostContract[] = HOST_CONTRACT(L"playlisthost;1");

// The observer topics the host listens to, in the order it adds and removes them.
extern const char* const kPlayListHostTopics[19];

// IPlayListHost's filter types and sort types as list types and sort modes; -1 for a filter
// type that names no list.
long PlayListFilterToListType(long filterType) noexcept;
long PlayListSortTypeToMode(long sortType) noexcept;

// IDispatch of the record filter: the channel manager calls its slots directly, and no type
// library describes it.
class CPlayRecordFilterDispatch : public IPlayRecordEventFilter {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
};

class CPlayListHost : public CComObjectRootEx<CComMultiThreadModel>,
                      public CComCoClass<CPlayListHost, &CLSID_PlayListHost>,
                      public CPlayRecordFilterDispatch,
                      public IDispatchImpl<IPlayListHost, &IID_IPlayListHost, &LIBID_tamrelLib, 1, 0>,
                      public IProvideClassInfo2Impl<&CLSID_PlayListHost, nullptr, &LIBID_tamrelLib>,
                      public IDispEventImpl<kPlayListPassportSink, CPlayListHost, &__uuidof(_IPassportEvents)>,
                      public IDispEventImpl<kPlayListChannelSink, CPlayListHost, &__uuidof(_IChannelManagerEvents)>,
                      public IObserver {
public:
    using PassportSink = IDispEventImpl<kPlayListPassportSink, CPlayListHost, &__uuidof(_IPassportEvents)>;
    using ChannelSink = IDispEventImpl<kPlayListChannelSink, CPlayListHost, &__uuidof(_IChannelManagerEvents)>;

    CPlayListHost() noexcept = default;

    DECLARE_NOT_AGGREGATABLE(CPlayListHost)
    DECLARE_CLASSFACTORY_SINGLETON(CPlayListHost)
    DECLARE_CONTRACT_ID(kPlayListHostContract)

    BEGIN_COM_MAP(CPlayListHost)
        COM_INTERFACE_ENTRY(IPlayListHost)
        COM_INTERFACE_ENTRY2(IDispatch, IPlayListHost)
        COM_INTERFACE_ENTRY(IPlayRecordEventFilter)
        COM_INTERFACE_ENTRY(IObserver)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY2(IProvideClassInfo, IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_SINK_MAP(CPlayListHost)
        SINK_ENTRY_EX(kPlayListPassportSink, __uuidof(_IPassportEvents), kDispidPassportLogin, &CPlayListHost::OnLogin)
        SINK_ENTRY_EX(kPlayListPassportSink, __uuidof(_IPassportEvents), kDispidPassportLogout, &CPlayListHost::OnLogout)
        SINK_ENTRY_EX(kPlayListChannelSink, __uuidof(_IChannelManagerEvents), kDispidCityCodeChange,
                      &CPlayListHost::OnCityCodeChange)
        SINK_ENTRY_EX(kPlayListChannelSink, __uuidof(_IChannelManagerEvents), kDispidRefreshList,
                      &CPlayListHost::OnRefreshList)
    END_SINK_MAP()

    HRESULT FinalConstruct() noexcept;
    void FinalRelease() noexcept;

    // The process's one host while it exists, else null; the window links itself through it.
    static CPlayListHost* GetInstance() noexcept;
    // The window links itself when it is made and unlinks when it goes; unlinking another
    // window than the linked one changes nothing.
    void LinkWindow(CPlayListWnd* wnd) noexcept;
    void UnlinkWindow(CPlayListWnd* wnd) noexcept;
    CPlayListWnd* GetWindow() const noexcept { return m_pWnd; }

    bool IsLoggedIn() const noexcept { return m_bLoggedIn; }
    bool IsVip() const noexcept { return m_bVip; }
    IChannelManager* GetChannelManager() const noexcept { return m_spChannelManager; }

    // Passport events (their arguments are not used) and channel manager events.
    HRESULT OnLogin(VARIANT_BOOL);
    HRESULT OnLogout(long);
    HRESULT OnCityCodeChange();
    HRESULT OnRefreshList();

    // IPlayRecordEventFilter
    STDMETHODIMP OnRecordAdded(long kind, IUnknown* node) override;
    STDMETHODIMP OnRecordRemoved(long kind, long id, IUnknown* node, long subId) override;
    STDMETHODIMP OnBeginUpdate(long kind, IUnknown* node, long id) override;
    STDMETHODIMP OnEndUpdate(long kind, long status, long id, IUnknown* nodes, long listKey, long noExpand) override;
    STDMETHODIMP OnReload(long reserved) override;
    STDMETHODIMP OnReorder(long flag, long programmeId, long episodeId, IUnknown* node) override;
    STDMETHODIMP OnNodeChanged(long flag, IUnknown* node) override;
    STDMETHODIMP Reserved14() override { return E_NOTIMPL; }

    // IObserver
    STDMETHODIMP Observe(IUnknown* subject, const char* topic, const wchar_t* data) override;

    // IPlayListHost
    STDMETHODIMP OnSyncEvent(VARIANT nStatus, VARIANT nErrCode) override;
    STDMETHODIMP playingChannel(long lCatalogId, long lChannelId, long lhjId, long lrootCatalogId,
                                long lVirtual) override;
    STDMETHODIMP GetItemCounts(long* pVal) override;
    STDMETHODIMP UploadDAC(BSTR bstrContent) override;
    STDMETHODIMP HandleMenuCmd(long aCmdId, long aListType) override;
    STDMETHODIMP playingLocalChannel(BSTR aPath) override;
    STDMETHODIMP get_PlayLoopMode(long* pVal) override;
    STDMETHODIMP put_PlayLoopMode(long newVal) override;
    STDMETHODIMP PlayNextChannel(long currentID, BSTR bstrLocalURL) override;
    STDMETHODIMP get_CurrentListType(long* pVal) override;
    STDMETHODIMP put_CurrentListType(long newVal) override;
    STDMETHODIMP ClearRecord(long aCmdId, long aListType) override;
    STDMETHODIMP GetSelectItemCount(long aListType, long* pVal) override;
    STDMETHODIMP FilterList(long aFilterType) override;
    STDMETHODIMP OpenFolder(long aListId) override;
    STDMETHODIMP PutLoopMode(long aListType, long aLoopMode) override;
    STDMETHODIMP GetLoopMode(long aListType, long* pLoopMode) override;
    STDMETHODIMP IsDLNAEnabled(long* pVal) override;
    STDMETHODIMP EnableDLNA(VARIANT_BOOL bEnable) override;
    STDMETHODIMP AddLocalistToDMS() override;
    STDMETHODIMP SortList(long aSortType) override;
    STDMETHODIMP SetLookAroundUpdateNum(long aNum) override;
    STDMETHODIMP playingChannelEx(long lCatalogId, long lChannelId) override;
    STDMETHODIMP GetFirstReportItemPath(long listType, BSTR* bstrPath) override;
    STDMETHODIMP get_QrcodePath(BSTR* pVal) override;
    STDMETHODIMP SortListEx(long aFilterType, long aSortType) override;
    STDMETHODIMP ForceFilterList(long aFilterType) override;
    STDMETHODIMP get_CloudvodRootName(BSTR* pVal) override;
    STDMETHODIMP playingCloudChannel(BSTR bstrMetalId) override;

private:
    // Undoes in reverse what FinalConstruct did so far (also the whole of it at release).
    void UndoConstruction() noexcept;
    bool ReadVip() const noexcept;
    // "Clear all": every record row below a top-level row goes with its record.
    void DeleteRecordRows(CPlayListWnd* wnd) noexcept;

    CComPtr<IPassport> m_spPassport;              // "passport;1", null when the host has none
    CComPtr<IChannelManager> m_spChannelManager;  // from the channel manager factory, or null
    HostServiceRegistration m_registration;       // this object under "playlisthost;1"
    bool m_bFilterAdded = false;                  // the channel manager holds us as its record filter
    int m_nTopicsAdded = 0;                       // observer topics added, the first ones of the list
    bool m_bVip = false;                          // the passport answered VARIANT_TRUE for VIP
    bool m_bLoggedIn = false;
    bool m_bLoginTipDone = false;                 // the side panel was told once about a start-up play
    CPlayListWnd* m_pWnd = nullptr;               // the linked window, not owned
};
