// Playlist rows painted into a canvas over the stand-in catalogue, checked on their pixels:
// colour states, the playing mark, the hover toolbar, a missing local file, guide programmes
// (greyed, booked, on the server's clock), the cloud state pictures; and what a paint asks of
// the host: a page painted again asks nothing more, the programme rows log once.
#include <windows.h>
#include <oleauto.h>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxLibrary.h"
#include "graphics/SkinImageCache.h"
#include "graphics/SkinXml.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListRowParts.h"
#include "playlist/PlayListTexts.h"
#include "standins/common/HostCallCount.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/LocalManagerStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/PlayerStandin.h"
#include "standins/host/ReminderStandin.h"
#include "standins/host/SkinManagerStandin.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using graphics_tests::Pixels;
using host_standins::ChannelNodeValues;

constexpr int kWidth = 300;
// Tall enough to centre a picture with room to spare: (30 - 8) / 2 leaves 11 pixels above an 8
// pixel square.
constexpr int kRowHeight = 30;
constexpr int kPicture = 8;  // every skin picture is a square this wide
// Titles of solid blocks, so that a title shows its colour on whole pixels.
constexpr wchar_t kBlocks[] = L"\u2588\u2588\u2588\u2588";

// A colour of its own for every picture of every state: key k, state s.
DWORD PictureColor(int key, int state) {
    // Red falls by 7 for each key and green rises by 60 for each state, both wider than the 3
    // steps Matches forgives, so no two pictures are confused. Key 3 in state 2 gives red 179 and
    // green 150. The bytes hold up to key 28 (red 4) and state 3 (green 210); a state 4 would give
    // 270 and spill into red.
    return 0xFF000000u | (static_cast<DWORD>(200 - key * 7) << 16) | (static_cast<DWORD>(30 + state * 60) << 8) | 0x11u;
}
// And for the tree boxes: expanded, level, state.
DWORD BoxColor(bool expanded, int level, int state) {
    // Blue alone keeps the three colour families apart: 17 for pictures, 50 to 200 for boxes in
    // states 0 to 3, and 238 for text. A collapsed box of level 2 in state 1 has red 32, green 80
    // and blue 100.
    return 0xFF000000u | (expanded ? 0x00400000u : 0x00200000u) | (static_cast<DWORD>(level * 40) << 8) |
           static_cast<DWORD>(50 + state * 50);
}
// Text colours, key k state s; the skin writes them #RRGGBB.
DWORD TextColor(int key, int state) {
    // Keys are 20 apart in red and states 70 apart in green, so smoothed text still tells its key
    // and state. Key 2 in state 1 gives red 50 and green 75. Red fits a byte up to key 12 and
    // green up to state 3 (215).
    return 0xFF000000u | (static_cast<DWORD>(10 + key * 20) << 16) | (static_cast<DWORD>(5 + state * 70) << 8) | 0xEEu;
}

// Drops the alpha byte, since the skin's text colours are written without one. TextColor(0, 0)
// becomes #0a05ee, which with its terminator fills the eight characters exactly.
std::string Hex(DWORD argb) {
    char text[8];
    snprintf(text, sizeof(text), "#%06lx", static_cast<unsigned long>(argb & 0xFFFFFFu));
    return text;
}

// Widens character by character with no code page, which is right only for plain ASCII such as the
// skin's image keys.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// Builds the skin from the same key and state tables that SetUp uses to write the pictures, so
// every name in the XML has a file behind it. The file name pattern, key_state.png or
// expand/collapse plus level_state.png, is spelled out in both places and must be changed in both.
std::string TestSkin() {
    std::string xml = "<skin><playlist textFont=\"DejaVu Sans\" fontSize=\"16\"><space>";
    xml += "<element_space element_space=\"6\"/><itemToolBarEdge_width itemToolBarEdge_width=\"10\"/>";
    xml += "<itemToolBar_width itemToolBar_width=\"90\"/></space><color>";
    for (int k = 0; k < kPlColorCount; ++k) {
        xml += std::string("<") + kPlayListColorKeys[k];
        for (int s = 0; s < kPlayListStateCount; ++s)
            xml += std::string(" ") + kPlayListStateNames[s] + "=\"" + Hex(TextColor(k, s)) + "\"";
        xml += "/>";
    }
    xml += "</color><images><treebox>";
    for (int e = 0; e < 2; ++e) {
        const char* table = e ? "expand" : "collapse";
        xml += std::string("<") + table + ">";
        // The level elements are nested rather than placed side by side: four are opened here and
        // closed together below, so a box's level is the depth of its element. Level 2 of the
        // collapsed table in state 0 names collapse2_0.png.
        for (int level = 1; level <= 4; ++level) {
            xml += "<level";
            for (int s = 0; s < kPlayListStateCount; ++s)
                xml += std::string(" ") + kPlayListStateNames[s] + "=\"" + table + std::to_string(level) + "_" +
                       std::to_string(s) + ".png\"";
            xml += ">";
        }
        for (int level = 1; level <= 4; ++level) xml += "</level>";
        xml += std::string("</") + table + ">";
    }
    xml += "</treebox>";
    for (int k = 0; k < kPlImageCount; ++k) {
        xml += std::string("<") + kPlayListImageKeys[k];
        for (int s = 0; s < kPlayListStateCount; ++s)
            xml += std::string(" ") + kPlayListStateNames[s] + "=\"" + kPlayListImageKeys[k] + "_" + std::to_string(s) +
                   ".png\"";
        xml += "/>";
    }
    return xml + "</images></playlist></skin>";
}

// Text is drawn with smoothed edges: a pixel shows a colour when its red, green and blue are
// within a few steps of it and it is not mostly transparent.
bool Matches(DWORD pixel, DWORD color) {
    // Faint edge pixels are left out before their colour is compared: below an alpha of 64 the
    // remaining colour says little about what was drawn.
    if ((pixel >> 24) < 0x40) return false;
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((color >> shift) & 0xFF);
        if (a - b > 3 || b - a > 3) return false;
    }
    return true;
}

