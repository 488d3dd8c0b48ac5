/*
 * Ping on a CTestObject packs its arguments and raises event 1 through FireEvent. A connected
 * CTestSink stores what arrives in OnPing and can drop its own connection there. The object map
 * pairs each class id with its class, and GetTestObjectMap hands it out for _Module.Init.
 */
#include "TestClasses.h"

#include "platform/ComVariant.h"

const CLSID CLSID_TestSingleton = {0x5b1e0c12, 0x3f0d, 0x4c7b, {0x9e, 0x43, 0x0a, 0x9d, 0x7a, 0x1c, 0x2b, 0x11}};
const CLSID CLSID_TestNoAgg = {0x5b1e0c12, 0x3f0d, 0x4c7b, {0x9e, 0x43, 0x0a, 0x9d, 0x7a, 0x1c, 0x2b, 0x12}};
const CLSID CLSID_TestFailing = {0x5b1e0c12, 0x3f0d, 0x4c7b, {0x9e, 0x43, 0x0a, 0x9d, 0x7a, 0x1c, 0x2b, 0x13}};

LONG CTestObject::s_live = 0;
LONG CTestSingleton::s_created = 0;
LONG CTestFailing::s_attempts = 0;

HRESULT CTestObject::Add(long a, long b, long* sum) {
    if (!sum) return E_POINTER;
    *sum = a + b;
    return S_OK;
}

HRESULT CTestObject::get_Name(BSTR* name) {
    if (!name) return E_POINTER;
    return m_name.CopyTo(name);
}

HRESULT CTestObject::put_Name(BSTR name) { return m_name.Assign(name); }

HRESULT CTestObject::Ping(long value, BSTR text) {
    CComVariant args[2] = {CComVariant(value), CComVariant(static_cast<const wchar_t*>(text))};
    return FireEvent(1, args, 2);
}

HRESULT CTestSink::OnPing(long value, BSTR text) {
    // SysStringLen keeps characters after an embedded null; a null BSTR is stored as an empty
    // string.
    pings.emplace_back(value, text ? std::wstring(text, SysStringLen(text)) : std::wstring());
    if (unadviseInside) {
        // Cleared first, so one request ends one connection; the event is already stored by then.
        unadviseInside = false;
        DispEventUnadvise();
    }
    return S_OK;
}

BEGIN_OBJECT_MAP(TestObjectMap)
    OBJECT_ENTRY(CLSID_TestObject, CTestObject)
    OBJECT_ENTRY(CLSID_TestSingleton, CTestSingleton)
    OBJECT_ENTRY(CLSID_TestNoAgg, CTestNoAgg)
    OBJECT_ENTRY(CLSID_TestFailing, CTestFailing)
END_OBJECT_MAP()

_ATL_OBJMAP_ENTRY* GetTestObjectMap() { return TestObjectMap; }
