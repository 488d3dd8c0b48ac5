// Skin images through the host's skin manager: decoding, CxImage and its animation timer,
// image containers on the host's timer, and the skin image cache.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/CxImage.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxLibrary.h"
#include "graphics/GfxOps.h"
#include "graphics/SkinImageCache.h"
#include "graphics/imgContainer.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/host/TimerStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/TestSupport.h"

using graphics_tests::Pixels;
using testing_support::PumpUntil;
using testing_support::TempDir;

namespace {

// The same four colours in the same order: kPalette goes into the GIF files without alpha, and
// kFrameColors is what a pixel read back must equal, opaque. Index i must mean the same colour in
// both.
const DWORD kPalette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
const DWORD kFrameColors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// Makes one 4 x 4 frame per delay, 16 pixels of a single palette index. Frame i takes index i % 4,
// which keeps it inside the four-colour palette, so frame 2 is solid blue and can be told from its
// neighbours by one pixel. Delays are in hundredths of a second: {0, 5, 20} means 0, 50 and 200
// ms.
std::vector<graphics_tests::GifFrame> SolidFrames(const std::vector<int>& delays) {
    std::vector<graphics_tests::GifFrame> frames;
    for (size_t i = 0; i < delays.size(); ++i) {
        frames.push_back({std::vector<BYTE>(16, static_cast<BYTE>(i % 4)), delays[i]});
    }
    return frames;
}

// Gives each test its own skin folder with the same four image files, a second folder for saved
// canvases, and a window for timers. The tests load by bare file name, which the registered skin
// manager resolves in that folder.
class SkinImages : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, which is why m_wnd starts
    // as null.
    void SetUp() override {
        ASSERT_NE(nullptr, GetGfxLibrary());
        ASSERT_EQ(S_OK, UbexStartup());
        ASSERT_EQ(S_OK, host_standins::RegisterTimerComponent());
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.path().c_str()));
        // The last argument is the loop count in the file: 0 repeats for ever, 1 plays once, and
        // -1 leaves the loop extension out.
        ASSERT_TRUE(graphics_tests::WriteGif(m_skin.File(L"spin.gif"), 4, 4, kPalette, SolidFrames({0, 5, 20}), 0));
        ASSERT_TRUE(graphics_tests::WriteGif(m_skin.File(L"once.gif"), 4, 4, kPalette, SolidFrames({0, 5, 20}), 1));
        ASSERT_TRUE(graphics_tests::WriteGif(m_skin.File(L"still.gif"), 4, 4, kPalette, SolidFrames({10}), -1));
        ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(L"box.png"),
                                                   graphics_tests::SolidPixels(6, 3, 0xFF112233), L"image/png"));
        // A message-only window is never shown, yet it can own timers and receive their WM_TIMER
        // messages.
        m_wnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_wnd);
    }
    void TearDown() override {
        // The cache answers by file name, and the tests use the same names in different temporary
        // folders. An entry left here could be handed to the next test, so the cache is emptied,
        // and before UbexShutdown.
        if (CSkinImageCache* cache = CSkinImageCache::GetInstance()) cache->ClearCache();
        DestroyWindow(m_wnd);
        UbexShutdown();
    }
    // The colour an image shows now, read back from a saved canvas.
    DWORD Shown(const GfxImageRef* image) {
        CGfxCanvas canvas;
        EXPECT_TRUE(canvas.Create(2, 2));
        RectF all = {0, 0, 2, 2};
        // The image is scaled into a 2 x 2 canvas. The images passed here are of one colour, so
        // scaling leaves that colour alone and a single pixel is enough to identify the frame.
        CanvasDrawImageRect(canvas.Handle(), image, nullptr, &all, kGfxDrawModeDefault);
        std::wstring path = m_out.File(L"shown.png");
        EXPECT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
        Pixels p;
        EXPECT_TRUE(graphics_tests::ReadImagePixels(path, &p));
        // A picture that could not be read gives 0, which matches none of the opaque colours
        // expected, so the caller's comparison fails instead of a pixel being read from an empty
        // picture.
        return p.argb.empty() ? 0 : p.at(1, 1);
    }
    TempDir m_skin;
    TempDir m_out;
    HWND m_wnd = nullptr;
};

