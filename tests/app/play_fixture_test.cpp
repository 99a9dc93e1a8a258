// The play-throughs' player on a screen of the test's own, without a program: a key the keyboard
// has is sent and counted as taken; a key name the keyboard lacks fails the tap and is named.
#include "tests/app/play_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/display.h"
#include "tests/support/x11_keys.h"

namespace {

TEST(PlayFixture, AKeyTheKeyboardLacksFailsTheTap) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::PrivateDisplay screen;
    testing_support::X11User user(screen.name());
    ASSERT_TRUE(user.ready());
    EXPECT_TRUE(user.hasKey("Return"));
    EXPECT_FALSE(user.hasKey("NoSuchKey"));
    EXPECT_EQ(user.keys({{"Return", true}, {"NoSuchKey", true}}), 0) << "nothing is sent";

    play_testing::Player player(user, play_testing::shotFolder("play-fixture"));
    player.tap("Return");
    EXPECT_EQ(player.failure, "");
    player.tap("NoSuchKey");
    EXPECT_NE(player.failure.find("no key \"NoSuchKey\""), std::string::npos) << player.failure;
}

}  // namespace
