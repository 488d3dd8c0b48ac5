#pragma once
// The host's node and channel interfaces are long method tables of which the library calls
// a few operations, each known only by its position. They are declared as lists of rows
// (slot, name, parameters), one row per slot and in slot order, with placeholders for the
// slots the library never calls; a compile-time check keeps every row at its slot, so a row
// added or dropped cannot move the operations after it. Every operation answers E_NOTIMPL
// unless an implementation overrides it: a host object (the stand-ins) writes only what it
// answers, and a caller treats E_NOTIMPL like any other failure.
#include <windows.h>
#include <cstddef>

namespace host_slots {

template <size_t N>
constexpr bool InSlotOrder(const int (&slots)[N], int first) {
    for (size_t i = 0; i < N; ++i) {
        if (slots[i] != first + static_cast<int>(i)) return false;
    }
    return true;
}

}  // namespace host_slots

#define HOST_SLOT_DECLARE_(slot, name, params) \
    virtual HRESULT STDMETHODCALLTYPE name params { return E_NOTIMPL; }
#define HOST_SLOT_NUMBER_(slot, name, params) slot,

// Declares the rows of list (a macro taking the row macro) inside an interface whose base
// ends at slot first - 1.
#define HOST_SLOTS(list, first)                                         \
    list(HOST_SLOT_DECLARE_)                                            \
    static constexpr int kSlotNumbers_[] = {list(HOST_SLOT_NUMBER_)};   \
    static_assert(host_slots::InSlotOrder(kSlotNumbers_, first), "a host operation is not at its slot");

// The placeholder row of a slot the library does not call.
#define HOST_RESERVED_SLOT(X, slot) X(slot, Reserved##slot, ())
