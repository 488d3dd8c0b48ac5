#pragma once
// The host's file-name service "filepath;1": a name made usable as one file or folder name
// (characters Windows refuses in names become '_', trailing dots and blanks are dropped).
#include <windows.h>

namespace host_standins {

HRESULT RegisterFilePath();

}  // namespace host_standins
