#pragma once
// The host's observer service ("observer-service;1") and the observer it calls.
// Topics are narrow strings, data wide strings.
#include <windows.h>
#include <unknwn.h>

struct IObserver : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Observe(IUnknown* subject, const char* topic, const wchar_t* data) = 0;
};
__CRT_UUID_DECL(IObserver, 0x7e21e548, 0x54e4, 0x458a, 0xa9, 0xf3, 0x18, 0xcc, 0x42, 0x79, 0x56, 0x56)

struct IHostObserverService : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddObserver(const char* topic, IObserver* observer, long flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveObserver(const char* topic, IObserver* observer) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyObservers(IUnknown* subject, const char* topic, const wchar_t* data) = 0;
};
__CRT_UUID_DECL(IHostObserverService, 0xD07F5192, 0xE3D1, 0x11D2, 0x8A, 0xCD, 0x00, 0x10, 0x5A, 0x1B, 0x88, 0x60)
