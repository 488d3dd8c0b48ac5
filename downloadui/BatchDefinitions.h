#pragma once
// The definitions (video qualities) an episode of the batch download dialog offers and the one
// it downloads. Indices 0 to 4 stand for "流畅", "高清", "超清", "蓝光", "原画"; a task's `ft` holds
// them as the bits 1, 2, 4, 8 and 16.
#include <windows.h>

constexpr int kDefinitionCount = 5;
constexpr int kDefinitionNone = -1;  // no index: an unknown name, or a row without definitions

// The name of index 0 to 4; null outside.
const wchar_t* DefinitionName(int index) noexcept;

// What a row offers: its `ft` when above 0; otherwise -1 for a channel type with bit 2 set and
// -2 for any other.
long RowDefinitions(long ft, long channelType) noexcept;

// A row whose combo box cannot open: no bit set (a negative value), or fewer than two of the
// bits 1, 2, 4 and 8 (bit 16 is not counted).
bool HasSingleDefinition(long definitions) noexcept;

// The definition a row gets for a preferred index (-1 no preference) over what it offers:
// with definitions offered, the highest one at or below the preference, else the lowest one
// above it up to "蓝光"; without a preference the highest offered. -1 gives "超清", 0 and
// other negative values "高清". Where the rules find nothing, the lowest definition the row
// offers: a name the row cannot download is never chosen.
const wchar_t* ChooseDefinitionName(int preferred, long definitions) noexcept;

// The index of a definition name when the row offers definitions (the name alone decides);
// kDefinitionNone for another name and whenever definitions <= 0.
int DefinitionIndexFromName(const wchar_t* name, long definitions) noexcept;

// The preferred index from the settings "CustomDown" and "DefinitionDownEx": -1 when custom
// choice is off; otherwise 3 - DefinitionDownEx for a value >= 0.
int PreferredDefinitionFromSettings(int customDown, int definitionDownEx) noexcept;
