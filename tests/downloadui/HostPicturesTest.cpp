// The download window's pictures as an outside host takes them (PrintWindow, WM_PRINT,
// WM_PRINTCLIENT) against what its own paint path shows.
#include "tests/downloadui/DownloadWindowFixture.h"
#include "tests/downloadui/TaskFixtures.h"
#include "tests/support/PrintChecks.h"

namespace {

using namespace downloadui_tests;

class HostPictures : public DownloadWindow {};

TEST_F(HostPictures, TheWindowAnswersHostsWithWhatItShowsInBothLists) {
    ASSERT_TRUE(Open());
    {
        SCOPED_TRACE("empty");
        testing_support::ExpectPrintsAsPainted(m_window);
    }
    for (long id = 1; id <= 3; ++id) AddTaskInStep(id, 7);
    kyvod_test::PumpPending();
    {
        SCOPED_TRACE("downloading rows");
        testing_support::ExpectPrintsAsPainted(m_window);
    }
    for (long id = 11; id <= 12; ++id) {
        TaskValues v;
        v.channelId = id;
        v.name = L"Finished programme";
        EXPECT_EQ(S_OK, m_finished->AddTask(MakeFinished(v)));
    }
    SendMessageW(m_window, WM_COMMAND, kIdShowFinished, 0);
    kyvod_test::PumpPending();
    SCOPED_TRACE("finished rows");
    testing_support::ExpectPrintsAsPainted(m_window);
}

}  // namespace
