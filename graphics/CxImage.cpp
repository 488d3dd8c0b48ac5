/*
 * Holds one skin image from the shared cache, draws it whole or in part, and steps its frames on a
 * window timer. Load keeps a pointer that this class does not free. For animation, the window and
 * callback must be set before AddAnimTarget, which is the only place that starts the timer. Every
 * tick selects a frame and then calls the owner once per target. The timer carries this object's
 * address, so Clear and the destructor both stop it.
 */
#include "graphics/CxImage.h"

#include <cwctype>
#include <vector>

#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "graphics/SkinImageCache.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/DebugTrace.h"

namespace {
ISkinManager* g_skinManager = nullptr;  // one reference, kept for the process once found
}  // namespace

BOOL GetSkinManager(ISkinManager** out) noexcept {
    if (!out) return FALSE;
    *out = nullptr;
    if (!g_skinManager) {
        ISkinManager* found = nullptr;
        // A failed lookup is not remembered, so the next call asks the host again.
        if (FAILED(GetHostService(kSkinManagerContract, &found)) || !found) return FALSE;
        g_skinManager = found;
    }
    // This reference is the caller's to release; the global keeps its own.
    g_skinManager->AddRef();
    *out = g_skinManager;
    return TRUE;
}

CxImage::~CxImage() noexcept { StopTimer(); }

void CxImage::Clear() noexcept {
    // The timer's id is this object: it must not outlive the image it animates.
    StopTimer();
    m_pImage = nullptr;
    // m_path is not reset, so GetPath still answers the last loaded name.
    m_type = kImageTypeNone;
    m_frameCount = 0;
    m_currentFrame = 0;
    m_hAnimWnd = nullptr;
}

BOOL CxImage::Load(const wchar_t* name, int type) noexcept {
    if (m_pImage || !name) return FALSE;
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    const GfxImageRef* image = cache ? cache->GetImage(name) : nullptr;  // checks the name, logs a failure
    if (!image) return FALSE;
    if (GfxImageIsInvalid(image->handle, image->kind) & 0xFF) {
        DebugTrace(L"skin image \"%ls\" is no usable image", name);
        return FALSE;
    }
    // Copying the name can throw, and this function is noexcept. It comes before m_pImage is set,
    // so a failed load leaves the object without an image.
    try {
        m_path = name;
    } catch (...) {
        return FALSE;
    }
    m_pImage = image;
    m_type = type != kImageTypeNone ? type : GetTypeFromExt(name);
    return TRUE;
}

int CxImage::GetWidth() const noexcept {
    return m_pImage ? GfxGetImageWidth(m_pImage->handle, m_pImage->kind) : 0;
}

int CxImage::GetHeight() const noexcept {
    return m_pImage ? GfxGetImageHeight(m_pImage->handle, m_pImage->kind) : 0;
}

int CxImage::GetFrameCount() noexcept {
    if (!m_pImage) return 0;
    // 0 doubles as "not asked yet", so an image that reports no frames is asked again on each
    // call.
    if (m_frameCount == 0) m_frameCount = GfxGetFrameCount(m_pImage->handle, m_pImage->kind);
    return m_frameCount;
}

std::wstring CxImage::GetFileExt(const wchar_t* name) {
    if (!name) return std::wstring();
    // The last dot counts and stays in the result: "a.b.png" gives ".png".
    const wchar_t* dot = wcsrchr(name, L'.');
    return dot ? std::wstring(dot) : std::wstring();
}

int CxImage::GetTypeFromExt(const wchar_t* name) noexcept {
    static const struct {
        const wchar_t* ext;
        int type;
    } kTypes[] = {{L".gif", kImageTypeGif}, {L".bmp", kImageTypeBmp}, {L".jpg", kImageTypeJpeg},
                  {L".jpeg", kImageTypeJpeg}, {L".png", kImageTypePng}};
    const wchar_t* dot = name ? wcsrchr(name, L'.') : nullptr;
    if (!dot) return kImageTypeNone;
    for (const auto& t : kTypes) {
        if (_wcsicmp(dot, t.ext) == 0) return t.type;
    }
    return kImageTypeNone;
}

