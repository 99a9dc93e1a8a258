// The error screen in its own window on the real GPU device (Vulkan through lavapipe under Xvfb).
#include "app/error_screen.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>

#include "app/error_texts.h"
#include "core/png.h"
#include "tests/support/display.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// A short problem: the GPU device on the software driver spends milliseconds on every draw call
// and the screen sends one per glyph, so the pages are kept small.
play::Problem shortProblem() {
    play::Problem problem;
    problem.title = {"title_not_found"};
    problem.what = {{.key = {}, .args = {}, .text = "\xD0\x96 x"}};
    problem.places = {{{"place_registry"}, "/g", {"verdict_not_set"}}};
    return problem;
}

// Drives the screen from SDL's timer thread, one step each time the screen has taken the previous
// event from the queue: a key press the screen sees first (as if held when it opened), then a
// poll without keys, then the press that must end it. A quit follows when the screen keeps
// running after that press, so that a fault fails the test instead of hanging it.
struct ScriptedPresses {
    ScriptedPresses() {
        if (!SDL_Init(SDL_INIT_EVENTS))
            return;
        pushKey();
        timer = SDL_AddTimer(50, step, this);
    }
    ~ScriptedPresses() {
        if (timer)
            SDL_RemoveTimer(timer);
        SDL_Quit();
    }

    static void pushKey() {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.scancode = SDL_SCANCODE_A;
        event.key.key = SDLK_A;
        event.key.down = true;
        SDL_PushEvent(&event);
    }
    static void push(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }

    static Uint32 step(void* self, SDL_TimerID, Uint32 interval) {
        auto& script = *static_cast<ScriptedPresses*>(self);
        switch (script.phase.load()) {
        case 0:  // the first press has been taken: push an event that is no key
            if (!SDL_HasEvent(SDL_EVENT_KEY_DOWN)) {
                push(SDL_EVENT_USER);
                script.phase = 1;
            }
            break;
        case 1:  // a poll without keys has passed: press again
            if (!SDL_HasEvent(SDL_EVENT_USER)) {
                pushKey();
                script.phase = 2;
            }
            break;
        case 2:
            if (!SDL_HasEvent(SDL_EVENT_KEY_DOWN))
                script.phase = 3;
            break;
        default:  // the press was taken and the screen still goes on a minute later: give up
            if (++script.waited > 1200) {
                script.gaveUp = true;
                push(SDL_EVENT_QUIT);
            }
            break;
        }
        return interval;
    }

    std::atomic<int> phase{0};
    int waited = 0;
    std::atomic<bool> gaveUp{false};
    SDL_TimerID timer = 0;
};

// How many pixels lie within 24 of a colour in every channel.
int pixelsNear(const std::vector<unsigned char>& rgba, int r, int g, int b) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        count += std::abs(rgba[i] - r) <= 24 && std::abs(rgba[i + 1] - g) <= 24 && std::abs(rgba[i + 2] - b) <= 24;
    return count;
}

class ErrorScreen : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        testing_support::keepGpuDriverResident();
    }
};

TEST_F(ErrorScreen, PictureModeWritesOnePagePerLanguage) {
    TempDir dir;
    play::ErrorScreenOptions options;
    options.languages = {"ru"};
    options.pngFolder = dir.path().string();
    ASSERT_TRUE(play::showProblem(shortProblem(), options));

    std::set<std::string> expected;
    for (const play::ErrorLanguage& language : play::errorLanguages())
        expected.insert("problem-" + language.id + ".png");
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected);

    for (const std::string& name : expected) {
        unsigned width = 0;
        unsigned height = 0;
        std::vector<unsigned char> rgba;
        ASSERT_TRUE(core::readPng(testing_support::readFileBytes(dir.path() / name), width, height, rgba)) << name;
        EXPECT_EQ(width, 1280u) << name;
        EXPECT_EQ(height, 720u) << name;
        // The cleared background, opaque, in the corners; text in its colours, without fade.
        for (std::size_t at : {std::size_t{0}, rgba.size() - 4}) {
            EXPECT_NEAR(rgba[at], 15, 2) << name;
            EXPECT_NEAR(rgba[at + 1], 15, 2) << name;
            EXPECT_NEAR(rgba[at + 2], 20, 2) << name;
            EXPECT_EQ(rgba[at + 3], 255) << name;
        }
        EXPECT_GT(pixelsNear(rgba, 255, 184, 51), 200) << name << ": title";
        EXPECT_GT(pixelsNear(rgba, 115, 204, 255), 20) << name << ": folder";
        EXPECT_GT(pixelsNear(rgba, 255, 115, 102), 100) << name << ": verdict";
        EXPECT_GT(pixelsNear(rgba, 204, 204, 209), 300) << name << ": body";
        // Nothing is drawn inside the left margin.
        int marginInk = 0;
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < 40; ++x)
                marginInk += rgba[(y * width + x) * 4] > 40;
        EXPECT_EQ(marginInk, 0) << name;
    }
}

TEST_F(ErrorScreen, ClosingTheWindowEndsIt) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
    // A quit every 100 ms from SDL's timer thread, until SDL shuts down with the screen's window.
    const SDL_TimerID timer = SDL_AddTimer(
        100,
        [](void*, SDL_TimerID, Uint32 interval) -> Uint32 {
            SDL_Event quit{};
            quit.type = SDL_EVENT_QUIT;
            SDL_PushEvent(&quit);
            return interval;
        },
        nullptr);
    ASSERT_NE(timer, 0) << SDL_GetError();
    play::ErrorScreenOptions options;
    options.width = 320;
    options.height = 180;
    EXPECT_TRUE(play::showProblem(shortProblem(), options));
    SDL_RemoveTimer(timer);
    SDL_Quit();
}

TEST_F(ErrorScreen, OnlyAPressAfterEverythingWasLetGoEndsIt) {
    play::ErrorScreenOptions options;
    options.width = 320;
    options.height = 180;
    ScriptedPresses script;
    ASSERT_NE(script.timer, 0) << SDL_GetError();
    EXPECT_TRUE(play::showProblem(shortProblem(), options));
    EXPECT_FALSE(script.gaveUp);
    EXPECT_GE(script.phase.load(), 2);
}

TEST(ErrorScreenWithoutDisplay, LogsWhyAndReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            const bool shown = play::showProblem(shortProblem(), {});
            std::_Exit(shown ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "no window for the problem: ");
}

}  // namespace
