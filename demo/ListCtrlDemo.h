#pragma once
#include <windows.h>

// Embeds the list control component as the host does, fills it with programmes whose check
// boxes the user has partly ticked, rests the mouse on one box and saves a picture of the
// list as a PNG file. Needs the host side running with tamrel.dll loaded and the skin
// manager serving the default skin.
HRESULT DrawListControlPicture(const wchar_t* skinFolder, const wchar_t* path);
