/*
 * Turns the menu keys into the speed and state of a replay, and draws the panel that shows them.
 * `update` compares the keys with those of the previous frame in `held`, so a key acts once per
 * press, and returns a Result for what the caller has to carry out. `stopped`, `fastForward` and
 * `speed` decide how much race time `raceSeconds` makes of a frame, and `draw` picks the state
 * line from the same three.
 */
#include "session/replay_screen.h"

#include <algorithm>

#include "core/text.h"
#include "views/front_end_window.h"

namespace play {
namespace {

constexpr const char* kMenu = "RP_MENU";
// The five keys the panel reads, in the order of `held`.
constexpr std::array<const char*, 5> kKeys = {"LEFT", "RIGHT", "SELECT", "SELECT2", "BACK"};
enum Key : std::size_t { kLeft, kRight, kSelect, kSelect2, kBack };

// Game text lines of the state line and the first command's tooltip.
constexpr std::size_t kPlayingLine = 504;
constexpr std::size_t kFastLine = 505;
constexpr std::size_t kSlowLine = 506;
constexpr std::size_t kStoppedLine = 507;
constexpr std::size_t kFirstTooltipLine = 1649;

// The item the panel starts on: "play" in the game's layout.
constexpr int kFirstItem = 4;
constexpr float kSlowSpeed = 0.25f;
// Fast forward advances the race by 0.25 x 60 = 15 times the frame time.
constexpr float kFastFactor = 0.25f * 60;

// Sets a text only when it changes, so that a text's animation clock is not restarted by every
// frame's drawing.
void showText(scene::UiScreen& screen, const char* id, const std::string& text) {
    const scene::UiScreen::State& state = screen.state(id);
    if (!state.hasText || state.text != text)
        screen.setText(id, text);
}

}  // namespace

ReplayScreen::ReplayScreen(gfx::Device& device, const ScreenSettings& settings, std::vector<std::string> lines,
                           int cars)
    : texts(std::move(lines)), carCount(cars) {
    // Without the game's replay panel the replay plays on with none drawn.
    MissingWindows missing("replay");
    screen = loadScreen(device, settings.gameFolder, "hud_replay", missing);
    if (settings.layout43)
        screen->fourByThree = 1;
    if (settings.fontLayout)
        screen->spanFonts = 1;
    for (const char* id : {"ATTRACT", "ATTRACT_LOGO", "CRUISEMOVE", "BACKGROUND"})
        screen->setVisible(id, false);
    screen->setSelected(kMenu, kFirstItem);
    // The transitions are built on the loaded screen's window, so the screen has to come first.
    transitions = std::make_unique<frontend::WindowTransitions>(screen->window);
}

void ReplayScreen::opened() { transitions->restart(); }

void ReplayScreen::holdKeys(const input::Actions& menu) {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        held[i] = menu.active(kKeys[i]);
}

void ReplayScreen::play() {
    stopped = false;
    fastForward = false;
    speed = 1.0f;
}

// Stopped wins over fast forward, and fast forward over `speed`. A frame of 0.02 s advances the
// race by 0.3 s in fast forward and by 0.005 s in slow motion.
float ReplayScreen::raceSeconds(float dt) const {
    if (stopped)
        return 0;
    if (fastForward)
        return dt * kFastFactor;
    return dt * speed;
}

void ReplayScreen::showPanel(bool visible) {
    for (const char* id : kPanel)
        screen->setVisible(id, visible);
}

int ReplayScreen::selectedIndex() const {
    const auto found = screen->states.find(core::toLower(kMenu));
    return found == screen->states.end() ? 0 : found->second.selected;
}

int ReplayScreen::update(const input::Actions& menu) {
    std::array<bool, 5> pressed{};
    bool anyPress = false;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const bool now = menu.active(kKeys[i]);
        // `held` starts all true, so a key already down when the panel is made acts only after a
        // release.
        pressed[i] = now && !held[i];
        held[i] = now;
        anyPress = anyPress || pressed[i];
    }
    if (anyPress && transitions->running())
        transitions->finish();

