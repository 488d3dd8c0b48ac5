// The window's events as the host's script receives them: sinks connected through the
// window's connection point container and answered by name and argument type from the type
// library, so a wrong dispatch id, argument order or type fails the call.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IPlayRecordEventFilter.h"
#include "module/HostServices.h"
#include "platform/ComObject.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListHost.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// One event a sink received: the method's name in the type library and its arguments by
// their names there.
struct ReceivedEvent {
    std::wstring name;
    std::map<std::wstring, CComVariant> args;
};

// The variant type a parameter of the type library is passed as.
VARTYPE DeclaredType(ITypeInfo* info, const TYPEDESC& type) {
    if (type.vt != VT_PTR || !type.lptdesc || type.lptdesc->vt != VT_USERDEFINED) return type.vt;
    CComPtr<ITypeInfo> pointee;
    if (FAILED(info->GetRefTypeInfo(type.lptdesc->hreftype, &pointee))) return VT_EMPTY;
    TYPEATTR* attr = nullptr;
    if (FAILED(pointee->GetTypeAttr(&attr))) return VT_EMPTY;
    const VARTYPE vt = IsEqualGUID(attr->guid, IID_IDispatch) || attr->typekind == TKIND_DISPATCH ? VT_DISPATCH
                                                                                                   : VT_UNKNOWN;
    pointee->ReleaseTypeAttr(attr);
    return vt;
}

// A script's sink: every call is checked against the outgoing interface's description.
class TypedSink : public IDispatch {
public:
    explicit TypedSink(ITypeInfo* events) : m_events(events) {}
    virtual ~TypedSink() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IPLayListHostEvents) *out = this;
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT* argError) override {
        const HRESULT checked = Check(id, iid, flags, params, argError);
        if (FAILED(checked)) {
            errors.push_back(checked);
            return checked;
        }
        if (onEvent) onEvent();
        return answer;
    }

    std::vector<ReceivedEvent> received;
    std::vector<HRESULT> errors;        // calls the description refused
    HRESULT answer = S_OK;              // what the sink answers a well-formed call
    std::function<void()> onEvent;      // runs after a well-formed call was recorded

