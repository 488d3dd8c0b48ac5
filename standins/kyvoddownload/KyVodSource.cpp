#include "standins/kyvoddownload/KyVodSource.h"

#include <shlwapi.h>

#include "standins/kyvoddownload/KyVodFileSource.h"
#include "standins/kyvoddownload/KyVodHttpSource.h"

std::unique_ptr<KyVodSource> KyVodSourceForAddress(const std::wstring& address) {
    if (StrCmpNIW(address.c_str(), L"http://", 7) == 0) return std::make_unique<KyVodHttpSource>(address);
    // Any other scheme is unknown; a drive letter ("C:\...") or a UNC path is a local file.
    size_t scheme = address.find(L"://");
    if (scheme != std::wstring::npos) return nullptr;
    if (address.empty()) return nullptr;
    return std::make_unique<KyVodFileSource>(address);
}
