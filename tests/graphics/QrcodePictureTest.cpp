/*
 * Tests how long the temporary .png of a CQrcodePicture lives: MakeNew creates one under a new
 * name and removes the one before, a failed Make removes the file and clears the path, and the
 * destructor removes the last.
 */
#include "graphics/QrcodePicture.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <string>

namespace {

TEST(QrcodePicture, LeavesNoReservedFileAndGoesWithItsOwner) {
    std::wstring first;
    std::wstring second;
    {
        CQrcodePicture file;
        ASSERT_TRUE(file.MakeNew());
        first = file.Path();
        // Shorter paths would make the subtraction in the next line wrap round.
        ASSERT_GT(first.size(), 4u);
        EXPECT_EQ(L".png", first.substr(first.size() - 4));
        EXPECT_NE(std::wstring::npos, first.find(L"\\Qrc"));
        EXPECT_TRUE(PathFileExistsW(first.c_str()));
        EXPECT_FALSE(PathFileExistsW(first.substr(0, first.size() - 4).c_str()));  // the reserved ".tmp"
        ASSERT_TRUE(file.MakeNew());
        second = file.Path();
        EXPECT_NE(first, second);
        EXPECT_FALSE(PathFileExistsW(first.c_str()));
        EXPECT_FALSE(PathFileExistsW(second.substr(0, second.size() - 4).c_str()));
    }
    EXPECT_FALSE(PathFileExistsW(second.c_str()));
}

TEST(QrcodePicture, AFailedPictureLeavesNoFile) {
    CQrcodePicture picture;
    ASSERT_TRUE(picture.MakeNew());
    // Copied first, as the failing Make empties the path.
    const std::wstring made = picture.Path();
    EXPECT_FALSE(picture.Make(nullptr));
    EXPECT_TRUE(picture.Path().empty());
    EXPECT_FALSE(PathFileExistsW(made.c_str()));
}

}  // namespace
