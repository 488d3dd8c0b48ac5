#pragma once
// A render-tree node that draws a skin image into its rectangle (stretched, tiled, as a
// nine-grid or at its natural size) and animates it when the image has frames.
#include <windows.h>
#include <string>

#include "graphics/RenderObject.h"
#include "graphics/imgContainer.h"
#include "graphics/imgContainerObserverImpl.h"
#include "platform/ComPtr.h"

enum RenderStretchMode : int {
    kStretchNone = 0,      // natural size at the top-left corner
    kStretchStretch = 1,
    kStretchTile = 2,
    kStretchNineGrid = 4,  // corners 1:1, edges and centre stretched
};

class RenderPicture : public RenderObject, public imgIContainerObserverImpl<RenderPicture> {
public:
    // Reads "image", "stretchMode" and, for nine-grids, "nineGridMargins".
    explicit RenderPicture(const TiXmlElement* element) noexcept;
    ~RenderPicture() override;

    const char* GetClassName() const noexcept override;
    void Paint(RenderPaintContext* context) noexcept override;

    // Observes the image's container when it has two frames or more.
    void StartAnimation() noexcept;
    void StopAnimation() noexcept;
    // A frame change repaints the whole node.
    HRESULT STDMETHODCALLTYPE FrameChanged(imgIContainer* container) override;

    int GetStretchMode() const noexcept { return m_nStretchMode; }
    const RECT& GetNineGridMargins() const noexcept { return m_rcMargins; }

private:
    std::wstring m_strImage;                 // skin image name, empty none
    int m_nStretchMode = kStretchNone;       // RenderStretchMode
    RECT m_rcMargins = {0, 0, 0, 0};         // nine-grid margins in left, right, top, bottom order; never changed by a paint
    bool m_bAnimationStarted = false;        // the first paint has asked for the animation
    CComPtr<imgContainer> m_spContainer;     // the container observed, null when not animating
};