// Where a colour shows in a picture.
struct Spot {
    // Counts the matching pixels, so a whole, uncovered skin picture gives exactly 64.
    int count = 0;
    // Starts inside out, so that the first matching pixel sets all four sides. With a count of 0
    // it stays that way, and its sides mean nothing; look at the count first.
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};
Spot Find(const Pixels& p, DWORD color) {
    Spot spot;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (!Matches(p.at(x, y), color)) continue;
            ++spot.count;
            spot.box.left = std::min<LONG>(spot.box.left, x);
            spot.box.top = std::min<LONG>(spot.box.top, y);
            // Right and bottom lie one past the last matching pixel, as in any Windows RECT: a
            // picture covering columns 20 to 27 gives left 20 and right 28.
            spot.box.right = std::max<LONG>(spot.box.right, x + 1);
            spot.box.bottom = std::max<LONG>(spot.box.bottom, y + 1);
        }
    }
    return spot;
}
bool Shows(const Pixels& p, DWORD color) { return Find(p, color).count > 0; }

// The PC's local time as an OLE date, where whole days are the integer part and the time of day is
// the fraction. That is why hours can be added as multiples of kHour.
DATE OleNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    DATE date = 0;
    SystemTimeToVariantTime(&now, &date);
    return date;
}

constexpr double kHour = 1.0 / 24;

// Noon of the date's day: programmes an hour or two around it stay on that day.
DATE Noon(DATE date) { return static_cast<double>(static_cast<long long>(date)) + 0.5; }

