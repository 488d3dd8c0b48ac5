/*
 * Tests the task objects: the record that finished and downloading tasks share, the deletion of
 * their files, the saving of a finished task, access by name through IDispatch, and the requests a
 * downloading task makes of its manager. Tasks come with one reference, which a smart pointer
 * takes over. The internal interface then leads to the record, where a fake manager is set. What a
 * task did is read from the files on disk, from a real store behind the fake, or from the fake's
 * lists and call log.
 */
#include <windows.h>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "TaskFakes.h"
#include "download/DownloadingTask.h"
#include "download/FinishTask.h"
#include "download/ITaskImpl.h"
#include "download/TaskInfoStore.h"
#include "download/TaskStep.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "tests/support/TestSupport.h"

using testing_support::FileExists;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// Marks a null string so that it differs from an empty one, and takes the length from the BSTR so
// that embedded nulls are kept.
std::wstring Str(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(L"<null>"); }

TEST(TaskRecord, ANewRecordHasItsDefaults) {
    CComPtr<IFinishTask> owner;
    owner.Attach(MakeFinishTask(0));
    // Borrowed from owner, which holds the only reference and has to outlive it.
    ITask* task = owner;
    ASSERT_EQ(S_OK, task->put_taskType(0));  // the maker sets 2; undo to see the record's own default
    struct Case { const char* name; std::function<HRESULT(long*)> get; long expected; };
    const Case numbers[] = {
        {"taskIdInDb", [&](long* v) { return task->get_taskIdInDb(v); }, -1},
        {"selFt", [&](long* v) { return task->get_selFt(v); }, -1},
        {"taskType", [&](long* v) { return task->get_taskType(v); }, 0},
        {"channelId", [&](long* v) { return task->get_channelId(v); }, 0},
        {"catalogId", [&](long* v) { return task->get_catalogId(v); }, 0},
        {"hjId", [&](long* v) { return task->get_hjId(v); }, 0},
        {"costTime", [&](long* v) { return task->get_costTime(v); }, 0},
        {"disableDownload", [&](long* v) { return task->get_disableDownload(v); }, 0},
        {"vtp", [&](long* v) { return task->get_vtp(v); }, 0},
        {"playInfoState", [&](long* v) { return task->get_playInfoState(v); }, 0},
    };
    for (const Case& c : numbers) {
        // No default is 12345, so a getter that returns S_OK without writing is caught.
        long v = 12345;
        EXPECT_EQ(S_OK, c.get(&v)) << c.name;
        EXPECT_EQ(c.expected, v) << c.name;
    }
    LONGLONG size = 1;
    EXPECT_EQ(S_OK, task->get_fileSize(&size));
    EXPECT_EQ(0, size);
    // Both start as the opposite of the expected default, for the same reason as the preset
    // numbers above.
    VARIANT_BOOL exists = VARIANT_FALSE, epg = VARIANT_TRUE;
    EXPECT_EQ(S_OK, task->get_FileExist(&exists));
    EXPECT_EQ(VARIANT_TRUE, exists);
    EXPECT_EQ(S_OK, task->get_openEpg(&epg));
    EXPECT_EQ(VARIANT_FALSE, epg);
    const std::function<HRESULT(BSTR*)> strings[] = {
        [&](BSTR* s) { return task->get_origName(s); },     [&](BSTR* s) { return task->get_userName(s); },
        [&](BSTR* s) { return task->get_savePath(s); },     [&](BSTR* s) { return task->get_createTime(s); },
        [&](BSTR* s) { return task->get_hjName(s); },       [&](BSTR* s) { return task->get_ClientType(s); },
        [&](BSTR* s) { return task->get_hjFolderName(s); }, [&](BSTR* s) { return task->get_selFtName(s); },
        [&](BSTR* s) { return task->get_QuanPin(s); },
    };
    for (const auto& get : strings) {
        // A string that was never set comes back as null, not as an empty string; the preset shows
        // that the getter really writes it.
        CComBSTR s(L"preset");
        EXPECT_EQ(S_OK, get(&s));
        EXPECT_EQ(nullptr, s.m_str);
    }
}