// Checks the frame functions on the handle and kind of a loaded GIF, where they must agree with
// what WriteGif put into the file.
TEST_F(SkinImages, GifFramesDelaysAndLoopCount) {
    CxImage image;
    ASSERT_TRUE(image.Load(L"spin.gif", 0));
    const GfxImageRef* ref = image.GetImage();
    EXPECT_EQ(kGfxImageMultiFrame, ref->kind);
    EXPECT_EQ(3, GfxGetFrameCount(ref->handle, ref->kind));
    // Preset to -1 so that an entry the call leaves unwritten cannot pass for the real delay of 0.
    int delays[3] = {-1, -1, -1};
    GfxGetFrameDelays(ref->handle, delays, 3, ref->kind);
    EXPECT_EQ(0, delays[0]);
    // The file says 5 hundredths, and the answer is in milliseconds. The first delay stays 0 here;
    // the 100 ms minimum shows up only when a container plays the image.
    EXPECT_EQ(50, delays[1]);
    EXPECT_EQ(200, delays[2]);
    EXPECT_EQ(0, GfxGetLoopCount(ref->handle, ref->kind));
    // The order goes backwards as well as forwards, and it ends on frame 1, which the out-of-range
    // selection below relies on.
    for (int frame : {2, 0, 1}) {
        GfxSelectFrame(ref->handle, frame, ref->kind);
        EXPECT_EQ(kFrameColors[frame], Shown(ref)) << frame;
    }
    GfxSelectFrame(ref->handle, 7, ref->kind);  // outside: the current frame stays
    EXPECT_EQ(kFrameColors[1], Shown(ref));
    CxImage once;
    ASSERT_TRUE(once.Load(L"once.gif", 0));
    EXPECT_EQ(1, GfxGetLoopCount(once.GetImage()->handle, once.GetImage()->kind));
}

// Sends one solid picture through each file format and compares type, size and colour after
// loading by name.
TEST_F(SkinImages, FileFormatsDecode) {
    struct Case {
        const wchar_t* name;
        const wchar_t* mime;
        int type;
    } cases[] = {{L"a.png", L"image/png", kImageTypePng}, {L"a.bmp", L"image/bmp", kImageTypeBmp},
                 {L"a.jpg", L"image/jpeg", kImageTypeJpeg}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(c.name), graphics_tests::SolidPixels(7, 5, 0xFF3060C0),
                                                   c.mime));
        CxImage image;
        ASSERT_TRUE(image.Load(c.name, 0));
        EXPECT_EQ(c.type, image.GetType());
        EXPECT_EQ(7, image.GetWidth());
        EXPECT_EQ(5, image.GetHeight());
        EXPECT_EQ(1, image.GetFrameCount());
        DWORD shown = Shown(image.GetImage());
        // JPEG is lossy, hence the tolerance of 6: red may be 42 to 54 and blue 186 to 198. The
        // two values are far enough apart that swapped red and blue channels would fail.
        EXPECT_NEAR(0x30, static_cast<int>((shown >> 16) & 0xFF), 6);
        EXPECT_NEAR(0xC0, static_cast<int>(shown & 0xFF), 6);
    }
    // The extension says PNG but the bytes do not decode, so Load has to fail and leave the object
    // without an image.
    ASSERT_TRUE(testing_support::WriteFileBytes(m_skin.File(L"junk.png"), "not an image"));
    CxImage junk;
    EXPECT_FALSE(junk.Load(L"junk.png", 0));
    EXPECT_FALSE(junk.IsValid());
}

