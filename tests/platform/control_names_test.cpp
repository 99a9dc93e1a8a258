/*
 * Checks the conversions between a control, which is a kind and an index, and its texts.
 * parseControl turns a name from a controls text into a control, controlName gives the name to
 * write back, and displayName gives the words to show for a pad family and direction. Several
 * names may read as one control, but a written name must read back as the control it came from.
 * parseActionLabels stands apart: it collects the quoted labels of a controls text by action name.
 */
#include "platform/control_names.h"

#include <gtest/gtest.h>

namespace {

using input::Control;
using platform::GamepadFamily;

TEST(ControlNames, ParseReadsEveryKindIgnoringCase) {
    struct Case {
        const char* text;
        Control control;
    };
    // Letters take key indices 0 to 25, digits 26 to 35 and F1 to F12 36 to 47, so KEY_9 is 26 + 9
    // = 35. An unknown name gives the default control. The number after BUTTON_ is read leniently:
    // a leading space or minus sign is taken and X counts as 0, but an empty rest gives no
    // control.
    const Case cases[] = {
        {"key_a", {Control::Key, 0}},
        {"Key_A", {Control::Key, 0}},
        {"KEY_Z", {Control::Key, 25}},
        {"KEY_0", {Control::Key, 26}},
        {"KEY_9", {Control::Key, 35}},
        {"KEY_F1", {Control::Key, 36}},
        {"KEY_F12", {Control::Key, 47}},
        {"KEY_NUMPAD0", {Control::Key, 73}},
        {"KEY_NUMPAD9", {Control::Key, 82}},
        {"KEY_PRIOR", {Control::Key, 61}},
        {"KEY_PGUP", {Control::Key, 61}},
        {"KEY_PGDN", {Control::Key, 62}},
        {"KEY_BACK", {Control::Key, 56}},
        {"KEY_RMENU", {Control::Key, 68}},
        {"KEY_EQUALS", {Control::Key, 72}},
        {"KEY_ESC", {}},
        {"gamepad_black", {Control::PadButton, 10}},
        {"GAMEPAD_WHITE", {Control::PadButton, 9}},
        {"GAMEPAD_LEFT_TRIGGER", {Control::PadAxis, 4}},
        {"GAMEPAD_RIGHT_THUMB_Y", {Control::PadAxis, 3}},
        {"GAMEPAD_DPAD_RIGHT", {Control::PadButton, 14}},
        {"GAMEPAD_GUIDE", {}},
        {"AXIS_X", {Control::JoyAxis, 0}},
        {"axis_rz", {Control::JoyAxis, 5}},
        {"AXIS_W", {}},
        {"BUTTON_12", {Control::JoyButton, 12}},
        {"BUTTON_", {}},
        {"BUTTON_X", {Control::JoyButton, 0}},
        {"BUTTON_ 7", {Control::JoyButton, 7}},
        {"BUTTON_-3", {Control::JoyButton, -3}},
        {"BUTTON_2147483647", {Control::JoyButton, 2147483647}},
        {"BUTTON_2147483648", {}},  // beyond any index: no control rather than an overflow
        {"BUTTON_99999999999999999999", {}},
        {"JOY_BUTTON_1", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input::parseControl(c.text), c.control) << c.text;
}

TEST(ControlNames, NamesWriteBackToTheSameControl) {
    struct Case {
        Control control;
        const char* name;
    };
    // Where a key has two names, one is chosen for writing: 61 becomes KEY_PGUP, yet 62 becomes
    // KEY_NEXT although KEY_PGDN reads as 62 too. An index without a name gives an empty text, as
    // with key 83, just past KEY_NUMPAD9 at 82, or pad button 5, a gap inside the range. Joystick
    // button -1 still gets a name, matching the reader, which takes negative numbers.
    const Case cases[] = {
        {{Control::Key, 61}, "KEY_PGUP"},
        {{Control::Key, 62}, "KEY_NEXT"},
        {{Control::Key, 52}, "KEY_SPACE"},
        {{Control::Key, 83}, ""},
        {{Control::PadAxis, 4}, "GAMEPAD_LEFT_TRIGGER"},
        {{Control::PadButton, 5}, ""},
        {{Control::PadButton, 15}, ""},
        {{Control::JoyAxis, 6}, ""},
        {{Control::JoyAxis, 3}, "AXIS_RX"},
        {{Control::JoyButton, 3}, "BUTTON_3"},
        {{Control::JoyButton, -1}, "BUTTON_-1"},
        {{Control::None, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input::controlName(c.control), c.name) << c.control.kind << " " << c.control.index;

    // Every named control reads back as itself.
    for (int kind = Control::Key; kind <= Control::JoyButton; ++kind)
        for (int index = -1; index < 90; ++index) {
            // Indices -1 to 89 reach past both ends of the named keys, 0 to 82; those with an
            // empty name are passed over.
            Control control{static_cast<Control::Kind>(kind), index};
            std::string name = input::controlName(control);
            if (!name.empty()) {
                EXPECT_EQ(input::parseControl(name), control) << name;
            }
        }
}

TEST(ControlNames, DisplayNamesFollowThePadFamily) {
    // For a stick the sign of direction picks the side, so -5 gives LEFT just as -1 would, and 0
    // names the whole stick. Triggers have no sides and keep one name.
    struct Case {
        Control control;
        GamepadFamily family;
        int direction;
        const char* text;
    };
    const auto Xbox = GamepadFamily::Xbox, PS = GamepadFamily::PlayStation, Nin = GamepadFamily::Nintendo,
               Other = GamepadFamily::Other;
    // A pad index stands for a place on the pad, not a letter: button 0 is A, CROSS or B by
    // family.
    const Case cases[] = {
        {{Control::Key, 53}, Xbox, 0, "ENTER"},
        {{Control::Key, 52}, Xbox, 0, "SPACE"},
        {{Control::Key, 75}, Xbox, 0, "NUM 2"},
        {{Control::Key, 0}, Xbox, 0, "A"},
        {{Control::Key, 47}, Xbox, 0, "F12"},
        {{Control::Key, 61}, Xbox, 0, "PAGE UP"},
        {{Control::Key, 83}, Xbox, 0, ""},
        {{Control::PadButton, 0}, Xbox, 0, "A"},
        {{Control::PadButton, 0}, PS, 0, "CROSS"},
        {{Control::PadButton, 0}, Nin, 0, "B"},
        {{Control::PadButton, 6}, Other, 0, "MENU"},
        {{Control::PadButton, 4}, PS, 0, "CREATE"},
        {{Control::PadButton, 7}, Nin, 0, "LEFT STICK"},
        {{Control::PadButton, 15}, Xbox, 0, ""},
        {{Control::PadAxis, 1}, Xbox, 1, "LEFT STICK UP"},
        {{Control::PadAxis, 1}, Xbox, -1, "LEFT STICK DOWN"},
        {{Control::PadAxis, 1}, Xbox, 0, "LEFT STICK"},
        {{Control::PadAxis, 2}, PS, -5, "RIGHT STICK LEFT"},
        {{Control::PadAxis, 4}, Xbox, 1, "LT"},
        {{Control::PadAxis, 4}, PS, 0, "L2"},
        {{Control::PadAxis, 5}, Nin, -1, "ZR"},
        {{Control::PadAxis, 6}, Xbox, 0, ""},
        {{Control::JoyAxis, 3}, Xbox, 0, "AXIS RX"},
        {{Control::JoyAxis, 7}, Xbox, 0, ""},
        {{Control::JoyButton, 7}, Xbox, 0, "BUTTON 7"},
        {{Control::None, 0}, Xbox, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input::displayName(c.control, c.family, c.direction), c.text)
            << c.control.kind << " " << c.control.index;
}

TEST(ControlNames, ActionLabelsComeFromTheFirstBlockWithTwoLabelsElseTheFirstLabel) {
    // STEER's first block has a single label, so the second block, with Left and Right, wins and
    // the third comes too late. No BRAKE block has two labels, so the first label stays and the
    // other half is empty. HORN has no label and the last block no name, so neither gets an entry.
    const std::string text =
        "[BeginActionMap]\nName DRIVER1\n"
        "[BeginAction]\nName STEER\nControl KEY_LEFT 'Steer left'\n[EndAction]\n"
        "[BeginAction]\nName STEER\nControl KEY_A 'Left'\nControl2 KEY_D 'Right'\n[EndAction]\n"
        "[BeginAction]\nName STEER\nControl KEY_J 'J'\nControl2 KEY_L 'L'\n[EndAction]\n"
        "[BeginAction]\nname BRAKE\ncontrol KEY_S 'Brake'\n[EndAction]\n"
        "[BeginAction]\nName BRAKE\nControl KEY_X 'Other'\n[EndAction]\n"
        "[BeginAction]\nName HORN\nControl KEY_H\n[EndAction]\n"
        "[BeginAction]\nControl KEY_N 'Nameless'\n[EndAction]\n"
        "[EndActionMap]\n";
    auto labels = input::parseActionLabels(text);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels["STEER"].first, "Left");
    EXPECT_EQ(labels["STEER"].second, "Right");
    EXPECT_EQ(labels["BRAKE"].first, "Brake");
    EXPECT_EQ(labels["BRAKE"].second, "");
}

}  // namespace