// Base of the row tests. SetUp gives the window a skin whose pictures and text colours can each be
// told apart by pixel; a test then inserts rows, paints one with Paint and searches the result
// with Find or Shows. The paint clock stands still unless a test moves s_clock, so kept paint
// values do not age by themselves.
class PlayListRowDraw : public PlayListFixture {
protected:
    void SetUp() override {
        // Checked before anything else, because canvases and image files depend on the library,
        // and a missing DLL should end the test here with a clear message.
        ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test";
        PlayListFixture::SetUp();
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.path().c_str()));
        // The image cache is shared by the whole process, so it has to be pointed at this test's
        // own folder; TearDown empties it again.
        CSkinImageCache::GetInstance()->SetSkinPath(m_skin.path().c_str());
        for (int k = 0; k < kPlImageCount; ++k)
            for (int s = 0; s < kPlayListStateCount; ++s)
                Write(Wide(kPlayListImageKeys[k]) + L"_" + std::to_wstring(s) + L".png", PictureColor(k, s));
        for (int e = 0; e < 2; ++e)
            for (int level = 1; level <= 4; ++level)
                for (int s = 0; s < kPlayListStateCount; ++s)
                    Write((e ? L"expand" : L"collapse") + std::to_wstring(level) + L"_" + std::to_wstring(s) + L".png",
                          BoxColor(e != 0, level, s));
        m_local = host_standins::InstallLocalManager();
        m_player = host_standins::InstallPlayer();
        RecreateWindow();
        ASSERT_TRUE(m_wnd->Style().LoadText(TestSkin().c_str()));
        m_group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        m_wnd->SetPaintClock(&FixedClock);
        // An arbitrary start, the same for each test, so that a clock moved by one test does not
        // carry over into the next through the static.
        s_clock = 1000;
    }
    void TearDown() override {
        // The window goes first, while the player and local manager it may still be using are
        // alive.
        m_wnd.reset();
        m_player.Release();
        m_local.Release();
        // Without this, pictures loaded from this test's folder could be served to a later test
        // from the shared cache.
        CSkinImageCache::GetInstance()->ClearCache();
        PlayListFixture::TearDown();
    }
    void Write(const std::wstring& name, DWORD argb) {
        ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(name),
                                                   graphics_tests::SolidPixels(kPicture, kPicture, argb), L"image/png"));
    }
    // Static because the window takes a plain function pointer, which is also why s_clock is
    // static.
    static DWORD WINAPI FixedClock() { return s_clock; }

    CComPtr<host_standins::CChannelNodeStandin> Channel(HRPTITEM parent, ChannelNodeValues v, HRPTITEM* row,
                                                        UINT extraState = 0) {
        // A channel without a name gets the block title, so colour checks work without each test
        // having to set one.
        if (v.name.empty()) v.name = kBlocks;
        auto node = host_standins::NewChannelNode(v);
        *row = m_wnd->InsertChannelRow(&Ctrl(), node, parent, RPTI_LAST, extraState);
        // The node is handed back so that a test can change its values after the row exists, as
        // ChangesTheWindowHearsOfShowAtTheNextPaint does.
        return node;
    }
    // Only adds bits and leaves those already set. The last argument of SetRowStateBits clears
    // when true, so tests that need a bit gone call it directly.
    void SetState(HRPTITEM row, UINT bits) { CPlayListUtils::SetRowStateBits(&Ctrl(), row, bits, false); }

    // The row painted alone at the top of a canvas of its own; paintState holds the paint's
    // hot and selected bits.
    Pixels Paint(HRPTITEM row, UINT paintState = 0, int indent = 20) {
        // The canvas goes through a PNG file and back, so the tests look at the pixels as saved.
        // Each call overwrites the same row.png, and the pixels are copied into the result before
        // the next paint.
        CGfxCanvas canvas;
        EXPECT_TRUE(canvas.Create(kWidth, kRowHeight));
        DrawInto(&canvas, row, paintState, 0, indent);
        Pixels p;
        const std::wstring path = m_dir.File(L"row.png");
        EXPECT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
        EXPECT_TRUE(graphics_tests::ReadImagePixels(path, &p));
        return p;
    }
    void DrawInto(CGfxCanvas* canvas, HRPTITEM row, UINT paintState, int top, int indent = 20) {
        RPTITEM item;
        // Only the state is filled in here. Hot and selected are properties of this one paint and
        // are not stored in the row, unlike the bits set by SetState.
        item.state = paintState;
        // The rectangle stops one pixel short of the canvas, while the toolbar tests expect the
        // cell to end at kWidth itself: with 299 passed here, the delete button is looked for up
        // to 300.
        const RECT rect{indent, top, kWidth - 1, top + kRowHeight};
        // Leaves and all other levels have separate paint methods, so the row's own level decides
        // which one a test exercises.
        if (Level(row) == ROWLEVEL_LEAF) {
            m_wnd->DrawChildRow(&Ctrl(), row, canvas, item, rect);
        } else {
            m_wnd->DrawParentRow(&Ctrl(), row, canvas, item, rect);
        }
    }
    // Every row of the control painted one under the other, the first one hot.
    void PaintPage() {
        CGfxCanvas canvas;
        // One row taller than the page needs, which also keeps the height above zero when the
        // control has no rows.
        ASSERT_TRUE(canvas.Create(kWidth, kRowHeight * (Model().GetItemCount() + 1)));
        // Only the row at index 1 is painted hot, so a page covers both a hovered row and resting
        // ones.
        for (int i = 0; i < Model().GetItemCount(); ++i)
            DrawInto(&canvas, Model().GetItemHandle(i), i == 1 ? RPTIS_HOT : 0, i * kRowHeight);
    }
    // The title's colour in a colour state.
    static DWORD Text(PlayListColor key, int state) { return TextColor(key, state); }
    static DWORD Picture(PlayListImage key, int state) { return PictureColor(key, state); }

    // A live TV channel with a guide day under it, the programmes at the given offsets from
    // now (hours) and an hour long; the rows are its children.
    HRPTITEM Guide(long channelId, const std::vector<double>& startHours, DATE now) {
        host_standins::TvChannelValues values;
        values.id = channelId;
        values.name = L"TV";
        auto channel = host_standins::NewTvChannel(values);
        RPTITEM item;
        item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_STATE | RPTIF_PARAM | RPTIF_KEY;
        item.subitem = 0;
        item.text = const_cast<LPWSTR>(L"TV");
        item.check = ROWLEVEL_PARENT;
        item.state = RPTIS_OWNERDRAW;
        // The cast goes through ILiveTvEntry to IDispatch before the value becomes an integer.
        // Reinterpreting the object pointer directly would skip the base class adjustment, and
        // whoever reads the parameter back as IDispatch could get the wrong address.
        item.lParam = reinterpret_cast<LPARAM>(static_cast<IDispatch*>(static_cast<ILiveTvEntry*>(channel.p)));
        item.key = static_cast<UINT>(channelId);
        channel.p->AddRef();  // the row's reference, released when the row goes
        HRPTITEM channelRow = Model().InsertItem(&item, RPTI_ROOT, RPTI_LAST, -1);
        // Offsets are in hours and may be fractions or negative: with now at noon, -1.5 makes a
        // programme from 10:30 to 11:30, and 1.0 one from 13:00 to 14:00.
        for (double hours : startHours) {
            RPTITEM p;
            p.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_STATE | RPTIF_PARAM | RPTIF_KEY | RPTIF_NUMBERS;
            p.subitem = 0;
            p.text = const_cast<LPWSTR>(kBlocks);
            p.check = ROWLEVEL_LEAF;
            p.state = RPTIS_OWNERDRAW;
            p.lParam = reinterpret_cast<LPARAM>(static_cast<IDispatch*>(static_cast<ILiveTvEntry*>(channel.p)));
            p.key = static_cast<UINT>(channelId);
            p.real1 = now + hours * kHour;
            p.real2 = now + (hours + 1) * kHour;
            p.number2 = 1;
            // Each programme row carries the same channel object and needs a reference of its own,
            // because the parameter is a raw pointer that no CComPtr looks after.
            channel.p->AddRef();
            Model().InsertItem(&p, channelRow, RPTI_LAST, -1);
        }
        return channelRow;
    }
    // Counts from 0 in display order and returns null when the parent has too few children, so
    // callers can assert on the result.
    HRPTITEM Child(HRPTITEM parent, int n) {
        HRPTITEM c = Model().GetNextItem(parent, RPTGN_CHILD);
        while (c && n-- > 0) c = Model().GetNextItem(c, RPTGN_NEXT);
        return c;
    }

    static DWORD s_clock;
    // Skin pictures and painted rows live in separate folders, so a saved row.png cannot be taken
    // for a skin picture.
    testing_support::TempDir m_skin;
    testing_support::TempDir m_dir;
    CComPtr<host_standins::CLocalManagerStandin> m_local;
    CComPtr<host_standins::CPlayerStandin> m_player;
    // A group at the root, under which most tests put their rows; rows directly below it are
    // therefore at level 2.
    HRPTITEM m_group = nullptr;
};
DWORD PlayListRowDraw::s_clock = 0;

