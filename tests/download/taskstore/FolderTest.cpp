/*
 * Exercises the task folder and the collection folder against a fake manager and fake downloading
 * tasks. The fakes write their calls into one shared log, so a test can check the order of starts,
 * events, row removals and aborts across objects. The tests follow a task from being added,
 * through lookup, to removal or a final save, and check which of these steps notify the manager.
 * Logs and events are cleared after the setup where only the later calls matter.
 */
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TaskFakes.h"
#include "download/CollectionFolder.h"
#include "download/FinishTask.h"
#include "download/TaskFolder.h"
#include "platform/ComVariant.h"
#include "tests/support/TestSupport.h"

namespace {

// CreateInstance hands out an object with a reference count of zero, so the returned CComPtr takes
// the first reference and the object lives as long as its holders do.
template <class T>
CComPtr<T> Make() {
    CComObject<T>* p = nullptr;
    EXPECT_EQ(S_OK, CComObject<T>::CreateInstance(&p));
    return CComPtr<T>(p);
}

long ChannelOf(ITask* task) {
    long id = 0;
    // A null task gives 0, which lets a table of cases expect 0 wherever no item comes back.
    if (task) task->get_channelId(&id);
    return id;
}

// The manager and its log belong to the fixture, so they outlive the folders and tasks a test
// holds in local pointers. The log is declared before the manager, which is constructed with its
// address.
class Folders : public ::testing::Test {
protected:
    // A folder of the type with the fake manager; type 1 finds no utility DLL here, so no downloader module.
    CComPtr<CTaskFolder> MakeFolder(long type) {
        CComPtr<CTaskFolder> folder = Make<CTaskFolder>();
        folder->put_folderType(type);
        folder->SetMgr(&m_mgr);
        return folder;
    }
    CComPtr<ITask> Downloading(long channelId) {
        CComPtr<ITask> task;
        // Attach takes over the reference that comes with the new object; an ordinary assignment
        // would add a second one that nobody releases.
        task.Attach(CFakeDownloadingTask::Make(channelId, &m_log));
        return task;
    }
    CComPtr<ITask> Finished(long channelId) {
        CComPtr<ITask> task;
        task.Attach(MakeFinishTask(channelId));
        return task;
    }
    long Length(ITaskFolder* folder) {
        // Starting from -1 keeps a failed call from passing for an empty folder.
        long n = -1;
        folder->get_length(&n);
        return n;
    }
    CallLog m_log;
    FakeMgr m_mgr{&m_log};
};

TEST_F(Folders, AddTaskRefusesWhatIsNoTaskOfAChannel) {
    CComPtr<CTaskFolder> folder = MakeFolder(2);
    CComPtr<ITask> zero = Finished(0);
    CComPtr<ITask> negative = Finished(-3);
    // A COM object that is no task, to show that AddTask asks for the interface instead of
    // trusting the pointer it is given.
    CComPtr<CCollectionFolder> notATask = Make<CCollectionFolder>();
    EXPECT_EQ(S_FALSE, folder->AddTask(zero));
    EXPECT_EQ(S_FALSE, folder->AddTask(negative));
    EXPECT_EQ(S_FALSE, folder->AddTask(nullptr));
    EXPECT_EQ(S_FALSE, folder->AddTask(notATask));
    EXPECT_EQ(0, Length(folder));
    EXPECT_TRUE(m_mgr.events.empty());
    // The manager is handed over before the channel is checked, so even the task with channel 0
    // points to it after the refusal. No event is sent for it, though.
    EXPECT_EQ(&m_mgr, CComQIPtr<ITaskInternal>(zero.p)->GetTaskImpl()->GetMgr())
        << "a refused task keeps the manager it was given";
}

TEST_F(Folders, AddTaskGivesTheManagerAndTellsTheListeners) {
    CComPtr<CTaskFolder> folder = MakeFolder(2);
    CComPtr<ITask> task = Finished(30);
    CComPtr<ITask> stranger = Finished(31);
    // A task type outside 1 and 2 is still added and announced, but gets no manager.
    stranger->put_taskType(5);
    ASSERT_EQ(S_OK, folder->AddTask(task));
    ASSERT_EQ(S_OK, folder->AddTask(stranger));
    EXPECT_EQ(&m_mgr, CComQIPtr<ITaskInternal>(task.p)->GetTaskImpl()->GetMgr());
    EXPECT_EQ(nullptr, CComQIPtr<ITaskInternal>(stranger.p)->GetTaskImpl()->GetMgr()) << "only types 1 and 2";
    ASSERT_EQ(2u, m_mgr.events.size());
    EXPECT_EQ(kTaskEventItemAdded, m_mgr.events[0].code);
    // COM identity is compared instead of raw pointers, because two interfaces of one object may
    // have different addresses.
    EXPECT_TRUE(CComPtr<ITask>(task).IsEqualObject(m_mgr.events[0].task));
    // A different object with the same channel is refused, so the channel is the key and not the
    // object.
    EXPECT_EQ(S_FALSE, folder->AddTask(Finished(30))) << "a channel already in the folder";
    EXPECT_EQ(2, Length(folder));
}

TEST_F(Folders, ADownloadingTaskThatCannotStartIsAddedThenFailed) {
    CComPtr<CTaskFolder> folder = MakeFolder(1);
    CComPtr<ITask> good = Downloading(7);
    CFakeDownloadingTask* raw = CFakeDownloadingTask::Make(8, &m_log);
    // S_FALSE passes the SUCCEEDED macro, so the folder has to tell it apart from S_OK to notice
    // the refused start.
    raw->startResult = S_FALSE;
    CComPtr<ITask> refused;
    refused.Attach(raw);
    ASSERT_EQ(S_OK, folder->AddTask(good));
    ASSERT_EQ(S_OK, folder->AddTask(refused));
    // Each start comes before its added event, and the failure step comes after that event, so
    // listeners know task 8 before it changes. AddTask still returns S_OK and the task stays in
    // the folder.
    EXPECT_EQ((CallLog{L"start 7", L"event 1 7", L"start 8", L"event 1 8", L"step 8 8"}), m_log);
    EXPECT_EQ(2, Length(folder));
}

TEST_F(Folders, ItemWalksTheOrderOfAdditionWithinBounds) {
    CComPtr<CTaskFolder> folder = MakeFolder(2);
    // The ids are not in ascending order, so a folder that listed its tasks by channel would
    // return 10 first and fail.
    for (long id : {30L, 10L, 20L}) ASSERT_EQ(S_OK, folder->AddTask(Finished(id)));
    struct Case { long index; HRESULT hr; long channel; };
    const Case cases[] = {{0, S_OK, 30}, {1, S_OK, 10}, {2, S_OK, 20}, {-1, S_FALSE, 0}, {3, S_FALSE, 0},
                          {100, S_FALSE, 0}};
    for (const Case& c : cases) {
        // A fresh pointer for each case: a refused index has to leave it null, which ChannelOf
        // turns into the expected 0.
        CComPtr<ITask> item;
        EXPECT_EQ(c.hr, folder->get_item(c.index, &item)) << c.index;
        EXPECT_EQ(c.channel, ChannelOf(item)) << c.index;
    }
    EXPECT_EQ(E_POINTER, folder->get_item(0, nullptr));
    EXPECT_EQ(E_POINTER, folder->get_length(nullptr));
    EXPECT_EQ(E_POINTER, folder->GetTask(30, 0, nullptr));
    EXPECT_EQ(E_POINTER, folder->GetItemByChannelId(30, nullptr));
}

TEST_F(Folders, LookupsAndRemovalGoByChannelWhateverTheCatalogue) {
    CComPtr<CTaskFolder> folder = MakeFolder(1);
    CComPtr<ITask> task = Downloading(40);
    // The catalogue is 6, while the lookup below passes 999 and the removal 123. Both succeed, so
    // the second argument takes no part in finding a task.
    task->put_catalogId(6);
    ASSERT_EQ(S_OK, folder->AddTask(task));
    ASSERT_EQ(S_OK, folder->AddTask(Downloading(41)));
    CComPtr<ITask> found;
    EXPECT_EQ(S_OK, folder->GetTask(40, 999, &found));
    EXPECT_EQ(40, ChannelOf(found));
    EXPECT_EQ(S_FALSE, folder->GetItemByChannelId(99, &found));
    EXPECT_EQ(nullptr, found.p);

    m_mgr.events.clear();
    EXPECT_EQ(S_OK, folder->RemoveTask(40, 123));
    ASSERT_EQ(1u, m_mgr.events.size());
    EXPECT_EQ(kTaskEventItemRemoved, m_mgr.events[0].code);
    // A removal asks the manager once to begin the next download. The failed removal below must
    // leave this count and the event count at 1.
    EXPECT_EQ(1, m_mgr.beginNextCalls);
    CComPtr<ITask> first;
    ASSERT_EQ(S_OK, folder->get_item(0, &first));
    EXPECT_EQ(41, ChannelOf(first)) << "the order list lost the removed channel";

    EXPECT_EQ(S_FALSE, folder->RemoveTask(40, 0));
    EXPECT_EQ(1u, m_mgr.events.size());
    EXPECT_EQ(1, m_mgr.beginNextCalls);
    EXPECT_EQ(1, Length(folder));
}

TEST_F(Folders, RemoveAllTasksStopsDeletesAndForgetsWithoutEvents) {
    testing_support::TempDir dir;
    CComPtr<CTaskFolder> folder = MakeFolder(1);
    // Added as 52 then 51 but logged as 51 then 52 below: clearing the folder goes by ascending
    // channel, not by order of addition.
    for (long id : {52L, 51L}) {
        CComPtr<ITask> task = Downloading(id);
        std::wstring path = dir.File(std::to_wstring(id) + L".mp4");
        ASSERT_TRUE(testing_support::WriteFileBytes(path, "v"));
        task->put_savePath(CComBSTR(path.c_str()));
        ASSERT_EQ(S_OK, folder->AddTask(task));
    }
    // Adding the tasks has already logged their starts and events, which would otherwise precede
    // the expected calls.
    m_log.clear();
    m_mgr.events.clear();
    ASSERT_EQ(S_OK, folder->RemoveAllTasks(VARIANT_TRUE));
    EXPECT_EQ((CallLog{L"remove from sqlite 51", L"abort 51", L"remove from sqlite 52", L"abort 52"}), m_log)
        << "each row goes first";
    EXPECT_FALSE(testing_support::FileExists(dir.File(L"51.mp4")));
    EXPECT_FALSE(testing_support::FileExists(dir.File(L"52.mp4")));
    EXPECT_TRUE(m_mgr.events.empty());
    // With the whole folder being emptied, no next download is begun, unlike after a single
    // removal.
    EXPECT_EQ(0, m_mgr.beginNextCalls);
    EXPECT_EQ(0, Length(folder));
}

TEST_F(Folders, ATaskWhoseRowStaysKeepsItsDownloadItsFileAndItsPlace) {
    testing_support::TempDir dir;
    CComPtr<CTaskFolder> folder = MakeFolder(1);
    // This order makes the two sequences distinguishable: removal runs 91, 92, 93, 94, while the
    // two tasks that stay must be listed as 93, then 92.
    for (long id : {93L, 91L, 92L, 94L}) {
        CComPtr<ITask> task = Downloading(id);
        std::wstring path = dir.File(std::to_wstring(id) + L".mp4");
        ASSERT_TRUE(testing_support::WriteFileBytes(path, "v"));
        task->put_savePath(CComBSTR(path.c_str()));
        ASSERT_EQ(S_OK, folder->AddTask(task));
    }
    // The fake manager refuses to delete these rows. They sit in the middle of the run, so 94
    // shows that a refusal does not stop the rest.
    m_mgr.keptRows = {92, 93};
    m_log.clear();
    m_mgr.events.clear();
    // One failed row is enough for an error result, even though 91 and 94 have been removed.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), folder->RemoveAllTasks(VARIANT_TRUE));
    // 92 and 93 have no abort after their row attempt: the download and the file are touched only
    // once the row is gone. Otherwise a stored row would be left without its file.
    EXPECT_EQ((CallLog{L"remove from sqlite 91", L"abort 91", L"remove from sqlite 92", L"remove from sqlite 93",
                       L"remove from sqlite 94", L"abort 94"}),
              m_log);
    for (long id : {91L, 94L}) EXPECT_FALSE(testing_support::FileExists(dir.File(std::to_wstring(id) + L".mp4"))) << id;
    for (long id : {92L, 93L}) EXPECT_TRUE(testing_support::FileExists(dir.File(std::to_wstring(id) + L".mp4"))) << id;
    EXPECT_TRUE(m_mgr.events.empty());
    EXPECT_EQ(0, m_mgr.beginNextCalls);
    // What stayed keeps the order it was added in.
    ASSERT_EQ(2, Length(folder));
    CComPtr<ITask> first, second;
    ASSERT_EQ(S_OK, folder->get_item(0, &first));
    ASSERT_EQ(S_OK, folder->get_item(1, &second));
    EXPECT_EQ(93, ChannelOf(first));
    EXPECT_EQ(92, ChannelOf(second));

    // One task at a time: the same rule, and the item-removed event only for a task that went.
    m_log.clear();
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), folder->RemoveTaskForGood(first, VARIANT_TRUE));
    EXPECT_EQ((CallLog{L"remove from sqlite 93"}), m_log);
    EXPECT_TRUE(m_mgr.events.empty());
    EXPECT_EQ(2, Length(folder));
    // With the row deletable again, the same call on the same task goes through, so the earlier
    // failure left the task usable.
    m_mgr.keptRows.clear();
    EXPECT_EQ(S_OK, folder->RemoveTaskForGood(first, VARIANT_TRUE));
    EXPECT_FALSE(testing_support::FileExists(dir.File(L"93.mp4")));
    ASSERT_EQ(1u, m_mgr.events.size());
    EXPECT_EQ(kTaskEventItemRemoved, m_mgr.events[0].code);
    EXPECT_EQ(1, Length(folder));
}

