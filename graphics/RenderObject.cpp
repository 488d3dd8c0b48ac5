/*
 * Implements the base node of the render tree: its attributes, its links to parent and siblings,
 * layout and painting. LoadAttributes keeps the declared rectangle and copies it to the current
 * one; Layout then derives anchored axes from the declared values and the parent's current size,
 * so repeated resizing does not add up errors. Positions are relative to the parent, so Invalidate
 * adds offsets on the way up and Paint translates on the way down.
 */
#include "graphics/RenderObject.h"

#include <cstring>
#include <new>

#include "graphics/CanvasTransform.h"
#include "graphics/SkinXml.h"

namespace {

// Null means either no text or no memory; the caller cannot tell which.
char* CopyText(const char* text) noexcept {
    if (!text) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy) memcpy(copy, text, n);
    return copy;
}

// One axis of a child's place in its parent: start and end from the declared start and size,
// the parent's current and declared size and the axis's anchor bits.
void PlaceOnAxis(int* start, int* end, int declaredStart, int declaredSize, int parentSize, int parentDeclared,
                 int anchor, int centreBit, int stretchBit, int farBit) {
    // Centring wins over the other bits and ignores the declared start: size 50 in a parent of 200
    // gives 75 to 125. With no bit set, start and end stay as passed in.
    if (anchor & centreBit) {
        *start = (parentSize - declaredSize) / 2;
        *end = *start + declaredSize;
    } else if (anchor & (stretchBit | farBit)) {
        // The declared far margin stays the same.
        *end = declaredStart + declaredSize + (parentSize - parentDeclared);
        // Take start 140 and size 50 in a parent declared 200 and now 300: the end moves to 290.
        // The far bit then gives start 240, while stretching keeps 140 and widens the child to
        // 150.
        if (anchor & farBit) *start = *end - declaredSize;
    }
}

}  // namespace

RenderObject::RenderObject(const TiXmlElement* element) noexcept {
    // Inside this constructor the call runs RenderObject's own version, whatever class is being
    // built.
    if (element) LoadAttributes(element);
}

RenderObject::~RenderObject() {
    DestroyChildren();
    Unlink();
    delete[] m_pszId;
}

const char* RenderObject::GetClassName() const noexcept { return "RenderObject"; }

// The node must come from new, and the caller must not touch it afterwards.
void RenderObject::Destroy() noexcept { delete this; }

void RenderObject::DestroyChildren() noexcept {
    while (RenderObject* child = m_pFirstChild) {
        // Unlinking first moves the loop on even when a child's Destroy only detaches it, as with
        // window nodes.
        child->Unlink();
        child->Destroy();
    }
}

void RenderObject::Unlink() noexcept {
    if (m_pParent) {
        // The parent's end pointers are corrected while this node still knows its neighbours. A
        // node without links passes through unchanged.
        if (m_pParent->m_pFirstChild == this) m_pParent->m_pFirstChild = m_pNext;
        if (m_pParent->m_pLastChild == this) m_pParent->m_pLastChild = m_pPrev;
    }
    if (m_pPrev) m_pPrev->m_pNext = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
    m_pParent = m_pPrev = m_pNext = nullptr;
}

void RenderObject::SetPos(int x, int y) noexcept {
    m_nX = x;
    m_nY = y;
}

void RenderObject::SetWidth(int width) noexcept { m_nWidth = width; }

void RenderObject::SetHeight(int height) noexcept { m_nHeight = height; }

void RenderObject::SetRect(int x, int y, int width, int height) noexcept {
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
}

void RenderObject::Layout() noexcept {
    for (RenderObject* c = m_pFirstChild; c; c = c->m_pNext) {
        int left = c->m_nX, top = c->m_nY, right = c->m_nX + c->m_nWidth, bottom = c->m_nY + c->m_nHeight;
        PlaceOnAxis(&left, &right, c->m_nDeclaredLeft, c->m_nDeclaredWidth, m_nWidth, m_nDeclaredWidth, c->m_nAnchor,
                    kAnchorCenterH, kAnchorStretchH, kAnchorRight);
        PlaceOnAxis(&top, &bottom, c->m_nDeclaredTop, c->m_nDeclaredHeight, m_nHeight, m_nDeclaredHeight,
                    c->m_nAnchor, kAnchorCenterV, kAnchorStretchV, kAnchorBottom);
        // The child's new size must be stored before its own Layout, which places the
        // grandchildren by it.
        c->SetRect(left, top, right - left, bottom - top);
        c->Layout();
    }
}

