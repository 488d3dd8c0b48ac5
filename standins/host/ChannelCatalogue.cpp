#include "standins/host/ChannelCatalogue.h"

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

}  // namespace host_standins
