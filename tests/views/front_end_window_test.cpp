// Front-end windows on the recording device: layouts by name or file, movies of movie elements,
// erasing menu items, menu rows and views, transitions finished by a key, remembered selections;
// and the message box on a fixture "msgbox" layout.
#include "views/front_end_window.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "views/movie_player.h"
#include "views/msg_box.h"

namespace {

using frontend::UiCode;
using testing_support::uiElement;

// Fixture for windows built from an in-memory game: a test registers its layouts with window(),
// and open() or settings() then writes the game to the temporary folder that the window loads
// from. A layout must therefore be registered before the open() that needs it.
class FrontEndWindowTest : public ::testing::Test {
protected:
    // The device is put inside a frame up front, so tests can call a window's draw without
    // starting one.
    void SetUp() override { device.beginFrame(gfx::FrameParams{}); }

    // Only adds the layout to the game in memory; it reaches the disk at the next settings() call.
    void window(const std::string& name, const std::vector<assets::UiElement>& elements) {
        assets::UiWindow layout;
        layout.elements = elements;
        game.window(name, layout);
    }
    // Writes the whole game again on each call, so the returned folder holds everything registered
    // so far.
    play::ScreenSettings settings() {
        play::ScreenSettings result;
        result.gameFolder = game.write(dir).string();
        return result;
    }
    // An empty file means the layout is looked up by the window's name. Each call loads a separate
    // window, so items erased in one are still present in the next.
    std::unique_ptr<play::FrontEndWindow> open(const std::string& name, const std::string& file = "") {
        return std::make_unique<play::FrontEndWindow>(device, settings(), name, file);
    }

