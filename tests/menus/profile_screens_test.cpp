// The new-profile screens on real front-end windows: letter case from caps lock and the two
// shift keys, the starting text, the characters each name allows, the bad-name check over word
// lists in a fixture "scripts.dat", and the logo and phone choosers.
#include "menus/profile_screens.h"

#include <gtest/gtest.h>

#include "tests/support/menu_screen_fixture.h"
#include "tests/support/dat_writer.h"
#include "tests/support/log_capture.h"

namespace {

using frontend::UiCode;
using menu_testing::button;
using menu_testing::textElement;
using tarnvale::ProfileScreens;

// Each test starts with the keyboard screen open at the player's name. Seven keys stand for the
// full keyboard: a letter, a digit, a symbol and the four special keys, enough to reach each rule
// about characters and case.
class ProfileScreensTest : public menu_testing::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        const std::vector<std::string> keys = {"BA", "B1", "B_", "SPACE", "SHIFT", "BACKSPACE", "DONE"};
        std::vector<assets::UiElement> elements;
        // Chains the keys in list order through the last two arguments: "B1" gets "BA" and "B_" as
        // neighbours. The ends get an empty id, and the test on i keeps the unsigned i - 1 from
        // wrapping at 0.
        for (std::size_t i = 0; i < keys.size(); ++i)
            elements.push_back(button(keys[i], 0.5f, "", "", i > 0 ? keys[i - 1] : "",
                                      i + 1 < keys.size() ? keys[i + 1] : ""));
        for (const char* id : {"INSTRUCTION", "STRING", "SELECTC", "SYMBOLS_TEXT", "STRING_SMALL"})
            elements.push_back(textElement(id));
        layout("keyboard", elements);
        std::vector<std::string> logos;
        // One logo more than the 19 the chooser keeps, so that the logo test can see an item
        // dropped.
        for (int i = 0; i < 20; ++i)
            logos.push_back("logo" + std::to_string(i));
        layout("chooselogo", {menu_testing::menuElement("MENU", logos)});
        layout("choosephone", {menu_testing::menuElement("MOBILENAMES", {"a", "b", "c"}),
                               menu_testing::menuElement("PHONEMENU", {"a", "b", "c"})});
        // The lists are untidy on purpose: spaces around a word, a capital, a blank line and both
        // kinds of line ending. The loader has to trim, lower the case and skip the blank line to
        // arrive at "darn" and "heck".
        testing_support::DatWriter()
            .stored("profanities.txt", "  Darn \r\n\r\nheck\n")
            .stored("nonprofanities.txt", "checkpoint\r\n")
            .write(dir, "scripts.dat");
        keyboard = open("keyboard");
        screens.start();
        screens.openKeyboard(*keyboard);
    }

    // Goes the on-screen way, by focus and Select, and hands back the step's result. type() below
    // goes the real keyboard's way, which has no result, so its effect is read from the text and
    // the sounds.
    int press(const std::string& key) {
        later();
        screens.focus->focus(key);
        return screens.stepKeyboard(*keyboard, UiCode::Select, sounds);
    }
    void type(char32_t c) {
        later();
        screens.type(*keyboard, c, sounds);
    }
    std::string shown(const std::string& id) { return keyboard->screen->state(id).text; }
    // Takes an element as enabled when the third component of its text colour is exactly 1. A
    // change to the colours of enabled or disabled keys must be matched here.
    bool drawnEnabled(const std::string& id) { return keyboard->screen->state(id).textColour[2] == 1.0f; }

    std::vector<std::string> lines = menu_testing::numberedLines(500);
    // Constructed before SetUp writes "scripts.dat", so the word lists are found only because they
    // are read after construction. It must stay below lines, since members are initialised in the
    // order they are declared.
    ProfileScreens screens{lines, dir.path().string()};
    std::unique_ptr<play::FrontEndWindow> keyboard;
};