TEST_F(PlayListRowDraw, ColourStatesOfTitleAndTreeBox) {
    ChannelNodeValues v;
    v.id = 11;
    v.isCollection = true;
    HRPTITEM row = nullptr;
    Channel(m_group, v, &row);
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(ROWLEVEL_PARENT, Level(row));
    // The row sits directly under the root group, so its box must come from the second nested
    // level of the skin.
    const int depth = 2;
    // Text and box choose their states separately. They differ when a row is both hot and
    // selected: the title then takes the selected state 2 while the box takes the hot state 1.
    struct Case {
        const char* name;
        UINT paint;
        int colorState;
        int boxState;
    } cases[] = {
        {"normal", 0, 0, 0},
        {"hot", RPTIS_HOT, 1, 1},
        {"selected", RPTIS_SELECTED, 2, 2},
        {"hot and selected", RPTIS_HOT | RPTIS_SELECTED, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels p = Paint(row, c.paint);
        EXPECT_TRUE(Shows(p, Text(kPlColorNormalText, c.colorState)));
        // Seeing the right colour is not enough, since a title painted twice in two colours would
        // pass; the other two states must be absent as well.
        for (int s = 0; s < 3; ++s) {
            if (s != c.colorState) {
                EXPECT_FALSE(Shows(p, Text(kPlColorNormalText, s))) << "text state " << s;
            }
        }
        const Spot box = Find(p, BoxColor(false, depth, c.boxState));
        // A full count of 64 proves that the box is neither cut off nor scaled, and that nothing
        // is painted over it.
        EXPECT_EQ(kPicture * kPicture, box.count);
        EXPECT_EQ(20, box.box.left) << "the box starts the drawing rectangle";
        EXPECT_EQ((kRowHeight - kPicture) / 2, box.box.top) << "and is centred in the row";
    }
}

TEST_F(PlayListRowDraw, PlayingMarkOfAnEpisodeShowsOnlyForWhatPlays) {
    ChannelNodeValues programme;
    programme.id = 20;
    programme.isCollection = true;
    HRPTITEM parent = nullptr;
    Channel(m_group, programme, &parent);
    ChannelNodeValues episode;
    episode.id = 21;
    HRPTITEM row = nullptr;
    Channel(parent, episode, &row);
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(ROWLEVEL_LEAF, Level(row));

    Pixels plain = Paint(row);
    EXPECT_FALSE(Shows(plain, Picture(kPlImagePlayingStatus, 0)));
    EXPECT_TRUE(Shows(plain, Text(kPlColorNormalText, 0)));

    SetState(row, ROWSTATE_PLAYING);
    // Names the episode's own id as the one playing, to go with the row's playing bit, before the
    // mark is expected.
    m_wnd->SetPlayingIds(21, 0);
    Pixels playing = Paint(row);
    const Spot mark = Find(playing, Picture(kPlImagePlayingStatus, 0));
    // An assertion rather than an expectation, because the position checked next has no meaning if
    // the mark is missing.
    ASSERT_EQ(kPicture * kPicture, mark.count);
    // Right-aligned before the reserved box's end, one element space from it.
    EXPECT_EQ(20 + kPicture + 6 - 6, mark.box.right);
    EXPECT_TRUE(Shows(playing, Text(kPlColorPlayingText, 0)));
    EXPECT_FALSE(Shows(playing, Text(kPlColorNormalText, 0)));

    // The virtual mark shows its own picture whatever plays.
    CPlayListUtils::SetRowStateBits(&Ctrl(), row, ROWSTATE_PLAYING, true);
    SetState(row, ROWSTATE_VPLAYING);
    // No id is playing now and the ordinary playing bit has been cleared, so only the virtual bit
    // can bring up a mark. The selected paint asks for its state 2 picture.
    m_wnd->SetPlayingIds(0, 0);
    Pixels virtualMark = Paint(row, RPTIS_SELECTED);
    EXPECT_EQ(kPicture * kPicture, Find(virtualMark, Picture(kPlImageVPlayingStatus, 2)).count);
}

TEST_F(PlayListRowDraw, HoveredChannelRowShowsItsToolbar) {
    ChannelNodeValues v;
    v.id = 30;
    v.isCollection = true;
    HRPTITEM row = nullptr;
    Channel(m_group, v, &row);
    ChannelNodeValues e;
    e.id = 31;
    HRPTITEM child = nullptr;
    Channel(row, e, &child);
    // The channel is given a child first; the toolbar is tested on a row that really has something
    // under it.
    ASSERT_TRUE(Model().ItemHasChildren(row));

    Pixels away = Paint(row);
    EXPECT_FALSE(Shows(away, Picture(kPlImageDeleteItem, 0)));
    EXPECT_FALSE(Shows(away, Picture(kPlImageBtnNoFav, 0)));

    Pixels hovered = Paint(row, RPTIS_HOT);
    const Spot remove = Find(hovered, Picture(kPlImageDeleteItem, 0));
    ASSERT_EQ(kPicture * kPicture, remove.count);
    EXPECT_EQ(kWidth, remove.box.right) << "the delete button ends the cell";
    EXPECT_EQ(0, remove.box.top) << "toolbar pictures hang from the cell's top";

    // The favourite bit by itself must not bring the button out: this paint is not hot, so the
    // toolbar stays hidden.
    SetState(row, ROWSTATE_FAVORITE);
    EXPECT_FALSE(Shows(Paint(row), Picture(kPlImageBtnFav, 0)));
}

// Halfway through the slide and at its end, each toolbar picture is drawn where the hit test's
// layout puts it, cut at the cell's end as the user sees it.
TEST_F(PlayListRowDraw, SlidingToolbarIsDrawnWhereTheHitTestFindsIt) {
    ChannelNodeValues v;
    v.id = 32;
    v.isCollection = true;
    HRPTITEM row = nullptr;
    Channel(m_group, v, &row);
    ChannelNodeValues e;
    e.id = 33;
    HRPTITEM child = nullptr;
    Channel(row, e, &child);
    // The hover is reported the way the control would do it, by a notification to the window.
    // SendMessageW returns only after it has been handled, so the slide offset can be read
    // straight away.
    NMREPORT hover{};
    hover.hdr.hwndFrom = Ctrl().m_hWnd;
    hover.hdr.idFrom = kPlayListReportId;
    hover.hdr.code = RPTN_HOVERCHANGED;
    hover.item = row;
    hover.row = Model().GetItemIndex(row);
    SendMessageW(m_wnd->m_hWnd, WM_NOTIFY, kPlayListReportId, reinterpret_cast<LPARAM>(&hover));
    ASSERT_GT(m_wnd->GetSlideOffset(), 0);
    const RECT cell{0, 0, kWidth, kRowHeight};
    int checked = 0;
    // Paints and compares at each slide position, and leaves only after the fully open one has
    // been checked too. The timer handler is called directly, so the test does not wait for real
    // time.
    for (;;) {
        SCOPED_TRACE(m_wnd->GetSlideOffset());
        Pixels p = Paint(row, RPTIS_HOT);
        // The layout is read at the same slide offset as the paint above; moving the timer between
        // the two would compare different positions.
        const RowToolbarLayout layout = m_wnd->GetRowToolbar(&Ctrl(), row, cell);
        struct Part {
            const char* name;
            RECT place;
            DWORD color;
        } parts[] = {
            {"favourite", layout.favorite, Picture(kPlImageBtnNoFav, 0)},
            {"reverse", layout.reverse, Picture(kPlImageBtnReverse, 0)},
            {"delete", layout.remove, Picture(kPlImageDeleteItem, 0)},
        };
        for (const Part& part : parts) {
            RECT seen{};
            // Only the part inside the cell can be seen: a picture placed from 296 to 304 shows as
            // 296 to 300. The layout itself may reach past the end while the toolbar slides in.
            IntersectRect(&seen, &part.place, &cell);
            if (part.color != Picture(kPlImageDeleteItem, 0)) {
                RECT removeArea = layout.remove;
                // The delete picture is drawn over whatever slid under it.
                if (seen.right > removeArea.left) seen.right = removeArea.left;
            }
            const Spot spot = Find(p, part.color);
            // Also covers a button lying wholly under the delete picture: the cut above then puts
            // right at or before left, which counts as empty, and not one pixel of it may show.
            if (IsRectEmpty(&seen)) {
                EXPECT_EQ(0, spot.count) << part.name;
                continue;
            }
            ++checked;
            EXPECT_EQ(seen.left, spot.box.left) << part.name;
            EXPECT_EQ(seen.right, spot.box.right) << part.name;
            EXPECT_EQ(seen.top, spot.box.top) << part.name;
        }
        if (m_wnd->GetSlideOffset() >= m_wnd->Style().itemToolBar_width()) break;
        m_wnd->OnSlideTimer(0xA5);
    }
    // Guards against a loop that compared nothing. One position yields at most three visible
    // pictures, so more than six means that at least three positions were checked.
    EXPECT_GT(checked, 6);
}

TEST_F(PlayListRowDraw, MissingLocalFileTakesTheWatchedColourOfState3) {
    host_standins::LocalFileValues f;
    f.id = 40;
    f.name = kBlocks;
    f.path = L"C:\\nowhere\\file.mp4";
    HRPTITEM row = m_wnd->InsertLocalFileRow(&Ctrl(), host_standins::NewLocalFileNode(f), m_group, RPTI_LAST, 0);
    ASSERT_NE(nullptr, row);
    // Clears whatever the insert decided about this path, so that the first paint shows the
    // ordinary colour and the change comes from the bit set next.
    CPlayListUtils::SetRowStateBits(&Ctrl(), row, ROWSTATE_FILEMISSING, true);
    EXPECT_TRUE(Shows(Paint(row), Text(kPlColorNormalText, 0)));
    SetState(row, ROWSTATE_FILEMISSING);
    // Hot and selected normally change the title's colour; for a missing file the same state 3
    // colour has to come out in all three paints.
    for (UINT paint : {0u, static_cast<UINT>(RPTIS_HOT), static_cast<UINT>(RPTIS_SELECTED)}) {
        SCOPED_TRACE(paint);
        Pixels p = Paint(row, paint);
        EXPECT_TRUE(Shows(p, Text(kPlColorWatchedText, 3)));
        EXPECT_FALSE(Shows(p, Text(kPlColorNormalText, 0)));
    }
    // Playing does not win over a missing file either.
    SetState(row, ROWSTATE_PLAYING);
    EXPECT_TRUE(Shows(Paint(row), Text(kPlColorWatchedText, 3)));
}

TEST_F(PlayListRowDraw, EachCloudStateShowsItsPicture) {
    host_standins::CloudTaskValues t;
    t.id = 50;
    t.name = kBlocks;
    t.channelId = 5050;
    // The rows get a root folder of their own, apart from the channels' group.
    HRPTITEM folder = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Cloud");
    HRPTITEM row = m_wnd->InsertCloudTaskRow(&Ctrl(), host_standins::NewCloudTaskNode(t), folder, RPTI_LAST, 0);
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(ROWLEVEL_LEAF, Level(row));
    // Three different failure and status bits share the error picture, so a new state needs its
    // own line here even when it reuses a picture.
    struct Case {
        UINT bit;
        PlayListImage picture;
    } cases[] = {
        {ROWSTATE_CLOUD_UPLOADING, kPlImageCloudUploading}, {ROWSTATE_CLOUD_PAUSED, kPlImageCloudPause},
        {ROWSTATE_CLOUD_UPLOADFAILED, kPlImageCloudError},  {ROWSTATE_CLOUD_STATUS6, kPlImageCloudError},
        {ROWSTATE_CLOUD_IMPORTFAILED, kPlImageCloudError},  {ROWSTATE_CLOUD_STATUS8, kPlImageCloudServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bit));
        // All cloud bits are cleared before the next one is set. SetState only adds, so otherwise
        // the earlier states would still be on the row and the picture could come from one of
        // them.
        CPlayListUtils::SetRowStateBits(&Ctrl(), row, ROWSTATE_CLOUD_ALL, true);
        SetState(row, c.bit);
        for (UINT paint : {0u, static_cast<UINT>(RPTIS_SELECTED)}) {
            const int cs = paint ? 2 : 0;
            const Spot spot = Find(Paint(row, paint), Picture(c.picture, cs));
            EXPECT_EQ(kPicture * kPicture, spot.count) << "colour state " << cs;
            // The right side is 300 - 10 = 290, which puts the 8 pixel picture at columns 282 to
            // 289.
            EXPECT_EQ(kWidth - 10, spot.box.right) << "10 pixels from the cell's end";
        }
    }
    // With no cloud bit left, none of the four pictures may remain.
    CPlayListUtils::SetRowStateBits(&Ctrl(), row, ROWSTATE_CLOUD_ALL, true);
    Pixels done = Paint(row);
    for (PlayListImage key : {kPlImageCloudUploading, kPlImageCloudPause, kPlImageCloudError, kPlImageCloudServer})
        EXPECT_FALSE(Shows(done, Picture(key, 0))) << key;
}

