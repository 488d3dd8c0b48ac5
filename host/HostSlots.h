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

// The placeholder rows of count slots from first on, none of which the library calls. A count
// that is off moves every row after the run, which the slot check then refuses.
#define HOST_RESERVED_SLOTS(X, first, count) HOST_RESERVED_RUN_##count##_(X, first)
#define HOST_RESERVED_RUN_1_(X, s) X(s, Reserved##s, ())
#define HOST_RESERVED_RUN_2_(X, s) HOST_RESERVED_RUN_1_(X, s) X((s) + 1, Reserved##s##_1, ())
#define HOST_RESERVED_RUN_3_(X, s) HOST_RESERVED_RUN_2_(X, s) X((s) + 2, Reserved##s##_2, ())
#define HOST_RESERVED_RUN_4_(X, s) HOST_RESERVED_RUN_3_(X, s) X((s) + 3, Reserved##s##_3, ())
#define HOST_RESERVED_RUN_5_(X, s) HOST_RESERVED_RUN_4_(X, s) X((s) + 4, Reserved##s##_4, ())
#define HOST_RESERVED_RUN_6_(X, s) HOST_RESERVED_RUN_5_(X, s) X((s) + 5, Reserved##s##_5, ())
#define HOST_RESERVED_RUN_7_(X, s) HOST_RESERVED_RUN_6_(X, s) X((s) + 6, Reserved##s##_6, ())
#define HOST_RESERVED_RUN_8_(X, s) HOST_RESERVED_RUN_7_(X, s) X((s) + 7, Reserved##s##_7, ())
#define HOST_RESERVED_RUN_9_(X, s) HOST_RESERVED_RUN_8_(X, s) X((s) + 8, Reserved##s##_8, ())
#define HOST_RESERVED_RUN_10_(X, s) HOST_RESERVED_RUN_9_(X, s) X((s) + 9, Reserved##s##_9, ())
#define HOST_RESERVED_RUN_11_(X, s) HOST_RESERVED_RUN_10_(X, s) X((s) + 10, Reserved##s##_10, ())
#define HOST_RESERVED_RUN_12_(X, s) HOST_RESERVED_RUN_11_(X, s) X((s) + 11, Reserved##s##_11, ())
#define HOST_RESERVED_RUN_13_(X, s) HOST_RESERVED_RUN_12_(X, s) X((s) + 12, Reserved##s##_12, ())
#define HOST_RESERVED_RUN_14_(X, s) HOST_RESERVED_RUN_13_(X, s) X((s) + 13, Reserved##s##_13, ())
#define HOST_RESERVED_RUN_15_(X, s) HOST_RESERVED_RUN_14_(X, s) X((s) + 14, Reserved##s##_14, ())
#define HOST_RESERVED_RUN_16_(X, s) HOST_RESERVED_RUN_15_(X, s) X((s) + 15, Reserved##s##_15, ())
#define HOST_RESERVED_RUN_17_(X, s) HOST_RESERVED_RUN_16_(X, s) X((s) + 16, Reserved##s##_16, ())
#define HOST_RESERVED_RUN_18_(X, s) HOST_RESERVED_RUN_17_(X, s) X((s) + 17, Reserved##s##_17, ())
#define HOST_RESERVED_RUN_19_(X, s) HOST_RESERVED_RUN_18_(X, s) X((s) + 18, Reserved##s##_18, ())
#define HOST_RESERVED_RUN_20_(X, s) HOST_RESERVED_RUN_19_(X, s) X((s) + 19, Reserved##s##_19, ())
#define HOST_RESERVED_RUN_21_(X, s) HOST_RESERVED_RUN_20_(X, s) X((s) + 20, Reserved##s##_20, ())
#define HOST_RESERVED_RUN_22_(X, s) HOST_RESERVED_RUN_21_(X, s) X((s) + 21, Reserved##s##_21, ())
#define HOST_RESERVED_RUN_23_(X, s) HOST_RESERVED_RUN_22_(X, s) X((s) + 22, Reserved##s##_22, ())
#define HOST_RESERVED_RUN_24_(X, s) HOST_RESERVED_RUN_23_(X, s) X((s) + 23, Reserved##s##_23, ())
#define HOST_RESERVED_RUN_25_(X, s) HOST_RESERVED_RUN_24_(X, s) X((s) + 24, Reserved##s##_24, ())
#define HOST_RESERVED_RUN_26_(X, s) HOST_RESERVED_RUN_25_(X, s) X((s) + 25, Reserved##s##_25, ())
#define HOST_RESERVED_RUN_27_(X, s) HOST_RESERVED_RUN_26_(X, s) X((s) + 26, Reserved##s##_26, ())
#define HOST_RESERVED_RUN_28_(X, s) HOST_RESERVED_RUN_27_(X, s) X((s) + 27, Reserved##s##_27, ())
#define HOST_RESERVED_RUN_29_(X, s) HOST_RESERVED_RUN_28_(X, s) X((s) + 28, Reserved##s##_28, ())
#define HOST_RESERVED_RUN_30_(X, s) HOST_RESERVED_RUN_29_(X, s) X((s) + 29, Reserved##s##_29, ())
#define HOST_RESERVED_RUN_31_(X, s) HOST_RESERVED_RUN_30_(X, s) X((s) + 30, Reserved##s##_30, ())
#define HOST_RESERVED_RUN_32_(X, s) HOST_RESERVED_RUN_31_(X, s) X((s) + 31, Reserved##s##_31, ())
#define HOST_RESERVED_RUN_33_(X, s) HOST_RESERVED_RUN_32_(X, s) X((s) + 32, Reserved##s##_32, ())
#define HOST_RESERVED_RUN_34_(X, s) HOST_RESERVED_RUN_33_(X, s) X((s) + 33, Reserved##s##_33, ())
#define HOST_RESERVED_RUN_35_(X, s) HOST_RESERVED_RUN_34_(X, s) X((s) + 34, Reserved##s##_34, ())
#define HOST_RESERVED_RUN_36_(X, s) HOST_RESERVED_RUN_35_(X, s) X((s) + 35, Reserved##s##_35, ())
#define HOST_RESERVED_RUN_37_(X, s) HOST_RESERVED_RUN_36_(X, s) X((s) + 36, Reserved##s##_36, ())
#define HOST_RESERVED_RUN_38_(X, s) HOST_RESERVED_RUN_37_(X, s) X((s) + 37, Reserved##s##_37, ())
#define HOST_RESERVED_RUN_39_(X, s) HOST_RESERVED_RUN_38_(X, s) X((s) + 38, Reserved##s##_38, ())
#define HOST_RESERVED_RUN_40_(X, s) HOST_RESERVED_RUN_39_(X, s) X((s) + 39, Reserved##s##_39, ())
#define HOST_RESERVED_RUN_41_(X, s) HOST_RESERVED_RUN_40_(X, s) X((s) + 40, Reserved##s##_40, ())
#define HOST_RESERVED_RUN_42_(X, s) HOST_RESERVED_RUN_41_(X, s) X((s) + 41, Reserved##s##_41, ())
#define HOST_RESERVED_RUN_43_(X, s) HOST_RESERVED_RUN_42_(X, s) X((s) + 42, Reserved##s##_42, ())
#define HOST_RESERVED_RUN_44_(X, s) HOST_RESERVED_RUN_43_(X, s) X((s) + 43, Reserved##s##_43, ())
#define HOST_RESERVED_RUN_45_(X, s) HOST_RESERVED_RUN_44_(X, s) X((s) + 44, Reserved##s##_44, ())
#define HOST_RESERVED_RUN_46_(X, s) HOST_RESERVED_RUN_45_(X, s) X((s) + 45, Reserved##s##_45, ())
#define HOST_RESERVED_RUN_47_(X, s) HOST_RESERVED_RUN_46_(X, s) X((s) + 46, Reserved##s##_46, ())
#define HOST_RESERVED_RUN_48_(X, s) HOST_RESERVED_RUN_47_(X, s) X((s) + 47, Reserved##s##_47, ())
#define HOST_RESERVED_RUN_49_(X, s) HOST_RESERVED_RUN_48_(X, s) X((s) + 48, Reserved##s##_48, ())
#define HOST_RESERVED_RUN_50_(X, s) HOST_RESERVED_RUN_49_(X, s) X((s) + 49, Reserved##s##_49, ())
#define HOST_RESERVED_RUN_51_(X, s) HOST_RESERVED_RUN_50_(X, s) X((s) + 50, Reserved##s##_50, ())
#define HOST_RESERVED_RUN_52_(X, s) HOST_RESERVED_RUN_51_(X, s) X((s) + 51, Reserved##s##_51, ())
#define HOST_RESERVED_RUN_53_(X, s) HOST_RESERVED_RUN_52_(X, s) X((s) + 52, Reserved##s##_52, ())
#define HOST_RESERVED_RUN_54_(X, s) HOST_RESERVED_RUN_53_(X, s) X((s) + 53, Reserved##s##_53, ())
#define HOST_RESERVED_RUN_55_(X, s) HOST_RESERVED_RUN_54_(X, s) X((s) + 54, Reserved##s##_54, ())
#define HOST_RESERVED_RUN_56_(X, s) HOST_RESERVED_RUN_55_(X, s) X((s) + 55, Reserved##s##_55, ())
#define HOST_RESERVED_RUN_57_(X, s) HOST_RESERVED_RUN_56_(X, s) X((s) + 56, Reserved##s##_56, ())
#define HOST_RESERVED_RUN_58_(X, s) HOST_RESERVED_RUN_57_(X, s) X((s) + 57, Reserved##s##_57, ())
#define HOST_RESERVED_RUN_59_(X, s) HOST_RESERVED_RUN_58_(X, s) X((s) + 58, Reserved##s##_58, ())
#define HOST_RESERVED_RUN_60_(X, s) HOST_RESERVED_RUN_59_(X, s) X((s) + 59, Reserved##s##_59, ())
#define HOST_RESERVED_RUN_61_(X, s) HOST_RESERVED_RUN_60_(X, s) X((s) + 60, Reserved##s##_60, ())
#define HOST_RESERVED_RUN_62_(X, s) HOST_RESERVED_RUN_61_(X, s) X((s) + 61, Reserved##s##_61, ())
#define HOST_RESERVED_RUN_63_(X, s) HOST_RESERVED_RUN_62_(X, s) X((s) + 62, Reserved##s##_62, ())
#define HOST_RESERVED_RUN_64_(X, s) HOST_RESERVED_RUN_63_(X, s) X((s) + 63, Reserved##s##_63, ())