TEST(TaskRecord, ANullOutPointerIsRejectedWithoutWriting) {
    CComPtr<IFinishTask> owner;
    owner.Attach(MakeFinishTask(5));
    IFinishTask* t = owner;
    struct Case { const char* name; std::function<HRESULT()> call; HRESULT expected; };
    // Three of the string getters, hjFolderName, selFtName and QuanPin, answer E_INVALIDARG where
    // the others answer E_POINTER. A caller that compares the exact code depends on the
    // difference.
    const Case cases[] = {
        {"taskType", [&] { return t->get_taskType(nullptr); }, E_POINTER},
        {"channelId", [&] { return t->get_channelId(nullptr); }, E_POINTER},
        {"catalogId", [&] { return t->get_catalogId(nullptr); }, E_POINTER},
        {"origName", [&] { return t->get_origName(nullptr); }, E_POINTER},
        {"userName", [&] { return t->get_userName(nullptr); }, E_POINTER},
        {"savePath", [&] { return t->get_savePath(nullptr); }, E_POINTER},
        {"createTime", [&] { return t->get_createTime(nullptr); }, E_POINTER},
        {"fileSize", [&] { return t->get_fileSize(nullptr); }, E_POINTER},
        {"fileFmt", [&] { return t->get_fileFmt(nullptr); }, E_POINTER},
        {"channelType", [&] { return t->get_channelType(nullptr); }, E_POINTER},
        {"costTime", [&] { return t->get_costTime(nullptr); }, E_POINTER},
        {"taskIdInDb", [&] { return t->get_taskIdInDb(nullptr); }, E_POINTER},
        {"hjId", [&] { return t->get_hjId(nullptr); }, E_POINTER},
        {"hjType", [&] { return t->get_hjType(nullptr); }, E_POINTER},
        {"hjName", [&] { return t->get_hjName(nullptr); }, E_POINTER},
        {"startMode", [&] { return t->get_startMode(nullptr); }, E_POINTER},
        {"playInfoState", [&] { return t->get_playInfoState(nullptr); }, E_POINTER},
        {"ClientType", [&] { return t->get_ClientType(nullptr); }, E_POINTER},
        {"VVId", [&] { return t->get_VVId(nullptr); }, E_POINTER},
        {"disableDownload", [&] { return t->get_disableDownload(nullptr); }, E_POINTER},
        {"ft", [&] { return t->get_ft(nullptr); }, E_POINTER},
        {"selFt", [&] { return t->get_selFt(nullptr); }, E_POINTER},
        {"vtp", [&] { return t->get_vtp(nullptr); }, E_POINTER},
        {"openEpg", [&] { return t->get_openEpg(nullptr); }, E_POINTER},
        {"FileExist", [&] { return t->get_FileExist(nullptr); }, E_POINTER},
        {"hjFolderName", [&] { return t->get_hjFolderName(nullptr); }, E_INVALIDARG},
        {"selFtName", [&] { return t->get_selFtName(nullptr); }, E_INVALIDARG},
        {"QuanPin", [&] { return t->get_QuanPin(nullptr); }, E_INVALIDARG},
        {"finishTime", [&] { return t->get_finishTime(nullptr); }, E_POINTER},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.call()) << c.name;
    CComBSTR vvid;
    ASSERT_EQ(S_OK, t->get_VVId(&vvid));
    // 36 characters are the 32 hex digits and 4 hyphens of a GUID without its braces.
    EXPECT_EQ(36u, vvid.Length()) << "a rejected read made no identifier of its own";
}