// Greying and the booking picture follow the channel manager's server time, not the PC's: the
// server is a day behind here.
TEST_F(PlayListRowDraw, UpcomingProgrammesAreGreyedAndBookableByTheServersClock) {
    // Noon of the server's day keeps both programmes on the same date whatever time the test runs.
    // By the PC's clock both ended yesterday, so a paint that used it could not tell the 13:00
    // programme as upcoming.
    const DATE server = Noon(OleNow()) - 1.0;
    m_manager->SetServerTime(server);
    m_manager->SetGuideDays(77, 1, 0);
    long searchId = 0;
    // Starts a search only so that there is one to stop; the check on stoppedSearches below would
    // otherwise prove nothing.
    ASSERT_EQ(S_OK, m_manager->Search(CComBSTR(L"x"), &searchId));
    // The first programme ran from 10:30 to 11:30 and is over at the server's noon; the second
    // starts at 13:00.
    HRPTITEM channel = Guide(77, {-1.5, 1.0}, server);
    HRPTITEM started = Child(channel, 0);
    HRPTITEM upcoming = Child(channel, 1);
    ASSERT_NE(nullptr, upcoming);

    Pixels past = Paint(started);
    EXPECT_TRUE(Shows(past, Text(kPlColorNormalText, 0)));
    EXPECT_FALSE(Shows(past, Text(kPlColorGroupText, 0)));
    Pixels later = Paint(upcoming);
    EXPECT_TRUE(Shows(later, Text(kPlColorGroupText, 0)));
    EXPECT_FALSE(Shows(later, Picture(kPlImageSubscription, 0))) << "booking shows on the hovered row only";
    EXPECT_TRUE(m_manager->stoppedSearches().empty()) << "painting stopped a search";

    // Booking needs both an upcoming programme and a hovered row: the same row showed no picture
    // without hot, and the started one shows none even with it.
    EXPECT_EQ(kPicture * kPicture, Find(Paint(upcoming, RPTIS_HOT), Picture(kPlImageSubscription, 0)).count);
    EXPECT_FALSE(Shows(Paint(started, RPTIS_HOT), Picture(kPlImageSubscription, 0))) << "nothing to book once begun";

    // The reminder key is made of the channel id and the start time down to the minute, so for
    // this programme it ends in 1300. It has to match the key the row is looked up by, or the
    // booking is not found.
    SYSTEMTIME start{};
    ASSERT_TRUE(VariantTimeToSystemTime(server + kHour, &start));
    wchar_t key[64];
    swprintf(key, 64, L"tvepg_%d_%04d%02d%02d%02d%02d", 77, start.wYear, start.wMonth, start.wDay, start.wHour,
             start.wMinute);
    long result = 0;
    ASSERT_EQ(S_OK, host_standins::InstalledReminders()->AddReminder(CComBSTR(key), CComBSTR(L"t"), CComBSTR(L""),
                                                                   CComBSTR(L""), CComBSTR(L""), 0, 77, &result));
    // The earlier hot paint kept the answer that nothing was booked. It has to be dropped before
    // the new reminder can show, as the picture of state 3 in place of state 0.
    m_wnd->ForgetPaintValues();
    EXPECT_EQ(kPicture * kPicture, Find(Paint(upcoming, RPTIS_HOT), Picture(kPlImageSubscription, 3)).count);
}

