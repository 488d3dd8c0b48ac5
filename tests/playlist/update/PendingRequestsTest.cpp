// The playlist's list requests in flight: one per list, lapsing when the host never answers.
#include <gtest/gtest.h>

#include <windows.h>

#include "playlist/PlayListPendingRequests.h"

namespace {

// Leaves local and cloud at the struct's defaults, which is what sets such a request apart from a
// folder with the same id.
PendingListRequest Episodes(long id, long subList) {
    PendingListRequest r;
    r.id = id;
    r.subList = subList;
    return r;
}
// Differs from an episode request in two parts of the key, the local flag and the sub-list -1, so
// programme 7 and folder 7 can be in flight together.
PendingListRequest Folder(long id) {
    PendingListRequest r;
    r.id = id;
    r.subList = -1;
    r.local = true;
    return r;
}
PendingListRequest Cloud(long id) {
    PendingListRequest r;
    r.id = id;
    r.cloud = true;
    return r;
}

TEST(PendingListRequests, EachListIsPendingOnItsOwn) {
    CPendingListRequests pending(1000);
    // Sent at 100 with a timeout of 1000, the request runs until 1100; the questions at 200 and
    // 400 below therefore depend on the key and not on the age.
    ASSERT_TRUE(pending.Add(Episodes(7, 1), 100));
    struct Case {
        const char* what;
        PendingListRequest request;
        bool pending;
    };
    const Case cases[] = {
        {"the same list", Episodes(7, 1), true},
        {"the same programme, another sub-list", Episodes(7, 2), false},
        {"another programme", Episodes(8, 1), false},
        {"a local folder of that id", Folder(7), false},
        {"a cloud folder of that id", Cloud(7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pending, pending.IsPending(c.request, 200));
    }
    // The second sub-list goes out beside the first, and each answer forgets its own.
    ASSERT_TRUE(pending.Add(Episodes(7, 2), 300));
    EXPECT_TRUE(pending.Remove(Episodes(7, 2)));
    EXPECT_TRUE(pending.IsPending(Episodes(7, 1), 400));
    EXPECT_FALSE(pending.IsPending(Episodes(7, 2), 400));
    EXPECT_FALSE(pending.Remove(Episodes(7, 2)));  // an answer that comes twice
}

TEST(PendingListRequests, AnAnswerWithoutItsSubListForgetsTheOldestOfTheProgramme) {
    CPendingListRequests pending(1000);
    pending.Add(Episodes(7, 1), 0);
    pending.Add(Episodes(7, 2), 10);
    pending.Add(Folder(7), 20);
    // Both flags are false, so Folder(7) is no candidate. Of the two sub-lists the one added at 0
    // goes and the one added at 10 stays.
    EXPECT_TRUE(pending.RemoveAnySubList(7, false, false));
    EXPECT_FALSE(pending.IsPending(Episodes(7, 1), 30));
    EXPECT_TRUE(pending.IsPending(Episodes(7, 2), 30));
    EXPECT_TRUE(pending.IsPending(Folder(7), 30));
    // The folder is found once its flag is given; id 9 was not added, so the next call has nothing
    // to forget and returns false.
    EXPECT_TRUE(pending.RemoveAnySubList(7, true, false));
    EXPECT_FALSE(pending.RemoveAnySubList(9, false, false));
}

TEST(PendingListRequests, ARequestLapsesAfterItsTimeAcrossTheTickWrap) {
    const DWORD start = 0xFFFFFF00u;  // 256 ms before GetTickCount wraps
    CPendingListRequests pending(1000);
    pending.Add(Episodes(1, 0), start);
    pending.Add(Folder(2), start + 600);
    // The nearest lapse counts: the first request has used 600 of its 1000 ms and leaves 400,
    // while the folder added just now still has its full time.
    EXPECT_EQ(400u, pending.TimeToNextExpiry(start + 600));
    EXPECT_EQ(1u, pending.TimeToNextExpiry(start + 999));
    EXPECT_TRUE(pending.IsPending(Episodes(1, 0), start + 999));
    EXPECT_TRUE(pending.TakeExpired(start + 999).empty());

    // Past the wrap: the first has lapsed, the second not yet.
    EXPECT_FALSE(pending.IsPending(Episodes(1, 0), start + 1000));
    // start + 1000 wraps round to 744, yet the unsigned difference to start is still 1000. A
    // request lapses when its age reaches the timeout, so 999 is pending and 1000 is not.
    std::vector<PendingListRequest> lapsed = pending.TakeExpired(start + 1000);
    ASSERT_EQ(1u, lapsed.size());
    EXPECT_EQ(1, lapsed[0].id);
    // The folder was added at start + 600 and lapses at start + 1600, which is 600 ms away.
    EXPECT_EQ(600u, pending.TimeToNextExpiry(start + 1000));
    EXPECT_TRUE(pending.IsPending(Folder(2), start + 1000));

    lapsed = pending.TakeExpired(start + 5000);
    ASSERT_EQ(1u, lapsed.size());
    EXPECT_TRUE(lapsed[0].local);
    EXPECT_TRUE(pending.Empty());
    // With nothing in flight the result is INFINITE, the Win32 value for a wait without a timeout.
    EXPECT_EQ(INFINITE, pending.TimeToNextExpiry(start + 5000));
}

TEST(PendingListRequests, AskingAgainAfterTheLapseStartsTheClockAgain) {
    CPendingListRequests pending(1000);
    pending.Add(Episodes(4, 3), 0);
    // Nobody has called TakeExpired, so the old entry was not collected; IsPending has to judge by
    // age alone.
    ASSERT_FALSE(pending.IsPending(Episodes(4, 3), 1500));
    // The new entry runs from 1500 to 2500. Had the clock of the first one been kept, the check at
    // 2000 would find it lapsed.
    ASSERT_TRUE(pending.Add(Episodes(4, 3), 1500));
    EXPECT_TRUE(pending.IsPending(Episodes(4, 3), 2000));
    EXPECT_TRUE(pending.TakeExpired(2000).empty());  // the lapsed entry went with the new one
    pending.Remove(Episodes(4, 3));
    EXPECT_TRUE(pending.Empty());
}

}  // namespace