TEST(TaskRecord, SettersApplyTheirRules) {
    CComPtr<IFinishTask> owner;
    owner.Attach(MakeFinishTask(5));
    ITask* t = owner;
    struct EpgCase { VARIANT_BOOL in; VARIANT_BOOL out; };
    // Only VARIANT_TRUE, which is -1, switches the flag on; 1 and 2 are stored as false.
    for (const EpgCase& c : {EpgCase{1, VARIANT_FALSE}, EpgCase{VARIANT_TRUE, VARIANT_TRUE}, EpgCase{0, VARIANT_FALSE},
                             EpgCase{2, VARIANT_FALSE}}) {
        VARIANT_BOOL v = 77;
        ASSERT_EQ(S_OK, t->put_openEpg(c.in));
        ASSERT_EQ(S_OK, t->get_openEpg(&v));
        EXPECT_EQ(c.out, v) << c.in;
    }
    // Unlike openEpg, any value other than 0 counts as set here and is read back as 1: 5 and -1
    // both give 1.
    for (long in : {5L, -1L, 1L, 0L}) {
        long v = 77;
        ASSERT_EQ(S_OK, t->put_disableDownload(in));
        ASSERT_EQ(S_OK, t->get_disableDownload(&v));
        EXPECT_EQ(in != 0 ? 1 : 0, v) << in;
    }
    ASSERT_EQ(S_OK, t->put_FileExist(3));
    VARIANT_BOOL exists = 0;
    ASSERT_EQ(S_OK, t->get_FileExist(&exists));
    EXPECT_EQ(3, exists) << "stored unchanged";

    ASSERT_EQ(S_OK, t->put_fileSize(5LL << 30));
    LONGLONG size = 0;
    ASSERT_EQ(S_OK, t->get_fileSize(&size));
    EXPECT_EQ(5LL << 30, size);

    const wchar_t raw[] = L"a\0b";
    // The length 3 is given because counting up to the first null would stop after "a". The setter
    // has to copy by length as well, or the string comes back shorter.
    CComBSTR withNull(raw, 3);
    ASSERT_EQ(S_OK, t->put_userName(withNull));
    CComBSTR back;
    ASSERT_EQ(S_OK, t->get_userName(&back));
    EXPECT_EQ(3u, back.Length());
    EXPECT_NE(withNull.m_str, back.m_str) << "a copy, not the caller's string";
    // Null clears the string, and the getter then gives null again rather than an empty string.
    ASSERT_EQ(S_OK, t->put_userName(nullptr));
    ASSERT_EQ(S_OK, t->get_userName(&back));
    EXPECT_EQ(nullptr, back.m_str);
}

TEST(TaskRecord, VVIdIsMadeOnceAndCanBeReplaced) {
    CComPtr<IFinishTask> owner;
    owner.Attach(MakeFinishTask(5));
    CComBSTR first, second;
    ASSERT_EQ(S_OK, owner->get_VVId(&first));
    // The second read must return the identifier made by the first, since a new one on every read
    // could not identify the task.
    ASSERT_EQ(S_OK, owner->get_VVId(&second));
    ASSERT_EQ(36u, first.Length());
    EXPECT_EQ(Str(first), Str(second));
    EXPECT_EQ(std::wstring::npos, Str(first).find_first_of(L"{}"));
    // The first group of a GUID has 8 digits, so the first hyphen is at index 8.
    EXPECT_EQ(L'-', first.m_str[8]);

    CComPtr<IFinishTask> other;
    other.Attach(MakeFinishTask(6));
    CComBSTR third;
    ASSERT_EQ(S_OK, other->get_VVId(&third));
    EXPECT_NE(Str(first), Str(third));

    // A value that is set replaces the identifier already made, and later reads return it.
    ASSERT_EQ(S_OK, owner->put_VVId(CComBSTR(L"given")));
    ASSERT_EQ(S_OK, owner->get_VVId(&second));
    EXPECT_EQ(L"given", Str(second));
}

