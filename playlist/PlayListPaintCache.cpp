/*
 * Keeps row facts and one set of frame facts for painting, all under a single start time.
 * BeginPaint comes first and may drop everything; FindRow and AddRow then serve the rows, SetFrame
 * the frame.
 */
#include "playlist/PlayListPaintCache.h"

void CPlayListPaintCache::BeginPaint(DWORD now, int rowCount, bool holding) noexcept {
    if (m_started && !holding && (now - m_startedAt >= kPaintValuesLifetime || rowCount != m_rowCount)) ForgetAll();
    if (!m_started) {
        m_started = true;
        m_startedAt = now;
        m_rowCount = rowCount;
    }
}

PlayListRowFacts* CPlayListPaintCache::FindRow(HRPTITEM row, IDispatch* node) noexcept {
    auto found = m_rows.find(row);
    // A row handle met with another node counts as a miss, so the caller reads its facts afresh.
    if (found == m_rows.end() || found->second.node != node) return nullptr;
    return &found->second;
}

PlayListRowFacts* CPlayListPaintCache::AddRow(HRPTITEM row) noexcept {
    try {
        PlayListRowFacts& facts = m_rows[row];
        facts = PlayListRowFacts{};
        return &facts;
    } catch (...) {
        return nullptr;
    }
}

void CPlayListPaintCache::SetFrame(const PlayListFrameFacts& frame) noexcept {
    m_frame = frame;
    m_frameValid = true;
}

void CPlayListPaintCache::ForgetAll() noexcept {
    m_rows.clear();
    m_frameValid = false;
    m_started = false;
    m_rowCount = -1;
}

void CPlayListPaintCache::ForgetRow(HRPTITEM row) noexcept { m_rows.erase(row); }
