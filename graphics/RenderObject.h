#pragma once
// The render tree: nodes placed in their parent by position, size and anchoring rules read
// from skin XML, laid out when the window they belong to is resized, and painted onto a
// canvas that is moved to each node before it draws. A node owns its children.
#include <windows.h>

class CGfxCanvas;
class TiXmlElement;

// What a paint hands down the tree.
struct RenderPaintContext {
    CGfxCanvas* canvas;  // borrowed, translated to the node being painted
};

// Anchoring rules: how a node follows its parent's size.
enum RenderAnchor : int {
    kAnchorStretchH = 0x1,  // keeps both margins, the width changes
    kAnchorStretchV = 0x2,
    kAnchorRight = 0x4,     // keeps the right margin and the width
    kAnchorBottom = 0x8,
    kAnchorCenterH = 0x10,  // centred, the width stays
    kAnchorCenterV = 0x20,
};

class RenderObject {
public:
    // With an element, its attributes (LoadAttributes).
    explicit RenderObject(const TiXmlElement* element = nullptr) noexcept;
    // Destroys the children left and leaves the parent's list.
    virtual ~RenderObject();
    RenderObject(const RenderObject&) = delete;
    RenderObject& operator=(const RenderObject&) = delete;

    virtual const char* GetClassName() const noexcept;
    // Destroys every child (through its own Destroy), then deletes this node.
    virtual void Destroy() noexcept;
    virtual void SetPos(int x, int y) noexcept;
    virtual void SetWidth(int width) noexcept;
    virtual void SetHeight(int height) noexcept;
    virtual void SetRect(int x, int y, int width, int height) noexcept;
    // Places every child by its anchoring rules, then lays the child out in turn.
    virtual void Layout() noexcept;
    // A rectangle of this node (its coordinates) needs painting: passed up to the parent in
    // the parent's coordinates; a node with a window (RenderWindow) ends the chain.
    virtual void Invalidate(int x, int y, int width, int height) noexcept;
    // Paints the children, the canvas moved to each; a node draws its own content first.
    virtual void Paint(RenderPaintContext* context) noexcept;

    // Resets and reads the common attributes, then applies the declared geometry through
    // SetPos, SetWidth and SetHeight.
    void LoadAttributes(const TiXmlElement* element) noexcept;
    // Links child (unlinked, owned from now on) after the last child.
    void AppendChild(RenderObject* child) noexcept;
    // Shows or hides the node; a change repaints its rectangle.
    void SetVisible(BOOL visible) noexcept;

    const char* GetId() const noexcept { return m_pszId; }
    BOOL IsVisible() const noexcept { return m_bVisible; }
    RenderObject* ParentNode() const noexcept { return m_pParent; }
    RenderObject* FirstChild() const noexcept { return m_pFirstChild; }
    RenderObject* NextSibling() const noexcept { return m_pNext; }
    int GetX() const noexcept { return m_nX; }
    int GetY() const noexcept { return m_nY; }
    int GetWidth() const noexcept { return m_nWidth; }
    int GetHeight() const noexcept { return m_nHeight; }
    int GetDeclaredWidth() const noexcept { return m_nDeclaredWidth; }
    int GetDeclaredHeight() const noexcept { return m_nDeclaredHeight; }
    int GetAnchor() const noexcept { return m_nAnchor; }

protected:
    // Destroys the children and empties the list.
    void DestroyChildren() noexcept;
    // Takes this node out of its parent's list.
    void Unlink() noexcept;

    BYTE m_bVisible = 1;                  // 0 hides the node and its subtree
    char* m_pszId = nullptr;              // owned copy of "id", null none
    RenderObject* m_pParent = nullptr;    // borrowed, null for a root
    RenderObject* m_pPrev = nullptr;      // siblings, borrowed
    RenderObject* m_pNext = nullptr;
    RenderObject* m_pFirstChild = nullptr;  // owned list of children
    RenderObject* m_pLastChild = nullptr;
    int m_nWidth = 0, m_nDeclaredWidth = 0;   // pixels; the declared values are the XML's, layout keeps them
    int m_nHeight = 0, m_nDeclaredHeight = 0;
    int m_nX = 0, m_nDeclaredLeft = 0;        // in the parent's coordinates
    int m_nY = 0, m_nDeclaredTop = 0;
    int m_nAnchor = 0;                        // RenderAnchor bits, 0 anchored left and top
};

// A node that groups its children (the XML element "view").
class RenderView : public RenderObject {
public:
    using RenderObject::RenderObject;
};
