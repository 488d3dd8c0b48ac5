// The library's module object initialised as the DLL entry point does, for the whole run of
// a test program that creates the library's objects (the object wrappers count on it and
// the dispatch classes load their type information through it). Listed among a test
// program's sources, never pulled from a library, so that no program gets it by accident.
#include <windows.h>

#include <gtest/gtest.h>

#include "dll/ObjectMap.h"
#include "module/Module.h"
#include "tamrel.h"

namespace {

class ModuleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(S_OK, _Module.Init(GetTamrelObjectMap(), GetModuleHandleW(nullptr), &LIBID_tamrelLib)); }
    void TearDown() override {
        EXPECT_EQ(0, _Module.GetLockCount()) << "an object of the library was leaked";
        _Module.Term();
    }
};

const ::testing::Environment* const g_moduleEnvironment = ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);

}  // namespace
