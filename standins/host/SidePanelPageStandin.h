#pragma once
// The host's side-panel page object ("PlayListWnd_Vyro"), reached by member name: the
// local-to-cloud switch it keeps, and the page calls it records (loading page, empty page,
// tips, the login tip, list switches).
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "standins/host/ScriptObjectStandin.h"

namespace host_standins {

constexpr wchar_t kSidePanelPageName[] = L"PlayListWnd_Vyro";

struct SidePanelPageState {
    bool localToCloud = false;       // property "localToCloudList", set by "SetLocalToCloudList"
    // Calls as "ShowCloudLoading", "SetLocalToCloudList -1", "ShowCloudVodTip -1 <text> 0 <text>",
    // "HideLogTip 0", "ForceSwitchList 2", "NotifyLogin" (the property read) ..., in order.
    std::vector<std::wstring> calls;
};

// A page registered under its service name; null before UbexStartup. The state stays valid
// while the page lives.
CComPtr<CScriptObjectStandin> InstallSidePanelPage(std::shared_ptr<SidePanelPageState>* state);

}  // namespace host_standins
