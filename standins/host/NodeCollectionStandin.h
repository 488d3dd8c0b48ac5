#pragma once
// A host node collection (INodeCollection) over nodes a test, the demo or a stand-in gives:
// a null entry is an item that cannot be read (GetItem fails for it).
#include <windows.h>
#include <vector>

#include "host/INodeCollection.h"
#include "platform/ComPtr.h"

namespace host_standins {

CComPtr<INodeCollection> MakeNodeCollection(const std::vector<CComPtr<IDispatch>>& nodes);

}  // namespace host_standins
