#pragma once
// A listener's place on an enhanced list, given up once: by Reset, or when the owner goes. The
// list is borrowed: the owner is reset or destroyed before the list goes (the list forgets its
// listeners itself when its window is destroyed). A moved-from owner and one whose listener
// was refused give up nothing.
#include <windows.h>

#include "ReportCtrl_download/EnHancedList2.h"
#include "ReportCtrl_download/IListFilter.h"

class EnHancedListListener {
public:
    EnHancedListListener() noexcept = default;
    ~EnHancedListListener() noexcept { Reset(); }
    EnHancedListListener(const EnHancedListListener&) = delete;
    EnHancedListListener& operator=(const EnHancedListListener&) = delete;
    EnHancedListListener(EnHancedListListener&& o) noexcept : m_list(o.m_list), m_listener(o.m_listener) {
        o.m_list = nullptr;
        o.m_listener = nullptr;
    }
    EnHancedListListener& operator=(EnHancedListListener&& o) noexcept {
        if (this != &o) {
            Reset();
            m_list = o.m_list;
            m_listener = o.m_listener;
            o.m_list = nullptr;
            o.m_listener = nullptr;
        }
        return *this;
    }

    // Gives up the place held before, then adds listener to list.
    bool Register(CEnHancedList2* list, IListFilter* listener) noexcept {
        Reset();
        if (!list || !list->AddListener(listener)) return false;
        m_list = list;
        m_listener = listener;
        return true;
    }
    void Reset() noexcept {
        CEnHancedList2* list = m_list;
        m_list = nullptr;
        if (list) list->RemoveListener(m_listener);
        m_listener = nullptr;
    }
    bool IsRegistered() const noexcept { return m_list != nullptr; }

private:
    CEnHancedList2* m_list = nullptr;     // borrowed while registered
    IListFilter* m_listener = nullptr;    // borrowed while registered
};
