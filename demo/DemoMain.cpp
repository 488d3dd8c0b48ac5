// Demo host: loads the component library as the host does and shows what it offers.
#include <windows.h>
#include <cstdio>
#include <string>

#include "demo/DrawingDemo.h"
#include "standins/host/HostStandins.h"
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
    std::wstring folder = host_standins::HostFolder();
    std::wstring skin = folder.substr(0, folder.find_last_of(L'\\')) + L"\\skins\\default";
    std::wstring picture = folder + L"\\demo-drawing.png";
    hr = DrawDemoPicture(skin.c_str(), picture.c_str());
    if (SUCCEEDED(hr)) std::printf("drawing sample saved as %ls\n", picture.c_str());
    else std::printf("drawing sample failed: 0x%08lX\n", static_cast<unsigned long>(hr));
    UbexShutdown();
    CoUninitialize();
    return 0;
}
