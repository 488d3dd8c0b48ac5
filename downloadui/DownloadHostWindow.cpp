// The download window's dialog: initialisation and destruction, the skin and its changes,
// the render tree's factory and the layout.
#include "downloadui/DownloadHost.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "downloadui/AdBrowserWnd.h"
#include "downloadui/DownloadingTaskWnd.h"
#include "downloadui/FinishTaskWnd.h"
#include "graphics/RenderText.h"
#include "graphics/SkinImageCache.h"
#include "graphics/SkinXml.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"
#include "platform/UniqueHandle.h"

namespace {

// Both lists are created visible. ShowDownloadingList, called at the end of the setup, hides the
// one that is not current.
constexpr DWORD kListWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Parent background, capture on press, hover, autosize.
constexpr DWORD kButtonExtendedStyle = kSkinButtonParentBackground | kSkinButtonCaptureOnDown | BMPBTN_HOVER |
                                       BMPBTN_AUTOSIZE;
constexpr wchar_t kDownloadSettingsKey[] = L"Software\\Tesavo\\Download";
// The presence of this value as a REG_DWORD is what counts in CheckFirstShow; its number is not
// looked at.
constexpr wchar_t kFirstShowPlayingValue[] = L"FirstShowPlaying";
// Pixels the playing line keeps free: its distance from the tool buttons.
constexpr int kPlayingLineReserve = 32;
// Pixels between the end of the playing text and its download button.
constexpr int kPlayingButtonGap = 7;

struct ToolButtonSpec {
    // The id by which the skin's button element is matched, without regard to letter case.
    const char* id;
    // The id that arrives with the click. It has to be the one listed in kToolButtonCommands,
    // except for the open folder button, which OnToolButton handles by itself.
    UINT controlId;
    bool enabled;  // when its window is made
};
// Indexed by DownloadToolButton.
const ToolButtonSpec kToolButtons[kToolButtonCount] = {
    {"dtBeginBtn", kIdBeginBtn, false},   {"dtOpenFolder", kIdOpenFolderBtn, true}, {"dtPauseBtn", kIdPauseBtn, false},
    {"dtDeleteBtn1", kIdDeleteBtn1, false}, {"dtPlayBtn1", kIdPlayBtn1, false},     {"dtDeleteBtn2", kIdDeleteBtn2, false},
    {"dtPlayBtn2", kIdPlayBtn2, false},
};
constexpr char kPlayingButtonId[] = "dtDownloadPlayingBtn";

bool IdIs(const std::string& id, const char* word) { return _stricmp(id.c_str(), word) == 0; }

// The folder's parent folder, empty when it has none.
std::wstring ParentFolder(const std::wstring& folder) {
    // For example, C:\\App\\skins\\blue gives C:\\App\\skins, and a name without a backslash gives
    // an empty string.
    const size_t slash = folder.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

}  // namespace

LRESULT CDownloadHost::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    DebugTrace(L"[DownloadHost]Init DownloadHost Dialog");
    // Registered before the skin is read, so the host can find this window even when the skin
    // fails and the setup ends early.
    m_service.Register(kDownloadHostContract, static_cast<IDownloadHost*>(this));
    CComPtr<ISkinManager> skins;
    if (SUCCEEDED(GetHostService(kSkinManagerContract, &skins)) && skins) {
        CComPtr<ISkin> skin;
        CComBSTR folder;
        if (SUCCEEDED(skins->GetCurrentSkin(&skin)) && skin && SUCCEEDED(skin->GetFolder(&folder)) && folder.Length())
            SetSkinFolders(folder);
    }
    std::string text;
    // No skin, or one that does not parse: an empty window.
    if (!LoadSkinText(&text) || !ReadDownloadSkinImages(text.c_str(), &m_images)) return TRUE;
    // The lists must exist before the tree is loaded, because CreateObject hands the skin's list
    // elements to these objects. A list missing then would get no node.
    CreateLists();
    LoadFromString(text.c_str());
    // Closed until a page has loaded, whatever the skin shows.
    AdoptSkinStripLayout(false);
    m_bAdAllowed = !(m_bVip && m_pAdWnd);
    if (m_pDownloadingWnd) m_pDownloadingWnd->SetHost(this);
    if (m_pFinishWnd) m_pFinishWnd->SetHost(this);
    m_msgFilter.Register(kMsgManagerServiceName, static_cast<IMsgFilter*>(this));
    // Fills the lists before one is shown: ShowDownloadingList counts the tasks and reports to the
    // manager whether any are active.
    StartListening();
    ShowDownloadingList();
    // Registered after the first tree is complete, so a skin change cannot reach a half-built
    // window.
    m_skinObserver.Register(static_cast<ISkinManagerObserver*>(this));
    RECT client;
    GetClientRect(&client);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    LayOut(client.right, client.bottom);
    return TRUE;
}

