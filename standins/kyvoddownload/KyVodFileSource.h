#pragma once
#include "platform/UniqueHandle.h"
#include "standins/kyvoddownload/KyVodSource.h"

// A local file as the source.
class KyVodFileSource final : public KyVodSource {
public:
    explicit KyVodFileSource(std::wstring path) : m_path(std::move(path)) {}

    const wchar_t* Kind() const override { return L"file"; }
    long Open(LONGLONG offset, LONGLONG* start, LONGLONG* total, std::wstring* reason) override;
    long Read(void* buffer, DWORD size, DWORD* read, std::wstring* reason) override;

private:
    std::wstring m_path;        // the file, kept out of every log
    platform::UniqueFile m_file;  // open for reading after Open
};