private:
    HRESULT Check(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, UINT* argError) {
        if (!IsEqualIID(iid, IID_NULL) || flags != DISPATCH_METHOD || !params) return E_INVALIDARG;
        if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
        TYPEATTR* attr = nullptr;
        if (FAILED(m_events->GetTypeAttr(&attr))) return E_FAIL;
        const UINT functions = attr->cFuncs;
        m_events->ReleaseTypeAttr(attr);
        for (UINT f = 0; f < functions; ++f) {
            FUNCDESC* desc = nullptr;
            if (FAILED(m_events->GetFuncDesc(f, &desc))) continue;
            if (desc->memid != id) {
                m_events->ReleaseFuncDesc(desc);
                continue;
            }
            HRESULT hr = S_OK;
            ReceivedEvent event;
            BSTR names[8] = {};
            UINT named = 0;
            m_events->GetNames(id, names, 8, &named);
            if (named) event.name = names[0];
            if (params->cArgs != static_cast<UINT>(desc->cParams)) hr = DISP_E_BADPARAMCOUNT;
            for (UINT p = 0; SUCCEEDED(hr) && p < params->cArgs; ++p) {
                // The last parameter comes first.
                const VARIANT& arg = params->rgvarg[params->cArgs - 1 - p];
                if (arg.vt != DeclaredType(m_events, desc->lprgelemdescParam[p].tdesc)) {
                    if (argError) *argError = params->cArgs - 1 - p;
                    hr = DISP_E_TYPEMISMATCH;
                    break;
                }
                event.args[p + 1 < named ? names[p + 1] : L"?"] = CComVariant(arg);
            }
            for (BSTR& n : names) SysFreeString(n);
            m_events->ReleaseFuncDesc(desc);
            if (SUCCEEDED(hr)) received.push_back(event);
            return hr;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    LONG m_refs = 1;
    CComPtr<ITypeInfo> m_events;
};

// A window whose test sees when its object is deleted.
class WatchedWindow : public CPlayListWnd {
public:
    ~WatchedWindow() override {
        if (deleted) *deleted = true;
    }
    bool* deleted = nullptr;
};

class PlayListHostEvents : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        if (HasFatalFailure()) return;
        CComObjectCached<CPlayListHost>* object = nullptr;
        ASSERT_EQ(S_OK, CComObjectCached<CPlayListHost>::CreateInstance(&object));
        object->QueryInterface(__uuidof(IPlayRecordEventFilter), reinterpret_cast<void**>(&m_filter));
        m_host = object;
        RecreateWindow();  // made after the host: it links itself
        ASSERT_EQ(m_wnd.get(), m_host->GetWindow());
        ASSERT_TRUE(LoadEventsType(m_wnd.get()));
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        m_now = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    }
    void TearDown() override {
        m_sinks.clear();
        m_wnd.reset();
        UnregisterHostService(kPlayListHostContract);
        m_host = nullptr;
        m_filter.Release();
        m_events.Release();
        PlayListFixture::TearDown();
    }

    // The window's default source interface, as a script finds it from the coclass.
    bool LoadEventsType(CPlayListWnd* wnd) {
        CComQIPtr<IProvideClassInfo2> info(static_cast<IRecentPlayList*>(wnd));
        if (!info) return false;
        GUID source = GUID_NULL;
        EXPECT_EQ(S_OK, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
        CComPtr<ITypeInfo> coclass;
        if (FAILED(info->GetClassInfo(&coclass))) return false;
        TYPEATTR* attr = nullptr;
        if (FAILED(coclass->GetTypeAttr(&attr))) return false;
        const UINT impls = attr->cImplTypes;
        coclass->ReleaseTypeAttr(attr);
        for (UINT i = 0; i < impls; ++i) {
            INT flags = 0;
            coclass->GetImplTypeFlags(i, &flags);
            if ((flags & (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT)) != (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT))
                continue;
            HREFTYPE ref = 0;
            if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, &m_events)))
                return false;
            TYPEATTR* events = nullptr;
            if (FAILED(m_events->GetTypeAttr(&events))) return false;
            EXPECT_TRUE(IsEqualGUID(source, events->guid)) << "the default source the class info names";
            m_events->ReleaseTypeAttr(events);
            return true;
        }
        return false;
    }

    // A new sink connected to wnd's events.
    TypedSink* Connect(CPlayListWnd* wnd) {
        CComQIPtr<IConnectionPointContainer> container(static_cast<IRecentPlayList*>(wnd));
        CComPtr<IConnectionPoint> point;
        if (!container || FAILED(container->FindConnectionPoint(DIID__IPLayListHostEvents, &point))) return nullptr;
        CComPtr<TypedSink> sink;
        sink.Attach(new TypedSink(m_events));
        DWORD cookie = 0;
        if (FAILED(point->Advise(static_cast<IDispatch*>(sink.p), &cookie)) || !cookie) return nullptr;
        m_sinks.push_back(sink);
        return sink;
    }

    CComPtr<CChannelNodeStandin> Programme(long id, const wchar_t* name) {
        ChannelNodeValues v;
        v.id = id;
        v.name = name;
        v.isCollection = true;
        v.time = static_cast<LONGLONG>(m_now);
        return NewChannelNode(v);
    }
    CComPtr<CLocalFileNodeStandin> LocalFile(long id, const wchar_t* name) {
        LocalFileValues v;
        v.id = id;
        v.name = name;
        v.time = static_cast<LONGLONG>(m_now);
        return NewLocalFileNode(v);
    }
    static long Long(const ReceivedEvent& e, const wchar_t* name) {
        auto it = e.args.find(name);
        return it == e.args.end() || it->second.vt != VT_I4 ? -99 : it->second.lVal;
    }
    static IUnknown* Object(const ReceivedEvent& e, const wchar_t* name) {
        auto it = e.args.find(name);
        if (it == e.args.end() || it->second.vt != VT_DISPATCH || !it->second.pdispVal) return nullptr;
        CComPtr<IUnknown> identity;
        it->second.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        return identity.p;  // the node's identity; the test holds the node
    }
    static IUnknown* Identity(IUnknown* node) {
        CComPtr<IUnknown> identity;
        node->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        return identity.p;
    }

    CComPtr<IPlayRecordEventFilter> m_filter;
    CPlayListHost* m_host = nullptr;  // held through m_filter
    CComPtr<ITypeInfo> m_events;
    std::vector<CComPtr<TypedSink>> m_sinks;
    ULONGLONG m_now = 0;
};

