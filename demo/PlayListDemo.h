#pragma once
#include <windows.h>
#include <string>

namespace demo {

class DemoHost;

// The side panel in the host's frame, over the stand-in catalogue, in one host with the
// download manager: the playlist component embedded through IWidget, its lists switched and
// sorted through IPlayListHost as the host's script does, used with the mouse, and taken end
// to end: a programme played from the list, one
// downloaded from its context menu into the download window, a collection through the batch
// dialog, a play link copied and read back from the clipboard. Each step's picture is saved
// in pictureFolder ("demo-playlist-*.png") and its path printed. port: the loopback server's,
// which serves the programmes. False when a step did not do what it shows.
bool RunPlayListDemo(DemoHost& host, const std::wstring& port, const std::wstring& pictureFolder,
                     const std::wstring& dataFolder);

}  // namespace demo
