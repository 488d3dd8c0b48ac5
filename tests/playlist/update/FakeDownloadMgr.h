/*
 * Answers IDownloadMgr calls for the playlist tests without a real download manager behind them.
 * AddHjTask2 and ShowCollectionDlg return S_OK and write down what happened; the other manager
 * methods return E_NOTIMPL and leave their arguments alone. A test registers an instance as a host
 * service, lets the playlist work and then reads tasks and dialogs straight from the object.
 * Nothing in the class resets these two, so a test that sends several cases through one instance
 * has to clear both between them.
 */
#pragma once
// A download manager that records the episodes the playlist hands it and the collection
// dialogs it is asked to open; everything else it does not answer.
#include <windows.h>
#include <string>
#include <vector>

#include "tamrel.h"
#include "tests/playlist/update/UpdateFakes.h"

namespace update_test {

// A pure method added to IDownloadMgr needs an override here or in FakeObject; without one the
// class turns abstract and creating it with new no longer compiles.
class FakeDownloadMgr : public FakeObject<IDownloadMgr> {
public:
    // Holds the strings as std::wstring copies, so a task can be read after the caller has freed
    // its BSTRs. AddHjTask2 fills the struct by position, and swapping two of the long fields here
    // would still compile while mixing up their values.
    struct Task {
        long channelId, catalogId, collectionId, channelType;
        std::wstring name, collectionName;
        long disabled, reserved;
    };
    std::vector<Task> tasks;  // AddHjTask2 calls in order
    int dialogs = 0;          // ShowCollectionDlg calls

    // The last three arguments have no name and are not recorded, so a test cannot check them
    // through this class.
    STDMETHODIMP AddHjTask2(LONG channelId, LONG catalogId, LONG collectionId, LONG channelType, BSTR name,
                            BSTR collectionName, LONG disabled, LONG reserved, LONG, BSTR, BSTR) override {
        // A null BSTR is a legal empty string in COM, but building a std::wstring from a null
        // pointer is undefined, so null is stored as L"".
        tasks.push_back({channelId, catalogId, collectionId, channelType, name ? name : L"",
                         collectionName ? collectionName : L"", disabled, reserved});
        return S_OK;
    }
    // The argument is dropped: a test can tell how often the dialog was asked for, not for which
    // collection.
    STDMETHODIMP ShowCollectionDlg(LONG) override {
        ++dialogs;
        return S_OK;
    }
    // From here on the out parameters stay as the caller left them, so code under test must look
    // at the HRESULT before it reads a result.
    STDMETHODIMP AddDownloadEventListener(IDownloadEventFilter*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveDownloadEventListener(IDownloadEventFilter*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTaskFolder(LONG, ITaskFolder**) override { return E_NOTIMPL; }
    STDMETHODIMP downloadChannel(LONG, LONG, BSTR, LONG, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveTask(IDispatch*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveTaskByChannelId(LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP KyPDownloadCallBack(LONG, LONG, IDispatch*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP newDownloadCallBack(LONG, VARIANT_BOOL, BSTR, LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP AutoBeginNextWaitTask(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP hasDownloadingTasks(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP setDefaultSavePath(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP setMaxDownloader(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP showTipDlg(LONG, LONG, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP lockVasDlg(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseDownloadMgr() override { return E_NOTIMPL; }
    STDMETHODIMP AddCurrentPlaying(LONG, LONG, LONG, BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP requestEvent(LONG, IDownloadEventFilter*) override { return E_NOTIMPL; }
    STDMETHODIMP AddHjTask(LONG, LONG, LONG, LONG, BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP downloadChannel2(ITask*, IDownloadingTask**) override { return E_NOTIMPL; }
    STDMETHODIMP AddHjPlayLinks(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetCollectionFolder(ICollectionFolder**) override { return E_NOTIMPL; }
    STDMETHODIMP CloseAllCollectionWindow(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetDeleteFileFailRecords(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTask(LONG, LONG, LONG, ITask**) override { return E_NOTIMPL; }
    STDMETHODIMP ClearDeleteFileFailRecords() override { return E_NOTIMPL; }
    STDMETHODIMP downloadChannelEx(LONG, LONG, BSTR, LONG, BSTR, LONG, LONG, LONG, BSTR, BSTR) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetTaskPlayInfo(LONG, IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDownloadDefaultSavePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetVideoDownloadState(VARIANT_BOOL, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP IsDownloadUrl(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMaxDownloader(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetClkShutDown(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetClkShutDown(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetLockShutDown(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetLockShutDown(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnShutDown() override { return E_NOTIMPL; }
    STDMETHODIMP get_ShutDownType(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ShutDownType(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP HasFullScreenQuit() override { return E_NOTIMPL; }
    STDMETHODIMP PopShutDown() override { return E_NOTIMPL; }
    STDMETHODIMP SetHasItemDown(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_ShutWithEnd(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ShutWithEnd(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP PlayTask(IDispatch*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP IsPrivilegeEnough(IDispatch*) override { return E_NOTIMPL; }

protected:
    // True for the exact IID of IDownloadMgr and false for the rest, so whatever other interfaces
    // the object answers must be decided in FakeObject.
    bool Answers(REFIID iid) const override { return iid == __uuidof(IDownloadMgr); }
};

}  // namespace update_test
