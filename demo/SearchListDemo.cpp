// The search list embedded in a host window: the channel manager stand-in answers the
// search from its catalogue, the list shows the first ten results, and the mouse rests on
// one of them, as a user moving down the list would leave it.
#include "demo/SearchListDemo.h"

#include <commctrl.h>
#include <string>

#include "demo/DemoHost.h"
#include "demo/DemoPictures.h"
#include "host/ContractId.h"
#include "host/IWidget.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "standins/host/ChannelCatalogue.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/StatisticsStandin.h"
#include "tamrel.h"
#include "testsupport/MessageRecorder.h"

namespace {

struct Programme {
    const wchar_t* name;
    long programType;  // with vt 21, types 1 to 3 can be dragged to the player
};
const Programme kProgrammes[] = {
    {L"山海情 第1集", 1},   {L"山海情 第2集", 1},     {L"山海情 第3集", 1},  {L"山海情（纪录片）", 0},
    {L"山海经之再见怪兽", 2}, {L"山海情 幕后花絮", 0}, {L"山海情 第4集", 1},  {L"山海情 第5集", 1},
    {L"山海情 第6集", 1},   {L"山海情 原声音乐会", 0}, {L"山海情 第7集", 1},  {L"山海情 第8集", 1},
};
constexpr long kFirstChannelId = 9001;
constexpr int kHotRow = 4;

}  // namespace

HRESULT DrawSearchListPicture(const wchar_t* path) {
    CComPtr<host_standins::CMainWindowStandin> mainWindow = host_standins::InstallMainWindow();
    CComPtr<host_standins::CStatisticsStandin> statistics = host_standins::InstallStatistics();
    HRESULT hr = host_standins::RegisterChannelManagerFactory();
    if (FAILED(hr)) return hr;
    if (!mainWindow || !statistics) return E_FAIL;
    host_standins::CatalogueClear();
    long id = kFirstChannelId;
    for (const Programme& p : kProgrammes) {
        host_standins::CatalogueChannel channel;
        channel.channelId = id++;
        channel.name = p.name;
        channel.programType = p.programType;
        channel.downloadFlagB = p.programType ? 21 : 0;
        host_standins::CatalogueAdd(channel);
    }

    testing_support::TestParentWindow parent(300, 360);
    CComPtr<IQelSearchList> list;
    hr = CreateHostInstance(HOST_CONTRACT(L"qelSearchList;1"), __uuidof(IQelSearchList),
                            reinterpret_cast<void**>(&list));
    if (FAILED(hr)) return hr;
    CComQIPtr<IWidget> widget(list);
    HWND window = widget ? widget->Create(parent.hwnd(), 0) : nullptr;
    if (!window) return E_FAIL;
    CComBSTR keyword(L"山海");
    hr = list->SearchKeySL(keyword);
    long count = 0;
    for (int i = 0; SUCCEEDED(hr) && count < 10 && i < 100; ++i) {
        demo::DemoHost::Pump(20);
        list->get_count(&count);
    }
    if (count != 10) hr = E_FAIL;
    // The mouse over a row, half way down a row of 27 pixels under the 1-pixel frame.
    POINT hot = {60, 1 + kHotRow * 27 + 13};
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(hot.x, hot.y));
    ClientToScreen(window, &hot);
    SetCursorPos(hot.x, hot.y);
    if (SUCCEEDED(hr)) hr = demo::SaveScreenPictureOf({window}, path);
    widget->Destroy();
    host_standins::CatalogueClear();
    return hr;
}