// The extension runs from the last dot to the end, with the dot and the letter case kept, while
// the type lookup ignores case. A slash after the dot does not end it: "a.b/c" gives ".b/c", which
// is no known type.
TEST(CxImageTypes, FromExtension) {
    struct Case {
        const wchar_t* name;
        int type;
        const wchar_t* ext;
    } cases[] = {{L"x.PNG", kImageTypePng, L".PNG"}, {L"a.b/c", kImageTypeNone, L".b/c"},
                 {L"noext", kImageTypeNone, L""},     {L"anim.Gif", kImageTypeGif, L".Gif"},
                 {L"p.jpeg", kImageTypeJpeg, L".jpeg"}, {L"p.jpg", kImageTypeJpeg, L".jpg"},
                 {L"dir.png\\b.bmp", kImageTypeBmp, L".bmp"}, {L"", kImageTypeNone, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        EXPECT_EQ(c.type, CxImage::GetTypeFromExt(c.name));
        EXPECT_EQ(std::wstring(c.ext), CxImage::GetFileExt(c.name));
    }
}

// A CxImage that holds an image refuses another Load until Clear is called. A failed Load does not
// count as holding one.
TEST_F(SkinImages, LoadKeepsTheFirstImage) {
    CxImage image;
    EXPECT_FALSE(image.Load(L"missing.png", 0));
    // A type passed by the caller is kept as given, even though the file is a PNG. Passing 0 takes
    // the type from the extension, as the last Load in this test shows.
    ASSERT_TRUE(image.Load(L"box.png", kImageTypeGif));
    EXPECT_EQ(kImageTypeGif, image.GetType());
    EXPECT_EQ(6, image.GetWidth());
    EXPECT_FALSE(image.Load(L"spin.gif", 0));
    // Still the 6 of box.png; spin.gif would have made it 4.
    EXPECT_EQ(6, image.GetWidth());
    image.Clear();
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(0, image.GetWidth());
    ASSERT_TRUE(image.Load(L"spin.gif", 0));
    EXPECT_EQ(kImageTypeGif, image.GetType());
    EXPECT_EQ(3, image.GetFrameCount());
}

struct TickLog {
    std::vector<int> ids;
};

// The context is the pointer given to SetAnimCallback, so the log has to live as long as the image
// can tick. The tests declare it before the image for that reason.
void CALLBACK RecordTick(int id, void* context) { static_cast<TickLog*>(context)->ids.push_back(id); }

// True when a timer without a window fires on this thread within timeoutMs. Its message is
// taken off the queue and killed, never dispatched: its callback would take the id that
// SetTimer made up for it as the image.
bool ThreadTimerFires(DWORD timeoutMs) {
    // The elapsed time is an unsigned difference, which stays right when the tick count wraps
    // round to 0.
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        // A null window filter takes messages of all windows of this thread and also those posted
        // to the thread itself, which is where a timer without a window arrives.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && !msg.hwnd) {
                KillTimer(nullptr, msg.wParam);
                return true;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeps until a message comes or 10 ms pass, so the loop neither spins nor overruns the
        // timeout by much.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < timeoutMs);
    return false;
}

// The timer runs exactly while there is a valid window and at least one target. The steps below
// add and remove targets and watch IsAnimating and the real timer.
TEST_F(SkinImages, AnimationTargetsStartAndStopTheTimer) {
    TickLog log;
    CxImage image;
    ASSERT_TRUE(image.Load(L"spin.gif", 0));
    image.SetAnimCallback(RecordTick, &log);
    image.AddAnimTarget(5);
    // Four periods give a wrongly started timer ample time to show itself.
    EXPECT_FALSE(ThreadTimerFires(4 * kAnimPeriodMs)) << "no window: no timer";
    EXPECT_TRUE(log.ids.empty());
    image.SetAnimWnd(m_wnd);
    image.SetAnimWnd(reinterpret_cast<HWND>(0x1234));  // not a window: kept as it was
    EXPECT_EQ(m_wnd, image.GetAnimWnd());
    // Target 5 was already added before there was a window. Removing it once below is enough, so a
    // target counts once however often it is added.
    image.AddAnimTarget(5);
    image.AddAnimTarget(9);
    EXPECT_TRUE(image.IsAnimating());
    image.RemoveAnimTarget(77);  // never added
    EXPECT_TRUE(image.IsAnimating());
    image.RemoveAnimTarget(5);
    EXPECT_TRUE(image.IsAnimating());
    image.RemoveAnimTarget(9);
    EXPECT_FALSE(image.IsAnimating());
    // The timer's id is the image's own address. KillTimer fails when no such timer exists, which
    // proves that it is really gone and not merely marked as stopped.
    EXPECT_FALSE(KillTimer(m_wnd, reinterpret_cast<UINT_PTR>(&image)));

    image.AddAnimTarget(3);
    image.AddAnimTarget(1);
    // Each tick calls back once per target, so four entries are two ticks of the targets 1 and 3.
    ASSERT_TRUE(PumpUntil([&] { return log.ids.size() >= 4; }));
    EXPECT_EQ(1, log.ids[0]);  // ascending target order on each tick
    EXPECT_EQ(3, log.ids[1]);
    // 0 was never added as a target: it removes all of them, here both 1 and 3, and so stops the
    // timer.
    image.RemoveAnimTarget(0);
    EXPECT_FALSE(image.IsAnimating());
}

// Calls the timer procedure directly, with the image's address as the timer id, so no waiting is
// involved. The first tick shows frame 0 rather than skipping to 1, each later one moves a single
// frame, and the fourth wraps from 2 back to 0.
TEST_F(SkinImages, TicksStepThroughTheFrames) {
    CxImage image;
    ASSERT_TRUE(image.Load(L"spin.gif", 0));
    std::vector<DWORD> shown;
    for (int i = 0; i < 4; ++i) {
        CxImage::AnimTimerProc(m_wnd, WM_TIMER, reinterpret_cast<UINT_PTR>(&image), 0);
        shown.push_back(Shown(image.GetImage()));
    }
    EXPECT_EQ((std::vector<DWORD>{kFrameColors[0], kFrameColors[1], kFrameColors[2], kFrameColors[0]}), shown);
}

// The timer procedure turns the timer id back into an image pointer, so a timer that survived
// Clear or the destructor would tick on an image that is no longer there.
TEST_F(SkinImages, NoTimerOutlivesItsImage) {
    TickLog log;
    auto* image = new CxImage();
    ASSERT_TRUE(image->Load(L"spin.gif", 0));
    image->SetAnimWnd(m_wnd);
    image->SetAnimCallback(RecordTick, &log);
    image->AddAnimTarget(2);
    ASSERT_TRUE(image->IsAnimating());
    // Taken while the image exists, because the last check needs the number after the delete. It
    // is only compared as an id then, never followed as a pointer.
    UINT_PTR id = reinterpret_cast<UINT_PTR>(image);
    image->Clear();
    EXPECT_FALSE(image->IsAnimating());
    EXPECT_FALSE(KillTimer(m_wnd, id)) << "Clear left the timer running";
    ASSERT_TRUE(image->Load(L"spin.gif", 0));
    image->SetAnimWnd(m_wnd);
    image->AddAnimTarget(4);
    ASSERT_TRUE(image->IsAnimating());
    delete image;
    EXPECT_FALSE(KillTimer(m_wnd, id)) << "the destructor left the timer running";
}

// Notes the frame and the timer delay at each FrameChanged. It lives on the test's stack and its
// reference count is a constant 1, so releasing never deletes it. A test must therefore remove it
// from the container before it goes out of scope, since the cache can keep the container longer.
class FrameRecorder : public imgIContainerObserver {
public:
    // Clears the result first, so a refused interface leaves null behind. Nothing is added to a
    // count, as none is kept.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(imgIContainerObserver))) return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE FrameChanged(imgIContainer* container) override {
        frames.push_back(static_cast<imgContainer*>(container)->GetCurrentFrame());
        // Read inside the notification, so the recorded value is the delay that frame will be
        // shown for only if the container arms its timer before it tells its observers.
        delays.push_back(host_standins::LastTimerDelay());
        return S_OK;
    }
    std::vector<int> frames;
    std::vector<UINT> delays;  // timer delay after each change
};