LRESULT CDownloadHost::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    // Lets the message go on to the default handling as well.
    handled = FALSE;
    // What goes below may hold the last references; the object stays until its final message.
    if (!m_bReleasing) m_spSelfDuringDestroy = GetUnknown();
    // The sources of callbacks are cut off first. A task event or skin change arriving later would
    // find lists that are being taken down.
    m_skinObserver.Reset();
    m_msgFilter.Reset();
    m_listener.Reset();
    // Cleared before the lists it may point to are deleted.
    m_pCurrentWnd = nullptr;
    m_spSelDownloading.Release();
    m_spSelFinished.Release();
    // The window has to go before its C++ object is deleted, or messages would still be sent to
    // freed memory. The finished list and the playing button follow the same order.
    if (m_pDownloadingWnd && m_pDownloadingWnd->m_hWnd) m_pDownloadingWnd->DestroyWindow();
    m_pDownloadingWnd.reset();
    if (m_pFinishWnd && m_pFinishWnd->m_hWnd) m_pFinishWnd->DestroyWindow();
    m_pFinishWnd.reset();
    // The pane object stays for a window made again; its browser goes with its window.
    if (HasAdPaneWindow()) m_pAdWnd->DestroyWindow();
    m_bAdStripOpen = false;
    // The tool buttons are members, not heap objects, so only their windows are destroyed. A later
    // CreateButtonNode can make them again.
    for (CSkinButton& button : m_buttons) {
        if (button.m_hWnd) button.DestroyWindow();
    }
    if (m_pPlayingBtn && m_pPlayingBtn->m_hWnd) m_pPlayingBtn->DestroyWindow();
    m_pPlayingBtn.reset();
    m_pPlayingText = nullptr;
    if (CSkinImageCache* cache = CSkinImageCache::GetInstance()) cache->ClearCache();
    // A download window opened after this one registered itself over us: its registration stays.
    m_service.Reset();
    return 0;
}

void CDownloadHost::OnFinalMessage(HWND) {
    // The reference moves into a local variable, so the release comes at the end of the function
    // and no member is touched after the object may have been deleted.
    CComPtr<IUnknown> self;
    self.Attach(m_spSelfDuringDestroy.Detach());  // released last: the object may go with it
}

// Gives the image cache its three folders. For C:\\App\\skins\\blue these are that folder, its
// subfolder download, and C:\\App\\skins\\common. LoadSkinText reads the skin path back from the
// cache, so this has to run first.
void CDownloadHost::SetSkinFolders(const wchar_t* folder) noexcept {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    // An empty folder keeps the paths that were set before.
    if (!cache || !folder || !*folder) return;
    try {
        const std::wstring skin = folder;
        cache->SetSkinPath(skin.c_str());
        cache->SetComponentPath((skin + L"\\download").c_str());
        cache->SetCommonPath((ParentFolder(skin) + L"\\common").c_str());
    } catch (...) {
        DebugTrace(L"[DownloadHost]skin folders not set: out of memory");
    }
}

// Reads the skin file through the skin manager and returns its bytes as text. It is false when the
// cache, the path, the manager or the data is missing; callers then leave out the loading of a
// tree.
bool CDownloadHost::LoadSkinText(std::string* text) noexcept {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    wchar_t folder[MAX_PATH] = {};
    CComPtr<ISkinManager> skins;
    if (!cache || !cache->GetSkinPath(folder) || FAILED(GetHostService(kSkinManagerContract, &skins)) || !skins)
        return false;
    try {
        std::wstring path = folder;
        // The cached path may come with or without a closing backslash, and one is added only when
        // needed.
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        path += kSkinFileName;
        CComPtr<ISkinResource> resource;
        const BYTE* data = nullptr;
        long size = 0;
        // Only S_OK will do here, so another success code such as S_FALSE also counts as having no
        // file. An empty file is refused too.
        if (skins->OpenResource(CComBSTR(path.c_str()), &resource) != S_OK || !resource ||
            FAILED(resource->GetData(&data, &size)) || !data || size <= 0) {
            DebugTrace(L"[DownloadHost]skin file %s has no data", path.c_str());
            return false;
        }
        // Copied with its explicit length while the resource is still held. The data pointer comes
        // from the resource, which is released when this block ends.
        text->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        return true;
    } catch (...) {
        return false;
    }
}

