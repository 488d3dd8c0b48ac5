#pragma once
// The suggested keywords the search list rotates into the search box, and which of them is
// shown. Before any keyword arrived, a placeholder stands in.
#include <windows.h>
#include <string>
#include <vector>

#include "host/INodeCollection.h"

class HotKeyCarousel {
public:
    // Takes the names of the collection's channel items in its order and starts from the
    // first; a collection without items (or whose count fails) changes nothing and gives
    // false. May throw std::bad_alloc.
    bool Replace(INodeCollection* collection);
    // The keyword shown; the placeholder is added first when there is none (may throw).
    const std::wstring& Current();
    // The next keyword, round to the first after the last (may throw).
    const std::wstring& Advance();
    bool Contains(const wchar_t* text, UINT length) const noexcept;

private:
    std::vector<std::wstring> m_keys;  // in the order they arrived
    size_t m_position = 0;             // index of the keyword shown
};
