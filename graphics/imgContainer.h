#pragma once
// One multi-frame skin image animated with the host's timer component: every frame change
// goes to the observers, each frame shown for its own delay (at least 100 ms).
#include <windows.h>
#include <vector>

#include "graphics/imgIContainer.h"
#include "host/nsITimer.h"
#include "platform/ComObject.h"

constexpr UINT32 kMinFrameDelayMs = 100;

class imgContainer : public CComObjectRootEx<CComMultiThreadModel>, public imgIContainer {
public:
    BEGIN_COM_MAP(imgContainer)
        COM_INTERFACE_ENTRY(imgIContainer)
    END_COM_MAP()

    void FinalRelease() noexcept;

    HRESULT STDMETHODCALLTYPE Init(const GfxImageRef* image) override;
    HRESULT STDMETHODCALLTYPE AddObserver(imgIContainerObserver* observer) override;
    HRESULT STDMETHODCALLTYPE RemoveObserver(imgIContainerObserver* observer) override;
    HRESULT STDMETHODCALLTYPE GetWidth(int* width) override;
    HRESULT STDMETHODCALLTYPE GetHeight(int* height) override;
    HRESULT STDMETHODCALLTYPE GetImage(const GfxImageRef** image) override;
    HRESULT STDMETHODCALLTYPE GetFrameCount(int* count) override;
    HRESULT STDMETHODCALLTYPE StartAnimation() override;

    // The frame shown last, -1 before the first tick or without an animation.
    int GetCurrentFrame() const noexcept { return m_pAnim ? m_pAnim->currentFrame : -1; }
    bool IsAnimating() const noexcept { return m_pAnim && m_pAnim->running; }

private:
    struct AnimState {
        int currentFrame;  // frame shown, -1 before the first tick
        int loopsLeft;     // rounds still to play; not counted down when the loop count is 0
        bool running;      // the timer is armed
        nsITimer* timer;   // owned reference
    };

    static void __cdecl TimerTick(nsITimer* timer, void* closure);
    void Tick() noexcept;
    UINT32 FrameDelay(int frame) const noexcept;
    void StopAnimation() noexcept;

    const GfxImageRef* m_pImage = nullptr;  // the skin manager's reference, null before Init
    int m_loopCount = 0;                    // 0 endless
    int m_frameCount = 0;
    std::vector<int> m_delays;              // milliseconds per frame, as the image gives them
    std::vector<imgIContainerObserver*> m_observers;  // borrowed, each at most once, in order added
    AnimState* m_pAnim = nullptr;           // owned, null when not animating
};