void CDownloadHost::CreateLists() noexcept {
    m_pDownloadingWnd.reset(new (std::nothrow) CDownloadingTaskWnd());
    m_pFinishWnd.reset(new (std::nothrow) CFinishTaskWnd());
    // If memory runs out for one list, both are dropped. A window that cannot be made, further
    // down, costs only its own list, so users of the lists test each pointer.
    if (!m_pDownloadingWnd || !m_pFinishWnd) {
        m_pDownloadingWnd.reset();
        m_pFinishWnd.reset();
        DebugTrace(L"[DownloadHost]task lists not made: out of memory");
        return;
    }
    // Image names and shell calls are set before the windows are created, so a list has them from
    // its first message on.
    CopyImageNames();
    m_pDownloadingWnd->SetShellCalls(m_shell);
    m_pFinishWnd->SetShellCalls(m_shell);
    const RECT empty = {0, 0, 0, 0};
    if (!m_pDownloadingWnd->Create(m_hWnd, &empty, nullptr, kListWindowStyle, 0, kIdDownloadingList))
        m_pDownloadingWnd.reset();
    if (!m_pFinishWnd->Create(m_hWnd, &empty, nullptr, kListWindowStyle, 0, kIdFinishedList)) m_pFinishWnd.reset();
    // Null if the downloading list could not be made; OnToolButton tests for that.
    m_pCurrentWnd = m_pDownloadingWnd.get();
}

void CDownloadHost::SetShellCalls(const DownloadShellCalls* calls) noexcept {
    // Null means a return to the real shell calls, so m_shell can be used without a test after
    // this. Lists made later receive the same pointer in CreateLists.
    m_shell = calls ? calls : RealDownloadShellCalls();
    if (m_pDownloadingWnd) m_pDownloadingWnd->SetShellCalls(m_shell);
    if (m_pFinishWnd) m_pFinishWnd->SetShellCalls(m_shell);
}

void CDownloadHost::CopyImageNames() noexcept {
    if (m_pDownloadingWnd) m_pDownloadingWnd->SetImageNames(m_images);
    if (m_pFinishWnd) m_pFinishWnd->SetImageNames(m_images);
}

void CDownloadHost::ApplyListSkin(const TiXmlElement* dt) noexcept {
    try {
        const DownloadListSkin skin = ReadDownloadListSkin(dt);
        // A skin without a version keeps the number already stored. The number matters beyond
        // drawing: it decides whether selection changes and the playing programme are handled at
        // all.
        if (skin.version) m_nSkinVersion = *skin.version;
        if (m_pDownloadingWnd) m_pDownloadingWnd->ApplySkin(skin);
        if (m_pFinishWnd) m_pFinishWnd->ApplySkin(skin);
    } catch (...) {
        DebugTrace(L"[DownloadHost]list skin not applied: out of memory");
    }
}

// Turns a skin element into a render node. The window, the lists and the buttons are objects of
// this class that take part in the tree; elements not handled here go to the base class. Null
// means that the element gets no node.
RenderObject* CDownloadHost::CreateObject(const TiXmlElement* element, BOOL* handled) {
    if (SkinElementIs(element, "window")) {
        RenderWindow<CDownloadHost>::LoadAttributes(element);
        return this;
    }
    if (SkinElementIs(element, "dt")) {
        // This element only carries settings for the lists, so it is applied at once and leaves
        // nothing in the tree.
        ApplyListSkin(element);
        return nullptr;
    }
    if (SkinElementIs(element, "adwnd")) return CreateAdPane(element);
    const char* idText = element->Attribute("id");
    const bool button = SkinElementIs(element, "button"), list = SkinElementIs(element, "downloadTask");
    if (!idText || !(button || list)) return Render::CreateObject(element, handled);
    const std::string id = idText;
    if (button) return CreateButtonNode(element, id);
    CBaseTaskWnd* target = IdIs(id, "dtTask") ? static_cast<CBaseTaskWnd*>(m_pDownloadingWnd.get())
                         : IdIs(id, "dtTaskFinish") ? static_cast<CBaseTaskWnd*>(m_pFinishWnd.get())
                                                    : nullptr;
    // Either the id belongs to no list, or that list was not created.
    if (!target) return nullptr;
    target->LoadXml(element);
    if (handled) *handled = TRUE;  // the list read its own children (header, hover card)
    return target;
}