// Trailing separators of either kind are dropped, then the last folder name is replaced by
// "common", joined with a backslash even when the rest uses slashes. A path with no parent folder
// gives an empty result.
TEST(SkinFolders, TheCommonFolderLiesBesideTheSkinFolder) {
    struct Case {
        const wchar_t* skin;
        const wchar_t* common;
    };
    const Case cases[] = {
        {L"C:\\app\\skins\\default", L"C:\\app\\skins\\common"},
        {L"C:\\app\\skins\\default\\", L"C:\\app\\skins\\common"},
        {L"C:/app/skins/default//", L"C:/app/skins\\common"},
        {L"default", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.skin)));
        EXPECT_EQ(std::wstring(c.common), SkinCommonFolder(c.skin));
    }
}

TEST_F(SkinImages, TheCurrentSkinsCommonFolderIsFoundWithATrailingSeparatorToo) {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    // The cache object is shared between tests, so its folders are remembered here and put back at
    // the end.
    wchar_t skinBefore[MAX_PATH] = L"", commonBefore[MAX_PATH] = L"";
    const BOOL hadSkin = cache->GetSkinPath(skinBefore);
    const BOOL hadCommon = cache->GetCommonPath(commonBefore);
    const std::wstring skin = m_skin.path();
    // Registers the same folder again, this time ending in a backslash, as the source that
    // SetFoldersFromCurrentSkin reads.
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager((skin + L"\\").c_str()));
    ASSERT_TRUE(cache->SetFoldersFromCurrentSkin());
    wchar_t common[MAX_PATH] = L"";
    EXPECT_TRUE(cache->GetCommonPath(common));
    // The expected folder is a sibling of the skin folder. Cutting at the last backslash without
    // first dropping the trailing one would give a "common" folder inside the skin.
    EXPECT_EQ(skin.substr(0, skin.find_last_of(L'\\')) + L"\\common", std::wstring(common));
    if (hadSkin) cache->SetSkinPath(skinBefore);
    if (hadCommon) cache->SetCommonPath(commonBefore);
}

