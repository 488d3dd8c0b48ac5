#pragma once
// An outgoing interface of one event whose one argument is a count (such as the rows checked
// after a click), fired to every sink connected through the component's connection point.
#include <windows.h>

#include "platform/ConnectionPoint.h"

template <class T, const IID* piid, DISPID dispid>
class CCountEventProxy : public IConnectionPointImpl<T, piid> {
public:
    // Every sink in turn, each held while it is called; a failing sink is logged and skipped.
    HRESULT FireCount(long count) noexcept {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = count;
        return this->FireEvent(dispid, &arg, 1);
    }
};