RenderObject* CDownloadHost::CreateButtonNode(const TiXmlElement* element, const std::string& id) noexcept {
    CSkinButton* button = nullptr;
    UINT controlId = 0;
    // Stays true for the playing button, which is not in the table.
    bool enabled = true;
    for (int i = 0; i < kToolButtonCount; ++i) {
        if (!IdIs(id, kToolButtons[i].id)) continue;
        button = &m_buttons[i];
        controlId = kToolButtons[i].controlId;
        enabled = kToolButtons[i].enabled;
    }
    if (!button && IdIs(id, kPlayingButtonId)) {
        // Made when a skin first asks for it and kept for later skins; only OnDestroy deletes it.
        if (!m_pPlayingBtn) {
            m_pPlayingBtn.reset(new (std::nothrow) CSkinButton());
            if (!m_pPlayingBtn) return nullptr;
            m_pPlayingBtn->SetBitmapButtonExtendedStyle(BMPBTN_HOVER | BMPBTN_AUTOSIZE);
        }
        button = m_pPlayingBtn.get();
        controlId = kIdDownloadPlayingBtn;
    }
    if (!button) return nullptr;  // "dtBtn", "dtFinishBtn" and any other id
    // After a skin change the window is still there, so it is kept and just reads the new element
    // below.
    if (!button->m_hWnd) {
        // Our skinned button is its own window class (not a BUTTON superclass), so nothing but
        // the button itself sends its clicks.
        const RECT at = {0, 0, 100, 20};
        if (!button->Create(m_hWnd, &at, nullptr, WS_CHILD | WS_VISIBLE, 0, controlId)) return nullptr;
        button->SetBitmapButtonExtendedStyle(kButtonExtendedStyle);
        // All tool buttons but the open folder one start disabled, since no row is selected yet.
        if (!enabled) button->EnableWindow(FALSE);
    }
    button->LoadFromXml(element);
    return button;
}

// Loads the tasks the manager already has and then subscribes to changes, so existing tasks come
// from the folders and later ones as events. Without the manager the lists stay empty.
void CDownloadHost::StartListening() noexcept {
    DebugTrace(L"[DownloadMgr]add download listener");
    CComPtr<IDownloadMgr> mgr;
    if (FAILED(GetHostService(kDownloadMgrContract, &mgr)) || !mgr) return;
    mgr->AutoBeginNextWaitTask(VARIANT_TRUE);
    CComPtr<ITaskFolder> folder;
    if (SUCCEEDED(mgr->GetTaskFolder(kListTypeDownloading, &folder)) && folder && m_pDownloadingWnd)
        m_pDownloadingWnd->LoadTasks(folder);
    // Emptied before its address is handed out again; otherwise the first folder's reference could
    // be overwritten and leaked.
    folder.Release();
    if (SUCCEEDED(mgr->GetTaskFolder(kListTypeFinished, &folder)) && folder && m_pFinishWnd) m_pFinishWnd->LoadTasks(folder);
    IDownloadEventFilter* listener = static_cast<IDownloadEventFilter*>(this);
    mgr->requestEvent(512, listener);
    // Keeps the subscription so that OnDestroy can end it through Reset.
    m_listener.Register(kDownloadMgrContract, listener);
}

STDMETHODIMP CDownloadHost::OnSkinChanged(ISkin* skin) {
    if (!skin) return S_OK;
    CComBSTR folder;
    // A skin without a folder is ignored, and the present tree stays in place.
    if (FAILED(skin->GetFolder(&folder)) || !folder.Length()) return S_OK;
    SetSkinFolders(folder);
    // Read before the tree is destroyed and rebuilt, because the new skin brings its own layout of
    // the strip.
    const bool stripWasOpen = m_bAdStripOpen;
    Render::Destroy();
    // The node was part of the tree just destroyed. FindPlayingText looks for the new one on its
    // next call.
    m_pPlayingText = nullptr;
    std::string text;
    if (!LoadSkinText(&text)) return S_OK;
    // The new skin's image names, so the reload that follows draws the new skin's pictures.
    if (!ReadDownloadSkinImages(text.c_str(), &m_images)) return S_OK;
    CopyImageNames();
    LoadFromString(text.c_str());
    // The new tree stands as its skin lays it out; the strip keeps the state it had.
    AdoptSkinStripLayout(stripWasOpen);
    // The new tree's playing line shows the programme again.
    if (m_nPlayingChannelId > 0) {
        // Copies are passed because AddCurrentPlaying assigns to these same members; it must not
        // read from the strings it is overwriting.
        CComBSTR name(m_strPlayingName.c_str()), hjName(m_strPlayingHjName.c_str());
        AddCurrentPlaying(m_nPlayingChannelId, m_nPlayingCatalogId, m_nPlayingChannelType, name, hjName);
    }
    return S_OK;
}

