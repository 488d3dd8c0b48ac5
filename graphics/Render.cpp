/*
 * Builds a RenderObject tree from skin XML and passes sizing and painting on to its root.
 * LoadDocument gets the root from the virtual CreateObject, whose default version calls
 * LoadChildren, which calls CreateObject again for each child. The handled flag keeps an element's
 * children from being loaded twice along that path. Counters in the Render object span the
 * recursion and bound one load.
 */
#include "graphics/Render.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include "graphics/GfxCanvas.h"
#include "graphics/RenderPicture.h"
#include "graphics/RenderText.h"
#include "graphics/SkinLoadLog.h"
#include "graphics/SkinXml.h"
#include "platform/Barrier.h"
#include "platform/DebugTrace.h"

Render::~Render() { Destroy(); }

RenderObject* Render::CreateObject(const TiXmlElement* element, BOOL* handled) {
    RenderObject* node = CreateRenderObject(element);
    if (node) {
        LoadChildren(element, node);
        if (handled) *handled = TRUE;
    }
    return node;
}

BOOL Render::LoadFromString(const char* xml) noexcept {
    SkinLoadLog log;
    Destroy();
    TiXmlDocument doc;
    if (!SkinXmlParse(doc, xml, L"text")) return FALSE;
    return LoadDocument(doc.RootElement());
}

BOOL Render::LoadFromFile(const wchar_t* path) noexcept {
    SkinLoadLog log;
    Destroy();
    TiXmlDocument doc;
    if (!SkinXmlLoadFile(doc, path)) return FALSE;
    return LoadDocument(doc.RootElement());
}

BOOL Render::LoadDocument(const TiXmlElement* rootElement) noexcept {
    BOOL handled = FALSE;
    m_pRoot = platform::ProcBarrier([&] { return CreateObject(rootElement, &handled); },
                                    [](HRESULT) -> RenderObject* { return nullptr; });
    // Needed for a factory that returns a node without loading its children; the default one has
    // already done so.
    if (m_pRoot && !handled) LoadChildren(rootElement, m_pRoot);
    return m_pRoot != nullptr;
}

BOOL Render::Attach(const TiXmlElement* element, RenderObject* root) noexcept {
    if (!root) return FALSE;
    SkinLoadLog log;
    // Attaching the current root again keeps its children, and the new ones are appended after
    // them.
    if (root != m_pRoot) Destroy();
    m_pRoot = root;
    LoadChildren(element, root);
    return TRUE;
}

void Render::LoadChildren(const TiXmlElement* element, RenderObject* parent) noexcept {
    if (!element || !parent) return;
    SkinLoadLog log;
    if (m_nLoadDepth == 0) {  // a new load: the factories' own calls come nested
        m_nLoadElements = 0;
        m_bElementsRefused = false;
    }
    if (m_nLoadDepth >= kMaxSkinNesting) {
        SkinTrace(L"render tree: elements below <%hs> nested more than %d deep, skipped", element->Value(),
                  kMaxSkinNesting);
        return;
    }
    ++m_nLoadDepth;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (m_nLoadElements >= kMaxSkinElements) {
            if (!m_bElementsRefused)
                DebugTrace(L"render tree: more than %d elements, the rest refused", kMaxSkinElements);
            m_bElementsRefused = true;
            break;
        }
        BOOL handled = FALSE;
        // An overriding factory may throw; the fallback turns that into a null node, so one failed
        // element does not end the load.
        RenderObject* node = platform::ProcBarrier([&] { return CreateObject(child, &handled); },
                                                   [](HRESULT) -> RenderObject* { return nullptr; });
        if (!node) continue;
        // Counted only once a node exists, so unknown elements use up none of the allowance.
        ++m_nLoadElements;
        if (!handled) LoadChildren(child, node);
        // The node joins its parent after its own subtree is loaded, so during that load it has no
        // path up to the tree.
        parent->AppendChild(node);
    }
    --m_nLoadDepth;
}

void Render::SetSize(int width, int height) noexcept {
    if (!m_pRoot) return;
    m_pRoot->SetWidth(width);
    m_pRoot->SetHeight(height);
    // Layout places the children from the root's current size, so both sizes must be set before
    // it.
    m_pRoot->Layout();
}

void Render::Paint(CGfxCanvas* canvas) noexcept {
    if (!m_pRoot) return;
    RenderPaintContext context = {canvas};
    m_pRoot->Paint(&context);
}

void Render::Destroy() noexcept {
    RenderObject* root = m_pRoot;
    // Cleared before the destruction, so code reached from it finds no root.
    m_pRoot = nullptr;
    if (root) root->Destroy();
}

RenderObject* CreateRenderObject(const TiXmlElement* element) noexcept {
    // A failed allocation gives null, which the loader treats like an unknown element.
    if (SkinElementIs(element, "picture")) return new (std::nothrow) RenderPicture(element);
    if (SkinElementIs(element, "text")) return new (std::nothrow) RenderText(element);
    if (SkinElementIs(element, "view")) return new (std::nothrow) RenderView(element);
    return nullptr;
}

BOOL ParseRect(const char* text, RECT* out) noexcept {
    if (!out) return FALSE;
    SetRectEmpty(out);
    if (!text) return FALSE;
    LONG* fields[4] = {&out->left, &out->right, &out->top, &out->bottom};
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not reset it, so an old ERANGE would reject a
        // good number.
        errno = 0;
        // Base 0 reads "0x10" as 16, but also "010" as octal 8.
        const long n = strtol(p, &end, 0);
        // Fields read so far keep their values: "1,2,x" leaves left 1 and right 2, so callers must
        // check the result.
        if (end == p) return FALSE;
        if (errno == ERANGE || n > kMaxSkinCoordinate || n < -kMaxSkinCoordinate) {
            SkinTrace(L"rectangle \"%hs\": a number is out of range", text);
            SetRectEmpty(out);
            return FALSE;
        }
        *fields[i] = n;
        if (i < 3) {
            if (*end == '\0') return FALSE;
            // Skips one character, whatever it is; strtol itself passes over blanks, so "4, 4"
            // works too.
            p = end + 1;
        }
    }
    return TRUE;
}
