// The record service answers folder listings later through the cloud topics, keeps the cloud
// tree the cloud service shows, and changes task states as deletions, uploads and pauses ask.
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IChannelManagerFactory.h"
#include "host/ICloudService.h"
#include "host/ICloudTaskInfo.h"
#include "host/IHostObserverService.h"
#include "standins/common/RefCounted.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/ubex/Ubex.h"
#include "tests/support/TestSupport.h"

using namespace host_standins;

namespace {

// Drives the record service and the cloud service that shows its tree, with one log object
// registered for four topics on the observer service. The tests ask the record service for
// something, run the message pump where the answer comes later, then compare the logged lines or
// the state of a task node. SetUp has to start the runtime and register the factory before it
// looks up the observer service and takes the record service pointer. TearDown lets go of the
// service manager before the runtime shuts down.
const char* const kTopics[] = {"CloudVod-BeginUpdate", "CloudVod-EndUpdate-Succeed", "CloudVod-EndUpdate-Failed",
                               "cloudvod_upload"};

// Writes each notification as one line, "topic data id", so content and order can be compared as a
// plain list. A subject that is null or no cloud task gives id 0, so the root's listing logs
// "-9999 0" while that of folder 5 logs "5 5" at its end.
class TopicLog : public RefCounted<IObserver> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The out pointer is already null here, so a caller that ignores the error does not read a
        // stale one.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IObserver))) return E_NOINTERFACE;
        *out = static_cast<IObserver*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE Observe(IUnknown* subject, const char* topic, const wchar_t* data) override {
        CComQIPtr<ICloudTaskInfo> task(subject);
        long id = 0;
        if (task) task->GetId(&id);
        // The topic is widened one char at a time, which is right for ASCII names only. Null data
        // becomes an empty text and leaves two spaces in a row.
        lines.push_back(std::wstring(topic, topic + strlen(topic)) + L" " + (data ? data : L"") + L" " + std::to_wstring(id));
        return S_OK;
    }
    std::vector<std::wstring> lines;
};

// The name follows from the id, so id 5 is called "t5". Searches in the tree go by pathId, not by
// this name.
CComPtr<CCloudTaskNodeStandin> Task(long id, const wchar_t* pathId, bool folder, long status = kCloudStatusDone) {
    CloudTaskValues v;
    v.id = id;
    v.name = L"t" + std::to_wstring(id);
    v.pathId = pathId;
    v.folder = folder;
    v.status = status;
    return NewCloudTaskNode(v);
}

// The cast goes through ICloudTaskInfo, so the IDispatch handed on is that interface's, and the
// result holds a reference of its own.
CComPtr<IDispatch> AsNode(CCloudTaskNodeStandin* task) { return CComPtr<IDispatch>(static_cast<ICloudTaskInfo*>(task)); }

class CloudStandins : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, UbexStartup());
        ASSERT_EQ(S_OK, RegisterChannelManagerFactory());
        ASSERT_EQ(S_OK, UbexGetServiceManager(&m_services));
        BSTR name = SysAllocString(HOST_CONTRACT(L"observer-service;1"));
        CComPtr<IUnknown> object;
        m_services->GetService(name, &object);
        SysFreeString(name);
        CComQIPtr<IHostObserverService> observers(object);
        ASSERT_TRUE(observers);
        // Attach adds no reference. The log outlives TearDown and goes with the fixture.
        m_log.Attach(new TopicLog());
        for (const char* topic : kTopics) observers->AddObserver(topic, static_cast<IObserver*>(m_log.p), 0);
        // A plain pointer: the fixture holds no reference to the service and must not release it.
        m_records = InstalledRecordService();
    }
    void TearDown() override {
        // Left to the member's destructor, this release would come after UbexShutdown.
        m_services.Release();
        UbexShutdown();
    }
    // A timeout here fails the test but leaves only this helper, so the lines after a call to
    // Settle still run.
    void Settle() { ASSERT_TRUE(testing_support::PumpUntil([this] { return m_records->eventsInFlight() == 0; })); }
    // The folder id travels as decimal text, so the root goes out as "-9999". Both strings live
    // only for the length of the call.
    HRESULT List(long folderId) {
        BSTR path = SysAllocString(L"/x"), id = SysAllocString(std::to_wstring(folderId).c_str());
        const HRESULT hr = m_records->ListFolder(path, id);
        SysFreeString(path);
        SysFreeString(id);
        return hr;
    }
    // Gives null when the array cannot be created, so callers check the result before they use it.
    CComPtr<IHostArray> NewArray(const std::vector<std::wstring>& texts) {
        BSTR contract = SysAllocString(kHostArrayContract);
        CComPtr<IUnknown> object;
        m_services->CreateInstance(contract, &object);
        SysFreeString(contract);
        CComQIPtr<IHostArray> array(object);
        for (const std::wstring& text : texts) {
            VARIANT v;
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(text.c_str());
            if (array) array->Append(v);
            // Frees the text whether or not there was an array to append it to.
            VariantClear(&v);
        }
        return CComPtr<IHostArray>(array.p);
    }

    CComPtr<IHostServiceManager> m_services;
    CComPtr<TopicLog> m_log;
    CRecordServiceStandin* m_records = nullptr;
};

}  // namespace

