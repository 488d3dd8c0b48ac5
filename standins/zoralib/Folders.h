#pragma once
// Folders and disks of the utility DLL stand-in.
#include <windows.h>
#include <string>

namespace zora {

// The all-users application-data folder (the override, else the platform's), no trailing
// backslash; empty when unknown.
std::wstring AllUserAppData();
void SetAllUserAppData(const wchar_t* folder);

// An existing folder in which a file can be created, on a disk with free space.
bool IsUsableFolder(const wchar_t* folder);

// Among the disk roots, the one with the most free space that holds (or, with create, gets)
// a usable folder of that name; the folder's path with a trailing backslash, or empty.
std::wstring FindMaxUsableDisk(const wchar_t* folderName, bool create);
void SetDiskRoots(const wchar_t* roots);

// The volume serial number of the system drive as eight hex digits, or empty.
std::wstring DiskId();

}  // namespace zora
