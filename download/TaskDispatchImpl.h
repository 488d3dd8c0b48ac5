#pragma once
// ITask answered from the task record: one set of forwarding bodies for every task class.
// I is ITask or an interface derived from it.
#include <windows.h>

#include "download/ITaskImpl.h"
#include "platform/DispatchImpl.h"
#include "tamrel.h"

// The overrides are needed because ITaskImpl stands beside the interface, not below it: a method
// inherited from one base does not implement a pure virtual of another. A property added to ITask
// therefore needs its pair of bodies here as well as in ITaskImpl, or the classes built on this
// template stay abstract. The caller must pass the IID that belongs to I; nothing in this template
// compares the two.
template <class I, const IID* piid>
class CTaskDispatchImpl : public IDispatchImpl<I, piid, &LIBID_tamrelLib>, public ITaskImpl {
public:
    // The ITaskImpl:: qualifier is essential in each of these bodies. An unqualified
    // get_taskType(pVal) would find this override first and call itself until the stack runs out.
    // CTaskFolder::AddTask reads this property to decide whether the task is given the manager, so
    // the type has to be set before the task is added.
    HRESULT STDMETHODCALLTYPE get_taskType(long* pVal) override { return ITaskImpl::get_taskType(pVal); }
    HRESULT STDMETHODCALLTYPE put_taskType(long newVal) override { return ITaskImpl::put_taskType(newVal); }
    // CTaskFolder files a task under the channel id read when it is added and reads the id again
    // to find the entry on deletion. Changing the id while the task is in a folder would leave the
    // entry under the old key.
    HRESULT STDMETHODCALLTYPE get_channelId(long* pVal) override { return ITaskImpl::get_channelId(pVal); }
    HRESULT STDMETHODCALLTYPE put_channelId(long newVal) override { return ITaskImpl::put_channelId(newVal); }
    HRESULT STDMETHODCALLTYPE get_catalogId(long* pVal) override { return ITaskImpl::get_catalogId(pVal); }
    HRESULT STDMETHODCALLTYPE put_catalogId(long newVal) override { return ITaskImpl::put_catalogId(newVal); }
    // By the COM convention the caller owns a string returned through a BSTR* and frees it with
    // SysFreeString, while a string passed to a setter stays the caller's.
    HRESULT STDMETHODCALLTYPE get_origName(BSTR* pVal) override { return ITaskImpl::get_origName(pVal); }
    HRESULT STDMETHODCALLTYPE put_origName(BSTR newVal) override { return ITaskImpl::put_origName(newVal); }
    HRESULT STDMETHODCALLTYPE get_userName(BSTR* pVal) override { return ITaskImpl::get_userName(pVal); }
    HRESULT STDMETHODCALLTYPE put_userName(BSTR newVal) override { return ITaskImpl::put_userName(newVal); }
    HRESULT STDMETHODCALLTYPE get_savePath(BSTR* pVal) override { return ITaskImpl::get_savePath(pVal); }
    HRESULT STDMETHODCALLTYPE put_savePath(BSTR newVal) override { return ITaskImpl::put_savePath(newVal); }
    HRESULT STDMETHODCALLTYPE get_createTime(BSTR* pVal) override { return ITaskImpl::get_createTime(pVal); }
    HRESULT STDMETHODCALLTYPE put_createTime(BSTR newVal) override { return ITaskImpl::put_createTime(newVal); }
    // LONGLONG because long is 32 bits on Windows and ends at 2147483647, one byte short of 2 GiB.
    HRESULT STDMETHODCALLTYPE get_fileSize(LONGLONG* pVal) override { return ITaskImpl::get_fileSize(pVal); }
    HRESULT STDMETHODCALLTYPE put_fileSize(LONGLONG newVal) override { return ITaskImpl::put_fileSize(newVal); }
    HRESULT STDMETHODCALLTYPE get_fileFmt(long* pVal) override { return ITaskImpl::get_fileFmt(pVal); }
    HRESULT STDMETHODCALLTYPE put_fileFmt(long newVal) override { return ITaskImpl::put_fileFmt(newVal); }
    HRESULT STDMETHODCALLTYPE get_channelType(long* pVal) override { return ITaskImpl::get_channelType(pVal); }
    HRESULT STDMETHODCALLTYPE put_channelType(long newVal) override { return ITaskImpl::put_channelType(newVal); }
    HRESULT STDMETHODCALLTYPE get_costTime(long* pVal) override { return ITaskImpl::get_costTime(pVal); }
    HRESULT STDMETHODCALLTYPE put_costTime(long newVal) override { return ITaskImpl::put_costTime(newVal); }
    HRESULT STDMETHODCALLTYPE get_taskIdInDb(long* pVal) override { return ITaskImpl::get_taskIdInDb(pVal); }
    HRESULT STDMETHODCALLTYPE put_taskIdInDb(long newVal) override { return ITaskImpl::put_taskIdInDb(newVal); }
    // windows.h defines DeleteFile as a macro for DeleteFileA or DeleteFileW. The interface,
    // ITaskImpl and this override must all be compiled under the same expansion, or the names no
    // longer match.
    HRESULT STDMETHODCALLTYPE DeleteFile() override { return ITaskImpl::DeleteFile(); }
    HRESULT STDMETHODCALLTYPE get_hjId(long* pVal) override { return ITaskImpl::get_hjId(pVal); }
    HRESULT STDMETHODCALLTYPE put_hjId(long newVal) override { return ITaskImpl::put_hjId(newVal); }
    HRESULT STDMETHODCALLTYPE get_hjType(long* pVal) override { return ITaskImpl::get_hjType(pVal); }
    HRESULT STDMETHODCALLTYPE put_hjType(long newVal) override { return ITaskImpl::put_hjType(newVal); }
    HRESULT STDMETHODCALLTYPE get_hjName(BSTR* pVal) override { return ITaskImpl::get_hjName(pVal); }
    HRESULT STDMETHODCALLTYPE put_hjName(BSTR newVal) override { return ITaskImpl::put_hjName(newVal); }
    HRESULT STDMETHODCALLTYPE get_startMode(long* pVal) override { return ITaskImpl::get_startMode(pVal); }
    HRESULT STDMETHODCALLTYPE put_startMode(long newVal) override { return ITaskImpl::put_startMode(newVal); }
    HRESULT STDMETHODCALLTYPE get_playInfoState(long* pVal) override { return ITaskImpl::get_playInfoState(pVal); }
    HRESULT STDMETHODCALLTYPE put_playInfoState(long newVal) override { return ITaskImpl::put_playInfoState(newVal); }
    HRESULT STDMETHODCALLTYPE get_disableDownload(long* pVal) override { return ITaskImpl::get_disableDownload(pVal); }
    HRESULT STDMETHODCALLTYPE put_disableDownload(long newVal) override { return ITaskImpl::put_disableDownload(newVal); }
    HRESULT STDMETHODCALLTYPE get_ft(long* pVal) override { return ITaskImpl::get_ft(pVal); }
    HRESULT STDMETHODCALLTYPE put_ft(long newVal) override { return ITaskImpl::put_ft(newVal); }
    HRESULT STDMETHODCALLTYPE get_selFt(long* pVal) override { return ITaskImpl::get_selFt(pVal); }
    HRESULT STDMETHODCALLTYPE put_selFt(long newVal) override { return ITaskImpl::put_selFt(newVal); }
    HRESULT STDMETHODCALLTYPE get_vtp(long* pVal) override { return ITaskImpl::get_vtp(pVal); }
    HRESULT STDMETHODCALLTYPE put_vtp(long newVal) override { return ITaskImpl::put_vtp(newVal); }
    // VARIANT_TRUE is -1, while the record's flag fields hold 0 or 1, so test for VARIANT_FALSE
    // and do not compare with 1.
    HRESULT STDMETHODCALLTYPE get_openEpg(VARIANT_BOOL* pVal) override { return ITaskImpl::get_openEpg(pVal); }
    HRESULT STDMETHODCALLTYPE put_openEpg(VARIANT_BOOL newVal) override { return ITaskImpl::put_openEpg(newVal); }
    HRESULT STDMETHODCALLTYPE get_ClientType(BSTR* pVal) override { return ITaskImpl::get_ClientType(pVal); }
    HRESULT STDMETHODCALLTYPE put_ClientType(BSTR newVal) override { return ITaskImpl::put_ClientType(newVal); }
    HRESULT STDMETHODCALLTYPE get_VVId(BSTR* pVal) override { return ITaskImpl::get_VVId(pVal); }
    HRESULT STDMETHODCALLTYPE put_VVId(BSTR newVal) override { return ITaskImpl::put_VVId(newVal); }
    HRESULT STDMETHODCALLTYPE get_hjFolderName(BSTR* pVal) override { return ITaskImpl::get_hjFolderName(pVal); }
    HRESULT STDMETHODCALLTYPE put_hjFolderName(BSTR newVal) override { return ITaskImpl::put_hjFolderName(newVal); }
    HRESULT STDMETHODCALLTYPE get_selFtName(BSTR* pVal) override { return ITaskImpl::get_selFtName(pVal); }
    HRESULT STDMETHODCALLTYPE put_selFtName(BSTR newVal) override { return ITaskImpl::put_selFtName(newVal); }
    HRESULT STDMETHODCALLTYPE get_FileExist(VARIANT_BOOL* pVal) override { return ITaskImpl::get_FileExist(pVal); }
    HRESULT STDMETHODCALLTYPE put_FileExist(VARIANT_BOOL newVal) override { return ITaskImpl::put_FileExist(newVal); }
    HRESULT STDMETHODCALLTYPE get_QuanPin(BSTR* pVal) override { return ITaskImpl::get_QuanPin(pVal); }
    HRESULT STDMETHODCALLTYPE put_QuanPin(BSTR newVal) override { return ITaskImpl::put_QuanPin(newVal); }
};
