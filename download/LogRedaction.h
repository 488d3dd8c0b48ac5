#pragma once
// Download addresses carry keys and tokens: logs show where an address points, not what it says.
#include <string>

// text with every address ("scheme://host/...") cut to its scheme and host; a local path
// after "kyvoddownload://" to its drive. Null gives an empty string. May throw bad_alloc.
std::wstring LogRedactAddresses(const wchar_t* text);
