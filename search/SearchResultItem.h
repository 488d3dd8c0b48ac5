#pragma once
// One search result as the search list keeps it for the host to read by index: the values
// of a result node's channel slots, with their defaults where the node gives none.
#include <windows.h>

#include "host/IChannelInfo.h"
#include "platform/ComBSTR.h"

struct SearchResultItem {
    long channelId = 0;                 // slot 9
    CComBSTR actors;                    // slot 16
    CComBSTR directors;                 // slot 32
    CComBSTR name;                      // slot 12
    CComBSTR picUrl;                    // slot 59
    long bkType = -1;                   // slot 18, the programme type
    long vt = -1;                       // slot 30
    long years = -1;                    // slot 13
    VARIANT_BOOL isVirtual = VARIANT_TRUE;  // slot 78

    // The record of a result node; a slot the node cannot answer keeps its default.
    static SearchResultItem FromNode(IChannelInfo* node) noexcept;
    // A programme or an episode that can be dragged to the player: a real channel of
    // programme type 0 with vt 3, or of type 1 to 3 with vt 21.
    bool IsDroppable() const noexcept;
};
