/*
 * Declares the binary layout of a host record list, so that saved channels can be counted, read,
 * looked up, added and removed through direct COM calls. One slot table gives the methods their
 * positions, and the interface expands that table on top of IDispatch. Reading goes through
 * GetCount and GetItem, or through FindItem when the key is known. AddItem, AddFolderEntry and
 * RemoveItem change the list. Both kinds of list share this layout, so the factory slot a caller
 * used decides which one a call changes.
 */
#pragma once
// A record list of the channel manager factory: the favourites store (factory slot 13) or the
// recent records (slot 16). Its items are channel nodes (IChannelInfo): a record's channel id
// is the node id, its episode id slot 31. Records are keyed by (collection flag, id): a
// programme and an episode may share an id.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

// The number in a row is the method's vtable position, and the reserved rows fill the gaps between
// them: two slots from 11 put AddFolderEntry at 13, five from 14 put FindItem at 19, and twelve
// from 20 put AddItem at 32. Dropping or resizing a row would shift the methods after it, and
// calls would land on the wrong function. Notes inside the table must stay in block form, because
// a line comment would run on through the backslash and swallow the next row.
#define ILOCALCHANNELMANAGER_SLOTS(X)                                                                                                                                                                                                                                                                                                                                                                   \
    X(7, GetCount, (long* count))                                                                                                                                                                                                                                                                                                                                                                       \
    X(8, GetItem, (long index, IDispatch** record)) /* newest first */                                                                                                                                                                                                                                                                                                                                  \
    HOST_RESERVED_SLOT(X, 9)                                                                                                                                                                                                                                                                                                                                                                            \
    X(10, RemoveItem, (VARIANT_BOOL collection, long id, long reserved, long notify)) /* notify: filter slot 8 tells the removal */                                                                                                                                                                                                                                                                     \
    HOST_RESERVED_SLOTS(X, 11, 2)                                                                                                                                                                                                                                                                                                                                                                       \
    X(13, AddFolderEntry, (long reserved0, long reserved1, long id, BSTR name, long kind, long reserved2, long reserved3)) /* a live TV entry; kind 1 */                                                                                                                                                                                                                                                \
    HOST_RESERVED_SLOTS(X, 14, 5)                                                                                                                                                                                                                                                                                                                                                                       \
    X(19, FindItem, (VARIANT_BOOL collection, long id, IDispatch** record)) /* S_FALSE and null when not held */                                                                                                                                                                                                                                                                                        \
    HOST_RESERVED_SLOTS(X, 20, 12)                                                                                                                                                                                                                                                                                                                                                                      \
    X(32, AddItem, (VARIANT_BOOL collection, long catalogId, long channelId, BSTR name, long channelType, long flagA, long value, long flagB, BSTR episodeName, long episodeId, long category, long startMode, long downloadDisabled, long collectionId, long downloadReserved, long source, BSTR reserved0, BSTR recordText, long reserved1, long reserved2)) /* filter slot 7 tells the new record */

// S_FALSE from FindItem passes SUCCEEDED, so a caller must also test the record pointer. AddItem
// takes runs of adjacent long arguments, which the compiler cannot tell apart if they are swapped.
struct ILocalChannelManager : public IDispatch {
    // IDispatch fills slots 0 to 6, three from IUnknown and four of its own, so the first slot
    // here is 7, matching the table's first row.
    HOST_SLOTS(ILOCALCHANNELMANAGER_SLOTS, 7)
};
// Binds the IID to the type so that __uuidof yields it; it must equal the host's, or
// QueryInterface will not find the interface.
__CRT_UUID_DECL(ILocalChannelManager, 0x3A25F801, 0xA563, 0x4CD3, 0x94, 0x8D, 0x30, 0xE0, 0xCE, 0x5D, 0x4E, 0x19)
