#pragma once
// The list control component's outgoing interface _IKyListCtrlEvents, fired to every sink
// connected through its connection point.
#include <windows.h>

#include "platform/ConnectionPoint.h"
#include "tamrel.h"

constexpr DISPID kDispidOnItemClick = 1;

template <class T>
class CProxy_IKyListCtrlEvents : public IConnectionPointImpl<T, &DIID__IKyListCtrlEvents> {
public:
    // The number of checked rows, after it may have changed.
    HRESULT Fire_OnItemClick(long checkedCount) noexcept {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = checkedCount;
        return this->FireEvent(kDispidOnItemClick, &arg, 1);
    }
};
