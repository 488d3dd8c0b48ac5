/*
 * Copies a result node's slots into a plain record and judges from the copied numbers alone
 * whether its row can be dragged.
 */
#include "search/SearchResultItem.h"

SearchResultItem SearchResultItem::FromNode(IChannelInfo* node) noexcept {
    SearchResultItem item;
    if (!node) return item;
    // Numbers go through a local, so a slot that fails leaves the default.
    long number = 0;
    if (SUCCEEDED(node->GetId(&number))) item.channelId = number;
    node->GetActors(&item.actors);
    node->GetEpisodeName(&item.directors);
    node->GetName(&item.name);
    node->GetPicUrl(&item.picUrl);
    if (SUCCEEDED(node->GetProgramType(&number))) item.bkType = number;
    if (SUCCEEDED(node->GetDownloadFlagB(&number))) item.vt = number;
    if (SUCCEEDED(node->GetYears(&number))) item.years = number;
    VARIANT_BOOL flag = VARIANT_TRUE;
    // Only an exact VARIANT_TRUE counts as set; another nonzero value, such as 1, is stored as
    // VARIANT_FALSE.
    if (SUCCEEDED(node->GetSubIdFlag(&flag))) item.isVirtual = flag == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
    return item;
}

bool SearchResultItem::IsDroppable() const noexcept {
    if (channelId < 1) return false;
    // The defaults of -1 match neither pair.
    return (bkType == 0 && vt == 3) || (bkType >= 1 && bkType <= 3 && vt == 21);
}
