#pragma once
// A host node collection over nodes a test, the demo or a stand-in gives: the answer to a
// search, the hot keys, a programme's episodes, a catalogue's children, a local folder's
// children (ILocalFileList) or a cloud folder's children (ICloudService). A null entry is an
// item that cannot be read (GetItem fails for it). FindNode finds a node by (kind, id)
// through a hash map, as the playlist asks it for every row it builds.
#include <windows.h>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/ICloudService.h"
#include "host/ILocalFileInfo.h"
#include "host/ILocalFileList.h"
#include "host/INodeCollection.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CNodeCollectionStandin : public NoTypeInfoDispatch<RefCounted<ILocalFileList, ICloudService, ILocalFileRecord>> {
public:
    explicit CNodeCollectionStandin(const std::vector<CComPtr<IDispatch>>& nodes, IDispatch* owner = nullptr);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    // INodeCollection, and the same items through ICloudService's slots.
    HRESULT STDMETHODCALLTYPE GetItem(long index, IDispatch** node) override;
    HRESULT STDMETHODCALLTYPE GetCount(long* count) override;
    // S_OK and the first node of that kind and id; S_FALSE and null when there is none.
    HRESULT STDMETHODCALLTYPE FindNode(long kind, long id, IDispatch** node) override;
    // S_FALSE and null for a collection without an owner.
    HRESULT STDMETHODCALLTYPE GetOwner(IDispatch** owner) override;
    // ILocalFileList: entries by their location (ILocalFileInfo::GetLocation), letter case
    // ignored as the file system does.
    HRESULT STDMETHODCALLTYPE FindByLocation(BSTR location, IDispatch** node) override;
    HRESULT STDMETHODCALLTYPE FindInTree(BSTR location, long depth, IDispatch** node) override;
    // ICloudService: a task by its task id text (ICloudTaskInfo::GetPathId), depth -1 the
    // whole tree below.
    HRESULT STDMETHODCALLTYPE FindNode(BSTR pathId, long depth, IDispatch** node) override;
    HRESULT STDMETHODCALLTYPE OnLogout() override;
    // ILocalFileRecord, answered by a local folder's child list as the host's is: the file of
    // the folder played last.
    HRESULT STDMETHODCALLTYPE GetLastFilePath(BSTR* path) override;

    // Makes the list answer ILocalFileRecord while source gives true (with the last file's
    // path); without a source the list answers no record.
    void SetRecordSource(std::function<bool(std::wstring*)> source) { m_recordSource = std::move(source); }

    // Changes, as the channel manager makes them when records come and go.
    void Append(IDispatch* node);
    void Insert(size_t index, IDispatch* node);
    // Removes the nodes of that kind and id; answers how many went.
    size_t Remove(long kind, long id);
    void Clear();
    void SetOwner(IDispatch* owner) { m_owner = owner; }
    const std::vector<CComPtr<IDispatch>>& nodes() const { return m_nodes; }
    // A count above the number of items held, for callers that must not trust the count;
    // -1 answers the true count.
    void SetClaimedCount(long count) { m_claimedCount = count; }
    // Calls of FindNode (kind, id) so far: a test's way to see that lookups do not walk.
    int findNodeCalls() const { return m_findNodeCalls; }
    int logouts() const { return m_logouts; }

private:
    static unsigned long long Key(long kind, long id);
    void Reindex();
    // The node and its subtree, walked in order, for FindInTree and the cloud FindNode.
    static HRESULT FindIn(IDispatch* node, bool cloud, const std::wstring& key, long depth, IDispatch** found);

    std::vector<CComPtr<IDispatch>> m_nodes;                 // in order; null entries cannot be read
    std::unordered_map<unsigned long long, size_t> m_index;  // (kind, id) -> first index
    CComPtr<IDispatch> m_owner;                              // the node whose list this is
    long m_claimedCount = -1;                                // GetCount's answer when not -1
    int m_findNodeCalls = 0;
    int m_logouts = 0;
    std::function<bool(std::wstring*)> m_recordSource;  // the folder record's answer, empty: no record
};

CComPtr<CNodeCollectionStandin> NewNodeCollection(const std::vector<CComPtr<IDispatch>>& nodes,
                                                  IDispatch* owner = nullptr);
CComPtr<INodeCollection> MakeNodeCollection(const std::vector<CComPtr<IDispatch>>& nodes, IDispatch* owner = nullptr);

}  // namespace host_standins
