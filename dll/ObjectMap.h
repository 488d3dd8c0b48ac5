#pragma once
#include "platform/ComModule.h"

// The component classes the host may create, in registration order.
_ATL_OBJMAP_ENTRY* GetTamrelObjectMap() noexcept;
