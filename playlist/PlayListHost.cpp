/*
 * Links the play list window with the host program: login events, channel manager events and host
 * topics arrive here and are passed on to the linked window. FinalConstruct registers the object
 * and subscribes to each source in turn, and UndoConstruction takes back whatever was reached,
 * both after a failure and at the end of FinalRelease. Without a linked window the list events are
 * dropped, while the login and VIP state is still kept. Calls into observers or scripts can
 * destroy or replace the window, so handlers that go on afterwards check that it is alive and
 * still the linked one.
 */
#include "playlist/PlayListHost.h"

#include "graphics/SkinImageCache.h"
#include "host/IChannelManagerFactory.h"
#include "host/IKyLStat.h"
#include "module/HostLog.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "module/Profile.h"
#include "platform/Barrier.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListTypes.h"
#include "playlist/PlayListWnd.h"

// Subscribed from the first to the last, and removed by index. The declared size must match the
// number of entries: a spare slot would be a null topic name.
const char* const kPlayListHostTopics[19] = {
    "recentchanged-s",      "sync.time",          "favoritechanged",
    "recentchanged",        "localtime-s",        "newstatechanged",
    "lookaround_tag_change", "player-statechange", "liveepgchanged",
    "liveepgchanged.play",  "cloudvod_upload",    "cloudvod_videosystem",
    "CloudVod-BeginUpdate", "CloudVod-EndUpdate-Failed", "CloudVod-EndUpdate-Succeed",
    "CloudVod-EndImport-Failed", "CloudVod-EndImport-Succeed", "CloudVod-GetFaillist-Add",
    "CloudVod-CreateFolder",
};

namespace {

CPlayListHost* g_pInstance = nullptr;  // the one host of the process, set while it stands

}  // namespace

// An unknown filter gives -1, which callers must not take for a list type.
long PlayListFilterToListType(long filterType) noexcept {
    switch (filterType) {
    case 0: return LISTTYPE_RECENT;
    case 1: return LISTTYPE_FAVORITES;
    case 2: return LISTTYPE_LOCALFILES;
    case 3: return LISTTYPE_LIVETV;
    default: return -1;
    }
}

long PlayListSortTypeToMode(long sortType) noexcept {
    // The modes skip 2 and 3: sort type 2 gives mode 4 and sort type 5 gives mode 7. Values
    // outside 0 to 5 fall back to mode 0.
    static const long kModes[] = {0, 1, 4, 5, 6, 7};
    return sortType >= 0 && sortType < 6 ? kModes[sortType] : 0;
}

// --- the record filter's dispatch ---------------------------------------------------------

STDMETHODIMP CPlayRecordFilterDispatch::GetTypeInfoCount(UINT* count) {
    // A count of 0 is the regular way for IDispatch to say that it has no type information, so
    // this succeeds while the other methods return E_NOTIMPL.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CPlayRecordFilterDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CPlayRecordFilterDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

STDMETHODIMP CPlayRecordFilterDispatch::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                               UINT*) {
    // The result is made an empty VARIANT even though the call fails, so a caller that clears it
    // afterwards does not work on random memory.
    if (result) VariantInit(result);
    return E_NOTIMPL;
}

// --- construction ------------------------------------------------------------------------