TEST_F(PlayListRowDraw, ProgrammeOnAirShowsTheLiveBadgeAndDayLookBackGreysFromMidnight) {
    const DATE server = Noon(OleNow());
    m_manager->SetServerTime(server);
    // Differs from the test before in the last argument, the look-back, which is 1 day here and 0
    // there.
    m_manager->SetGuideDays(78, 1, 1);
    // At the server's noon the first programme, from 11:30 to 12:30, is on air, and the second
    // starts at 14:00. The first is greyed although it has begun, where the look-back of 0 left a
    // begun programme in the normal colour.
    HRPTITEM channel = Guide(78, {-0.5, 2.0}, server);
    Pixels onAir = Paint(Child(channel, 0));
    EXPECT_TRUE(Shows(onAir, Text(kPlColorNewText, 0))) << "the Live badge";
    // With a look-back of a day everything from today's midnight on is greyed.
    EXPECT_TRUE(Shows(onAir, Text(kPlColorGroupText, 0)));
    EXPECT_FALSE(Shows(Paint(Child(channel, 1)), Text(kPlColorNewText, 0)));
}

// What cannot be painted paints nothing and breaks nothing: no canvas, no control, no row; a
// skin without pictures still shows the titles in their colours.
TEST_F(PlayListRowDraw, NothingToPaintWithIsNoFault) {
    ChannelNodeValues v;
    v.id = 60;
    HRPTITEM row = nullptr;
    Channel(m_group, v, &row);
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(kWidth, kRowHeight));
    CGfxCanvas empty;  // no surface
    RPTITEM item;
    const RECT rect{20, 0, kWidth - 1, kRowHeight};
    // Each call lacks exactly one thing and has the rest in order, so every guard is reached on
    // its own. There is no result to compare; the calls only have to return.
    m_wnd->DrawChildRow(&Ctrl(), row, &empty, item, rect);
    m_wnd->DrawChildRow(&Ctrl(), row, nullptr, item, rect);
    m_wnd->DrawChildRow(nullptr, row, &canvas, item, rect);
    m_wnd->DrawParentRow(&Ctrl(), nullptr, &canvas, item, rect);
    EXPECT_EQ(nullptr, m_wnd->GetRowPaintFacts(&Ctrl(), nullptr));

    // A skin that names no picture: the title still shows, in the skin's colour.
    std::string bare = TestSkin();
    // Cuts the skin just before its images and closes the open elements again, so spacing and text
    // colours stay as they were.
    bare = bare.substr(0, bare.find("<images>")) + "</playlist></skin>";
    ASSERT_TRUE(m_wnd->Style().LoadText(bare.c_str()));
    m_wnd->ForgetPaintValues();
    host_standins::CloudTaskValues t;
    t.id = 61;
    t.name = kBlocks;
    t.channelId = 6161;
    // The row is uploading and the PNG files are still on disk, so the picture would appear if the
    // skin named it; its absence comes from the skin alone.
    HRPTITEM cloud = m_wnd->InsertCloudTaskRow(&Ctrl(), host_standins::NewCloudTaskNode(t), m_group, RPTI_LAST,
                                               ROWSTATE_CLOUD_UPLOADING);
    Pixels p = Paint(cloud, RPTIS_HOT);
    EXPECT_TRUE(Shows(p, Text(kPlColorNormalText, 1)));
    EXPECT_FALSE(Shows(p, Picture(kPlImageCloudUploading, 1)));
}