TEST_F(Folders, RemoveAllTasksKeepsFilesUnlessAsked) {
    testing_support::TempDir dir;
    CComPtr<CTaskFolder> folder = MakeFolder(2);
    CComPtr<ITask> task = Finished(60);
    std::wstring path = dir.File(L"60.mp4");
    ASSERT_TRUE(testing_support::WriteFileBytes(path, "v"));
    task->put_savePath(CComBSTR(path.c_str()));
    ASSERT_EQ(S_OK, folder->AddTask(task));
    ASSERT_EQ(S_OK, folder->RemoveAllTasks(VARIANT_FALSE));
    EXPECT_TRUE(testing_support::FileExists(path));
    // The stored row is removed either way; the flag decides only about the file on disk.
    EXPECT_EQ((std::vector<long>{60}), m_mgr.removedChannels);
}

TEST_F(Folders, UpdateAllToSqliteWritesEveryTaskAndLeavesTheFolderDetached) {
    CComPtr<CTaskFolder> folder = MakeFolder(1);
    for (long id : {72L, 71L}) ASSERT_EQ(S_OK, folder->AddTask(Downloading(id)));
    m_log.clear();
    m_mgr.events.clear();
    folder->UpdateAllToSqlite();
    // Each task is saved before it is aborted, so the row holds the state it had while still
    // downloading. The order is again by channel.
    EXPECT_EQ((CallLog{L"save 71", L"abort 71", L"save 72", L"abort 72"}), m_log);
    EXPECT_EQ(0, Length(folder));
    EXPECT_TRUE(m_mgr.events.empty());
    // The folder still accepts tasks after the save, but it has let go of the manager, so neither
    // the addition nor the removal is reported.
    ASSERT_EQ(S_OK, folder->AddTask(Finished(73)));
    EXPECT_EQ(S_OK, folder->RemoveTask(73, 0));
    EXPECT_TRUE(m_mgr.events.empty()) << "no manager any more";
    EXPECT_EQ(0, m_mgr.beginNextCalls);
}

