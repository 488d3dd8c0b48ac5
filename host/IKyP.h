#pragma once
// The host's player object (plain service name "KyP") and its playing-item object.
#include <windows.h>
#include <oaidl.h>

// The playing item of the player; the library only asks whether an object answers it.
struct IKyPPlayingInfo : public IDispatch {};
__CRT_UUID_DECL(IKyPPlayingInfo, 0xBA9E6AB0, 0x23F5, 0x4FBB, 0xA4, 0x0D, 0x18, 0x80, 0x3E, 0x2C, 0xB8, 0x49)

struct IKyP : public IDispatch {
    // The playing-item object (answers IKyPPlayingInfo), or null when nothing plays.
    virtual HRESULT STDMETHODCALLTYPE GetPlayingItem(IUnknown** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPlayingChannelId(long* channelId) = 0;
    // The player's state; 4 and 5 mean that it shows no programme.
    virtual HRESULT STDMETHODCALLTYPE GetPlayState(long* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProgrammeTitle(BSTR* title) = 0;
};
__CRT_UUID_DECL(IKyP, 0x3E5047AB, 0xA8A6, 0x4D93, 0x91, 0x13, 0x45, 0x72, 0xDB, 0xB6, 0x7A, 0x64)

constexpr wchar_t kPlayerServiceName[] = L"KyP";
