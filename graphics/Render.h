#pragma once
// The loader of a render tree: reads skin XML (a file or a string) into RenderObject nodes,
// asking its factory for the node of each element, sizes and lays out the tree, and paints
// it. Window owners override the factory to add element kinds of their own (buttons, lists)
// and fall back to this one for pictures, texts and views.
#include <windows.h>

#include "graphics/RenderObject.h"

class CGfxCanvas;
class TiXmlElement;

class Render {
public:
    Render() noexcept = default;
    virtual ~Render();
    Render(const Render&) = delete;
    Render& operator=(const Render&) = delete;

    // The node for an element, or null when this factory builds none. *handled is set when the
    // factory loaded the element's children itself.
    virtual RenderObject* CreateObject(const TiXmlElement* element, BOOL* handled);

    // Each first destroys the tree held, then builds the new one from the document's root
    // element; TRUE when a root was made. A document that does not parse, or nests deeper
    // than kMaxSkinNesting, leaves no tree (logged).
    BOOL LoadFromString(const char* xml) noexcept;
    BOOL LoadFromFile(const wchar_t* path) noexcept;
    // Makes root (an existing node, not owned when it is a window node) the root and loads
    // the element's children under it; FALSE for a null root.
    BOOL Attach(const TiXmlElement* element, RenderObject* root) noexcept;
    // Builds the children of element under parent; elements without a node are skipped with
    // their subtrees, and so is anything nested deeper than kMaxSkinNesting (logged): the
    // depth counts every LoadChildren running, the factories' own included. One load makes
    // at most kMaxSkinElements nodes; the elements past them are refused with one log line.
    void LoadChildren(const TiXmlElement* element, RenderObject* parent) noexcept;

    // The root's current size (its declared one stays), then the layout.
    void SetSize(int width, int height) noexcept;
    void Paint(CGfxCanvas* canvas) noexcept;
    // Destroys the tree: window nodes are detached, the other nodes deleted.
    void Destroy() noexcept;

    RenderObject* GetRoot() const noexcept { return m_pRoot; }

private:
    BOOL LoadDocument(const TiXmlElement* rootElement) noexcept;

    RenderObject* m_pRoot = nullptr;  // owned tree (a window root owns only its children)
    int m_nLoadDepth = 0;             // LoadChildren calls running, 0 between loads
    int m_nLoadElements = 0;          // nodes the running load has made; at most kMaxSkinElements
    bool m_bElementsRefused = false;  // the running load refused elements past the bound (logged)
};

// The default factory's node for "picture", "text" or "view" (any case); null otherwise.
RenderObject* CreateRenderObject(const TiXmlElement* element) noexcept;

// Four integers with one character between each ("4,4,2,2", hex with 0x too) into left,
// right, top and bottom in that order; out is zeroed first. TRUE only when all four were
// read and each lies within the skin's coordinate range.
BOOL ParseRect(const char* text, RECT* out) noexcept;
