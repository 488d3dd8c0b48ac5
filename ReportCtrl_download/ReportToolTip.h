#pragma once
// The report control's cell tooltip: a system tooltip window the control creates on first
// use and feeds with its mouse messages. The owner's callback names the tool under the mouse
// and its text; one tool is registered at a time.
#include <windows.h>
#include <commctrl.h>

class CReportCtrl3;

// The owner's answer for a point (client coordinates): the tool id, its rectangle and its
// text in *tool, or -1 when there is no tool. On entry cbSize, hwnd and the proposed uId are
// set. A text other than LPSTR_TEXTCALLBACKW that comes without a module handle must be
// allocated with malloc of this module's C runtime: the control frees it with free.
typedef int (*ReportTipCallback)(CReportCtrl3* control, void* context, int x, int y, TOOLINFOW* tool);

struct RPTHITTESTINFO;

// A callback's answer for the cell of a hit test: the cell's rectangle on the control's
// window, a copy of text and the id (row + 1) * 100 + (subitem + 1) * 10, which it returns;
// -1 when the copy cannot be made.
int FillCellTool(CReportCtrl3* control, const RPTHITTESTINFO& hit, const wchar_t* text, TOOLINFOW* tool) noexcept;

// The row under (x, y) for a tool callback: false when the arguments are missing, no row is
// there or the control's cell tips are off.
bool HitCellForTool(CReportCtrl3* control, const void* context, int x, int y, const TOOLINFOW* tool,
                    RPTHITTESTINFO* hit) noexcept;

class CReportToolTip {
public:
    CReportToolTip() noexcept = default;
    ~CReportToolTip() noexcept { Destroy(); }
    CReportToolTip(const CReportToolTip&) = delete;
    CReportToolTip& operator=(const CReportToolTip&) = delete;

    // One mouse message of the control's window; proposedId is the tool id offered to the
    // callback (the control's address).
    void Relay(CReportCtrl3* control, const MSG& msg, UINT_PTR proposedId, ReportTipCallback callback,
               void* context) noexcept;
    void Destroy() noexcept;
    // TTN_SHOW: moves the tip to where it hides neither the pointer nor band (screen
    // coordinates: the row under the mouse and the next); true when it was placed, which the
    // notification answers so that the tip stays there.
    bool PlaceOutside(const RECT& band) noexcept;

    HWND Window() const noexcept { return m_hWnd; }
    UINT_PTR CurrentTool() const noexcept { return m_toolId; }
    bool IsActive() const noexcept { return m_active; }

private:
    bool EnsureWindow(HWND owner) noexcept;
    void RelayToWindow(const MSG& msg) noexcept;

    HWND m_hWnd = nullptr;   // the tooltip window, owned; null until first needed
    UINT_PTR m_toolId = 0;   // id of the registered tool, 0 none
    bool m_active = false;   // the tooltip is activated for the current tool
};
