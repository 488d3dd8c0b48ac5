#pragma once
// The host's side-panel menu, as the host's page runs it: a sink of the playlist window's
// events (_IPLayListHostEvents). For each OnContextMenu (the point on the screen, then what
// the window offers: play, delete, favourite, share, download, detail, the two links,
// watched, refresh, upload, resume) it shows a real pop-up menu of the offered entries at the
// point; the person (a callback of the test or the demo) sees it open and picks an entry or
// none; the menu closes and the command picked goes to the playlist host's HandleMenuCmd,
// still inside the event, as the host's page does. The other events are recorded.
#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <functional>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"

namespace host_standins {

struct PlayListMenuEntry {
    long command = 0;    // what HandleMenuCmd is given when it is picked
    std::wstring label;
};

struct PlayListMenuShown {
    POINT at{0, 0};                          // screen point the event named
    std::vector<long> values;                // every argument after the point, in call order
    std::vector<PlayListMenuEntry> entries;  // the entries offered, in menu order
    HWND popup = nullptr;                    // the menu's window while the person looks at it
    long picked = -1;                        // the command picked, -1 none
    // The entry of a command, null when it is not offered.
    const PlayListMenuEntry* Entry(long command) const;
};

// Looks at the open menu and answers the command to run (one of its entries) or -1.
using PlayListMenuPerson = std::function<long(const PlayListMenuShown& menu)>;

class CPlayListMenuStandin : public RefCounted<IDispatch> {
public:
    CPlayListMenuStandin();
    ~CPlayListMenuStandin() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    // Any number of arguments is taken: the window fires more than the type library names.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    // Advises the window object's event source (one at a time); Disconnect unadvises.
    HRESULT Connect(IUnknown* window);
    void Disconnect();
    // Without a person every menu is closed without a pick.
    void SetPerson(PlayListMenuPerson person) { m_person = std::move(person); }

    const std::vector<PlayListMenuShown>& menus() const { return m_menus; }
    // HandleMenuCmd's answers for the commands picked, in order.
    const std::vector<HRESULT>& commandResults() const { return m_results; }
    // "OnAddRecord <list type>" and "OnRemoveRecord <list type> <id>", in order.
    const std::vector<std::wstring>& recordEvents() const { return m_recordEvents; }

private:
    void ShowMenu(PlayListMenuShown& shown);
    static LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CComPtr<IConnectionPoint> m_point;   // the window's event source while connected
    DWORD m_cookie = 0;
    HWND m_owner = nullptr;              // owns the pop-up menus; made with the object
    PlayListMenuPerson m_person;
    PlayListMenuShown* m_open = nullptr; // the menu shown now, null none
    std::vector<PlayListMenuShown> m_menus;
    std::vector<HRESULT> m_results;
    std::vector<std::wstring> m_recordEvents;
};

}  // namespace host_standins
