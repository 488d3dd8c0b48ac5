#pragma once
// A host process for the download demo and the crash test: starts the object-manager
// stand-in with the host services a download needs, loads tamrel.dll as the client does,
// and drives downloads through IDownloadMgr while showing their progress.
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "tamrel.h"

namespace demo {

struct Programme {
    long channelId;
    std::wstring name;     // also the file name, with ".MP4" added by the dialog
    std::wstring source;   // file name on the loopback server
    LONGLONG size;         // bytes
};

struct TaskView {
    long channelId = 0;
    std::wstring name;
    long step = 0;
    LONGLONG current = 0, total = 0;
    long speed = 0;        // bytes per second
    bool finished = false;
};

class DemoHost {
public:
    // dataFolder: where the task store and the downloads go. False when the host cannot start.
    bool Start(const std::wstring& dataFolder, DWORD upLimit, LONGLONG bytesPerSecond);
    void Stop();
    IDownloadMgr* Manager() const { return m_mgr; }

    // Makes the player side know the programmes (as served by the loopback server), each
    // address followed by query (a download key, say).
    static void Publish(const std::vector<Programme>& programmes, const std::wstring& loopbackPort,
                        const std::wstring& query = std::wstring());
    // Queues programmes through downloadChannel; the new-download dialog confirms each.
    bool Queue(const std::vector<Programme>& programmes, const std::wstring& loopbackPort,
               const std::wstring& query = std::wstring());
    // Begins every downloading task that is not running or waiting.
    void BeginAll();
    // The tasks of both folders, downloading first.
    std::vector<TaskView> Tasks() const;
    // Pumps messages for ms milliseconds.
    static void Pump(DWORD ms);
    // Pumps messages until done answers true (true) or timeoutMs pass (false).
    static bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

private:
    CComPtr<IDownloadMgr> m_mgr;
    std::wstring m_data;
};

// Draws one progress line per task: name, step, bar, size and speed.
class ProgressView {
public:
    explicit ProgressView(bool ansi) : m_ansi(ansi) {}
    void Draw(const std::vector<TaskView>& tasks);
    void Done() { m_lines = 0; }

private:
    bool m_ansi;       // redraw in place with cursor movement
    int m_lines = 0;   // lines drawn last time (ANSI mode)
    DWORD m_lastPrint = 0;
};

const wchar_t* StepName(long step, bool finished);

// A left click at a client point, as the mouse gives it: a move, a press and a release.
void ClickAt(HWND window, int x, int y);

// A path as the user of ./dev demo names it: relative to the folder the demo was started from
// (TAMREL_DEMO_SHOWN_FROM, which run-demo.sh sets) when it lies below it, else as a Unix path
// for the paths of Wine's drive Z:, else unchanged.
std::wstring ShownPath(const std::wstring& path);

}  // namespace demo