    // The press that brings the panel back does nothing else: BACK shows the panel here and does
    // not leave the replay.
    if (hidden) {
        if (pressed[kSelect] || pressed[kBack]) {
            hidden = false;
            showPanel(true);
        }
        return kNothing;
    }

    const std::vector<std::string> actions = screen->menuActions(kMenu);
    // An empty menu gives 0 as well, which keeps the range of the clamps below valid.
    const int last = actions.size() < 2 ? 0 : static_cast<int>(actions.size()) - 1;
    int selected = std::clamp(selectedIndex(), 0, last);
    if (pressed[kLeft] || pressed[kRight]) {
        // The selection stops at both ends instead of wrapping, and RIGHT wins when both keys go
        // down together.
        selected = std::clamp(selected + (pressed[kRight] ? 1 : -1), 0, last);
        screen->setSelected(kMenu, selected);
        // Moving the selection ends fast forward, but leaves slow motion or a stop as it is.
        if (fastForward)
            play();
    }

    if (pressed[kBack])
        return kEject;
    // While stopped, SELECT2 does nothing, but a SELECT pressed in the same frame still has to
    // reach the command below; otherwise it would be lost.
    if (pressed[kSelect2] && carCount > 1 && !(pressed[kSelect] && stopped))
        return stopped ? kNothing : kNextCarKey;
    if (!pressed[kSelect])
        return kNothing;

    // Without an item at the selection the action is empty, which matches no command.
    const std::string action =
        static_cast<std::size_t>(selected) < actions.size() ? core::toLower(actions[selected]) : std::string();
    if (action == "rew") {
        play();
        return kRewind;
    }
    if (action == "next_car")
        return stopped ? kNothing : kNextCarCommand;
    if (action == "hide") {
        if (!stopped) {
            hidden = true;
            showPanel(false);
        }
    } else if (action == "slow") {
        stopped = false;
        fastForward = false;
        speed = kSlowSpeed;
    } else if (action == "play") {
        play();
    } else if (action == "stop") {
        // Stopping also drops slow motion and fast forward, so a second "stop" resumes at normal
        // speed.
        fastForward = false;
        speed = 1.0f;
        stopped = !stopped;
    } else if (action == "ff") {
        stopped = false;
        speed = 1.0f;
        fastForward = !fastForward;
    } else if (action == "eject") {
        return kEject;
    }
    return kNothing;
}

std::string ReplayScreen::line(std::size_t index) const { return index < texts.size() ? texts[index] : ""; }

void ReplayScreen::draw(gfx::Device& device, float width, float height, float clock, float dt, float progress) {
    const std::size_t state = stopped ? kStoppedLine : speed < 1 ? kSlowLine : fastForward ? kFastLine : kPlayingLine;
    showText(*screen, "RP_INFO", line(state));
    screen->setValue("RP_METER", std::clamp(progress, 0.0f, 1.0f));
    showText(*screen, "RP_TOOLTIP", line(kFirstTooltipLine + static_cast<std::size_t>(std::max(0, selectedIndex()))));
    // Skipped while hidden, or the button hints would come back without the rest of the panel.
    if (!hidden) {
        const bool next = !stopped && carCount > 1;
        screen->setVisible("RP_NEXT_BUT", next);
        screen->setVisible("RP_NEXT_TEXT", next);
        screen->setVisible("RP_SEL_BUT", !stopped);
        screen->setVisible("RP_SEL_TEXT", !stopped);
    }
    const std::size_t count = screen->window.elements.size();
    // The looks are taken before the transitions advance, so the first frame after a restart shows
    // their starting state.
    screen->looks.assign(count, {});
    for (std::size_t i = 0; i < count; ++i)
        screen->looks[i] = transitions->look(i);
    screen->draw(device, width, height, clock);
    transitions->advance(dt);
}

}  // namespace play
