#pragma once
// The download window's events, _DownloadHostEvents: a context menu of one of its lists, the
// list brought to the front after a new task, and the shutdown choice.
#include <windows.h>

#include "platform/ComVariant.h"
#include "platform/ConnectionPoint.h"
#include "tamrel.h"

enum DownloadHostEventId : DISPID {
    kDispidOnContextMenu = 1,
    kDispidOnChangeWnd = 2,
    kDispidOnSetShutDownState = 3,
};

template <class T>
class CProxy_DownloadHostEvents : public IConnectionPointImpl<T, &DIID__DownloadHostEvents> {
public:
    // Every sink in turn, each held while it is called; a failing sink is logged and skipped.
    HRESULT Fire_OnContextMenu(long wndType, long menuType, long x, long y, VARIANT_BOOL allFilesExist) noexcept {
        VARIANT args[5];
        SetLong(&args[0], wndType);
        SetLong(&args[1], menuType);
        SetLong(&args[2], x);
        SetLong(&args[3], y);
        args[4].vt = VT_BOOL;
        args[4].boolVal = allFilesExist;
        return this->FireEvent(kDispidOnContextMenu, args, 5);
    }
    HRESULT Fire_OnChangeWnd(long wndType) noexcept {
        VARIANT arg;
        SetLong(&arg, wndType);
        return this->FireEvent(kDispidOnChangeWnd, &arg, 1);
    }
    HRESULT Fire_OnSetShutDownState(long shutDown) noexcept {
        VARIANT arg;
        SetLong(&arg, shutDown);
        return this->FireEvent(kDispidOnSetShutDownState, &arg, 1);
    }

private:
    static void SetLong(VARIANT* v, long value) noexcept {
        v->vt = VT_I4;
        v->lVal = value;
    }
};
