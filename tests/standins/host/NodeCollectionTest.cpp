// A node collection finds nodes by (kind, id) through its index, which additions and removals
// keep right; local and cloud lists find entries by location and task id down their tree.
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"

using namespace host_standins;

namespace {

CComPtr<IDispatch> Channel(long kind, long id) {
    ChannelNodeValues v;
    v.kind = kind;
    v.id = id;
    v.name = L"c" + std::to_wstring(id);
    return CComPtr<IDispatch>(MakeChannelNode(v).p);
}

// The id of what FindNode answers for (kind, id); -1 when it answers no node.
long Found(INodeCollection* list, long kind, long id) {
    CComPtr<IDispatch> node;
    if (list->FindNode(kind, id, &node) != S_OK || !node) return -1;
    CComQIPtr<IPlayListNode> n(node);
    long kindFound = 0, idFound = 0;
    n->GetKind(&kindFound);
    n->GetId(&idFound);
    return kindFound == kind ? idFound : -2;
}

std::wstring NameOf(IDispatch* node) {
    CComQIPtr<ILocalFileInfo> file(node);
    CComQIPtr<ICloudTaskInfo> task(node);
    BSTR name = nullptr;
    if (file) file->GetName(&name);
    if (task) task->GetName(&name);
    std::wstring out(name ? name : L"", SysStringLen(name));
    SysFreeString(name);
    return out;
}

}  // namespace

TEST(NodeCollection, FindNodeFollowsAdditionsAndRemovals) {
    std::vector<CComPtr<IDispatch>> nodes;
    for (long id = 1; id <= 2000; ++id) nodes.push_back(Channel(NODE_CHANNEL, id));
    nodes.push_back(Channel(NODE_VCHANNEL, 7));  // the same id as channel 7, another kind
    CComPtr<CNodeCollectionStandin> list = NewNodeCollection(nodes);
    INodeCollection* asList = static_cast<INodeCollection*>(static_cast<ILocalFileList*>(list.p));

    EXPECT_EQ(2000, Found(asList, NODE_CHANNEL, 2000));
    EXPECT_EQ(7, Found(asList, NODE_VCHANNEL, 7));
    EXPECT_EQ(-1, Found(asList, NODE_RECOMMENDED, 7));
    EXPECT_EQ(-1, Found(asList, NODE_CHANNEL, 2001));

    // Removing a node ahead of the others moves them: the index must follow.
    EXPECT_EQ(1u, list->Remove(NODE_CHANNEL, 1));
    EXPECT_EQ(-1, Found(asList, NODE_CHANNEL, 1));
    EXPECT_EQ(1500, Found(asList, NODE_CHANNEL, 1500));
    list->Insert(0, Channel(NODE_CHANNEL, 5000));
    EXPECT_EQ(5000, Found(asList, NODE_CHANNEL, 5000));
    EXPECT_EQ(1999, Found(asList, NODE_CHANNEL, 1999));
    list->Append(Channel(NODE_CHANNEL, 6000));
    EXPECT_EQ(6000, Found(asList, NODE_CHANNEL, 6000));
    long count = 0;
    asList->GetCount(&count);
    EXPECT_EQ(2002, count);

    // A claimed count above what is held: the items past the end cannot be read.
    list->SetClaimedCount(count + 3);
    CComPtr<IDispatch> past;
    asList->GetCount(&count);
    EXPECT_EQ(2005, count);
    EXPECT_TRUE(FAILED(asList->GetItem(2003, &past)));
    EXPECT_EQ(nullptr, past.p);
}

TEST(NodeCollection, LocalAndCloudListsFindEntriesDownTheirTree) {
    LocalFileValues a;
    a.id = 11;
    a.name = L"a.mp4";
    a.path = L"C:\\Videos\\Show\\a.mp4";
    a.parentId = 10;
    LocalFileValues folderValues;
    folderValues.id = 10;
    folderValues.name = L"Show";
    folderValues.path = L"C:\\Videos\\Show";
    CComPtr<CLocalFileNodeStandin> folder = NewLocalFolderNode(folderValues, {CComPtr<IDispatch>(NewLocalFileNode(a).p)});
    CComPtr<CNodeCollectionStandin> top = NewNodeCollection({CComPtr<IDispatch>(static_cast<ILocalFileInfo*>(folder.p))});

    struct Case {
        const wchar_t* location;
        long depth;
        const wchar_t* found;  // the name found, empty for none
    } cases[] = {
        {L"C:\\Videos\\Show", 0, L"Show"},
        {L"c:\\videos\\show\\A.MP4", -1, L"a.mp4"},  // letter case as the file system ignores it
        {L"C:\\Videos\\Show\\a.mp4", 0, L""},       // only direct children at depth 0
        {L"C:\\Videos\\Show\\a.mp4", 1, L"a.mp4"},
        {L"C:\\Videos\\Other", -1, L""},
        {L"", -1, L""},
    };
    for (const Case& c : cases) {
        BSTR location = SysAllocString(c.location);
        CComPtr<IDispatch> node;
        const HRESULT hr = top->FindInTree(location, c.depth, &node);
        SysFreeString(location);
        EXPECT_EQ(c.found, NameOf(node)) << c.location << " depth " << c.depth;
        EXPECT_EQ(*c.found ? S_OK : S_FALSE, hr) << c.location;
    }

    CloudTaskValues file;
    file.id = 3;
    file.name = L"clip";
    file.pathId = L"task-3";
    CloudTaskValues dirValues;
    dirValues.id = 2;
    dirValues.name = L"dir";
    dirValues.folder = true;
    dirValues.pathId = L"task-2";
    CComPtr<CCloudTaskNodeStandin> dir = NewCloudTaskNode(dirValues);
    VARIANT_BOOL loaded = VARIANT_TRUE;
    dir->GetIsLoaded(&loaded);
    EXPECT_EQ(VARIANT_FALSE, loaded) << "a folder counts as listed only once its listing came";
    dir->SetChildren({CComPtr<IDispatch>(NewCloudTaskNode(file).p)});
    dir->GetIsLoaded(&loaded);
    EXPECT_EQ(VARIANT_TRUE, loaded);
    CComPtr<CNodeCollectionStandin> cloud = NewNodeCollection({CComPtr<IDispatch>(static_cast<ICloudTaskInfo*>(dir.p))});
    ICloudService* service = static_cast<ICloudService*>(cloud.p);
    BSTR id = SysAllocString(L"task-3");
    CComPtr<IDispatch> found;
    EXPECT_EQ(S_OK, service->FindNode(id, -1, &found));
    EXPECT_EQ(L"clip", NameOf(found));
    found.Release();
    EXPECT_EQ(S_FALSE, service->FindNode(id, 0, &found)) << "depth 0 looks at the top entries only";
    SysFreeString(id);

    // The children know their owner: the playlist reads it to find the row they belong to.
    CComPtr<IDispatch> children, owner;
    ASSERT_EQ(S_OK, dir->GetChildren(&children));
    CComQIPtr<INodeCollection> childList(children);
    ASSERT_TRUE(childList);
    ASSERT_EQ(S_OK, childList->GetOwner(&owner));
    EXPECT_EQ(L"dir", NameOf(owner));
}
