/*
 * Moves TaskInfo rows between SQLite and the record by means of one column table, which drives the
 * SQL text, the reading and the binding, so that parameters and values stay in step. A read finds
 * its columns through a position map and sets aside each stored value that saving the record would
 * not reproduce. A save binds such a value again while its field is unchanged. The caller's order
 * is Keep after a read, Find before a bind, and AfterSave once the statement has succeeded.
 */
#include "download/TaskInfoColumns.h"

#include <climits>

#include <sqlite3.h>

#include "download/PathUtil.h"

namespace {

using R = TaskInfoRecord;

enum class Kind {
    Int,           // 32-bit number, the low 32 bits of the stored one
    Size,          // 64-bit size; a negative 32-bit value of earlier versions reads as unsigned
    Text,          // UTF-8 text as a wide string
    ChosenFormat,  // a number, -1 for NULL or an empty value
    Flag,          // 1 for any number other than 0
};

// Exactly one of the three member pointers is set, and kind decides which one is used. The two
// must agree, because using a null member pointer is undefined behaviour.
struct Column {
    const char* name;
    Kind kind;
    int R::*number;            // Int, ChosenFormat, Flag
    long long R::*size;        // Size
    std::wstring R::*text;     // Text
};

Column IntColumn(const char* name, int R::*field) { return {name, Kind::Int, field, nullptr, nullptr}; }
Column SizeColumn(const char* name, long long R::*field) { return {name, Kind::Size, nullptr, field, nullptr}; }
Column TextColumn(const char* name, std::wstring R::*field) { return {name, Kind::Text, nullptr, nullptr, field}; }

// An entry's index is also its number in the position map and in the kept values. A new column
// needs kTaskInfoColumnCount raised too, or the array has no room for it.
const Column kColumns[kTaskInfoColumnCount] = {
    IntColumn("ChannelId", &R::ChannelId),     TextColumn("Name", &R::Name),
    SizeColumn("Size", &R::Size),              SizeColumn("CompSize", &R::CompSize),
    IntColumn("Format", &R::Format),           IntColumn("DownState", &R::DownState),
    IntColumn("UsedTime", &R::UsedTime),       TextColumn("DownDir", &R::DownDir),
    IntColumn("CatalogId", &R::CatalogId),     TextColumn("CompTime", &R::CompTime),
    TextColumn("CreateTime", &R::CreateTime),  IntColumn("TaskId", &R::TaskId),
    IntColumn("IsCompleted", &R::IsCompleted), IntColumn("IntField0", &R::IntField0),
    IntColumn("IntField1", &R::IntField1),     IntColumn("IntField2", &R::IntField2),
    IntColumn("IntField3", &R::IntField3),     IntColumn("IntField4", &R::IntField4),
    {"IntField5", Kind::ChosenFormat, &R::IntField5, nullptr, nullptr},
    IntColumn("IntField6", &R::IntField6),     IntColumn("IntField7", &R::IntField7),
    {"IntField8", Kind::Flag, &R::IntField8, nullptr, nullptr},
    TextColumn("TextField0", &R::TextField0),  TextColumn("TextField1", &R::TextField1),
};
// Counted from 0 in kColumns: ChannelId is 0 and TaskId is 11. An entry inserted ahead of TaskId
// moves this number.
constexpr int kTaskIdColumn = 11;

std::string Utf8(const std::wstring& text) { return Utf8FromWide(text.c_str(), text.size()); }

bool SameField(const Column& c, const R& a, const R& b) {
    switch (c.kind) {
    case Kind::Size: return a.*c.size == b.*c.size;
    case Kind::Text: return a.*c.text == b.*c.text;
    default: return a.*c.number == b.*c.number;
    }
}

// Reads the column into the record's field; true when a save of that field would write
// back exactly the stored value.
bool ReadColumn(const Column& c, const SqliteQuery& q, int pos, R& r) {
    const bool integer = q.GetType(pos) == SQLITE_INTEGER;
    switch (c.kind) {
    case Kind::Int:
        r.*c.number = q.GetInt(pos);
        break;
    case Kind::ChosenFormat:
        // 0 stays distinct from no choice at all. A NULL reads as -1 but is also kept, so an
        // untouched row gets its NULL back and not -1.
        r.*c.number = q.GetText(pos).empty() ? -1 : q.GetInt(pos);
        break;
    case Kind::Flag:
        r.*c.number = q.GetInt(pos) != 0 ? 1 : 0;
        break;
    case Kind::Size: {
        long long v = q.GetInt64(pos);
        // A stored -1294967296 becomes 3000000000. The result differs from what is stored, so the
        // old negative number is kept until the size changes.
        if (v < 0 && v >= -0x80000000LL) v += 0x100000000LL;
        r.*c.size = v;
        return integer && q.GetInt64(pos) == v;
    }
    case Kind::Text: {
        const std::string stored = q.GetText(pos);
        r.*c.text = WideFromUtf8(stored);
        // Bytes that are not valid UTF-8 do not survive the trip to wide text and back, so
        // comparing the re-encoded text finds them.
        return q.GetType(pos) == SQLITE_TEXT && Utf8(r.*c.text) == stored;
    }
    }
    // A stored 4294967301 reads as 5, its low 32 bits, and a flag stored as 7 reads as 1; neither
    // equals the stored number, so both are kept. A number stored as text or REAL fails on its
    // type.
    return integer && q.GetInt64(pos) == r.*c.number;
}

int BindColumn(SqliteQuery& q, int index, const Column& c, const R& r, const TaskInfoKeptRow* kept, int column) {
    // A NULL read as 0 is bound as NULL while the field is still 0, and as 3 once the field is 3.
    // A field changed and then set back counts as unchanged.
    if (kept && SameField(c, r, kept->asRead)) {
        for (const auto& value : kept->values) {
            if (value.first == column) return q.BindValue(index, value.second.get());
        }
    }
    switch (c.kind) {
    case Kind::Size: return q.BindInt64(index, r.*c.size);
    case Kind::Text: return q.BindText(index, Utf8(r.*c.text));
    default: return q.BindInt(index, r.*c.number);
    }
}

std::string MakeInsertSql() {
    std::string names, values;
    for (const Column& c : kColumns) {
        names += names.empty() ? "" : ",";
        names += c.name;
        values += values.empty() ? "?" : ",?";
    }
    return "INSERT INTO TaskInfo(" + names + ") VALUES (" + values + ")";
}

std::string MakeUpdateSql() {
    std::string sets;
    for (int i = 0; i < kTaskInfoColumnCount; ++i) {
        if (i == kTaskIdColumn) continue;  // the row's id is never changed
        sets += sets.empty() ? "" : ",";
        sets += std::string(kColumns[i].name) + "=?";
    }
    return "UPDATE TaskInfo set " + sets + " where TaskId=?";
}

}  // namespace

