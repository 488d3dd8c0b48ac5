/*
 * Defines the library's module object and an Unlock that returns the decremented count.
 */
#include "module/Module.h"

CComModuleEx _Module;

LONG CComModuleEx::Unlock() noexcept { return InterlockedDecrement(&m_nLockCnt); }
