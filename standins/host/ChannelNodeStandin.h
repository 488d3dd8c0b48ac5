#pragma once
// Node objects of the host's channel manager with the values a test or the demo gives them:
// channel nodes (IPlayListNode and IChannelInfo) and plain nodes of another kind, which
// answer IPlayListNode only.
#include <windows.h>
#include <string>

#include "host/IChannelInfo.h"
#include "platform/ComPtr.h"

namespace host_standins {

// What a channel node answers, by slot.
struct ChannelNodeValues {
    long kind = NODE_CHANNEL;    // 7
    long id = 0;                 // 9, the channel id
    long channelType = 0;        // 10, 5 live
    long catalogId = 0;          // 11
    std::wstring name;           // 12
    long years = 0;              // 13
    std::wstring actors;         // 16
    long programType = 0;        // 18 (a search result's bkType)
    long kindValue = 0;          // 26
    long groupValue = 0;         // 27
    long downloadFlagB = 0;      // 30 (a search result's vt)
    std::wstring episodeName;    // 32 (a search result's directors)
    std::wstring picUrl;         // 59
    bool subIdFlag = false;      // 78 (a search result's isVirtual)
};

CComPtr<IChannelInfo> MakeChannelNode(const ChannelNodeValues& values);
CComPtr<IPlayListNode> MakePlainNode(long kind, long id);

}  // namespace host_standins
