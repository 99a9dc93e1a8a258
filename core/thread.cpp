/*
 * Runs a stored function on a POSIX thread. The constructor wraps the caller's function in a heap
 * object and hands its bare address to pthread_create, and threadEntry calls it through that
 * address. The function object must therefore outlive the thread, so both move assignment and the
 * destructor join before they let it go.
 */
#include "core/thread.h"

#include "core/log.h"

#include <cstring>
#include <utility>

#include <pthread.h>

namespace core {
namespace {

static_assert(sizeof(pthread_t) <= 8, "the thread handle must fit the owner's bytes");

pthread_t* handleIn(unsigned char* bytes) { return reinterpret_cast<pthread_t*>(bytes); }

void* threadEntry(void* function) {
    (*static_cast<std::function<void()>*>(function))();
    return nullptr;
}

}  // namespace

void placeThisThread(CoreUse) {}

Thread::Thread(std::function<void()> fn, CoreUse use, unsigned long long stackBytes)
    : function_(std::make_unique<std::function<void()>>([fn = std::move(fn), use] {
          placeThisThread(use);
          fn();
      })) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        log(3, "could not start a thread");
        return;
    }
    int result = pthread_attr_setstacksize(&attributes, static_cast<std::size_t>(stackBytes));
    if (result == 0)
        result = pthread_create(handleIn(handle_), &attributes, threadEntry, function_.get());
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        log(3, "could not start a thread");
        return;
    }
    started_ = true;
}

Thread::Thread(Thread&& other) noexcept
    : function_(std::move(other.function_)), started_(std::exchange(other.started_, false)) {
    // The bytes are copied and stay in the source too; its cleared started_ keeps its join from
    // using them.
    std::memcpy(handle_, other.handle_, sizeof handle_);
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // The old thread may still be running the function that the next line frees, so it has to
        // end first.
        join();
        function_ = std::move(other.function_);
        std::memcpy(handle_, other.handle_, sizeof handle_);
        started_ = std::exchange(other.started_, false);
    }
    return *this;
}

Thread::~Thread() { join(); }

void Thread::join() {
    if (!started_)
        return;
    pthread_join(*handleIn(handle_), nullptr);
    started_ = false;
}

}  // namespace core
