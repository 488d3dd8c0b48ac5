#pragma once
// The host services every window of the demo needs, kept registered while the object lives:
// the message manager, the balloon tips of the skin form, a logged-in passport and the skin
// manager over the default skin beside the host.
#include <windows.h>

#include "platform/ComPtr.h"
#include "standins/host/BalloonTipStandin.h"
#include "standins/host/MsgManagerStandin.h"
#include "standins/host/PassportStandin.h"
#include "host/IWidget.h"
#include "tamrel.h"

namespace demo {

class UiServices {
public:
    // False when one of them could not be made.
    bool Install();

private:
    CComPtr<host_standins::CMsgManagerStandin> m_messages;
    CComPtr<host_standins::CBalloonTipStandin> m_tips;
    CComPtr<host_standins::CPassportStandin> m_passport;
};

// The download window component ("chdownloadwnd_3;1") shown in a pop-up frame of its own, as
// the host embeds it; both go when the object does.
class DownloadWindowFrame {
public:
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 440;

    DownloadWindowFrame() = default;
    ~DownloadWindowFrame();
    DownloadWindowFrame(const DownloadWindowFrame&) = delete;
    DownloadWindowFrame& operator=(const DownloadWindowFrame&) = delete;

    // False when the component or its window could not be made.
    bool Open();
    HWND window() const { return m_window; }
    IDownloadHost* host() const { return m_host; }

private:
    HWND m_frame = nullptr;           // owned
    HWND m_window = nullptr;          // the component's, inside m_frame
    CComPtr<IWidget> m_widget;
    CComPtr<IDownloadHost> m_host;
};

}  // namespace demo
