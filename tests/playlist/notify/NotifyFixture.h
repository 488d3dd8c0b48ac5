#pragma once
// The playlist window answering its row control: records sent to it as the control sends
// them, real mouse and key messages sent to the control, and the thread's modifier keys held
// while they go.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/SkinManagerStandin.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"

namespace playlist_tests {

// Shift and Ctrl as GetKeyState reports them on this thread, held for the object's life.
class HeldKeys {
public:
    explicit HeldKeys(UINT mouseKeys) {
        GetKeyboardState(m_saved);
        BYTE state[256];
        memcpy(state, m_saved, sizeof(state));
        if (mouseKeys & MK_SHIFT) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
        if (mouseKeys & MK_CONTROL) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(m_saved); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE m_saved[256];
};

class NotifyFixture : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        m_now = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        m_wnd->GroupClock().SetNow(m_now);
        // Clicks are answered on button down, as the panel's control is set up.
        Model().SetProperty(43, 1);
    }

    CComPtr<host_standins::CChannelNodeStandin> Record(long id, const wchar_t* name, bool programme = false) {
        host_standins::ChannelNodeValues values;
        values.id = id;
        values.name = name;
        values.isCollection = programme;
        values.time = static_cast<LONGLONG>(m_now);
        return host_standins::NewChannelNode(values);
    }

    // A record the host sends to its parent, as the control sends it.
    LRESULT Send(NMHDR& header, UINT code) {
        header.hwndFrom = Ctrl().m_hWnd;
        header.idFrom = kPlayListReportId;
        header.code = code;
        return SendMessage(m_wnd->m_hWnd, WM_NOTIFY, kPlayListReportId, reinterpret_cast<LPARAM>(&header));
    }
    NMREPORT RowRecord(HRPTITEM row, int part = 1, UINT keys = 0) {
        NMREPORT record{};
        record.row = Model().GetItemIndex(row);
        record.item = row;
        record.part = part;
        record.keyFlags = keys;
        record.lParam = record.row >= 0 ? Model().GetItemData(record.row) : 0;
        return record;
    }
    LRESULT Click(HRPTITEM row, int part, UINT keys = 0) {
        NMREPORT record = RowRecord(row, part, keys);
        return Send(record.hdr, RPTN_CLICK);
    }
    LRESULT DoubleClick(HRPTITEM row, int part = 62) {
        NMREPORT record = RowRecord(row, part);
        return Send(record.hdr, RPTN_DBLCLICK);
    }

    // The middle of a shown row, client coordinates of the control.
    POINT RowPoint(HRPTITEM row) {
        RECT rect{};
        EXPECT_TRUE(Model().GetItemRect(Model().GetItemIndex(row), -1, &rect, 0));
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // A press and release of the left button on the row, with the modifiers held.
    void Press(HRPTITEM row, UINT keys = 0) {
        const POINT at = RowPoint(row);
        HeldKeys held(keys);
        SendMessage(Ctrl().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
        SendMessage(Ctrl().m_hWnd, WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
    }
    bool Expanded(HRPTITEM row) { return Model().IsItemExpanded(Model().GetItemIndex(row)) != FALSE; }
    bool Selected(HRPTITEM row) { return (State(row) & RPTIS_SELECTED) != 0; }
    bool Whole(HRPTITEM row) { return (Model().GetItemFlags(row) & 2) != 0; }
    std::wstring Stats() {
        std::wstring text;
        for (const std::wstring& key : m_statistics->keys()) text += (text.empty() ? L"" : L",") + key;
        return text;
    }
    bool InHistory(long id) {
        CComPtr<IDispatch> found;
        return m_manager->History()->FindNode(NODE_CHANNEL, id, &found) == S_OK && found;
    }
    bool PumpHost() {
        return testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; });
    }

    ULONGLONG m_now = 0;
};

// The same over a skin folder of the test's own, for the style's pictures.
class SkinnedNotifyFixture : public NotifyFixture {
protected:
    void SetUp() override {
        NotifyFixture::SetUp();
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.path().c_str()));
    }
    void WritePicture(const wchar_t* name, int width, int height, DWORD argb) {
        ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(name), graphics_tests::SolidPixels(width, height, argb),
                                                   L"image/png"));
    }
    testing_support::TempDir m_skin;
};

}  // namespace playlist_tests
