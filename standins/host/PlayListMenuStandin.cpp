/*
 * Plays the part of the page that shows the playlist window's context menu. Connect advises the
 * object on a window's event source, whose events then arrive in Invoke. A context-menu event
 * turns its arguments into entries through a rule table, shows a native menu and blocks in
 * ShowMenu until it closes; meanwhile a timer on a hidden owner window lets the callback choose. A
 * pick goes to the playlist host before Invoke returns. The shown menus, command results and
 * record events pile up in vectors for later checks.
 */
#include "standins/host/PlayListMenuStandin.h"

#include <ocidl.h>

#include "host/ContractId.h"
#include "host/IHostServiceManager.h"
#include "platform/ComBSTR.h"
#include "standins/ubex/Ubex.h"
#include "tamrel.h"

namespace host_standins {
namespace {

constexpr DISPID kOnContextMenu = 1;
constexpr DISPID kOnAddRecord = 2;
constexpr DISPID kOnRemoveRecord = 3;
constexpr UINT_PTR kPersonTimer = 1;      // the person looks once the menu is up, idle or not
constexpr wchar_t kOwnerClass[] = L"TamrelHostMenuOwner";

// The entries after the point, in the order the window fires them: for each, the command of
// the value 1 and of the value -1 (-1: that value offers nothing) and their labels.
struct EntryRule {
    long onPlus;
    const wchar_t* plusLabel;
    long onMinus;
    const wchar_t* minusLabel;
};
// The position in this table is what ties a rule to an event argument: rule i reads the argument i
// places after the point, so rows cannot be reordered alone. Command 15 appears twice, as the -1
// side of the upload row and as the entry of the last row.
const EntryRule kRules[] = {
    {0, L"Play", -1, nullptr},
    {1, L"Delete", -1, nullptr},
    {3, L"Add to favourites", 6, L"Remove from favourites"},
    {5, L"Share", -1, nullptr},
    {4, L"Download", -1, nullptr},
    {2, L"Details", -1, nullptr},
    {10, L"Copy play link", -1, nullptr},
    {11, L"Copy page link", -1, nullptr},
    {12, L"Mark as watched", 13, L"Mark as not watched"},
    {14, L"Refresh", -1, nullptr},
    {16, L"Pause upload", 15, L"Resume upload"},
    {15, L"Resume uploads", -1, nullptr},
};

// Goes through a scratch variant, so the event's own argument is left as it was. An argument that
// does not convert to a long counts as 0, the value that offers no entry.
long ArgAsLong(const VARIANT& arg) {
    VARIANT v;
    VariantInit(&v);
    long value = 0;
    if (SUCCEEDED(VariantChangeType(&v, const_cast<VARIANT*>(&arg), 0, VT_I4))) value = v.lVal;
    VariantClear(&v);
    return value;
}

// The visible pop-up menu of this process, null none.
HWND ShownMenuWindow() {
    // #32768 is the system's window class for menus, and the search runs over top-level windows of
    // other processes too, hence the process check.
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

}  // namespace

const PlayListMenuEntry* PlayListMenuShown::Entry(long command) const {
    for (const PlayListMenuEntry& e : entries)
        if (e.command == command) return &e;
    return nullptr;
}

CPlayListMenuStandin::CPlayListMenuStandin() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {sizeof(wc)};
    if (!GetClassInfoExW(instance, kOwnerClass, &wc)) {
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &CPlayListMenuStandin::OwnerProc;
        wc.hInstance = instance;
        wc.lpszClassName = kOwnerClass;
        RegisterClassExW(&wc);
    }
    m_owner = CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    // OwnerProc is static and finds its object through this pointer; messages sent during creation
    // arrive before it is set and get default handling.
    if (m_owner) SetWindowLongPtrW(m_owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CPlayListMenuStandin::~CPlayListMenuStandin() {
    Disconnect();
    if (m_owner) DestroyWindow(m_owner);
}

HRESULT CPlayListMenuStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID__IPLayListHostEvents)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CPlayListMenuStandin::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CPlayListMenuStandin::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CPlayListMenuStandin::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT CPlayListMenuStandin::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) {
    const UINT count = params ? params->cArgs : 0;
    // DISPPARAMS hold the arguments last first.
    auto arg = [&](UINT i) { return ArgAsLong(params->rgvarg[count - 1 - i]); };
    switch (dispid) {
    case kOnContextMenu: {
        if (count < 2) return DISP_E_BADPARAMCOUNT;
        PlayListMenuShown shown;
        shown.at = {arg(0), arg(1)};
        for (UINT i = 2; i < count; ++i) shown.values.push_back(arg(i));
        // Arguments beyond the table stay recorded in values but offer nothing, and a short event
        // leaves the remaining rules out. With values 1, 0, -1 the menu offers Play (0) and Remove
        // from favourites (6).
        for (size_t i = 0; i < shown.values.size() && i < sizeof(kRules) / sizeof(kRules[0]); ++i) {
            const EntryRule& rule = kRules[i];
            if (shown.values[i] > 0 && rule.onPlus >= 0) shown.entries.push_back({rule.onPlus, rule.plusLabel});
            if (shown.values[i] < 0 && rule.onMinus >= 0) shown.entries.push_back({rule.onMinus, rule.minusLabel});
        }
        // Recorded before it is shown, so a menu without entries is kept too, with picked at -1.
        m_menus.push_back(shown);
        const size_t index = m_menus.size() - 1;
        ShowMenu(m_menus[index]);
        const long picked = m_menus[index].picked;
        if (picked < 0) return S_OK;
        // The page hands the pick to the playlist host, as its script does.
        CComPtr<IHostServiceManager> services;
        CComPtr<IUnknown> object;
        CComPtr<IPlayListHost> host;
        CComBSTR contract(HOST_CONTRACT(L"playlisthost;1"));
        if (SUCCEEDED(UbexGetServiceManager(&services)) && services &&
            SUCCEEDED(services->GetService(contract, &object)) && object)
            object->QueryInterface(IID_IPlayListHost, reinterpret_cast<void**>(&host));
        // One result per pick: a host that cannot be reached leaves E_NOINTERFACE here, while the
        // event itself still answers S_OK.
        m_results.push_back(host ? host->HandleMenuCmd(picked, 0) : E_NOINTERFACE);
        return S_OK;
    }
    case kOnAddRecord:
        m_recordEvents.push_back(L"OnAddRecord " + std::to_wstring(count > 0 ? arg(0) : 0));
        return S_OK;
    case kOnRemoveRecord:
        m_recordEvents.push_back(L"OnRemoveRecord " + std::to_wstring(count > 0 ? arg(0) : 0) + L" " +
                                 std::to_wstring(count > 1 ? arg(1) : 0));
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

void CPlayListMenuStandin::ShowMenu(PlayListMenuShown& shown) {
    if (!m_owner || shown.entries.empty()) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // Ids are the command plus one because TrackPopupMenuEx returns 0 for no choice and Play is
    // command 0; the result is shifted back below.
    for (const PlayListMenuEntry& e : shown.entries)
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(e.command + 1), e.label.c_str());
    m_open = &shown;
    // Must be set before TrackPopupMenuEx, which does not return until the menu has closed; its
    // own message loop delivers the timer to OwnerProc.
    SetTimer(m_owner, kPersonTimer, 30, nullptr);
    // The menu needs its owner in the foreground to take the mouse and the keys.
    SetForegroundWindow(m_owner);
    const int chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, shown.at.x,
                                        shown.at.y, m_owner, nullptr);
    KillTimer(m_owner, kPersonTimer);
    m_open = nullptr;
    DestroyMenu(menu);
    // A pick made with the menu's own keys or mouse counts as well as the person's answer.
    if (shown.picked < 0 && chosen > 0) shown.picked = chosen - 1;
    // An answer that was not on offer becomes no pick, for example 4 when Download is missing.
    if (shown.picked >= 0 && !shown.Entry(shown.picked)) shown.picked = -1;
}

LRESULT CALLBACK CPlayListMenuStandin::OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CPlayListMenuStandin*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_TIMER && wParam == kPersonTimer && self->m_open) {
        // Stopped before the callback runs, so a slow callback that pumps messages is not asked
        // again for the same menu.
        KillTimer(window, kPersonTimer);
        PlayListMenuShown* shown = self->m_open;
        shown->popup = ShownMenuWindow();
        if (!shown->popup) {
            // Not up yet: look again.
            SetTimer(window, kPersonTimer, 30, nullptr);
            return 0;
        }
        if (self->m_person) shown->picked = self->m_person(*shown);
        shown->popup = nullptr;
        // Makes TrackPopupMenuEx return without a choice, so the callback's answer stored in
        // picked stands.
        EndMenu();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HRESULT CPlayListMenuStandin::Connect(IUnknown* window) {
    Disconnect();
    CComPtr<IConnectionPointContainer> container;
    if (!window || FAILED(window->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
        return E_NOINTERFACE;
    CComPtr<IConnectionPoint> point;
    HRESULT hr = container->FindConnectionPoint(DIID__IPLayListHostEvents, &point);
    if (FAILED(hr)) return hr;
    hr = point->Advise(static_cast<IDispatch*>(this), &m_cookie);
    // Kept on success alone, so Disconnect does not unadvise with a cookie that was never given.
    if (SUCCEEDED(hr)) m_point = point;
    return hr;
}

void CPlayListMenuStandin::Disconnect() {
    if (m_point) m_point->Unadvise(m_cookie);
    m_point.Release();
    m_cookie = 0;
}

}  // namespace host_standins