// Follows a play-once GIF from start to stop: which frames are reported, how long each one is
// timed for, and what remains shown.
TEST_F(SkinImages, ContainerPlaysItsLoopsAndStopsOnTheLastFrame) {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    CComPtr<imgContainer> container;
    ASSERT_EQ(S_OK, cache->GetAnimatedImage(&container, L"once.gif"));
    FrameRecorder recorder;
    ASSERT_EQ(S_OK, container->AddObserver(&recorder));
    ASSERT_EQ(S_OK, container->StartAnimation());
    EXPECT_EQ(1, host_standins::ArmedTimerCount());
    ASSERT_TRUE(PumpUntil([&] { return !container->IsAnimating(); }));
    // Frame 0 is reported by StartAnimation itself and the other two by timer ticks. The timer is
    // armed for the last frame as well, and when that runs out the container stops without
    // reporting another frame.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), recorder.frames);
    // Delays 0 and 50 run at 100 ms; 200 stays.
    EXPECT_EQ((std::vector<UINT>{100, 100, 200}), recorder.delays);
    EXPECT_EQ(0, host_standins::ArmedTimerCount());
    const GfxImageRef* image = nullptr;
    ASSERT_EQ(S_OK, container->GetImage(&image));
    EXPECT_EQ(kFrameColors[2], Shown(image));
    EXPECT_EQ(S_OK, container->RemoveObserver(&recorder));
}

