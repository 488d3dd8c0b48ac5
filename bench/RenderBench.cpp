// A window of 10,000 skinned cells laid out two ways, side by side: as a render tree read from
// skin XML (loaded, laid out at a new size, painted onto one canvas) and as hand-placed child
// windows of the platform (created, moved with DeferWindowPos, each painting itself into the
// window's picture). Prints each pair as a ratio, render tree over child windows.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxLibrary.h"
#include "graphics/GfxOps.h"
#include "graphics/Render.h"
#include "testsupport/WindowPicture.h"

namespace {

constexpr int kRows = 100, kColumns = 99;  // with the root and a view per row: 10,000 nodes
constexpr int kCell = 10;                  // pixels per cell, a 1-pixel gap right of each
constexpr int kWidth = kColumns * kCell + 10, kHeight = kRows * kCell;
constexpr int kPairs = 3;  // each pair makes and moves 10,000 windows, seconds under Wine

// Where both sides put a cell: rows stretch across the window and cells keep their right
// margin, so a new width moves every cell.
RECT CellRect(int row, int column, int windowWidth) {
    const int left = column * kCell + (windowWidth - kWidth);
    return RECT{left, row * kCell, left + kCell - 1, row * kCell + kCell};
}

std::string TreeXml() {
    std::string xml = "<view width=\"" + std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\">";
    for (int r = 0; r < kRows; ++r) {
        xml += "<view top=\"" + std::to_string(r * kCell) + "\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
               std::to_string(kCell) + "\" horizontalAlignment=\"stretch\">";
        for (int c = 0; c < kColumns; ++c) {
            xml += "<text left=\"" + std::to_string(c * kCell) + "\" width=\"" + std::to_string(kCell - 1) +
                   "\" height=\"" + std::to_string(kCell) + "\" horizontalAlignment=\"right\" backgroundColor=\"#" +
                   ((r + c) % 2 ? "3c7cd8" : "e8ecf2") + "\"/>";
        }
        xml += "</view>";
    }
    return xml + "</view>";
}

// The platform's side: a child window per cell that fills itself.
LRESULT CALLBACK CellProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        if (!wParam) EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterClasses() {
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchRenderHost";
    RegisterClassExW(&wc);
    wc.lpfnWndProc = CellProc;
    wc.lpszClassName = L"BenchRenderCell";
    RegisterClassExW(&wc);
}

HWND MakeHost() {
    return CreateWindowExW(0, L"BenchRenderHost", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth + 40,
                           kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// What the tree paints, copied to a DC as a window paint does.
void PaintTreeToDc(Render& render, HDC dc) {
    CGfxCanvas canvas;
    canvas.Create(kWidth + 40, kHeight);
    render.Paint(&canvas);
    GfxDrawCanvasToDC(canvas.Handle(), dc, 0, 0, nullptr);
}

}  // namespace

int main() {
    if (!GetGfxLibrary()) {
        std::printf("libvanto.dll not found beside the benchmark\n");
        return 1;
    }
    const std::string xml = TreeXml();
    RegisterClasses();
    HWND host = nullptr;
    HBRUSH brushes[2] = {CreateSolidBrush(RGB(0xE8, 0xEC, 0xF2)), CreateSolidBrush(RGB(0x3C, 0x7C, 0xD8))};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth + 40, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);

    Render render;
    std::vector<HWND> cells;
    // A fresh window for each round of cells; its children go with it.
    auto freshHost = [&] {
        if (host) DestroyWindow(host);
        host = MakeHost();
        cells.clear();
    };
    bench::Ratio load = bench::PairedRatio(
        kPairs, [&] { return bench::Time([&] { render.LoadFromString(xml.c_str()); }); },
        [&] {
            freshHost();
            return bench::Time([&] {
                for (int r = 0; r < kRows; ++r) {
                    for (int c = 0; c < kColumns; ++c) {
                        const RECT at = CellRect(r, c, kWidth);
                        HWND cell = CreateWindowExW(0, L"BenchRenderCell", L"", WS_CHILD | WS_VISIBLE, at.left, at.top,
                                                    at.right - at.left, at.bottom - at.top, host, nullptr, nullptr, nullptr);
                        SetWindowLongPtrW(cell, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(brushes[(r + c) % 2]));
                        cells.push_back(cell);
                    }
                }
            });
        });
    int grow = 0;
    bench::Ratio layout = bench::PairedRatio(
        kPairs, [&] { return bench::Time([&] { render.SetSize(kWidth + 20 + (++grow % 2) * 20, kHeight); }); },
        [&] {
            return bench::Time([&] {
                const int width = kWidth + 20 + (++grow % 2) * 20;
                HDWP batch = BeginDeferWindowPos(static_cast<int>(cells.size()));
                for (int r = 0; r < kRows; ++r) {
                    for (int c = 0; c < kColumns; ++c) {
                        const RECT at = CellRect(r, c, width);
                        batch = DeferWindowPos(batch, cells[static_cast<size_t>(r * kColumns + c)], nullptr, at.left,
                                               at.top, at.right - at.left, at.bottom - at.top,
                                               SWP_NOZORDER | SWP_NOACTIVATE);
                    }
                }
                EndDeferWindowPos(batch);
            });
        });
    bench::Ratio paint = bench::PairedRatio(
        kPairs, [&] { return bench::Time([&] { PaintTreeToDc(render, memory); }); },
        [&] {
            testing_support::Picture picture;
            return bench::Time([&] { testing_support::PaintWindowPicture(host, &picture); });
        });

    std::printf("10,000 cells: render tree against child windows of the platform\n");
    bench::PrintRatio("load: parse and build  vs  create windows", load);
    bench::PrintRatio("layout at a new width  vs  DeferWindowPos", layout);
    bench::PrintRatio("paint into a DC  vs  each window's WM_PAINT", paint);

    DestroyWindow(host);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DeleteObject(brushes[0]);
    DeleteObject(brushes[1]);
    return 0;
}
