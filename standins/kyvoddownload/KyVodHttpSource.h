#pragma once
#include <windows.h>
#include <wininet.h>

#include "standins/kyvoddownload/KyVodSource.h"

// An http:// source; resumes with a Range request.
class KyVodHttpSource final : public KyVodSource {
public:
    explicit KyVodHttpSource(std::wstring url) : m_url(std::move(url)) {}
    ~KyVodHttpSource() override;
    KyVodHttpSource(const KyVodHttpSource&) = delete;
    KyVodHttpSource& operator=(const KyVodHttpSource&) = delete;

    const wchar_t* Kind() const override { return L"http"; }
    long Open(LONGLONG offset, LONGLONG* start, LONGLONG* total, std::wstring* reason) override;
    long Read(void* buffer, DWORD size, DWORD* read, std::wstring* reason) override;

private:
    void CloseHandles() noexcept;
    long OpenOnce(LONGLONG offset, LONGLONG* start, LONGLONG* total, std::wstring* reason, bool* restart);
    bool QueryText(DWORD info, std::wstring* text) const;

    std::wstring m_url;                // the address, kept out of every log
    HINTERNET m_session = nullptr;     // owned, null when closed
    HINTERNET m_request = nullptr;     // owned, null when closed
    LONGLONG m_remaining = 0;          // bytes the response still announces
};
