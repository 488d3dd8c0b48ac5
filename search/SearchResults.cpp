/*
 * Keeps the request whose answer is awaited and the records of the latest answer; Fill changes
 * only the records, so a request stays pending after it is answered.
 */
#include "search/SearchResults.h"

#include "platform/ComPtr.h"
#include "platform/DebugTrace.h"

void SearchResults::BeginSearch(long requestId, const std::wstring& keyword) {
    m_pending.clear();
    m_items.clear();
    m_pending[requestId] = keyword;
    m_currentRequest = requestId;
}

SearchResults::Filled SearchResults::Fill(INodeCollection* collection) {
    m_items.clear();
    long count = 0;
    if (!collection || FAILED(collection->GetCount(&count))) count = 0;
    if (count > kMaxResults) count = kMaxResults;
    for (long i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        // A skipped item leaves no gap: if item 1 of 3 fails, item 2 becomes record 1, so a
        // record's index can differ from its place in the collection.
        if (FAILED(collection->GetItem(i, &item)) || !item) continue;
        CComQIPtr<IChannelInfo> channel(item);
        if (!channel) {
            DebugTrace(L"[SearchList] result %ld is not a channel: the rest is not read", i);
            return Filled{m_items.size(), false};
        }
        m_items.push_back(SearchResultItem::FromNode(channel));
    }
    return Filled{m_items.size(), true};
}

// The pointer holds only until the next BeginSearch or Fill, which both clear the records.
const SearchResultItem* SearchResults::At(long index) const noexcept {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return nullptr;
    return &m_items[static_cast<size_t>(index)];
}

bool SearchResults::IsDroppable(long index) const noexcept {
    const SearchResultItem* item = At(index);
    return item && item->IsDroppable();
}
