/*
 * Stores the links between items as slot numbers in one vector, so they survive growth of the
 * table. Allocate hands out a live but unlinked node, and the four Link methods place it through
 * LinkBetween. Free does not mend the links of neighbours, so a node whose siblings or parent stay
 * in use has to go through Unlink first. HandleOf and Resolve translate between slots and outside
 * handles by the generation, which survives reuse of a slot and advances when it is freed.
 */
#include "ReportCtrl_download/ReportItemTree.h"

#include <new>

#include "platform/DebugTrace.h"

namespace {
constexpr UINT_PTR kSlotMask = 0x00FFFFFF;     // handle bits 0-23: the slot
constexpr int kGenerationShift = 24;          // bits 24-30: the generation; bit 31 stays clear
constexpr BYTE kGenerationMask = 0x7F;
constexpr size_t kMaxSlots = kSlotMask + 1;

// Successive trees start their generations apart, so that a handle of one control does not
// name an item of the next one created.
BYTE NextSeed() noexcept {
    static volatile LONG s_trees = 0;
    // 37 is odd, so 128 trees in a row get different seeds: 37, 74, 111, then 148 & 127 = 20.
    return static_cast<BYTE>(static_cast<unsigned>(InterlockedIncrement(&s_trees)) * 37u) & kGenerationMask;
}
}  // namespace

CReportItemTree::CReportItemTree() : m_nodes(1), m_seed(NextSeed()) {
    ReportNode& root = m_nodes[kRoot];
    root.index = -2;
    root.expanded = true;
    root.live = true;
}

int CReportItemTree::Allocate() {
    int slot;
    if (!m_free.empty()) {
        slot = m_free.front();
        m_free.pop_front();
    } else {
        if (m_nodes.size() >= kMaxSlots) throw std::bad_alloc();
        ReportNode fresh;
        fresh.generation = m_seed;
        // Growth can move the table, so a ReportNode reference taken before Allocate may dangle
        // afterwards; slot numbers stay valid.
        m_nodes.push_back(fresh);
        slot = static_cast<int>(m_nodes.size() - 1);
    }
    ReportNode& node = m_nodes[static_cast<size_t>(slot)];
    // The generation has to outlive the reset, or old handles to this slot could resolve to the
    // new item.
    const BYTE generation = node.generation;
    node = ReportNode();
    node.generation = generation;
    node.live = true;
    return slot;
}

void CReportItemTree::Free(int slot) noexcept {
    // Refusing a slot that is not live keeps it from entering m_free twice and being given to two
    // items.
    if (slot <= kRoot || static_cast<size_t>(slot) >= m_nodes.size() || !m_nodes[static_cast<size_t>(slot)].live) return;
    ReportNode& node = m_nodes[static_cast<size_t>(slot)];
    // Wraps from 127 to 0, so a stale handle can match again only after its slot has been freed
    // 128 times.
    const BYTE generation = static_cast<BYTE>((node.generation + 1) & kGenerationMask);
    node = ReportNode();
    node.generation = generation;
    try {
        m_free.push_back(slot);
    } catch (...) {
        // The slot is lost for reuse only; the table stays consistent.
    }
}

void CReportItemTree::FreeAllButRoot() noexcept {
    for (size_t slot = 1; slot < m_nodes.size(); ++slot) {
        if (m_nodes[slot].live) Free(static_cast<int>(slot));
    }
    // Free leaves the root's links alone, so they would still name freed slots.
    ReportNode& root = m_nodes[kRoot];
    root.firstChild = root.lastChild = -1;
}

HRPTITEM CReportItemTree::HandleOf(int slot) const noexcept {
    if (slot == kRoot) return RPTI_ROOT;
    if (slot < 0 || static_cast<size_t>(slot) >= m_nodes.size()) return nullptr;
    // Slot 5 in generation 37 (0x25) gives 0x25000005. The slot is above 0 here, so the value is
    // not null even in generation 0.
    const UINT_PTR value = (static_cast<UINT_PTR>(m_nodes[static_cast<size_t>(slot)].generation) << kGenerationShift) |
                           static_cast<UINT_PTR>(slot);
    return reinterpret_cast<HRPTITEM>(value);
}

int CReportItemTree::Resolve(HRPTITEM handle, bool allowRoot) const noexcept {
    if (!handle) return -1;
    if (handle == RPTI_ROOT) {
        if (allowRoot) return kRoot;
        DebugTrace(L"[ReportCtrl] the root is not an item here");
        return -1;
    }
    const UINT_PTR value = reinterpret_cast<UINT_PTR>(handle);
    const size_t slot = value & kSlotMask;
    const BYTE generation = static_cast<BYTE>(value >> kGenerationShift);
    // The range check comes before the table is read; the generation then tells the slot's present
    // item from earlier ones.
    if ((generation & ~kGenerationMask) == 0 && slot > 0 && slot < m_nodes.size() && m_nodes[slot].live &&
        m_nodes[slot].generation == generation) {
        return static_cast<int>(slot);
    }
    DebugTrace(L"[ReportCtrl] refused item handle 0x%08lX: no live item of this control", static_cast<unsigned long>(value));
    return -1;
}