TEST(TaskRecord, SavePathMarksTheRecordUnlessSuppressed) {
    CComPtr<IFinishTask> owner;
    owner.Attach(MakeFinishTask(5));
    // The cast is valid because MakeFinishTask creates a CFinishTask.
    CFinishTask* task = static_cast<CFinishTask*>(owner.p);
    ITaskImpl* record = task->GetTaskImpl();
    // The maker has already set the type and the channel, so this also shows that those two
    // setters do not mark the record.
    EXPECT_FALSE(record->IsDirty());
    EXPECT_FALSE(record->SuppressDirty(true));
    ASSERT_EQ(S_OK, owner->put_savePath(CComBSTR(L"C:\\a.mp4")));
    EXPECT_FALSE(record->IsDirty()) << "suppressed";
    // The path change made under suppression is not caught up on afterwards: the record is still
    // clean two lines further on.
    EXPECT_TRUE(record->SuppressDirty(false)) << "returns the previous flag";
    ASSERT_EQ(S_OK, owner->put_userName(CComBSTR(L"x")));
    EXPECT_FALSE(record->IsDirty()) << "only the path marks";
    ASSERT_EQ(S_OK, owner->put_savePath(CComBSTR(L"C:\\b.mp4")));
    EXPECT_TRUE(record->IsDirty());
    record->SetDirty(false);
    EXPECT_FALSE(record->IsDirty());
}

// Holds a target file and the two working files next to it, whose names are the full target name
// plus ".kyd" and ".kyd.cfg". The manager is a fixture member and so outlives the tasks, which are
// local to the tests.
class DeleteFiles : public ::testing::Test {
protected:
    std::wstring Target() const { return m_dir.File(L"\u7b2c1\u96c6 'x'.mp4"); }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void MakeFiles(bool withTarget) {
        if (withTarget) {
            ASSERT_TRUE(WriteFileBytes(Target(), "video"));
        }
        ASSERT_TRUE(WriteFileBytes(Target() + L".kyd", "part"));
        ASSERT_TRUE(WriteFileBytes(Target() + L".kyd.cfg", "cfg"));
    }
    // A task of type taskType whose target is Target(), with the fake manager.
    CComPtr<ITask> MakeTask(long taskType) {
        CComPtr<ITask> task;
        if (taskType == 1) {
            // Both makers return an owned reference, so the pointer is attached; assigning it
            // would add a second reference that nobody releases.
            task.Attach(CFakeDownloadingTask::Make(9));
        } else {
            task.Attach(MakeFinishTask(9));
        }
        // Sets the type again although the makers already did, so the record holds the type the
        // test asked for.
        task->put_taskType(taskType);
        task->put_savePath(CComBSTR(Target().c_str()));
        task->put_origName(CComBSTR(L"\u8282\u76ee"));
        // The record, and with it the manager, is reached through the internal interface, which
        // both kinds of task offer.
        CComQIPtr<ITaskInternal> internal(task.p);
        internal->GetTaskImpl()->SetMgr(&m_mgr);
        return task;
    }
    TempDir m_dir;
    FakeMgr m_mgr;
};

TEST_F(DeleteFiles, ADownloadingTaskRemovesBothWorkingFilesEvenWithoutTheTarget) {
    // Only the working files are made. A task of type 1 has to remove them without stopping at the
    // missing target.
    MakeFiles(false);
    CComPtr<ITask> task = MakeTask(1);
    EXPECT_EQ(S_OK, task->DeleteFile());
    EXPECT_FALSE(FileExists(Target() + L".kyd"));
    EXPECT_FALSE(FileExists(Target() + L".kyd.cfg"));
    EXPECT_EQ(nullptr, m_mgr.m_deleteFailRecords) << "a missing target is no failure";
}