TEST_F(ProfileScreensTest, LetterCaseFollowsCapsLockAndBothShiftKeys) {
    struct Case {
        bool capsLock, shiftOnce, shiftHeld;
        const char* pressed;  // the on-screen key "A"
        const char* typed;    // "a" and "A" on the real keyboard
    };
    // An on-screen letter is a capital when just one of caps lock and shift, armed or held, is on.
    // A typed letter brings its own case, so shiftHeld does not alter it: caps lock swaps it ("aA"
    // becomes "Aa"), and an armed SHIFT overrides it, giving "AA" without caps lock and "aa" with
    // it.
    const Case cases[] = {
        {false, false, false, "a", "aA"}, {true, false, false, "A", "Aa"}, {true, true, false, "a", "aa"},
        {false, true, false, "A", "AA"},  {false, false, true, "A", "aA"}, {true, false, true, "a", "Aa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capsLock << c.shiftOnce << c.shiftHeld);
        // Run again before each key, because the key before it has cleared shiftOnce.
        const auto set = [&] {
            screens.capsLock = c.capsLock;
            screens.shiftOnce = c.shiftOnce;
            screens.shiftHeld = c.shiftHeld;
        };
        screens.text.clear();
        screens.replaceText = false;
        set();
        screens.show(*keyboard);
        EXPECT_EQ(shown("BA"), c.pressed);
        press("BA");
        EXPECT_FALSE(screens.shiftOnce);  // any key press disarms SHIFT
        set();
        type('a');
        EXPECT_FALSE(screens.shiftOnce);
        set();
        type('A');
        EXPECT_EQ(screens.text, std::string(c.pressed) + c.typed);
    }

    // SHIFT stays armed while the focus moves; the second select or the real shift disarms it.
    screens.shiftHeld = false;
    screens.capsLock = false;
    press("SHIFT");
    EXPECT_TRUE(screens.shiftOnce);
    later();
    screens.stepKeyboard(*keyboard, UiCode::Left, sounds);
    EXPECT_TRUE(screens.shiftOnce);
    later();
    // While SHIFT is armed, Select2 only disarms it and leaves caps lock alone. The same code sent
    // again, with nothing armed, turns caps lock on.
    screens.stepKeyboard(*keyboard, UiCode::Select2, sounds);
    EXPECT_FALSE(screens.shiftOnce);
    EXPECT_FALSE(screens.capsLock);
    later();
    screens.stepKeyboard(*keyboard, UiCode::Select2, sounds);
    EXPECT_TRUE(screens.capsLock);
    press("SHIFT");
    screens.setShiftHeld(*keyboard, true, sounds);
    EXPECT_FALSE(screens.shiftOnce);
}

TEST_F(ProfileScreensTest, TheStartingTextGivesWayToTypingAndToBothBackspaces) {
    // The fixture's texts are numbered, so "L167" tells which line the screen picked.
    EXPECT_EQ(shown("STRING"), "L167");
    EXPECT_EQ(shown("INSTRUCTION"), "L472");
    for (const char* id : {"SELECTC", "SYMBOLS_TEXT", "STRING_SMALL"})
        EXPECT_FALSE(keyboard->screen->visible(id));
    press("BACKSPACE");
    EXPECT_EQ(screens.text, "L16");
    type('x');
    EXPECT_EQ(screens.text, "L16x");

    screens.ask(ProfileScreens::kPlayerName, false);
    // Character 8 is the real keyboard's backspace. Right after ask() it clears the whole starting
    // text, where the on-screen key above took one character off the text that openKeyboard left.
    type(8);
    EXPECT_EQ(screens.text, "");
    EXPECT_FALSE(drawnEnabled("DONE"));
    // Drops the sounds of earlier steps, so that the list compared below holds only the refusal of
    // an empty name.
    played.clear();
    EXPECT_EQ(press("DONE"), ProfileScreens::kStay);
    EXPECT_EQ(played, std::vector<std::string>{"NO"});

    screens.ask(ProfileScreens::kPlayerName, false);
    type('q');
    EXPECT_EQ(screens.text, "q");

    // DONE on an untouched starting text accepts that text; asking again keeps it.
    screens.ask(ProfileScreens::kPlayerName, false);
    EXPECT_EQ(press("DONE"), ProfileScreens::kAccepted);
    EXPECT_EQ(screens.name, "L167");
    screens.name = "Ann";
    // With true the text comes from the stored name instead of the starting line, as the directly
    // assigned "Ann" shows.
    screens.ask(ProfileScreens::kPlayerName, true);
    EXPECT_EQ(screens.text, "Ann");
}

TEST_F(ProfileScreensTest, NamesHoldLettersAndDigitsUpToFifteenAndCrewNamesSpaces) {
    screens.replaceText = false;
    screens.text.clear();
    played.clear();
    // Four refusals by both routes: a space typed and pressed, a symbol pressed and an accented
    // letter typed. Each must play "NO" and add nothing.
    type(' ');
    press("SPACE");
    press("B_");
    type(U'é');
    EXPECT_EQ(screens.text, "");
    EXPECT_EQ(played, (std::vector<std::string>{"NO", "NO", "NO", "NO"}));
    EXPECT_FALSE(drawnEnabled("SPACE"));
    EXPECT_FALSE(drawnEnabled("B_"));
    EXPECT_TRUE(drawnEnabled("B1"));

    screens.ask(ProfileScreens::kCrewName, false);
    screens.show(*keyboard);
    EXPECT_EQ(screens.text, "L169");
    EXPECT_EQ(shown("INSTRUCTION"), "L473");
    EXPECT_TRUE(drawnEnabled("SPACE"));
    press("B1");
    press("SPACE");
    // The "1" replaced the starting text and the space followed it, so 13 of these 20 letters fit
    // into the 15 characters.
    for (int i = 0; i < 20; ++i)
        type('z');
    EXPECT_EQ(screens.text, "1 zzzzzzzzzzzzz");
    played.clear();
    type('z');
    EXPECT_TRUE(played.empty());  // a sixteenth character is ignored silently
    EXPECT_EQ(press("DONE"), ProfileScreens::kAccepted);
    EXPECT_EQ(screens.crewName, "1 zzzzzzzzzzzzz");
    EXPECT_EQ(screens.name, "");
}

TEST_F(ProfileScreensTest, TheWordListsRefuseBadWordsThatGoodWordsDoNotExcuse) {
    // Case and spaces are ignored, so "D a r n" is caught, but a digit inside the word breaks the
    // match. "Checkpoint" contains "heck" and is excused by the good list. In "heckcheckpoint" the
    // first "heck" lies outside the good word and still passes, so the excuse reaches beyond the
    // bad word it covers.
    const std::pair<const char*, bool> cases[] = {
        {"D a r n", true},       {"da4rn", false},  {"my HECK crew", true},
        {"Checkpoint", false},   {"heckcheckpoint", false}, {"plain", false},
    };
    for (const auto& [candidate, refused] : cases)
        EXPECT_EQ(screens.badName(candidate), refused) << candidate;
    EXPECT_EQ(screens.badWords, (std::vector<std::string>{"darn", "heck"}));

    screens.ask(ProfileScreens::kCrewName, false);
    for (char c : std::string("d a rn"))
        type(static_cast<char32_t>(c));
    EXPECT_EQ(press("DONE"), ProfileScreens::kBadName);
    EXPECT_EQ(screens.crewName, "");

    testing_support::LogCapture log;
    testing_support::TempDir nowhere;
    ProfileScreens unchecked(lines, nowhere.path().string());
    // Without the list no name is refused. Two checks leave one message, so a missing list is
    // reported once and not for each name.
    EXPECT_FALSE(unchecked.badName("darn"));
    EXPECT_FALSE(unchecked.badName("heck"));
    EXPECT_EQ(log.count("profiles: no profanities.txt; names are not checked", 2), 1);
}

TEST_F(ProfileScreensTest, TheLogoMenuDropsItsExtraItemAndThePhoneFollowsTheNames) {
    auto logos = open("chooselogo");
    screens.logo = 18;
    screens.openLogo(*logos);
    const frontend::Menu& menu = *logos->menus->find("MENU");
    ASSERT_EQ(menu.items.size(), 19u);
    EXPECT_EQ(menu.selected, 18);
    // The dropped item is not the last one: "logo19" moves from index 19 to 18. The window's menu
    // and the screen's own list of actions must shrink together, and opening the screen again must
    // not drop another.
    EXPECT_EQ(menu.items[18].action, "logo19");
    EXPECT_EQ(logos->screen->menuActions("MENU").size(), 19u);
    screens.openLogo(*logos);
    EXPECT_EQ(menu.items.size(), 19u);
    logos->menus->find("MENU")->select(4);
    // stepLogo does not move the selection itself: after Down the menu is still at 4, and only
    // Select stores it.
    EXPECT_EQ(screens.stepLogo(*logos, UiCode::Down), ProfileScreens::kStay);
    EXPECT_EQ(screens.stepLogo(*logos, UiCode::Select), ProfileScreens::kAccepted);
    EXPECT_EQ(screens.logo, 4);
    EXPECT_EQ(screens.stepLogo(*logos, UiCode::Back), ProfileScreens::kBack);

    auto phones = open("choosephone");
    screens.phone = 1;
    screens.openPhone(*phones);
    EXPECT_EQ(phones->menus->find("PHONEMENU")->selected, 1);
    phones->menus->find("MOBILENAMES")->select(2);
    // Even a step without input copies the selection of the names to the phone menu, so the two
    // stay in line.
    EXPECT_EQ(screens.stepPhone(*phones, UiCode::None), ProfileScreens::kStay);
    EXPECT_EQ(phones->menus->find("PHONEMENU")->selected, 2);
    EXPECT_EQ(screens.stepPhone(*phones, UiCode::Select), ProfileScreens::kAccepted);
    EXPECT_EQ(screens.phone, 2);  // the item's value
    EXPECT_EQ(screens.stepPhone(*phones, UiCode::Back), ProfileScreens::kBack);

    // Before the keyboard opens, its steps do nothing.
    ProfileScreens fresh(lines, "");
    EXPECT_EQ(fresh.stepKeyboard(*keyboard, UiCode::Back, sounds), ProfileScreens::kStay);
}

}  // namespace
