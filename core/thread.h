// The program's own OS threads: a movable owner of one thread that runs a function on a stack of
// a chosen size, and the hook that could place a thread on the processor by what it is for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace core {

// What a thread is for; no value changes behaviour on this target.
enum class CoreUse : std::int32_t {
    Jobs = 2,   // the job workers and the movie decoder threads
    Sound = 3,  // the audio feeder and the audio output's callback thread
};

// Every thread the program starts gets this stack.
constexpr unsigned long long kThreadStackBytes = 1048576;

// Does nothing on this target.
void placeThisThread(CoreUse use);

class Thread {
public:
    Thread() = default;
    // Starts a thread running fn; when it cannot be started, logs "could not start a thread"
    // and holds no thread (nothing is thrown).
    Thread(std::function<void()> fn, CoreUse use, unsigned long long stackBytes);
    Thread(Thread&& other) noexcept;
    // Joins its own thread first.
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Joins, then frees the function.
    ~Thread();

    // Waits for the thread to end; nothing when there is no thread.
    void join();
    // True while a started thread has not been joined.
    bool joinable() const { return started_; }

private:
    // On the heap so that the running thread's function stays put when the owner moves.
    std::unique_ptr<std::function<void()>> function_;
    // The POSIX thread handle, held as plain bytes so this header needs no system header.
    alignas(8) unsigned char handle_[8]{};
    bool started_ = false;
};

}  // namespace core
