/*
 * Keeps one process-wide list of channels in the order they were added, with the channel id as the
 * key: adding an id again overwrites its entry in place, and lookups and searches hand out copies.
 */
#include "standins/host/ChannelCatalogue.h"

#include <windows.h>

namespace host_standins {
namespace {
std::vector<CatalogueChannel>& Channels() {
    static std::vector<CatalogueChannel> channels;
    return channels;
}
}  // namespace

void CatalogueClear() { Channels().clear(); }

void CatalogueAdd(const CatalogueChannel& channel) {
    for (CatalogueChannel& c : Channels()) {
        if (c.channelId == channel.channelId) {
            c = channel;
            return;
        }
    }
    Channels().push_back(channel);
}

bool CatalogueFind(long channelId, CatalogueChannel* out) {
    for (const CatalogueChannel& c : Channels()) {
        if (c.channelId == channelId) {
            if (out) *out = c;
            return true;
        }
    }
    return false;
}

std::vector<CatalogueChannel> CatalogueSearch(const std::wstring& keyword) {
    std::vector<CatalogueChannel> found;
    if (keyword.empty()) return found;
    for (const CatalogueChannel& c : Channels()) {
        const int n = static_cast<int>(c.name.size()), k = static_cast<int>(keyword.size());
        // Tries each start at which the keyword still fits: a name of 5 characters and a keyword
        // of 3 give starts 0 to 2, a longer keyword gives none. The break keeps a channel that
        // matches twice from being listed twice.
        for (int i = 0; i + k <= n; ++i) {
            if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, c.name.data() + i, k, keyword.data(), k) ==
                CSTR_EQUAL) {
                found.push_back(c);
                break;
            }
        }
    }
    return found;
}

}  // namespace host_standins
