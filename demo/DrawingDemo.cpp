// A picture of what the drawing layer does: tiled background, nine-grid button states,
// aligned images, colour strings and text in two scripts.
#include "demo/DrawingDemo.h"

#include "graphics/CxImage.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/ParseColor.h"
#include "graphics/SkinImageCache.h"
#include "standins/host/SkinManagerStandin.h"

// The result reports only a failed skin registration, canvas or save. A drawing call that fails
// leaves its part out of the picture and the rest goes on.
HRESULT DrawDemoPicture(const wchar_t* skinFolder, const wchar_t* path) {
    HRESULT hr = host_standins::RegisterSkinManager(skinFolder);
    if (FAILED(hr)) return hr;
    CGfxCanvas canvas;
    if (!canvas.Create(320, 200)) return E_FAIL;
    RECT all = {0, 0, 320, 200}, whole = {0, 0, 0, 0};
    DrawSkinImage(canvas.Handle(), L"tile.png", &all, &whole, kDrawImageTile);

    CGfxFont* font = CGfxFont::Create(L"DejaVu Sans", kGfxFontRegular, 13.0f);
    const wchar_t* states[] = {L"normal", L"hover", L"down", L"disabled"};
    RECT margins = {4, 4, 4, 4};
    GfxColor text = 0xFF203040;
    for (int i = 0; i < 4; ++i) {
        // Buttons are 120 by 28 with a step of 34, which leaves gaps of 6: the tops are 16, 50, 84
        // and 118, and the last ends at 146, inside the canvas height of 200.
        RECT button = {16, 16 + i * 34, 136, 44 + i * 34};
        DrawSkinImageNineGrid(canvas.Handle(), &button, L"button.png", &margins, i, FALSE, 4, kDrawImageStretch);
        CanvasDrawText(canvas.Handle(), states[i], &button, font, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                       nullptr, 0.0f);
    }
    const wchar_t* colors[] = {L"#f80", L"cornflowerblue", L"#80ff0000", L"teal", L"ButtonFace"};
    for (int i = 0; i < 5; ++i) {
        DWORD parsed = 0;
        // An unparsed colour leaves a gap, since the position comes from i and later swatches
        // don't move up.
        if (!ParseColor(colors[i], &parsed)) continue;
        // ParseColor's result has red and blue in the opposite order from the canvas colour, so
        // they are exchanged before filling.
        GfxColor argb = SwapRedBlue(parsed);
        RectF swatch = {160.0f + i * 30, 16, 24, 24};
        CanvasFillRect(canvas.Handle(), &swatch, &argb, 1);
    }
    CxImage loading;
    if (loading.Load(L"loading.gif", 0)) {
        RECT box = {160, 56, 310, 96};
        CanvasDrawImageAligned(canvas.Handle(), &loading, &box, kAlignHCenter | kAlignVCenter);
    }
    RECT line1 = {160, 110, 310, 140}, line2 = {160, 140, 310, 170};
    CanvasDrawText(canvas.Handle(), L"A long line cut with an ellipsis", &line1, font, &text,
                   DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE, nullptr, 0.0f);
    // Chinese text written as escapes, so the literal doesn't depend on the source file's
    // encoding.
    CanvasDrawText(canvas.Handle(), L"\x4E2D\x6587\x5B57\x4F53\x6F14\x793A", &line2, font, &text,
                   DT_VCENTER | DT_SINGLELINE, nullptr, 0.0f);
    // Every text call shares this font, so it goes only after the last one. Both early returns
    // come before its creation and have nothing to free.
    CGfxFont::Destroy(font);
    return CanvasSaveToPng(canvas, path);
}