TEST_F(DeleteFiles, AFinishedTaskRemovesOnlyItsFile) {
    MakeFiles(true);
    CComPtr<ITask> task = MakeTask(2);
    EXPECT_EQ(S_OK, task->DeleteFile());
    EXPECT_FALSE(FileExists(Target()));
    // The working files belong to type 1; a task of type 2 leaves them alone even when they lie
    // next to its file.
    EXPECT_TRUE(FileExists(Target() + L".kyd"));
    EXPECT_TRUE(FileExists(Target() + L".kyd.cfg"));
}

TEST_F(DeleteFiles, ALockedFileStaysAndIsRecordedForTheManager) {
    MakeFiles(true);
    // Share mode 0 keeps others from opening the file while the handle is open, so deleting it
    // fails.
    HANDLE lock = CreateFileW(Target().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    CComPtr<ITask> task = MakeTask(1);
    EXPECT_EQ(S_OK, task->DeleteFile());
    // The second call shows that each failed attempt adds its own entry. DeleteFile still returns
    // S_OK, so the failure is known only from the manager's record.
    EXPECT_EQ(S_OK, task->DeleteFile());
    CloseHandle(lock);
    EXPECT_TRUE(FileExists(Target()));
    EXPECT_FALSE(FileExists(Target() + L".kyd")) << "the working files go all the same";
    // The entry is the task's origName, not its path; the line feed is added by the fake manager.
    EXPECT_EQ(L"\u8282\u76ee\n\u8282\u76ee\n", Str(m_mgr.m_deleteFailRecords));
}

TEST_F(DeleteFiles, AnEmptyPathDeletesNothingInTheCurrentFolder) {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    SetCurrentDirectoryW(m_dir.path().c_str());
    // An empty path plus ".kyd" would name exactly this file, relative to the current folder. It
    // has to survive.
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L".kyd"), "x"));
    CComPtr<ITask> task = MakeTask(1);
    task->put_savePath(nullptr);
    EXPECT_EQ(S_OK, task->DeleteFile());
    // Windows does not remove a folder that is the current one, so the old folder is restored
    // before m_dir is cleaned up.
    SetCurrentDirectoryW(cwd);
    EXPECT_TRUE(FileExists(m_dir.File(L".kyd")));
}

TEST(FinishTask, SaveRecordWritesTheFinishedRowWhateverItHeld) {
    TempDir dir;
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(dir.File(L"TaskInfo")));
    TaskInfoRecord old;
    // The row starts with values that the save has to replace, such as CompSize 1 and IntField1 1,
    // so an update that skips a column shows up below.
    old.TaskId = 4; old.ChannelId = 40; old.CatalogId = 2; old.DownState = 0; old.CompSize = 1; old.IntField1 = 1;
    old.IntField6 = 6;
    ASSERT_TRUE(store.Insert(old));

    // With the store behind it, the fake carries the update through to the table, and the row can
    // be read back from there.
    FakeMgr mgr(nullptr, &store);
    CComPtr<IFinishTask> task;
    task.Attach(MakeFinishTask(40));
    CComQIPtr<ITaskInternal> internal(task.p);
    EXPECT_EQ(0, internal->SaveRecord()) << "no manager: nothing written";
    EXPECT_TRUE(mgr.updates.empty());

    internal->GetTaskImpl()->SetMgr(&mgr);
    // The update finds its row by task id, so without this the stored row would stay as it was.
    task->put_taskIdInDb(4);
    task->put_catalogId(2);
    // Needs more than 32 bits. The one size goes into both Size and CompSize, as a finished file
    // is complete.
    task->put_fileSize(0x1'2345'6789LL);
    task->put_disableDownload(1);
    task->put_playInfoState(0);
    task->put_vtp(9);
    task->put_selFt(-1);
    task->put_userName(CComBSTR(L"user"));
    task->put_origName(CComBSTR(L"orig"));
    task->put_hjName(CComBSTR(L"hj"));
    task->put_hjId(12);
    task->put_openEpg(VARIANT_TRUE);
    task->put_finishTime(CComBSTR(L"2024-3-04-05-06-07"));
    EXPECT_EQ(1, internal->SaveRecord());

    TaskInfoRecord r;
    // Finds the row only because the save marked it as completed; the return value is its task id
    // 4.
    ASSERT_EQ(4, store.GetFinishedRecord(40, 2, r));
    EXPECT_EQ(1, r.IsCompleted);
    // 3 is the code stored for the finished step; the row held 0 before.
    EXPECT_EQ(3, r.DownState);
    EXPECT_EQ(0x1'2345'6789LL, r.Size);
    EXPECT_EQ(0x1'2345'6789LL, r.CompSize);
    EXPECT_EQ(0, r.IntField1);
    EXPECT_EQ(1, r.IntField2);
    EXPECT_EQ(0, r.IntField6) << "a save writes 0, neither the stored nor the task's vtp";
    EXPECT_EQ(-1, r.IntField5);
    EXPECT_EQ(12, r.IntField7);
    EXPECT_EQ(1, r.IntField8);
    // The three texts differ so that a mix-up shows: userName goes to Name, origName to TextField0
    // and hjName to TextField1.
    EXPECT_EQ(L"user", r.Name);
    EXPECT_EQ(L"orig", r.TextField0);
    EXPECT_EQ(L"hj", r.TextField1);
    EXPECT_EQ(L"2024-3-04-05-06-07", r.CompTime);
}

