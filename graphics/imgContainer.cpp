/*
 * Plays a multi-frame image for a list of observers. Init must succeed first and at least one
 * observer must be added before StartAnimation does anything; from then on a repeating host timer
 * calls Tick, which selects the next frame in the image and tells the observers. The play state
 * lives in m_pAnim, which exists from a successful start until StopAnimation, run when the last
 * observer leaves or the container ends.
 */
#include "graphics/imgContainer.h"

#include <algorithm>
#include <new>

#include "graphics/GfxOps.h"
#include "module/HostServices.h"
#include "platform/Barrier.h"
#include "platform/ComPtr.h"
#include "platform/Result.h"

// The timer holds a bare pointer to this container, so it must be cancelled before the object
// goes.
void imgContainer::FinalRelease() noexcept { StopAnimation(); }

HRESULT imgContainer::Init(const GfxImageRef* image) {
    RETURN_HR_IF_NULL(E_POINTER, image);
    RETURN_HR_IF(E_INVALIDARG, image->kind != kGfxImageMultiFrame);
    return platform::ComBarrier([&]() -> HRESULT {
        int count = GfxGetFrameCount(image->handle, image->kind);
        // The allocation that may throw comes before any member changes, and m_pImage, which the
        // other methods test as the sign of a finished Init, is set last.
        std::vector<int> delays(static_cast<size_t>(count > 0 ? count : 0), 0);
        if (count > 0) GfxGetFrameDelays(image->handle, delays.data(), count, image->kind);
        m_frameCount = count > 0 ? count : 0;
        m_loopCount = GfxGetLoopCount(image->handle, image->kind);
        m_delays.swap(delays);
        m_pImage = image;
        return S_OK;
    });
}

// The pointer is kept without a reference, so an observer must remove itself before it is
// destroyed. Adding it twice has no effect.
HRESULT imgContainer::AddObserver(imgIContainerObserver* observer) {
    RETURN_HR_IF_NULL(E_POINTER, observer);
    return platform::ComBarrier([&]() -> HRESULT {
        if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
            m_observers.push_back(observer);
        }
        return S_OK;
    });
}

HRESULT imgContainer::RemoveObserver(imgIContainerObserver* observer) {
    RETURN_HR_IF_NULL(E_POINTER, observer);
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end()) return S_FALSE;
    m_observers.erase(it);
    if (m_observers.empty()) StopAnimation();
    return S_OK;
}

// This and the getters below clear the result first, so it is defined even with E_UNEXPECTED, the
// answer before Init has succeeded.
HRESULT imgContainer::GetWidth(int* width) {
    RETURN_HR_IF_NULL(E_POINTER, width);
    *width = 0;
    if (!m_pImage) return E_UNEXPECTED;
    *width = GfxGetImageWidth(m_pImage->handle, m_pImage->kind);
    return S_OK;
}

HRESULT imgContainer::GetHeight(int* height) {
    RETURN_HR_IF_NULL(E_POINTER, height);
    *height = 0;
    if (!m_pImage) return E_UNEXPECTED;
    *height = GfxGetImageHeight(m_pImage->handle, m_pImage->kind);
    return S_OK;
}

HRESULT imgContainer::GetImage(const GfxImageRef** image) {
    RETURN_HR_IF_NULL(E_POINTER, image);
    *image = nullptr;
    if (!m_pImage) return E_UNEXPECTED;
    *image = m_pImage;
    return S_OK;
}

HRESULT imgContainer::GetFrameCount(int* count) {
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = 0;
    if (!m_pImage) return E_UNEXPECTED;
    *count = m_frameCount;
    return S_OK;
}

HRESULT imgContainer::StartAnimation() {
    if (!m_pImage) return E_UNEXPECTED;
    if (m_frameCount < 2 || m_observers.empty()) return S_FALSE;
    // Also true after the last round has played: the state remains, so another start replays
    // nothing until StopAnimation has cleared it.
    if (m_pAnim) return S_OK;
    // Frame -1 makes the Tick call below show frame 0 at once, without waiting for the timer.
    m_pAnim = new (std::nothrow) AnimState{-1, m_loopCount, true, nullptr};
    RETURN_IF_NULL_ALLOC(m_pAnim);
    CComPtr<nsITimer> timer;
    if (FAILED(CreateHostInstance(kTimerContract, __uuidof(nsITimer), reinterpret_cast<void**>(&timer))) || !timer ||
        FAILED(timer->InitWithFuncCallback(TimerTick, this, FrameDelay(0), kTimerTypeRepeatingSlack))) {
        delete m_pAnim;
        m_pAnim = nullptr;
        return E_OUTOFMEMORY;
    }
    m_pAnim->timer = timer.Detach();
    Tick();
    return S_OK;
}

void __cdecl imgContainer::TimerTick(nsITimer*, void* closure) {
    static_cast<imgContainer*>(closure)->Tick();
}

void imgContainer::Tick() noexcept {
    if (!m_pAnim || !m_pAnim->running || !m_pAnim->timer || m_observers.empty() || m_frameCount < 2) return;
    int next = m_pAnim->currentFrame + 1;
    if (next >= m_frameCount) {
        next = 0;
        // With 3 frames and loopsLeft 2, frames 0, 1, 2 play, the wrap leaves 1, they play again,
        // and the next wrap reaches 0 and stops. A count of 0 or less at the start is not counted
        // down and repeats until stopped.
        if (m_pAnim->loopsLeft > 0 && --m_pAnim->loopsLeft < 1) {
            // The rounds are played: the last frame stays shown.
            m_pAnim->timer->Cancel();
            m_pAnim->running = false;
            return;
        }
    }
    GfxSelectFrame(m_pImage->handle, next, m_pImage->kind);
    m_pAnim->currentFrame = next;
    // Set before the observers are told, since one of them may stop the animation and delete
    // m_pAnim.
    m_pAnim->timer->SetDelay(FrameDelay(next));
    // An observer may remove itself or others, or drop the last reference to this container.
    CComPtr<imgIContainer> self(this);
    // A copy is walked because a removal would invalidate iterators of m_observers. The lookup in
    // the loop skips those removed meanwhile; those added are first told at the next frame.
    std::vector<imgIContainerObserver*> observers;
    try {
        observers = m_observers;
    } catch (...) {
        return;
    }
    for (imgIContainerObserver* o : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end()) continue;
        o->FrameChanged(this);
    }
}

// A missing, negative or too short delay becomes kMinFrameDelayMs, which keeps the timer from
// firing without pause.
UINT32 imgContainer::FrameDelay(int frame) const noexcept {
    int delay = frame >= 0 && static_cast<size_t>(frame) < m_delays.size() ? m_delays[static_cast<size_t>(frame)] : 0;
    return delay < static_cast<int>(kMinFrameDelayMs) ? kMinFrameDelayMs : static_cast<UINT32>(delay);
}

void imgContainer::StopAnimation() noexcept {
    if (!m_pAnim) return;
    AnimState* anim = m_pAnim;
    // Cleared first, so a Tick arriving during the calls below returns at its first test.
    m_pAnim = nullptr;
    if (anim->timer) {
        anim->timer->Cancel();
        anim->timer->Release();
    }
    delete anim;
}
