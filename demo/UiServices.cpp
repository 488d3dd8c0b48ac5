#include "demo/UiServices.h"

#include <string>

#include "host/ContractId.h"
#include "platform/ComBSTR.h"
#include "standins/host/HostStandins.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"

namespace demo {

bool UiServices::Install() {
    using namespace host_standins;
    std::wstring skin = HostFolder();
    // Swaps the last path component for the skin folder: C:\app\host gives C:\app\skins\default.
    skin = skin.substr(0, skin.find_last_of(L'\\')) + L"\\skins\\default";
    m_messages = InstallMsgManager();
    m_tips = InstallBalloonTip(kSkinFormServiceName);
    m_passport = InstallPassport();
    if (!m_messages || !m_tips || !m_passport || FAILED(RegisterSkinManager(skin.c_str()))) return false;
    m_passport->SetLoggedIn(true);
    return true;
}

DownloadWindowFrame::~DownloadWindowFrame() {
    // The component goes first, while its parent window still exists; destroying the frame first
    // would take the child window down with it.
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
    // The result is not checked because a second Open in the same process finds the class already
    // registered, and CreateWindowExW works with that one.
    RegisterClassW(&wc);
    m_frame = CreateWindowExW(0, wc.lpszClassName, L"download window", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    m_window = m_frame ? m_widget->Create(m_frame, 0) : nullptr;
    if (!m_window) return false;
    SetWindowPos(m_window, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    return true;
}

}  // namespace demo
