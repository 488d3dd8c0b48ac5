#pragma once
// The smallest owner of a render tree, for tests, the demo and the benchmarks: a window whose
// contents come from skin XML, whose root element "window" is the window's own node and whose
// "button" elements become skinned buttons (control ids 1000, 1001... in document order),
// laid out on every resize and painted double-buffered, the way the download and playlist
// windows are built.
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include "graphics/PaintWindow.h"
#include "graphics/Render.h"
#include "graphics/RenderWindow.h"
#include "graphics/SkinButton.h"
#include "platform/WindowImpl.h"

namespace testing_support {

constexpr UINT kFirstSkinButtonId = 1000;

class SkinHostWindow : public CWindowImpl<SkinHostWindow>,
                       public CPaintWindow<SkinHostWindow>,
                       public RenderWindow<SkinHostWindow>,
                       public Render {
public:
    DECLARE_WND_CLASS_EX(L"TamrelTestSkinHost", 0, -1)

    SkinHostWindow() = default;
    ~SkinHostWindow() override;

    // A top-level popup (parent null) or a child of parent, client size width x height.
    HWND Create(HWND parent, int width, int height);
    // Replaces the tree and its buttons (after Create, so buttons get windows) and lays it out
    // at the client size.
    BOOL LoadSkin(const char* xml);
    BOOL LoadSkinFile(const wchar_t* path);

    // The button built for the element with this "id", or null.
    CSkinButton* Button(const char* id) const;
    RenderObject* Node(const char* id) const;

    RenderObject* CreateObject(const TiXmlElement* element, BOOL* handled) override;
    void PaintRenderTree(CGfxCanvas* canvas) noexcept { Render::Paint(canvas); }
    static constexpr auto kPaintRoutine = &SkinHostWindow::PaintRenderTree;

    BEGIN_MSG_MAP(SkinHostWindow)
        MSG_WM_SIZE(OnSize)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(PaintBkgndMessage(), OnPaintBkgnd)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    void OnSize(UINT, CSize client) noexcept { SetSize(client.cx, client.cy); }

private:
    template <class Load>
    BOOL Replace(Load&& load);

    std::vector<std::unique_ptr<CSkinButton>> m_buttons;  // the buttons of the tree held, in document order
};

}  // namespace testing_support
