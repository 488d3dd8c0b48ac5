#pragma once
// The host logger (stand-in): one UTF-8 text file per day under the all-users application
// data, "Tesavo\Vyro\Log\vyro-YYYYMMDD.log", one line per call:
// "YYYY-MM-DD hh:mm:ss.mmm [module] L<level> <file>:<line> <text>".
#include <windows.h>
#include <cstdarg>
#include <string>

namespace zora {

// Today's log file, or empty when the application-data folder is unknown.
std::wstring HostLogFile();

// Formats and appends one line; the number of characters of text written, or -1.
int WriteHostLog(const wchar_t* module, int level, const char* sourceFile, int line, const wchar_t* format,
                 va_list args);

}  // namespace zora
