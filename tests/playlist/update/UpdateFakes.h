#pragma once
// Small host objects for the update cycle's tests: nodes whose every value the test sets and
// whose life it can watch, lists of them, and a channel manager that records what it is asked
// and answers from what the test put in it (the test then delivers the host's answer itself,
// late, twice or not at all).
#include <windows.h>
#include <oaidl.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/ICatalogInfo.h"
#include "host/IChannelInfo.h"
#include "host/IChannelManager.h"
#include "host/IChannelManagerFactory.h"
#include "host/ILocalFileInfo.h"
#include "host/ILocalFileList.h"
#include "platform/ComPtr.h"

namespace update_test {

// What outlives a fake object: whether it went, and whether it was used after that.
struct LifeRecord {
    bool destroyed = false;
    bool usedAfterDestroyed = false;
};

// Reference counting and the IDispatch members no caller of these objects uses. With
// keepWhenDestroyed the last Release marks the object destroyed and keeps its memory, so that
// a use after it is seen instead of a crash; the test frees it through Reap.
template <class Base>
class FakeObject : public Base {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || Answers(iid)) {
            *out = static_cast<Base*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        if (m_life->destroyed) m_life->usedAfterDestroyed = true;
        return static_cast<ULONG>(InterlockedIncrement(&m_refs));
    }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) {
            m_life->destroyed = true;
            if (!keepWhenDestroyed) delete this;
        } else if (refs < 0) {
            m_life->usedAfterDestroyed = true;
        }
        return static_cast<ULONG>(refs < 0 ? 0 : refs);
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    LONG Refs() const { return m_refs; }
    bool keepWhenDestroyed = false;
    const std::shared_ptr<LifeRecord>& Life() const { return m_life; }

protected:
    virtual bool Answers(REFIID iid) const = 0;
    virtual ~FakeObject() = default;

private:
    template <class T>
    friend void Reap(T* object);
    LONG m_refs = 0;
    std::shared_ptr<LifeRecord> m_life = std::make_shared<LifeRecord>();
};

template <class T>
void Reap(T* object) {
    if (object && object->Life()->destroyed) delete object;
}

class FakeChannel : public FakeObject<IChannelInfo> {
public:
    long kind = NODE_CHANNEL;
    long id = 0;
    std::wstring name;
    long subId = 0;
    long subList = 0;
    long episodeId = 0;
    bool isCollection = false;  // slot 24: a programme with episodes
    bool subIdFlag = false;     // slot 78
    long singleEpisodeCalls = 0;  // slot 39 calls
    long programType = 0;         // slot 18: 2 and 98 stand alone
    long catalogId = 0, collectionId = 0, flagA = 0, flagB = 0, disabled = 0, reserved = 0;

