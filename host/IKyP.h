#pragma once
// The host's player object (plain service name "KyP") and its playing-item object.
#include <windows.h>
#include <oaidl.h>

// The player's play information: the playing item, and the object through which a play is
// prepared. The items AddOnlineItem and AddLocalItem hand out answer the same interface; the
// setters describe the object they are called on.
struct IKyPPlayingInfo : public IDispatch {
    // Opens a new play description.
    virtual HRESULT STDMETHODCALLTYPE BeginPlayItems() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddOnlineItem(long catalogId, long channelId, long reserved0, long reserved1,
                                                    IUnknown** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddLocalItem(BSTR path, IUnknown** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStartMode(long startMode) = 0;
    // -1 for an episode played online, 0 for one played from disk.
    virtual HRESULT STDMETHODCALLTYPE SetCollectionMark(long mark) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCollectionName(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCollectionId(long hjId) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFlagWord(long flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgrammeName(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSelectedFormat(long selFt) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormat(long ft) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVtp(long vtp) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFirstBitFlag(long flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgrammeGuide(VARIANT_BOOL open) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCatalogId(long catalogId) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetChannelId(long channelId) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPlayChannelId(long channelId) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMark(long mark) = 0;
};
__CRT_UUID_DECL(IKyPPlayingInfo, 0xBA9E6AB0, 0x23F5, 0x4FBB, 0xA4, 0x0D, 0x18, 0x80, 0x3E, 0x2C, 0xB8, 0x49)

struct IKyP : public IDispatch {
    // The playing-item object (answers IKyPPlayingInfo), or null when nothing plays.
    virtual HRESULT STDMETHODCALLTYPE GetPlayingItem(IUnknown** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPlayingChannelId(long* channelId) = 0;
    // The player's state; 4 and 5 mean that it shows no programme.
    virtual HRESULT STDMETHODCALLTYPE GetPlayState(long* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProgrammeTitle(BSTR* title) = 0;
    // Plays what the play information describes; source says who asked.
    virtual HRESULT STDMETHODCALLTYPE Play(long source, long playIndex) = 0;
    // The same for a file from disk, from position (-1: where the player left it).
    virtual HRESULT STDMETHODCALLTYPE PlayLocal(long source, long playIndex, long position) = 0;
};
__CRT_UUID_DECL(IKyP, 0x3E5047AB, 0xA8A6, 0x4D93, 0x91, 0x13, 0x45, 0x72, 0xDB, 0xB6, 0x7A, 0x64)

constexpr wchar_t kPlayerServiceName[] = L"KyP";
