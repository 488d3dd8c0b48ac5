/*
 * Runs the helper program as a separate process, reads its standard output through a pipe and then
 * checks what it left on disk. The crash test kills a writing child at a random moment and
 * compares the ids it printed with the rows a store loads afterwards. The log tests run a copy of
 * the helper from a temporary folder and compare the statement log that appears there. Both drive
 * the child in the same order: start it, read its output, and only then rely on its end or its
 * exit code.
 */
#include <windows.h>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "download/PathUtil.h"
#include "download/SqliteDb.h"
#include "download/SqliteQuery.h"
#include "download/TaskInfoStore.h"
#include "platform/UniqueHandle.h"
#include "tests/support/TestSupport.h"

using testing_support::TempDir;

namespace {

std::wstring ChildExe() { return testing_support::ExeDir() + L"\\taskstore-child.exe"; }

// A running helper process whose standard output the test reads.
class Child {
public:
    // Both pipe ends are created inheritable and the read end is then taken back, so the child
    // gets the write end alone. A false return means the pipe or the process could not be created.
    bool Start(const std::wstring& exe, const std::wstring& args) {
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        HANDLE read = nullptr, write = nullptr;
        if (!CreatePipe(&read, &write, &sa, 0)) return false;
        m_out.reset(read);
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = write;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        // CreateProcessW may write into its command line, so it gets a mutable buffer. The quotes
        // keep a path with spaces as one argument, which the helper needs because it insists on an
        // argument count of 3.
        std::wstring cmd = L"\"" + exe + L"\" " + args;
        PROCESS_INFORMATION pi = {};
        BOOL ok = CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        CloseHandle(write);  // the child's copy alone keeps the pipe open
        if (!ok) return false;
        CloseHandle(pi.hThread);
        m_process.reset(pi.hProcess);
        return true;
    }
    // Reads output until it holds count complete lines or the pipe ends.
    void ReadLines(size_t count) {
        // One read can bring up to 4096 bytes, so more than count lines may be held afterwards.
        // Fewer are held when the child ended early.
        while (Lines().size() < count && ReadSome()) {
        }
    }
    // Draining comes before waiting for a child that ends by itself: one blocked on a full pipe
    // would never exit.
    void ReadToEnd() {
        while (ReadSome()) {
        }
    }
    // The complete lines so far; a line cut off by the kill is not one.
    std::vector<std::string> Lines() const {
        // With m_text at "12\n13\n1" the result is "12" and "13"; the trailing "1" stays in m_text
        // and a later read may complete it.
        std::vector<std::string> lines;
        size_t start = 0, end;
        while ((end = m_text.find('\n', start)) != std::string::npos) {
            lines.push_back(m_text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // Termination is only requested here; Wait has to follow before the child's files can be taken
    // as released.
    void Kill() { TerminateProcess(m_process.get(), 9); }
    DWORD Wait() {
        // A child still running after a minute yields STILL_ACTIVE (259) as its code, which fails
        // a check for 0.
        WaitForSingleObject(m_process.get(), 60000);
        DWORD code = 0;
        GetExitCodeProcess(m_process.get(), &code);
        return code;
    }

private:
    bool ReadSome() {
        char buf[4096];
        DWORD n = 0;
        // The read fails once the last write handle is closed, so a false return is the normal end
        // of output as well as an error.
        if (!ReadFile(m_out.get(), buf, sizeof(buf), &n, nullptr) || n == 0) return false;
        m_text.append(buf, n);
        return true;
    }
    platform::UniqueHandleKernel m_out;      // read end of the child's standard output
    platform::UniqueHandleKernel m_process;  // the child process
    std::string m_text;                      // everything read so far
};

std::string Utf8(const std::wstring& s) { return Utf8FromWide(s.c_str(), s.size()); }

void BusyWaitMicroseconds(unsigned us) {
    // Sleep works in milliseconds and is too coarse here, so the performance counter is polled. At
    // 10 million ticks a second, 15000 ticks make 1500 microseconds.
    LARGE_INTEGER freq, start, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    do QueryPerformanceCounter(&now);
    while ((now.QuadPart - start.QuadPart) * 1000000 / freq.QuadPart < us);
}

TEST(StoreCrash, AKilledWriterLeavesAnIntactFileWithEveryReturnedTask) {
    TempDir dir;
    const std::wstring db = dir.File(L"Favorites\\TaskInfo");
    // The seed goes into the trace of a failure, so the same line counts and delays can be drawn
    // again.
    const unsigned seed = GetTickCount();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // Kept across the rounds: a task printed in round 0 must still be there after the kill in
    // round 3.
    std::set<int> returned;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Child child;
        ASSERT_TRUE(child.Start(ChildExe(), L"write \"" + db + L"\""));
        // A random line count and then a random delay let the kill land at different points of an
        // insert, an update or a print.
        child.ReadLines(std::uniform_int_distribution<size_t>(5, 80)(random));
        BusyWaitMicroseconds(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        child.Kill();
        child.Wait();
        // What the child wrote before it died is still in the pipe, and those ids count as
        // returned too.
        child.ReadToEnd();
        const std::vector<std::string> lines = child.Lines();
        ASSERT_FALSE(lines.empty()) << "the child wrote nothing";
        for (const std::string& line : lines) returned.insert(std::stoi(line));

        SqliteDb raw;
        // The file is checked on a plain connection before the store opens it, so nothing the
        // store does on opening can hide damage.
        ASSERT_TRUE(raw.Open(Utf8(db).c_str()));
        SqliteQuery check;
        ASSERT_EQ(0, raw.Query(check, "PRAGMA integrity_check"));
        ASSERT_EQ(0, check.Rewind());
        EXPECT_EQ("ok", check.GetText(0));
        check.Finalize();
        raw.Close();

        TaskInfoStore store;
        ASSERT_TRUE(store.Open(db));
        std::vector<TaskInfoRecord> rows;
        ASSERT_TRUE(store.Load(2, rows));
        std::set<int> stored;
        for (const TaskInfoRecord& r : rows) {
            stored.insert(r.TaskId);
            // A row may exist without its id having been printed, when the kill fell between
            // insert and print. Such a row may lack the update, so its sizes are not checked.
            if (returned.count(r.TaskId)) {
                EXPECT_EQ((5LL << 30) + r.TaskId, r.Size);
                EXPECT_EQ(r.TaskId, r.CompSize) << "the update had returned too";
            }
        }
        for (int id : returned) EXPECT_EQ(1u, stored.count(id)) << "task " << id << " was written but is gone";
    }
}

std::wstring TodaysLogName() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[40];
    swprintf(name, 40, L"sqlite-%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
    return name;
}

// Drops the "[YYYY-MM-DD hh:mm:ss]" stamps, checking their shape.
std::string WithoutStamps(const std::string& log) {
    std::string out;
    size_t pos = 0;
    // Each pass handles one line. A stamp is 21 characters with dashes at 5 and 8, the space at 11
    // and the closing bracket at 20.
    while (pos < log.size()) {
        if (log[pos] == '[') {
            const std::string stamp = log.substr(pos, 21);
            EXPECT_EQ(21u, stamp.size());
            for (size_t i : {5u, 8u}) EXPECT_EQ('-', stamp[i]) << stamp;
            EXPECT_EQ(' ', stamp[11]) << stamp;
            EXPECT_EQ(']', stamp[20]) << stamp;
            pos += 21;
        }
        size_t end = log.find("\r\n", pos);
        if (end == std::string::npos) end = log.size(); else end += 2;
        out += log.substr(pos, end - pos);
        pos = end;
    }
    return out;
}

class SqliteLog : public ::testing::Test {
protected:
    // A copy of the helper in a folder of its own acts as the host executable there.
    std::wstring HostCopy(const char* ini) {
        std::wstring exe = m_dir.File(L"host.exe");
        EXPECT_TRUE(CopyFileW(ChildExe().c_str(), exe.c_str(), FALSE));
        if (ini) {
            EXPECT_TRUE(testing_support::WriteFileBytes(m_dir.File(L"DebugConfig.ini"), ini));
        }
        return exe;
    }
    // Returns the helper's exit code, which is 0 only when both of its connections opened.
    DWORD Run(const std::wstring& exe) {
        Child child;
        EXPECT_TRUE(child.Start(exe, L"log \"" + m_dir.File(L"db") + L"\""));
        child.ReadToEnd();
        return child.Wait();
    }
    TempDir m_dir;
};

TEST_F(SqliteLog, FailedStatementsOfEveryConnectionLandInTheDaysFile) {
    const std::wstring exe = HostCopy("[Debug]\r\nSQLITE=1\r\n");
    const std::wstring before = TodaysLogName();
    ASSERT_EQ(0u, Run(exe));
    // The second run shows that the log is appended to: the expected text is that of one run,
    // twice.
    ASSERT_EQ(0u, Run(exe));
    std::string log;
    // The day may have changed since the name was taken, so the current day's name is tried next.
    if (!testing_support::ReadFileBytes(m_dir.File(L"SQLiteErrorLog\\" + before), &log)) {
        ASSERT_TRUE(testing_support::ReadFileBytes(m_dir.File(L"SQLiteErrorLog\\" + TodaysLogName()), &log));
    }
    const std::string run =
        "\r\n\r\n"
        "no such table: nowhere_a\r\n"
        "insert into nowhere_a values('it''s')\r\n"
        "no such table: nowhere_b\r\n"
        "insert into nowhere_b values(2)\r\n"
        "select x from nowhere_c\r\n";
    EXPECT_EQ(run + run, WithoutStamps(log));
}

TEST_F(SqliteLog, NothingIsWrittenWithTheSwitchOff) {
    // The case without an ini has to come first, because HostCopy does not delete one written by
    // an earlier pass.
    for (const char* ini : {static_cast<const char*>(nullptr), "[Debug]\r\nSQLITE=0\r\ntamrel=1\r\n"}) {
        const std::wstring exe = HostCopy(ini);
        ASSERT_EQ(0u, Run(exe));
        EXPECT_FALSE(testing_support::FileExists(m_dir.File(L"SQLiteErrorLog"))) << (ini ? ini : "no ini");
    }
}

}  // namespace
