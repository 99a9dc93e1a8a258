#include "core/jobs.h"

#include "core/log.h"

#include <atomic>
#include <utility>

namespace core {

Jobs::Ticket& Jobs::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        waitQuietly();
        state_ = std::move(other.state_);
    }
    return *this;
}

Jobs::Ticket::~Ticket() { waitQuietly(); }

void Jobs::Ticket::wait() {
    if (!state_)
        return;
    std::exception_ptr error;
    {
        std::unique_lock lock(state_->m);
        state_->cv.wait(lock, [this] { return state_->done; });
        error = std::exchange(state_->error, nullptr);
    }
    state_.reset();
    if (error)
        std::rethrow_exception(error);
}

void Jobs::Ticket::waitQuietly() noexcept {
    if (!state_)
        return;
    {
        std::unique_lock lock(state_->m);
        state_->cv.wait(lock, [this] { return state_->done; });
    }
    state_.reset();
}

bool Jobs::Ticket::done() const {
    if (!state_)
        return true;
    std::lock_guard lock(state_->m);
    return state_->done;
}

Jobs::Jobs(int workers) {
    for (int i = 0; i < workers; ++i) {
        Thread worker([this] { run(); }, CoreUse::Jobs, kThreadStackBytes);
        if (worker.joinable())
            workers_.push_back(std::move(worker));
    }
}

Jobs::~Jobs() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    while (!workers_.empty()) {
        workers_.back().join();
        workers_.pop_back();
    }
}

Jobs::Ticket Jobs::start(std::function<void()> job) {
    auto state = std::make_shared<Ticket::State>();
    if (workers_.empty()) {
        // The ticket is made only once the job has returned, so that a job throwing here leaves
        // no ticket waiting for it. An empty function throws std::bad_function_call.
        job();
        state->done = true;
        return Ticket(std::move(state));
    }
    Ticket ticket(state);
    {
        std::lock_guard lock(m_);
        queue_.push_back({std::move(job), std::move(state)});
    }
    cv_.notify_one();
    return ticket;
}

void Jobs::run() {
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(m_);
            cv_.wait(lock, [this] { return !queue_.empty() || stop_; });
            if (queue_.empty())
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        // A job that throws must neither end the process nor leave its waiter blocked: the
        // failure is logged, the ticket is marked done and `wait` throws it again.
        std::exception_ptr error;
        try {
            next.job();
        } catch (const std::exception& e) {
            log(3, std::string("a job failed: ") + e.what());
            error = std::current_exception();
        } catch (...) {
            log(3, "a job failed");
            error = std::current_exception();
        }
        next.job = nullptr;
        {
            std::lock_guard lock(next.state->m);
            next.state->done = true;
            next.state->error = error;
        }
        next.state->cv.notify_all();
    }
}

void shareWork(Jobs& pool, std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0)
        return;
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            work(i);
    };
    // The helper's writes are seen here once its ticket says done; with no worker it runs
    // every item inside start.
    Jobs::Ticket helper = count > 1 ? pool.start(take) : Jobs::Ticket();
    take();
    helper.wait();
}

Jobs& jobs() {
    static Jobs pool(1);
    return pool;
}

}  // namespace core
