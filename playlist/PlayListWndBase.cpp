// The panel as a window: what the host embeds through IWidget, the skin folders and style it
// takes from the host's skin, the wheel forwarding of its message filter, and the messages
// every playlist window answers the same way.
#include "playlist/PlayListUtils.h"

#include "ReportCtrl_download/ReportProperties.h"
#include "graphics/GfxDraw.h"
#include "graphics/ParseColor.h"
#include "graphics/SkinImageCache.h"
#include "graphics/SkinXml.h"
#include "host/ISkinManager.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"
#include "playlist/PlayListTypes.h"

namespace {

constexpr wchar_t kComponentFolder[] = L"playlist";

bool IsSeparator(wchar_t c) noexcept { return c == L'\\' || c == L'/'; }

// The host's current skin folder; empty when there is no skin manager or no skin.
std::wstring CurrentSkinFolder() {
    CComPtr<ISkinManager> skins;
    CComPtr<ISkin> skin;
    CComBSTR folder;
    // Each lookup can succeed and still hand back a null pointer, so the pointers are tested as
    // well as the results, and before the next call goes through them.
    if (FAILED(GetHostService(kSkinManagerContract, &skins)) || !skins || FAILED(skins->GetCurrentSkin(&skin)) ||
        !skin || FAILED(skin->GetFolder(&folder)))
        return std::wstring();
    return std::wstring(folder, folder.Length());
}

}  // namespace

// Trailing separators, of either kind and however many, are cut first so that joining never
// doubles them: "D:\skins\dark\/" gives the component folder "D:\skins\dark\playlist".
PlayListSkinFolders MakePlayListSkinFolders(const std::wstring& skinFolder) {
    PlayListSkinFolders folders;
    size_t end = skinFolder.size();
    while (end > 0 && IsSeparator(skinFolder[end - 1])) --end;
    // An empty path, or one made of separators alone, ends here with both folders empty.
    // SetSkinFolders tests for that before it passes them on.
    if (end == 0) return folders;
    const std::wstring skin = skinFolder.substr(0, end);
    folders.component = skin + L'\\' + kComponentFolder;
    folders.common = SkinCommonFolder(skin);
    return folders;
}

HWND CPlayListUtils::CreateWidget(HWND parent) noexcept {
    // Asking twice is harmless: a live window is returned as it is, and the new parent is then
    // ignored.
    if (m_hWnd && ::IsWindow(m_hWnd)) return m_hWnd;
    if (!parent || !::IsWindow(parent)) {
        DebugTrace(L"PlayList: IWidget::Create without a parent window");
        return nullptr;
    }
    return Create(parent, nullptr, nullptr, 0, 0, kPlayListWndId);
}

BOOL CPlayListUtils::DestroyWidget() noexcept {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// Sends the wheel to the list under the cursor, even when another window has the focus. The result
// is S_OK on each path, so the caller learns only from the consumed flag that the message was
// taken.
STDMETHODIMP CPlayListUtils::PreTranslateMessage(MSG* msg, VARIANT_BOOL* consumed) {
    if (!msg || msg->message != WM_MOUSEWHEEL || !m_hWnd) return S_OK;
    POINT cursor;
    if (!::GetCursorPos(&cursor)) return S_OK;
    HWND target = ::WindowFromPoint(cursor);
    // A message already addressed to the window under the cursor goes its normal way. This also
    // keeps the copy posted below from being posted again when it passes this filter. IsChild is
    // false for the panel itself, so the wheel over its bare area is not forwarded.
    if (!target || target == msg->hwnd || !::IsChild(m_hWnd, target)) return S_OK;
    ::PostMessageW(target, msg->message, msg->wParam, msg->lParam);
    // Set only once the copy is posted; without it the original would go on to its own window and
    // the wheel would act twice.
    if (consumed) *consumed = VARIANT_TRUE;
    return S_OK;
}

RenderObject* CPlayListRender::CreateObject(const TiXmlElement* element, BOOL* handled) {
    return m_owner.CreateObject(element, handled);
}

// The default for windows without elements of their own: no object, and the handled flag stays as
// the caller set it.
RenderObject* CPlayListUtils::CreateObject(const TiXmlElement*, BOOL*) { return nullptr; }

void CPlayListUtils::LoadAttributes(const TiXmlElement* element, BOOL* handled) noexcept {
    // Reset first, so that a skin without the attribute does not keep the colour of the one before
    // it.
    m_background = 0;
    if (element) SkinAttributeColor(element, "backgroundColor", &m_background);
    ApplyStyle(element);
    if (handled) *handled = TRUE;
}

void CPlayListUtils::PaintRenderTree(CGfxCanvas* canvas) noexcept {
    if (!canvas) return;
    // The top byte is the alpha: 0xFF202020 is filled, while 0x00202020, or the 0 left by a
    // missing attribute, paints nothing. The fill comes before the tree so that the elements lie
    // on top of it.
    if (m_background >> 24) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const RectF box = {0, 0, static_cast<float>(client.right), static_cast<float>(client.bottom)};
        const GfxColor fill = SwapRedBlue(m_background);
        CanvasFillRect(canvas->Handle(), &box, &fill, 1);
    }
    m_render.Paint(canvas);
}

