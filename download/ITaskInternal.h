#pragma once
// The library's own view of its task objects, reached by QueryInterface so that a folder
// never casts an ITask it was handed: objects from elsewhere simply lack it.
#include <windows.h>
#include <unknwn.h>

class ITaskImpl;

struct ITaskInternal : public IUnknown {
    // The task's record; lives as long as the object.
    virtual ITaskImpl* STDMETHODCALLTYPE GetTaskImpl() = 0;
    // The downloader module for a downloading task (not owned); other tasks ignore it.
    virtual void STDMETHODCALLTYPE SetVodModule(HMODULE module) = 0;
    // Writes the task's row back to the store; the store's update result, 0 when nothing was written.
    virtual long STDMETHODCALLTYPE SaveRecord() = 0;
};
__CRT_UUID_DECL(ITaskInternal, 0x51913a0f, 0x95e8, 0x482a, 0x97, 0xeb, 0x48, 0x6e, 0xab, 0xaf, 0x54, 0xef)
