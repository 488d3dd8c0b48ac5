#pragma once
// Moving a finished task's file to where the user chose. The copy is made beside the
// destination under a name of its own and takes the destination's place only once the
// original is sure to go, so an existing destination stays as it was unless the move
// completes. A destination that is the source itself (the same path in another case, or
// another name of the same file) is never copied onto itself: that would leave no file at all.
#include <windows.h>
#include <string>

enum class TaskFileMoveResult {
    Moved,        // the file is at the destination now, the source is gone
    SameFile,     // the destination is the source; nothing was copied, the file stays
    CopyFailed,   // nothing changed: no copy could be made, or the destination could not be replaced
    SourceInUse,  // the source could not be deleted; nothing changed
};

// Whether two paths name one existing file (same volume and file index).
bool IsSameFile(const wchar_t* path1, const wchar_t* path2) noexcept;
// Moves from to to (an existing destination is replaced). A destination naming the same file
// only in another case renames it in place (Moved); any other name of the same file is
// SameFile.
TaskFileMoveResult MoveTaskFile(const std::wstring& from, const std::wstring& to) noexcept;
