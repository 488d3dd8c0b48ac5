/*
 * Builds a channel manager with its record lists and services, keeps them in process-wide statics
 * and registers a factory object that hands them out. Registration has to come first: before it
 * the channel manager getter fails, while the other getters answer S_FALSE with null. The factory
 * reads the statics on each call, so after a second registration an older factory object hands out
 * the new parts too. Play links are parsed from their text alone and need none of these parts.
 */
#include "standins/host/ChannelManagerFactoryStandin.h"

#include <cwctype>
#include <map>
#include <new>
#include <string>

#include "host/IChannelManagerFactory.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/LocalManagerStandin.h"
#include "standins/host/ReminderStandin.h"
#include "standins/host/RecordListStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {
namespace {

constexpr wchar_t kDownloadPrefix[] = L"vyro://download/";
constexpr wchar_t kPlayPrefix[] = L"vyro://play/";

// The channel manager of the registered factory.
CComPtr<CChannelManagerStandin>& TheChannelManager() {
    // Returned by reference so that a registration can replace the manager; the static holds one
    // reference to the current one.
    static CComPtr<CChannelManagerStandin> manager;
    return manager;
}

struct FactoryParts {
    CComPtr<CRecordListStandin> favorites;
    CComPtr<CRecordListStandin> recent;
    CComPtr<CLocalManagerStandin> localManager;
    CComPtr<CReminderStandin> reminders;
    CComPtr<CRecordServiceStandin> records;
};
FactoryParts& TheParts() {
    static FactoryParts parts;
    return parts;
}

// Gives the caller a reference of its own. A missing part is not an error but null with S_FALSE,
// so a caller has to test the pointer and not just SUCCEEDED.
HRESULT HandOut(IDispatch* object, IDispatch** out) {
    if (!out) return E_POINTER;
    *out = object;
    if (!object) return S_FALSE;
    object->AddRef();
    return S_OK;
}

// "%XX" sequences of text as UTF-8 bytes; other characters stay as they are.
std::wstring PercentDecoded(const std::wstring& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Two hex digits must follow the sign, so "%2" at the end and "%zz" stay as typed.
        // "%C3%A9" adds the bytes C3 and A9, which become one character only in the UTF-8
        // conversion after the loop; decoding each sequence by itself would break it.
        if (c == L'%' && i + 2 < text.size() && iswxdigit(text[i + 1]) && iswxdigit(text[i + 2])) {
            bytes += static_cast<char>(wcstoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else {
            char utf8[8];
            const int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, utf8, sizeof(utf8), nullptr, nullptr);
            bytes.append(utf8, n > 0 ? static_cast<size_t>(n) : 0);
        }
    }
    // With a null buffer this call only measures. Empty text makes it return 0, and the result is
    // then an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

// "vyro://play/<channel id>?name=value&..." or "vyro://download/...": the title, catalogue
// ("cat"), VIP flag ("vip=1"), whole collection ("hj=1") and kind come from the parameters.
class PlayLink : public RefCounted<IPlayLinkInfo> {
public:
    PlayLink(bool download, const std::wstring& rest) : m_download(download) {
        const size_t query = rest.find(L'?');
        // Without a "?" the whole rest is taken as the id. _wtol stops at the first character that
        // is not a digit and gives 0 for text without a leading number, so such a link still
        // parses, as channel 0.
        m_channelId = _wtol(rest.substr(0, query).c_str());
        if (query == std::wstring::npos) return;
        std::wstring params = rest.substr(query + 1);
        size_t pos = 0;
        // For "cat=34&vip=1" (12 characters) the first pair ends at 6 and the next starts at 7; no
        // further "&" sets the end to 12, and position 13 stops the loop. An empty pair, as in
        // "a=1&&b=2", is skipped.
        while (pos <= params.size()) {
            size_t end = params.find(L'&', pos);
            if (end == std::wstring::npos) end = params.size();
            const std::wstring pair = params.substr(pos, end - pos);
            const size_t eq = pair.find(L'=');
            if (!pair.empty()) {
                // Splits at the first "=", so "a=b=c" stores "b=c" under "a", and a name without
                // "=" gets an empty value. A repeated name keeps its last value. Only the value is
                // decoded, not the name.
                m_params[pair.substr(0, eq)] = eq == std::wstring::npos ? std::wstring() : PercentDecoded(pair.substr(eq + 1));
            }
            pos = end + 1;
        }
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IPlayLinkInfo))) return E_NOINTERFACE;
        *out = static_cast<IPlayLinkInfo*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE IsDownloadLink(VARIANT_BOOL* isDownload) override { return Flag(isDownload, m_download); }
    HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override { return Text(title, Param(L"title")); }
    HRESULT STDMETHODCALLTYPE GetChannelId(long* channelId) override { return Number(channelId, m_channelId); }
    HRESULT STDMETHODCALLTYPE GetCatalogId(long* catalogId) override { return Number(catalogId, _wtol(Param(L"cat").c_str())); }
    // Only the exact text "1" counts as set; "true", "01" or a missing parameter gives
    // VARIANT_FALSE.
    HRESULT STDMETHODCALLTYPE GetChannelTypeFlag(VARIANT_BOOL* flag) override { return Flag(flag, Param(L"vip") == L"1"); }
    HRESULT STDMETHODCALLTYPE IsCollection(VARIANT_BOOL* collection) override { return Flag(collection, Param(L"hj") == L"1"); }
    HRESULT STDMETHODCALLTYPE GetParam(BSTR name, BSTR* value) override {
        // A null name has length 0 and is looked up as the empty name, so it needs no test of its
        // own.
        return Text(value, Param(std::wstring(name ? name : L"", SysStringLen(name))));
    }
    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override { return Number(kind, _wtol(Param(L"kind").c_str())); }

private:
    // A missing parameter reads like an empty one: the number getters then answer 0 and the text
    // getters succeed with an empty string.
    std::wstring Param(const std::wstring& name) const {
        auto it = m_params.find(name);
        return it == m_params.end() ? std::wstring() : it->second;
    }
    static HRESULT Flag(VARIANT_BOOL* out, bool value) {
        if (!out) return E_POINTER;
        *out = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    static HRESULT Number(long* out, long value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // The caller owns the string and frees it with SysFreeString. Empty text still allocates a
    // string, so null here means that memory ran out.
    static HRESULT Text(BSTR* out, const std::wstring& value) {
        if (!out) return E_POINTER;
        *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    bool m_download;                               // the link asks for a download
    long m_channelId = 0;                          // the number after the prefix
    std::map<std::wstring, std::wstring> m_params; // decoded parameters by name
};

class Factory : public NoTypeInfoDispatch<RefCounted<IChannelManagerFactory>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IChannelManagerFactory)))
            return E_NOINTERFACE;
        *out = static_cast<IChannelManagerFactory*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetChannelManager(IChannelManager** manager) override {
        if (!manager) return E_POINTER;
        *manager = nullptr;
        // Unlike the getters that go through HandOut, a missing object is a failure here.
        if (!TheChannelManager()) return E_FAIL;
        *manager = TheChannelManager();
        (*manager)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFavoriteList(IDispatch** store) override {
        // The cast settles which interface the object is handed out through. A null pointer stays
        // null in the cast, so an unset part reaches HandOut as null.
        return HandOut(static_cast<ILocalChannelManager*>(TheParts().favorites.p), store);
    }
    HRESULT STDMETHODCALLTYPE GetRecentList(IDispatch** records) override {
        return HandOut(static_cast<ILocalChannelManager*>(TheParts().recent.p), records);
    }
    HRESULT STDMETHODCALLTYPE GetReminderService(IDispatch** reminders) override {
        return HandOut(static_cast<IEpgReminder*>(TheParts().reminders.p), reminders);
    }
    HRESULT STDMETHODCALLTYPE GetCloudService(IDispatch** cloud) override {
        // The cloud service is reached through the record service, which therefore has to be
        // tested before the call.
        return HandOut(TheParts().records ? TheParts().records->cloudService() : nullptr, cloud);
    }
    HRESULT STDMETHODCALLTYPE GetRecordService(IDispatch** records) override {
        return HandOut(static_cast<IRecordService*>(TheParts().records.p), records);
    }
    HRESULT STDMETHODCALLTYPE ParsePlayLink(BSTR link, IPlayLinkInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (!link) return S_FALSE;
        const bool download = wcsncmp(link, kDownloadPrefix, wcslen(kDownloadPrefix)) == 0;
        if (!download && wcsncmp(link, kPlayPrefix, wcslen(kPlayPrefix)) != 0) return S_FALSE;
        const size_t prefix = wcslen(download ? kDownloadPrefix : kPlayPrefix);
        // No C++ exception may cross a COM call. If building the link throws, the caller's pointer
        // keeps the null set above.
        try {
            *info = new PlayLink(download, std::wstring(link + prefix, SysStringLen(link) - prefix));
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
};

}  // namespace

HRESULT RegisterChannelManagerFactory() {
    // The statics are filled before the factory is registered, so whoever obtains it finds its
    // parts in place. An early return leaves the parts made so far in the statics and does not
    // register the factory.
    TheChannelManager() = MakeChannelManager();
    if (!TheChannelManager()) return E_OUTOFMEMORY;
    CComPtr<Factory> factory;
    // Attach takes the pointer over without AddRef, counting on a new object to start with one
    // reference.
    factory.Attach(new (std::nothrow) Factory());
    if (!factory) return E_OUTOFMEMORY;
    FactoryParts& parts = TheParts();
    parts.favorites = NewRecordList(kRecordKindFavorite);
    parts.recent = NewRecordList(kRecordKindWatch);
    parts.localManager = InstallLocalManager();
    parts.reminders = NewReminderService();
    parts.records = NewRecordService();
    // A null local manager does not stop the registration; the channel manager's record handling
    // tests for it before using it.
    if (!parts.favorites || !parts.recent || !parts.reminders || !parts.records) return E_OUTOFMEMORY;
    // The record service's uploads and pauses take host arrays; a second registration of the
    // component is refused harmlessly.
    RegisterHostArray();
    parts.favorites->SetChannelManager(TheChannelManager());
    parts.favorites->SetTopicSubject(static_cast<IChannelManagerFactory*>(factory.p));
    parts.recent->SetChannelManager(TheChannelManager());
    TheChannelManager()->SetRecordLists(parts.recent, parts.favorites, parts.localManager);
    return RegisterStandin(kChannelManagerFactoryContract, static_cast<IChannelManagerFactory*>(factory.p));
}

int LocalListRefreshCount() { return TheChannelManager() ? TheChannelManager()->localListRefreshes() : 0; }

// These getters add no reference. The pointer is borrowed from the statics and may dangle after
// the next registration unless the caller holds a reference of its own.
CChannelManagerStandin* InstalledChannelManager() { return TheChannelManager(); }
CRecordListStandin* InstalledFavorites() { return TheParts().favorites; }
CRecordListStandin* InstalledRecentList() { return TheParts().recent; }
CLocalManagerStandin* InstalledLocalManager() { return TheParts().localManager; }
CReminderStandin* InstalledReminders() { return TheParts().reminders; }
CRecordServiceStandin* InstalledRecordService() { return TheParts().records; }

}  // namespace host_standins
