#pragma once
// The host's file-name service "filepath;1": a name made usable as one file or folder name
// (characters Windows refuses in names become '_', a name is cut to 255 characters, trailing
// dots and blanks are dropped), a name's extension, and whether a name is legal as it is.
#include <windows.h>

namespace host_standins {

HRESULT RegisterFilePath();

}  // namespace host_standins
