#include "demo/UiServices.h"

#include <cstdio>
#include <string>

#include "demo/DemoHost.h"

#include "host/ContractId.h"
#include "platform/ComBSTR.h"
#include "standins/host/HostStandins.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/support/ScreenPicture.h"

namespace demo {

bool UiServices::Install() {
    using namespace host_standins;
    std::wstring skin = HostFolder();
    skin = skin.substr(0, skin.find_last_of(L'\\')) + L"\\skins\\default";
    m_messages = InstallMsgManager();
    m_tips = InstallBalloonTip(kSkinFormServiceName);
    m_passport = InstallPassport();
    if (!m_messages || !m_tips || !m_passport || FAILED(RegisterSkinManager(skin.c_str()))) return false;
    m_passport->SetLoggedIn(true);
    return true;
}

DownloadWindowFrame::~DownloadWindowFrame() {
    if (m_widget && m_window) m_widget->Destroy();
    if (m_frame) DestroyWindow(m_frame);
}

bool DownloadWindowFrame::Open() {
    CComPtr<IHostServiceManager> services;
    CComPtr<IUnknown> object;
    if (FAILED(UbexGetServiceManager(&services)) ||
        FAILED(services->CreateInstance(CComBSTR(HOST_CONTRACT(L"chdownloadwnd_3;1")), &object)) || !object)
        return false;
    object->QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&m_widget));
    object->QueryInterface(__uuidof(IDownloadHost), reinterpret_cast<void**>(&m_host));
    if (!m_widget || !m_host) return false;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TamrelDemoFrame";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    m_frame = CreateWindowExW(0, wc.lpszClassName, L"download window", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    m_window = m_frame ? m_widget->Create(m_frame, 0) : nullptr;
    if (!m_window) return false;
    SetWindowPos(m_window, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    return true;
}

void ParkMouse() { SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1); }

HRESULT SaveScreenPictureOf(std::initializer_list<HWND> windows, const std::wstring& path) {
    RECT area = {};
    for (HWND window : windows) {
        if (!window || !IsWindowVisible(window)) continue;
        const RECT r = testing_support::WindowScreenRect(window);
        UnionRect(&area, &area, &r);
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    if (IsRectEmpty(&area)) return E_INVALIDARG;
    testing_support::Picture shown;
    // A picture still changing after the wait (a progress bar moving) is as good as any.
    const HRESULT hr = testing_support::ReadScreenSettled(area, &shown, 2000);
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_TIMEOUT)) return hr;
    return testing_support::SavePicture(shown, path);
}

bool SaveScreenPicture(std::initializer_list<HWND> windows, const std::wstring& path, const char* what) {
    if (FAILED(SaveScreenPictureOf(windows, path))) {
        std::printf("  the picture of %s was not saved\n", what);
        return false;
    }
    std::printf("  %s: %ls\n", what, ShownPath(path).c_str());
    return true;
}

}  // namespace demo
