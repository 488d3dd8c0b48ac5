#pragma once
// The lookup table of an INI document: one entry per section and key name (letter case
// ignored), pointing at the key that a walk of the document in text order finds first.
// Built while the document is parsed, so a lookup costs one hash probe, not a walk.
#include <cstddef>
#include <vector>

struct IniKey;
struct IniSection;

class IniIndex {
public:
    // Adds key, which has just been appended to section, the last section of the document,
    // unless an earlier key of the same names is indexed already: in text order that one
    // stays the answer. False when memory runs out.
    bool Add(const IniSection* section, const IniKey* key) noexcept;
    // The indexed key for these names, or null.
    const IniKey* Find(const wchar_t* section, const wchar_t* key) const noexcept;

private:
    struct Slot {
        size_t hash;                 // of both names, case folded
        const IniSection* section;   // borrowed from the document; null for an empty slot
        const IniKey* key;           // borrowed from the document
    };
    // The slot holding these names, or the empty slot where they would go.
    size_t Probe(size_t hash, const wchar_t* section, const wchar_t* key) const noexcept;
    bool Grow() noexcept;

    std::vector<Slot> m_slots;  // open addressing; a power of two in size, at most half full
    size_t m_count = 0;         // slots in use
};
