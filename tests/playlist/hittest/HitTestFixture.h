#pragma once
// A playlist window whose style has pictures of sizes that tell the row parts apart, rows built
// by hand under a date group, and the window's hit test asked as the row control asks it.
//
// Pictures (every state the same size): deleteItem 20 x 21, btnReverse 24 x 21, btnFav 30 x 21,
// btnNoFav 18 x 21, tree boxes 9 x 9, playingStatus 12 x 12, vplayingStatus 10 x 10,
// Subscription 16 x 16, btnTry 40 x 30. Every row's cell is kCell and its drawing rectangle
// kDraw (one pixel margins, an indent of 13).
#include <windows.h>
#include <string>

#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {

// Each picture in a colour of its own (every state the same), to tell on a painted row which
// one shows at a pixel.
constexpr DWORD kDeleteColor = 0xFFE01010;
constexpr DWORD kReverseColor = 0xFF10E010;
constexpr DWORD kFavColor = 0xFF1010E0;
constexpr DWORD kNoFavColor = 0xFFE0E010;
constexpr DWORD kMarkColor = 0xFF10E0E0;
constexpr DWORD kBoxColor = 0xFFAAAAAA;
constexpr DWORD kOtherPictureColor = 0xFFE010E0;
struct Picture {
    const char* key;
    int width;
    int height;
    DWORD color;
};

constexpr RECT kCell{0, 100, 300, 127};
constexpr RECT kDraw{14, 100, 299, 127};

class PlayListHitTest : public PlayListFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A row of node (level 1 or 2) with the row's reference on it; key the node's id.
    HRPTITEM AddNode(HRPTITEM parent, IDispatch* node, int level, const wchar_t* title, UINT state, UINT key = 0);
    // A programme of a live TV channel's guide.
    HRPTITEM AddProgramme(HRPTITEM parent, UINT channelId, const wchar_t* title, DATE start, DATE end);
    void SetLevel(HRPTITEM row, int level);
    // The fixture's pictures again, with the metric elements given (a skin change).
    void LoadSkin(const std::string& spaceElements = std::string());

    // The row control's hover notifications, as the control sends them.
    void Hover(HRPTITEM row);
    void MouseLeave();
    // Slides the toolbar of m_slideRow to the offset (0: no slide), one timer step at a time.
    void SlideTo(int offset);
    // Expects the toolbar's parts along the row at y, measured from `right`, at three slide offsets.
    void ExpectToolbarPartsFromTheRightEnd(int index, LONG right, LONG y);
    // The part the window writes for the point on the row (cell kCell, drawing rectangle
    // kDraw) with the toolbar slid to offset; *result the hit test's answer.
    long HitPart(HRPTITEM row, int x, int y, int offset, long* result);
    // Paints the row hovered in a cell of its own and hit-tests every pixel of four lines across
    // it: a pixel of a button picture lands on that button, no other pixel on a button.
    void ExpectHitsOnDrawnButtons(HRPTITEM row, int offset);

    testing_support::TempDir m_skin;
    HRPTITEM m_group = nullptr;     // "Today", under the root
    HRPTITEM m_slideRow = nullptr;  // a programme with one episode under the group: it slides
};

}  // namespace playlist_tests