    // Declared first and so destroyed last: the folder outlasts the other members.
    testing_support::TempDir dir;
    testing_support::UiGame game;
    testing_support::RecordingDevice device;
};

// Takes the lines by value, so the shared kItems stays unchanged when a test adds a line to it.
std::vector<std::string> with(std::vector<std::string> lines, const std::string& more) {
    lines.push_back(more);
    return lines;
}

// The third word after additem is the item's action, which the erase calls match. The capital in
// Back lets a test check that case is ignored.
const std::vector<std::string> kItems = {"additem 0 0 play 0", "additem 1 0 Back 0", "additem 2 0 quit 0"};

// A given file wins over the name when the layout is looked up, both lookups ignore case, and the
// window keeps its name exactly as it was passed.
TEST_F(FrontEndWindowTest, LayoutComesFromTheFileOrTheNameAndFlagsFromTheSettings) {
    window("main", {uiElement("Box", "from_main", 0, 0, 1, 1)});
    window("other", {uiElement("Box", "from_other", 0, 0, 1, 1)});
    auto byName = open("MAIN");
    ASSERT_EQ(byName->screen->window.elements.size(), 1u);
    EXPECT_EQ(byName->screen->window.elements[0].id, "from_main");
    EXPECT_EQ(byName->name, "MAIN");
    auto byFile = open("main", "Other");
    ASSERT_EQ(byFile->screen->window.elements.size(), 1u);
    EXPECT_EQ(byFile->screen->window.elements[0].id, "from_other");
    EXPECT_EQ(byFile->name, "main");
    // A name without a layout makes opening fail with this text; the message box handles the same
    // case by drawing itself plainly.
    EXPECT_EQ(testing_support::errorText([&] { open("nowhere"); }), "no window nowhere in ui.dat");

    play::ScreenSettings flags = settings();
    flags.layout43 = true;
    flags.fontLayout = true;
    play::FrontEndWindow flagged(device, flags, "main", "");
    EXPECT_EQ(flagged.screen->fourByThree, 1);
    EXPECT_EQ(flagged.screen->spanFonts, 1);
}

// The first element is a Movie without a movie line and the second has the line but is a Box, so
// both are passed over and the third supplies intro.
TEST_F(FrontEndWindowTest, MovieComesFromTheFirstMovieElementThatNamesOne) {
    window("w", {uiElement("Movie", "first", 0, 0, 1, 1), uiElement("Box", "box", 0, 0, 1, 1, {"Movie boxes"}),
                 uiElement("MOVIE", "second", 0, 0, 1, 1, {"Movie intro", "Looped"})});
    auto w = open("w");
    EXPECT_EQ(w->movie(), "intro");
    w->setMovie("FIRST", "");
    // The empty name set on the first element hides intro, although the later element still names
    // it in the layout.
    EXPECT_EQ(w->movie(), "");
    w->setMovie("first", "loop", true);
    EXPECT_EQ(w->movie(), "loop");
}

// An erase must remove the item from both the menu and the screen's layout, or the drawn rows and
// the selectable ones would no longer match.
TEST_F(FrontEndWindowTest, ErasingItemsKeepsTheLayoutAndTheSelectionInStep) {
    window("w", {uiElement("Menu", "m", 0, 0, 1, 1, kItems)});
    auto w = open("w");
    EXPECT_TRUE(w->eraseMenuItem("M", "BACK"));
    // The item went with the call before, so a repeated erase reports false, as does an unknown
    // menu.
    EXPECT_FALSE(w->eraseMenuItem("m", "back"));
    EXPECT_FALSE(w->eraseMenuItem("nothing", "play"));
    EXPECT_EQ(w->screen->menuActions("m"), (std::vector<std::string>{"play", "quit"}));

    struct Case {
        const char* name;
        std::function<void(play::FrontEndWindow&)> erase;
        // The row expected to be selected once the erase is done.
        int selected;
    };
    // Each case erases the selected row 2 of three. Erasing by index or erasing the last leaves
    // the selection on the new last row, 1, while erasing by action puts it back on row 0.
    const Case cases[] = {
        {"by index", [](play::FrontEndWindow& f) { f.eraseMenuItemAt("m", 2); }, 1},
        {"last", [](play::FrontEndWindow& f) { f.eraseLastMenuItem("m"); }, 1},
        {"by action", [](play::FrontEndWindow& f) { f.eraseMenuItem("m", "quit"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = open("w");
        fresh->menus->find("m")->select(2);
        c.erase(*fresh);
        EXPECT_EQ(fresh->menus->find("m")->items.size(), 2u);
        EXPECT_EQ(fresh->menus->find("m")->selected, c.selected);
        EXPECT_EQ(fresh->screen->menuActions("m").size(), 2u);
    }
    // Index 5 is past the two remaining items, so the call changes nothing.
    w->eraseMenuItemAt("m", 5);
    EXPECT_EQ(w->menus->find("m")->items.size(), 2u);
}

// A draw computes each menu's row count and slide limit from the target's height and copies the
// menu's state to the screen, so these values are read only after the first draw.
TEST_F(FrontEndWindowTest, DrawingHandsRowsViewsAndLooksToTheScreen) {
    window("w", {uiElement("Menu", "tall", 0, 0.1f, 1, 0.5f, with(kItems, "ItemHeight 0.05")),
                 uiElement("Menu", "plain", 0, 0, 1, 0.9f, kItems),
                 uiElement("Menu", "centred", 0, 0, 1, 1, with(kItems, "OptionCentered")),
                 uiElement("Box", "fade", 0, 0, 1, 1, {"Transition fade 1"})});
    auto w = open("w");
    w->menus->find("tall")->setEnabled(1, false);
    play::MoviePlayer player(device, dir.path().string());
    w->draw(device, player, 1280, 720, 0, 0.5f);
    const frontend::Menu& tall = *w->menus->find("tall");
    EXPECT_EQ(tall.rows, 8);  // trunc(360 / 39 - 1)
    // The element's top is 0.1 * 720 = 72, so the limit is 649 / 39, about 16.64 rows.
    EXPECT_NEAR(tall.slideLimit, (721 - 72) / 39.0f, 1e-4);
    EXPECT_EQ(w->menus->find("plain")->rows, 1);
    EXPECT_FLOAT_EQ(w->menus->find("centred")->slideLimit, 0);
    const scene::UiScreen::MenuView& view = w->screen->menuViews.at("tall");
    EXPECT_EQ(view.disabled, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(view.helpCaption, 0);
    // One look for each element in layout order, which makes index 3 the fading box.
    ASSERT_EQ(w->screen->looks.size(), 4u);
    EXPECT_FLOAT_EQ(w->screen->looks[3].alpha, 0);  // drawn before the advance
    w->draw(device, player, 1280, 720, 0.5f, 0.5f);
    // The first draw's 0.5 s shows up here, halfway through a fade of 1.
    EXPECT_FLOAT_EQ(w->screen->looks[3].alpha, 0.5f);
}

// The key that cuts the entry transition short is not swallowed: the same step also moves the
// selection from 0 to 1. The hidden menu ignores the key, but its slide still advances.
TEST_F(FrontEndWindowTest, AKeyEndsTheEntryAndStillMovesHiddenMenusOnlySlide) {
    window("w", {uiElement("Menu", "m", 0, 0, 1, 1, with(kItems, "Transition slide_lr 1 1")),
                 uiElement("Menu", "hidden", 0, 0, 1, 1, kItems)});
    auto w = open("w");
    w->screen->setVisible("HIDDEN", false);
    // Opening starts the entry transition that the step below has to end.
    w->opened(frontend::Navigator{});
    EXPECT_TRUE(w->transitions->running());
    const auto [moved, slid] = w->step(UiCode::Down, 0.1f);
    EXPECT_TRUE(moved);
    EXPECT_EQ(slid, 0);
    EXPECT_FALSE(w->transitions->running());
    EXPECT_EQ(w->menus->find("m")->selected, 1);
    EXPECT_EQ(w->menus->find("hidden")->selected, 0);
    EXPECT_GT(w->menus->find("hidden")->shown, 0);
}

// The navigator carries the selection from the closing window to the opened one, so closing must
// come before opened with the same navigator. The two names differ only in case and still match.
TEST_F(FrontEndWindowTest, SelectionsSurviveClosingAndOpening) {
    window("w", {uiElement("Menu", "m", 0, 0, 1, 1, kItems)});
    frontend::Navigator navigator;
    auto first = open("Options", "w");
    first->menus->find("m")->select(2);
    first->closing(navigator);
    auto second = open("options", "w");
    second->opened(navigator);
    EXPECT_EQ(second->menus->find("m")->selected, 2);
}

TEST_F(FrontEndWindowTest, MissingMoviesDrawNothingAndAreNotSearchedAgain) {
    window("w", {uiElement("Movie", "clip", 0, 0, 1, 1, {"Movie absent"})});
    auto w = open("w");
    // A leftover non-zero handle, so the zero expected below proves that drawing cleared it.
    w->screen->state("clip").movie = 99;
    play::MoviePlayer player(device, dir.path().string());
    testing_support::LogCapture log;
    w->draw(device, player, 1280, 720, 0, 0);
    w->draw(device, player, 1280, 720, 0, 0);
    EXPECT_EQ(w->screen->state("clip").movie, 0u);
    // Two draws but one message: the failed lookup is remembered.
    EXPECT_EQ(log.count("movie absent: cannot play", 2), 1);
}

// Adds a msgbox layout holding both the yes/no menus and the continue element, so one layout
// serves either kind of box, and records the sounds the box asks for.
class MsgBoxTest : public FrontEndWindowTest {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called here to begin the frame.
        FrontEndWindowTest::SetUp();
        window("msgbox", {uiElement("Text", "TITLE", 0, 0, 1, 0.1f, {"Caption 0"}),
                          uiElement("Text", "msg_data", 0, 0.2f, 1, 0.3f),
                          uiElement("Menu", "MSG_MENU", 0, 0.6f, 1, 0.2f,
                                    {"additem 1 0 yes 0", "additem 2 0 no 0", "selectitem 0"}),
                          uiElement("Menu", "MSG_MENU_BACK", 0, 0.6f, 1, 0.2f,
                                    {"additem 1 0 yes 0", "additem 2 0 no 0"}),
                          uiElement("Box", "MSG_CONTINUE", 0, 0.9f, 1, 0.1f)});
        game.captions("english", "msgbox", "eng", {"Title", "Yes", "No"});
        // Sound names are collected in order instead of being played.
        sounds.sink = [this](const std::string& name) { played.push_back(name); };
    }

    // Moves the sound clock on by 1 before each step, so no two steps share a clock value, while
    // the box itself advances by only 1/60.
    play::MsgBox::Answer step(play::MsgBox& box, UiCode code) {
        sounds.clock += 1;
        return box.step(code, 1.0f / 60, sounds);
    }

    frontend::UiSounds sounds;
    std::vector<std::string> played;
};

// The box starts on no, row 1, even though the layout's own selectitem asks for row 0.
TEST_F(MsgBoxTest, YesNoStartsOnNoAndAnswersOnlySelect) {
    play::MsgBox box(device, settings(), "Quit the game?", play::MsgBox::Choices::YesNo, frontend::Navigator{});
    EXPECT_EQ(box.window.menus->find("msg_menu")->selected, 1);
    EXPECT_EQ(box.window.menus->find("msg_menu_back")->selected, 1);
    EXPECT_TRUE(box.window.screen->visible("msg_menu"));
    EXPECT_FALSE(box.window.screen->visible("MSG_CONTINUE"));
    EXPECT_FALSE(box.window.screen->visible("anim"));
    EXPECT_EQ(box.window.screen->state("msg_data").text, "Quit the game?");
    EXPECT_TRUE(box.window.screen->state("msg_data").wrap);
    // The title has a text of its own, and it is empty, so the layout's caption is overridden
    // rather than left in place.
    EXPECT_TRUE(box.window.screen->state("title").hasText);
    EXPECT_EQ(box.window.screen->state("title").text, "");

    EXPECT_EQ(step(box, UiCode::Back), play::MsgBox::Answer::Waiting);
    EXPECT_EQ(step(box, UiCode::Up), play::MsgBox::Answer::Waiting);
    EXPECT_EQ(box.window.menus->find("msg_menu_back")->selected, 0);
    EXPECT_EQ(step(box, UiCode::Select), play::MsgBox::Answer::Yes);
    // Up gives SELECT and the answer gives CLICK; the ignored Back is silent.
    EXPECT_EQ(played, (std::vector<std::string>{"SELECT", "CLICK"}));

    // A fresh box answered without moving shows that the default answer is no.
    play::MsgBox atOnce(device, settings(), "Sure?", play::MsgBox::Choices::YesNo, frontend::Navigator{});
    EXPECT_EQ(step(atOnce, UiCode::Select), play::MsgBox::Answer::No);
}

TEST_F(MsgBoxTest, ContinueBoxAnswersTheFirstSelect) {
    play::MsgBox box(device, settings(), "Saved.", play::MsgBox::Choices::Continue, frontend::Navigator{});
    EXPECT_FALSE(box.window.screen->visible("MSG_MENU"));
    EXPECT_TRUE(box.window.screen->visible("MSG_CONTINUE"));
    EXPECT_EQ(step(box, UiCode::Back), play::MsgBox::Answer::Waiting);
    EXPECT_EQ(step(box, UiCode::Select), play::MsgBox::Answer::Continue);
    EXPECT_EQ(played, (std::vector<std::string>{"CLICK"}));
}

// An empty game is written to a second folder, because the fixture's own settings() would supply
// the msgbox layout. The box then keeps the load error in its window and runs its own yes/no
// choice.
TEST_F(MsgBoxTest, WithoutTheLayoutTheBoxIsDrawnInTheBuiltInFontAndAnswers) {
    testing_support::UiGame empty;
    testing_support::TempDir elsewhere;
    play::ScreenSettings bare;
    bare.gameFolder = empty.write(elsewhere).string();
    play::MsgBox box(device, bare, "Quit the game?\nYour progress is kept.", play::MsgBox::Choices::YesNo,
                     frontend::Navigator{});
    EXPECT_TRUE(box.plain());
    EXPECT_EQ(box.window.missing, "no window msgbox in ui.dat");
    play::MoviePlayer movies(device, bare.gameFolder);
    // Counted beforehand so that only this box's draws are compared. More than 20 means that
    // letters were drawn and not just a panel.
    const std::size_t before = device.draws.size();
    box.draw(device, movies, 640, 480, 0, 1.0f / 60);
    EXPECT_GT(device.draws.size(), before + 20) << "the panel, the text's letters and the answers";

    // It starts on no; up reaches yes, down goes back; only select answers.
    EXPECT_FALSE(box.plainYes());
    EXPECT_EQ(step(box, UiCode::Back), play::MsgBox::Answer::Waiting);
    EXPECT_EQ(step(box, UiCode::Up), play::MsgBox::Answer::Waiting);
    EXPECT_TRUE(box.plainYes());
    EXPECT_EQ(step(box, UiCode::Down), play::MsgBox::Answer::Waiting);
    EXPECT_EQ(step(box, UiCode::Select), play::MsgBox::Answer::No);
    // The box still takes keys after answering. It stands on no, so Left moves it to yes and the
    // next select answers accordingly.
    step(box, UiCode::Left);
    EXPECT_EQ(step(box, UiCode::Select), play::MsgBox::Answer::Yes);
    // In order: Up, Down, select, Left, select. The first Back adds nothing.
    EXPECT_EQ(played, (std::vector<std::string>{"SELECT", "SELECT", "CLICK", "SELECT", "CLICK"}));

    play::MsgBox note(device, bare, "Saved.", play::MsgBox::Choices::Continue, frontend::Navigator{});
    EXPECT_TRUE(note.plain());
    // With a single choice there is nothing to move to, so Up leaves the box waiting.
    EXPECT_EQ(step(note, UiCode::Up), play::MsgBox::Answer::Waiting);
    EXPECT_EQ(step(note, UiCode::Select), play::MsgBox::Answer::Continue);
}

}  // namespace
