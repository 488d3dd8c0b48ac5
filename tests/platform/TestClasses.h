/*
 * These are small COM servers and one event sink whose effects a test can count. CTestObject keeps
 * a name, adds numbers and fires events, which CTestSink collects in order. The other classes
 * share the same dual interface but vary how an object comes into being: one shared instance, no
 * aggregation, or a creation that fails. The static counters are changed with interlocked calls
 * from FinalConstruct and FinalRelease and are not reset here, so their values carry over between
 * tests in one process.
 */
#pragma once
// Test-only component classes over the COM layer, served by a test object map.
#include <windows.h>
#include <string>
#include <vector>

#include "TestLib.h"
#include "platform/ComBSTR.h"
#include "platform/ComObject.h"
#include "platform/ConnectionPoint.h"
#include "platform/DispEventImpl.h"
#include "platform/DispatchImpl.h"
#include "platform/ProvideClassInfo.h"

extern const CLSID CLSID_TestSingleton;
extern const CLSID CLSID_TestNoAgg;
extern const CLSID CLSID_TestFailing;

class CTestObject : public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CTestObject, &CLSID_TestObject>,
                    public IDispatchImpl<ITestDual, &IID_ITestDual, &LIBID_TestLib>,
                    public IConnectionPointContainerImpl<CTestObject>,
                    public IConnectionPointImpl<CTestObject, &DIID__ITestEvents>,
                    public IProvideClassInfo2Impl<&CLSID_TestObject, &DIID__ITestEvents, &LIBID_TestLib> {
public:
    DECLARE_CONTRACT_ID(L"@test/object;1")

    BEGIN_COM_MAP(CTestObject)
        COM_INTERFACE_ENTRY(ITestDual)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CTestObject)
        CONNECTION_POINT_ENTRY(DIID__ITestEvents)
    END_CONNECTION_POINT_MAP()

    HRESULT STDMETHODCALLTYPE Add(long a, long b, long* sum) override;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE put_Name(BSTR name) override;
    HRESULT STDMETHODCALLTYPE Ping(long value, BSTR text) override;

    static LONG s_live;  // live instances
    // Pairs with FinalRelease: two objects constructed and one released leave the counter one
    // higher than before.
    HRESULT FinalConstruct() { InterlockedIncrement(&s_live); return S_OK; }
    void FinalRelease() { InterlockedDecrement(&s_live); }

private:
    CComBSTR m_name;  // the Name property
};

class CTestSingleton : public CComObjectRootEx<CComMultiThreadModel>,
                       public CComCoClass<CTestSingleton, &CLSID_TestSingleton>,
                       public IDispatchImpl<ITestDual, &IID_ITestDual, &LIBID_TestLib> {
public:
    DECLARE_CLASSFACTORY_SINGLETON(CTestSingleton)
    DECLARE_NOT_AGGREGATABLE(CTestSingleton)
    DECLARE_CONTRACT_ID(L"@test/singleton;1")

    BEGIN_COM_MAP(CTestSingleton)
        COM_INTERFACE_ENTRY(ITestDual)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE Add(long a, long b, long* sum) override { *sum = a + b; return S_OK; }
    // Returns a newly allocated string on each call, which the caller must free with
    // SysFreeString.
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override { *name = SysAllocString(L"single"); return S_OK; }
    // Accepts the name and drops it, so get_Name goes on answering "single".
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Ping(long, BSTR) override { return S_OK; }

    static LONG s_created;  // instances ever constructed
    // There is no matching decrement, so releasing the instance does not lower the count. Two
    // requests served by one shared instance add 1, not 2.
    HRESULT FinalConstruct() { InterlockedIncrement(&s_created); return S_OK; }
};

// Serves tests of creation and registration, not of calls: its interface methods answer E_NOTIMPL.
// The contract id holds one character outside ASCII, so a lossy narrowing of the string would
// show.
class CTestNoAgg : public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CTestNoAgg, &CLSID_TestNoAgg>,
                   public IDispatchImpl<ITestDual, &IID_ITestDual, &LIBID_TestLib> {
public:
    DECLARE_NOT_AGGREGATABLE(CTestNoAgg)
    DECLARE_CONTRACT_ID(L"@test/noagg\u00e9;1")

    BEGIN_COM_MAP(CTestNoAgg)
        COM_INTERFACE_ENTRY(ITestDual)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE Add(long, long, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Ping(long, BSTR) override { return E_NOTIMPL; }
};

// A singleton whose creation fails once and must never be tried again.
class CTestFailing : public CComObjectRootEx<CComMultiThreadModel>,
                     public CComCoClass<CTestFailing, &CLSID_TestFailing>,
                     public IDispatchImpl<ITestDual, &IID_ITestDual, &LIBID_TestLib> {
public:
    DECLARE_CLASSFACTORY_SINGLETON(CTestFailing)
    DECLARE_NOT_AGGREGATABLE(CTestFailing)

    BEGIN_COM_MAP(CTestFailing)
        COM_INTERFACE_ENTRY(ITestDual)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE Add(long, long, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Ping(long, BSTR) override { return E_NOTIMPL; }

    static LONG s_attempts;  // FinalConstruct calls
    // Counts before failing, so a refused creation is still seen. If the first request raises the
    // count to 1 and a second one leaves it there, the failure was remembered rather than retried.
    HRESULT FinalConstruct() { InterlockedIncrement(&s_attempts); return E_ACCESSDENIED; }
};

// Receives _ITestEvents through IDispEventImpl.
class CTestSink : public IDispEventImpl<7, CTestSink, &DIID__ITestEvents> {
public:
    // The 7 and the DIID must equal the template arguments of the base class, and the 1 must equal
    // the event id that CTestObject::Ping fires; otherwise OnPing is not matched to the event.
    BEGIN_SINK_MAP(CTestSink)
        SINK_ENTRY_EX(7, DIID__ITestEvents, 1, &CTestSink::OnPing)
    END_SINK_MAP()

    HRESULT OnPing(long value, BSTR text);

    std::vector<std::pair<long, std::wstring>> pings;  // events received, in order
    // Covers a sink that disconnects while the source is still delivering to it. OnPing clears the
    // flag, so set it again for another round.
    bool unadviseInside = false;                        // unadvise from inside the next event
};

_ATL_OBJMAP_ENTRY* GetTestObjectMap();
