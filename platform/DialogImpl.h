#pragma once
// ATL's modeless dialogs over templates in the library's own resources. T names its template
// with `enum { IDD = ... }` and handles WM_INITDIALOG in its message map:
//
//   class CListDialog : public CDialogImpl<CListDialog> {
//   public:
//       enum { IDD = 4014 };
//       BEGIN_MSG_MAP(CListDialog)
//           MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
//       END_MSG_MAP()
//   };
//   dialog.Create(parent);
//
// The object is linked to its dialog through DWLP_USER, the dialog procedure's own slot.
// Answers follow the dialog rules: most go through DWLP_MSGRESULT, the few messages that
// answer directly (WM_INITDIALOG, WM_CTLCOLOR*...) return the handler's result. Unhandled
// messages go to the system's dialog processing. Destruction and OnFinalMessage are as for
// windows (platform/WindowImpl.h).
#include <windows.h>

#include "platform/WindowImpl.h"

template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase> {
public:
    // An object must outlive its dialog; one that does not unlinks and destroys it.
    ~CDialogImplBaseT() override {
        HWND hwnd = this->m_hWnd;
        if (!hwnd || !::IsWindow(hwnd)) return;
        DebugTrace(L"dialog %p outlived its object: destroyed with it", hwnd);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        ::DestroyWindow(hwnd);
        this->m_hWnd = nullptr;
    }

    virtual DLGPROC GetDialogProc() { return DialogProc; }

    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CDialogImplBaseT*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
        if (!self) {
            self = static_cast<CDialogImplBaseT*>(platform::PendingWindow::Take());
            if (!self) return FALSE;
            ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
            self->m_hWnd = hwnd;
        }
        return self->Dispatch(hwnd, msg, wParam, lParam);
    }

protected:
    HWND CreateImpl(int templateId, HWND parent, LPARAM initParam) noexcept {
        if (this->m_hWnd) {
            DebugTrace(L"dialog object %p already has window %p", static_cast<void*>(this), this->m_hWnd);
            return nullptr;
        }
        platform::PendingWindow pending(static_cast<CDialogImplBaseT*>(this));
        HWND hwnd = ::CreateDialogParamW(platform::ModuleInstance(), MAKEINTRESOURCEW(templateId), parent,
                                         this->GetDialogProc(), initParam);
        if (!hwnd) DebugTrace(L"dialog %d not created: error %lu", templateId, GetLastError());
        return hwnd;
    }

private:
    // Messages whose answer is the dialog procedure's return value itself.
    static bool AnswersDirectly(UINT msg) noexcept {
        switch (msg) {
        case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_INITDIALOG: case WM_QUERYDRAGICON:
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
            return true;
        default:
            return false;
        }
    }

    INT_PTR Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
        // Ends last: the work owed after the final handler (this object's too) runs there.
        platform::HandlerScope running;
        INT_PTR answer = FALSE;
        {
            const MSG current = {hwnd, msg, wParam, lParam, 0, {0, 0}};
            typename CWindowImplRoot<TBase>::DispatchScope scope(*this, &current);
            this->NoteBeforeHandler(msg);
            LRESULT result = 0;
            if (this->RouteToMap(hwnd, msg, wParam, lParam, result)) {
                if (AnswersDirectly(msg)) {
                    answer = static_cast<INT_PTR>(result);
                } else {
                    if (!(this->m_dwState & this->kStateDestroyed)) ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
                    answer = TRUE;
                }
            }
            if (msg == WM_NCDESTROY) ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
            this->NoteAfterHandler(msg);
        }
        return answer;
    }
};

template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    // A modeless dialog from template T::IDD; initParam reaches WM_INITDIALOG as its lParam.
    HWND Create(HWND parent, LPARAM initParam = 0) noexcept { return this->CreateImpl(T::IDD, parent, initParam); }
};
