// The job pool: worker threads taking jobs from one first-in-first-out queue, and the tickets on
// which a job's starter waits or polls. `jobs()` is the process-wide pool with one worker.
#pragma once

#include "core/thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace core {

class Jobs {
public:
    class Ticket {
    public:
        struct State {
            std::mutex m;
            std::condition_variable cv;
            bool done = false;
            // What the job threw on the worker, handed to `wait`.
            std::exception_ptr error;
        };

        Ticket() = default;
        explicit Ticket(std::shared_ptr<State> state) : state_(std::move(state)) {}
        Ticket(Ticket&& other) noexcept = default;
        // Waits for the job of the ticket it held first (its failure was already logged).
        Ticket& operator=(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        // Waits for the job.
        ~Ticket();

        // Blocks until the job is done and empties the ticket; an exception the job threw on the
        // worker is thrown again here.
        void wait();
        // True when the ticket is empty or its job has finished.
        bool done() const;

    private:
        void waitQuietly() noexcept;

        std::shared_ptr<State> state_;
    };

    struct Queued {
        std::function<void()> job;
        std::shared_ptr<Ticket::State> state;
    };

    explicit Jobs(int workers);
    // Lets every queued job run, then stops and joins the workers.
    ~Jobs();
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    // Queues the job for a worker; with no worker, runs it at once on the caller's thread (its
    // exception then passes to the caller).
    Ticket start(std::function<void()> job);
    // A worker's loop.
    void run();

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Queued> queue_;
    bool stop_ = false;
    std::vector<Thread> workers_;
};

// The process-wide pool with one worker, made on first use and finished at process exit.
Jobs& jobs();

// Calls work(i) once for every i below count, on the calling thread and one job of the pool
// together: each takes the next item nobody has taken yet, so items may finish in any order and
// on either thread. Returns when every item is done; an exception from an item passes to the
// caller, and items not yet taken are then left undone. Work that must come out in a fixed
// order keeps its results by item and is put in order by the caller afterwards. Not for use
// inside a job of the same pool, whose worker would never reach the helping job.
void shareWork(Jobs& pool, std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace core
