/*
 * Drives the list control through its COM interfaces, in the place of a host that embeds it. SetUp
 * starts Ubex and registers the skin manager before it loads tamrel.dll; a test then calls Embed,
 * which fills m_list, m_widget, m_dialog and m_report, and Advise, Click and the readers depend on
 * those. Events come back through ItemClickSink, which records them for the test to inspect.
 * TearDown disconnects the sink, destroys the widget, drops the interfaces and then checks that
 * the sink's count is back at one before UbexShutdown.
 */
#include "tests/ReportCtrl_download/listctrl/ListCtrlFixture.h"

#include <ocidl.h>

#include "download/FinishTask.h"
#include "host/ContractId.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/support/TestSupport.h"

namespace listctrl_tests {

HRESULT ItemClickSink::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The events interface is a dispinterface, whose calls arrive through IDispatch::Invoke, so
    // one IDispatch pointer answers all three ids.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, DIID__IKyListCtrlEvents)) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT ItemClickSink::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ItemClickSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    // DISPID 1 with a single VT_I4 is accepted; other calls raise malformed, so a test can tell a
    // wrong event from a missing one.
    if (dispid != 1 || !params || params->cArgs != 1 || params->rgvarg[0].vt != VT_I4) {
        ++malformed;
        return DISP_E_MEMBERNOTFOUND;
    }
    counts.push_back(params->rgvarg[0].lVal);
    return S_OK;
}

CComPtr<ITask> MakeTask(long channelId) {
    CComObject<CFinishTask>* task = nullptr;
    CComPtr<ITask> out;
    // CreateInstance leaves the new object without a reference, so the assignment to out takes the
    // first one. On failure the caller gets a null pointer.
    if (FAILED(CComObject<CFinishTask>::CreateInstance(&task))) return out;
    out = static_cast<ITask*>(task);
    out->put_taskType(2);
    out->put_channelId(channelId);
    return out;
}

ULONG RefCount(IUnknown* object) {
    // Release returns the count left after its decrement, so pairing it with AddRef reads the
    // count without changing it.
    object->AddRef();
    return object->Release();
}

void ListCtrlTest::SetUp() {
    ASSERT_NE(nullptr, m_parent.hwnd());
    ASSERT_EQ(S_OK, UbexStartup());
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(DefaultSkin().c_str()));
    ASSERT_EQ(S_OK, UbexLoadComponentLibrary(L"tamrel.dll"));
}

void ListCtrlTest::TearDown() {
    Unadvise();
    if (m_widget) m_widget->Destroy();
    m_widget.Release();
    m_list.Release();
    EXPECT_EQ(1, m_sink.m_refs) << "the component let go of the sink";
    UbexShutdown();
}

std::wstring ListCtrlTest::DefaultSkin() {
    const std::wstring relative = testing_support::ExeDir() + L"\\..\\skins\\default";
    wchar_t full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
    // Zero means failure, and MAX_PATH or more means the buffer was too small; both fall back to
    // the path with its dots unresolved.
    return n > 0 && n < MAX_PATH ? std::wstring(full) : relative;
}

void ListCtrlTest::Embed() {
    ASSERT_EQ(S_OK, CreateHostInstance(HOST_CONTRACT(L"kylistctrl;1"), __uuidof(IKyListCtrl),
                                       reinterpret_cast<void**>(&m_list)));
    ASSERT_EQ(S_OK, m_list->QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&m_widget)));
    m_dialog = m_widget->Create(m_parent.hwnd(), 0);
    ASSERT_NE(nullptr, m_dialog);
    EXPECT_FALSE(IsWindowVisible(m_dialog)) << "the host places and shows it";
    SetWindowPos(m_dialog, nullptr, 0, 0, 360, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    m_report = GetDlgItem(m_dialog, kReportId);
    ASSERT_NE(nullptr, m_report);
}

void ListCtrlTest::AddColumns() {
    CComBSTR name(L"名称"), format(L"格式");
    ASSERT_EQ(S_OK, m_list->InsertHdItem(name, kNameWidth, VARIANT_FALSE));
    ASSERT_EQ(S_OK, m_list->InsertHdItem(format, kFormatWidth, VARIANT_TRUE));
}

void ListCtrlTest::Advise() {
    CComQIPtr<IConnectionPointContainer> container(m_list);
    ASSERT_TRUE(container);
    ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID__IKyListCtrlEvents, &m_point));
    ASSERT_EQ(S_OK, m_point->Advise(static_cast<IDispatch*>(&m_sink), &m_cookie));
}

void ListCtrlTest::Unadvise() {
    // A zero cookie means no connection, so a second call, such as TearDown's after a test's own,
    // does nothing.
    if (m_point && m_cookie) {
        EXPECT_EQ(S_OK, m_point->Unadvise(m_cookie));
    }
    m_cookie = 0;
    m_point.Release();
}

void ListCtrlTest::Click(POINT point) {
    SendMessageW(m_report, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    SendMessageW(m_report, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

POINT ListCtrlTest::ScreenPoint(POINT client) const {
    ClientToScreen(m_report, &client);
    return client;
}

std::vector<long> ListCtrlTest::Handles(bool checkedOnly) {
    std::vector<long> out;
    const VARIANT_BOOL selected = checkedOnly ? VARIANT_TRUE : VARIANT_FALSE;
    long item = 0;
    for (HRESULT hr = m_list->GetFirstItem(selected, &item); hr == S_OK; hr = m_list->GetNextItem(item, selected, &item)) {
        out.push_back(item);
        // Ends an enumeration that would never finish, at 101 handles.
        if (out.size() > 100) break;
    }
    return out;
}

std::vector<long> ListCtrlTest::TaskChannels(bool checked) {
    std::vector<long> out;
    for (long i = 0; i < 100; ++i) {
        CComPtr<ITask> task;
        if (m_list->GetSelectedItem(i, checked ? VARIANT_TRUE : VARIANT_FALSE, &task) != S_OK || !task) break;
        long channel = 0;
        task->get_channelId(&channel);
        out.push_back(channel);
    }
    return out;
}

long ListCtrlTest::CheckedCount() {
    // No real count is -1, so it shows when the call leaves the output alone.
    long count = -1;
    EXPECT_EQ(S_OK, m_list->GetSelectedItemCounts(&count));
    return count;
}

testing_support::Picture ListCtrlTest::Picture() {
    testing_support::Picture picture;
    EXPECT_EQ(S_OK, testing_support::PaintWindowPicture(m_dialog, &picture));
    return picture;
}

}  // namespace listctrl_tests
