#pragma once
// Owners of what a window or component registers with the host: a message filter, a skin
// observer, a listener of a host service, a service under a contract. Each owner undoes its
// registration once, when reset or destroyed; a moved-from owner and one whose registration
// failed undo nothing. The service is looked up afresh to undo, as it was to register, so an
// owner keeps no host object alive.
#include <windows.h>
#include <unknwn.h>

#include "host/IMsgManager.h"
#include "host/ISkinManager.h"
#include "module/HostServices.h"
#include "platform/ComPtr.h"

// Traits: a Token type (what undoing needs; value-initialised means none), static
// HRESULT Add(args..., Token*) and static void Remove(const Token&).
template <class Traits>
class HostRegistration {
public:
    using Token = typename Traits::Token;

    HostRegistration() noexcept = default;
    ~HostRegistration() noexcept { Reset(); }
    HostRegistration(const HostRegistration&) = delete;
    HostRegistration& operator=(const HostRegistration&) = delete;
    HostRegistration(HostRegistration&& o) noexcept : m_token(o.m_token), m_held(o.m_held) { o.Forget(); }
    HostRegistration& operator=(HostRegistration&& o) noexcept {
        if (this != &o) {
            Reset();
            m_token = o.m_token;
            m_held = o.m_held;
            o.Forget();
        }
        return *this;
    }

    // Undoes the registration held before, then registers.
    template <class... Args>
    HRESULT Register(Args... args) noexcept {
        Reset();
        Token token{};
        const HRESULT hr = Traits::Add(args..., &token);
        if (SUCCEEDED(hr)) {
            m_token = token;
            m_held = true;
        }
        return hr;
    }
    // Undoes the registration now; later calls and the destructor do nothing.
    void Reset() noexcept {
        if (!m_held) return;
        const Token token = m_token;
        Forget();
        Traits::Remove(token);
    }
    bool IsRegistered() const noexcept { return m_held; }

private:
    void Forget() noexcept {
        m_token = Token{};
        m_held = false;
    }

    Token m_token{};
    bool m_held = false;  // Traits::Remove is owed
};

// An item added to and removed from the service under a contract by a pair of its methods.
// The contract is a constant string that outlives the owner.
template <class Service, class Item, HRESULT (STDMETHODCALLTYPE Service::*AddFn)(Item*),
          HRESULT (STDMETHODCALLTYPE Service::*RemoveFn)(Item*)>
struct HostServiceItemTraits {
    struct Token {
        const wchar_t* contract;
        Item* item;  // no reference: the service holds its own while registered
    };
    static HRESULT Add(const wchar_t* contract, Item* item, Token* token) noexcept {
        if (!contract || !item) return E_INVALIDARG;
        CComPtr<Service> service;
        HRESULT hr = GetHostService(contract, &service);
        if (FAILED(hr) || !service) return FAILED(hr) ? hr : E_NOINTERFACE;
        hr = (service.p->*AddFn)(item);
        if (SUCCEEDED(hr)) *token = Token{contract, item};
        return hr;
    }
    static void Remove(const Token& token) noexcept {
        CComPtr<Service> service;
        if (SUCCEEDED(GetHostService(token.contract, &service)) && service) (service.p->*RemoveFn)(token.item);
    }
};

// A filter of the host's messages: Register(kMsgManagerServiceName, filter).
using HostMsgFilterRegistration =
    HostRegistration<HostServiceItemTraits<IMsgManager, IMsgFilter, &IMsgManager::AddMsgFilter,
                                           &IMsgManager::RemoveMsgFilter>>;

struct SkinObserverTraits {
    using Token = DWORD;  // the skin manager's cookie, never 0
    static HRESULT Add(ISkinManagerObserver* observer, Token* cookie) noexcept;
    static void Remove(const Token& cookie) noexcept;
};
// An observer of skin changes: Register(observer).
using SkinObserverRegistration = HostRegistration<SkinObserverTraits>;

struct HostServiceTraits {
    struct Token {
        const wchar_t* contract;
        IUnknown* identity;  // no reference: compared with what the contract names at the end
    };
    static HRESULT Add(const wchar_t* contract, IUnknown* object, Token* token) noexcept;
    // A later registration under the same contract replaced ours: it stays.
    static void Remove(const Token& token) noexcept;
};
// An object offered under a contract: Register(contract, object).
using HostServiceRegistration = HostRegistration<HostServiceTraits>;
