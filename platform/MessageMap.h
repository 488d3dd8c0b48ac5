#pragma once
// Message maps with WTL's extended semantics. Each object keeps one handled flag. Every map
// entry sets it before calling its handler; a handler that wants the default processing too
// clears it (SetMsgHandled(FALSE), or bHandled = FALSE in a plain handler), and the entry
// then lets the message go on. The window procedure saves the flag before every dispatch and
// restores it after, so a message sent from inside a handler keeps its own flag.
//
// The entries expand to one `if` each, in the order written:
//   MESSAGE_HANDLER(msg, OnX)            LRESULT OnX(UINT msg, WPARAM, LPARAM, BOOL& bHandled)
//                                        msg may be a value known only at run time (a
//                                        registered message)
//   COMMAND_ID_HANDLER(id, OnX)          LRESULT OnX(WORD code, WORD id, HWND control, BOOL& bHandled)
//   COMMAND_RANGE_HANDLER(first, last, OnX)             ids first to last, any notification code
//   COMMAND_RANGE_CODE_HANDLER(first, last, code, OnX)  ids first to last with that code
//   NOTIFY_HANDLER(id, code, OnX)        LRESULT OnX(int id, NMHDR* header, BOOL& bHandled)
//   NOTIFY_ID_HANDLER(id, OnX), NOTIFY_CODE_HANDLER(code, OnX)             as above
//   REFLECTED_NOTIFY_CODE_HANDLER(code, OnX)  a WM_NOTIFY its parent reflected back (OCM_NOTIFY)
//   REFLECT_NOTIFICATIONS()              a parent sends its children's notifications back to them
//   DEFAULT_REFLECTION_HANDLER()         a child answers reflected messages it has no entry for
//   CHAIN_MSG_MAP(Base)                  the map of a base class
// and the crackers of platform/MessageCrackers.h, which decode the parameters on the line.
#include <windows.h>
#include <olectl.h>

class CMessageMap {
public:
    // The map: TRUE when a handler consumed the message, its answer in result.
    virtual BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId = 0) = 0;

    BOOL IsMsgHandled() const noexcept { return m_bMsgHandled; }
    void SetMsgHandled(BOOL handled) noexcept { m_bMsgHandled = handled; }

protected:
    ~CMessageMap() = default;

    BOOL m_bMsgHandled = TRUE;  // the handled flag of the message being dispatched
};

namespace platform {

// REFLECT_NOTIFICATIONS: sends OCM__BASE + msg to the child the message concerns; handled
// is cleared when there is no such child.
LRESULT ReflectNotifications(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) noexcept;
// DEFAULT_REFLECTION_HANDLER: a reflected message gets the default answer of the message it
// reflects; FALSE for any other message.
BOOL DefaultReflectionHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept;

}  // namespace platform

#define BEGIN_MSG_MAP(theClass)                                                                    \
public:                                                                                            \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                              DWORD dwMsgMapID = 0) override {                                     \
        (void)hWnd;                                                                                \
        (void)uMsg;                                                                                \
        (void)wParam;                                                                              \
        (void)lParam;                                                                              \
        (void)lResult;                                                                             \
        (void)dwMsgMapID;

#define END_MSG_MAP() \
        return FALSE; \
    }

// One entry: sets the flag, runs the call, stops when the flag stayed set.
#define MSG_MAP_ENTRY_(condition, call)   \
    if (condition) {                      \
        this->SetMsgHandled(TRUE);        \
        lResult = (call);                 \
        if (this->IsMsgHandled()) return TRUE; \
    }

#define MESSAGE_HANDLER(msg, func) MSG_MAP_ENTRY_(uMsg == (msg), func(uMsg, wParam, lParam, this->m_bMsgHandled))

#define COMMAND_ID_HANDLER(id, func)                                                    \
    MSG_MAP_ENTRY_(uMsg == WM_COMMAND && LOWORD(wParam) == (id),                        \
                   func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), \
                        this->m_bMsgHandled))

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                              \
    MSG_MAP_ENTRY_(uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast), \
                   func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), this->m_bMsgHandled))

#define COMMAND_RANGE_CODE_HANDLER(idFirst, idLast, notifyCode, func)                              \
    MSG_MAP_ENTRY_(uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast) && \
                       HIWORD(wParam) == (notifyCode),                                             \
                   func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), this->m_bMsgHandled))

#define NOTIFY_HANDLER(id, notifyCode, func)                                                                    \
    MSG_MAP_ENTRY_(uMsg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->idFrom == static_cast<UINT_PTR>(id) && \
                       reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode),                 \
                   func(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam), this->m_bMsgHandled))

#define NOTIFY_ID_HANDLER(id, func)                                                                      \
    MSG_MAP_ENTRY_(uMsg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->idFrom == static_cast<UINT_PTR>(id), \
                   func(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam), this->m_bMsgHandled))

#define NOTIFY_CODE_HANDLER(notifyCode, func)                                                              \
    MSG_MAP_ENTRY_(uMsg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode), \
                   func(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam), this->m_bMsgHandled))

#define REFLECTED_NOTIFY_CODE_HANDLER(notifyCode, func)                                                     \
    MSG_MAP_ENTRY_(uMsg == OCM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode), \
                   func(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam), this->m_bMsgHandled))

#define REFLECT_NOTIFICATIONS() \
    MSG_MAP_ENTRY_(true, ::platform::ReflectNotifications(hWnd, uMsg, wParam, lParam, this->m_bMsgHandled))

#define DEFAULT_REFLECTION_HANDLER() \
    if (::platform::DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define CHAIN_MSG_MAP(theChainClass) \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID)) return TRUE;
