// Loading a window with its captions, the element records and the editing of menu item lines.
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/parse_error_text.h"
#include "tests/ui/ui_screen_fixture.h"

namespace {

using testing_support::uiElement;
using ui_testing::UiScreenTest;

// The fixture's window is asked for as TEST here. Both screens must be alive when the meshes are
// counted, because a screen destroys its mesh when it goes; dropping `screen` early would leave
// one mesh instead of two.
TEST_F(UiScreenTest, WindowIsReadByItsLowerCasedNameAndMissingWindowsAreNamed) {
    auto screen = screenWith({uiElement("Box", "Back", 0.1f, 0.2f, 0.3f, 0.4f)});
    auto upper = open("TEST");
    ASSERT_EQ(upper->window.elements.size(), 1u);
    EXPECT_EQ(upper->window.elements[0].id, "Back");
    EXPECT_FLOAT_EQ(upper->window.elements[0].w, 0.3f);
    EXPECT_EQ(device.meshes.size(), 2u);  // one quad mesh per screen

    // The lookup ignores case, but the message repeats the name as the caller wrote it, so Foo
    // keeps its capital.
    EXPECT_EQ(testing_support::errorText([&] { open("Foo"); }), "no window Foo in ui.dat");
    EXPECT_THROW(open("Foo"), std::runtime_error);
}

TEST_F(UiScreenTest, BadLayoutPassesItsParseErrorOn) {
    // The error has to arrive as core::ParseError itself; a loader that caught it and threw
    // another type in its place would fail here.
    game.file("windows\\broken.ui", testing_support::toBytes("[BeginUI]\r\nBeginBox\r\nEndBox\r\n[EndUI]\r\n"));
    EXPECT_THROW(open("broken"), core::ParseError);
}

class UiScreenCaptions : public UiScreenTest {
protected:
    // The base SetUp runs first and these files are added on top. The english entry gives no more
    // than its id, yet the cases below store its captions under english with the extension eng, so
    // a bare entry has to work for the fallback too. The layers must be set before loadLanguages
    // is called, since that is how the table written here is found.
    void SetUp() override {
        UiScreenTest::SetUp();
        dir.write("program/config/languages.toml",
                  "[[language]]\nid = \"english\"\n\n"
                  "[[language]]\nid = \"german\"\nletter = \"g\"\ncaptions = \"german\"\nextension = \"ger\"\n");
        core::setLayers({(dir.path() / "program").string(), {}});
        assets::UiWindow layout;
        game.window("main", layout);
    }
};

// The argument picks the language if the table knows it, and otherwise the current language stays.
// If that language has no caption file the english one is read, and without either the captions
// stay empty. For example, "klingon" with german current gives {"Ja"}, while "german" with nothing
// but an english file gives {"Yes"}.
TEST_F(UiScreenCaptions, ChosenLanguageFallsBackToEnglishThenToNone) {
    struct Case {
        const char* name;
        bool german;
        bool english;
        const char* current;  // language made current before loading
        const char* argument;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"german file", true, true, "english", "German", {"Ja"}},
        {"english fallback", false, true, "english", "german", {"Yes"}},
        {"neither file", false, false, "english", "german", {}},
        {"current language", true, true, "german", "", {"Ja"}},
        {"unknown keeps current", true, true, "german", "klingon", {"Ja"}},
        {"unknown keeps english", true, true, "english", "klingon", {"Yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its captions to a copy, so a file given to one case cannot turn up as a
        // fallback in the next.
        testing_support::UiGame files = game;
        if (c.german)
            files.captions("german", "main", "ger", {"Ja"});
        if (c.english)
            files.captions("english", "main", "eng", {"Yes"});
        // The current language outlives a case, so it is set anew each time, and before the
        // constructor, which reads the captions.
        assets::setLanguage(assets::findLanguage(assets::loadLanguages(), c.current));
        testing_support::TempDir folder;
        // The folder is new for each case and declared before the screen, so it is removed after
        // the screen is gone. MAIN also has to find both the window and the captions stored as
        // "main".
        scene::UiScreen screen(device, files.write(folder).string(), "MAIN", c.argument);
        EXPECT_EQ(screen.captions, c.expected);
    }
}

// Asking visible() about an element without a state answers true and must not create one, which
// the empty map confirms. The first setter then creates a single entry under the lower-cased id,
// however the caller spells it.
TEST_F(UiScreenTest, StatesAreKeptByLowerCasedIdAndMadeOnlyBySetters) {
    auto screen = screenWith({uiElement("Box", "Title", 0, 0, 1, 1)});
    EXPECT_TRUE(screen->visible("title"));
    EXPECT_TRUE(screen->states.empty());

    screen->setVisible("TITLE", false);
    EXPECT_FALSE(screen->visible("title"));
    ASSERT_EQ(screen->states.count("title"), 1u);

    // The clock is moved off its start value first, otherwise the reset to 1.5 by setText could
    // not be seen. The second round shows that a later change of text restarts it as well, not
    // just the first one.
    screen->state("Title").textClock = 0.2f;
    screen->setText("title", "one");
    EXPECT_FLOAT_EQ(screen->state("title").textClock, 1.5f);
    screen->state("Title").textClock = 0.7f;
    screen->setText("title", "two");
    EXPECT_FLOAT_EQ(screen->state("title").textClock, 1.5f);
    EXPECT_TRUE(screen->state("title").hasText);

    // No element is called "nowhere". Setters accept such an id and keep the state, so a caller
    // need not check that the window has the element.
    screen->setHighlighted("nowhere", false);
    EXPECT_EQ(screen->state("NOWHERE").highlighted, 0);
    const float red[4] = {1, 0, 0, 0.5f};
    screen->setTextColour("nowhere", red);
    EXPECT_TRUE(screen->state("nowhere").textColourSet);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(screen->state("nowhere").textColour, (scene::UiScreen::Colour{1, 0, 0, 0.5f}));
    screen->setUVs("nowhere", 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(screen->state("nowhere").uvs, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
}

class UiScreenMenuLines : public UiScreenTest {
protected:
    // The first element holds eight properties: ItemHeight, then seven item lines with mixed case,
    // a textured item, caption numbers that are out of range, negative or too large for an int,
    // and two lines cut short. The second element has the same id in another case, which lets the
    // tests tell first-element calls from those that reach both.
    std::unique_ptr<scene::UiScreen> menuScreen() {
        return screenWith({uiElement("Menu", "Options",
                                     0, 0, 1, 1,
                                     {"ItemHeight 0.05", "AddItem 0 0 PLAY 0", "additem 5 0 Back 0",
                                      "AddTexturedItem tex_a tex_b 1 0 back 0", "additem -1 0 quit 0",
                                      "additem 99999999999 0 big 0", "additem", "additem 2"}),
                          uiElement("Menu", "options", 0, 0, 1, 1, {"additem 0 0 back 0", "additem 1 0 keep 0"})},
                         {"Play", "Textured", "Third"});
    }
};

// Only the first element with the id is read, so "keep" is not in the list. A caption number
// without a caption gives an empty string: 5, -1 and 99999999999 all do. The two short lines give
// two captions but one action between them, so the lists have seven and six entries and an index
// need not mean the same item in both.
TEST_F(UiScreenMenuLines, CaptionsAndActionsComeFromTheItemLines) {
    auto screen = menuScreen();
    EXPECT_EQ(screen->menuCaptions("OPTIONS"),
              (std::vector<std::string>{"Play", "", "Textured", "", "", "", "Third"}));
    EXPECT_EQ(screen->menuActions("options"), (std::vector<std::string>{"play", "back", "back", "quit", "big", ""}));
    EXPECT_TRUE(screen->menuCaptions("missing").empty());
}

TEST_F(UiScreenMenuLines, EraseByActionRemovesEveryMatchInEveryElementOfTheId) {
    auto screen = menuScreen();
    // The action is compared without case and found in textured items too, where two texture names
    // push it two arguments further along. The first element goes from eight properties to six,
    // the second from two to one.
    screen->eraseMenuItem("options", "Back");
    EXPECT_EQ(screen->menuActions("options"), (std::vector<std::string>{"play", "quit", "big", ""}));
    EXPECT_EQ(screen->window.elements[0].properties.size(), 6u);  // ItemHeight and the short lines stay
    EXPECT_EQ(screen->window.elements[1].properties.size(), 1u);
}

TEST_F(UiScreenMenuLines, EraseAtAndDuplicateWorkOnTheFirstElementWithThatManyItems) {
    auto screen = menuScreen();
    // Indices count item lines and not properties. ItemHeight is properties[0] and play is
    // properties[1], so item 1 is properties[2], and its copy goes in directly behind it at
    // properties[3].
    screen->duplicateMenuItem("options", 1);
    EXPECT_EQ(screen->menuActions("options"),
              (std::vector<std::string>{"play", "back", "back", "back", "quit", "big", ""}));
    EXPECT_EQ(screen->window.elements[0].properties[3].args, screen->window.elements[0].properties[2].args);

    screen->eraseMenuItemAt("options", 0);
    EXPECT_EQ(screen->menuActions("options").front(), "back");
    // Only the first element has a ninth item line; the second keeps its two.
    screen->eraseMenuItemAt("options", 20);
    EXPECT_EQ(screen->window.elements[1].properties.size(), 2u);

    auto two = screenWith({uiElement("Menu", "m", 0, 0, 1, 1, {"additem 0 0 a 0", "additem 1 0 b 0"})});
    // Copying the last item puts the new line at the very end of the list, the edge case of the
    // insertion.
    two->duplicateMenuItem("m", 1);
    EXPECT_EQ(two->menuActions("m"), (std::vector<std::string>{"a", "b", "b"}));
}

// The type is compared without case. A MenuType without a value, a menu without the property and
// an id that no element has all fall back to vertical.
TEST_F(UiScreenTest, VerticalMenuUnlessTheTypeSaysHorizontal) {
    auto screen = screenWith({uiElement("Menu", "across", 0, 0, 1, 1, {"MenuType HoRiZoNtAl"}),
                              uiElement("Menu", "bare", 0, 0, 1, 1, {"MenuType"}),
                              uiElement("Menu", "down", 0, 0, 1, 1, {"MenuType vertical"}),
                              uiElement("Menu", "plain", 0, 0, 1, 1)});
    EXPECT_FALSE(screen->verticalMenu("Across"));
    EXPECT_TRUE(screen->verticalMenu("bare"));
    EXPECT_TRUE(screen->verticalMenu("down"));
    EXPECT_TRUE(screen->verticalMenu("plain"));
    EXPECT_TRUE(screen->verticalMenu("missing"));
}

TEST_F(UiScreenTest, MoveElementsShiftsTheHalfOpenBand) {
    auto screen = screenWith({uiElement("Box", "above", 0, 0.4f, 1, 0.1f), uiElement("Box", "in", 0, 0.5f, 1, 0.1f),
                              uiElement("Box", "edge", 0, 0.8f, 1, 0.1f)});
    screen->moveElements(0.5f, 0.8f, 0.1f);
    EXPECT_FLOAT_EQ(screen->window.elements[0].y, 0.4f);
    EXPECT_FLOAT_EQ(screen->window.elements[1].y, 0.6f);
    EXPECT_FLOAT_EQ(screen->window.elements[2].y, 0.8f);
}

TEST_F(UiScreenTest, ScreenDestroysItsMeshTexturesAndFontPages) {
    game.texture("panel", testing_support::makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1));
    game.font("body", 800, testing_support::blockFont("ab", 4, 4, 4, 5));
    auto screen = screenWith({});
    ASSERT_NE(screen->texture("panel"), 0u);
    ASSERT_NE(screen->font("body", 800), nullptr);
    EXPECT_EQ(screen->texture("absent"), 0u);
    // One texture is the panel and the other the font's page. The failed lookup of "absent"
    // returned 0 and added none.
    EXPECT_EQ(device.textures.size(), 2u);
    // The screen gives back what it created on the device, so the device has to outlive it.
    screen.reset();
    EXPECT_TRUE(device.textures.empty());
    EXPECT_TRUE(device.meshes.empty());
}

}  // namespace
