#pragma once
// The observer side of an image container for objects whose lifetime is not counted (render
// tree nodes live as long as their tree): AddRef and Release count nothing, and the object
// removes itself from the container before it goes. T overrides FrameChanged.
#include <windows.h>

#include "graphics/imgIContainer.h"

template <class T>
class imgIContainerObserverImpl : public imgIContainerObserver {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown too: the same pointer is the observer's COM identity.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(imgIContainerObserver))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<imgIContainerObserver*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

protected:
    ~imgIContainerObserverImpl() = default;
};
