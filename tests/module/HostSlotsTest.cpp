// The host's node and channel interfaces are called by slot number: the stand-ins' objects
// answer each slot the library calls at the position the host gives it, reached here through
// the method table by number, as a host object built elsewhere would be.
#include <windows.h>
#include <oleauto.h>
#include <string>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "host/IChannelInfo.h"
#include "host/IChannelManager.h"
#include "host/IChannelManagerFactory.h"
#include "host/IKyLStat.h"
#include "host/INodeCollection.h"
#include "module/HostServices.h"
#include "standins/host/ChannelCatalogue.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/StatisticsStandin.h"

using namespace host_standins;

namespace {

// Calls operation number slot of object's method table.
template <class... A>
HRESULT CallSlot(IUnknown* object, int slot, A... args) {
    using Fn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, A...);
    // The first pointer-sized field of a COM object points to its method table. Slots count from
    // 0: IUnknown takes 0 to 2 and IDispatch 3 to 6, so 7 is the first slot of a host interface
    // that derives from IDispatch. The function type is built from the arguments as passed, so
    // their types must match the slot's signature, as in 0L for a long.
    void** table = *reinterpret_cast<void***>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// The odd start value shows up in the result if a slot answers S_OK without writing anything.
long LongAt(IUnknown* object, int slot) {
    long value = -12345;
    EXPECT_EQ(S_OK, CallSlot(object, slot, &value)) << "slot " << slot;
    return value;
}

// The slot hands over a string that the caller must free. SysStringLen answers 0 for null, so a
// null string reads as empty.
std::wstring TextAt(IUnknown* object, int slot) {
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, CallSlot(object, slot, &text)) << "slot " << slot;
    std::wstring out(text ? text : L"", SysStringLen(text));
    SysFreeString(text);
    return out;
}

TEST(HostSlots, AChannelNodeAnswersEverySlotTheLibraryReads) {
    // The numbers set here differ from each other, so a value served at the wrong slot fails the
    // comparison.
    ChannelNodeValues v;
    v.id = 42;
    v.channelType = 5;
    v.catalogId = 7;
    v.name = L"name";
    v.years = 1999;
    v.actors = L"actors";
    v.programType = 2;
    v.kindValue = 8;
    v.groupValue = 156;
    v.downloadFlagB = 21;
    v.episodeName = L"directors";
    v.picUrl = L"pic";
    v.subIdFlag = true;
    v.collectionId = 23;
    v.episodeId = 31;
    v.newCount = 45;
    v.orderNumber = 68;
    v.episodeCatalogId = 70;
    v.subId = 80;
    v.subListId = 82;
    v.pinned = true;
    // No two bytes are equal, so a time cut to 32 bits would come back as something else, such as
    // 0x89ABCDEF.
    v.time = 0x0123456789ABCDEFLL;
    v.subTitle = L"sub";
    v.progressText = L"12:00";
    CComPtr<IChannelInfo> node = MakeChannelNode(v);
    ASSERT_TRUE(node);
    struct Number {
        int slot;
        long expected;
    } numbers[] = {{7, NODE_CHANNEL}, {9, 42}, {10, 5}, {11, 7}, {13, 1999}, {18, 2}, {26, 8}, {27, 156}, {30, 21},
                         {23, 23}, {31, 31}, {45, 45}, {68, 68}, {70, 70}, {80, 80}, {82, 82}};
    for (const Number& n : numbers) EXPECT_EQ(n.expected, LongAt(node, n.slot)) << "slot " << n.slot;
    struct Text {
        int slot;
        const wchar_t* expected;
    } texts[] = {{12, L"name"}, {16, L"actors"}, {32, L"directors"}, {59, L"pic"}, {84, L"sub"}, {104, L"12:00"}};
    for (const Text& t : texts) EXPECT_EQ(t.expected, TextAt(node, t.slot)) << "slot " << t.slot;
    // VARIANT_BOOL has 16 bits, so LongAt does not fit: half of its start value would remain.
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CallSlot(node.p, 78, &flag));
    EXPECT_EQ(VARIANT_TRUE, flag);
    // Reset, so that the answer of slot 78 cannot pass for that of slot 72.
    flag = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CallSlot(node.p, 72, &flag));
    EXPECT_EQ(VARIANT_TRUE, flag);
    LONGLONG time = 0;
    EXPECT_EQ(S_OK, CallSlot(node.p, 57, &time));
    EXPECT_EQ(0x0123456789ABCDEFLL, time);
    // A slot the node does not answer says so.
    long unanswered = 0;
    EXPECT_EQ(E_NOTIMPL, CallSlot(node.p, 14, &unanswered));
    // The node id of IPlayListNode is the channel id.
    CComQIPtr<IPlayListNode> plain(node);
    ASSERT_TRUE(plain);
    EXPECT_EQ(42, LongAt(plain, 9));
}