TEST_F(CloudStandins, ListingsArriveLaterThroughTheTopicsAndFillTheTree) {
    CComPtr<CCloudTaskNodeStandin> folder = Task(5, L"p5", true);
    m_records->SetListing(kCloudRootId, nullptr, {AsNode(folder), AsNode(Task(6, L"p6", false))});
    // The folder node given here comes back as the subject of the topic that ends its listing. The
    // root has none, hence the 0 in its line.
    m_records->SetListing(5, folder, {AsNode(Task(7, L"p7", false, kCloudStatusUploading))});

    ASSERT_EQ(S_OK, List(kCloudRootId));
    ASSERT_EQ(S_OK, List(5));
    // S_OK says only that the request was taken. The failure itself arrives as a topic.
    ASSERT_EQ(S_OK, List(8));  // no listing for this folder: it fails
    EXPECT_TRUE(m_log->lines.empty()) << "a topic inside the asking call";
    Settle();
    // Requests are answered in the order they were made, and each one ends before the next begins.
    EXPECT_EQ((std::vector<std::wstring>{L"CloudVod-BeginUpdate -9999 0", L"CloudVod-EndUpdate-Succeed -9999 0",
                                         L"CloudVod-BeginUpdate 5 0", L"CloudVod-EndUpdate-Succeed 5 5",
                                         L"CloudVod-BeginUpdate 8 0", L"CloudVod-EndUpdate-Failed 8 0"}),
              m_log->lines);

    // The factory's cloud service shows the tree, and finds a task down it by its id text.
    CComPtr<IChannelManagerFactory> factory;
    {
        BSTR name = SysAllocString(kChannelManagerFactoryContract);
        CComPtr<IUnknown> object;
        m_services->GetService(name, &object);
        SysFreeString(name);
        CComQIPtr<IChannelManagerFactory> f(object);
        factory = f.p;
    }
    ASSERT_TRUE(factory);
    CComPtr<IDispatch> object;
    ASSERT_EQ(S_OK, factory->GetCloudService(&object));
    CComQIPtr<ICloudService> cloud(object);
    ASSERT_TRUE(cloud);
    long count = 0;
    cloud->GetCount(&count);
    // Only the top entries 5 and 6 count. Task 7 sits under folder 5.
    EXPECT_EQ(2, count);
    BSTR p7 = SysAllocString(L"p7");
    CComPtr<IDispatch> found;
    // Depth -1 searches the whole tree, which is needed because p7 is one level down.
    EXPECT_EQ(S_OK, cloud->FindNode(p7, -1, &found));

    // A status set, an upload resumed and paused through host arrays, a deletion.
    m_records->SetUploadStatus(p7, kCloudStatusUploadFailed);
    // The node found above is kept through all the changes, so they must reach that very node and
    // not a replacement.
    long status = 0;
    CComQIPtr<ICloudTaskInfo>(found)->GetStatus(&status);
    EXPECT_EQ(kCloudStatusUploadFailed, status);
    CComPtr<IHostArray> ids = NewArray({L"p7"}), files = NewArray({L"C:\\f.mp4"});
    ASSERT_TRUE(ids);
    m_records->ResumeUploads(ids, files);
    CComQIPtr<ICloudTaskInfo>(found)->GetStatus(&status);
    EXPECT_EQ(kCloudStatusUploading, status);
    m_records->PauseUploads(ids);
    CComQIPtr<ICloudTaskInfo>(found)->GetStatus(&status);
    EXPECT_EQ(kCloudStatusPaused, status);
    BSTR empty = SysAllocString(L"");
    EXPECT_EQ(S_OK, m_records->DeleteCloudItem(p7, empty, empty, VARIANT_FALSE));
    // A second deletion finds nothing under the id and answers S_FALSE, which is not an error
    // code.
    EXPECT_EQ(S_FALSE, m_records->DeleteCloudItem(p7, empty, empty, VARIANT_FALSE));
    SysFreeString(empty);
    // CComPtr expects to be empty when its address is taken, so the node is let go before the next
    // search.
    found.Release();
    EXPECT_EQ(S_FALSE, cloud->FindNode(p7, -1, &found));
    SysFreeString(p7);
    // The three listings and the status set take places 0 to 3 of the recorded calls, so another
    // recorded call above would shift this index.
    EXPECT_EQ(L"Resume p7 | C:\\f.mp4", m_records->calls()[4]);
}

TEST_F(CloudStandins, UploadStatusTextsAreJsonWithTheirPath) {
    m_records->SendUploadStatus(L"a\"b", 1, 40);
    // No Settle is needed: this topic is sent inside the call, unlike those of the listings.
    ASSERT_EQ(1u, m_log->lines.size());
    // The quote in the path a"b has to be escaped, or the text would no longer be JSON.
    EXPECT_EQ(L"cloudvod_upload {\"result\":[{\"taskStatus\":1,\"status\":40,\"path\":\"a\\\"b\"}]} 0", m_log->lines[0]);
}
