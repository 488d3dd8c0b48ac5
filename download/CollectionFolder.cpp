/*
 * Holds tasks in two containers: a vector of channel ids for the order and a map from id to task.
 * Adding writes both, access by index goes from the vector to the map, and lookup by channel id
 * uses the map alone. Adding channels 5, 7, 5 gives length 3, with items 0 and 2 the same task.
 */
#include "download/CollectionFolder.h"

#include "platform/Barrier.h"

void CCollectionFolder::FinalRelease() noexcept {
    m_vecOrder.clear();
    m_mapItem.clear();
}

HRESULT CCollectionFolder::get_length(long* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = static_cast<long>(m_vecOrder.size());
    return S_OK;
}

HRESULT CCollectionFolder::get_item(long aIndex, IDispatch** pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = nullptr;
    if (aIndex < 0 || static_cast<size_t>(aIndex) >= m_vecOrder.size()) return S_FALSE;
    auto it = m_mapItem.find(m_vecOrder[static_cast<size_t>(aIndex)]);
    if (it == m_mapItem.end()) return S_FALSE;
    *pVal = it->second.p;
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CCollectionFolder::AddToCollection(IDispatch* pDisp) {
    return platform::ComBarrier([&]() -> HRESULT {
        if (!pDisp) return S_FALSE;
        CComPtr<ITask> task;
        if (FAILED(pDisp->QueryInterface(__uuidof(ITask), reinterpret_cast<void**>(&task))) || !task) return S_FALSE;
        long channelId = 0;
        task->get_channelId(&channelId);
        // Room is made before the map changes, so the push_back below cannot throw and leave the
        // map with an id the order lacks.
        m_vecOrder.reserve(m_vecOrder.size() + 1);
        m_mapItem.emplace(channelId, task);  // an entry already there for the channel stays
        m_vecOrder.push_back(channelId);
        return S_OK;
    });
}

HRESULT CCollectionFolder::ClearCollection() {
    m_vecOrder.clear();
    // The tasks are released when this local map dies, after both members are already empty.
    std::map<long, CComPtr<ITask>> released;
    released.swap(m_mapItem);
    return S_OK;
}

HRESULT CCollectionFolder::GetCollectionItemByChannelId(long aChannelId, IDispatch** pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    auto it = m_mapItem.find(aChannelId);
    if (it == m_mapItem.end()) return S_OK;
    *pVal = it->second.p;
    (*pVal)->AddRef();
    return S_OK;
}