HRESULT CPlayListHost::FinalConstruct() noexcept {
    // The cast goes through IPlayListHost to name one IUnknown among those the class inherits from
    // its interfaces.
    HRESULT hr = m_registration.Register(kPlayListHostContract, static_cast<IUnknown*>(static_cast<IPlayListHost*>(this)));
    if (FAILED(hr)) {
        CComPtr<IHostServiceManager> services;
        services.Attach(GetServiceManager());
        // Whether a service manager exists decides if the failed registration is fatal: inside the
        // host it is, outside it construction goes on.
        if (services) {
            VYRO_LOG(4, L"PlayList::Host registration failed 0x%08X", static_cast<unsigned>(hr));
            return hr;
        }
        // Made by a client outside the host (a script): there is nobody to find it by contract,
        // and it works with the services it finds, none of them here.
        VYRO_LOG(2, L"PlayList::Host made outside the host: not registered");
    }
    // A missing passport or channel manager leaves the host without that service; a service
    // that is there and refuses us is a failure.
    GetHostService(kPassportContract, &m_spPassport);
    CComPtr<IChannelManagerFactory> factory;
    if (SUCCEEDED(GetHostService(kChannelManagerFactoryContract, &factory)) && factory) {
        CComPtr<IChannelManager> manager;
        if (SUCCEEDED(factory->GetChannelManager(&manager)) && manager) m_spChannelManager = manager;
    }
    if (m_spPassport) {
        hr = PassportSink::DispEventAdvise(m_spPassport);
        if (FAILED(hr)) {
            VYRO_LOG(4, L"PlayList::Passport advise failed 0x%08X", static_cast<unsigned>(hr));
            UndoConstruction();
            return hr;
        }
        // Starts at -1 because 0 means logged in; a state that was not filled in must not look
        // like a login.
        long state = -1;
        if (SUCCEEDED(m_spPassport->GetLoginState(&state)) && state == 0) {
            m_bLoggedIn = true;
            m_bVip = ReadVip();
        }
    }
    if (m_spChannelManager) {
        hr = ChannelSink::DispEventAdvise(m_spChannelManager);
        if (SUCCEEDED(hr)) {
            hr = m_spChannelManager->AddRecordEventFilter(static_cast<IPlayRecordEventFilter*>(this));
            // Remembered separately, so that UndoConstruction removes the filter only if it was
            // really added. The check below covers a failure of either step.
            m_bFilterAdded = SUCCEEDED(hr);
        }
        if (FAILED(hr)) {
            VYRO_LOG(4, L"PlayList::Channel manager advise failed 0x%08X", static_cast<unsigned>(hr));
            UndoConstruction();
            return hr;
        }
    }
    // Topics are a service like the others: without an observer service there are none.
    for (const char* topic : kPlayListHostTopics) {
        // The first failure ends the loop but not the construction.
        hr = AddHostObserver(topic, static_cast<IObserver*>(this), 0);
        if (FAILED(hr)) {
            VYRO_LOG(2, L"PlayList::No observer for topics 0x%08X", static_cast<unsigned>(hr));
            break;
        }
        // Counts an unbroken run from the start of the table: if the sixth topic fails, the count
        // is 5 and entries 0 to 4 are the ones to remove.
        ++m_nTopicsAdded;
    }
    // Set last, so GetInstance does not hand out a host whose construction failed.
    g_pInstance = this;
    return S_OK;
}

// Takes things back in reverse order and resets each count and flag, so it works from any stage of
// construction and a second call finds nothing left to remove. The filter has to go before the
// channel manager is released, as the call needs that pointer.
void CPlayListHost::UndoConstruction() noexcept {
    for (int i = m_nTopicsAdded - 1; i >= 0; --i) RemoveHostObserver(kPlayListHostTopics[i], static_cast<IObserver*>(this));
    m_nTopicsAdded = 0;
    if (m_bFilterAdded && m_spChannelManager) {
        m_spChannelManager->RemoveRecordEventFilter(static_cast<IPlayRecordEventFilter*>(this));
    }
    m_bFilterAdded = false;
    ChannelSink::DispEventUnadvise();
    PassportSink::DispEventUnadvise();
    m_spChannelManager.Release();
    m_spPassport.Release();
    m_registration.Reset();
}

void CPlayListHost::FinalRelease() noexcept {
    // Keeps the reference count above zero while the steps below hand this object to other code;
    // otherwise a paired AddRef and Release in there would start the destruction a second time.
    InternalAddRef();
    // The topics go first, in the order they came, so no notification reaches a host that is
    // half gone.
    for (int i = 0; i < m_nTopicsAdded; ++i) RemoveHostObserver(kPlayListHostTopics[i], static_cast<IObserver*>(this));
    // With the count at 0, UndoConstruction below does not remove the topics again.
    m_nTopicsAdded = 0;
    // A local copy is needed because the member is cleared before the window is called: an event
    // that arrives during the teardown then finds no window.
    if (CPlayListWnd* wnd = m_pWnd) {
        // The window object belongs to whoever created it: it loses its host and its window
        // handle, and stays for its holder to release.
        m_pWnd = nullptr;
        // Detached before it is destroyed, so the window no longer has this host when its closing
        // messages run.
        wnd->DetachHost();
        if (wnd->m_hWnd && ::IsWindow(wnd->m_hWnd)) wnd->DestroyWindow();
    }
    UndoConstruction();
    // Another host may have taken the place since; its pointer must stay.
    if (g_pInstance == this) g_pInstance = nullptr;
    CSkinImageCache::GetInstance()->ClearCache();
    InternalRelease();
}

