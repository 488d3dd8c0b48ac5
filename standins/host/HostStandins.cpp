#include "standins/host/HostStandins.h"

#include <shlwapi.h>

namespace host_standins {

const wchar_t* HostFolder() noexcept {
    static wchar_t folder[MAX_PATH] = {};
    if (!folder[0]) {
        GetModuleFileNameW(nullptr, folder, MAX_PATH);
        PathRemoveFileSpecW(folder);
    }
    return folder;
}

}  // namespace host_standins