void CxImage::Draw(GfxHandle canvas, const RECT* dest) noexcept {
    if (!m_pImage || !dest) return;
    RectF src = {0, 0, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())};
    RectF dst;
    CanvasDrawImageRect(canvas, m_pImage, &src, RectToRectF(&dst, dest), kGfxDrawModeDefault);
}

void CxImage::DrawPart(GfxHandle canvas, const RECT* dest, const RECT* source) noexcept {
    if (!m_pImage || !dest || !source || IsRectEmpty(dest) || IsRectEmpty(source)) return;
    RectF src, dst;
    CanvasDrawImageRect(canvas, m_pImage, RectToRectF(&src, source), RectToRectF(&dst, dest), kGfxDrawModeDefault);
}

void CxImage::SetAnimWnd(HWND wnd) noexcept {
    // A null or destroyed window leaves the earlier one in place. A running timer stays on its old
    // window until the next AddAnimTarget.
    if (IsWindow(wnd)) m_hAnimWnd = wnd;
}

void CxImage::SetAnimCallback(CxImageAnimCallback callback, void* context) noexcept {
    // Only stores the pair; it does not start the timer for targets that are already registered.
    m_pCallback = callback;
    m_pCallbackContext = context;
}

void CxImage::AddAnimTarget(int id) noexcept {
    try {
        // A set, so registering an id twice still gives one callback per tick.
        m_targets.insert(id);
    } catch (...) {
        return;
    }
    // Without a window SetTimer would ignore the id and the tick could not find this object.
    if (!m_targets.empty() && m_pCallback && m_hAnimWnd && IsWindow(m_hAnimWnd)) {
        // The id is only unique per window, so a timer left on the old window would keep ticking
        // beside the new one.
        if (m_hTimerWnd && m_hTimerWnd != m_hAnimWnd) StopTimer();
        // With the same window and id, SetTimer replaces the running timer: adding a target
        // restarts the period and does not double the ticks.
        if (SetTimer(m_hAnimWnd, reinterpret_cast<UINT_PTR>(this), kAnimPeriodMs, AnimTimerProc)) {
            m_hTimerWnd = m_hAnimWnd;
        }
    }
}

void CxImage::RemoveAnimTarget(int id) noexcept {
    if (id == 0) {
        m_targets.clear();
        StopTimer();
        return;
    }
    // Removing an id that was not registered changes nothing, even if the set is empty.
    if (m_targets.erase(id) != 0 && m_targets.empty()) StopTimer();
}

void CxImage::StopTimer() noexcept {
    if (!m_hTimerWnd) return;
    // Uses the window the timer was started on, since m_hAnimWnd may have been changed since.
    KillTimer(m_hTimerWnd, reinterpret_cast<UINT_PTR>(this));
    m_hTimerWnd = nullptr;
}

void CALLBACK CxImage::AnimTimerProc(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    reinterpret_cast<CxImage*>(id)->Tick();
}

void CxImage::Tick() noexcept {
    if (m_pImage) {
        int count = GetFrameCount();
        // The frame is selected before the callbacks, so a repaint they trigger shows it. With 3
        // frames the ticks select 0, 1, 2, 0.
        GfxSelectFrame(m_pImage->handle, count ? m_currentFrame % count : 0, m_pImage->kind);
        if (count) m_currentFrame = (m_currentFrame + 1) % count;
    }
    if (!m_hAnimWnd || !m_pCallback) {
        StopTimer();
        return;
    }
    // A callback may add or remove targets: walk a copy.
    std::vector<int> ids;
    try {
        ids.assign(m_targets.begin(), m_targets.end());
    } catch (...) {
        // Out of memory skips the callbacks for this tick only; the timer keeps running.
        return;
    }
    // Local copies mean the loop reads no member: a callback that changes the callback or targets
    // takes effect from the next tick, and an id removed meanwhile is still called in this one.
    CxImageAnimCallback callback = m_pCallback;
    void* context = m_pCallbackContext;
    for (int id : ids) callback(id, context);
}