CPlayListHost* CPlayListHost::GetInstance() noexcept { return g_pInstance; }

void CPlayListHost::LinkWindow(CPlayListWnd* wnd) noexcept { m_pWnd = wnd; }

void CPlayListHost::UnlinkWindow(CPlayListWnd* wnd) noexcept {
    // Only the linked window can undo the link. An old window that goes away after a new one was
    // linked must not cut off the new one.
    if (m_pWnd == wnd) m_pWnd = nullptr;
}

bool CPlayListHost::ReadVip() const noexcept {
    VARIANT_BOOL vip = VARIANT_FALSE;
    // Compares with VARIANT_TRUE, which is -1: a service that answers 1 is read as not VIP. No
    // passport or a failed call also gives false.
    return m_spPassport && SUCCEEDED(m_spPassport->IsVip(&vip)) && vip == VARIANT_TRUE;
}

// --- passport and channel manager events -----------------------------------------------------

HRESULT CPlayListHost::OnLogin(VARIANT_BOOL) {
    VYRO_LOG(1, L"PlayList::Login");
    m_bLoggedIn = true;
    // Comes before ReadVip, which answers false without a passport.
    if (!m_spPassport) GetHostService(kPassportContract, &m_spPassport);
    // The same test as at construction: only VARIANT_TRUE is a VIP.
    m_bVip = ReadVip();
    // The window is told after both flags are set, so what it reads from the host is already the
    // new state.
    if (m_pWnd) m_pWnd->OnLoginChanged(true);
    return S_OK;
}

HRESULT CPlayListHost::OnLogout(long) {
    VYRO_LOG(1, L"PlayList::LogOut");
    m_bLoggedIn = false;
    m_bVip = false;
    if (m_pWnd) m_pWnd->OnLoginChanged(false);
    return S_OK;
}

HRESULT CPlayListHost::OnCityCodeChange() {
    VYRO_LOG(1, L"PlayList::CityCode change");
    if (!m_pWnd) return S_OK;
    const DWORD start = GetTickCount();
    m_pWnd->OnCityCodeChanged();
    // The unsigned difference stays right when the tick counter wraps around to 0 between the two
    // readings.
    VYRO_LOG(1, L"PlayList::TickCount citycode change %d", static_cast<int>(GetTickCount() - start));
    return S_OK;
}

HRESULT CPlayListHost::OnRefreshList() {
    VYRO_LOG(1, L"PlayList::Refresh List,\u64ad\u653e\u5217\u8868\u6682\u65f6\u5ffd\u7565");
    return S_OK;
}

// --- IPlayRecordEventFilter ------------------------------------------------------------------

