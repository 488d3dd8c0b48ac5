#pragma once
// The popup with the QR code of a finished download: while the mouse rests on the small icon
// in the fourth column of a finished task's row and the host's DLNA sharing is on, the file is
// shared through the host's DLNA server, the address becomes a QR picture in a temporary PNG
// file, and the host's main window opens "QrcodeDownloadWnd.xml" next to the icon. A 150 ms
// timer on the control's window closes the popup once it no longer asks to stay. The finished
// list drives it from its control's RPTN_MOUSEMOVE and RPTN_MOUSELEAVE notifications.
#include <windows.h>
#include <oaidl.h>
#include <string>

#include "graphics/QrcodePicture.h"
#include "platform/ComPtr.h"

class CReportCtrl3;

// Timer 10001 of the control's window.
constexpr UINT_PTR kQrPopupTimer = 10001;
constexpr UINT kQrPopupPeriodMs = 150;

class CFinishedQrPopup {
public:
    CFinishedQrPopup() noexcept;
    ~CFinishedQrPopup() noexcept;
    CFinishedQrPopup(const CFinishedQrPopup&) = delete;
    CFinishedQrPopup& operator=(const CFinishedQrPopup&) = delete;

    // The last step of a hover-tracked mouse move over `row` at `point` (client coordinates).
    void OnHover(CReportCtrl3& control, int row, POINT point) noexcept;
    // The mouse left the control: the timer runs while a popup is open.
    void ArmOrKillTimer(HWND control) noexcept;
    // A tick of timer 10001.
    void OnTimer(HWND control) noexcept;
    // The popup asks to stay (its "returnValue" is 2).
    bool IsKeptOpen() noexcept;
    // Closes nothing: drops the popup's handle and script object and deletes its picture file.
    void Forget() noexcept;

    // The popup window, null when none is open or its window is gone.
    HWND Window() noexcept;
    const std::wstring& PictureFile() const noexcept { return m_file.Path(); }

    // The icon area of a row: 15 x 15 pixels, 136 pixels into the text area of subitem 3.
    static bool IconRect(const CReportCtrl3& control, int row, RECT* icon) noexcept;

private:
    static void CALLBACK TimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time) noexcept;
    // Shares the row's file, makes its picture and opens the popup; false when any step fails.
    bool Open(CReportCtrl3& control, int row, const RECT& icon) noexcept;
    bool MakePicture(const wchar_t* address) noexcept;

    HWND m_control = nullptr;       // the control window whose timer closes the popup; null before a hover
    HWND m_hWnd = nullptr;          // the popup, the host's window; null none
    CComPtr<IDispatch> m_script;    // the popup's script object, empty with no popup
    CQrcodePicture m_file;          // the popup's PNG, deleted when the popup is forgotten
    int m_triedRow = -2;            // row whose icon the mouse rests on and for which opening ran, -2 none
};