// Records the host adds reach the script only for the rows a list takes: local files and
// favourites shown in the favourites list.
TEST_F(PlayListHostEvents, AnAddedRecordIsToldWithItsListTypeAndNode) {
    struct Case {
        long listType;
        long recordKind;
        bool local;
        long toldListType;  // -1: nothing is told
    };
    const Case cases[] = {
        {LISTTYPE_RECENT, kRecordKindLocal, true, LISTTYPE_RECENT},
        {LISTTYPE_FAVORITES, kRecordKindFavorite, false, kRecordKindFavorite},
        {LISTTYPE_RECENT, kRecordKindWatch, false, -1},
        {LISTTYPE_RECENT, kRecordKindFavorite, false, -1},
        {LISTTYPE_LIVETV, kRecordKindLocal, true, -1},
    };
    long id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.listType << " record kind " << c.recordKind);
        m_wnd->GroupClock().SetNow(m_now);
        m_wnd->FilterList(c.listType, true);
        TypedSink* sink = Connect(m_wnd.get());
        ASSERT_TRUE(sink);
        CComPtr<IUnknown> node;
        if (c.local) node = LocalFile(++id, L"file");
        else node = Programme(++id, L"programme");
        EXPECT_EQ(S_OK, m_filter->OnRecordAdded(c.recordKind, node));
        EXPECT_TRUE(sink->errors.empty());
        if (c.toldListType < 0) {
            EXPECT_TRUE(sink->received.empty());
        } else {
            ASSERT_EQ(1u, sink->received.size());
            const ReceivedEvent& e = sink->received[0];
            EXPECT_EQ(L"OnAddRecord", e.name);
            EXPECT_EQ(c.toldListType, Long(e, L"aListType"));
            EXPECT_EQ(Identity(node), Object(e, L"pDisp"));
        }
        RecreateWindow();
    }
}

// Removed records are told after their rows went, for the local files and favourites lists.
TEST_F(PlayListHostEvents, ARemovedRecordIsToldWithItsListTypeAndId) {
    struct Case {
        long listType;
        long recordKind;
        bool told;
    };
    const Case cases[] = {
        {LISTTYPE_FAVORITES, kRecordKindFavorite, true},
        {LISTTYPE_LOCALFILES, kRecordKindLocal, true},
        {LISTTYPE_RECENT, kRecordKindWatch, false},
        {LISTTYPE_LIVETV, kRecordKindWatch, false},
        {LISTTYPE_LOCALFILES, kRecordKindFavorite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.listType << " record kind " << c.recordKind);
        m_wnd->FilterList(c.listType, true);
        Model().DeleteAllItems();
        CComPtr<CChannelNodeStandin> removed = Programme(57, L"removed");
        HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        ASSERT_TRUE(m_wnd->InsertChannelRow(&Ctrl(), removed, group, RPTI_LAST, 0));
        TypedSink* sink = Connect(m_wnd.get());
        ASSERT_TRUE(sink);
        bool rowsGone = false;
        sink->onEvent = [&] { rowsGone = m_wnd->FindRowById(57, false) == nullptr; };
        EXPECT_EQ(S_OK, m_filter->OnRecordRemoved(c.recordKind, 57, removed, 0));
        EXPECT_TRUE(sink->errors.empty());
        if (!c.told) {
            EXPECT_TRUE(sink->received.empty());
        } else {
            ASSERT_EQ(1u, sink->received.size());
            const ReceivedEvent& e = sink->received[0];
            EXPECT_EQ(L"OnRemoveRecord", e.name);
            EXPECT_EQ(c.listType, Long(e, L"aListType"));
            EXPECT_EQ(57, Long(e, L"aChannelId"));
            if (c.recordKind == kRecordKindFavorite) {
                EXPECT_TRUE(rowsGone) << "told after the rows went";
            }
        }
        RecreateWindow();
    }
}