TEST_F(Folders, AFinishFolderWritesItsTasksBackThroughTheStoreWriter) {
    CComPtr<CTaskFolder> folder = MakeFolder(2);
    CComPtr<ITask> task = Finished(80);
    // The row id 8 differs from the channel 80, so the check below shows which of the two
    // identifies the row to update.
    task->put_taskIdInDb(8);
    ASSERT_EQ(S_OK, folder->AddTask(task));
    folder->UpdateAllToSqlite();
    ASSERT_EQ(1u, m_mgr.updates.size());
    EXPECT_EQ(8, m_mgr.updates[0].TaskId);
    EXPECT_EQ(3, m_mgr.updates[0].DownState);
}

TEST_F(Folders, FolderMembersAreReachedByNameThroughIDispatch) {
    CComPtr<CTaskFolder> folder = MakeFolder(2);
    CComQIPtr<IDispatch> disp(static_cast<ITaskFolder*>(folder.p));
    const wchar_t* names[] = {L"length", L"item", L"folderType", L"AddTask", L"RemoveTask", L"GetItemByChannelId",
                              L"RemoveAllTasks", L"GetTask"};
    // Late-bound callers depend on these numbers, so a member has to keep its number when others
    // are added or moved. Note that 7 is not in the list.
    const DISPID ids[] = {1, 2, 3, 4, 5, 6, 8, 9};
    for (size_t i = 0; i < _countof(names); ++i) {
        LPOLESTR name = const_cast<LPOLESTR>(names[i]);
        DISPID id = 0;
        EXPECT_EQ(S_OK, disp->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)) << names[i];
        EXPECT_EQ(ids[i], id) << names[i];
    }
    CComPtr<ITask> task = Finished(90);
    CComVariant arg(static_cast<IDispatch*>(task.p));
    // One positional argument and no named ones. The result pointer is null, so only the HRESULT
    // of Invoke is checked.
    DISPPARAMS add = {&arg, nullptr, 1, 0};
    ASSERT_EQ(S_OK, disp->Invoke(4, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &add, nullptr, nullptr, nullptr));
    // RemoveTask with the optional catalogue left out.
    CComVariant channel(90L);
    // A single argument here means the channel alone; the call has to succeed without a catalogue
    // value from the caller.
    DISPPARAMS remove = {&channel, nullptr, 1, 0};
    CComVariant result;
    EXPECT_EQ(S_OK, disp->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &remove, &result, nullptr,
                                 nullptr));
    EXPECT_EQ(0, Length(folder));
}

