// The task store against plain prepared statements on the same SQLite, and the cost of the
// store's synchronous = FULL against synchronous = 0. Prints each pair as a ratio.
//   bench-taskstore [MEMORY_ROWS [DISK_ROWS]]   (10000 and 1000 by default)
// In memory the pair shows the statement layer's own cost; on disk every write is its own
// transaction and waits for the disk, which a run of 10000 rows would take minutes to show.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sqlite3.h>

#include "download/PathUtil.h"
#include "download/TaskInfoStore.h"

namespace {

double NowMs() {
    static LARGE_INTEGER freq = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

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

struct Timings {
    double insert = 0, update = 0, remove = 0;
};

bool StoreRun(const std::wstring& path, int count, Timings* t) {
    TaskInfoStore store;
    if (!store.Open(path)) return false;
    double start = NowMs();
    for (int i = 1; i <= count; ++i) {
        if (!store.Insert(Row(i))) return false;
    }
    t->insert = NowMs() - start;
    start = NowMs();
    for (int i = 1; i <= count; ++i) {
        TaskInfoRecord r = Row(i);
        r.CompSize = i;
        r.DownState = 0;
        if (!store.Update(r)) return false;
    }
    t->update = NowMs() - start;
    start = NowMs();
    for (int i = 1; i <= count; ++i) {
        if (!store.Delete(i)) return false;
    }
    t->remove = NowMs() - start;
    return true;
}

// The same rows and columns through statements prepared once and bound per row.
class Plain {
public:
    ~Plain() {
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_update);
        sqlite3_finalize(m_delete);
        sqlite3_close(m_db);
    }
    bool Open(const std::wstring& path, const char* synchronous) {
        std::string utf8 = Utf8FromWide(path.c_str(), path.size());
        std::string pragma = std::string("PRAGMA synchronous = ") + synchronous;
        return sqlite3_open(utf8.c_str(), &m_db) == SQLITE_OK &&
               sqlite3_exec(m_db, pragma.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_exec(m_db,
                            "CREATE TABLE if not exists TaskInfo(ChannelId INT,Name Text,Size INT,CompSize INT,"
                            "Format INT,DownState INT,UsedTime INT,DownDir TEXT,CatalogId INT,CompTime TEXT,"
                            "CreateTime TEXT,TaskId INT,IsCompleted INT,TextField0 TEXT,TextField1 TEXT,"
                            "TextField2 TEXT,TextField3 TEXT,TextField4 TEXT,TextField5 TEXT,TextField6 TEXT,"
                            "TextField7 TEXT,TextField8 TEXT,TextField9 TEXT,IntField0 INT,IntField1 INT,"
                            "IntField2 INT,IntField3 INT,IntField4 INT,IntField5 INT,IntField6 INT,IntField7 INT,"
                            "IntField8 INT,IntField9 INT,PRIMARY KEY(ChannelId,CatalogId));",
                            nullptr, nullptr, nullptr) == SQLITE_OK &&
               Prepare("INSERT INTO TaskInfo(ChannelId,Name,Size,CompSize,Format,DownState,UsedTime,DownDir,"
                       "CatalogId,CompTime,CreateTime,TaskId,IsCompleted,IntField0,IntField1,IntField2,IntField3,"
                       "IntField4,IntField5,IntField6,IntField7,IntField8,TextField0,TextField1) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", &m_insert) &&
               Prepare("UPDATE TaskInfo set ChannelId=?,Name=?,Size=?,CompSize=?,Format=?,DownState=?,UsedTime=?,"
                       "DownDir=?,CatalogId=?,CompTime=?,CreateTime=?,IsCompleted=?,IntField0=?,IntField1=?,"
                       "IntField2=?,IntField3=?,IntField4=?,IntField5=?,IntField6=?,IntField7=?,IntField8=?,"
                       "TextField0=?,TextField1=? where TaskId=?", &m_update) &&
               Prepare("DELETE FROM TaskInfo Where TaskId=?", &m_delete);
    }
    bool Run(int count, Timings* t) {
        double start = NowMs();
        for (int i = 1; i <= count; ++i) {
            if (!Bind(m_insert, Row(i), true)) return false;
        }
        t->insert = NowMs() - start;
        start = NowMs();
        for (int i = 1; i <= count; ++i) {
            TaskInfoRecord r = Row(i);
            r.CompSize = i;
            r.DownState = 0;
            if (!Bind(m_update, r, false)) return false;
        }
        t->update = NowMs() - start;
        start = NowMs();
        for (int i = 1; i <= count; ++i) {
            sqlite3_bind_int(m_delete, 1, i);
            if (!StepReset(m_delete)) return false;
        }
        t->remove = NowMs() - start;
        return true;
    }

private:
    bool Prepare(const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v2(m_db, sql, -1, stmt, nullptr) == SQLITE_OK;
    }
    static bool StepReset(sqlite3_stmt* stmt) {
        bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        return ok;
    }
    static void Text(sqlite3_stmt* s, int i, const std::wstring& text) {
        std::string utf8 = Utf8FromWide(text.c_str(), text.size());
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
        return StepReset(s);
    }

    sqlite3* m_db = nullptr;             // owned connection
    sqlite3_stmt* m_insert = nullptr;    // owned statements, prepared once
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_delete = nullptr;
};

void RemoveFiles(const std::wstring& path) {
    DeleteFileW(path.c_str());
    DeleteFileW((path + L"-journal").c_str());
}

void PrintPair(const char* what, const char* a, double ta, const char* b, double tb, int count) {
    std::printf("%-7s %-24s %9.1f ms  %-24s %9.1f ms  ratio %6.2f  (%d rows)\n", what, a, ta, b, tb,
                tb > 0 ? ta / tb : 0.0, count);
}

// Runs the store and prepared statements on the same kind of database, in memory or in folder.
bool ComparePair(const std::wstring& folder, bool inMemory, int count, Timings* store, Timings* plain,
                 Timings* fast) {
    const std::wstring storePath = inMemory ? L":memory:" : folder + L"\\Favorites\\TaskInfo";
    const std::wstring plainPath = inMemory ? L":memory:" : folder + L"\\plain";
    const std::wstring fastPath = inMemory ? L":memory:" : folder + L"\\plain-sync0";
    bool ok = StoreRun(storePath, count, store);
    {
        Plain p;
        ok = ok && p.Open(plainPath, "FULL") && p.Run(count, plain);
    }
    if (fast) {
        Plain p;
        ok = ok && p.Open(fastPath, "0") && p.Run(count, fast);
    }
    if (!inMemory) {
        RemoveFiles(storePath);
        RemoveFiles(plainPath);
        RemoveFiles(fastPath);
        RemoveDirectoryW((folder + L"\\Favorites").c_str());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int memoryRows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int diskRows = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (memoryRows <= 0 || diskRows <= 0) return 1;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"tamrel-bench-" + std::to_wstring(GetCurrentProcessId());
    if (!PathCreateFolders(folder)) return 2;

    Timings memStore, memPlain, store, plain, fast;
    bool ok = ComparePair(folder, true, memoryRows, &memStore, &memPlain, nullptr) &&
              ComparePair(folder, false, diskRows, &store, &plain, &fast);
    RemoveDirectoryW(folder.c_str());
    if (!ok) {
        std::printf("a statement failed\n");
        return 3;
    }

    std::printf("TaskInfoStore (formatted, %%Q-quoted statements) against prepared statements, in memory:\n");
    PrintPair("insert", "store", memStore.insert, "prepared", memPlain.insert, memoryRows);
    PrintPair("update", "store", memStore.update, "prepared", memPlain.update, memoryRows);
    PrintPair("delete", "store", memStore.remove, "prepared", memPlain.remove, memoryRows);
    std::printf("The same on disk, both synchronous = FULL:\n");
    PrintPair("insert", "store", store.insert, "prepared", plain.insert, diskRows);
    PrintPair("update", "store", store.update, "prepared", plain.update, diskRows);
    PrintPair("delete", "store", store.remove, "prepared", plain.remove, diskRows);
    std::printf("Cost of synchronous = FULL (the store's setting) against synchronous = 0, prepared statements:\n");
    PrintPair("insert", "synchronous = FULL", plain.insert, "synchronous = 0", fast.insert, diskRows);
    PrintPair("update", "synchronous = FULL", plain.update, "synchronous = 0", fast.update, diskRows);
    PrintPair("delete", "synchronous = FULL", plain.remove, "synchronous = 0", fast.remove, diskRows);
    return 0;
}
