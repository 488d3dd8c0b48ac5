#pragma once
// A multi-frame skin image that animates itself, and the receivers of its frame changes.
#include <windows.h>
#include <unknwn.h>

#include "host/GfxTypes.h"

struct imgIContainer;

struct imgIContainerObserver : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE FrameChanged(imgIContainer* container) = 0;
};
__CRT_UUID_DECL(imgIContainerObserver, 0x27A05FC5, 0x5F77, 0x4156, 0x8E, 0xBD, 0x67, 0x9F, 0x30, 0x14, 0x42, 0xE6)

struct imgIContainer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Init(const GfxImageRef* image) = 0;
    // Observers are not counted references: each removes itself before it goes away.
    virtual HRESULT STDMETHODCALLTYPE AddObserver(imgIContainerObserver* observer) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveObserver(imgIContainerObserver* observer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWidth(int* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHeight(int* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImage(const GfxImageRef** image) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameCount(int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartAnimation() = 0;
};
__CRT_UUID_DECL(imgIContainer, 0x24A0B76A, 0x0DBB, 0x4860, 0xAE, 0xF6, 0xB1, 0x81, 0x02, 0x99, 0x67, 0xAC)