// A -1 for prev or next sends that write to the parent's firstChild or lastChild, so in an empty
// list the slot becomes both ends. Only the slot's own level is set, not the levels of nodes below
// it.
void CReportItemTree::LinkBetween(int parent, int prev, int next, int slot) noexcept {
    ReportNode& node = m_nodes[static_cast<size_t>(slot)];
    ReportNode& p = m_nodes[static_cast<size_t>(parent)];
    node.parent = parent;
    node.level = p.level + 1;
    node.prev = prev;
    node.next = next;
    (prev != -1 ? m_nodes[static_cast<size_t>(prev)].next : p.firstChild) = slot;
    (next != -1 ? m_nodes[static_cast<size_t>(next)].prev : p.lastChild) = slot;
}

void CReportItemTree::LinkFirst(int parent, int slot) noexcept {
    LinkBetween(parent, -1, m_nodes[static_cast<size_t>(parent)].firstChild, slot);
}

void CReportItemTree::LinkLast(int parent, int slot) noexcept {
    LinkBetween(parent, m_nodes[static_cast<size_t>(parent)].lastChild, -1, slot);
}

void CReportItemTree::LinkBefore(int sibling, int slot) noexcept {
    const ReportNode& after = m_nodes[static_cast<size_t>(sibling)];
    LinkBetween(after.parent, after.prev, sibling, slot);
}

void CReportItemTree::LinkAfter(int sibling, int slot) noexcept {
    const ReportNode& before = m_nodes[static_cast<size_t>(sibling)];
    LinkBetween(before.parent, sibling, before.next, slot);
}

void CReportItemTree::Unlink(int slot) noexcept {
    ReportNode& node = m_nodes[static_cast<size_t>(slot)];
    // True for the root and for a node already unlinked. Otherwise the node leaves with its
    // children still attached.
    if (node.parent == -1) return;
    ReportNode& parent = m_nodes[static_cast<size_t>(node.parent)];
    if (node.prev != -1) m_nodes[static_cast<size_t>(node.prev)].next = node.next;
    else parent.firstChild = node.next;
    if (node.next != -1) m_nodes[static_cast<size_t>(node.next)].prev = node.prev;
    else parent.lastChild = node.prev;
    node.parent = node.prev = node.next = -1;
}

std::vector<int> CReportItemTree::Children(int parent) const {
    std::vector<int> children;
    for (int c = m_nodes[static_cast<size_t>(parent)].firstChild; c != -1; c = m_nodes[static_cast<size_t>(c)].next) {
        children.push_back(c);
    }
    return children;
}

// Rewrites sibling links only, not parent or level, so the list must hold exactly the nodes
// already under this parent, in their new order. A child left out would keep its old links.
void CReportItemTree::Relink(int parent, const std::vector<int>& children) noexcept {
    ReportNode& p = m_nodes[static_cast<size_t>(parent)];
    p.firstChild = children.empty() ? -1 : children.front();
    p.lastChild = children.empty() ? -1 : children.back();
    for (size_t i = 0; i < children.size(); ++i) {
        ReportNode& node = m_nodes[static_cast<size_t>(children[i])];
        node.prev = i > 0 ? children[i - 1] : -1;
        node.next = i + 1 < children.size() ? children[i + 1] : -1;
    }
}

bool CReportItemTree::IsAncestor(int ancestor, int slot) const noexcept {
    if (ancestor < 0 || slot < 0) return false;
    for (int p = m_nodes[static_cast<size_t>(slot)].parent; p != -1; p = m_nodes[static_cast<size_t>(p)].parent) {
        if (p == ancestor) return true;
    }
    return false;
}

int CReportItemTree::SecondLevelAncestor(int slot) const noexcept {
    if (slot <= kRoot) return -1;
    int found = slot;
    // Stops at the node just below the root, with found one step behind: from level 4, found
    // passes through levels 4, 3 and 2.
    for (int cur = slot; m_nodes[static_cast<size_t>(cur)].parent > kRoot; cur = m_nodes[static_cast<size_t>(cur)].parent) {
        found = cur;
    }
    return found;
}

int CReportItemTree::CountChildren(int slot, bool recursive, bool visibleOnly) const noexcept {
    if (slot < 0) return 0;
    int count = 0;
    if (!recursive) {
        for (int c = m_nodes[static_cast<size_t>(slot)].firstChild; c != -1; c = m_nodes[static_cast<size_t>(c)].next) ++count;
        return count;
    }
    WalkPreOrder(slot, [&](int c) {
        ++count;
        // A collapsed item is itself counted, but its children are skipped. The starting slot's
        // own expanded flag is not consulted.
        return !visibleOnly || m_nodes[static_cast<size_t>(c)].expanded;
    });
    return count;
}
