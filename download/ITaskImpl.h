#pragma once
// The record every task carries, downloading or finished: the properties of ITask with
// their rules, the save mark, the manager back pointer and DeleteFile. A plain class (no
// COM identity); the task classes derive from it beside their COM bases and answer ITask
// through CTaskDispatchImpl.
#include <windows.h>
#include <oaidl.h>

#include "platform/ComBSTR.h"

class IDownloadTaskMgrOps;
struct TaskInfoRecord;

class ITaskImpl {
public:
    ITaskImpl() noexcept = default;
    ~ITaskImpl() noexcept = default;
    ITaskImpl(const ITaskImpl&) = delete;
    ITaskImpl& operator=(const ITaskImpl&) = delete;

    // The overridable part, in its fixed table order.
    virtual HRESULT STDMETHODCALLTYPE get_vtp(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_vtp(long newVal);
    virtual HRESULT STDMETHODCALLTYPE get_selFt(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_selFt(long newVal);
    virtual HRESULT STDMETHODCALLTYPE get_ft(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_ft(long newVal);
    virtual HRESULT STDMETHODCALLTYPE get_disableDownload(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_disableDownload(long newVal);
    virtual HRESULT STDMETHODCALLTYPE get_playInfoState(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_playInfoState(long newVal);
    virtual HRESULT STDMETHODCALLTYPE get_startMode(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_startMode(long newVal);
    virtual HRESULT STDMETHODCALLTYPE get_hjName(BSTR* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_hjName(BSTR newVal);
    virtual HRESULT STDMETHODCALLTYPE get_hjType(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_hjType(long newVal);
    virtual HRESULT STDMETHODCALLTYPE get_hjId(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_hjId(long newVal);
    virtual HRESULT STDMETHODCALLTYPE get_taskIdInDb(long* pVal);
    virtual HRESULT STDMETHODCALLTYPE put_taskIdInDb(long newVal);
    // Deletes the target file, and for a downloading task the downloader's ".kyd" and
    // ".kyd.cfg" working files; a file that stays is reported to the manager. Always S_OK.
    virtual HRESULT STDMETHODCALLTYPE DeleteFile();

    HRESULT STDMETHODCALLTYPE get_taskType(long* pVal);
    HRESULT STDMETHODCALLTYPE put_taskType(long newVal);
    HRESULT STDMETHODCALLTYPE get_channelId(long* pVal);
    HRESULT STDMETHODCALLTYPE put_channelId(long newVal);
    HRESULT STDMETHODCALLTYPE get_catalogId(long* pVal);
    HRESULT STDMETHODCALLTYPE put_catalogId(long newVal);
    HRESULT STDMETHODCALLTYPE get_origName(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_origName(BSTR newVal);
    HRESULT STDMETHODCALLTYPE get_userName(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_userName(BSTR newVal);
    HRESULT STDMETHODCALLTYPE get_savePath(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_savePath(BSTR newVal);
    HRESULT STDMETHODCALLTYPE get_createTime(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_createTime(BSTR newVal);
    HRESULT STDMETHODCALLTYPE get_fileSize(LONGLONG* pVal);
    HRESULT STDMETHODCALLTYPE put_fileSize(LONGLONG newVal);
    HRESULT STDMETHODCALLTYPE get_fileFmt(long* pVal);
    HRESULT STDMETHODCALLTYPE put_fileFmt(long newVal);
    HRESULT STDMETHODCALLTYPE get_channelType(long* pVal);
    HRESULT STDMETHODCALLTYPE put_channelType(long newVal);
    HRESULT STDMETHODCALLTYPE get_costTime(long* pVal);
    HRESULT STDMETHODCALLTYPE put_costTime(long newVal);
    HRESULT STDMETHODCALLTYPE get_openEpg(VARIANT_BOOL* pVal);
    HRESULT STDMETHODCALLTYPE put_openEpg(VARIANT_BOOL newVal);
    HRESULT STDMETHODCALLTYPE get_ClientType(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_ClientType(BSTR newVal);
    // Made from a new GUID on the first read of a task without one.
    HRESULT STDMETHODCALLTYPE get_VVId(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_VVId(BSTR newVal);
    HRESULT STDMETHODCALLTYPE get_hjFolderName(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_hjFolderName(BSTR newVal);
    HRESULT STDMETHODCALLTYPE get_selFtName(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_selFtName(BSTR newVal);
    HRESULT STDMETHODCALLTYPE get_FileExist(VARIANT_BOOL* pVal);
    HRESULT STDMETHODCALLTYPE put_FileExist(VARIANT_BOOL newVal);
    HRESULT STDMETHODCALLTYPE get_QuanPin(BSTR* pVal);
    HRESULT STDMETHODCALLTYPE put_QuanPin(BSTR newVal);

    void SetMgr(IDownloadTaskMgrOps* mgr) noexcept { m_pMgr = mgr; }
    IDownloadTaskMgrOps* GetMgr() const noexcept { return m_pMgr; }
    void SetDirty(bool dirty) noexcept { m_bDirty = dirty; }
    bool IsDirty() const noexcept { return m_bDirty; }
    // Sets the suppression of the save mark for savePath; returns the previous flag.
    bool SuppressDirty(bool suppress) noexcept;
    // The columns both task kinds write from the record alike (key, names, path, times,
    // sizes, format and collection fields); each writer then sets its own.
    void MakeRecord(TaskInfoRecord& record) const;

protected:
    // A getter's answer: E_POINTER for a null out-place, else the value (a copy for a string).
    template <class T>
    static HRESULT GetValue(T value, T* out) noexcept {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    static HRESULT GetText(const CComBSTR& value, BSTR* out) noexcept {
        if (!out) return E_POINTER;
        return value.CopyTo(out);
    }
    // Removes the downloader's working files beside savePath.
    void DeleteTmpFile(const CComBSTR& savePath) noexcept;

    long m_taskIdInDb = -1;       // TaskId of the task's row, -1 while it has none
    long m_taskType = 0;          // a TaskType, 0 not set
    long m_channelId = 0;         // below 1: not a task that can be downloaded
    long m_catalogId = 0;         // with the channel id the key of the row
    long m_hjId = 0;              // collection id, 0 for a single programme
    long m_hjType = 0;            // collection type
    LONGLONG m_fileSize = 0;      // total size in bytes
    long m_costTime = 0;          // milliseconds spent downloading, over all runs
    long m_fileFmt = 0;           // file format code
    long m_channelType = 0;       // bit set of channel kinds
    long m_startMode = 0;         // start mode for the download-information request
    long m_ft = 0;                // the programme's format (definition) code
    long m_selFt = -1;            // format chosen for the download, -1 none
    long m_playInfoState = 0;     // state of the play information
    long m_disableDownload = 0;   // 1 when the download was refused, else 0
    long m_vtp = 0;               // programme attribute carried for the player
    CComBSTR m_origName;          // the programme's own name
    CComBSTR m_userName;          // name given to the downloaded file
    CComBSTR m_savePath;          // full path of the target file
    CComBSTR m_createTime;        // creation time text
    CComBSTR m_hjName;            // collection name
    CComBSTR m_ClientType;        // client type text for the downloader
    CComBSTR m_VVId;              // download identifier, null until first read
    long m_openEpg = 0;           // open-programme-guide flag, 0 or 1
    CComBSTR m_hjFolderName;      // folder used for the collection's files
    bool m_bDirty = false;        // changed since last written to the store
    bool m_bSuppressDirty = false;// while set, savePath leaves the save mark alone
    CComBSTR m_selFtName;         // display name of m_selFt
    VARIANT_BOOL m_FileExist = VARIANT_TRUE;  // file on disk, as the windows last saw it
    CComBSTR m_QuanPin;           // pinyin of the name
    IDownloadTaskMgrOps* m_pMgr = nullptr;  // owning manager, not counted (it outlives its tasks); null none
};
