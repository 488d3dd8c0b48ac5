// The list control component embedded in a host window: two columns, eight programmes, three
// of them ticked by clicks on their check boxes, and the mouse resting on a fourth box.
#include "demo/ListCtrlDemo.h"

#include "host/ContractId.h"
#include "host/IWidget.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "standins/host/SkinManagerStandin.h"
#include "tamrel.h"
#include "testsupport/MessageRecorder.h"
#include "demo/DemoPictures.h"

namespace {

const wchar_t* const kProgrammes[] = {L"山海情 第1集", L"山海情 第2集", L"山海情 第3集", L"山海情 第4集",
                                      L"山海情 第5集", L"山海情 第6集", L"山海情 第7集", L"山海情 第8集"};
// Zero-based rows. The check of the ticked count below compares with a literal 3, so it must
// change along with this list.
const int kTicked[] = {0, 2, 3};
// Not among the ticked rows, so the picture shows a hovered box that is still empty.
constexpr int kHotRow = 5;
constexpr UINT kReportId = 4024;
constexpr int kHeaderHeight = 21;  // what the component gives its header and rows
constexpr int kRowHeight = 21;

// The middle of a square as wide as the row is high, at the row's left edge, in the report's
// client coordinates. Row 5 gives x = 10 and y = 21 + 105 + 10 = 136.
POINT CheckBox(int row) { return POINT{kRowHeight / 2, kHeaderHeight + row * kRowHeight + kRowHeight / 2}; }

}  // namespace

HRESULT DrawListControlPicture(const wchar_t* skinFolder, const wchar_t* path) {
    HRESULT hr = host_standins::RegisterSkinManager(skinFolder);
    if (FAILED(hr)) return hr;
    // Declared before the component's pointers, so it is destroyed after they are released.
    testing_support::TestParentWindow parent(340, 240);
    CComPtr<IKyListCtrl> list;
    hr = CreateHostInstance(HOST_CONTRACT(L"kylistctrl;1"), __uuidof(IKyListCtrl), reinterpret_cast<void**>(&list));
    if (FAILED(hr)) return hr;
    CComQIPtr<IWidget> widget(list);
    HWND dialog = widget ? widget->Create(parent.hwnd(), 0) : nullptr;
    if (!dialog) return E_FAIL;
    SetWindowPos(dialog, nullptr, 0, 0, 340, 240, SWP_NOZORDER | SWP_SHOWWINDOW);
    CComBSTR name(L"名称"), format(L"格式");
    // From here a failure is carried in hr instead of returned, so that later steps are skipped
    // but the widget is still destroyed at the end.
    hr = list->InsertHdItem(name, 250, VARIANT_FALSE);
    if (SUCCEEDED(hr)) hr = list->InsertHdItem(format, 70, VARIANT_FALSE);
    if (SUCCEEDED(hr)) hr = list->EnableCheckBox(VARIANT_TRUE, VARIANT_FALSE);
    for (const wchar_t* programme : kProgrammes) {
        CComBSTR text(programme);
        if (SUCCEEDED(hr)) hr = list->InsertItem2(text);
    }
    HWND report = GetDlgItem(dialog, kReportId);
    if (!report) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        for (int row : kTicked) {
            const POINT box = CheckBox(row);
            // SendMessageW returns once the click is handled, so the count read after the loop
            // already includes it.
            SendMessageW(report, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
            SendMessageW(report, WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
        }
        long checked = 0;
        if (FAILED(list->GetSelectedItemCounts(&checked)) || checked != 3) hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) {
        POINT hot = CheckBox(kHotRow);
        SendMessageW(report, WM_MOUSEMOVE, 0, MAKELPARAM(hot.x, hot.y));
        // Converts hot in place, so the client-coordinate message has to be sent first. The real
        // cursor then goes to the same point, in agreement with that message.
        ClientToScreen(report, &hot);
        SetCursorPos(hot.x, hot.y);
        hr = demo::SaveScreenPictureOf({dialog}, path);
    }
    widget->Destroy();
    return hr;
}