const char* TaskInfoInsertSql() {
    // Built on the first call and held for the rest of the program, so the returned pointer stays
    // valid between calls.
    static const std::string sql = MakeInsertSql();
    return sql.c_str();
}

const char* TaskInfoUpdateSql() {
    static const std::string sql = MakeUpdateSql();
    return sql.c_str();
}

TaskInfoColumnMap::TaskInfoColumnMap(const SqliteQuery& query) noexcept {
    for (int i = 0; i < kTaskInfoColumnCount; ++i) m_position[i] = query.ColumnIndex(kColumns[i].name);
}

// The pointer is into the map, so finish binding with it before Keep, AfterSave, Forget or Clear
// touches that row.
const TaskInfoKeptRow* TaskInfoKeptValues::Find(int taskId) const noexcept {
    auto it = m_rows.find(taskId);
    return it == m_rows.end() ? nullptr : &it->second;
}

void TaskInfoKeptValues::Keep(int taskId, TaskInfoKeptRow row) {
    // A row read again with nothing to keep must also drop its older entry, or stale values would
    // be bound at the next save.
    if (row.values.empty()) {
        m_rows.erase(taskId);
        return;
    }
    m_rows[taskId] = std::move(row);
}

void TaskInfoKeptValues::AfterSave(int fromTaskId, const TaskInfoRecord& saved) {
    auto it = m_rows.find(fromTaskId);
    if (it == m_rows.end()) return;
    TaskInfoKeptRow row = std::move(it->second);
    m_rows.erase(it);
    std::vector<std::pair<int, SqliteValue>> still;
    for (auto& value : row.values) {
        // The same test as in BindColumn, so what survives is what the save bound again. It has to
        // run before asRead is replaced, as every field would match afterwards.
        if (SameField(kColumns[value.first], saved, row.asRead)) still.push_back(std::move(value));
    }
    row.values = std::move(still);
    row.asRead = saved;
    // If row 7 was replaced by row 9, the entry is now under 9 alone; with no values left, Keep
    // stores nothing.
    Keep(saved.TaskId, std::move(row));
}

void TaskInfoKeptValues::Forget(int taskId) noexcept { m_rows.erase(taskId); }

bool TaskInfoReadRow(const SqliteQuery& query, const TaskInfoColumnMap& map, TaskInfoRecord& record,
                     TaskInfoKeptRow* kept) {
    const int idPos = map.Position(kTaskIdColumn);
    const long long id = query.GetInt64(idPos);
    // Refused before record or kept is touched. The check also means that TaskId is never among
    // the kept values, so a save always binds the record's own id.
    if (idPos < 0 || query.GetType(idPos) != SQLITE_INTEGER || id < INT_MIN || id > INT_MAX) return false;
    std::vector<std::pair<int, SqliteValue>> values;
    for (int i = 0; i < kTaskInfoColumnCount; ++i) {
        // A column the table lacks (position -1) reads as NULL does.
        const int pos = map.Position(i);
        if (!ReadColumn(kColumns[i], query, pos, record) && kept && pos >= 0) {
            values.emplace_back(i, SqliteValue(query.GetValue(pos)));
        }
    }
    if (kept) {
        kept->asRead = record;
        kept->values = std::move(values);
    }
    return true;
}

int TaskInfoBindRow(SqliteQuery& query, const TaskInfoRecord& record, const TaskInfoKeptRow* kept, bool forUpdate) {
    int index = 0;
    for (int i = 0; i < kTaskInfoColumnCount; ++i) {
        if (forUpdate && i == kTaskIdColumn) continue;
        // An insert binds TaskId as parameter 12. An update skips it here, fills 1 to 23 with the
        // other columns and binds it as 24 below. After a failure the statement is only partly
        // bound and must not be run.
        if (BindColumn(query, ++index, kColumns[i], record, kept, i) != 0) return 1;
    }
    return forUpdate ? query.BindInt(++index, record.TaskId) : 0;
}