STDMETHODIMP CPlayListHost::OnRecordAdded(long kind, IUnknown* node) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        // A node that is null or has no IDispatch becomes a null pointer here and is passed on as
        // such.
        CComQIPtr<IDispatch> dispatch(node);
        m_pWnd->OnRecordAdded(kind, dispatch);
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::OnRecordRemoved(long kind, long id, IUnknown* node, long subId) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        CPlayListWnd* wnd = m_pWnd;
        // Read once before any outside code runs; the branches below and the event at the end all
        // use this value.
        const long listType = wnd->GetListType();
        if (kind == kRecordKindLocal) {
            // Observers may destroy the window or link another one. Lost covers the first case,
            // the comparison with m_pWnd the second, and both are repeated after each call that
            // may run foreign code.
            CPlayListWnd::AliveGuard alive(*wnd);
            NotifyHostObservers(node, "localfolder.change", L"remove");
            if (alive.Lost() || m_pWnd != wnd) return S_OK;
            if (listType == LISTTYPE_LOCALFILES) {
                // While the local list shows its cloud view, a removed local record leaves the
                // rows alone.
                const bool cloudView = wnd->IsLocalToCloudList();
                if (alive.Lost() || m_pWnd != wnd || cloudView) return S_OK;
            }
        } else if (kind == kRecordKindFavorite) {
            if (listType == LISTTYPE_LOCALFILES) return S_OK;
            // In these two lists losing the favourite does not remove the row, only its mark. The
            // recent list also takes the programme out of the unwatched group, if that group
            // exists.
            if (listType == LISTTYPE_RECENT || listType == LISTTYPE_LIVETV) {
                CComQIPtr<IDispatch> dispatch(node);
                CPlayListWnd::AliveGuard alive(*wnd);
                wnd->SetFavoriteMark(id, dispatch, false);
                if (listType == LISTTYPE_RECENT && !alive.Lost() && m_pWnd == wnd) {
                    if (HRPTITEM group = wnd->FindGroupRow(WatchGroupUnWatch, false)) {
                        wnd->RemoveFromUnwatchedGroup(kind, group, id);
                    }
                }
                return S_OK;
            }
        }
        CComQIPtr<IDispatch> dispatch(node);
        CPlayListWnd::AliveGuard alive(*wnd);
        // Reached by the favourites list for a removed favourite, and by records of other kinds in
        // whatever list is shown.
        wnd->RemoveRecordRows(kind, id, dispatch, subId);
        if (alive.Lost() || m_pWnd != wnd) return S_OK;
        // The guard above keeps the window's memory while the script answers, also when it lets
        // go of the window.
        if (listType == LISTTYPE_LOCALFILES || listType == LISTTYPE_FAVORITES) wnd->Fire_OnRemoveRecord(listType, id);
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::OnBeginUpdate(long kind, IUnknown* node, long id) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        m_pWnd->BeginUpdate(kind, node, id);
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::OnEndUpdate(long kind, long status, long id, IUnknown* nodes, long listKey,
                                        long noExpand) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        CPlayListWnd* wnd = m_pWnd;
        if (kind == kRecordKindLocal) {
            CPlayListWnd::AliveGuard alive(*wnd);
            NotifyHostObservers(nodes, "localfolder.change", L"update");
            if (alive.Lost() || m_pWnd != wnd) return S_OK;
            if (wnd->GetListType() == LISTTYPE_LOCALFILES) {
                const bool cloudView = wnd->IsLocalToCloudList();
                if (alive.Lost() || m_pWnd != wnd || cloudView) return S_OK;
            }
        }
        // Read only now, because the observers told above may have switched the list.
        const long listType = wnd->GetListType();
        // The local files list accepts only local updates. The recent, favourites and live TV
        // lists accept every kind, local included; another list type drops the update.
        const bool forList = listType == LISTTYPE_LOCALFILES
                                 ? kind == kRecordKindLocal
                                 : listType == LISTTYPE_RECENT || listType == LISTTYPE_FAVORITES ||
                                       listType == LISTTYPE_LIVETV;
        if (forList) wnd->EndUpdate(kind, status, id, nodes, listKey, noExpand);
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::OnReload(long) {
    // Nothing is reloaded within this call; the work is left to the window's timer.
    if (m_pWnd) m_pWnd->StartReloadTimer();
    return S_OK;
}

STDMETHODIMP CPlayListHost::OnReorder(long flag, long programmeId, long episodeId, IUnknown* node) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        CComQIPtr<IDispatch> dispatch(node);
        m_pWnd->InsertNewEpisode(flag, programmeId, episodeId, dispatch);
        return S_OK;
    });
}

STDMETHODIMP CPlayListHost::OnNodeChanged(long flag, IUnknown* node) {
    // Only changes with flag 0 are passed on; others are acknowledged with S_OK and ignored.
    if (!m_pWnd || flag != 0 || !node) return S_OK;
    return platform::ComBarrier([&] {
        // The node must offer IPlayListNode and then IDispatch. Querying a null pointer gives null
        // again, so testing the last one covers both steps.
        CComQIPtr<IPlayListNode> changed(node);
        CComQIPtr<IDispatch> dispatch(changed);
        if (dispatch) m_pWnd->OnNodeChanged(flag, dispatch);
        return S_OK;
    });
}

// --- IObserver -------------------------------------------------------------------------------

STDMETHODIMP CPlayListHost::Observe(IUnknown* subject, const char* topic, const wchar_t* data) {
    if (!m_pWnd) return S_OK;
    return platform::ComBarrier([&] {
        // The topics are not told apart here: each subscribed one goes to the window with its
        // name, which does the sorting.
        m_pWnd->OnHostTopic(subject, topic, data);
        return S_OK;
    });
}
