// The download window's advertisement strip: the pane made from the skin, and opening and
// closing the strip above the other nodes.
//
// The skin lays the window out with the strip open: the pane at the top and everything else
// one pane height below it. Closing moves every top-level node up by that height, opening
// moves them back down; the lists, anchored to the bottom, grow and shrink with it.
#include "downloadui/DownloadHost.h"

#include <new>

#include "downloadui/AdBrowserWnd.h"
#include "platform/DebugTrace.h"

namespace {

constexpr DWORD kAdPaneStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

}  // namespace

RenderObject* CDownloadHost::CreateAdPane(const TiXmlElement* element) noexcept {
    if (!m_pAdWnd) {
        m_pAdWnd.reset(new (std::nothrow) CAdBrowserWnd(this));
        if (!m_pAdWnd) return nullptr;
    }
    if (!m_pAdWnd->m_hWnd) {
        // Without a service manager the pane refuses its window; it stays a node all the same.
        const RECT empty = {0, 0, 0, 0};
        m_pAdWnd->Create(m_hWnd, &empty, nullptr, kAdPaneStyle, 0, 0);
    }
    m_pAdWnd->LoadXml(element);
    return m_pAdWnd.get();
}

bool CDownloadHost::HasAdPaneWindow() const noexcept { return m_pAdWnd && m_pAdWnd->m_hWnd; }

void CDownloadHost::ShowAdStrip(bool show) noexcept {
    if (!show) {
        HideAdStrip(false);
        return;
    }
    if (!HasAdPaneWindow() || m_bAdStripOpen || !m_bAdAllowed) return;
    m_pAdWnd->ShowWindow(SW_SHOWNORMAL);
    m_bAdStripOpen = true;
    MoveTopNodes(m_pAdWnd->GetDeclaredHeight());
}

void CDownloadHost::HideAdStrip(bool keep) noexcept {
    if (!HasAdPaneWindow() || keep || !m_bAdStripOpen) return;
    m_bAdStripOpen = false;
    MoveTopNodes(-m_pAdWnd->GetDeclaredHeight());
    m_pAdWnd->ShowWindow(SW_HIDE);
}

void CDownloadHost::MoveTopNodes(int dy) noexcept {
    DebugTrace(L"[DownloadHost]advertisement strip %ls", dy > 0 ? L"opens" : L"closes");
    RenderObject* root = GetRoot();
    for (RenderObject* node = root ? root->FirstChild() : nullptr; node; node = node->NextSibling())
        node->SetPos(node->GetX(), node->GetY() + dy);
    if (m_hWnd) ::SendMessageW(m_hWnd, WM_SIZE, 0, 0);
}

void CDownloadHost::AdoptSkinStripLayout(bool wasOpen) noexcept {
    RenderObject* root = GetRoot();
    const bool inTree = m_pAdWnd && root && m_pAdWnd->ParentNode() == root;
    // A skin without the pane leaves its window out of sight.
    if (m_pAdWnd && !inTree && m_pAdWnd->m_hWnd) m_pAdWnd->ShowWindow(SW_HIDE);
    m_bAdStripOpen = inTree;
    if (!wasOpen) HideAdStrip(false);
}