TEST(FinishTask, ReDownloadGoesToTheManagerWhenThereIsOne) {
    CComPtr<IFinishTask> task;
    task.Attach(MakeFinishTask(3));
    EXPECT_EQ(S_OK, task->ReDownload()) << "no manager: only logged";
    FakeMgr mgr;
    CComQIPtr<ITaskInternal>(task.p)->GetTaskImpl()->SetMgr(&mgr);
    EXPECT_EQ(S_OK, task->ReDownload());
    // One entry, so the call made before there was a manager was dropped and not kept for later.
    ASSERT_EQ(1u, mgr.downloadAgain.size());
    EXPECT_EQ(task.p, mgr.downloadAgain[0]);
}

// A host script reaches the members by name through IDispatch.
TEST(FinishTask, MembersAreReachedByNameThroughIDispatch) {
    CComPtr<IFinishTask> task;
    task.Attach(MakeFinishTask(3));
    CComQIPtr<IDispatch> disp(task.p);
    ASSERT_TRUE(disp);
    struct Case { const wchar_t* name; DISPID id; };
    // The ids are part of the contract with callers that bind by number, so a member must keep its
    // id when others are added.
    const Case cases[] = {{L"taskType", 1}, {L"channelId", 2}, {L"fileSize", 8}, {L"DeleteFile", 13},
                          {L"openEpg", 23}, {L"QuanPin", 29}, {L"finishTime", 101}, {L"ReDownload", 102}};
    for (const Case& c : cases) {
        // GetIDsOfNames takes a pointer to non-const text, hence the cast.
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        EXPECT_EQ(S_OK, disp->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)) << c.name;
        EXPECT_EQ(c.id, id) << c.name;
    }
    CComVariant arg(L"\u4e2d\u6587");
    // A property put through Invoke has to name its value argument DISPID_PROPERTYPUT. The
    // parameters therefore hold one argument, of which one is named.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&arg, &put, 1, 1};
    // Id 5 is userName, which the getter below confirms.
    ASSERT_EQ(S_OK, disp->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                                 nullptr));
    CComBSTR name;
    ASSERT_EQ(S_OK, task->get_userName(&name));
    EXPECT_EQ(L"\u4e2d\u6587", Str(name));

    ASSERT_EQ(S_OK, task->put_fileSize(6LL << 30));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    CComVariant result;
    ASSERT_EQ(S_OK, disp->Invoke(8, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                 nullptr));
    // The size has to travel as a 64-bit variant; 6 GiB does not fit into a 32-bit one.
    EXPECT_EQ(VT_I8, result.vt);
    EXPECT_EQ(6LL << 30, result.llVal);
}

