/*
 * Turns an episode's definition bits into names and indices, and picks the one name a row gets. A
 * row's value is either a positive bit set or a negative marker from RowDefinitions, so the
 * callers of Offers rule out negatives first: -1 has every bit set.
 * PreferredDefinitionFromSettings yields an index in the form ChooseDefinitionName takes as its
 * preference.
 */
#include "downloadui/BatchDefinitions.h"

#include <cwchar>

namespace {

const wchar_t* const kNames[kDefinitionCount] = {L"流畅", L"高清", L"超清", L"蓝光", L"原画"};
constexpr int kHighestFallbackIndex = 3;  // the search above a preference stops at "蓝光"
constexpr long kChannelTypeHighDefinition = 2;

bool Offers(long definitions, int index) noexcept { return (definitions & (1L << index)) != 0; }

int LowestOffered(long definitions) noexcept {
    for (int i = 0; i < kDefinitionCount; ++i) {
        if (Offers(definitions, i)) return i;
    }
    return kDefinitionNone;
}

}  // namespace

const wchar_t* DefinitionName(int index) noexcept {
    return index >= 0 && index < kDefinitionCount ? kNames[index] : nullptr;
}

long RowDefinitions(long ft, long channelType) noexcept {
    if (ft > 0) return ft;
    return (channelType & kChannelTypeHighDefinition) ? -1 : -2;
}

bool HasSingleDefinition(long definitions) noexcept {
    if (definitions < 0) return true;
    int counted = 0;
    // Stops before index 4, so 24 (8 + 16) counts one and is single.
    for (int i = 0; i < 4; ++i) counted += Offers(definitions, i) ? 1 : 0;
    return counted < 2;
}

const wchar_t* ChooseDefinitionName(int preferred, long definitions) noexcept {
    // Must precede the next test, which would catch -1 too.
    if (definitions == -1) return kNames[2];
    if (definitions <= 0) return kNames[1];
    int chosen = kDefinitionNone;
    if (preferred == -1) {
        for (int i = kDefinitionCount - 1; i >= 0 && chosen < 0; --i) {
            if (Offers(definitions, i)) chosen = i;
        }
    } else if (preferred >= 0 && preferred < kDefinitionCount) {
        for (int i = preferred; i >= 0 && chosen < 0; --i) {
            if (Offers(definitions, i)) chosen = i;
        }
        // Reached with chosen still unset only when nothing lies at or below: preferred 1 with 12
        // (4 + 8) gives index 2.
        for (int i = preferred + 1; i <= kHighestFallbackIndex && chosen < 0; ++i) {
            if (Offers(definitions, i)) chosen = i;
        }
    }
    // "流畅" as the answer of last resort would ask the server for a definition the episode
    // may not have (an episode with only "原画", say): take what it offers instead.
    if (chosen < 0) chosen = LowestOffered(definitions);
    // kNames[0] remains for a positive value with none of the five bits, such as 32.
    return chosen >= 0 ? kNames[chosen] : kNames[0];
}

int DefinitionIndexFromName(const wchar_t* name, long definitions) noexcept {
    if (definitions <= 0 || !name) return kDefinitionNone;
    for (int i = 0; i < kDefinitionCount; ++i) {
        if (wcscmp(name, kNames[i]) == 0) return i;
    }
    return kDefinitionNone;
}

int PreferredDefinitionFromSettings(int customDown, int definitionDownEx) noexcept {
    if (customDown == 0) return -1;
    // 0 gives index 3 and 3 gives 0; 4 gives -1, the same as no preference.
    return definitionDownEx >= 0 ? 3 - definitionDownEx : definitionDownEx;
}
