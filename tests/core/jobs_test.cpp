/*
 * Checks how the job pool runs, waits for and reports work, and how shareWork spreads items over
 * the caller and the pool. Several tests hold the single worker at a closed gate, which makes the
 * queue behind it predictable without sleeping, then open the gate and wait on a ticket. Plain
 * variables that jobs write are read only after such a wait, or after a start that ran the job
 * itself. Errors are followed along two paths: out of the ticket's wait and into the log file.
 */
#include "core/jobs.h"

#include "core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A gate a job waits at until the test opens it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void pass() {
        std::unique_lock lock(m);
        // The predicate covers a release that came before the wait, and spurious wake-ups; once
        // open, the gate stays open.
        cv.wait(lock, [&] { return open; });
    }
    void release() {
        {
            // Setting the flag under the mutex keeps a waiter from missing the notification
            // between its check and its sleep.
            std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

TEST(Jobs, PoolWithoutWorkersRunsJobsInsideStart) {
    core::Jobs pool(0);
    bool ran = false;
    core::Jobs::Ticket ticket = pool.start([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ticket.done());
    ticket.wait();
    EXPECT_TRUE(ticket.done());
    // With no worker the exception leaves `start` itself, so no ticket comes back to carry it.
    EXPECT_THROW(pool.start([] { throw std::runtime_error("at once"); }), std::runtime_error);
    EXPECT_THROW(pool.start(std::function<void()>()), std::bad_function_call);
}

TEST(Jobs, OneWorkerRunsJobsInOrderOneAtATime) {
    core::Jobs pool(1);
    Gate gate;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    auto job = [&](int n) {
        return [&, n] {
            if (++running > 1)
                ++overlap;
            // Job 1 holds the only worker here, so neither ticket can be done before the gate
            // opens.
            if (n == 1)
                gate.pass();
            order.push_back(n);
            --running;
        };
    };
    core::Jobs::Ticket first = pool.start(job(1));
    core::Jobs::Ticket second = pool.start(job(2));
    EXPECT_FALSE(first.done());
    EXPECT_FALSE(second.done());
    gate.release();
    second.wait();
    EXPECT_TRUE(first.done());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(overlap.load(), 0);
}

TEST(Jobs, EmptyTicketIsDoneAndWaitsForNothing) {
    core::Jobs::Ticket ticket;
    EXPECT_TRUE(ticket.done());
    ticket.wait();
    ticket = core::Jobs::Ticket();
    EXPECT_TRUE(ticket.done());
}

TEST(Jobs, AssigningIntoARunningTicketWaitsForItsJob) {
    core::Jobs pool(1);
    Gate gate;
    std::atomic<bool> firstFinished{false};
    core::Jobs::Ticket ticket = pool.start([&] {
        gate.pass();
        firstFinished = true;
    });
    auto& self = ticket;
    ticket = std::move(self);  // assigning a ticket to itself does nothing
    // Had the self-assignment waited for its job, the test would hang before this line, since the
    // gate opens only below.
    EXPECT_FALSE(ticket.done());
    // The gate has to open from another thread, because the assignment below blocks this one until
    // the first job ends.
    std::thread releaser([&] { gate.release(); });
    ticket = pool.start([] {});
    EXPECT_TRUE(firstFinished.load());
    releaser.join();
    ticket.wait();
}

TEST(Jobs, DestroyingThePoolRunsEveryQueuedJob) {
    std::atomic<int> ran{0};
    std::vector<core::Jobs::Ticket> tickets;
    {
        core::Jobs pool(1);
        for (int i = 0; i < 20; ++i)
            tickets.push_back(pool.start([&] { ++ran; }));
    }
    // The tickets outlive the pool, so `done` is asked here after the pool is gone.
    EXPECT_EQ(ran.load(), 20);
    for (const auto& ticket : tickets)
        EXPECT_TRUE(ticket.done());
}

TEST(Jobs, JobThatThrowsOnTheWorkerIsLoggedAndItsTicketDone) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "tarnvale.log";
    ASSERT_TRUE(core::setLogFile(file.string()));
    core::Jobs pool(1);
    core::Jobs::Ticket failing = pool.start([] { throw std::runtime_error("no car"); });
    core::Jobs::Ticket unknown = pool.start([] { throw 7; });
    core::Jobs::Ticket empty = pool.start(std::function<void()>());
    // `wait` rethrows on this thread with the thrown type intact, even for the plain int 7.
    EXPECT_THROW(failing.wait(), std::runtime_error);
    EXPECT_TRUE(failing.done());
    failing.wait();  // the error is handed on once
    EXPECT_THROW(unknown.wait(), int);
    EXPECT_THROW(empty.wait(), std::bad_function_call);

    // The worker survives and runs later jobs; a ticket dropped without `wait` does not throw.
    bool ran = false;
    { core::Jobs::Ticket dropped = pool.start([] { throw std::runtime_error("dropped"); }); }
    // One worker takes jobs in order, so once this job ends the dropped one has run and its log
    // line can be read.
    pool.start([&] { ran = true; }).wait();
    EXPECT_TRUE(ran);
    const std::string text = testing_support::readFileText(file);
    EXPECT_NE(text.find("error: a job failed: no car\n"), std::string::npos) << text;
    // The int carries no message, so its line has no text after `failed`.
    EXPECT_NE(text.find("error: a job failed\n"), std::string::npos) << text;
    EXPECT_NE(text.find("error: a job failed: dropped\n"), std::string::npos) << text;
}

TEST(Jobs, SharedWorkRunsEveryItemOnceWithOrWithoutTheWorker) {
    for (int workers : {0, 1}) {
        core::Jobs pool(workers);
        for (std::size_t count : {0u, 1u, 2u, 1000u}) {
            std::vector<std::atomic<int>> runs(count);
            // `shareWork` must not return before the last item ends, since `runs` is read and
            // destroyed right after.
            core::shareWork(pool, count, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << workers << " " << count << " " << i;
        }
        // An item's exception reaches the caller.
        EXPECT_THROW(core::shareWork(pool, 50,
                                     [&](std::size_t i) {
                                         if (i == 7) throw std::runtime_error("item 7");
                                     }),
                     std::runtime_error);
    }
}

TEST(Jobs, SharedWorkGoesOnWhileTheWorkerIsBusy) {
    core::Jobs pool(1);
    Gate gate;
    core::Jobs::Ticket busy = pool.start([&] { gate.pass(); });
    // The caller does every item while the worker waits at the gate, opened only once all are done.
    std::atomic<int> done{0};
    std::atomic<int> elsewhere{0};
    const auto caller = std::this_thread::get_id();
    // If `shareWork` waited for the busy worker before finishing the items, `done` would stay
    // under 100 and the test would hang.
    std::thread opener([&] {
        while (done.load() < 100) std::this_thread::yield();
        gate.release();
    });
    core::shareWork(pool, 100, [&](std::size_t) {
        if (std::this_thread::get_id() != caller) ++elsewhere;
        ++done;
    });
    opener.join();
    EXPECT_EQ(done.load(), 100);
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST(Jobs, ProcessWidePoolIsOneObjectWithAWorker) {
    EXPECT_EQ(&core::jobs(), &core::jobs());
    std::atomic<bool> onOtherThread{false};
    const auto caller = std::this_thread::get_id();
    core::jobs().start([&] { onOtherThread = std::this_thread::get_id() != caller; }).wait();
    EXPECT_TRUE(onOtherThread.load());
}

}  // namespace
