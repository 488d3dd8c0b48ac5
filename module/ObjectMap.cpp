#include "module/ObjectMap.h"

#include "platform/ComObject.h"

BEGIN_OBJECT_MAP(ObjectMap)
END_OBJECT_MAP()

_ATL_OBJMAP_ENTRY* GetTamrelObjectMap() noexcept { return ObjectMap; }
