#pragma once
// A downloader DLL of the test's own: this test program exports DllGetClassObject, so an
// adapter made from its module gets a downloader that does what the test says and keeps the
// callback it was given, as a downloader that goes on reporting by itself would.
#include <windows.h>
#include <functional>

#include "host/IKyVodDownloader.h"
#include "platform/ComPtr.h"

namespace kyvod_test {

struct FakeDownloader {
    CComPtr<IKyDownloadCallBack> callback;  // given to the last Start
    HRESULT pauseResult = S_OK;             // what Pause answers; it ends nothing either way
    std::function<void()> onStop;           // runs inside Stop
    int starts = 0, pauses = 0, stops = 0;
};

// This program as the downloader module.
HMODULE FakeDownloaderModule();
// The state of the downloader the fake class object made last; reset by each creation.
FakeDownloader& LastFakeDownloader();
// Fake downloaders alive.
LONG LiveFakeDownloaders();

}  // namespace kyvod_test
