#pragma once
// Where a run reads its bytes: an http:// address through WinINet, or a local file.
#include <windows.h>
#include <memory>
#include <string>

class KyVodSource {
public:
    virtual ~KyVodSource() = default;
    virtual const wchar_t* Kind() const = 0;  // for the log: "http" or "file"
    // Opens the source to read from offset. *start is where the data actually begins (0 when
    // the source cannot resume there), *total its full size. Answers a KyVodStopResult; on a
    // failure *reason says why, without the address.
    virtual long Open(LONGLONG offset, LONGLONG* start, LONGLONG* total, std::wstring* reason) = 0;
    // Reads up to size bytes; *read is 0 at the end of the data.
    virtual long Read(void* buffer, DWORD size, DWORD* read, std::wstring* reason) = 0;
};

// The source for the part of a start address after its prefix, or null for an address
// the downloader does not know (another scheme).
std::unique_ptr<KyVodSource> KyVodSourceForAddress(const std::wstring& address);
