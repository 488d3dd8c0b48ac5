#pragma once
#include <windows.h>
#include <string>

// The side panel over the stand-in catalogue: the playlist host and its window, the four lists
// switched and sorted through IPlayListHost as the host's script does, and a picture of each
// list saved in folder ("demo-playlist-recent.png" and the others), their paths printed.
// Needs the host side running. False when a list could not be shown or saved.
bool RunPlayListDemo(const std::wstring& folder);
