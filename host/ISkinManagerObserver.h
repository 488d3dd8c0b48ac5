#pragma once
// Told by the host's skin manager that the skin changed, so that a window can load its
// images again and lay itself out anew.
#include <windows.h>
#include <unknwn.h>

#include "host/ISkinManager.h"

struct ISkinManagerObserver : public IUnknown {
    // Slot 3: a notice no window of this library acts on.
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    // Slot 4: the new skin (may be null).
    virtual HRESULT STDMETHODCALLTYPE OnSkinChanged(ISkin* skin) = 0;
    // Slot 5: lay out again after the change.
    virtual HRESULT STDMETHODCALLTYPE OnSkinLayout() = 0;
};
__CRT_UUID_DECL(ISkinManagerObserver, 0xDEFB5A68, 0x3494, 0x4E82, 0xB8, 0x14, 0x87, 0x40, 0xB7, 0x99, 0xA5, 0x2F)
