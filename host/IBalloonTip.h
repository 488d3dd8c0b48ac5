#pragma once
// The host's tip windows: "SkinForm1" shows a titled message for a while (the download
// window's failure tips); "BalloonTip" points a balloon at a spot of the screen.
#include <windows.h>
#include <oaidl.h>

// Slot 11 follows IDispatch's four and four operations this library does not call.
struct IBalloonTip : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    // Shows title and message for milliseconds.
    virtual HRESULT STDMETHODCALLTYPE ShowTip(BSTR title, BSTR message, long milliseconds) = 0;
};
__CRT_UUID_DECL(IBalloonTip, 0x0C33B922, 0xF794, 0x4B87, 0x83, 0xA5, 0xDE, 0xDD, 0x9E, 0x20, 0xCB, 0x2F)

constexpr wchar_t kSkinFormServiceName[] = L"SkinForm1";
constexpr wchar_t kBalloonTipServiceName[] = L"BalloonTip";
