/*
 * Checks force feedback against a port that has no device behind it and writes each call as a line
 * of text, so a test can compare the exact sequence of calls. A test builds the object through the
 * fixture, calls it, then takes the log. The port and the fixture share one Recording, which
 * outlives the port, so calls made during destruction can be checked too. Effect data goes to a
 * separate list that taking the log does not clear, so indices into it count from the start of the
 * test.
 */
#include "platform/force_feedback.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/haptic_port.h"

namespace {

using platform::ForceFeedback;

// Records every haptic call as a line of text and keeps the last effect data it was given.
struct Recording {
    std::vector<std::string> calls;
    std::vector<SDL_HapticEffect> effects;  // created or updated, in order
    // A refused create does not advance this, so the ids handed out stay consecutive from 0.
    int nextId = 0;
    // While set, createEffect returns -1 and stores no effect data.
    bool refuse = false;
    // Set by the port's destructor, which shows when the owner let go of the port.
    bool closed = false;
};

class RecordingPort final : public platform::HapticPort {
public:
    // Only a reference is kept, so the Recording must outlive the port.
    explicit RecordingPort(Recording& r) : r_(r) {}
    ~RecordingPort() override { r_.closed = true; }
    int createEffect(const SDL_HapticEffect& effect) override {
        if (r_.refuse) {
            r_.calls.push_back("create refused");
            return -1;
        }
        r_.effects.push_back(effect);
        r_.calls.push_back("create " + std::to_string(effect.type) + " -> " + std::to_string(r_.nextId));
        return r_.nextId++;
    }
    void updateEffect(int id, const SDL_HapticEffect& effect) override {
        r_.effects.push_back(effect);
        r_.calls.push_back("update " + std::to_string(id));
    }
    void runEffect(int id, unsigned iterations) override {
        r_.calls.push_back("run " + std::to_string(id) + " x" + std::to_string(iterations));
    }
    void stopEffect(int id) override { r_.calls.push_back("stop " + std::to_string(id)); }
    void destroyEffect(int id) override { r_.calls.push_back("destroy " + std::to_string(id)); }
    void stopAll() override { r_.calls.push_back("stop all"); }
    void setGain(int gain) override { r_.calls.push_back("gain " + std::to_string(gain)); }
    std::string errorText() const override { return "device full"; }

private:
    Recording& r_;
};

constexpr unsigned kEverything = SDL_HAPTIC_SPRING | SDL_HAPTIC_DAMPER | SDL_HAPTIC_CONSTANT | SDL_HAPTIC_SQUARE |
                                 SDL_HAPTIC_TRIANGLE | SDL_HAPTIC_GAIN;

class ForceFeedbackTest : public ::testing::Test {
protected:
    std::unique_ptr<ForceFeedback> make(unsigned features = kEverything) {
        return platform::createForceFeedback(std::make_unique<RecordingPort>(rec), "wheel", features);
    }
    // Moves the log out and leaves it empty, so each check sees just the calls made since the
    // previous take.
    std::vector<std::string> take() { return std::exchange(rec.calls, {}); }
    Recording rec;
};

using Calls = std::vector<std::string>;
// The log holds the effect type as a decimal number, so the expected lines are built from the same
// SDL constants.
const std::string kSpring = std::to_string(SDL_HAPTIC_SPRING);
const std::string kDamper = std::to_string(SDL_HAPTIC_DAMPER);
const std::string kConstant = std::to_string(SDL_HAPTIC_CONSTANT);

TEST_F(ForceFeedbackTest, LastingConditionIsCreatedOnceUpdatedAndReplacedWhenItsKindChanges) {
    auto ff = make();
    EXPECT_EQ(ff->deviceName(), "wheel");
    ff->condition(0, ForceFeedback::Spring, 0.5f, 2.0f);
    ff->condition(0, ForceFeedback::Spring, 0.25f, 0.5f);
    EXPECT_EQ(take(), (Calls{"create " + kSpring + " -> 0", "run 0 x1", "update 0"}));
    // Another kind on the same channel cannot reuse effect 0: it is destroyed first, and the new
    // effect gets the next id, 1.
    ff->condition(0, ForceFeedback::Damper, 1, 1);
    EXPECT_EQ(take(), (Calls{"destroy 0", "create " + kDamper + " -> 1", "run 1 x1"}));

    // After stopping everything, the same values run the effect again.
    ff->stopAll();
    ff->condition(0, ForceFeedback::Damper, 1, 1);
    EXPECT_EQ(take(), (Calls{"stop all", "update 1", "run 1 x1"}));

    const SDL_HapticCondition& first = rec.effects[0].condition;
    EXPECT_EQ(first.direction.type, SDL_HAPTIC_STEERING_AXIS);
    EXPECT_EQ(first.length, SDL_HAPTIC_INFINITY);
    // 0.5 x 32767 is 16383.5, cut to 16383. The saturation of 0.5 further down becomes 32767 in
    // the same way, from 65535.
    EXPECT_EQ(first.right_coeff[0], 16383);
    EXPECT_EQ(first.left_coeff[0], 16383);
    EXPECT_EQ(first.right_sat[0], 65535);  // saturation clamped to 1
    EXPECT_EQ(first.left_sat[0], 65535);
    EXPECT_EQ(first.right_coeff[1], 0);
    EXPECT_EQ(rec.effects[1].condition.right_sat[0], 32767);
}

TEST_F(ForceFeedbackTest, TimedForcesRestartAtEveryCallAndLastingOnesOnlyUpdate) {
    auto ff = make();
    // A duration of 150 makes the force timed, so even identical values must run it again. The
    // duration of 0 below means lasting, and there a second call only updates.
    ff->constant(5, 0.5f, 150);
    ff->constant(5, 0.5f, 150);
    EXPECT_EQ(take(), (Calls{"create " + kConstant + " -> 0", "run 0 x1", "update 0", "run 0 x1"}));
    ff->constant(2, -2.0f, 0);
    ff->constant(2, -0.5f, 0);
    EXPECT_EQ(take(), (Calls{"create " + kConstant + " -> 1", "run 1 x1", "update 1"}));
    // The effect list holds two entries for channel 5, then two for channel 2, then the periodic
    // ones, so the indices depend on the order of calls above.
    EXPECT_EQ(rec.effects[0].constant.length, 150u);
    EXPECT_EQ(rec.effects[0].constant.level, 16383);
    EXPECT_EQ(rec.effects[2].constant.length, SDL_HAPTIC_INFINITY);
    EXPECT_EQ(rec.effects[2].constant.level, -32767);

    ff->periodic(4, ForceFeedback::Square, 0.8f, 75, 150, 20);
    // Every value is out of range or zero: magnitude 3 becomes full strength, period 0 becomes 1,
    // duration 0 becomes infinite, and the fade of 70000 is held at the 16-bit limit of 65535.
    ff->periodic(3, ForceFeedback::Triangle, 3, 0, 0, 70000);
    const SDL_HapticPeriodic& rumble = rec.effects[4].periodic;
    EXPECT_EQ(rumble.type, SDL_HAPTIC_SQUARE);
    EXPECT_EQ(rumble.period, 75);
    EXPECT_EQ(rumble.magnitude, static_cast<Sint16>(0.8f * 32767.0f));
    EXPECT_EQ(rumble.length, 150u);
    EXPECT_EQ(rumble.fade_length, 20);
    EXPECT_EQ(rumble.fade_level, 0);
    const SDL_HapticPeriodic& wave = rec.effects[5].periodic;
    EXPECT_EQ(wave.type, SDL_HAPTIC_TRIANGLE);
    EXPECT_EQ(wave.period, 1);
    EXPECT_EQ(wave.magnitude, 32767);
    EXPECT_EQ(wave.length, SDL_HAPTIC_INFINITY);
    EXPECT_EQ(wave.fade_length, 65535);
}

TEST_F(ForceFeedbackTest, StopActsOnlyOnPlayingChannels) {
    auto ff = make();
    ff->stop(3);
    EXPECT_TRUE(take().empty());
    ff->condition(0, ForceFeedback::Spring, 1, 1);
    take();
    ff->stop(0);
    ff->stop(0);
    EXPECT_EQ(take(), (Calls{"stop 0"}));
    // Stopping keeps the effect on the device, so playing it again updates and runs id 0 and
    // creates nothing.
    ff->condition(0, ForceFeedback::Spring, 1, 1);
    EXPECT_EQ(take(), (Calls{"update 0", "run 0 x1"}));
}

TEST_F(ForceFeedbackTest, GainIsClampedAndNeedsTheGainFeature) {
    auto ff = make();
    ff->setGain(1.5f);
    ff->setGain(-1);
    ff->setGain(0.5f);
    EXPECT_EQ(take(), (Calls{"gain 100", "gain 0", "gain 50"}));
    auto plain = make(SDL_HAPTIC_SPRING);
    plain->setGain(1);
    EXPECT_TRUE(take().empty());
}

TEST_F(ForceFeedbackTest, EffectsTheDeviceLacksAreSkipped) {
    auto ff = make(SDL_HAPTIC_SPRING);
    ff->condition(1, ForceFeedback::Damper, 1, 1);
    ff->constant(2, 1, 0);
    ff->periodic(3, ForceFeedback::Square, 1, 75, 150, 20);
    ff->periodic(3, ForceFeedback::Triangle, 1, 75, 0, 0);
    EXPECT_TRUE(take().empty());
    ff->condition(0, ForceFeedback::Spring, 1, 1);
    // The two calls are the create and the run.
    EXPECT_EQ(take().size(), 2u);
}

TEST_F(ForceFeedbackTest, RefusedEffectIsLoggedAndTriedAgainNextTime) {
    std::vector<std::string> logged;
    SDL_LogOutputFunction oldHook;
    void* oldData;
    SDL_GetLogOutputFunction(&oldHook, &oldData);
    // The hook holds a pointer to a local vector, so the old hook must be put back before that
    // vector goes away.
    SDL_SetLogOutputFunction(
        [](void* data, int, SDL_LogPriority, const char* message) {
            static_cast<std::vector<std::string>*>(data)->push_back(message);
        },
        &logged);
    auto ff = make();
    rec.refuse = true;
    ff->constant(5, 1, 150);
    rec.refuse = false;
    ff->constant(5, 1, 150);
    SDL_SetLogOutputFunction(oldHook, oldData);
    EXPECT_EQ(take(), (Calls{"create refused", "create " + kConstant + " -> 0", "run 0 x1"}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "input: force effect on channel 5 failed: device full");
}

TEST_F(ForceFeedbackTest, DestructionStopsAndFreesEveryEffectThenClosesTheDevice) {
    auto ff = make();
    ff->condition(0, ForceFeedback::Spring, 0.5f, 0.5f);
    ff->constant(5, 1, 150);
    take();
    // The port dies with the object, and its destructor sets the closed flag.
    ff.reset();
    EXPECT_EQ(take(), (Calls{"stop all", "destroy 0", "destroy 1"}));
    EXPECT_TRUE(rec.closed);
}

}  // namespace
