#pragma once
// A second connection to a store's file, for what the store itself never does: hand-made
// rows and tables, and reading back what it wrote.
#include <string>

#include "download/PathUtil.h"
#include "download/SqliteDb.h"
#include "download/SqliteQuery.h"

inline bool RawExec(const std::wstring& path, const char* sql) {
    SqliteDb db;
    return db.Open(Utf8FromWide(path.c_str(), path.size()).c_str()) && db.Exec(nullptr, "%s", sql);
}

// The first column of the first row, "<none>" when there is none.
inline std::string RawText(const std::wstring& path, const char* sql) {
    SqliteDb db;
    SqliteQuery q;
    if (!db.Open(Utf8FromWide(path.c_str(), path.size()).c_str()) || db.Query(q, "%s", sql) != 0 || q.Rewind() != 0)
        return "<none>";
    return q.GetText(0);
}