// A skin change measures the rows again in the new skin's font: the local file picture follows
// its title whatever the old font measured it as.
TEST_F(PlayListRowDraw, ASkinChangeMeasuresTheRowsInItsFont) {
    host_standins::LocalFileValues f;
    f.id = 70;
    // Six wide letters, because their total width differs clearly between the proportional and the
    // fixed-width face.
    f.name = L"WWWWWW";
    HRPTITEM row = m_wnd->InsertLocalFileRow(&Ctrl(), host_standins::NewLocalFileNode(f), m_group, RPTI_LAST, 0);
    CPlayListUtils::SetRowStateBits(&Ctrl(), row, ROWSTATE_FILEMISSING, true);
    ASSERT_EQ(ROWLEVEL_LEAF, Level(row));
    // Takes the picture's left side as a measure of the title's width. Each call paints afresh, so
    // it reflects the style applied last.
    auto pictureLeft = [&] { return Find(Paint(row), Picture(kPlImageFileLocal, 0)).box.left; };
    const LONG sans = pictureLeft();
    // The fixed-width face comes first and the original last: the first pass must move the picture
    // and the second must bring it back to the same pixel, which shows that no width is left over
    // from the font before.
    for (const char* face : {"DejaVu Sans Mono", "DejaVu Sans"}) {
        SCOPED_TRACE(face);
        std::string skin = TestSkin();
        skin.replace(skin.find("DejaVu Sans"), strlen("DejaVu Sans"), face);
        // The element given to ApplyStyle belongs to this document, which therefore has to live
        // until the call is done.
        TiXmlDocument doc;
        ASSERT_TRUE(SkinXmlParse(doc, skin.c_str(), L"test"));
        m_wnd->ApplyStyle(doc.RootElement()->FirstChildElement("playlist"));
        const LONG left = pictureLeft();
        if (std::string(face) == "DejaVu Sans") {
            EXPECT_EQ(sans, left);
        } else {
            EXPECT_NE(sans, left) << "the title's width in the new font places the picture";
        }
    }
}

