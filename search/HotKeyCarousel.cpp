/*
 * Holds the suggested keywords and a position among them. Current repairs both before anything is
 * read, and Advance calls it first because its modulo needs a list that is not empty.
 */
#include "search/HotKeyCarousel.h"

#include "host/IChannelInfo.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"

namespace {
constexpr wchar_t kPlaceholder[] = L"请输入关键词…";
}  // namespace

bool HotKeyCarousel::Replace(INodeCollection* collection) {
    long count = 0;
    if (!collection || FAILED(collection->GetCount(&count)) || count <= 0) return false;
    std::vector<std::wstring> keys;
    for (long i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        // Unreadable, foreign or nameless items are skipped, so true can come with no keywords at
        // all; Current then adds the placeholder.
        if (FAILED(collection->GetItem(i, &item)) || !item) continue;
        CComQIPtr<IChannelInfo> channel(item);
        CComBSTR name;
        if (!channel || FAILED(channel->GetName(&name)) || name.Length() == 0) continue;
        keys.emplace_back(name, name.Length());
    }
    // Swapped in only when complete, so an exception above keeps the old keywords and position.
    m_keys.swap(keys);
    m_position = 0;
    return true;
}

const std::wstring& HotKeyCarousel::Current() {
    if (m_keys.empty()) {
        m_keys.emplace_back(kPlaceholder);
        m_position = 0;
    }
    if (m_position >= m_keys.size()) m_position = 0;
    return m_keys[m_position];
}

const std::wstring& HotKeyCarousel::Advance() {
    Current();
    m_position = (m_position + 1) % m_keys.size();
    return m_keys[m_position];
}

bool HotKeyCarousel::Contains(const wchar_t* text, UINT length) const noexcept {
    for (const std::wstring& key : m_keys) {
        if (key.size() == length && key.compare(0, length, text ? text : L"", length) == 0) return true;
    }
    return false;
}