STDMETHODIMP CDownloadHost::OnSkinLayout() {
    if (!m_hWnd) return S_OK;
    RECT client;
    GetClientRect(&client);
    LayOut(client.right, client.bottom);
    ReloadListImages();
    return S_OK;
}

void CDownloadHost::ReloadListImages() noexcept {
    if (m_pDownloadingWnd) m_pDownloadingWnd->LoadImages();
    if (m_pFinishWnd) m_pFinishWnd->LoadImages();
}

void CDownloadHost::OnSize(UINT, CSize client) noexcept {
    // An empty size comes from the WM_SIZE that AddCurrentPlaying sends to have the line fitted
    // again. The real client area is used instead.
    if (client.cx == 0 && client.cy == 0) {
        RECT r;
        GetClientRect(&r);
        client = CSize(r.right, r.bottom);
    }
    // Done before the layout, so the tree is laid out with the text width and button position that
    // suit the new size.
    FitPlayingLine(client.cx);
    LayOut(client.cx, client.cy);
    // Marks the message as not handled, so the default handling still sees it.
    SetMsgHandled(FALSE);
}

void CDownloadHost::LayOut(int width, int height) noexcept {
    Render::SetSize(width, height);
    if (m_hWnd) CWindow::Invalidate(FALSE);
}

void CDownloadHost::FitPlayingLine(int width) noexcept {
    if (!m_pPlayingText || !m_pPlayingBtn || m_sizePlayingText.cx <= 0) return;
    // The room left after the text's start, the fixed reserve and five times the begin button's
    // width. With a window of 600, text at 10 and a button of 60 this is 600 - (10 + 32 + 300) =
    // 258.
    const int available = width - (m_pPlayingText->GetX() + kPlayingLineReserve + 5 * m_buttons[kBtnBegin].GetWidth());
    // The text is never wider than measured and never below zero. With 258 free, a text of 300 is
    // cut to 258 and one of 200 stays 200; a negative result in a narrow window becomes 0.
    const int textWidth = std::max(0, std::min(static_cast<int>(m_sizePlayingText.cx), available));
    m_pPlayingText->SetWidth(textWidth);
    // The button follows the text: at 10 with a width of 258 it goes to 10 + 258 + 7 = 275.
    m_pPlayingBtn->SetPos(m_pPlayingText->GetX() + textWidth + kPlayingButtonGap, m_pPlayingBtn->GetY());
    // Reached only with a line, a button and a measured text, so this marks the first fitted line
    // and not simply the first size message.
    if (!m_bFirstSizeDone) {
        m_bFirstSizeDone = true;
        CheckFirstShow();
    }
}

// Runs once per user: the registry value is written on the first pass, and later windows find it
// and return. If the key cannot be opened, no timer is set.
void CDownloadHost::CheckFirstShow() noexcept {
    platform::UniqueRegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDownloadSettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return;
    DWORD type = 0, value = 0, size = sizeof(value);
    // The buffer holds one DWORD. A value of another type, or one too long for it, counts as
    // absent and is written anew.
    if (RegQueryValueExW(key.get(), kFirstShowPlayingValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD)
        return;
    const DWORD one = 1;
    // Written before the timer starts, so closing the window early does not bring the first show
    // back.
    RegSetValueExW(key.get(), kFirstShowPlayingValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    SetTimer(kTimerFirstShowTip, kFirstShowTipDelayMs);
}

// Treats each timer that arrives as a single shot and stops it by its own id. A repeating timer
// would need its own branch before that.
LRESULT CDownloadHost::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    // The first-show tip only marks the moment: nothing is shown there yet.
    KillTimer(static_cast<UINT_PTR>(wParam));
    return 0;
}

void CDownloadHost::PaintRenderTree(CGfxCanvas* canvas) noexcept { Render::Paint(canvas); }
