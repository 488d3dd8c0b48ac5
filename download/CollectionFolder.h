#pragma once
// The episodes of one collection while the collection dialog is open. No manager, no
// events, no lock.
#include <windows.h>
#include <map>
#include <vector>

#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "platform/DispatchImpl.h"
#include "tamrel.h"

class CCollectionFolder : public CComObjectRootEx<CComMultiThreadModel>,
                          public CComCoClass<CCollectionFolder, &CLSID_CollectionFolder>,
                          public IDispatchImpl<ICollectionFolder, &IID_ICollectionFolder, &LIBID_tamrelLib> {
public:
    DECLARE_NOT_AGGREGATABLE(CCollectionFolder)

    BEGIN_COM_MAP(CCollectionFolder)
        COM_INTERFACE_ENTRY(ICollectionFolder)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void FinalRelease() noexcept;

    // ICollectionFolder
    HRESULT STDMETHODCALLTYPE get_length(long* pVal) override;
    HRESULT STDMETHODCALLTYPE get_item(long aIndex, IDispatch** pVal) override;
    HRESULT STDMETHODCALLTYPE AddToCollection(IDispatch* pDisp) override;
    HRESULT STDMETHODCALLTYPE ClearCollection() override;
    // Not found leaves *pVal as the caller set it.
    HRESULT STDMETHODCALLTYPE GetCollectionItemByChannelId(long aChannelId, IDispatch** pVal) override;

private:
    std::map<long, CComPtr<ITask>> m_mapItem;  // channel id -> first item added for it
    std::vector<long> m_vecOrder;              // channel ids in the order added, repeats kept
};
