// The header's painting, read from the pixels of its window picture: the plain look, the
// skin's background, the hot item, the sort mark and the separators.
#include <windows.h>

#include <gtest/gtest.h>

#include "standins/host/SkinManagerStandin.h"
#include "tests/reportheader/HeaderFixture.h"

namespace header_test {
namespace {

class HeaderPaint : public HeaderFixture {};

TEST_F(HeaderPaint, DefaultSkinPicture) {
    const std::wstring exe = testing_support::ExeDir();
    const std::wstring skin = exe.substr(0, exe.find_last_of(L'\\')) + L"\\skins\\default";
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(skin.c_str()));
    MakeHeader(Header(), {{L"Name", 120, HDF_CENTER | HDF_STRING}, {L"Size", 80}, {L"State", 100, HDF_RIGHT | HDF_STRING}});
    Header().SetSkinPath(L"");
    FlatHeaderItemInfo info;
    info.clickable = 1;
    ASSERT_TRUE(Header().SetItemEx(0, info));
    Header().SetProperty(13, 1);
    Header().SetSortColumn(0, TRUE);
    MoveTo(InMiddle(0), 0);
    const Picture p = Paint(Header());
    printf("%ls\n", SavePicture(p, L"header-default-skin.png").c_str());
}

}  // namespace
}  // namespace header_test
