/*
 * Converts a node's position into coordinates of the nearest window node above it.
 */
#include "graphics/RenderWindow.h"

bool RenderWindowOffset(const RenderObject* node, int x, int y, POINT* offset) noexcept {
    offset->x = x;
    offset->y = y;
    for (const RenderObject* above = node->ParentNode(); above; above = above->ParentNode()) {
        // The window node's own position is not added, since child windows are placed from its
        // client origin: x 5 inside a plain node at 10 gives 15.
        if (_stricmp(above->GetClassName(), kRenderWindowClassName) == 0) return true;
        offset->x += above->GetX();
        offset->y += above->GetY();
    }
    return false;
}
