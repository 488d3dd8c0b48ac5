#pragma once
// How the task lists order two tasks for a column: each takes the two rows' item data (task
// objects) and answers below, at or above 0. The definition and remaining-time rules never
// answer 0 and are not antisymmetric, so they are only for a sort that tolerates that (the
// report control's insertion sort), never for std::sort.
#include <windows.h>
#include <unknwn.h>

// Steps in the order the state column sorts them: running 1, waiting 2, paused 3, failed 4,
// anything else 0.
int StateRank(long step) noexcept;
// The best definition a task offers: bit 8 gives 4, 4 gives 3, 2 gives 2, 1 gives 1, none 0.
int DefinitionRank(long ft) noexcept;

// Name sort keys, then creation times; 0 when either is not a task.
int CompareTasksByName(IUnknown* task1, IUnknown* task2) noexcept;
// File sizes, then creation times.
int CompareTasksBySize(IUnknown* task1, IUnknown* task2) noexcept;
// Definition ranks: 1 when the first is better, else -1 (also when either is not a task).
int CompareTasksByDefinition(IUnknown* task1, IUnknown* task2) noexcept;
// State ranks; -1 when either is not a downloading task.
int CompareTasksByState(IUnknown* task1, IUnknown* task2) noexcept;
// Downloaded share, then creation times.
int CompareTasksByProgress(IUnknown* task1, IUnknown* task2) noexcept;
// A failed task first whichever side it is on; else 1 when the first has more time left,
// else -1. 0 when either is not a downloading task.
int CompareTasksByRemainingTime(IUnknown* task1, IUnknown* task2) noexcept;
// Current speeds, then creation times.
int CompareTasksBySpeed(IUnknown* task1, IUnknown* task2) noexcept;
// Finish time texts; 0 when either is not a finished task.
int CompareTasksByFinishTime(IUnknown* task1, IUnknown* task2) noexcept;
// A task whose file exists comes first.
int CompareTasksByFileExist(IUnknown* task1, IUnknown* task2) noexcept;
