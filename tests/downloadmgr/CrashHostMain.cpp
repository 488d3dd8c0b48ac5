// downloadmgr-host.exe DATA PORT MARKER: a host that queues three programmes from the
// loopback server, lets them run, creates MARKER once every one has received data and its
// row was written since, and goes on downloading until it is killed.
#include <windows.h>
#include <vector>

#include "demo/DemoHost.h"
#include "platform/UniqueHandle.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    demo::DemoHost host;
    if (!host.Start(argv[1], 3, 160 * 1024)) return 3;
    const std::vector<demo::Programme> programmes = {
        {901, L"First", L"medium.bin", 786439}, {902, L"Second", L"medium.bin", 786439},
        {903, L"Third", L"small.bin", 65659}};
    if (!host.Queue(programmes, argv[2])) return 4;
    DWORD allReceiving = 0;  // tick when every unfinished task had data, 0 not yet
    for (;;) {
        demo::DemoHost::Pump(50);
        bool receiving = true;
        for (const demo::TaskView& t : host.Tasks()) receiving &= t.finished || t.current > 0;
        if (!receiving) continue;
        if (!allReceiving) allReceiving = GetTickCount();
        // Rows are written at least once a second while data arrives.
        if (GetTickCount() - allReceiving > 1500) {
            platform::UniqueFile marker(CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        }
    }
}
