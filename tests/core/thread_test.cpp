/*
 * Checks a thread wrapper through its life: the stack it runs on, ownership passing between
 * objects by move, and a start that fails. The thread functions capture the test's locals by
 * reference, so a started thread has to be joined before those locals go; results are read after
 * the join.
 */
#include "core/thread.h"

#include "core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace {

TEST(Thread, RunsItsFunctionOnTheChosenStack) {
    std::atomic<std::size_t> stack{0};
    core::Thread thread(
        [&] {
            // Asks the running thread for its actual attributes, so the size compared is the one
            // in effect and not merely the one requested.
            pthread_attr_t attributes;
            if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
                std::size_t size = 0;
                pthread_attr_getstacksize(&attributes, &size);
                stack = size;
                pthread_attr_destroy(&attributes);
            }
        },
        core::CoreUse::Jobs, core::kThreadStackBytes);
    EXPECT_TRUE(thread.joinable());
    thread.join();
    EXPECT_FALSE(thread.joinable());
    thread.join();  // a second join does nothing
    EXPECT_EQ(stack.load(), core::kThreadStackBytes);
}

TEST(Thread, MovedThreadKeepsRunningUntilTheNewOwnerJoins) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> finished{false};
    core::Thread target;
    EXPECT_FALSE(target.joinable());
    {
        core::Thread first(
            [&] {
                std::unique_lock lock(m);
                // The predicate makes the order harmless: if release is set before the thread gets
                // here, it doesn't wait at all.
                cv.wait(lock, [&] { return release; });
                finished = true;
            },
            core::CoreUse::Sound, core::kThreadStackBytes);
        core::Thread second(std::move(first));
        EXPECT_FALSE(first.joinable());
        target = std::move(second);
    }  // destroying the moved-from objects neither joins nor stops the thread
    EXPECT_TRUE(target.joinable());
    // Not a matter of timing: the thread can't pass its wait until release is set below.
    EXPECT_FALSE(finished.load());
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    target = core::Thread();  // joins the running thread first
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(target.joinable());
}

TEST(Thread, ThreadThatCannotStartLogsOnceAndHoldsNoThread) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "tarnvale.log";
    // Set before any start is tried, since the last check compares the whole log.
    ASSERT_TRUE(core::setLogFile(file.string()));
    // A stack below the system minimum, and one no machine can map.
    for (unsigned long long stack : {1ULL, 1ULL << 62}) {
        bool ran = false;
        core::Thread thread([&] { ran = true; }, core::CoreUse::Jobs, stack);
        EXPECT_FALSE(thread.joinable()) << stack;
        thread.join();
        EXPECT_FALSE(ran);
    }
    // One line for each of the two stack sizes; joining the empty thread adds none.
    EXPECT_EQ(testing_support::readFileText(file),
              "error: could not start a thread\nerror: could not start a thread\n");
}

}  // namespace
