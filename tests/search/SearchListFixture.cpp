#include "tests/search/SearchListFixture.h"

#include <commctrl.h>
#include <ostream>

#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "host/ContractId.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/support/TestSupport.h"

using namespace host_standins;

namespace searchlist_tests {

std::ostream& operator<<(std::ostream& os, const EditText& e) {
    std::string text;
    // Characters outside ASCII become question marks in the narrow stream, so a one-character
    // Chinese key prints as {?, keyword}.
    for (wchar_t c : e.text) text += c < 0x80 ? static_cast<char>(c) : '?';
    return os << "{" << text << ", " << (e.chosen ? "chosen" : "keyword") << "}";
}

void SearchListFixture::SetUp() {
    ASSERT_NE(nullptr, m_parent.hwnd());
    ASSERT_EQ(S_OK, UbexStartup());
    m_window = InstallMainWindow();
    m_statistics = InstallStatistics();
    ASSERT_TRUE(m_window && m_statistics);
    ASSERT_EQ(S_OK, RegisterChannelManagerFactory());
    m_manager = InstalledChannelManager();
    ASSERT_NE(nullptr, m_manager);
    CatalogueClear();
    ASSERT_EQ(S_OK, UbexLoadComponentLibrary(L"tamrel.dll"));
}

void SearchListFixture::TearDown() {
    // The widget is null if the test did not embed a list or has already released it.
    if (m_widget) m_widget->Destroy();
    m_widget.Release();
    m_list.Release();
    CatalogueClear();
    m_window.Release();
    m_statistics.Release();
    UbexShutdown();
}

void SearchListFixture::Embed() {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(S_OK, CreateHostInstance(HOST_CONTRACT(L"qelSearchList;1"), __uuidof(IQelSearchList),
                                       reinterpret_cast<void**>(&m_list)));
    ASSERT_EQ(S_OK, m_list->QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&m_widget)));
    m_hwnd = m_widget->Create(m_parent.hwnd(), 0);
    ASSERT_NE(nullptr, m_hwnd);
}

void SearchListFixture::AddChannel(long id, const std::wstring& name, long programType, long vt) {
    CatalogueChannel c;
    c.channelId = id;
    c.name = name;
    c.programType = programType;
    c.downloadFlagB = vt;
    CatalogueAdd(c);
}

void SearchListFixture::AddChannels(const std::wstring& prefix, int count, long firstId) {
    for (int i = 0; i < count; ++i) {
        wchar_t number[8];
        // Numbers start at 01 while ids start at firstId: a count of 2 from id 100 gives 01 with
        // id 100 and 02 with id 101.
        swprintf(number, 8, L"%02d", i + 1);
        AddChannel(firstId + i, prefix + number);
    }
}

void SearchListFixture::SearchAndWait(const wchar_t* keyword, long rows) {
    CComBSTR key(keyword);
    ASSERT_EQ(S_OK, m_list->SearchKeySL(key));
    // Waits for all pending answers, including the one for the hot keys requested at creation.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->pendingAnswers() == 0; }));
    ASSERT_EQ(rows, Count());
}

long SearchListFixture::Count() {
    // Starts at -2, since -1 is a real index value in the getter below and would hide an output
    // that was not written.
    long count = -2;
    EXPECT_EQ(S_OK, m_list->get_count(&count));
    return count;
}

long SearchListFixture::Index() {
    long index = -2;
    EXPECT_EQ(S_OK, m_list->get_index(&index));
    return index;
}

std::wstring SearchListFixture::Name() {
    CComBSTR name;
    EXPECT_EQ(S_OK, m_list->get_name(&name));
    // A null BSTR counts as an empty string.
    return name ? std::wstring(name, name.Length()) : std::wstring();
}

std::vector<EditText> SearchListFixture::EditTexts() const {
    std::vector<EditText> out;
    for (const MainWindowCall* call : m_window->CallsOf(L"setSearchEditInputChange")) {
        EXPECT_EQ(2u, call->args.size());
        // EXPECT does not stop the loop, so a call with the wrong argument count is skipped before
        // its second argument is read.
        if (call->args.size() != 2) continue;
        EXPECT_EQ(VT_BOOL, call->args[1].vt);
        out.push_back(EditText{call->ArgText(0), call->args[1].boolVal == VARIANT_TRUE});
    }
    return out;
}

std::vector<bool> SearchListFixture::DetailFlags() const {
    std::vector<bool> out;
    for (const MainWindowCall* call : m_window->CallsOf(L"showSearchDetail")) {
        EXPECT_EQ(VT_BOOL, call->args.at(0).vt);
        out.push_back(call->args.at(0).boolVal == VARIANT_TRUE);
    }
    return out;
}

std::vector<int> SearchListFixture::ShowCalls() const {
    std::vector<int> out;
    for (const MainWindowCall* call : m_window->CallsOf(L"ShowSearchWindow")) {
        // Unlike the flags above, this argument travels as a 16-bit integer, so it is kept as a
        // number.
        EXPECT_EQ(VT_I2, call->args.at(0).vt);
        out.push_back(call->args.at(0).iVal);
    }
    return out;
}

}  // namespace searchlist_tests
