#pragma once
// The one check of every file name a skin gives (images, cursors): skins come from outside
// the program, and a name may only reach files of the skin folder it is looked up in.
#include <windows.h>

// Whether name stays inside the folder it is looked up in: relative, with no drive, no share
// or "\\.\" path, no stream, no control character, and no part made of dots and blanks only ("..",
// and "..." or ".. " which the system also reads as a step up), "." aside. One leading
// separator is allowed: skins name their images from the skin folder's root that way
// ("\BatDownload\check.png"). '/' separates as '\' does.
bool SkinFileNameIsInside(const wchar_t* name) noexcept;

// The same, with a log line naming what the name was for when it is refused.
bool SkinFileNameCheck(const wchar_t* name, const wchar_t* what) noexcept;
