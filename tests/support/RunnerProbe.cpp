// Test programs that end in every way a test program can, for the check that the test runner
// passes a program only when it ran to its end. Run one test at a time (--gtest_filter); the
// suite never runs them as tests of their own.
#include <windows.h>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Deeper than any stack; volatile, so the compiler neither turns the recursion into a loop
// nor proves it endless.
volatile unsigned g_depthLimit = 0xFFFFFFFFu;

__attribute__((noinline)) unsigned Recurse(unsigned depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    const unsigned below = depth < g_depthLimit ? Recurse(depth + 1) : 0;
    return below + static_cast<unsigned>(frame[0]);
}

// Small frames around a C runtime call, which needs more stack than each frame: the stack
// runs out inside the runtime, as it does in a parser that recurses per nested element.
__attribute__((noinline)) unsigned RecurseThroughTheRuntime(unsigned depth) {
    char text[16];
    _snprintf(text, sizeof text, "%u", depth);
    const unsigned below = depth < g_depthLimit ? RecurseThroughTheRuntime(depth + 1) : 0;
    return below + static_cast<unsigned>(text[0]);
}

DWORD WINAPI OutliveTheTestThread(void* testThread) {
    WaitForSingleObject(static_cast<HANDLE>(testThread), 10000);
    return 0;
}

TEST(RunnerProbe, Passes) { SUCCEED(); }

TEST(RunnerProbe, Fails) { ADD_FAILURE() << "failing on purpose"; }

TEST(RunnerProbe, OverflowsTheStack) { EXPECT_NE(0u, Recurse(0)); }

// Under Wine only the overflowing thread ends; the process ends with the last of its other
// threads, whose exit code (0 here) becomes the program's.
TEST(RunnerProbe, OverflowsTheStackBesideAWorkerThread) {
    HANDLE self = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE,
                                FALSE, 0));
    HANDLE worker = CreateThread(nullptr, 0, OutliveTheTestThread, self, 0, nullptr);
    ASSERT_TRUE(worker);
    CloseHandle(worker);
    EXPECT_NE(0u, RecurseThroughTheRuntime(0));
}

// Ends the whole process with a success code in the middle of its tests, as a library call
// that exits on the program's behalf would.
TEST(RunnerProbe, EndsTheProcess) { ExitProcess(0); }

}  // namespace
