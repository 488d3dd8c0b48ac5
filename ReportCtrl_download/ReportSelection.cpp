#include "ReportCtrl_download/ReportSelection.h"

#include <algorithm>

void CReportSelection::AppendRow() {
    m_prev.push_back(kOut);
    try {
        m_next.push_back(kOut);
    } catch (...) {
        m_prev.pop_back();
        throw;
    }
}

void CReportSelection::PopRow() noexcept {
    if (m_next.empty()) return;
    Remove(static_cast<int>(m_next.size() - 1));
    m_prev.pop_back();
    m_next.pop_back();
}

bool CReportSelection::Add(int row) noexcept {
    if (row < 0 || static_cast<size_t>(row) >= m_next.size() || Contains(row)) return false;
    m_prev[static_cast<size_t>(row)] = m_tail;
    m_next[static_cast<size_t>(row)] = kEnd;
    if (m_tail != kEnd) m_next[static_cast<size_t>(m_tail)] = row;
    else m_head = row;
    m_tail = row;
    ++m_count;
    return true;
}

bool CReportSelection::Remove(int row) noexcept {
    if (!Contains(row)) return false;
    const int prev = m_prev[static_cast<size_t>(row)];
    const int next = m_next[static_cast<size_t>(row)];
    if (prev != kEnd) m_next[static_cast<size_t>(prev)] = next;
    else m_head = next;
    if (next != kEnd) m_prev[static_cast<size_t>(next)] = prev;
    else m_tail = prev;
    m_prev[static_cast<size_t>(row)] = m_next[static_cast<size_t>(row)] = kOut;
    --m_count;
    return true;
}

void CReportSelection::Clear() noexcept {
    for (int row = m_head; row != kEnd;) {
        const int next = m_next[static_cast<size_t>(row)];
        m_prev[static_cast<size_t>(row)] = m_next[static_cast<size_t>(row)] = kOut;
        row = next;
    }
    m_head = m_tail = kEnd;
    m_count = 0;
}

void CReportSelection::Reset(int rowCount) noexcept {
    m_head = m_tail = kEnd;
    m_count = 0;
    // Never grows, so never allocates.
    const size_t rows = std::min(m_prev.size(), static_cast<size_t>(std::max(rowCount, 0)));
    m_prev.assign(rows, kOut);
    m_next.assign(rows, kOut);
}

int CReportSelection::Next(int row) const noexcept {
    return Contains(row) ? m_next[static_cast<size_t>(row)] : kEnd;
}

int CReportSelection::NextInRowOrder(int row) const noexcept {
    if (m_count == 0) return -2;
    for (size_t r = static_cast<size_t>(std::max(row + 1, 0)); r < m_next.size(); ++r) {
        if (m_next[r] != kOut) return static_cast<int>(r);
    }
    return -2;
}

void CReportSelection::RemoveRows(const std::vector<int>& gone) noexcept {
    if (gone.empty()) return;
    const int newCount = static_cast<int>(m_next.size() - std::min(m_next.size(), gone.size()));
    // The survivors of the list in order, under their new numbers.
    std::vector<int> order;
    try {
        order.reserve(static_cast<size_t>(m_count));
    } catch (...) {
        Reset(newCount);
        return;
    }
    for (int row = m_head; row != kEnd; row = m_next[static_cast<size_t>(row)]) {
        const auto at = std::lower_bound(gone.begin(), gone.end(), row);
        if (at == gone.end() || *at != row) order.push_back(row - static_cast<int>(at - gone.begin()));
    }
    // The entries of the removed rows go; every other entry moves down with its row.
    const auto drop = [&](std::vector<int>& links) {
        size_t out = static_cast<size_t>(gone.front());
        size_t next = 0;
        for (size_t in = out; in < links.size(); ++in) {
            if (next < gone.size() && in == static_cast<size_t>(gone[next])) {
                ++next;
                continue;
            }
            links[out++] = links[in];
        }
        links.resize(out);
    };
    drop(m_prev);
    drop(m_next);
    // Link again: the listed rows' entries still hold old numbers.
    for (int row : order) m_prev[static_cast<size_t>(row)] = m_next[static_cast<size_t>(row)] = kOut;
    m_head = m_tail = kEnd;
    m_count = 0;
    for (int row : order) Add(row);
}
