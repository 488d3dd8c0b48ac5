#pragma once
#include <windows.h>

// Embeds the search list as the host does, runs a search that finds twelve programmes (ten
// are shown), puts the mouse over one row and saves a picture of the list as a PNG file.
// Needs the host side running with tamrel.dll loaded.
HRESULT DrawSearchListPicture(const wchar_t* path);
