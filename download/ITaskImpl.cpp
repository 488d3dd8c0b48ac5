/*
 * Holds the properties shared by downloading and finished tasks, deletes a task's files and copies
 * its fields into a store record. Number setters mostly store what they are given, while text
 * setters go through PutString, which replaces a field only once the new copy exists. Of the
 * setters only put_savePath raises the save mark, unless SuppressDirty has turned that off.
 * DeleteFile works from the save path and tells the manager, when there is one, about a file that
 * stays. MakeRecord fills only part of the record, so its caller has to set the remaining columns.
 */
#include "download/ITaskImpl.h"

#include <objbase.h>

#include "download/DownloadApi.h"
#include "download/IDownloadTaskMgrOps.h"
#include "download/TaskInfoRecord.h"
#include "platform/DebugTrace.h"

namespace {

// Keeps the argument's full length, embedded nulls included.
HRESULT PutString(CComBSTR& field, BSTR value) noexcept {
    // Null clears the field and counts as success.
    if (!value) {
        field.Empty();
        return S_OK;
    }
    // SysStringLen reads the stored length, where a scan would stop at the first null character:
    // "a", null, "b" stays three characters long. The field is untouched until the copy has
    // succeeded, so after E_OUTOFMEMORY it still has its old text.
    CComBSTR copy(value, SysStringLen(value));
    if (!copy) return E_OUTOFMEMORY;
    field = static_cast<CComBSTR&&>(copy);
    return S_OK;
}

// A null field becomes an empty string, so the record does not tell an unset text from an empty
// one. Building the string can throw when memory runs out.
std::wstring FromBstr(const CComBSTR& s) { return s.m_str ? std::wstring(s.m_str, s.Length()) : std::wstring(); }

// A null or empty path counts as absent. A directory counts as present, since only the attribute
// lookup has to succeed.
bool PathExists(const wchar_t* path) noexcept {
    return path && *path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

HRESULT ITaskImpl::get_vtp(long* pVal) { return GetValue(m_vtp, pVal); }
HRESULT ITaskImpl::put_vtp(long newVal) { m_vtp = newVal; return S_OK; }
HRESULT ITaskImpl::get_selFt(long* pVal) { return GetValue(m_selFt, pVal); }
HRESULT ITaskImpl::put_selFt(long newVal) { m_selFt = newVal; return S_OK; }
HRESULT ITaskImpl::get_ft(long* pVal) { return GetValue(m_ft, pVal); }
HRESULT ITaskImpl::put_ft(long newVal) { m_ft = newVal; return S_OK; }
HRESULT ITaskImpl::get_disableDownload(long* pVal) { return GetValue(m_disableDownload, pVal); }
// Any non-zero value is stored as 1, so putting -1 reads back as 1.
HRESULT ITaskImpl::put_disableDownload(long newVal) { m_disableDownload = newVal != 0 ? 1 : 0; return S_OK; }
HRESULT ITaskImpl::get_playInfoState(long* pVal) { return GetValue(m_playInfoState, pVal); }
HRESULT ITaskImpl::put_playInfoState(long newVal) { m_playInfoState = newVal; return S_OK; }
HRESULT ITaskImpl::get_startMode(long* pVal) { return GetValue(m_startMode, pVal); }
HRESULT ITaskImpl::put_startMode(long newVal) { m_startMode = newVal; return S_OK; }
HRESULT ITaskImpl::get_hjName(BSTR* pVal) { return GetText(m_hjName, pVal); }
HRESULT ITaskImpl::put_hjName(BSTR newVal) { return PutString(m_hjName, newVal); }
HRESULT ITaskImpl::get_hjType(long* pVal) { return GetValue(m_hjType, pVal); }
HRESULT ITaskImpl::put_hjType(long newVal) { m_hjType = newVal; return S_OK; }
HRESULT ITaskImpl::get_hjId(long* pVal) { return GetValue(m_hjId, pVal); }
HRESULT ITaskImpl::put_hjId(long newVal) { m_hjId = newVal; return S_OK; }
HRESULT ITaskImpl::get_taskIdInDb(long* pVal) { return GetValue(m_taskIdInDb, pVal); }
HRESULT ITaskImpl::put_taskIdInDb(long newVal) { m_taskIdInDb = newVal; return S_OK; }

HRESULT ITaskImpl::DeleteFile() {
    const long taskType = m_taskType;
    CComBSTR savePath(m_savePath);
    // The working files go first, because an unfinished download may have no target file yet and
    // the check below would then return before they were removed.
    if (taskType == kTaskTypeDownloading) DeleteTmpFile(savePath);

    if (!PathExists(savePath)) {
        DebugTrace(L"[DownloadMgr]ITaskImpl::DeleteFile:文件%s不存在，无法删除,不提示!!!!",
                   savePath.m_str ? savePath.m_str : L"");
        return S_OK;
    }
    DebugTrace(L"[DownloadMgr]ITaskImpl::DeleteFile: filename=%s", savePath.m_str);
    // A failed delete matters only while the path is still there; a file that vanished after the
    // first check is not reported.
    if (!::DeleteFileW(savePath) && PathExists(savePath)) {
        DebugTrace(L"[DownloadMgr]ITaskImpl::file is using, can not be deleted.%s", savePath.m_str);
        // The manager takes over the BSTR, so it gets a copy of its own and the field stays valid.
        // Without a manager the failure is only traced.
        if (m_pMgr) m_pMgr->AddDeleteFileFailRecord(m_origName.Copy());
    }
    return S_OK;
}

void ITaskImpl::DeleteTmpFile(const CComBSTR& savePath) noexcept {
    // Without a target path the names would be ".kyd" and ".kyd.cfg" in whatever folder is current.
    if (savePath.Length() == 0) return;
    // The extensions are added to the full path: "D:\a.mp4" gives "D:\a.mp4.kyd" and
    // "D:\a.mp4.kyd.cfg". A missing file is no error here, as the result of the delete is not
    // looked at.
    for (const wchar_t* ext : {L".kyd", L".kyd.cfg"}) {
        CComBSTR name(savePath);
        // If one name cannot be built, the loop still tries the other.
        if (FAILED(name.Append(ext))) continue;
        ::DeleteFileW(name);
        DebugTrace(L"[DownloadMgr]ITaskImpl::DeleteTmpFile: filename=%s", name.m_str);
    }
}

HRESULT ITaskImpl::get_taskType(long* pVal) { return GetValue(m_taskType, pVal); }
HRESULT ITaskImpl::put_taskType(long newVal) { m_taskType = newVal; return S_OK; }
HRESULT ITaskImpl::get_channelId(long* pVal) { return GetValue(m_channelId, pVal); }
HRESULT ITaskImpl::put_channelId(long newVal) { m_channelId = newVal; return S_OK; }
HRESULT ITaskImpl::get_catalogId(long* pVal) { return GetValue(m_catalogId, pVal); }
HRESULT ITaskImpl::put_catalogId(long newVal) { m_catalogId = newVal; return S_OK; }
HRESULT ITaskImpl::get_origName(BSTR* pVal) { return GetText(m_origName, pVal); }
HRESULT ITaskImpl::put_origName(BSTR newVal) { return PutString(m_origName, newVal); }
HRESULT ITaskImpl::get_userName(BSTR* pVal) { return GetText(m_userName, pVal); }
HRESULT ITaskImpl::put_userName(BSTR newVal) { return PutString(m_userName, newVal); }
HRESULT ITaskImpl::get_savePath(BSTR* pVal) { return GetText(m_savePath, pVal); }
HRESULT ITaskImpl::put_savePath(BSTR newVal) {
    // The mark is raised without comparing the texts, so putting the same path again also makes
    // the task due for saving.
    if (!m_bSuppressDirty) m_bDirty = true;
    return PutString(m_savePath, newVal);
}
HRESULT ITaskImpl::get_createTime(BSTR* pVal) { return GetText(m_createTime, pVal); }
HRESULT ITaskImpl::put_createTime(BSTR newVal) { return PutString(m_createTime, newVal); }
HRESULT ITaskImpl::get_fileSize(LONGLONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_fileSize;
    return S_OK;
}
HRESULT ITaskImpl::put_fileSize(LONGLONG newVal) { m_fileSize = newVal; return S_OK; }
HRESULT ITaskImpl::get_fileFmt(long* pVal) { return GetValue(m_fileFmt, pVal); }
HRESULT ITaskImpl::put_fileFmt(long newVal) { m_fileFmt = newVal; return S_OK; }
HRESULT ITaskImpl::get_channelType(long* pVal) { return GetValue(m_channelType, pVal); }
HRESULT ITaskImpl::put_channelType(long newVal) { m_channelType = newVal; return S_OK; }
HRESULT ITaskImpl::get_costTime(long* pVal) { return GetValue(m_costTime, pVal); }
HRESULT ITaskImpl::put_costTime(long newVal) { m_costTime = newVal; return S_OK; }
HRESULT ITaskImpl::get_openEpg(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_openEpg != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
// Only VARIANT_TRUE, which is -1, stores 1; a plain 1 stores 0.
HRESULT ITaskImpl::put_openEpg(VARIANT_BOOL newVal) { m_openEpg = newVal == VARIANT_TRUE ? 1 : 0; return S_OK; }
HRESULT ITaskImpl::get_ClientType(BSTR* pVal) { return GetText(m_ClientType, pVal); }
HRESULT ITaskImpl::put_ClientType(BSTR newVal) { return PutString(m_ClientType, newVal); }

HRESULT ITaskImpl::get_VVId(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The id is kept in the field, so later reads return the same one. Putting null clears it, and
    // the next read makes another.
    if (!m_VVId) {
        GUID guid;
        LPOLESTR text = nullptr;
        if (SUCCEEDED(CoCreateGuid(&guid)) && SUCCEEDED(StringFromIID(guid, &text)) && text) {
            // "{...}" without its braces: 36 characters.
            size_t len = wcslen(text);
            if (len >= 2 && text[0] == L'{' && text[len - 1] == L'}') {
                // The text has 38 characters with its braces, so 36 are copied, starting at index
                // 1. Attach hands the new BSTR to the field without a second copy.
                m_VVId.Attach(SysAllocStringLen(text + 1, static_cast<UINT>(len - 2)));
            }
            // StringFromIID allocates with the COM task allocator, so the text is freed here
            // whether or not the brace check passed.
            CoTaskMemFree(text);
        }
    }
    return m_VVId.CopyTo(pVal);
}
HRESULT ITaskImpl::put_VVId(BSTR newVal) { return PutString(m_VVId, newVal); }

HRESULT ITaskImpl::get_hjFolderName(BSTR* pVal) {
    // A null out pointer gives E_INVALIDARG here and in the getters of selFtName and QuanPin,
    // where the other getters give E_POINTER.
    if (!pVal) return E_INVALIDARG;
    return m_hjFolderName.CopyTo(pVal);
}
HRESULT ITaskImpl::put_hjFolderName(BSTR newVal) { return PutString(m_hjFolderName, newVal); }
HRESULT ITaskImpl::get_selFtName(BSTR* pVal) {
    if (!pVal) return E_INVALIDARG;
    return m_selFtName.CopyTo(pVal);
}
HRESULT ITaskImpl::put_selFtName(BSTR newVal) { return PutString(m_selFtName, newVal); }
HRESULT ITaskImpl::get_FileExist(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_FileExist;
    return S_OK;
}
HRESULT ITaskImpl::put_FileExist(VARIANT_BOOL newVal) { m_FileExist = newVal; return S_OK; }
HRESULT ITaskImpl::get_QuanPin(BSTR* pVal) {
    if (!pVal) return E_INVALIDARG;
    return m_QuanPin.CopyTo(pVal);
}
HRESULT ITaskImpl::put_QuanPin(BSTR newVal) { return PutString(m_QuanPin, newVal); }

// Returning the old flag lets nested callers restore what they found: if the first call with true
// returns false, passing that false back ends the suppression.
bool ITaskImpl::SuppressDirty(bool suppress) noexcept {
    bool previous = m_bSuppressDirty;
    m_bSuppressDirty = suppress;
    return previous;
}

// IsCompleted, CompSize, DownState, CompTime, IntField1 and IntField2 are left as they were, so
// the caller has to set them. The string copies can throw, and callers must be ready for that.
void ITaskImpl::MakeRecord(TaskInfoRecord& r) const {
    r.TaskId = m_taskIdInDb;
    r.ChannelId = m_channelId;
    r.CatalogId = m_catalogId;
    r.Name = FromBstr(m_userName);
    r.DownDir = FromBstr(m_savePath);
    r.CreateTime = FromBstr(m_createTime);
    r.TextField0 = FromBstr(m_origName);
    r.TextField1 = FromBstr(m_hjName);
    r.Size = m_fileSize;
    r.UsedTime = m_costTime;
    r.IntField0 = m_channelType;
    r.IntField3 = m_startMode;
    r.IntField4 = m_ft;
    r.IntField5 = m_selFt;
    r.IntField7 = m_hjId;
    r.IntField8 = m_openEpg;
    // These are fixed zeros, not task fields; a writer that needs other values has to set them
    // after this call.
    r.Format = 0;
    r.IntField6 = 0;
}