TEST(CollectionFolder, KeepsEveryAdditionButTheFirstItemPerChannel) {
    CComPtr<CCollectionFolder> folder = Make<CCollectionFolder>();
    CComPtr<ITask> first, second, other;
    first.Attach(MakeFinishTask(5));
    second.Attach(MakeFinishTask(5));
    other.Attach(MakeFinishTask(6));
    // Channels are added as 5, 6, 5. The length becomes 3, yet index 2 yields the first object
    // again: an addition takes a place in the list, while the item is looked up by channel and the
    // first one stays.
    ASSERT_EQ(S_OK, folder->AddToCollection(first));
    ASSERT_EQ(S_OK, folder->AddToCollection(other));
    ASSERT_EQ(S_OK, folder->AddToCollection(second));
    EXPECT_EQ(S_FALSE, folder->AddToCollection(nullptr));
    CComPtr<CTaskFolder> notATask = Make<CTaskFolder>();
    EXPECT_EQ(S_FALSE, folder->AddToCollection(static_cast<ITaskFolder*>(notATask.p)));
    long n = 0;
    ASSERT_EQ(S_OK, folder->get_length(&n));
    EXPECT_EQ(3, n);
    for (long index : {0L, 2L}) {
        CComPtr<IDispatch> item;
        ASSERT_EQ(S_OK, folder->get_item(index, &item));
        EXPECT_TRUE(first.IsEqualObject(item)) << index;
    }
    CComPtr<IDispatch> none;
    EXPECT_EQ(S_FALSE, folder->get_item(3, &none));
    EXPECT_EQ(S_FALSE, folder->get_item(-1, &none));
    EXPECT_EQ(nullptr, none.p);

    // An address that is only compared and never dereferenced. It shows that a miss returns S_OK
    // without writing to the out parameter, so a caller has to preset its pointer to recognise
    // one.
    IDispatch* preset = reinterpret_cast<IDispatch*>(static_cast<uintptr_t>(0x1234));
    IDispatch* out = preset;
    EXPECT_EQ(S_OK, folder->GetCollectionItemByChannelId(99, &out));
    EXPECT_EQ(preset, out) << "not found leaves the caller's value";
    EXPECT_EQ(S_OK, folder->GetCollectionItemByChannelId(6, &out));
    EXPECT_TRUE(other.IsEqualObject(out));
    // The getter returned a counted reference into a raw pointer, so it is released by hand.
    out->Release();

    ASSERT_EQ(S_OK, folder->ClearCollection());
    ASSERT_EQ(S_OK, folder->get_length(&n));
    EXPECT_EQ(0, n);
}

}  // namespace
