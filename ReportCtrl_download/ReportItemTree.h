#pragma once
// The tree of items over the rows. Nodes live in a slot table, and an item handle is the pair
// (slot, generation) packed into one value: the control looks a handle up instead of
// following it, so a stale handle, or one from another control, is refused, not dereferenced.
#include <windows.h>
#include <deque>
#include <vector>

#include "ReportCtrl_download/ReportCtrlTypes.h"

struct ReportNode {
    int parent = -1;       // slot of the parent, -1 for the root
    int firstChild = -1;   // slot, -1 none
    int lastChild = -1;    // slot, -1 none
    int next = -1;         // next sibling's slot, -1 none
    int prev = -1;         // previous sibling's slot, -1 none
    int index = -2;        // the row's slot in the row store (its item index is the slot's rank), -2 before the row exists
    int spanSubitem = -1;  // >= 0: a span row showing this subitem across the row; sorting uses it
    int level = 0;         // 0 the root, 1 its children
    UINT flags = 0;        // owner bits
    bool expanded = false;
    bool live = false;     // the slot holds an item
    BYTE generation = 0;   // advanced when the slot is freed, so that old handles stop resolving
};

class CReportItemTree {
public:
    static constexpr int kRoot = 0;

    // Throws std::bad_alloc for the root.
    CReportItemTree();

    // A new, unlinked node; throws std::bad_alloc (also when the slot table is full).
    int Allocate();
    void Free(int slot) noexcept;
    // Frees every node but the root in one pass.
    void FreeAllButRoot() noexcept;

    // RPTI_ROOT for the root, null for -1.
    HRPTITEM HandleOf(int slot) const noexcept;
    // The slot a handle names: the root for RPTI_ROOT when allowRoot; -1 quietly for null;
    // -1 with a log line for any value that names no live item of this tree.
    int Resolve(HRPTITEM handle, bool allowRoot) const noexcept;

    ReportNode& operator[](int slot) noexcept { return m_nodes[static_cast<size_t>(slot)]; }
    const ReportNode& operator[](int slot) const noexcept { return m_nodes[static_cast<size_t>(slot)]; }

    // Linking sets the node's parent and level; the node must be unlinked.
    void LinkFirst(int parent, int slot) noexcept;
    void LinkLast(int parent, int slot) noexcept;
    void LinkBefore(int sibling, int slot) noexcept;
    void LinkAfter(int sibling, int slot) noexcept;
    void Unlink(int slot) noexcept;
    // The parent's children in sibling order, and the parent's list replaced by `children`.
    std::vector<int> Children(int parent) const;
    void Relink(int parent, const std::vector<int>& children) noexcept;

    bool IsAncestor(int ancestor, int slot) const noexcept;
    // The ancestor whose parent's parent is the root (the node itself at levels 1 and 2).
    int SecondLevelAncestor(int slot) const noexcept;
    // Children, or with recursive all descendants; visibleOnly descends into expanded ones only.
    int CountChildren(int slot, bool recursive, bool visibleOnly) const noexcept;

    // Visits the descendants of `top` in pre-order; visit(slot) answers whether to enter the
    // slot's children. Visitors must not change links.
    template <class Visit>
    void WalkPreOrder(int top, Visit&& visit) const {
        int cur = m_nodes[static_cast<size_t>(top)].firstChild;
        while (cur != -1) {
            const ReportNode& node = m_nodes[static_cast<size_t>(cur)];
            if (visit(cur) && node.firstChild != -1) {
                cur = node.firstChild;
                continue;
            }
            while (cur != top && m_nodes[static_cast<size_t>(cur)].next == -1) cur = m_nodes[static_cast<size_t>(cur)].parent;
            if (cur == top) break;
            cur = m_nodes[static_cast<size_t>(cur)].next;
        }
    }

    // Visits the descendants of `top` children first (each subtree before its root).
    template <class Visit>
    void WalkPostOrder(int top, Visit&& visit) const {
        int cur = m_nodes[static_cast<size_t>(top)].firstChild;
        if (cur == -1) return;
        while (m_nodes[static_cast<size_t>(cur)].firstChild != -1) cur = m_nodes[static_cast<size_t>(cur)].firstChild;
        for (;;) {
            const int next = m_nodes[static_cast<size_t>(cur)].next;
            const int parent = m_nodes[static_cast<size_t>(cur)].parent;
            visit(cur);
            if (next != -1) {
                cur = next;
                while (m_nodes[static_cast<size_t>(cur)].firstChild != -1) cur = m_nodes[static_cast<size_t>(cur)].firstChild;
            } else {
                cur = parent;
                if (cur == top) break;
            }
        }
    }

private:
    // Links an unlinked node under `parent` between two siblings (-1 at an end of the list).
    void LinkBetween(int parent, int prev, int next, int slot) noexcept;

    std::vector<ReportNode> m_nodes;  // slot table; slot 0 is the root
    std::deque<int> m_free;           // free slots, oldest first, so that a slot comes back as late as possible
    BYTE m_seed;                      // first generation of new slots; differs between trees
};