// A downloading task asks everything of its manager through the manager's narrow interface:
// any manager that implements it is asked, not only the download manager itself.
class DownloadingTaskManager : public ::testing::Test {
protected:
    void SetUp() override {
        CComObject<CDownloadingTask>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
        // The new object has a reference count of 0, and this assignment adds the reference that
        // keeps it alive.
        m_task = object;
        m_task->put_channelId(5);
        m_task->put_curState(kTaskStepPaused);
        CComQIPtr<ITaskInternal>(m_task.p)->GetTaskImpl()->SetMgr(&m_mgr);
    }
    long Step() {
        long step = 0;
        m_task->get_curState(&step);
        return step;
    }
    CallLog m_log;
    // The order of the members matters: the log comes before the manager that keeps its address,
    // and the task comes last so that it is destroyed before the manager it points to.
    FakeMgr m_mgr{&m_log};
    CComPtr<IDownloadingTask> m_task;
};

TEST_F(DownloadingTaskManager, BeginDownloadAsksTheManagerForPrivilegeAndASlot) {
    struct Case {
        const char* name;
        bool privilege;
        long running;  // of the manager's three slots
        HRESULT result;
        long step;
        size_t rowsWritten;  // the step is kept in the task's row
        CallLog log;
    };
    // The logs fix the order of the questions: privilege first, then the slots. With 3 of 3
    // running the task waits, its row is written and an event goes out. With 2 running a slot is
    // free, but the start fails and the step stays paused. The row itself leaves no line in the
    // log and is counted separately.
    const Case cases[] = {
        {"privilege refused", false, 0, S_FALSE, kTaskStepPaused, 0, {L"check privilege 5"}},
        {"every slot taken", true, 3, S_OK, kTaskStepWaiting, 1,
         {L"check privilege 5", L"count tasks", L"completed in store 5", L"event 32 5"}},
        // A slot is free, but no downloader can be made without the downloader's module.
        {"no downloader", true, 2, S_FALSE, kTaskStepPaused, 0, {L"check privilege 5", L"count tasks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Task and manager are shared by all cases, so what the previous case left behind is
        // cleared first.
        m_log.clear();
        m_mgr.updates.clear();
        // Sets the step directly: unlike SetDownloadingStep it writes no row and no log line, so
        // the counts below belong to BeginDownload.
        m_task->put_curState(kTaskStepPaused);
        m_mgr.privilegeEnough = c.privilege;
        m_mgr.runningTasks = c.running;
        EXPECT_EQ(c.result, m_task->BeginDownload());
        EXPECT_EQ(c.step, Step());
        EXPECT_EQ(c.log, m_log);
        // Has to be an ASSERT, because updates[0] is read below when a row is expected.
        ASSERT_EQ(c.rowsWritten, m_mgr.updates.size());
        if (c.rowsWritten) {
            EXPECT_EQ(DownStateFromTaskStep(c.step), m_mgr.updates[0].DownState);
        }
    }
}

TEST_F(DownloadingTaskManager, ARowTheStoreHoldsAsFinishedIsNotWrittenBack) {
    m_task->SetDownloadingStep(kTaskStepFailed);
    const size_t written = m_mgr.updates.size();
    EXPECT_EQ(1u, written) << "a step change writes the row";
    // From here on the store answers that channel 5 is finished. The next step change must not
    // write, or it would turn the finished row back into a downloading one.
    m_mgr.completedChannels.insert(5);
    m_task->SetDownloadingStep(kTaskStepPaused);
    EXPECT_EQ(written, m_mgr.updates.size());
    EXPECT_EQ(S_OK, m_task->ReDownload());
    // Only the last line is compared, as the step changes before it have left lines of their own.
    EXPECT_EQ(L"download again 5", m_log.back());
}

}  // namespace
