#pragma once
// The host's object-manager DLL (stand-in): service manager, observer service, component
// manager and registrar, and the host's loader for component libraries.
#include <windows.h>

#include "host/IHostObserverService.h"
#include "host/IHostServiceManager.h"
#include "host/nsIModule.h"

#ifdef UBEX_BUILD
#define UBEX_API extern "C"
#else
#define UBEX_API extern "C" __declspec(dllimport)
#endif

// One class registration the registrar received.
struct UbexRegistration {
    CLSID cid;
    char contractId[260];  // as received (ANSI); empty for a null contract id
    bool contractNull;     // the registrar received a null contract id
    char loaderStr[260];
    char type[64];
    nsIFile* location;     // borrowed; compare only
    bool fromLibrary;      // registered by a component library (not RegisterFactory)
};

// Starts the host side: service manager, observer service and registrar. Before this, and
// after UbexShutdown, the ordinal-7 export gives no service manager.
UBEX_API HRESULT UbexStartup();
// Releases every service and class registration, then unloads the component libraries.
UBEX_API void UbexShutdown();
// Loads a component library as the host does: NSGetModule, then RegisterSelf.
UBEX_API HRESULT UbexLoadComponentLibrary(const wchar_t* path);
UBEX_API nsIComponentManager* UbexGetComponentManager();  // one reference, or null
UBEX_API int UbexRegistrationCount();
UBEX_API BOOL UbexGetRegistration(int index, UbexRegistration* out);
UBEX_API HRESULT UbexGetServiceManager(IHostServiceManager** out);