// Animation depends on having an observer: none means no start, a repeated add or start changes
// nothing, and removing the last observer stops the timer.
TEST_F(SkinImages, ContainerObserversAndTheTimer) {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    CComPtr<imgContainer> container;
    ASSERT_EQ(S_OK, cache->GetAnimatedImage(&container, L"spin.gif"));
    EXPECT_EQ(S_FALSE, container->StartAnimation()) << "no observer";
    FrameRecorder recorder;
    EXPECT_EQ(S_OK, container->AddObserver(&recorder));
    EXPECT_EQ(S_OK, container->AddObserver(&recorder));
    EXPECT_EQ(S_OK, container->StartAnimation());
    EXPECT_EQ(S_OK, container->StartAnimation());
    EXPECT_EQ((std::vector<int>{0}), recorder.frames) << "one observer entry, one tick at start";
    ASSERT_TRUE(PumpUntil([&] { return recorder.frames.size() >= 5; }));
    // The loop count 0 wraps from frame 2 to 0. Just the first five entries are compared, because
    // more ticks may have come in by then.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 1}), std::vector<int>(recorder.frames.begin(), recorder.frames.begin() + 5));
    EXPECT_EQ(S_OK, container->RemoveObserver(&recorder));
    EXPECT_FALSE(container->IsAnimating());
    EXPECT_EQ(0, host_standins::ArmedTimerCount());
    // S_FALSE means the observer was not in the list. It also shows that the two AddObserver calls
    // made one entry.
    EXPECT_EQ(S_FALSE, container->RemoveObserver(&recorder));
    EXPECT_EQ(E_POINTER, container->AddObserver(nullptr));
    int count = 0, width = 0;
    EXPECT_EQ(S_OK, container->GetFrameCount(&count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(S_OK, container->GetWidth(&width));
    EXPECT_EQ(4, width);
}

TEST_F(SkinImages, ContainerRefusesWhatItCannotAnimate) {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    CComPtr<imgContainer> still;
    // A GIF with one frame does get a container, but StartAnimation answers S_FALSE even with an
    // observer present.
    ASSERT_EQ(S_OK, cache->GetAnimatedImage(&still, L"still.gif"));
    FrameRecorder recorder;
    still->AddObserver(&recorder);
    EXPECT_EQ(S_FALSE, still->StartAnimation());
    still->RemoveObserver(&recorder);
    CComPtr<imgContainer> png;
    // The wrong kind of image is an error, while a missing file is S_FALSE, which SUCCEEDED
    // accepts. Callers must compare with S_OK or check the pointer, which is null in both cases.
    EXPECT_EQ(E_INVALIDARG, cache->GetAnimatedImage(&png, L"box.png"));
    EXPECT_EQ(nullptr, png.p);
    EXPECT_EQ(S_FALSE, cache->GetAnimatedImage(&png, L"missing.gif"));
    EXPECT_EQ(nullptr, png.p);

    CComObject<imgContainer>* fresh = nullptr;
    ASSERT_EQ(S_OK, CComObject<imgContainer>::CreateInstance(&fresh));
    // CreateInstance returns an object with a reference count of 0. This pointer takes the first
    // reference and so deletes the object at the end of the test.
    CComPtr<imgIContainer> hold(fresh);
    // Both outputs start with values no correct call would leave, to show that a failing getter
    // still resets them to 0 and null.
    int value = 7;
    const GfxImageRef* image = reinterpret_cast<const GfxImageRef*>(1);
    EXPECT_EQ(E_UNEXPECTED, fresh->GetWidth(&value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(E_UNEXPECTED, fresh->GetImage(&image));
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(E_UNEXPECTED, fresh->StartAnimation());
    EXPECT_EQ(E_POINTER, fresh->Init(nullptr));
    GfxImageRef bitmap = {nullptr, kGfxImageBitmap};
    EXPECT_EQ(E_INVALIDARG, fresh->Init(&bitmap));
}

// The cache is keyed by file name, so setting the skin folder has to drop its containers, as the
// same name may then mean another file.
TEST_F(SkinImages, CacheKeepsOneContainerPerNameUntilTheSkinChanges) {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    CComPtr<imgContainer> a, b, c;
    ASSERT_EQ(S_OK, cache->GetAnimatedImage(&a, L"spin.gif"));
    ASSERT_EQ(S_OK, cache->GetAnimatedImage(&b, L"spin.gif"));
    EXPECT_EQ(a.p, b.p);
    cache->SetSkinPath(m_skin.path().c_str());
    ASSERT_EQ(S_OK, cache->GetAnimatedImage(&c, L"spin.gif"));
    // a still holds the old container, so its address cannot have been reused and a different
    // pointer really means a new object.
    EXPECT_NE(a.p, c.p);
    wchar_t folder[MAX_PATH];
    EXPECT_TRUE(cache->GetSkinPath(folder));
    EXPECT_EQ(m_skin.path(), folder);
    // MAX_PATH characters leave no room for the terminating null in a buffer of that size. Such a
    // path is ignored, as null is, and the folder set before stays.
    std::wstring tooLong(MAX_PATH, L'a');
    cache->SetSkinPath(tooLong.c_str());
    cache->SetSkinPath(nullptr);
    EXPECT_TRUE(cache->GetSkinPath(folder));
    EXPECT_EQ(m_skin.path(), folder);
}

TEST_F(SkinImages, DrawSkinImageByName) {
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(10, 10));
    RECT dest = {1, 1, 9, 9}, whole = {0, 0, 0, 0};
    // An all-zero source rectangle selects the whole image. The 8 x 8 target leaves 8 - 6 = 2
    // columns, so the image starts at 1 + 1 = 2, and 8 - 3 = 5 rows, halved to 2, so it starts at
    // 1 + 2 = 3.
    EXPECT_TRUE(DrawSkinImage(canvas.Handle(), L"box.png", &dest, &whole, kAlignHCenter | kAlignVCenter));
    EXPECT_FALSE(DrawSkinImage(canvas.Handle(), L"missing.png", &dest, &whole, 0));
    RECT margins = {1, 1, 1, 1};
    EXPECT_FALSE(DrawSkinImageNineGrid(canvas.Handle(), &dest, L"missing.png", &margins, 0, FALSE, 1, 16));
    std::wstring path = m_out.File(L"skin.png");
    ASSERT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
    Pixels p;
    ASSERT_TRUE(graphics_tests::ReadImagePixels(path, &p));
    // The whole 6x3 image centred in 8x8 at (1,1): columns 2..7, rows 3..5.
    EXPECT_EQ(0xFF112233u, p.at(2, 3));
    EXPECT_EQ(0xFF112233u, p.at(7, 5));
    // One pixel left of the image, and on the next line one pixel above it: both lie inside the
    // target rectangle but must stay untouched.
    EXPECT_EQ(0u, p.at(1, 3));
    EXPECT_EQ(0u, p.at(2, 2));
    // Drawn after the canvas was saved, so only the result is checked here, not the pixels.
    EXPECT_TRUE(DrawSkinImageNineGrid(canvas.Handle(), &dest, L"box.png", &margins, 0, TRUE, 2, 16));
}

}  // namespace
