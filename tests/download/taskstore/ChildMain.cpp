// Helper of the task-store tests, run as its own process:
//   taskstore-child write DBPATH   inserts tasks until it is killed, printing each task id
//                                  on its own line once its insert has returned
//   taskstore-child log DBPATH     runs failing statements on two connections and exits
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "download/SqliteDb.h"
#include "download/SqliteQuery.h"
#include "download/TaskInfoStore.h"

namespace {

int WriteTasks(const wchar_t* path) {
    TaskInfoStore store;
    if (!store.Open(path)) return 2;
    // Bounded, so an orphaned child cannot run for ever.
    for (int i = 0; i < 200000; ++i) {
        int id = store.NextTaskId();
        if (id < 1) return 3;
        TaskInfoRecord r;
        r.TaskId = id;
        r.ChannelId = id;
        r.CatalogId = id % 7;
        r.IsCompleted = id % 2;
        r.Name = L"\u4efb\u52a1 " + std::to_wstring(id) + L" it's 100%";
        r.DownDir = L"C:\\Videos\\" + std::to_wstring(id) + L".mp4";
        r.Size = (5LL << 30) + id;
        if (!store.Insert(r)) return 4;
        r.CompSize = id;
        if (!store.Update(r)) return 5;
        std::printf("%d\n", id);
        std::fflush(stdout);
    }
    return 0;
}

int FailStatements(const wchar_t* path) {
    char utf8[MAX_PATH * 3];
    if (!WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof(utf8), nullptr, nullptr)) return 2;
    SqliteDb first;
    SqliteDb second;
    if (!first.Open(utf8) || !second.Open(utf8)) return 3;
    first.Exec(nullptr, "insert into nowhere_a values(%Q)", "it's");
    second.Exec(nullptr, "insert into nowhere_b values(%d)", 2);
    SqliteQuery query;
    first.Query(query, "select x from nowhere_c");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 1;
    if (std::wcscmp(argv[1], L"write") == 0) return WriteTasks(argv[2]);
    if (std::wcscmp(argv[1], L"log") == 0) return FailStatements(argv[2]);
    return 1;
}
