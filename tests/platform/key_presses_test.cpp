#include "platform/key_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string times(int n, const std::string& events) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += events;
    return out;
}

// A keyboard's key: per poll, the key's events before it ('d' down, 'u' up), the key down at the
// poll when its last event was a press. Each row gives whether it reads held ('H') or up ('R')
// at every poll.
TEST(KeyPresses, EveryPressReadsAsTheKeyGoingDownAndNothingReadsHeldAfterTheHoldThatTookIt) {
    struct Case {
        const char* name;
        std::vector<std::string> events;
        std::string reads;
    };
    const Case cases[] = {
        {"a tap", {"du", "", ""}, "HRR"},
        {"a press held over three polls", {"d", "", "", "u", ""}, "HHHRR"},
        {"a tap in each of two polls", {"du", "du", "", ""}, "HRHR"},
        {"two taps in one poll", {"dudu", "", "", ""}, "HRHR"},
        {"let go and pressed again in one poll, then held", {"d", "ud", "", "u", ""}, "HRHRR"},
        {"let go and pressed again in one poll, let go before the next", {"d", "ud", "u", ""}, "HRHR"},
        {"let go and tapped twice in one poll", {"d", "udud", "", "u", ""}, "HRHRR"},
        // The press that waits breaks the hold; once the key is let go nothing reads held.
        {"a tap then a hold in one poll, let go two polls later", {"dud", "", "", "u", "", ""}, "HRHRRR"},
        {"a tap then a hold in one poll, held on", {"dud", "", "", "", "u", ""}, "HRHHRR"},
        // The main loop stalled: the presses are two at most, whether the last is held or not.
        {"ten taps in one poll", {times(10, "du"), "", "", "", ""}, "HRHRR"},
        {"ten taps and a hold in one poll", {times(10, "du") + "d", "", "", "u", "", ""}, "HRHRRR"},
        {"ten taps in each of two polls", {times(10, "du"), times(10, "du"), "", "", "", ""}, "HRHRRR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::KeyPresses key;
        bool down = false;
        std::string reads;
        for (const std::string& events : c.events) {
            for (const char event : events) {
                down = event == 'd';
                if (down)
                    key.wentDown();
                else
                    key.wentUp();
            }
            reads += key.read(down) ? 'H' : 'R';
        }
        EXPECT_EQ(reads, c.reads);
    }
}

}  // namespace
