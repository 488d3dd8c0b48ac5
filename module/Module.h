#pragma once
#include "platform/ComModule.h"

// The library's module object. Only Unlock differs from the base: it returns the new count.
class CComModuleEx : public CComModule {
public:
    LONG Unlock() noexcept override;
};

extern CComModuleEx _Module;
