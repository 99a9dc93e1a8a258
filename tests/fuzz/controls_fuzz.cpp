// Controls: the game's controls texts, the player's "controls.toml", control names and the
// action labels of a controls text.
#include "tests/fuzz/fuzz_target.h"

#include "platform/control_names.h"
#include "platform/controls_file.h"

namespace fuzzing {

std::vector<Reader> makeReaders() {
    using input::ActionMap;
    using input::Binding;
    using input::Control;
    // steer and shift set different fields between them: sign, deadzone and attack in one, a
    // second control and oneShot in the other.
    Binding steer;
    steer.action = "STEER";
    steer.analogue = true;
    steer.control = {Control::PadAxis, 0};
    steer.sign = -1;
    steer.deadzone = 0.15f;
    steer.attack = 4;
    Binding shift;
    shift.action = "SHIFT_UP";
    shift.control = {Control::Key, 4};
    shift.control2 = {Control::PadButton, 2};
    shift.oneShot = true;
    // shift stands in both maps, and the second map's last list is empty.
    const std::vector<ActionMap> maps = {{"DRIVER1", {steer, shift}, {"HORN"}}, {"UI", {shift}, {}}};
    // Hand-written, since the bindings above are given no labels. It pairs an action that has two
    // labelled controls with one that has a single control and lower-case keywords.
    const std::string labelled =
        "[BeginActionMap]\nName DRIVER1\n[BeginAction]\nName STEER\nControl KEY_A 'Left'\nControl2 KEY_D 'Right'\n"
        "[EndAction]\n[BeginAction]\nname BRAKE\ncontrol KEY_S 'Brake'\n[EndAction]\n[EndActionMap]\n";
    return {
        {"controls text",
         [](const Bytes& input) {
             std::vector<std::string> unknown;
             // What was read is written again only to run the writer on whatever the parser
             // accepted; the text is not compared. There is no refusing() here, so a thrown
             // core::ParseError is a finding.
             const auto read = input::parseControls(textOf(input), &unknown);
             input::writeControls(read);
             input::parseActionLabels(textOf(input));
         },
         made({bytesOf(input::writeControls(maps)), bytesOf(labelled)})},
        {"controls toml",
         [](const Bytes& input) {
             refusing([&] {
                 std::vector<std::string> unknown;
                 const auto read = input::parseControlsFile(textOf(input), "controls.toml", &unknown);
                 input::writeControlsToml(read);
             });
         },
         made({bytesOf(input::writeControlsToml(maps))})},
        {"control name",
         [](const Bytes& input) { input::parseControl(textOf(input)); },
         made({bytesOf("KEY_A"), bytesOf("GAMEPAD_LEFT_THUMB_X"), bytesOf("joystick_button_12")})},
    };
}

}  // namespace fuzzing
