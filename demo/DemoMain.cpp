// Demo host: loads the component library as the host does and shows what it offers.
#include <windows.h>
#include <cstdio>

#include "standins/ubex/Ubex.h"

namespace {
void PrintGuid(const GUID& g) {
    wchar_t text[64] = {};
    StringFromGUID2(g, text, 64);
    std::printf("%ls", text);
}
}  // namespace

int wmain() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(UbexStartup())) {
        std::printf("host start failed\n");
        return 1;
    }
    HRESULT hr = UbexLoadComponentLibrary(L"tamrel.dll");
    if (FAILED(hr)) {
        std::printf("loading tamrel.dll failed: 0x%08lX\n", static_cast<unsigned long>(hr));
        UbexShutdown();
        return 1;
    }
    int count = UbexRegistrationCount();
    std::printf("tamrel.dll registered %d component classes:\n", count);
    for (int i = 0; i < count; ++i) {
        UbexRegistration r;
        if (!UbexGetRegistration(i, &r)) continue;
        std::printf("  %-40s ", r.contractNull ? "(no contract id)" : r.contractId);
        PrintGuid(r.cid);
        std::printf("\n");
    }
    UbexShutdown();
    CoUninitialize();
    return 0;
}
