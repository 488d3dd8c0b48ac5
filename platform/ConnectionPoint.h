#pragma once
// Connection points for a component's outgoing interfaces. Each connection point is a
// small object inside the component that answers IConnectionPoint for itself and counts
// references on the component.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/CritSec.h"
#include "platform/Result.h"

namespace platform {

// Sinks of one outgoing interface; the owner's lock guards the list.
class SinkList {
public:
    HRESULT Add(IUnknown* sink, DWORD* cookie) noexcept;
    HRESULT Remove(DWORD cookie) noexcept;
    // Strong references to every sink, taken under the lock; empty on allocation failure.
    std::vector<CComPtr<IUnknown>> Snapshot() const noexcept;
    // The sink at index with a strong reference; null past the end.
    CComPtr<IUnknown> At(size_t index) const noexcept {
        return index < m_sinks.size() ? m_sinks[index].sink : CComPtr<IUnknown>();
    }
    size_t Count() const noexcept { return m_sinks.size(); }

private:
    struct Entry {
        DWORD cookie;             // handed out by Advise, never 0
        CComPtr<IUnknown> sink;   // the sink's reference for the connection
    };
    std::vector<Entry> m_sinks;   // in order of Advise
    DWORD m_nextCookie = 1;       // next cookie to hand out
};

// Calls one method on every IDispatch sink; a failing sink is logged, not propagated.
void FireDispatchToSinks(const std::vector<CComPtr<IUnknown>>& sinks, DISPID dispid, VARIANT* argsReversed,
                         UINT argCount) noexcept;

}  // namespace platform

template <class T, const IID* piid>
class IConnectionPointImpl {
public:
    // Fires dispid on every sink; args are given in call order.
    HRESULT FireEvent(DISPID dispid, VARIANT* args, UINT argCount) noexcept;
    size_t SinkCount() noexcept {
        CComCritSecLock<T> lock(*static_cast<T*>(this));
        return m_sinks.Count();
    }
    IConnectionPoint* GetConnectionPoint() noexcept { return &m_point; }
    // The sink at index, taken with a reference under the component's lock and held after it
    // (an outgoing call is never made under the lock); null past the end.
    CComPtr<IUnknown> SinkAt(size_t index) noexcept {
        CComCritSecLock<T> lock(*static_cast<T*>(this));
        return m_sinks.At(index);
    }

private:
    class Point : public IConnectionPoint {
    public:
        explicit Point(IConnectionPointImpl* owner) noexcept : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
            if (!ppv) return E_POINTER;
            *ppv = nullptr;
            if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IConnectionPoint)) return E_NOINTERFACE;
            *ppv = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return Owner()->GetUnknown()->AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return Owner()->GetUnknown()->Release(); }
        HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
            if (!iid) return E_POINTER;
            *iid = *piid;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override {
            if (!out) return E_POINTER;
            *out = nullptr;
            return Owner()->GetUnknown()->QueryInterface(IID_IConnectionPointContainer,
                                                         reinterpret_cast<void**>(out));
        }
        HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
            if (!cookie) return E_POINTER;
            *cookie = 0;
            if (!sink) return E_POINTER;
            CComPtr<IUnknown> typed;
            if (FAILED(sink->QueryInterface(*piid, reinterpret_cast<void**>(&typed))) || !typed) {
                return CONNECT_E_CANNOTCONNECT;
            }
            CComCritSecLock<T> lock(*Owner());
            return m_owner->m_sinks.Add(typed, cookie);
        }
        HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
            CComCritSecLock<T> lock(*Owner());
            return m_owner->m_sinks.Remove(cookie);
        }
        HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override {
            if (out) *out = nullptr;
            return E_NOTIMPL;
        }

    private:
        T* Owner() noexcept { return static_cast<T*>(m_owner); }
        IConnectionPointImpl* m_owner;  // the component this point belongs to
    };

    Point m_point{this};              // the IConnectionPoint clients see
    platform::SinkList m_sinks;       // advised sinks, guarded by the component's lock
};

template <class T, const IID* piid>
HRESULT IConnectionPointImpl<T, piid>::FireEvent(DISPID dispid, VARIANT* args, UINT argCount) noexcept {
    std::vector<CComPtr<IUnknown>> sinks;
    {
        CComCritSecLock<T> lock(*static_cast<T*>(this));
        sinks = m_sinks.Snapshot();
    }
    // DISPPARAMS carry the arguments last first.
    std::vector<VARIANT> reversed;
    try {
        reversed.assign(args, args + argCount);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    for (UINT i = 0; i < argCount / 2; ++i) std::swap(reversed[i], reversed[argCount - 1 - i]);
    platform::FireDispatchToSinks(sinks, dispid, reversed.data(), argCount);
    return S_OK;
}

namespace platform {
struct ConnectionPointEntry {
    const IID* piid;
    IConnectionPoint* (*get)(void* self);
};
HRESULT FindConnectionPointIn(void* self, const ConnectionPointEntry* entries, size_t count, REFIID iid,
                              IConnectionPoint** out) noexcept;
}  // namespace platform

template <class T>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        size_t n = 0;
        const platform::ConnectionPointEntry* e = T::_GetConnMap(&n);
        return platform::FindConnectionPointIn(static_cast<T*>(this), e, n, iid, out);
    }
};

#define BEGIN_CONNECTION_POINT_MAP(x)                                                      \
    using _CPMapClass = x;                                                                 \
    static const ::platform::ConnectionPointEntry* _GetConnMap(size_t* count__) noexcept { \
        static const ::platform::ConnectionPointEntry kPoints__[] = {

#define CONNECTION_POINT_ENTRY(iid)                                                        \
    {&iid, [](void* p) -> IConnectionPoint* {                                              \
         return static_cast<IConnectionPointImpl<_CPMapClass, &iid>*>(static_cast<_CPMapClass*>(p)) \
             ->GetConnectionPoint(); }},

#define END_CONNECTION_POINT_MAP()                                                         \
        };                                                                                 \
        *count__ = sizeof(kPoints__) / sizeof(kPoints__[0]);                               \
        return kPoints__;                                                                  \
    }