TEST(HostSlots, ACollectionGivesItsCountAndItems) {
    CComPtr<IDispatch> first(MakePlainNode(NODE_CATALOG, 11));
    // The null entry counts towards the 2 items, but reading it by index has to fail.
    CComPtr<INodeCollection> nodes = MakeNodeCollection({first, nullptr});
    ASSERT_TRUE(nodes);
    EXPECT_EQ(2, LongAt(nodes, 8));
    IDispatch* item = nullptr;
    EXPECT_EQ(S_OK, CallSlot(nodes.p, 7, 0L, &item));
    EXPECT_EQ(first.p, item);
    // Slots 7 and 10 return a reference that belongs to the caller.
    if (item) item->Release();
    EXPECT_TRUE(FAILED(CallSlot(nodes.p, 7, 1L, &item))) << "an item that cannot be read";
    EXPECT_EQ(S_OK, CallSlot(nodes.p, 10, NODE_CATALOG, 11L, &item));
    EXPECT_EQ(first.p, item);
    if (item) item->Release();
}

class HostServiceSlots : public HostFixture {};

TEST_F(HostServiceSlots, TheFactoryManagerAndStatisticsAnswerAtTheirSlots) {
    ASSERT_EQ(S_OK, RegisterChannelManagerFactory());
    CComPtr<IChannelManagerFactory> factory;
    ASSERT_EQ(S_OK, GetHostService(kChannelManagerFactoryContract, &factory));
    IChannelManager* manager = nullptr;
    ASSERT_EQ(S_OK, CallSlot(factory.p, 7, &manager));
    ASSERT_EQ(static_cast<IChannelManager*>(InstalledChannelManager()), manager);
    long id = 0;
    // Slots 29 and 12 draw on one sequence of ids, 1 and then 2; slot 13 then stops the search
    // with id 2.
    EXPECT_EQ(S_OK, CallSlot(manager, 29, &id));
    EXPECT_EQ(1, id);
    BSTR keyword = SysAllocString(L"x");
    EXPECT_EQ(S_OK, CallSlot(manager, 12, keyword, &id));
    SysFreeString(keyword);
    EXPECT_EQ(2, id);
    EXPECT_EQ(S_OK, CallSlot(manager, 13, 2L));
    EXPECT_EQ(std::vector<long>{2}, InstalledChannelManager()->stoppedSearches());
    // Index 1 is the programme on air: slot 12 of the guide answers 1, and slot 15 turns that
    // index into its title, late.
    InstalledChannelManager()->SetSchedule(5, {L"early", L"late"}, 1);
    IDispatch* guide = nullptr;
    ASSERT_EQ(S_OK, CallSlot(manager, 64, 5L, &guide));
    ASSERT_NE(nullptr, guide);
    EXPECT_EQ(1, LongAt(guide, 12));
    BSTR title = nullptr;
    EXPECT_EQ(S_OK, CallSlot(guide, 15, 1L, &title));
    EXPECT_EQ(std::wstring(L"late"), title ? title : L"");
    SysFreeString(title);
    guide->Release();
    // Balances the reference that slot 7 of the factory returned.
    manager->Release();

    CComPtr<CStatisticsStandin> statistics = InstallStatistics();
    CComPtr<IKyLStat> stat;
    ASSERT_EQ(S_OK, GetHostService(kStatisticsContract, &stat));
    BSTR key = SysAllocString(L"searchRekey");
    EXPECT_EQ(S_OK, CallSlot(stat.p, 62, key));
    SysFreeString(key);
    EXPECT_EQ(std::vector<std::wstring>{L"searchRekey"}, statistics->keys());
}

}  // namespace
