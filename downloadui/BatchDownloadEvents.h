#pragma once
// The batch download dialog's events, _IBatchDownloadWndEvents: the number of checked rows
// after it may have changed.
#include <windows.h>

#include "platform/ConnectionPoint.h"
#include "tamrel.h"

constexpr DISPID kDispidBatchOnClick = 1;

template <class T>
class CProxy_IBatchDownloadWndEvents : public IConnectionPointImpl<T, &DIID__IBatchDownloadWndEvents> {
public:
    // Every sink in turn, each held while it is called; a failing sink is logged and skipped.
    HRESULT Fire_onclick(long checkedCount) noexcept {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = checkedCount;
        return this->FireEvent(kDispidBatchOnClick, &arg, 1);
    }
};
