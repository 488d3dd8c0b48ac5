#pragma once
// Channels the player stand-in knows, shared by the stand-ins, the tests and the demo: what
// a download-information request for a channel answers, and what a search finds.
#include <windows.h>
#include <string>
#include <vector>

namespace host_standins {

struct CatalogueChannel {
    long channelId = 0;
    long catalogId = 0;
    std::wstring name;          // programme name
    std::wstring address;       // http:// URL or local path the downloader fetches
    LONGLONG size = 0;          // bytes, as the catalogue states them
    long definition = 0;        // 2 is super HD
    long collectionId = 0;      // 0 for a single programme
    bool needsVip = false;      // the request fails with 0x10004 for a user without VIP
    long errorCode = 0;         // non-zero: the request fails with this code (0x10003, 0x10007 ...)
    // What a search result node tells of the programme.
    std::wstring actors;
    std::wstring directors;
    std::wstring picUrl;
    long years = 0;
    long programType = 0;       // a search result's bkType
    long downloadFlagB = 0;     // a search result's vt
    bool subIdFlag = false;     // a search result's isVirtual
};

// The process-wide catalogue; starts empty.
void CatalogueClear();
void CatalogueAdd(const CatalogueChannel& channel);
// False when the channel is not listed.
bool CatalogueFind(long channelId, CatalogueChannel* out);
// The channels whose name holds keyword, any letter case, in catalogue order; none for an
// empty keyword.
std::vector<CatalogueChannel> CatalogueSearch(const std::wstring& keyword);

}  // namespace host_standins
