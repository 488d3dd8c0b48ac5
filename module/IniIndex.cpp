/*
 * Hash table with linear probing over section and key names. Add and Find share Probe, which ends
 * either at the matching entry or at the first empty slot, so both agree on where a pair lives.
 * Probe needs an empty slot to stop, which Add ensures by growing before it inserts.
 */
#include "module/IniIndex.h"

#include <new>

#include "module/IniParser.h"
#include "module/TextFold.h"

namespace {

constexpr size_t kFirstSize = 64;

// FNV-1a over the case-folded characters of the section name, a separator no name holds,
// then the key name.
size_t HashNames(const wchar_t* section, const wchar_t* key) noexcept {
    size_t h = 2166136261u;
    auto add = [&h](wchar_t c) { h = (h ^ static_cast<size_t>(c)) * 16777619u; };
    for (const wchar_t* p = section; *p; ++p) add(FoldCase(*p));
    // Keeps the pairs "ab", "c" and "a", "bc" from feeding the same characters to the hash.
    add(L'\0');
    for (const wchar_t* p = key; *p; ++p) add(FoldCase(*p));
    return h;
}

// Equal when letter case is ignored as _wcsicmp ignores it.
bool SameName(const wchar_t* a, const wchar_t* b) noexcept {
    for (; *a && FoldCase(*a) == FoldCase(*b); ++a, ++b) {
    }
    return *a == L'\0' && *b == L'\0';
}

}  // namespace

bool IniIndex::Add(const IniSection* section, const IniKey* key) noexcept {
    // With 64 slots the 33rd entry gives 66 > 64 and doubles the table; the first gives 2 > 0 and
    // creates it.
    if ((m_count + 1) * 2 > m_slots.size() && !Grow()) return false;
    const size_t hash = HashNames(section->name, key->name);
    Slot& slot = m_slots[Probe(hash, section->name, key->name)];
    if (slot.section) return true;  // an earlier key of these names answers
    slot = Slot{hash, section, key};
    ++m_count;
    return true;
}

const IniKey* IniIndex::Find(const wchar_t* section, const wchar_t* key) const noexcept {
    if (m_slots.empty()) return nullptr;
    const Slot& slot = m_slots[Probe(HashNames(section, key), section, key)];
    return slot.section ? slot.key : nullptr;
}

size_t IniIndex::Probe(size_t hash, const wchar_t* section, const wchar_t* key) const noexcept {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (!slot.section) return i;
        if (slot.hash == hash && SameName(slot.section->name, section) && SameName(slot.key->name, key)) return i;
    }
}

bool IniIndex::Grow() noexcept {
    std::vector<Slot> old;
    old.swap(m_slots);
    try {
        m_slots.assign(old.empty() ? kFirstSize : old.size() * 2, Slot{0, nullptr, nullptr});
    } catch (...) {
        // Puts the old entries back, so lookups still work after a failed growth.
        m_slots.swap(old);
        return false;
    }
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.section) continue;
        // Entries are already distinct, so the stored hash and a free slot suffice; no names are
        // compared.
        size_t i = slot.hash & mask;
        while (m_slots[i].section) i = (i + 1) & mask;
        m_slots[i] = slot;
    }
    return true;
}
