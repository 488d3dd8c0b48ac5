/*
 * Adds and removes skin observers and contract services on behalf of the HostRegistration owners.
 * Each Add fills its token only on success, and Remove fetches the service again and quietly does
 * nothing when the host gives none.
 */
#include "module/HostRegistrations.h"

namespace {

// COM gives an object one IUnknown pointer for its whole life, whichever interface is asked, so
// these pointers can be compared.
CComPtr<IUnknown> IdentityOf(IUnknown* object) noexcept {
    CComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    return identity;
}

}  // namespace

HRESULT SkinObserverTraits::Add(ISkinManagerObserver* observer, Token* cookie) noexcept {
    if (!observer) return E_INVALIDARG;
    CComPtr<ISkinManager> skins;
    HRESULT hr = GetHostService(kSkinManagerContract, &skins);
    if (FAILED(hr) || !skins) return FAILED(hr) ? hr : E_NOINTERFACE;
    DWORD added = 0;
    hr = skins->AddObserver(observer, &added);
    if (SUCCEEDED(hr)) *cookie = added;
    return hr;
}

void SkinObserverTraits::Remove(const Token& cookie) noexcept {
    if (!cookie) return;
    CComPtr<ISkinManager> skins;
    if (SUCCEEDED(GetHostService(kSkinManagerContract, &skins)) && skins) skins->RemoveObserver(cookie);
}

HRESULT HostServiceTraits::Add(const wchar_t* contract, IUnknown* object, Token* token) noexcept {
    if (!contract || !object) return E_INVALIDARG;
    const HRESULT hr = RegisterHostService(contract, object);
    if (SUCCEEDED(hr)) *token = Token{contract, IdentityOf(object).p};
    return hr;
}

void HostServiceTraits::Remove(const Token& token) noexcept {
    CComPtr<IHostServiceManager> services;
    services.Attach(GetServiceManager());
    CComPtr<IUnknown> registered;
    if (services) services->GetRegisteredObject(token.contract, 0, &registered);
    // Unregistering by contract alone would drop a successor's registration, hence the identity
    // test first.
    if (registered && IdentityOf(registered).p == token.identity) UnregisterHostService(token.contract);
}
