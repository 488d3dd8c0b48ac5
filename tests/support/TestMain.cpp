/*
 * Runs the linked tests inside a single-threaded COM apartment and returns their result.
 */
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int rc = RUN_ALL_TESTS();
    if (SUCCEEDED(hr)) CoUninitialize();
    return rc;
}