void RenderObject::Invalidate(int x, int y, int width, int height) noexcept {
    // A point (5, 5) in a node at (10, 20) becomes (15, 25) in the parent. Without a parent the
    // request ends here.
    if (m_pParent) m_pParent->Invalidate(x + m_nX, y + m_nY, width, height);
}

void RenderObject::Paint(RenderPaintContext* context) noexcept {
    // A hidden node hides its whole subtree.
    if (!m_bVisible || !context || !context->canvas) return;
    CanvasTransform saved(context->canvas);
    for (RenderObject* c = m_pFirstChild; c; c = c->m_pNext) {
        // The parent applies the child's position, so a node paints from its own origin and the
        // root's position is not applied here. Later siblings paint over earlier ones.
        saved.TranslateFromSaved(static_cast<float>(c->m_nX), static_cast<float>(c->m_nY));
        c->Paint(context);
    }
}

void RenderObject::LoadAttributes(const TiXmlElement* element) noexcept {
    delete[] m_pszId;
    m_pszId = nullptr;
    m_nDeclaredLeft = m_nDeclaredTop = m_nDeclaredWidth = m_nDeclaredHeight = 0;
    m_nAnchor = 0;
    // A null element leaves the id and declared values reset, but the current rectangle and
    // visibility as they were.
    if (!element) return;
    m_pszId = CopyText(element->Attribute("id"));
    m_nDeclaredLeft = SkinAttributeInt(element, "left", 0);
    m_nDeclaredTop = SkinAttributeInt(element, "top", 0);
    m_nDeclaredWidth = SkinAttributeInt(element, "width", 0);
    m_nDeclaredHeight = SkinAttributeInt(element, "height", 0);
    // At most one bit is set per axis; other values, or none, keep the declared place.
    if (SkinAttributeIs(element, "horizontalAlignment", "right")) m_nAnchor |= kAnchorRight;
    else if (SkinAttributeIs(element, "horizontalAlignment", "center")) m_nAnchor |= kAnchorCenterH;
    else if (SkinAttributeIs(element, "horizontalAlignment", "stretch")) m_nAnchor |= kAnchorStretchH;
    if (SkinAttributeIs(element, "verticalAlignment", "bottom")) m_nAnchor |= kAnchorBottom;
    else if (SkinAttributeIs(element, "verticalAlignment", "center")) m_nAnchor |= kAnchorCenterV;
    else if (SkinAttributeIs(element, "verticalAlignment", "stretch")) m_nAnchor |= kAnchorStretchV;
    // Only "false" hides the node; a missing attribute leaves it visible.
    m_bVisible = SkinAttributeIs(element, "visible", "false") ? 0 : 1;
    SetPos(m_nDeclaredLeft, m_nDeclaredTop);
    SetWidth(m_nDeclaredWidth);
    SetHeight(m_nDeclaredHeight);
}

void RenderObject::AppendChild(RenderObject* child) noexcept {
    if (!child || child == this) return;
    // Leaving the old place first lets a node change parents or move to the end of the same list.
    // The child must not be an ancestor of this node, or the links would form a loop.
    child->Unlink();
    child->m_pParent = this;
    child->m_pPrev = m_pLastChild;
    if (m_pLastChild) m_pLastChild->m_pNext = child;
    else m_pFirstChild = child;
    m_pLastChild = child;
}

void RenderObject::SetVisible(BOOL visible) noexcept {
    // Reduced to 0 or 1 so that another nonzero BOOL does not look like a change.
    const BYTE value = visible ? 1 : 0;
    if (value != m_bVisible) Invalidate(0, 0, m_nWidth, m_nHeight);
    m_bVisible = value;
}
