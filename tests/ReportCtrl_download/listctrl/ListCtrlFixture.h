#pragma once
// The list control component as the host meets it: loaded from tamrel.dll, created by its
// contract id, embedded in a parent window with two columns, its event sink connected; the
// skin manager serves the build's default skin. Tasks are the library's own finished-task
// objects, made in this process.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IWidget.h"
#include "platform/ComPtr.h"
#include "tamrel.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/WindowPicture.h"

namespace listctrl_tests {

constexpr UINT kReportId = 4024;
constexpr int kHeaderHeight = 21;
constexpr int kRowHeight = 21;
constexpr int kNameWidth = 240;
constexpr int kFormatWidth = 80;

// Receives _IKyListCtrlEvents: the count each OnItemClick carried, in order.
class ItemClickSink : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    std::vector<long> counts;  // OnItemClick arguments
    int malformed = 0;         // calls that were not OnItemClick with one VT_I4
    LONG m_refs = 1;           // the test's own; the connection adds one
};

// A finished task of the library with the channel id, one reference for the caller.
CComPtr<ITask> MakeTask(long channelId);
// The task's reference count as it stands.
ULONG RefCount(IUnknown* object);

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The default skin folder of the build, as a full path.
    static std::wstring DefaultSkin();
    // A new list by its contract id, its dialog a child of the parent, 360 x 200.
    void Embed();
    // The two columns the host's windows use.
    void AddColumns();
    void Advise();
    void Unadvise();

    // A row's client point in the report control, at x.
    static POINT RowPoint(int row, int x) { return POINT{x, kHeaderHeight + row * kRowHeight + kRowHeight / 2}; }
    static POINT CheckBoxPoint(int row) { return RowPoint(row, kRowHeight / 2); }
    static POINT TextPoint(int row) { return RowPoint(row, 60); }
    void Click(POINT point);
    // Screen position of a client point of the report control.
    POINT ScreenPoint(POINT client) const;
    // Item handles from GetFirstItem and GetNextItem, checked rows only when asked.
    std::vector<long> Handles(bool checkedOnly);
    // Channel ids of the tasks GetSelectedItem hands out for checked (or unchecked) rows.
    std::vector<long> TaskChannels(bool checked);
    long CheckedCount();
    testing_support::Picture Picture();

    testing_support::TestParentWindow m_parent{420, 320};
    CComPtr<IKyListCtrl> m_list;
    CComPtr<IWidget> m_widget;
    HWND m_dialog = nullptr;  // the component's, destroyed through m_widget
    HWND m_report = nullptr;  // the report control inside it
    ItemClickSink m_sink;
    CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

}  // namespace listctrl_tests
