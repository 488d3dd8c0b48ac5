#pragma once
// The host's channel-manager factory ("ChannelManagerFactory;1"): the channel manager, the
// parse of play links, and the record lists and services that belong to the channel manager;
// and the channel manager's local-list object, told after each completed download.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"
#include "host/IChannelManager.h"

// A parsed play link.
struct IPlayLinkInfo : public IUnknown {
    // VARIANT_TRUE when the link asks for a download rather than for playing.
    virtual HRESULT STDMETHODCALLTYPE IsDownloadLink(VARIANT_BOOL* isDownload) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChannelId(long* channelId) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCatalogId(long* catalogId) = 0;
    // VARIANT_TRUE for a programme that needs a VIP.
    virtual HRESULT STDMETHODCALLTYPE GetChannelTypeFlag(VARIANT_BOOL* flag) = 0;
    // VARIANT_TRUE when the link names a whole collection rather than one episode.
    virtual HRESULT STDMETHODCALLTYPE IsCollection(VARIANT_BOOL* collection) = 0;
    // The text of the link's parameter name, empty when it has none.
    virtual HRESULT STDMETHODCALLTYPE GetParam(BSTR name, BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetKind(long* kind) = 0;
};
__CRT_UUID_DECL(IPlayLinkInfo, 0x6B0E2C4A, 0x1F5D, 0x4E8B, 0x9A, 0x27, 0x3C, 0x81, 0xD4, 0x5E, 0x90, 0x12)

// Every getter hands out an object with one reference, S_FALSE and null when the host has
// none; the caller queries it for the interface named.
#define ICHANNELMANAGERFACTORY_SLOTS(X)                                                            \
    X(7, GetChannelManager, (IChannelManager** manager))                                           \
    X(8, ParsePlayLink, (BSTR link, IPlayLinkInfo** info)) /* S_FALSE and null: not a play link */ \
    HOST_RESERVED_SLOTS(X, 9, 4)                                                                   \
    X(13, GetFavoriteList, (IDispatch** store)) /* ILocalChannelManager */                         \
    HOST_RESERVED_SLOTS(X, 14, 2)                                                                  \
    X(16, GetRecentList, (IDispatch** records)) /* ILocalChannelManager */                         \
    HOST_RESERVED_SLOTS(X, 17, 14)                                                                 \
    X(31, GetReminderService, (IDispatch** reminders)) /* IEpgReminder */                          \
    HOST_RESERVED_SLOTS(X, 32, 18)                                                                 \
    X(50, GetCloudService, (IDispatch** cloud)) /* ICloudService */                                \
    X(51, GetRecordService, (IDispatch** records)) /* IRecordService */

struct IChannelManagerFactory : public IDispatch {
    HOST_SLOTS(ICHANNELMANAGERFACTORY_SLOTS, 7)
};
__CRT_UUID_DECL(IChannelManagerFactory, 0x027DE70A, 0x9F0E, 0x4FC8, 0xAE, 0x05, 0x46, 0xCF, 0xDD, 0x39, 0xC7, 0xA5)

// The channel manager's local-list object (channel manager slot 48); its one operation here
// re-reads the local files after a download has finished.
#define ICHANNELLOCALLIST_SLOTS(X) \
    HOST_RESERVED_SLOTS(X, 7, 8)   \
    X(15, Refresh, ())

struct IChannelLocalList : public IDispatch {
    HOST_SLOTS(ICHANNELLOCALLIST_SLOTS, 7)
};
__CRT_UUID_DECL(IChannelLocalList, 0x0E0CE7E6, 0xBD3E, 0x4663, 0x9A, 0x30, 0x34, 0x9C, 0xB4, 0xE2, 0x4F, 0xF7)

constexpr wchar_t kChannelManagerFactoryContract[] = HOST_CONTRACT(L"ChannelManagerFactory;1");
