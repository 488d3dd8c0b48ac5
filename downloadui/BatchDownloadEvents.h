#pragma once
// The batch download dialog's events, _IBatchDownloadWndEvents: onclick with the number of
// checked rows after it may have changed.
#include <windows.h>

#include "platform/CountEventProxy.h"
#include "tamrel.h"

constexpr DISPID kDispidBatchOnClick = 1;

template <class T>
using CProxy_IBatchDownloadWndEvents = CCountEventProxy<T, &DIID__IBatchDownloadWndEvents, kDispidBatchOnClick>;