// Loads the style first, then hands it to the row control. Without a control only m_style changes,
// so a control created later needs another call to get the font, heights and colour.
void CPlayListUtils::ApplyStyle(const TiXmlElement* element) noexcept {
    m_style.Load(element);
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    ctrl->SetFont(m_style.textFont().c_str(), m_style.fontSize());
    CReportModel& model = ctrl->Model();
    model.SetProperty(RPTP_ITEMHEIGHT, m_style.row_height());
    model.SetProperty(RPTP_ITEMSPACE, m_style.row_space());
    model.SetProperty(RPTP_CELLPADDING, 0);
    // The control's tip keeps the system's colours; only the background takes the skin's.
    model.SetProperty(RPTP_BKCOLOR, ArgbToColorref(m_style.GetColor(kPlColorBackground, 0)));
    for (CxImage* picture : {m_style.GetLoadingImage(), m_style.GetLoadingTVImage()}) {
        if (!picture) continue;
        picture->SetAnimCallback(&CPlayListUtils::RedrawAnimatedRow, this);
        picture->SetAnimWnd(m_hWnd);
    }
}

// The animation's target number is the row handle itself. It is turned into an index at each
// frame, so a row that has changed its position is still the one redrawn, and a negative index
// redraws nothing.
void CALLBACK CPlayListUtils::RedrawAnimatedRow(int target, void* context) noexcept {
    auto* self = static_cast<CPlayListUtils*>(context);
    const auto row = reinterpret_cast<HRPTITEM>(static_cast<INT_PTR>(target));
    CReportCtrl3* ctrl = self ? self->GetReportCtrl() : nullptr;
    if (!ctrl || !row) return;
    const int index = ctrl->Model().GetItemIndex(row);
    if (index >= 0) ctrl->Model().RedrawItems(index, index);
}

// Tells the dialog manager which keys the list keeps. Space counts only when pressed: its
// WM_KEYDOWN gives DLGC_WANTALLKEYS, its WM_KEYUP just DLGC_WANTARROWS.
LRESULT CPlayListUtils::GetDlgCodeFor(const MSG* msg) noexcept {
    if (!msg) return DLGC_WANTARROWS;
    // Only the key code is looked at for the arrows, whatever the message.
    if ((msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) || msg->wParam == VK_UP || msg->wParam == VK_DOWN)
        return DLGC_WANTALLKEYS;
    return DLGC_WANTARROWS;
}

LRESULT CPlayListUtils::OnGetDlgCode(int, NMHDR* header, BOOL&) {
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    // The notification carries the MSG pointer in its lParam; a null there, or a null header, gets
    // the plain arrows answer.
    return GetDlgCodeFor(record ? reinterpret_cast<const MSG*>(record->lParam) : nullptr);
}

