/*
 * Hosts a render tree built from skin XML in a real window. Each load goes through Replace, which
 * drops the old tree and its buttons before the new one is read and sized. CreateObject makes the
 * host itself the "window" node, keeps ownership of the buttons in m_buttons and leaves other
 * elements to Render. Create must come before a load, as buttons are made as children of m_hWnd.
 */
#include "testsupport/SkinHostWindow.h"

#include <cstring>

#include "graphics/SkinXml.h"

namespace testing_support {

namespace {

// Searches a node, then what lies below it, then its next sibling, so the first match in tree
// order wins; a null node gives null.
RenderObject* FindNode(RenderObject* node, const char* id) {
    for (; node; node = node->NextSibling()) {
        if (node->GetId() && strcmp(node->GetId(), id) == 0) return node;
        if (RenderObject* found = FindNode(node->FirstChild(), id)) return found;
    }
    return nullptr;
}

}  // namespace

SkinHostWindow::~SkinHostWindow() {
    // The window is its own root: the tree goes while the whole object still stands.
    Render::Destroy();
}

HWND SkinHostWindow::Create(HWND parent, int width, int height) {
    const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE | WS_CLIPCHILDREN;
    RECT frame = {0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    RECT at = {0, 0, frame.right - frame.left, frame.bottom - frame.top};
    return CWindowImpl<SkinHostWindow>::Create(parent, &at, L"skin host", style);
}

BOOL SkinHostWindow::LoadSkin(const char* xml) {
    return Replace([&] { return LoadFromString(xml); });
}

BOOL SkinHostWindow::LoadSkinFile(const wchar_t* path) {
    return Replace([&] { return LoadFromFile(path); });
}

template <class Load>
BOOL SkinHostWindow::Replace(Load&& load) {
    // The buttons of the tree held go with it.
    Render::Destroy();
    // The tree was given raw pointers to these buttons, so they are freed only after it is
    // destroyed. If the load then fails, the old contents are already gone.
    m_buttons.clear();
    if (!load()) return FALSE;
    RECT client;
    GetClientRect(&client);
    SetSize(client.right, client.bottom);
    return TRUE;
}

CSkinButton* SkinHostWindow::Button(const char* id) const {
    for (const auto& button : m_buttons) {
        if (button->GetId() && strcmp(button->GetId(), id) == 0) return button.get();
    }
    return nullptr;
}

RenderObject* SkinHostWindow::Node(const char* id) const { return FindNode(GetRoot(), id); }

RenderObject* SkinHostWindow::CreateObject(const TiXmlElement* element, BOOL* handled) {
    if (SkinElementIs(element, "window")) {
        RenderWindow<SkinHostWindow>::LoadAttributes(element);
        return this;
    }
    if (SkinElementIs(element, "button")) {
        auto button = std::make_unique<CSkinButton>();
        // Numbered by position: the first button gets 1000, the third 1002, and each load starts
        // again at 1000.
        const UINT id = kFirstSkinButtonId + static_cast<UINT>(m_buttons.size());
        if (!button->Create(m_hWnd, nullptr, nullptr, 0, 0, id)) return nullptr;
        button->LoadFromXml(element);
        m_buttons.push_back(std::move(button));
        return m_buttons.back().get();
    }
    return Render::CreateObject(element, handled);
}

}  // namespace testing_support
