// The task store against plain prepared statements on the same SQLite, table and index, and
// the cost of the store's journal (write-ahead log, synchronous = NORMAL) against the rollback
// journal with synchronous = FULL it replaced.
//   bench-taskstore [MEMORY_ROWS [DISK_ROWS [PAIRS]]]   (10000, 1000 and 5 by default; the journal pair
//   uses a quarter of DISK_ROWS, each of its synced writes waiting for the disk)
// Inserts take their id from NextTaskId, as the manager does; the plain side asks the table
// for max(TaskId) each time. Updates and deletes find their row through the TaskId index on
// both sides; the cost of finding a row alone is printed beside them.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "bench/BenchTiming.h"
#include "download/PathUtil.h"
#include "download/TaskInfoStore.h"

namespace {

TaskInfoRecord Row(int id) {
    TaskInfoRecord r;
    r.TaskId = id;
    r.ChannelId = 100000 + id;
    r.CatalogId = id % 13;
    r.Name = L"\u8282\u76ee " + std::to_wstring(id) + L" it's";
    r.DownDir = L"C:\\Users\\Public\\Videos\\" + std::to_wstring(id) + L".mp4";
    r.CreateTime = L"2024-01-02-03-04-05";
    r.TextField0 = L"\u539f\u540d " + std::to_wstring(id);
    r.Size = (5LL << 30) + id;
    return r;
}

TaskInfoRecord Saved(int id) {
    TaskInfoRecord r = Row(id);
    r.CompSize = id;
    r.DownState = 0;
    return r;
}

std::string Utf8(const std::wstring& text) { return Utf8FromWide(text.c_str(), text.size()); }

// The store as the manager uses it.
class StoreSide {
public:
    bool Open(const std::wstring& path) { return m_store.Open(path); }
    bool Insert(int count) {
        for (int i = 0; i < count; ++i) {
            const int id = m_store.NextTaskId();
            if (id < 1 || !m_store.Insert(Row(id))) return false;
        }
        return true;
    }
    bool Update(int count) {
        for (int i = 1; i <= count; ++i) {
            if (!m_store.Update(Saved(i))) return false;
        }
        return true;
    }
    bool Delete(int count) {
        for (int i = 1; i <= count; ++i) {
            if (!m_store.Delete(i)) return false;
        }
        return true;
    }
    bool Find(int) { return false; }  // the store finds rows only inside its statements
    bool Fill(int count) { return Insert(count); }

private:
    TaskInfoStore m_store;
};

// The same statements prepared once and bound per row, the values converted to UTF-8 the same way.
class PlainSide {
public:
    ~PlainSide() {
        for (sqlite3_stmt* s : {m_insert, m_update, m_delete, m_max, m_find}) sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    explicit PlainSide(bool writeAheadLog = true) : m_writeAheadLog(writeAheadLog) {}
    // The write-ahead log with synchronous = NORMAL (as the store runs), or the rollback
    // journal with FULL.
    bool Open(const std::wstring& path) {
        const bool writeAheadLog = m_writeAheadLog;
        return sqlite3_open(Utf8(path).c_str(), &m_db) == SQLITE_OK &&
               Exec(writeAheadLog ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE") &&
               Exec(writeAheadLog ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL") &&
               Exec("CREATE TABLE if not exists TaskInfo(ChannelId INT,Name Text,Size INT,CompSize INT,"
                    "Format INT,DownState INT,UsedTime INT,DownDir TEXT,CatalogId INT,CompTime TEXT,"
                    "CreateTime TEXT,TaskId INT,IsCompleted INT,TextField0 TEXT,TextField1 TEXT,"
                    "TextField2 TEXT,TextField3 TEXT,TextField4 TEXT,TextField5 TEXT,TextField6 TEXT,"
                    "TextField7 TEXT,TextField8 TEXT,TextField9 TEXT,IntField0 INT,IntField1 INT,"
                    "IntField2 INT,IntField3 INT,IntField4 INT,IntField5 INT,IntField6 INT,IntField7 INT,"
                    "IntField8 INT,IntField9 INT,PRIMARY KEY(ChannelId,CatalogId));") &&
               Exec("CREATE INDEX IF NOT EXISTS PlainTaskId ON TaskInfo(TaskId)") &&
               Prepare("INSERT INTO TaskInfo(ChannelId,Name,Size,CompSize,Format,DownState,UsedTime,DownDir,"
                       "CatalogId,CompTime,CreateTime,TaskId,IsCompleted,IntField0,IntField1,IntField2,IntField3,"
                       "IntField4,IntField5,IntField6,IntField7,IntField8,TextField0,TextField1) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", &m_insert) &&
               Prepare("UPDATE TaskInfo set ChannelId=?,Name=?,Size=?,CompSize=?,Format=?,DownState=?,UsedTime=?,"
                       "DownDir=?,CatalogId=?,CompTime=?,CreateTime=?,IsCompleted=?,IntField0=?,IntField1=?,"
                       "IntField2=?,IntField3=?,IntField4=?,IntField5=?,IntField6=?,IntField7=?,IntField8=?,"
                       "TextField0=?,TextField1=? where TaskId=?", &m_update) &&
               Prepare("DELETE FROM TaskInfo Where TaskId=?", &m_delete) &&
               Prepare("select max(TaskId) from TaskInfo", &m_max) &&
               Prepare("select rowid from TaskInfo where TaskId=?", &m_find);
    }
    bool Insert(int count) {
        for (int i = 0; i < count; ++i) {
            if (sqlite3_step(m_max) != SQLITE_ROW) return false;
            const int id = sqlite3_column_int(m_max, 0) + 1;
            sqlite3_reset(m_max);
            if (!Bind(m_insert, Row(id), true)) return false;
        }
        return true;
    }
    bool Update(int count) {
        for (int i = 1; i <= count; ++i) {
            if (!Bind(m_update, Saved(i), false)) return false;
        }
        return true;
    }
    bool Delete(int count) {
        for (int i = 1; i <= count; ++i) {
            sqlite3_bind_int(m_delete, 1, i);
            if (!StepReset(m_delete, SQLITE_DONE)) return false;
        }
        return true;
    }
    // The rows an update or delete phase starts from, in one transaction: untimed set-up.
    bool Fill(int count) { return Exec("BEGIN") && Insert(count) && Exec("COMMIT"); }
    // Finding each row by its TaskId, the part of an update or delete before it writes.
    bool Find(int count) {
        for (int i = 1; i <= count; ++i) {
            sqlite3_bind_int(m_find, 1, i);
            if (!StepReset(m_find, SQLITE_ROW)) return false;
        }
        return true;
    }

private:
    bool Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool Prepare(const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v2(m_db, sql, -1, stmt, nullptr) == SQLITE_OK;
    }
    static bool StepReset(sqlite3_stmt* stmt, int expected) {
        bool ok = sqlite3_step(stmt) == expected;
        sqlite3_reset(stmt);
        return ok;
    }
    static void Text(sqlite3_stmt* s, int i, const std::wstring& text) {
        std::string utf8 = Utf8(text);
        sqlite3_bind_text(s, i, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    // Insert binds TaskId as the 12th value; update binds it last, by which the row is found.
    static bool Bind(sqlite3_stmt* s, const TaskInfoRecord& r, bool insert) {
        int i = 0;
        sqlite3_bind_int(s, ++i, r.ChannelId);
        Text(s, ++i, r.Name);
        sqlite3_bind_int64(s, ++i, r.Size);
        sqlite3_bind_int64(s, ++i, r.CompSize);
        sqlite3_bind_int(s, ++i, r.Format);
        sqlite3_bind_int(s, ++i, r.DownState);
        sqlite3_bind_int(s, ++i, r.UsedTime);
        Text(s, ++i, r.DownDir);
        sqlite3_bind_int(s, ++i, r.CatalogId);
        Text(s, ++i, r.CompTime);
        Text(s, ++i, r.CreateTime);
        if (insert) sqlite3_bind_int(s, ++i, r.TaskId);
        for (int v : {r.IsCompleted, r.IntField0, r.IntField1, r.IntField2, r.IntField3, r.IntField4, r.IntField5,
                      r.IntField6, r.IntField7, r.IntField8}) {
            sqlite3_bind_int(s, ++i, v);
        }
        Text(s, ++i, r.TextField0);
        Text(s, ++i, r.TextField1);
        if (!insert) sqlite3_bind_int(s, ++i, r.TaskId);
        return StepReset(s, SQLITE_DONE);
    }

    bool m_writeAheadLog;              // the journal the connection runs with
    sqlite3* m_db = nullptr;           // owned connection
    sqlite3_stmt* m_insert = nullptr;  // owned statements, prepared once
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_max = nullptr;
    sqlite3_stmt* m_find = nullptr;
};

enum class Phase { Insert, Update, Delete, Find };

void RemoveDatabase(const std::wstring& path) {
    if (path == L":memory:") return;
    for (const wchar_t* suffix : {L"", L"-wal", L"-shm", L"-journal"}) DeleteFileW((path + suffix).c_str());
}

// A fresh database at path, filled with count rows unless the phase is the insert; then the
// phase alone is timed. *ok turns false when a statement fails.
template <class Side>
double TimePhase(Side&& side, const std::wstring& path, Phase phase, int count, bool* ok) {
    RemoveDatabase(path);
    if (!side.Open(path) || (phase != Phase::Insert && !side.Fill(count))) {
        *ok = false;
        return 0;
    }
    const double seconds = bench::Time([&] {
        bool done = false;
        switch (phase) {
        case Phase::Insert: done = side.Insert(count); break;
        case Phase::Update: done = side.Update(count); break;
        case Phase::Delete: done = side.Delete(count); break;
        case Phase::Find: done = side.Find(count); break;
        }
        *ok = *ok && done;
    });
    return seconds;
}

const struct {
    Phase phase;
    const char* name;
} kWrites[] = {{Phase::Insert, "insert, id from NextTaskId"}, {Phase::Update, "update by task id"},
               {Phase::Delete, "delete by task id"}};

bool CompareWithPlain(const char* where, const std::wstring& storePath, const std::wstring& plainPath, int count,
                      int pairs) {
    bool ok = true;
    std::printf("TaskInfoStore / prepared statements, %d rows %s, same table and index:\n", count, where);
    for (const auto& w : kWrites) {
        const bench::Ratio r = bench::PairedRatio(
            pairs, [&] { return TimePhase(StoreSide(), storePath, w.phase, count, &ok); },
            [&] { return TimePhase(PlainSide(), plainPath, w.phase, count, &ok); });
        char label[96];
        std::snprintf(label, sizeof(label), "  %s (%.2f us a row)", w.name, r.aSeconds * 1e6 / count);
        bench::PrintRatio(label, r, "<= 1.5");
    }
    // What an update or a delete spends before it writes.
    const double find = TimePhase(PlainSide(), plainPath, Phase::Find, count, &ok);
    std::printf("  finding the row by task id alone: %.2f us a row\n", find * 1e6 / count);
    RemoveDatabase(storePath);
    RemoveDatabase(plainPath);
    return ok;
}

bool CompareJournals(const std::wstring& path, int count, int pairs) {
    bool ok = true;
    std::printf("Write-ahead log with synchronous = NORMAL / rollback journal with FULL, %d rows on disk, each "
                "write its own transaction:\n", count);
    for (const auto& w : kWrites) {
        const bench::Ratio r = bench::PairedRatio(
            pairs, [&] { return TimePhase(PlainSide(true), path + L"-a", w.phase, count, &ok); },
            [&] { return TimePhase(PlainSide(false), path + L"-b", w.phase, count, &ok); });
        char label[96];
        std::snprintf(label, sizeof(label), "  %s (%.0f us vs %.0f us a row)", w.name, r.aSeconds * 1e6 / count,
                      r.bSeconds * 1e6 / count);
        bench::PrintRatio(label, r);
    }
    RemoveDatabase(path + L"-a");
    RemoveDatabase(path + L"-b");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int memoryRows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int diskRows = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int pairs = argc > 3 ? std::atoi(argv[3]) : 5;
    if (memoryRows <= 0 || diskRows <= 0 || pairs <= 0) return 1;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"tamrel-bench-" + std::to_wstring(GetCurrentProcessId());
    if (!PathCreateFolders(folder)) return 2;

    const bool ok = CompareWithPlain("in memory", L":memory:", L":memory:", memoryRows, pairs) &&
                    CompareWithPlain("on disk", folder + L"\\store", folder + L"\\plain", diskRows, pairs) &&
                    CompareJournals(folder + L"\\journal", std::max(1, diskRows / 4), pairs);
    RemoveDirectoryW(folder.c_str());
    if (!ok) {
        std::printf("a statement failed\n");
        return 3;
    }
    return 0;
}