void CPlayListUtils::SetSkinFolders(const std::wstring& folder) noexcept {
    try {
        CSkinImageCache* cache = CSkinImageCache::GetInstance();
        // An empty folder leaves the previous paths in force, both here and in the cache.
        if (folder.empty() || !cache) return;
        m_skinFolder = folder;
        // Worked out before the cache is touched, so running out of memory here leaves the cache
        // on its old paths.
        const PlayListSkinFolders folders = MakePlayListSkinFolders(folder);
        cache->SetSkinPath(folder.c_str());
        if (!folders.component.empty()) cache->SetComponentPath(folders.component.c_str());
        if (!folders.common.empty()) cache->SetCommonPath(folders.common.c_str());
    } catch (...) {
        DebugTrace(L"PlayList: the skin folders were not set: out of memory");
    }
}

STDMETHODIMP CPlayListHostListener::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered through IMsgFilter because the listener has two interface bases, and
    // COM wants the same IUnknown pointer on each query.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IMsgFilter))) {
        *out = static_cast<IMsgFilter*>(this);
    } else if (IsEqualIID(iid, __uuidof(ISkinManagerObserver))) {
        *out = static_cast<ISkinManagerObserver*>(this);
    } else {
        return E_NOINTERFACE;
    }
    return S_OK;
}

STDMETHODIMP CPlayListHostListener::PreTranslateMessage(MSG* msg, VARIANT_BOOL* consumed) {
    return m_owner.PreTranslateMessage(msg, consumed);
}

STDMETHODIMP CPlayListHostListener::OnSkinChanged(ISkin* skin) {
    m_owner.OnSkinChanged(skin);
    return S_OK;
}

// A layout change repaints the list only; folders, style and images are not read again.
STDMETHODIMP CPlayListHostListener::OnSkinLayout() {
    m_owner.InvalidateList();
    return S_OK;
}

void CPlayListUtils::OnSkinChanged(ISkin* skin) noexcept {
    if (!m_hWnd) return;
    try {
        CComBSTR folder;
        // The skin passed in comes first; when it is null, fails or names no folder, the host's
        // current skin is asked instead.
        if (skin && SUCCEEDED(skin->GetFolder(&folder)) && folder.Length()) {
            SetSkinFolders(std::wstring(folder, folder.Length()));
        } else {
            SetSkinFolders(CurrentSkinFolder());
        }
    } catch (...) {
        DebugTrace(L"PlayList: the new skin's folder was not read: out of memory");
    }
    // Has to follow SetSkinFolders, so that the reload works with the new paths. It runs even when
    // the folder could not be read.
    ReloadSkin();
}

LRESULT CPlayListUtils::OnBaseCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // CurrentSkinFolder builds its string before SetSkinFolders is entered, so that function's own
    // catch does not cover it.
    try {
        SetSkinFolders(CurrentSkinFolder());
    } catch (...) {
        DebugTrace(L"PlayList: the skin folders were not set: out of memory");
    }
    m_report.reset(new (std::nothrow) CReportCtrl3());
    if (!m_report || !CreateReportCtrl(*m_report, kPlayListReportId)) {
        DebugTrace(L"PlayList: the row control was not created");
        m_report.reset();
        // As the answer to WM_CREATE, -1 makes the window creation fail. The two registrations
        // below are optional by contrast and do not stop it.
        return -1;
    }
    if (FAILED(m_msgFilter.Register(kMsgManagerServiceName, static_cast<IMsgFilter*>(&m_hostListener))))
        DebugTrace(L"PlayList: no message manager: the wheel scrolls only the focused list");
    m_skinObserver.Register(static_cast<ISkinManagerObserver*>(&m_hostListener));
    return 0;
}

// The host calls m_hostListener, a member of this window, so both registrations must end before
// the window object does.
LRESULT CPlayListUtils::OnBaseDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    m_msgFilter.Reset();
    m_skinObserver.Reset();
    return 0;
}

LRESULT CPlayListUtils::OnBaseSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The sizes are two signed 16-bit halves: 0x01F40320 is 800 wide and 500 high. The render tree
    // and the row control both get the whole area.
    const int width = static_cast<short>(LOWORD(lParam));
    const int height = static_cast<short>(HIWORD(lParam));
    m_render.SetSize(width, height);
    if (CReportCtrl3* ctrl = GetReportCtrl()) ctrl->MoveWindow(0, 0, width, height, TRUE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}