// Every sink is called whatever the others answer; the fire answers what the last one did.
TEST_F(PlayListHostEvents, EverySinkIsCalledAndTheLastAnswerIsTheFiresAnswer) {
    struct Case {
        HRESULT first, second;
    };
    const Case cases[] = {{E_FAIL, S_OK}, {S_OK, E_FAIL}, {DISP_E_EXCEPTION, S_FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        RecreateWindow();
        TypedSink* first = Connect(m_wnd.get());
        TypedSink* second = Connect(m_wnd.get());
        ASSERT_TRUE(first && second);
        first->answer = c.first;
        second->answer = c.second;
        EXPECT_EQ(c.second, m_wnd->Fire_OnRemoveRecord(LISTTYPE_FAVORITES, 9));
        EXPECT_EQ(1u, first->received.size());
        EXPECT_EQ(1u, second->received.size());
    }
    RecreateWindow();
    EXPECT_EQ(S_OK, m_wnd->Fire_OnRemoveRecord(LISTTYPE_FAVORITES, 9)) << "no sink";
}

// The script lets go of the window inside the event: the object stays in place until the
// event is over, the other sinks are still called, and then the window goes with its rows.
TEST_F(PlayListHostEvents, ASinkThatLetsGoOfTheWindowInTheEvent) {
    struct Case {
        bool add;  // OnAddRecord, else OnRemoveRecord
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.add ? "added" : "removed");
        bool deleted = false;
        CComObject<WatchedWindow>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<WatchedWindow>::CreateInstance(&object));
        object->AddRef();
        object->deleted = &deleted;
        m_wnd.reset(object);
        RECT client{};
        GetClientRect(m_frame.hwnd(), &client);
        ASSERT_TRUE(m_wnd->CreatePanel(m_frame.hwnd(), client));
        ASSERT_EQ(m_wnd.get(), m_host->GetWindow());
        const HWND panel = m_wnd->m_hWnd;
        m_wnd->GroupClock().SetNow(m_now);
        m_wnd->FilterList(c.add ? LISTTYPE_RECENT : LISTTYPE_FAVORITES, true);
        CComPtr<CChannelNodeStandin> removed = Programme(58, L"removed");
        if (!c.add) {
            Model().DeleteAllItems();
            HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
            ASSERT_TRUE(m_wnd->InsertChannelRow(&Ctrl(), removed, group, RPTI_LAST, 0));
        }
        TypedSink* releasing = Connect(m_wnd.get());
        TypedSink* after = Connect(m_wnd.get());
        ASSERT_TRUE(releasing && after);
        bool deletedInEvent = true;
        releasing->onEvent = [&] {
            m_wnd.reset();
            deletedInEvent = deleted;
        };
        CComPtr<CLocalFileNodeStandin> file = LocalFile(59, L"file");
        if (c.add) EXPECT_EQ(S_OK, m_filter->OnRecordAdded(kRecordKindLocal, file));
        else EXPECT_EQ(S_OK, m_filter->OnRecordRemoved(kRecordKindFavorite, 58, removed, 0));
        EXPECT_EQ(1u, releasing->received.size());
        EXPECT_FALSE(deletedInEvent) << "the object stays while the event is out";
        EXPECT_EQ(1u, after->received.size()) << "the next sink is still called";
        EXPECT_TRUE(deleted) << "the object goes once the event is over";
        EXPECT_FALSE(IsWindow(panel));
        EXPECT_EQ(nullptr, m_host->GetWindow());
        releasing->received.clear();  // the events' arguments held the file
        after->received.clear();
        EXPECT_EQ(0u, RefCount(file)) << "the file's row went with the window";
        EXPECT_EQ(0u, RefCount(removed));
        m_sinks.clear();
        RecreateWindow();
    }
}

}  // namespace
}  // namespace playlist_tests
