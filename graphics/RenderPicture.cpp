/*
 * Draws one named skin image into the node's rectangle and keeps it repainting while the image is
 * animated. The constructor only reads the skin element; the first visible Paint looks for an
 * animated container and registers the node as its observer. From then on FrameChanged sends a
 * repaint request up the parents, and the window's next paint comes back down through Paint.
 * Registration and m_spContainer go together: StartAnimation sets both up and StopAnimation, also
 * run by the destructor, undoes both.
 */
#include "graphics/RenderPicture.h"

#include <new>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/Render.h"
#include "graphics/SkinImageCache.h"
#include "graphics/SkinXml.h"

RenderPicture::RenderPicture(const TiXmlElement* element) noexcept : RenderObject(element) {
    if (!element) return;
    try {
        SkinAttributeText(element, "image", &m_strImage);
    } catch (const std::bad_alloc&) {
        // The constructor is noexcept, so an exception leaving it would end the process. With an
        // empty name Paint draws the children only.
        m_strImage.clear();
    }
    if (SkinAttributeIs(element, "stretchMode", "stretch")) m_nStretchMode = kStretchStretch;
    else if (SkinAttributeIs(element, "stretchMode", "tile")) m_nStretchMode = kStretchTile;
    else if (SkinAttributeIs(element, "stretchMode", "ninegrid")) m_nStretchMode = kStretchNineGrid;
    // Runs after the mode is known, because the other modes leave the margins at zero.
    if (m_nStretchMode == kStretchNineGrid) ParseRect(element->Attribute("nineGridMargins"), &m_rcMargins);
}

RenderPicture::~RenderPicture() { StopAnimation(); }

const char* RenderPicture::GetClassName() const noexcept { return "RenderPicture"; }

void RenderPicture::Paint(RenderPaintContext* context) noexcept {
    if (!m_bVisible || !context || !context->canvas) return;
    if (!m_bAnimationStarted) {
        // Set before the attempt, so a still image or a failed lookup is not tried again on each
        // paint.
        m_bAnimationStarted = true;
        StartAnimation();
    }
    if (!m_strImage.empty()) {
        const GfxHandle canvas = context->canvas->Handle();
        // Starts at (0, 0) because the canvas has already been moved to this node.
        const RECT dest = {0, 0, m_nWidth, m_nHeight};
        if (m_nStretchMode == kStretchNineGrid) {
            // A copy: margins that do not fit this paint are dropped for it alone.
            const RECT margins = m_rcMargins;
            DrawSkinImageNineGrid(canvas, &dest, m_strImage.c_str(), &margins, 0, FALSE, 1, kDrawImageStretch);
        } else {
            const RECT whole = {0, 0, 0, 0};
            const int mode = m_nStretchMode == kStretchStretch ? kDrawImageStretch
                             : m_nStretchMode == kStretchTile  ? kDrawImageTile
                                                               : 0;
            DrawSkinImage(canvas, m_strImage.c_str(), &dest, &whole, mode);
        }
    }
    // Children come last and so lie over the image; they are painted even when there is no image.
    RenderObject::Paint(context);
}

void RenderPicture::StartAnimation() noexcept {
    // The container test keeps a second call from registering the observer twice.
    if (m_strImage.empty() || m_spContainer) return;
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    if (!cache) return;
    CComPtr<imgContainer> container;
    if (cache->GetAnimatedImage(&container, m_strImage.c_str()) != S_OK) return;
    int frames = 0;
    if (FAILED(container->GetFrameCount(&frames)) || frames < 2) return;
    if (FAILED(container->AddObserver(this))) return;
    // Stored only once AddObserver has succeeded: a non-null m_spContainer means there is a
    // registration for StopAnimation to remove.
    m_spContainer = container;
    m_spContainer->StartAnimation();
}

void RenderPicture::StopAnimation() noexcept {
    if (!m_spContainer) return;
    // The observer is removed while the reference is still held. m_bAnimationStarted stays set, so
    // a later Paint does not restart the animation; that takes a direct call to StartAnimation.
    m_spContainer->RemoveObserver(this);
    m_spContainer.Release();
}

HRESULT RenderPicture::FrameChanged(imgIContainer*) {
    Invalidate(0, 0, m_nWidth, m_nHeight);
    return S_OK;
}
