/*
 * Checks that work handed to helper threads finishes, that its exceptions reach the caller, and
 * that refused thread starts lose no work. Bodies count their runs in atomics captured by
 * reference, read once the join or the whole loop is over. Thread refusal is simulated by a guard
 * object that lives for one scope or one loop pass.
 */
#include "fileio/FileLookups.h"
#include "fileio/HelperThread.h"

#include "RefusedThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(HelperThread, RunsItsBodyAndHandsItsExceptionToTheJoiner)
{
    std::atomic<int> ran{0};
    fileio::HelperThread plain = fileio::HelperThread::start([&] { ++ran; });
    ASSERT_TRUE(plain.started());
    plain.join();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(plain.started());

    fileio::HelperThread failing = fileio::HelperThread::start([] { throw std::runtime_error("lost"); });
    EXPECT_THROW(failing.join(), std::runtime_error);
    // The first join handed the exception over, so a second one finds nothing left to throw.
    EXPECT_NO_THROW(failing.join());

    // Dropped unjoined: it is joined, its exception goes with it.
    { fileio::HelperThread dropped = fileio::HelperThread::start([] { throw std::runtime_error("dropped"); }); }
}

TEST(HelperThread, ARefusedStartRunsNothing)
{
    // With 2, the first start is granted and the second and later ones are refused.
    const RefusedThreads refused(2);
    std::atomic<int> ran{0};
    fileio::HelperThread first = fileio::HelperThread::start([&] { ++ran; });
    fileio::HelperThread second = fileio::HelperThread::start([&] { ++ran; });
    fileio::HelperThread third = fileio::HelperThread::start([&] { ++ran; });
    EXPECT_TRUE(first.started());
    EXPECT_FALSE(second.started());
    EXPECT_FALSE(third.started());
    // Joining a handle whose start was refused must be harmless, so callers need not check
    // started() first.
    EXPECT_NO_THROW(second.join());
    first.join();
    EXPECT_EQ(ran, 1);
}

// However many threads the system grants, from none on, every index is
// looked at once, the calling thread among those that look.
TEST(ForEachFileIndex, EveryIndexOnceWhateverThreadsTheSystemGrants)
{
    constexpr qsizetype kCount = 5000;
    for (int refuseFrom : {0, 1, 2, 3}) {
        const RefusedThreads refused(refuseFrom);
        std::vector<std::atomic<int>> seen(kCount);
        std::mutex lock;
        std::set<std::thread::id> lookers;
        fileio::forEachFileIndex(kCount, [&](qsizetype i) {
            ++seen[size_t(i)];
            // Samples indexes 0, 64, ... 4992, so the mutex is taken 79 times, not 5000.
            if (i % 64 == 0) {
                const std::lock_guard<std::mutex> hold(lock);
                lookers.insert(std::this_thread::get_id());
            }
        });
        // A skipped index and a repeated one both lower this count, so neither can hide the other.
        qsizetype once = 0;
        for (const std::atomic<int>& n : seen)
            once += n == 1 ? 1 : 0;
        EXPECT_EQ(once, kCount) << refuseFrom;
        if (refuseFrom == 1) {
            EXPECT_EQ(lookers, std::set<std::thread::id>{std::this_thread::get_id()});
        } else if (refuseFrom == 2) {
            // An upper bound only: a helper may get no sampled index.
            EXPECT_LE(lookers.size(), 2u);
        }
    }
}

TEST(ForEachFileIndex, AnExceptionFromALookReachesTheCaller)
{
    // One failure comes early, one late in the range.
    for (qsizetype failing : {qsizetype(3), qsizetype(4000)}) {
        std::atomic<qsizetype> looked{0};
        EXPECT_THROW(fileio::forEachFileIndex(5000,
                                      [&](qsizetype i) {
                                          ++looked;
                                          if (i == failing)
                                              throw std::runtime_error("look failed");
                                      }),
                     std::runtime_error)
            << failing;
        EXPECT_LE(looked, 5000);
    }
}

} // namespace
