#pragma once
// A skin image loaded by name through the host's skin manager, with a frame animation on a
// window timer that calls its owner back once per registered target.
#include <windows.h>
#include <set>
#include <string>

#include "host/GfxTypes.h"
#include "host/ISkinManager.h"

// Image types by file extension.
constexpr int kImageTypeNone = 0;
constexpr int kImageTypeBmp = 1;
constexpr int kImageTypeGif = 2;
constexpr int kImageTypeJpeg = 3;
constexpr int kImageTypePng = 4;

constexpr UINT kAnimPeriodMs = 100;  // one frame per tick, whatever the image's own delays

// Called on every animation tick, once per target, with the target id and the context.
typedef void(CALLBACK* CxImageAnimCallback)(int targetId, void* context);

class CxImage {
public:
    CxImage() noexcept = default;
    virtual ~CxImage() noexcept;
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    // Forgets the image and stops the animation timer; targets and callback stay.
    void Clear() noexcept;
    BOOL IsValid() const noexcept { return m_pImage != nullptr; }
    // FALSE when an image is already held (Clear first), or the skin manager has no usable
    // image by that name. type 0 takes the type from the name's extension.
    BOOL Load(const wchar_t* name, int type) noexcept;
    int GetWidth() const noexcept;
    int GetHeight() const noexcept;
    int GetFrameCount() noexcept;
    int GetType() const noexcept { return m_type; }
    const GfxImageRef* GetImage() const noexcept { return m_pImage; }
    const std::wstring& GetPath() const noexcept { return m_path; }

    static std::wstring GetFileExt(const wchar_t* name);
    static int GetTypeFromExt(const wchar_t* name) noexcept;
    void SetTypeFromExt(const wchar_t* name) noexcept { m_type = GetTypeFromExt(name); }

    // The whole image stretched into dest; the source part stretched into dest.
    void Draw(GfxHandle canvas, const RECT* dest) noexcept;
    void DrawPart(GfxHandle canvas, const RECT* dest, const RECT* source) noexcept;

    // Keeps the window only when it is one.
    void SetAnimWnd(HWND wnd) noexcept;
    HWND GetAnimWnd() const noexcept { return m_hAnimWnd; }
    void SetAnimCallback(CxImageAnimCallback callback, void* context) noexcept;
    // Registers a target; the timer runs while there are targets, a callback and a window.
    void AddAnimTarget(int id) noexcept;
    // Unregisters a target; id 0 unregisters all.
    void RemoveAnimTarget(int id) noexcept;
    bool IsAnimating() const noexcept { return m_hTimerWnd != nullptr; }
    static void CALLBACK AnimTimerProc(HWND wnd, UINT msg, UINT_PTR id, DWORD time) noexcept;

private:
    void StopTimer() noexcept;
    void Tick() noexcept;

    std::set<int> m_targets;                    // registered animation target ids
    void* m_pCallbackContext = nullptr;         // passed back to m_pCallback, borrowed
    int m_type = kImageTypeNone;                // kImageType*
    CxImageAnimCallback m_pCallback = nullptr;  // owner's tick callback, null none
    const GfxImageRef* m_pImage = nullptr;      // the skin manager's reference, null when empty
    std::wstring m_path;                        // the name the image was loaded by
    int m_frameCount = 0;                       // 0 until first asked
    int m_currentFrame = 0;                     // frame the next tick selects
    HWND m_hAnimWnd = nullptr;                  // borrowed window for the timer, null none
    HWND m_hTimerWnd = nullptr;                 // window the running timer is on, null when stopped
};

// The host's skin manager, found once and kept; one reference for the caller.
BOOL GetSkinManager(ISkinManager** out) noexcept;