    STDMETHODIMP GetKind(long* value) override { return Put(value, kind); }
    STDMETHODIMP GetId(long* value) override { return Put(value, id); }
    STDMETHODIMP GetName(BSTR* value) override {
        if (!value) return E_POINTER;
        *value = SysAllocString(name.c_str());
        return S_OK;
    }
    STDMETHODIMP GetIsCollection(VARIANT_BOOL* value) override { return PutBool(value, isCollection); }
    STDMETHODIMP GetSubIdFlag(VARIANT_BOOL* value) override { return PutBool(value, subIdFlag); }
    STDMETHODIMP GetSubId(long* value) override { return Put(value, subId); }
    STDMETHODIMP GetSubListId(long* value) override { return Put(value, subList); }
    STDMETHODIMP GetEpisodeId(long* value) override { return Put(value, episodeId); }
    STDMETHODIMP GetProgramType(long* value) override { return Put(value, programType); }
    STDMETHODIMP GetCatalogId(long* value) override { return Put(value, catalogId); }
    STDMETHODIMP GetCollectionId(long* value) override { return Put(value, collectionId); }
    STDMETHODIMP GetDownloadFlagA(long* value) override { return Put(value, flagA); }
    STDMETHODIMP GetDownloadFlagB(long* value) override { return Put(value, flagB); }
    STDMETHODIMP GetDownloadDisabled(long* value) override { return Put(value, disabled); }
    STDMETHODIMP GetDownloadReserved(long* value) override { return Put(value, reserved); }
    STDMETHODIMP PutSingleEpisode(long) override {
        ++singleEpisodeCalls;
        return S_OK;
    }

protected:
    bool Answers(REFIID iid) const override { return iid == __uuidof(IPlayListNode) || iid == __uuidof(IChannelInfo); }

private:
    static HRESULT Put(long* out, long value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    static HRESULT PutBool(VARIANT_BOOL* out, bool value) {
        if (!out) return E_POINTER;
        *out = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

// A list of nodes with an owner: a programme's episodes, a catalogue's children, a local
// folder's files (FindByLocation over the files' locations).
class FakeList : public FakeObject<ILocalFileList> {
public:
    std::vector<CComPtr<IDispatch>> items;
    CComPtr<IDispatch> owner;
    long extraCount = 0;  // added to the count it reports: a list that says it holds more

    void Add(IUnknown* node) {
        CComQIPtr<IDispatch> d(node);
        items.push_back(d);
    }
    STDMETHODIMP GetItem(long index, IDispatch** node) override;
    STDMETHODIMP GetCount(long* count) override;
    STDMETHODIMP FindNode(long kind, long id, IDispatch** node) override;
    STDMETHODIMP GetOwner(IDispatch** node) override;
    STDMETHODIMP FindByLocation(BSTR location, IDispatch** node) override;

protected:
    bool Answers(REFIID iid) const override {
        return iid == __uuidof(INodeCollection) || iid == __uuidof(ILocalFileList);
    }
};

class FakeCatalog : public FakeObject<ICatalogInfo> {
public:
    long id = 0;
    long value = 0;  // the catalogue value, the id unless set
    std::wstring name;
    CComPtr<FakeList> children;

    STDMETHODIMP GetKind(long* value) override;
    STDMETHODIMP GetId(long* value) override;
    STDMETHODIMP GetName(BSTR* value) override;
    STDMETHODIMP GetCatalogValue(long* value) override;
    STDMETHODIMP GetChildren(IDispatch** value) override;

protected:
    bool Answers(REFIID iid) const override { return iid == __uuidof(IPlayListNode) || iid == __uuidof(ICatalogInfo); }
};

class FakeLocalFile : public FakeObject<ILocalFileInfo> {
public:
    long id = 0;
    long parentId = 0;
    std::wstring name;
    std::wstring path;  // also its location
    bool folder = false;
    bool loaded = true;
    CComPtr<FakeList> children;  // folders only; null: none

    STDMETHODIMP GetKind(long* value) override;
    STDMETHODIMP GetId(long* value) override;
    STDMETHODIMP GetName(BSTR* value) override;
    STDMETHODIMP GetPath(BSTR* value) override;
    STDMETHODIMP GetParentId(long* value) override;
    STDMETHODIMP GetChildren(IDispatch** value) override;
    STDMETHODIMP GetLocation(BSTR* value) override { return GetPath(value); }
    STDMETHODIMP GetIsFolder(VARIANT_BOOL* value) override;
    STDMETHODIMP GetIsLoaded(VARIANT_BOOL* value) override;

protected:
    bool Answers(REFIID iid) const override { return iid == __uuidof(IPlayListNode) || iid == __uuidof(ILocalFileInfo); }
};

// A channel manager that answers nothing by itself: requests are recorded, caches and expiry
// are what the test set.
class FakeChannelManager : public FakeObject<IChannelManager> {
public:
    struct ListRequest {
        long subList, id;
    };
    std::vector<ListRequest> listRequests;  // RequestList calls in order
    int recommendRequests = 0;
    int localRefreshes = 0;
    int refreshes = 0;
    std::map<std::pair<long, long>, CComPtr<IDispatch>> cache;  // (sub-list, id) -> episode list
    std::map<std::pair<long, long>, bool> fresh;                // (sub-list, id) -> not expired
    long nextRequest = 100;

    STDMETHODIMP IsListExpired(long list, long subList, long id, VARIANT_BOOL* expired) override;
    STDMETHODIMP GetList(long list, long subList, long id, IDispatch** collection) override;
    STDMETHODIMP RequestList(long subList, long id, long reserved, long* requestId) override;
    STDMETHODIMP RequestRecommended(long* requestId) override;
    STDMETHODIMP RefreshLocalFolder(IDispatch* node) override;
    STDMETHODIMP RefreshLists() override;
    STDMETHODIMP RemoveRecord(VARIANT node, VARIANT kind, long notify) override;
    std::vector<long> removedRecords;  // ids of the nodes RemoveRecord was given

protected:
    bool Answers(REFIID iid) const override { return iid == __uuidof(IChannelManager); }
};

// The factory the window asks for its channel manager.
class FakeFactory : public FakeObject<IChannelManagerFactory> {
public:
    CComPtr<FakeChannelManager> manager;
    STDMETHODIMP GetChannelManager(IChannelManager** out) override {
        if (!out) return E_POINTER;
        *out = manager;
        if (!manager) return E_FAIL;
        manager->AddRef();
        return S_OK;
    }

protected:
    bool Answers(REFIID iid) const override { return iid == __uuidof(IChannelManagerFactory); }
};

// New fakes with one reference held by the returned pointer.
CComPtr<FakeChannel> MakeChannel(long id, const wchar_t* name, long kind = NODE_CHANNEL);
CComPtr<FakeList> MakeList(IUnknown* owner, const std::vector<IUnknown*>& nodes);
CComPtr<FakeCatalog> MakeCatalog(long id, const wchar_t* name, FakeList* children);
CComPtr<FakeLocalFile> MakeLocalFile(long id, const wchar_t* name, const wchar_t* path, FakeList* children);

}  // namespace update_test
