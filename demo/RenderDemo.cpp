// A window built from "sample-window.xml" of the default skin: the render tree lays it out,
// its skinned buttons are put in their states the way a user would (a press held, a button
// disabled), and what the display shows of the window is saved as a PNG file.
#include "demo/RenderDemo.h"

#include <string>

#include "demo/DemoPictures.h"
#include "graphics/SkinImageCache.h"
#include "standins/host/SkinManagerStandin.h"
#include "testsupport/SkinHostWindow.h"

HRESULT DrawRenderTreePicture(const wchar_t* skinFolder, const wchar_t* path) {
    HRESULT hr = host_standins::RegisterSkinManager(skinFolder);
    if (FAILED(hr)) return hr;
    CSkinImageCache::GetInstance()->SetSkinPath(skinFolder);
    testing_support::SkinHostWindow window;
    if (!window.Create(nullptr, 440, 300)) return HRESULT_FROM_WIN32(GetLastError());
    if (!window.LoadSkinFile((std::wstring(skinFolder) + L"\\sample-window.xml").c_str())) return E_FAIL;
    CSkinButton* pressed = window.Button("pressed");
    CSkinButton* disabled = window.Button("disabled");
    if (!pressed || !disabled) return E_FAIL;
    // The rounded corners show the window's own background, as in the download window.
    for (const char* id : {"normal", "pressed", "disabled"}) {
        window.Button(id)->SetBitmapButtonExtendedStyle(kSkinButtonParentBackground | kSkinButtonCaptureOnDown);
    }
    disabled->EnableWindow(FALSE);
    // Pressed and held: the button keeps the mouse until the release that never comes here.
    SendMessageW(*pressed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    hr = demo::SaveScreenPictureOf({window}, path);
    ReleaseCapture();
    return hr;
}
