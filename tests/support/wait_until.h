// Waiting in a test for what another thread, a decoder or the X server does: a condition polled
// until it holds, for as long as a machine several times slower than the developers' might need.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Long enough for what takes a fraction of a second on an idle machine to happen on one five
// times slower with every core busy; a test that waits this long has failed.
inline constexpr std::chrono::seconds kPatience{30};

// Polls `done` until it returns true (true) or `limit` has passed (false, after a last look).
template <typename Condition>
bool waitUntil(Condition&& done, std::chrono::milliseconds limit = kPatience,
               std::chrono::milliseconds poll = std::chrono::milliseconds(2)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(poll);
    }
    return true;
}

}  // namespace testing_support
