#include "download/TaskInfoStore.h"

#include "download/PathUtil.h"
#include "download/SqliteQuery.h"
#include "platform/DebugTrace.h"

namespace {

#define TASKINFO_COLUMNS                                                                         \
    "ChannelId INT,Name Text,Size INT,CompSize INT,Format INT,DownState INT,UsedTime INT,"      \
    "DownDir TEXT,CatalogId INT,CompTime TEXT,CreateTime TEXT,TaskId INT,IsCompleted INT,"     \
    "TextField0 TEXT,TextField1 TEXT,TextField2 TEXT,TextField3 TEXT,TextField4 TEXT,"         \
    "TextField5 TEXT,TextField6 TEXT,TextField7 TEXT,TextField8 TEXT,TextField9 TEXT,"         \
    "IntField0 INT,IntField1 INT,IntField2 INT,IntField3 INT,IntField4 INT,IntField5 INT,"     \
    "IntField6 INT,IntField7 INT,IntField8 INT,IntField9 INT,"                                 \
    "PRIMARY KEY(ChannelId,CatalogId));"

const char kCreateTable[] = "CREATE TABLE TaskInfo(" TASKINFO_COLUMNS;
const char kCreateTableIfNotExists[] = "CREATE TABLE if not exists TaskInfo(" TASKINFO_COLUMNS;

// Sizes are written whole (%lld); rows of earlier versions hold the low 32 bits as a signed
// number, read back here as the unsigned value they stood for.
long long ReadSize(const SqliteQuery& query, int column) {
    long long v = query.GetInt64(column);
    if (v < 0 && v >= -0x80000000LL) v += 0x100000000LL;
    return v;
}

bool FileExists(const std::wstring& path) noexcept {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Column positions of "select *".
enum Column {
    kChannelId = 0, kName = 1, kSize = 2, kCompSize = 3, kFormat = 4, kDownState = 5, kUsedTime = 6,
    kDownDir = 7, kCatalogId = 8, kCompTime = 9, kCreateTime = 10, kTaskId = 11, kIsCompleted = 12,
    kTextField0 = 13, kTextField1 = 14, kIntField0 = 23, kIntField5 = 28, kIntField6 = 29,
    kIntField7 = 30, kIntField8 = 31,
};

}  // namespace

TaskInfoStore::~TaskInfoStore() noexcept {
    if (m_open) m_db.Close();
}

bool TaskInfoStore::Open(const std::wstring& path) noexcept {
    if (m_open) return true;
    try {
        // On a clean machine neither the data folder nor "Favorites" exists yet.
        std::wstring folder = PathParentFolder(path);
        if (!folder.empty() && !PathCreateFolders(folder)) {
            DebugTrace(L"[DownloadMgr]TaskInfoStore::Open: cannot create folder %s", folder.c_str());
            return false;
        }
        const bool existed = FileExists(path);
        if (!m_db.Open(Utf8FromWide(path.c_str(), path.size()).c_str())) {
            DebugTrace(L"[DownloadMgr]TaskInfoStore::Open: cannot open %s", path.c_str());
            return false;
        }
        if (!CreateTable(existed)) {
            DebugTrace(L"[DownloadMgr]TaskInfoStore::Open: no TaskInfo table in %s", path.c_str());
            m_db.Close();
            return false;
        }
        m_open = true;
        return true;
    } catch (...) {
        m_db.Close();
        return false;
    }
}

namespace {
// The record's text columns in UTF-8, as the statements quote them.
struct RecordTexts {
    explicit RecordTexts(const TaskInfoRecord& r)
        : name(Utf8(r.Name)), downDir(Utf8(r.DownDir)), compTime(Utf8(r.CompTime)), createTime(Utf8(r.CreateTime)),
          text0(Utf8(r.TextField0)), text1(Utf8(r.TextField1)) {}
    static std::string Utf8(const std::wstring& w) { return Utf8FromWide(w.c_str(), w.size()); }
    std::string name, downDir, compTime, createTime, text0, text1;
};
}  // namespace

bool TaskInfoStore::CreateTable(bool ifNotExists) noexcept {
    return m_db.Exec(nullptr, ifNotExists ? kCreateTableIfNotExists : kCreateTable);
}

bool TaskInfoStore::Insert(const TaskInfoRecord& r) noexcept {
    if (!m_open) return false;
    try {
        const RecordTexts t(r);
        return m_db.Exec(nullptr,
            "INSERT INTO TaskInfo(ChannelId,Name,Size,CompSize,Format,DownState,UsedTime,DownDir,CatalogId,"
            "CompTime,CreateTime,TaskId,IsCompleted,IntField0,IntField1,IntField2,IntField3,IntField4,IntField5,"
            "IntField6,IntField7,IntField8,TextField0,TextField1) VALUES "
            "(%d,%Q,%lld,%lld,%d,%d,%d,%Q,%d,%Q,%Q,%d, %d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%Q,%Q)",
            r.ChannelId, t.name.c_str(), r.Size, r.CompSize, r.Format, r.DownState, r.UsedTime, t.downDir.c_str(),
            r.CatalogId, t.compTime.c_str(), t.createTime.c_str(), r.TaskId, r.IsCompleted, r.IntField0,
            r.IntField1, r.IntField2, r.IntField3, r.IntField4, r.IntField5, r.IntField6, r.IntField7, r.IntField8,
            t.text0.c_str(), t.text1.c_str());
    } catch (...) {
        return false;
    }
}

bool TaskInfoStore::ReplaceRow(int oldTaskId, const TaskInfoRecord& record) noexcept {
    if (!m_open || !m_db.Exec(nullptr, "BEGIN IMMEDIATE")) return false;
    if (Delete(oldTaskId) && Insert(record) && m_db.Exec(nullptr, "COMMIT")) return true;
    m_db.Exec(nullptr, "ROLLBACK");
    return false;
}

bool TaskInfoStore::Update(const TaskInfoRecord& r) noexcept {
    if (!m_open) return false;
    try {
        const RecordTexts t(r);
        return m_db.Exec(nullptr,
            "UPDATE TaskInfo set ChannelId=%d,Name=%Q,Size=%lld,CompSize=%lld,Format=%d,DownState=%d,"
            "UsedTime=%d,DownDir=%Q,CatalogId=%d,CompTime=%Q ,CreateTime=%Q, IsCompleted = %d,"
            "IntField0 = %d,IntField1 = %d, IntField2 = %d, IntField3 = %d, IntField4=%d, IntField5=%d, "
            "IntField6=%d, IntField7=%d, IntField8=%d, TextField0=%Q, TextField1=%Q where TaskId=%d",
            r.ChannelId, t.name.c_str(), r.Size, r.CompSize, r.Format, r.DownState, r.UsedTime, t.downDir.c_str(),
            r.CatalogId, t.compTime.c_str(), t.createTime.c_str(), r.IsCompleted, r.IntField0, r.IntField1,
            r.IntField2, r.IntField3, r.IntField4, r.IntField5, r.IntField6, r.IntField7, r.IntField8,
            t.text0.c_str(), t.text1.c_str(), r.TaskId);
    } catch (...) {
        return false;
    }
}

bool TaskInfoStore::Delete(int taskId) noexcept {
    if (!m_open) return false;
    return m_db.Exec(nullptr, "DELETE FROM TaskInfo Where TaskId=%d", taskId);
}

void TaskInfoStore::ReadRow(const SqliteQuery& q, TaskInfoRecord& r) {
    r.ChannelId = q.GetInt(kChannelId);
    r.Size = ReadSize(q, kSize);
    r.CompSize = ReadSize(q, kCompSize);
    r.Format = q.GetInt(kFormat);
    r.DownState = q.GetInt(kDownState);
    r.UsedTime = q.GetInt(kUsedTime);
    r.CatalogId = q.GetInt(kCatalogId);
    r.TaskId = q.GetInt(kTaskId);
    r.IsCompleted = q.GetInt(kIsCompleted);
    r.IntField0 = q.GetInt(kIntField0);
    r.IntField1 = q.GetInt(kIntField0 + 1);
    r.IntField2 = q.GetInt(kIntField0 + 2);
    r.IntField3 = q.GetInt(kIntField0 + 3);
    r.IntField4 = q.GetInt(kIntField0 + 4);
    // A NULL chosen format means "none chosen" (-1), not format 0.
    r.IntField5 = q.GetText(kIntField5).empty() ? -1 : q.GetInt(kIntField5);
    r.IntField6 = q.GetInt(kIntField6);
    r.IntField7 = q.GetInt(kIntField7);
    r.IntField8 = q.GetInt(kIntField8) != 0 ? 1 : 0;
    r.Name = WideFromUtf8(q.GetText(kName));
    r.DownDir = WideFromUtf8(q.GetText(kDownDir));
    r.CompTime = WideFromUtf8(q.GetText(kCompTime));
    r.CreateTime = WideFromUtf8(q.GetText(kCreateTime));
    r.TextField1 = WideFromUtf8(q.GetText(kTextField1));
    r.TextField0 = WideFromUtf8(q.GetText(kTextField0));
}

bool TaskInfoStore::ReadRows(SqliteQuery& query, std::vector<TaskInfoRecord>& records) {
    int rc = query.Rewind();
    while (rc == 0) {
        TaskInfoRecord record;
        ReadRow(query, record);
        records.push_back(std::move(record));
        rc = query.Step();
    }
    return rc == -1;
}

bool TaskInfoStore::Load(int kind, std::vector<TaskInfoRecord>& records) noexcept {
    if (!m_open) return false;
    const char* sql = kind == kDownloading ? "select * from TaskInfo where IsCompleted = 0 order by TaskId asc"
                    : kind == kFinished    ? "select * from TaskInfo where IsCompleted <> 0 order by TaskId asc"
                                           : "select * from TaskInfo";
    try {
        SqliteQuery query;
        if (m_db.Query(query, sql) != 0) return false;
        // Rows reach the caller only when every one was read, so a failed read adds nothing.
        std::vector<TaskInfoRecord> rows;
        if (!ReadRows(query, rows)) return false;
        records.reserve(records.size() + rows.size());
        for (TaskInfoRecord& row : rows) records.push_back(std::move(row));
        return true;
    } catch (...) {
        return false;
    }
}

int TaskInfoStore::NextTaskId() noexcept {
    if (!m_open) return -1;
    SqliteQuery query;
    if (m_db.Query(query, "select max(TaskId) from TaskInfo") != 0) return -1;
    if (query.Rewind() != 0) return -1;
    return query.GetInt(0) + 1;
}

int TaskInfoStore::IsCompleted(int channelId, int catalogId) noexcept {
    SqliteQuery query;
    int rc = catalogId == 0
        ? m_db.Query(query, "select IsCompleted from TaskInfo where ChannelId=%d", channelId)
        : m_db.Query(query, "select IsCompleted from TaskInfo where ChannelId=%d and CatalogId = %d", channelId,
                     catalogId);
    if (rc != 0 || query.Rewind() != 0) return 0;
    return query.GetInt(0);
}

int TaskInfoStore::GetDownloadingTaskId(int channelId, int catalogId) noexcept {
    SqliteQuery query;
    int rc = catalogId == 0
        ? m_db.Query(query, "select TaskId from TaskInfo where ChannelId = %d and IsCompleted = 0", channelId)
        : m_db.Query(query, "select TaskId from TaskInfo where ChannelId = %d and CatalogId = %d and IsCompleted = 0",
                     channelId, catalogId);
    if (rc != 0 || query.Rewind() != 0) return -1;
    return query.GetInt(0);
}

int TaskInfoStore::GetFinishedRecord(int channelId, int catalogId, TaskInfoRecord& record) noexcept {
    try {
        SqliteQuery query;
        if (m_db.Query(query, "select * from TaskInfo where ChannelId = %d and CatalogId = %d and IsCompleted = 1",
                       channelId, catalogId) != 0 ||
            query.Rewind() != 0) {
            return -1;
        }
        TaskInfoRecord row;
        ReadRow(query, row);
        record = std::move(row);
        return record.TaskId;
    } catch (...) {
        return -1;
    }
}
