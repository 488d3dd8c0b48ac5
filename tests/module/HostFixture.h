#pragma once
// A fresh host side (object manager and its services) for each test.
#include <gtest/gtest.h>

#include "standins/ubex/Ubex.h"

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, UbexStartup()); }
    void TearDown() override { UbexShutdown(); }
};
