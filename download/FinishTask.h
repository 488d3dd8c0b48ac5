#pragma once
// A download that has finished: the task record plus the time it finished. Lives in the
// manager's finish folder; created only inside the library.
#include <windows.h>

#include "download/ITaskInternal.h"
#include "download/TaskDispatchImpl.h"
#include "platform/ComBSTR.h"
#include "platform/ComObject.h"
#include "tamrel.h"

class CFinishTask : public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CFinishTask, &CLSID_FinishTask>,
                    public CTaskDispatchImpl<IFinishTask, &IID_IFinishTask>,
                    public ITaskInternal {
public:
    DECLARE_NOT_AGGREGATABLE(CFinishTask)

    BEGIN_COM_MAP(CFinishTask)
        COM_INTERFACE_ENTRY(IFinishTask)
        COM_INTERFACE_ENTRY(ITask)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITaskInternal)
    END_COM_MAP()

    void FinalRelease() noexcept;

    // IFinishTask
    HRESULT STDMETHODCALLTYPE get_finishTime(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_finishTime(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE ReDownload() override;

    // ITaskInternal
    ITaskImpl* STDMETHODCALLTYPE GetTaskImpl() override { return this; }
    void STDMETHODCALLTYPE SetVodModule(HMODULE) override {}
    // Every finished task is written back, whatever the row held: no save mark is needed.
    long STDMETHODCALLTYPE SaveRecord() override;

private:
    CComBSTR m_finishTime;  // local finish time "%d-%02d-%02d-%02d-%02d-%02d", or the stored CompTime; null none
};
