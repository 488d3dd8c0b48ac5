#pragma once
// The list control component's outgoing interface _IKyListCtrlEvents: OnItemClick with the
// number of checked rows, after it may have changed.
#include <windows.h>

#include "platform/CountEventProxy.h"
#include "tamrel.h"

constexpr DISPID kDispidOnItemClick = 1;

template <class T>
using CProxy_IKyListCtrlEvents = CCountEventProxy<T, &DIID__IKyListCtrlEvents, kDispidOnItemClick>;