// The number of host calls a paint makes, and the log lines of the programme rows.
class PlayListPaintCalls : public PlayListRowDraw {
protected:
    void SetUp() override {
        PlayListRowDraw::SetUp();
        const DATE server = OleNow();
        m_manager->SetServerTime(server);
        m_manager->SetGuideDays(90, 1, 0);
        ChannelNodeValues programme;
        programme.id = 91;
        programme.isCollection = true;
        programme.newCount = 2;
        HRPTITEM parent = nullptr;
        Channel(m_group, programme, &parent);
        for (long id : {92L, 93L}) {
            ChannelNodeValues e;
            e.id = id;
            e.progressText = L"12:00";
            HRPTITEM row = nullptr;
            Channel(parent, e, &row);
        }
        host_standins::LocalFileValues f;
        f.id = 94;
        f.name = kBlocks;
        HRPTITEM folder = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Local");
        m_wnd->InsertLocalFileRow(&Ctrl(), host_standins::NewLocalFileNode(f), folder, RPTI_LAST, 0);
        host_standins::CloudTaskValues t;
        t.id = 95;
        t.name = kBlocks;
        t.channelId = 9595;
        m_wnd->InsertCloudTaskRow(&Ctrl(), host_standins::NewCloudTaskNode(t), folder, RPTI_LAST,
                                  ROWSTATE_CLOUD_UPLOADING);
        // Three programmes: one on air and two to come. ProgrammeRowsLogOncePerRowNotPerPaint
        // counts on this number.
        Guide(90, {-0.5, 1.0, 2.0}, server);
    }
    // Counts the tagged lines in the first log file found in the test's data folder. A missing
    // folder or file counts as 0 lines, so callers take the count beforehand and compare
    // differences.
    int FileTvLines() {
        WIN32_FIND_DATAW found{};
        const std::wstring folder = m_dataFolder.path() + L"\\Tesavo\\Vyro\\Log\\";
        HANDLE find = FindFirstFileW((folder + L"*.log").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return 0;
        FindClose(find);
        // Sharing for writing is needed because the logger may still hold the file open, and the
        // open would then fail without it.
        HANDLE file = CreateFileW((folder + found.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 0;
        // Reads at most 1 MiB; lines beyond that are not counted. The text is cut to the bytes
        // actually read before it is searched.
        std::string text(1 << 20, '\0');
        DWORD read = 0;
        ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
        CloseHandle(file);
        text.resize(read);
        int lines = 0;
        for (size_t at = text.find("[FILE_TV]"); at != std::string::npos; at = text.find("[FILE_TV]", at + 1)) ++lines;
        return lines;
    }
};

TEST_F(PlayListPaintCalls, APageRepaintedAsksTheHostNoMoreThanTheFirstPaint) {
    // Inserting the rows has already made host calls, so only the difference from here on belongs
    // to painting.
    const LONG before = host_standins::HostCallCount();
    PaintPage();
    const LONG first = host_standins::HostCallCount() - before;
    // Without calls in the first paint, the zero expected of the second would prove nothing.
    EXPECT_GT(first, 0);
    PaintPage();
    const LONG second = host_standins::HostCallCount() - before - first;
    EXPECT_EQ(0, second) << "the values of the first paint stand";

    // Kept values grow old: the page then reads again, no more than the first time.
    s_clock += kPaintValuesLifetime;
    const LONG beforeThird = host_standins::HostCallCount();
    PaintPage();
    const LONG third = host_standins::HostCallCount() - beforeThird;
    EXPECT_GT(third, 0);
    // At most as many, since only the values that have aged need reading again; work done once per
    // row need not come back.
    EXPECT_LE(third, first);
}

// The toolbar's slide repaints the hovered row every 33 ms: those frames, whole paints of the
// control through its own paint path, ask the host nothing, however old the kept values are.
TEST_F(PlayListPaintCalls, SlideFramesAskTheHostNothing) {
    CReportCtrl3& ctrl = Ctrl();
    // The first child of the group is the programme with the two episodes; it needs children for
    // its toolbar to be worth sliding.
    const HRPTITEM hovered = Model().GetNextItem(m_group, RPTGN_CHILD);
    ASSERT_TRUE(Model().ItemHasChildren(hovered));
    // Has the control paint itself into a bitmap in memory, so the test goes through its real
    // paint code rather than through DrawInto.
    auto print = [&] {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen's device context: a fresh memory context holds a monochrome bitmap,
        // and a bitmap compatible with it would have no colours.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, 600);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(ctrl.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // The bitmap must be taken out of the context before it is deleted, as Windows does not
        // delete one that is still selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    };
    // Fills the kept values of all rows shown, before the hover begins.
    print();
    NMREPORT hover{};
    hover.hdr.hwndFrom = ctrl.m_hWnd;
    hover.hdr.idFrom = kPlayListReportId;
    hover.hdr.code = RPTN_HOVERCHANGED;
    hover.item = hovered;
    hover.row = Model().GetItemIndex(hovered);
    SendMessageW(m_wnd->m_hWnd, WM_NOTIFY, kPlayListReportId, reinterpret_cast<LPARAM>(&hover));
    ASSERT_GT(m_wnd->GetSlideOffset(), 0) << "the toolbar starts sliding in";
    // One more paint with the toolbar on its way in, so that anything the hovered row reads for
    // the first time is read before counting starts.
    print();
    // Makes the kept values five lifetimes old. An ordinary page paint would now read them again,
    // as APageRepaintedAsksTheHostNoMoreThanTheFirstPaint shows; a slide frame must not.
    s_clock += 5 * kPaintValuesLifetime;
    const LONG before = host_standins::HostCallCount();
    int frames = 0;
    // The limit of 20 frames ends the loop if the slide should stop moving, so the test fails or
    // finishes instead of hanging.
    while (m_wnd->GetSlideOffset() < m_wnd->Style().itemToolBar_width() && frames < 20) {
        m_wnd->OnSlideTimer(0xA5);
        print();
        ++frames;
    }
    // A slide that jumped straight to its end would make the zero below too easy to reach.
    EXPECT_GT(frames, 2);
    EXPECT_EQ(0, host_standins::HostCallCount() - before) << "host calls in " << frames << " slide frames";
}

TEST_F(PlayListPaintCalls, ChangesTheWindowHearsOfShowAtTheNextPaint) {
    ChannelNodeValues v;
    v.id = 96;
    HRPTITEM row = nullptr;
    auto node = Channel(m_group, v, &row);
    EXPECT_FALSE(Shows(Paint(row), Text(kPlColorWatchedText, 0)));
    // Changes the node behind the window's back. The paint clock does not move in this test, so
    // the kept values cannot simply expire, and only ForgetPaintValues can bring the new colour.
    node->values().progressText = L"end";
    EXPECT_FALSE(Shows(Paint(row), Text(kPlColorWatchedText, 0))) << "kept until the window hears of it";
    m_wnd->ForgetPaintValues();
    EXPECT_TRUE(Shows(Paint(row), Text(kPlColorWatchedText, 0)));
}

TEST_F(PlayListPaintCalls, ProgrammeRowsLogOncePerRowNotPerPaint) {
    // Lines already written by SetUp or the window's start are taken off, so only those written by
    // painting count.
    const int before = FileTvLines();
    PaintPage();
    const int first = FileTvLines() - before;
    EXPECT_EQ(3, first) << "one line per programme row";
    PaintPage();
    PaintPage();
    // Two more paints add nothing: the total stays at the three lines of the first, where logging
    // at each paint would have made nine.
    EXPECT_EQ(first, FileTvLines() - before);
}

}  // namespace
}  // namespace playlist_tests
