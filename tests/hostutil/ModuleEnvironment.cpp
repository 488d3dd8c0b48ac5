// The module object initialised as the DLL entry point does, for the objects these tests
// create through the library's object wrappers.
#include <windows.h>

#include <gtest/gtest.h>

#include "module/Module.h"
#include "module/ObjectMap.h"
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
