#pragma once
// The search list's searches and their results: the requests it started (by request id,
// with their keywords) and the result records of the latest answer, at most ten. A new
// search forgets the earlier requests and their records, so a late answer to an old search
// is not shown, and an answer replaces the records rather than adding to them.
#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "host/INodeCollection.h"
#include "search/SearchResultItem.h"

class SearchResults {
public:
    static constexpr long kMaxResults = 10;

    // Registers the request of a new search (may throw std::bad_alloc).
    void BeginSearch(long requestId, const std::wstring& keyword);
    bool IsPending(long requestId) const noexcept { return m_pending.count(requestId) != 0; }
    long currentRequest() const noexcept { return m_currentRequest; }

    struct Filled {
        size_t records;  // records read
        bool complete;   // false when an item that is not a channel ended the reading
    };
    // Replaces the records with the first ten items of collection: an item that cannot be
    // read is skipped; one that is not a channel ends the reading, keeping what was read
    // (may throw std::bad_alloc).
    Filled Fill(INodeCollection* collection);

    // The record at index, null outside the records.
    const SearchResultItem* At(long index) const noexcept;
    bool IsDroppable(long index) const noexcept;
    size_t size() const noexcept { return m_items.size(); }

private:
    std::map<long, std::wstring> m_pending;   // requests whose answers are taken, by id
    long m_currentRequest = 0;                // the latest search's request, 0 none
    std::vector<SearchResultItem> m_items;    // the latest answer's records, in its order
};
