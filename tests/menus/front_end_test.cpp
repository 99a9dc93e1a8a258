// The front-end controller over a small game built in code: windows opened through the screen
// flow in 1/60 s steps, message boxes and their answers, composed texts and captions, the
// change of language, the kinds' opening, stepping and closing, and the race hand-off.
#include "menus/front_end.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/layers.h"
#include "core/timing.h"
#include "gamedata/languages.h"
#include "tests/menus/front_end_fixture.h"
#include "tests/support/audio_bank.h"
#include "tests/support/dat_writer.h"
#include "tests/support/game_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/media_files.h"
#include "tests/support/menu_screen_fixture.h"
#include "tests/support/movie_header.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"

namespace {

using frontend::UiCode;
using menu_testing::menuElement;
using menu_testing::numberedLines;
using menu_testing::textElement;
using testing_support::uiElement;
using Move = frontend::Navigator::Move;

using front_end_testing::FrontEndTest;
using front_end_testing::kMenuStep;

// A career that only counts what the controller asks of it.
class CountingCareer : public tarnvale::FrontEndCareer {
public:
    // Counts the calls only, so a test can tell whether releaseForRace passed the release on to
    // the career.
    void releaseViews() override { ++released; }
    int released = 0;
};

// A window's clock moves only in steps in which no message is up. Here the start takes two steps,
// three run under the message and one answers it. The clock ends at two menu steps: one from the
// opening step, one from the answering step.
TEST_F(FrontEndTest, StartWindowOpensOnTheSecondStepAndMessagesHoldTheWindowBelow) {
    page("disclaimer", {"go"});
    testing_support::LogCapture log;
    start(R"(
[window.disclaimer]
kind = "menu"
on.go = "goto next"
[message.hello]
text = "hi"
)",
          "disclaimer");
    // start only asks for the first window. Nothing is on the stack until the controller has been
    // stepped, so tests that need an open window must step twice after start.
    EXPECT_EQ(top(), "");
    step();
    EXPECT_EQ(top(), "") << "the goto's first step only leaves";
    EXPECT_FALSE(frontEnd->screens_.count("disclaimer"));
    step();
    EXPECT_EQ(top(), "disclaimer");
    EXPECT_TRUE(log.has("front end: disclaimer (", 1));
    EXPECT_FLOAT_EQ(frontEnd->screens_.at("disclaimer").clock, kMenuStep) << "stepped in its opening step";

    frontEnd->showMessage("hello");
    // Down does not answer this box, so the message stays up for all three steps and the window
    // beneath gets neither time nor input.
    steps(3, UiCode::Down);
    EXPECT_FLOAT_EQ(frontEnd->screens_.at("disclaimer").clock, kMenuStep) << "not stepped under the message";
    // One Select closes the message and the window below is stepped again in that same step. The
    // window must not see this Select, or answering a message would also choose the menu item
    // under it.
    step(UiCode::Select);
    EXPECT_EQ(shownMessage(), "");
    EXPECT_FLOAT_EQ(frontEnd->screens_.at("disclaimer").clock, 2 * kMenuStep) << "stepped in the answer's step";
    EXPECT_FALSE(frontEnd->navigator_.pending()) << "the answer's select is spent, the menu gets none";
    // With the message gone, the same input now reaches the menu, whose only item is "go", and
    // on.go asks for a move.
    step(UiCode::Select);
    EXPECT_TRUE(frontEnd->navigator_.pending());
}

// The target of type() depends on the window on top and on whether a message is up. Three states
// are tried: a window that is no keyboard, a keyboard window, and the same keyboard window under a
// message.
TEST_F(FrontEndTest, TypedKeysReachOnlyAKeyboardWindowWithoutAMessage) {
    page("main");
    page("keys", {"done"});
    opened(R"(
[window.main]
kind = "menu"
[window.keys]
kind = "keyboard"
[message.hello]
text = "hi"
)");
    frontEnd->profileScreens_.text.clear();
    frontEnd->profileScreens_.replaceText = false;
    frontEnd->type('x');
    EXPECT_EQ(frontEnd->profileScreens_.text, "");

    // Open is carried out within a single step, unlike a goto, which needs one step to leave and
    // another to open.
    frontEnd->navigator_.request(Move::Open, "keys");
    step();
    // The text and its flag are set again after the keyboard window has opened, so the expected
    // "x" rests on the typed character alone, whatever the opening left in them.
    frontEnd->profileScreens_.text.clear();
    frontEnd->profileScreens_.replaceText = false;
    frontEnd->type('x');
    EXPECT_EQ(frontEnd->profileScreens_.text, "x");
    frontEnd->showMessage("hello");
    frontEnd->type('y');
    EXPECT_EQ(frontEnd->profileScreens_.text, "x");
}

// followCustom turns a choice handed back by the custom screens into a sound, a route or a
// message. Each row is one choice with the sounds, message and pending move it must give.
TEST_F(FrontEndTest, CustomChoicesPlaySoundsRoutesAndMessages) {
    page("main");
    page("other");
    struct Case {
        // The number is cast to CustomScreens::Choice, so the rows depend on the order of that
        // enum's values. Reordering or inserting a value there means renumbering this table.
        int choice;
        std::vector<std::string> sounds;
        const char* message;
        bool routed;
    };
    const Case cases[] = {
        {0, {}, "", false},          {1, {"CLICK"}, "", true},  {2, {"CLICK"}, "", true},
        {3, {"NO"}, "", false},      {4, {"CLICK"}, "custom_automod", false},
        {5, {"CLICK"}, "not_yet", false}, {6, {"CLICK"}, "", false},
    };
    // on.back and on.select name the same window, so the table shows that choices 1 and 2 route,
    // not which of the two words each of them follows.
    opened(R"(
[window.main]
on.back = "open other"
on.select = "open other"
[message.custom_automod]
text = "auto?"
[message.not_yet]
text = "later"
)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        played.clear();
        // Called directly with the window's name, so neither a custom screen nor a step is needed
        // to produce the choice.
        frontEnd->followCustom("main", static_cast<tarnvale::CustomScreens::Choice>(c.choice));
        EXPECT_EQ(played, c.sounds);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(frontEnd->navigator_.pending(), c.routed);
        // A shown message is held by the navigator and by the box. Both are dropped by hand,
        // because choices 4 and 5 leave one up that would otherwise spill into the next row.
        frontEnd->navigator_.closeMessage();
        frontEnd->messageBox_.reset();
        step();  // carries out the move, if any
        // Choices 1 and 2 have opened "other" by now. The goto with its two steps puts "main" back
        // on top before the next row runs.
        frontEnd->navigator_.request(Move::Goto, "main");
        steps(2);
    }
}

// Three windows are loaded and each stands for one fate: "main" is open and stays, "stale" is
// marked and stays, "cached" is merely loaded and is dropped.
TEST_F(FrontEndTest, ReleaseForRaceKeepsOpenAndStaleWindowsAndFreesTheViews) {
    page("main");
    page("cached");
    page("stale");
    opened("[window.main]\nkind = \"menu\"\n");
    auto career = std::make_unique<CountingCareer>();
    // The reference is taken before the pointer is moved away. Moving a unique_ptr does not move
    // the object, so the counter can still be read while the front end owns the career.
    CountingCareer& counting = *career;
    frontEnd->setCareer(std::move(career));
    // window() loads a window into the cache by name without opening it, so neither of these two
    // gets onto the navigator's stack.
    frontEnd->window("cached");
    frontEnd->window("stale");
    frontEnd->stale_.insert("stale");
    frontEnd->releaseForRace();
    std::vector<std::string> kept;
    for (const auto& cached : frontEnd->windows_)
        kept.push_back(cached.first);
    // The names are compared in the order windows_ yields them, so "main" has to come before
    // "stale".
    EXPECT_EQ(kept, (std::vector<std::string>{"main", "stale"}));
    EXPECT_EQ(counting.released, 1);
}

// The choices word is matched without regard to case, so "YESNO" gives two answers. A word that is
// not known, such as "yes/no" with its slash, falls back to a single answer and the Continue box.
TEST_F(FrontEndTest, MessageChoicesAndUnknownNames) {
    page("main");
    testing_support::LogCapture log;
    opened(R"(
[message.ask]
choices = "YESNO"
text = "sure?"
[message.tell]
choices = "yes/no"
text = "done"
)");
    frontEnd->showMessage("ask");
    EXPECT_EQ(frontEnd->navigator_.message()->choices, 2);
    EXPECT_EQ(frontEnd->messageBox_->choices, play::MsgBox::Choices::YesNo);
    EXPECT_EQ(frontEnd->navigator_.message()->text, "sure?");
    // Showing a message while another is up replaces it at once; "ask" is never answered here.
    frontEnd->showMessage("tell");
    EXPECT_EQ(frontEnd->navigator_.message()->choices, 1);
    EXPECT_EQ(frontEnd->messageBox_->choices, play::MsgBox::Choices::Continue);
    EXPECT_EQ(frontEnd->messageName_, "tell");
    // An unknown name is logged and otherwise ignored. The message already on screen stays, so a
    // mistyped name cannot wipe out a question that awaits its answer.
    frontEnd->showMessage("foo");
    EXPECT_TRUE(log.has("front end: no message foo", 2));
    EXPECT_EQ(shownMessage(), "tell");
}

TEST_F(FrontEndTest, OptionsThatCouldNotBeSavedAreToldOnceNoOtherMessageIsUp) {
    page("main");
    opened(R"(
[message.profile_loaded]
text = "loaded"
[message.save_failed]
text = "not saved"
)");
    // The profile's message comes first; the failed save of the options that remember the
    // profile is shown after it.
    frontEnd->showMessage("profile_loaded");
    // The failure is only noted at this point. It is shown in a later step that finds no message
    // up, so it cannot replace "profile_loaded" before the player has read it.
    frontEnd->optionsNotSaved();
    step();
    EXPECT_EQ(shownMessage(), "profile_loaded");
    step(UiCode::Select);
    // The step that takes the answer and the step that brings up the next message are counted
    // apart, so one Select cannot answer both.
    step();
    EXPECT_EQ(shownMessage(), "save_failed");
    step(UiCode::Select);
    // Two idle steps give a notice that was not cleared the chance to come back.
    steps(2);
    EXPECT_EQ(shownMessage(), "") << "told once";
}

// Player files kept aside are told of in turn, each with its copy's path, once no other
// message is up.
TEST_F(FrontEndTest, KeptFilesAreToldOfInTurnWithTheirPaths) {
    page("main");
    opened(R"(
[message.profile_loaded]
text = "loaded"
[message.kept_settings]
text = "settings kept in:"
kept_path = "yes"
[message.kept_records]
text = "records kept in:"
kept_path = "yes"
)");
    frontEnd->showMessage("profile_loaded");
    // The first argument picks the message: "settings" leads to "kept_settings". Both calls come
    // while another message is up, so the two files have to wait, and they are told of in the
    // order of the calls.
    frontEnd->fileKeptAside("settings", "/u/settings.toml.bad");
    frontEnd->fileKeptAside("records", "/u/HS/USERDATA.damaged");
    step();
    EXPECT_EQ(shownMessage(), "profile_loaded");
    step(UiCode::Select);
    step();
    EXPECT_EQ(shownMessage(), "kept_settings");
    // With kept_path = "yes" the path of the copy follows the message's own text on a new line.
    // The path belongs to the file being told of, so it changes when the second message comes up.
    EXPECT_EQ(frontEnd->messageText("kept_settings"), "settings kept in:\n/u/settings.toml.bad");
    step(UiCode::Select);
    step();
    EXPECT_EQ(shownMessage(), "kept_records");
    EXPECT_EQ(frontEnd->messageText("kept_records"), "records kept in:\n/u/HS/USERDATA.damaged");
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(shownMessage(), "") << "each told once";
}

// The controls page keeps a controls file it cannot read before its save replaces it; the front
// end tells of the copy as of every other kept file.
TEST_F(FrontEndTest, AControlsFileThePageKeptAsideIsToldOfWithItsPath) {
    page("main");
    opened(R"(
[message.kept_controls]
text = "controls kept in:"
kept_path = "yes"
)");
    core::GameFiles files(settings.gameFolder);
    platform::Devices devices;
    std::string preset = "custom";
    // The folder ends in a slash because file names are appended to it directly, as the expected
    // path further down does.
    const std::string userFolder = (dir.path() / "user").string() + "/";
    // The table header lacks its closing bracket, which is not valid TOML, so the file cannot be
    // read and has to be kept aside before a save replaces it.
    dir.write("user/controls.toml", std::string("[DRIVER1\n"));
    frontEnd->setControls(
        std::make_unique<play::ControlsScreen>(files, userFolder, devices, numberedLines(100), preset));
    // Saving the page is what sets the old file aside. The save itself still succeeds, and the
    // front end brings up its message in the next step.
    ASSERT_TRUE(frontEnd->controls_->save());
    step();
    EXPECT_EQ(shownMessage(), "kept_controls");
    EXPECT_EQ(frontEnd->messageText("kept_controls"), "controls kept in:\n" + userFolder + "controls.toml.bad");
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(shownMessage(), "");
    // The screen was built from this test's own locals, while the front end belongs to the fixture
    // and outlives them. The screen is taken away before those locals are destroyed.
    frontEnd->setControls(nullptr);
}

// The question has three ends: yes keeps the new width, no restores the old one, and running out
// of time counts as no. Each end saves the options once; a question still open saves nothing.
TEST_F(FrontEndTest, DisplayKeepRevertsUnlessKeptAndAlwaysSavesTheOptions) {
    struct Case {
        const char* timeout;  // the message's setting, empty for none
        float waited;         // seconds left alone before the answer
        int answer;           // 0 none, 1 yes, 2 no
        bool reverted;
    };
    // The limit is 15 s without a timeout setting and the setting's seconds with one. Each limit
    // is tried 0.1 s short of it and 0.1 s past it, which is six steps either way and leaves room
    // for the rounding of the step count.
    const Case cases[] = {{"", 14.9f, 0, false}, {"", 15.1f, 0, true}, {"5", 4.9f, 0, false},
                          {"5", 5.1f, 0, true},  {"", 1.0f, 1, false}, {"", 1.0f, 2, true}};
    page("main");
    opened(R"(
[message.display_keep]
choices = "yesno"
[message.display_keep_short]
choices = "yesno"
)");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.timeout) + " " + std::to_string(c.waited));
        frontEnd->flow_.messages["display_keep"].settings["timeout"] = c.timeout;
        // Writing the empty value above creates the key, so it is erased again. The rows without a
        // timeout are to test a setting that is absent, not one that is empty.
        if (!*c.timeout)
            frontEnd->flow_.messages["display_keep"].settings.erase("timeout");
        options.width = 1920;
        // The backup is a copy of the whole options in which only the width differs, so a width of
        // 800 afterwards can only have come from restoring it.
        frontEnd->displayBackup_ = options;
        frontEnd->displayBackup_.width = 800;
        // The question is shown directly instead of through a display change, so the clock that
        // measures its waiting time has to be set back by hand for each row.
        frontEnd->displayKeepClock_ = 0;
        optionsSaved = 0;
        frontEnd->showMessage("display_keep");
        // At 60 steps a second, 5.1 s gives about 306 steps and 4.9 s about 294. The cast drops a
        // fraction of a step.
        steps(static_cast<int>(c.waited * 60));
        if (c.answer)
            answer(c.answer == 1);
        const bool answered = shownMessage().empty();
        // The message disappears on an answer as well as on a timeout. In the second row nobody
        // answers, yet after 15.1 s the box is gone, the width is 800 and the options are saved
        // once.
        EXPECT_EQ(answered, c.answer != 0 || c.reverted);
        EXPECT_EQ(options.width, c.reverted ? 800 : 1920);
        EXPECT_EQ(optionsSaved, answered ? 1 : 0);
        // Rows that stop short of the limit leave the question up, so it is removed from the
        // navigator, the box and the name before the next row shows it again.
        frontEnd->navigator_.closeMessage();
        frontEnd->messageBox_.reset();
        frontEnd->messageName_.clear();
    }
}

// Texts are built from a message's settings in a fixed order: its text, numbered lines, lines of
// the second text file, then the closing words. The fixture's line n reads "Ln", so every expected
// string shows which numbers were taken.
TEST_F(FrontEndTest, TextsComposeLinesTargetsAndTheChosenProfile) {
    scripts.stored("vextexte.txt", testing_support::gameTextFile({"v0", "v1"}));
    page("main");
    opened(R"(
[message.quit]
text = "Quit"
lines = ["12", "-1", "99999"]
[message.then]
then_lines = ["3", "4"]
[message.lines]
lines = ["3"]
[message.targets]
lines = ["1"]
target.linux.lines = ["2"]
target.linux-x64.lines = ["3"]
[message.linux]
lines = ["1"]
target.linux.lines = ["2"]
[message.delete]
text = "Delete"
profile_name = "yes"
[message.delete_spaced]
text = "Delete "
profile_name = "yes"
[message.vex]
text = "x"
vex_lines = ["1", "2"]
after = " end"
)");
    // profile_name = "yes" appends this name and a question mark. A space is put between only when
    // the text does not end in one, so "Delete" and "Delete " give the same result.
    frontEnd->chosenProfile_ = "Ana";
    // Line numbers outside the text, such as -1 and 99999, are skipped without leaving an empty
    // line. lines start on a new line only after a text, while then_lines put a line break before
    // each line even when there is no text. The closest target wins, linux-x64 over linux over the
    // plain lines, so "L3" for "targets" holds on a 64-bit x86 Linux build.
    const std::pair<const char*, const char*> cases[] = {
        {"quit", "Quit\nL12"}, {"then", "\nL3\nL4"},           {"lines", "L3"},
        {"targets", "L3"},     {"linux", "L2"},                {"delete", "Delete Ana?"},
        {"delete_spaced", "Delete Ana?"}, {"vex", "x\nv1 end"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(frontEnd->text(*frontEnd->flow_.message(name)), expected) << name;
}

// A caption reads element:line|line, the first line for the keyboard and the second for the pad.
// "TITLE:5|7" gives L5, then L7 once the pad prompts are on. An entry without a colon is passed
// over.
TEST_F(FrontEndTest, CaptionsFollowThePromptDeviceOnEveryOpenWindow) {
    page("main");
    page("over");
    opened(R"(
[window.main]
captions = ["TITLE:5|7", "TEXT:9", "nocolon"]
open = "over"
[window.over]
captions = ["TITLE:6|8"]
)");
    // main's own "open" setting is a move of its own and is carried out in the next step, so
    // "over" is not on top until then.
    step();
    ASSERT_EQ(top(), "over");
    EXPECT_EQ(frontEnd->window("main").screen->state("TITLE").text, "L5");
    EXPECT_EQ(frontEnd->window("main").screen->state("TEXT").text, "L9");
    EXPECT_EQ(text("TITLE"), "L6");
    frontEnd->setPromptPad(true);
    // The covered window is refreshed together with the one on top; otherwise it would show
    // prompts for the wrong device when the upper one closes.
    EXPECT_EQ(frontEnd->window("main").screen->state("TITLE").text, "L7");
    EXPECT_EQ(text("TITLE"), "L8");
    // A text set by hand serves as a marker: it survives a call that names the device already in
    // use and is overwritten as soon as the device really changes.
    frontEnd->window("main").screen->setText("TITLE", "changed");
    frontEnd->setPromptPad(true);
    EXPECT_EQ(frontEnd->window("main").screen->state("TITLE").text, "changed") << "unchanged device: not applied";
    frontEnd->setPromptPad(false);
    EXPECT_EQ(frontEnd->window("main").screen->state("TITLE").text, "L5");
}

// Changing the language reloads both text files, sets the movies' audio track and deals with
// loaded windows: an open one is marked stale and stays, one that is only loaded is dropped. After
// that the window's on.language is followed.
TEST_F(FrontEndTest, ChangeLanguageRefillsTheLinesMarksOpenWindowsAndRoutes) {
    testing_support::TempDir program;
    program.write("config/languages.toml", R"(
[[language]]
id = "english"
[[language]]
id = "german"
letter = "g"
text = "german.txt"
movie-track = 2
)");
    // The language list is read through the layers, so they are pointed at the temporary folder
    // before the front end starts. The "g" given as letter selects vextextg.txt, and text selects
    // german.txt.
    core::setLayers({program.path().string(), {}});
    scripts.stored("german.txt", testing_support::gameTextFile({"G0", "G1"}));
    scripts.stored("vextextg.txt", testing_support::gameTextFile({"gv"}));
    page("main");
    page("elsewhere");
    opened("[window.main]\non.language = \"open elsewhere\"\n");
    // The address is kept to show that the lines are refilled in place. Whatever holds a reference
    // to this vector must stay valid through a change of language.
    const std::vector<std::string>* lines = &frontEnd->lines_;
    frontEnd->window("elsewhere");
    options.language = "german";
    frontEnd->changeLanguage("main");
    EXPECT_EQ(assets::language().id, "german");
    EXPECT_EQ(&frontEnd->lines_, lines);
    EXPECT_EQ(frontEnd->lines_[1], "G1");
    EXPECT_EQ(frontEnd->vexLines_, std::vector<std::string>{"gv"});
    EXPECT_EQ(frontEnd->movies_.audioTrack, 2);
    EXPECT_TRUE(frontEnd->stale_.count("main"));
    EXPECT_FALSE(frontEnd->windows_.count("elsewhere"));
    EXPECT_TRUE(frontEnd->navigator_.pending());
    step();
    EXPECT_EQ(top(), "elsewhere");

    // An id that the list does not hold ends up as "english" instead of leaving the previous
    // language in force.
    options.language = "klingon";
    frontEnd->changeLanguage("main");
    EXPECT_EQ(assets::language().id, "english");
}

// A pass window moves on in its opening step unless its next is empty. A timed one does the same
// when it has no time; otherwise it waits for its clock. With time = 1, 50 steps are 0.83 s and
// stay, 61 steps are just over 1 s and leave.
TEST_F(FrontEndTest, TimersAndPassesLeaveForNext) {
    struct Case {
        const char* settings;
        int steps;  // window steps, the opening step first
        bool left;
    };
    const Case cases[] = {
        {"kind = \"pass\"\nnext = \"\"", 30, false}, {"kind = \"pass\"\nnext = \"next\"", 1, true},
        {"kind = \"timed\"\nnext = \"next\"", 1, true}, {"kind = \"timed\"\nnext = \"next\"\ntime = 1", 50, false},
        {"kind = \"timed\"\nnext = \"next\"\ntime = 1", 61, true},
    };
    page("main");
    page("next");
    std::string text;
    // Each row becomes a window of its own, w0 to w4, and all of them borrow the page "main". One
    // front end can then run the whole table.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "[window.w" + std::to_string(i) + "]\nui = \"main\"\n" + cases[i].settings + "\n";
    start(text, "next");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].settings);
        steps(2);  // ends whatever move the last case asked for
        frontEnd->navigator_.request(Move::Goto, "w" + std::to_string(i));
        // The additional step is the goto's leaving step. The window opens in the next one, which
        // already counts as its first window step.
        steps(1 + cases[i].steps);
        ASSERT_EQ(top(), "w" + std::to_string(i));
        EXPECT_EQ(frontEnd->navigator_.pending(), cases[i].left);
    }
}

// The three skip settings differ in what they accept: "key" takes a key that is merely held,
// skip_delay makes the held key wait, and "fresh" wants a new press. The setting is read without
// regard to case.
TEST_F(FrontEndTest, MoviesEndByKeyOrFreshPressButNeverByAnotherMovie) {
    page("main", {"back"}, {uiElement("Movie", "MOVIE", 0, 0, 1, 1)});
    page("next");
    opened(R"(
[window.main]
kind = "movie"
next = "next"
movie = "MOVIE:intro:cut"
[window.keyed]
ui = "main"
kind = "movie"
next = "next"
skip = "key"
[window.delayed]
ui = "main"
kind = "movie"
next = "next"
skip = "KEY"
skip_delay = 0.5
[window.fresh]
ui = "main"
kind = "movie"
next = "next"
skip = "fresh"
)");
    // Only the first colon separates the element from the movie's name, so the name itself may
    // contain another.
    EXPECT_EQ(frontEnd->window("main").movie(), "intro:cut");
    // Two seconds pass with no movie of this window playing. A window must not take that for the
    // end of its own movie, or it would leave before it has shown anything.
    steps(120);
    EXPECT_FALSE(frontEnd->navigator_.pending()) << "its movie is not the playing one";

    struct Case {
        const char* window;
        bool fresh;
        int heldSteps;  // steps with a key held that stay
    };
    // "keyed" leaves on the first held step. "delayed" waits 0.5 s, which is 30 steps, and so
    // still stays through 29. "fresh" ignores a key held for five steps.
    const Case cases[] = {{"keyed", false, 0}, {"delayed", false, 29}, {"fresh", true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        frontEnd->navigator_.request(Move::Goto, c.window);
        steps(2);
        ASSERT_EQ(top(), c.window);
        for (int i = 0; i < c.heldSteps; ++i) {
            // The second argument marks a fresh press, the third a key being held. A key still
            // down from the previous window arrives as held without being fresh.
            step(UiCode::None, false, true);
            ASSERT_FALSE(frontEnd->navigator_.pending()) << i;
        }
        if (c.fresh)
            step(UiCode::None, true, true);
        // The delay is reached on the 31st step of the held key, give or take a rounding.
        for (int i = 0; i < 3 && !frontEnd->navigator_.pending(); ++i)
            step(UiCode::None, false, true);
        EXPECT_TRUE(frontEnd->navigator_.pending());
        step();
        EXPECT_EQ(top(), c.window) << "a goto leaves for a step first";
        step();
        EXPECT_EQ(top(), "next");
    }
}

// The game's ".bik" file of a window's movie gives its length in its header; a replacement clip
// of 2 s is what plays. Without a header that reads, the clip's own length stands.
TEST_F(FrontEndTest, AMovieWindowEndsAfterItsHeadersLengthOrElseTheDecoders) {
    std::filesystem::create_directories(dir.path() / "movies");
    // The clip runs for 2 s, so a window that goes by the clip itself leaves after about 120
    // frames. The lengths the headers give are chosen to be clearly different from that.
    const auto clip = testing_support::makeMedia(dir.path() / "movies", "clip.webm",
                                                 "-f lavfi -i color=c=red:s=16x16:r=10:d=2 -c:v libvpx -b:v 1M ");
    // A length is frames times denominator divided by numerator. For 45 frames at 30000/1001 that
    // is 45 * 1001 / 30000 = 1.5015 s, or about 90 menu frames.
    const auto header = [](std::uint32_t frames, std::uint32_t numerator, std::uint32_t denominator) {
        testing_support::BinkHeader values;
        values.frames = frames;
        values.rateNumerator = numerator;
        values.rateDenominator = denominator;
        return testing_support::writeBinkHeader(values);
    };
    // The signature at the front of the file is put in lower case while the rest stays intact.
    // Such a file counts as no header at all, and the clip's 2 s apply.
    const auto lowerMagic = [](std::vector<unsigned char> bytes) {
        bytes[0] = 'b';
        bytes[1] = 'i';
        bytes[2] = 'k';
        return bytes;
    };
    struct Case {
        const char* movie;
        std::vector<unsigned char> bik;  // empty: no such file
        int fewestFrames, mostFrames;    // frames drawn until the window leaves
    };
    // A numerator of zero is a header that reads but gives no usable length: the window leaves
    // within two frames and does not fall back on the clip. The other bounds allow a few frames
    // around 60, 90 and 120.
    const Case cases[] = {
        {"second", header(30, 30, 1), 59, 63},
        {"ntsc", header(45, 30000, 1001), 90, 94},  // 1.5015 s
        {"norate", header(30, 0, 1), 1, 2},
        {"foreign", lowerMagic(header(30, 30, 1)), 119, 123},
        {"bare", {}, 119, 123},
    };
    std::string flowText;
    page("main", {"back"}, {uiElement("Movie", "MOVIE", 0, 0, 1, 1)});
    page("next");
    for (const Case& c : cases) {
        // Every row plays the same clip under its own name, so only the header beside it can make
        // the window times differ.
        std::filesystem::copy_file(clip, dir.path() / "movies" / (std::string(c.movie) + ".webm"));
        if (!c.bik.empty())
            dir.write(std::string("movies/") + c.movie + ".bik", c.bik);
        flowText += std::string("[window.") + c.movie + "]\nui = \"main\"\nkind = \"movie\"\nnext = \"next\"\n" +
                    "movie = \"MOVIE:" + c.movie + "\"\n";
    }
    // The run starts on the plain page "next", so no movie has begun before the first row asks for
    // one.
    opened(flowText, "next");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        frontEnd->navigator_.request(Move::Goto, c.movie);
        steps(2);
        ASSERT_EQ(top(), c.movie);
        int frames = 0;
        // The limit of 300 frames ends the loop if a window never leaves. It lies well above the
        // largest expected count of 123, so it cannot hide a late leave.
        while (!frontEnd->navigator_.pending() && frames < 300) {
            // Drawing and stepping alternate with the same time step, so the picture and the
            // controller advance together and one pass stands for 1/60 s.
            frontEnd->draw(device, 640, 480, 0, kMenuStep);
            step();
            ++frames;
        }
        EXPECT_GE(frames, c.fewestFrames);
        EXPECT_LE(frames, c.mostFrames);
        steps(2);  // ends the goto
    }
}

// A tutorial's movie that the game's files cannot play is named in the log and told of on screen;
// the answer leads back to the page the tutorial was asked from, unless the tutorial page lists
// other movies of its own. One that plays shows no message.
TEST_F(FrontEndTest, ATutorialWhoseMovieCannotPlayIsToldOfAndLeadsBack) {
    std::filesystem::create_directories(dir.path() / "movies");
    const auto whatis = testing_support::makeMedia(dir.path() / "movies", "whatis.webm",
                                                   "-f lavfi -i color=c=red:s=16x16:r=10:d=1 -c:v libvpx -b:v 1M ");
    page("extras", {"tutorial"});
    // This page holds nothing but the movie element. Having no menu is what sets it apart from
    // "listed" below, and it decides whether an answered message leads back or stays.
    assets::UiWindow bare;
    bare.elements = {uiElement("Movie", "MOVIE", 0, 0, 1, 1)};
    game.window("bare", bare);
    page("listed", {"what", "boot", "done"}, {uiElement("Movie", "MOVIE", 0, 0, 1, 1)});
    testing_support::LogCapture log;
    opened(R"(
[window.extras]
kind = "menu"
on.tutorial = "goto vid_tutorial"
[window.vid_tutorial]
kind = "tutorial"
ui = "bare"
on.back = "goto extras"
[window.listed]
kind = "tutorial"
[message.movie_missing]
text = "no movie"
)",
           "extras");

    // "whatis" plays: no message.
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "vid_tutorial");
    EXPECT_EQ(shownMessage(), "");
    // The page the tutorial was asked from is remembered when the tutorial window opens, while its
    // movie still plays normally.
    EXPECT_EQ(frontEnd->tutorialReturn_, "extras");

    // A page listing its tutorials stays when one of them is missing.
    frontEnd->navigator_.request(Move::Goto, "listed");
    steps(2);
    ASSERT_EQ(top(), "listed");
    EXPECT_EQ(shownMessage(), "");
    // Item 1 is "boot", whose movie "bootleg" was never created. The first movie, "whatis", still
    // exists, so opening this page raised no message.
    frontEnd->window("listed").menus->find("MENU")->select(1);
    step(UiCode::Select);
    EXPECT_EQ(shownMessage(), "movie_missing");
    EXPECT_TRUE(log.has("\"movies/bootleg\" cannot be played", 3));
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(shownMessage(), "");
    EXPECT_EQ(top(), "listed");

    // A page that shows nothing but its missing movie leads back where the tutorial was asked.
    frontEnd->navigator_.request(Move::Goto, "extras");
    steps(2);
    // The clip is deleted only after the first visit has played it. The very same route from
    // "extras" now meets a movie that cannot be played.
    std::filesystem::remove(whatis);
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "vid_tutorial");
    EXPECT_EQ(shownMessage(), "movie_missing");
    EXPECT_TRUE(log.has("\"movies/whatis\" cannot be played", 3));
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(shownMessage(), "");
    EXPECT_EQ(top(), "extras");
}

// Loading a window, the parts of a menu step and the drawing of the windows are each registered
// for the timing report.
TEST_F(FrontEndTest, WindowLoadMenuStepAndDrawRegisterTheirTimingSections) {
    page("main");
    opened("[window.main]\nkind = \"menu\"\n");
    // The steps taken while opening do not draw, so one draw is needed for the drawing section to
    // be registered too.
    frontEnd->draw(device, 640, 480, 0, kMenuStep);
    const std::vector<std::string> names = core::sectionNames();
    // A count of exactly one catches a section that was registered twice as well as one that is
    // absent.
    for (const char* section : {"load: a window", "menu step: sounds", "menu step: navigator", "menu step: window",
                                "menu step: screen", "menu draw: windows"})
        EXPECT_EQ(std::count(names.begin(), names.end(), section), 1) << section;
}

TEST_F(FrontEndTest, MenusRouteTheSelectedActionAndIgnoreDirectionsAndDisabledItems) {
    page("main", {"play", "off", "cmshub"});
    opened(R"(
[window.main]
kind = "menu"
on.play = "open play"
on.off = "open off"
on.back = "quit"
on.career_failed = "message failed"
[message.failed]
text = "no career"
)");
    // The word "quit" as a route sets a flag on the front end and does not close any window, so
    // the same menu can still be used for the rest of the test.
    step(UiCode::Back);
    EXPECT_TRUE(frontEnd->quit_);
    frontEnd->window("main").menus->find("MENU")->setEnabled(1, false);
    step(UiCode::Right);
    EXPECT_FALSE(frontEnd->navigator_.pending());
    // Selecting a disabled item by position and pressing Select must give neither a move nor a
    // click. The sounds are cleared first so that only this press is heard.
    frontEnd->window("main").menus->find("MENU")->select(1);
    played.clear();
    step(UiCode::Select);
    EXPECT_FALSE(frontEnd->navigator_.pending());
    EXPECT_TRUE(played.empty());

    // "cmshub" is handled as the way into the career. No career has been set here, so
    // on.career_failed is followed instead, which shows a message.
    frontEnd->window("main").menus->find("MENU")->select(2);
    step(UiCode::Select);
    EXPECT_EQ(shownMessage(), "failed") << "no career to enter";
    step(UiCode::Select);

    frontEnd->window("main").menus->find("MENU")->select(0);
    played.clear();
    step(UiCode::Select);
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
    EXPECT_TRUE(frontEnd->navigator_.pending());
}

// The settings of a window's entry are applied while it opens, except for moves such as overlay,
// which wait for the next step. A window without an entry still gets a clock when it is opened.
TEST_F(FrontEndTest, OpeningAppliesTheEntrysSettingsInOrder) {
    page("main", {"a", "b", "c"}, {menuElement("SIDE", {"x", "y", "z"}), uiElement("Movie", "CLIP", 0, 0, 1, 1)});
    page("over");
    page("shown");
    page("bare");
    opened(R"(
[window.main]
kind = "movie"
movie_volume = 0.25
erase = ["b", "nothing"]
follow = "SIDE"
movie = "CLIP:intro:cut"
hide = ["BOX"]
overlay = "over"
multiline = ["TEXT"]
captions = ["TITLE:4"]
)");
    play::FrontEndWindow& main = frontEnd->window("main");
    EXPECT_EQ(main.menus->find("MENU")->items.size(), 2u);
    // follow names a second menu that is shortened along with the first. It loses one item for
    // each erased id that was really found: "b" counts, "nothing" does not, so three items become
    // two.
    EXPECT_EQ(main.menus->find("SIDE")->items.size(), 2u) << "one removal matched, one did not";
    EXPECT_EQ(main.movie(), "intro:cut");
    EXPECT_FALSE(main.screen->state("BOX").visible);
    EXPECT_TRUE(main.screen->state("TEXT").wrap);
    EXPECT_EQ(main.screen->state("TITLE").text, "L4");
    EXPECT_FLOAT_EQ(frontEnd->audio_.movieVolume, 0.25f);
    step();
    EXPECT_EQ(frontEnd->navigator_.overlay(), "over");
    EXPECT_TRUE(frontEnd->screens_.count("over"));

    // "bare" is a page of the game that the flow text says nothing about. It must open like any
    // other.
    frontEnd->navigator_.request(Move::Open, "bare");
    step();
    EXPECT_EQ(top(), "bare");
    EXPECT_TRUE(frontEnd->screens_.count("bare")) << "no entry, still a clock";
}

TEST_F(FrontEndTest, ClosingAWindowWithMusicAfterStartsTheMenuMusic) {
    // One second of sound: 22050 samples of a constant value at 22050 Hz.
    const std::vector<std::int16_t> tone(22050, 1000);
    dir.write("audio/ui/music1/music1.dat", testing_support::writeSampleBank({{"m1", 22050, 1, tone}}));
    // The cfg text names the sound "music1" and ties it to sample "m1" in the bank written above.
    // Both files are needed before the front end starts.
    dir.write("audio/ui/music1/music1.cfg", "[BeginSS]\nName music1\nSample m1\n[EndSS]\n");
    page("main");
    page("intro");
    // The music is to begin when the intro closes. As a pass window it asks to leave in its
    // opening step, so the check right after opening still finds no music voice.
    opened("[window.intro]\nmusic = \"AFTER\"\nnext = \"main\"\nkind = \"pass\"\n", "intro");
    EXPECT_EQ(frontEnd->audio_.musicVoice, 0u);
    steps(2);  // the goto leaves, then closes it
    EXPECT_NE(frontEnd->audio_.musicVoice, 0u);
    EXPECT_EQ(top(), "main");
}

// The options pages over the game's page layouts, their DONE focused when they open.
class OptionsFrontEndTest : public FrontEndTest {
protected:
    // The base class builds the fixture's game first, and the option pages are then added to it.
    // The local vector named game hides that member, which is why the member is written as
    // this->game here.
    void SetUp() override {
        FrontEndTest::SetUp();
        page("main");
        std::vector<assets::UiElement> game = menu_testing::buttonColumn(
            {"AUTO_BUT", "MAP_BUT", "UNITS_BUT", "AIDS_BUT", "DIFF_BUT", "SENSITIVITY_BUT", "VIB_BUT", "DON_BUT"});
        for (const char* id : {"AUTO", "MAP", "UNITS", "AIDS", "DIFF", "STEERING", "VIB", "VIB_ICON"})
            game.push_back(textElement(id));
        assets::UiWindow layout;
        layout.elements = game;
        this->game.window("optgame", layout);
        std::vector<assets::UiElement> graphics =
            menu_testing::buttonColumn({"BRIGHT_BUT", "DETAIL_BUT", "SHADOWS_BUT", "REFLECTION_BUT", "MOBLUR_BUT",
                                        "GLOW_BUT", "DOF_BUT", "RESET_BUT", "DONE_BUT"});
        for (const char* id : {"BRIGHT", "DETAIL", "SHADOWS", "REFLECTION", "MOBLUR", "GLOW", "DOF", "TITLE"})
            graphics.push_back(textElement(id));
        layout.elements = graphics;
        this->game.window("optgraphics", layout);
    }
    // Both pages leave through on.done to "main", so a pending move after Select shows that DONE
    // was followed. The kinds are written in different case on purpose of no rule but that case
    // does not matter.
    void openOptions(const std::string& first) {
        opened(R"(
[window.display]
ui = "optgraphics"
kind = "optionsdisplay"
on.done = "goto main"
[window.game]
ui = "optgame"
kind = "optionsGame"
on.done = "goto main"
[message.display_keep]
choices = "yesno"
)",
               first);
    }
};

TEST_F(OptionsFrontEndTest, AnAcceptedDisplayChangeRoutesDoneThenAsksToKeepIt) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        flow = frontend::Flow();
        openOptions("display");
        int applied = 0;
        // The hook takes the place of the real display change and counts its calls. It refers to a
        // local of this pass, so the front end has to be gone before the pass ends.
        frontEnd->displayHook_ = [&](const game::Options&) { ++applied; };
        frontEnd->optionsScreens_.displayChanged = changed;
        // DONE has the focus when the page opens, so Select follows on.done at once. With a
        // changed display the question comes up over the pending move, and the options are left
        // unsaved until it is answered.
        step(UiCode::Select);
        EXPECT_TRUE(frontEnd->navigator_.pending());
        EXPECT_EQ(shownMessage(), changed ? "display_keep" : "");
        EXPECT_EQ(applied, changed ? 1 : 0);
        EXPECT_EQ(optionsSaved, changed ? 0 : 1) << "a kept display is saved by the question's answer";
        EXPECT_FALSE(frontEnd->optionsScreens_.displayChanged);
        frontEnd.reset();
        optionsSaved = 0;
    }
}

TEST_F(OptionsFrontEndTest, ANewLanguageSwitchesAndRoutesNothing) {
    testing_support::TempDir program;
    program.write("config/languages.toml", "[[language]]\nid = \"english\"\n[[language]]\nid = \"german\"\n"
                                           "text = \"german.txt\"\n");
    core::setLayers({program.path().string(), {}});
    scripts.stored("german.txt", testing_support::gameTextFile({"G0"}));
    openOptions("game");
    // The option is changed directly, without going through a button. The difference from the
    // language in use is what DONE acts on. The page has no on.language, and on.done is not
    // followed, so no move is pending.
    options.language = "german";
    step(UiCode::Select);
    EXPECT_EQ(assets::language().id, "german");
    EXPECT_EQ(frontEnd->lines_[0], "G0");
    EXPECT_FALSE(frontEnd->navigator_.pending());
    EXPECT_EQ(optionsSaved, 1);
}

TEST_F(FrontEndTest, SavingWindowShowsItsLineOnlyWhenTheTextHasIt) {
    for (const std::size_t count : {std::size_t{1611}, std::size_t{1612}}) {
        SCOPED_TRACE(count);
        page("saving", {"back"}, {uiElement("Box", "PROGRESS_BAR", 0, 0, 1, 1)});
        flow = frontend::Flow();
        // The stored files are started anew because each pass needs a text file of a different
        // length.
        scripts = testing_support::DatWriter();
        // The hold of 100 s keeps the window from finishing its save, so arcadeSavePending_ can be
        // seen while it is still set.
        start("[window.saving]\nkind = \"saving\"\nhold = 100\n", "saving", count);
        steps(2);
        EXPECT_EQ(text("TEXT"), count > 1611 ? "L1611" : "");
        EXPECT_FALSE(frontEnd->window("saving").screen->state("PROGRESS_BAR").visible);
        EXPECT_TRUE(frontEnd->arcadeSavePending_);
        frontEnd.reset();
    }
}

TEST_F(FrontEndTest, CustomLoadingRequestsTheRaceOnItsSeventhStepAndRoutesDoneAfterIt) {
    page("loading");
    page("main");
    start("[window.loading]\nkind = \"customloading\"\non.done = \"goto main\"\n", "loading");
    step();  // the goto leaves; the window opens and is stepped in the next
    // The opening step is the first of the six, so the seventh window step is the one after this
    // loop.
    for (int i = 1; i <= 6; ++i) {
        step();
        ASSERT_FALSE(frontEnd->raceRequested_) << i;
    }
    step();
    EXPECT_TRUE(frontEnd->raceRequested_);
    EXPECT_TRUE(frontEnd->customRacePending_);
    // Clearing the flag by hand acts as a shell that took the request without ending the race; the
    // window then simply asks again.
    frontEnd->raceRequested_ = false;
    step();
    EXPECT_TRUE(frontEnd->raceRequested_) << "again on every step until taken";

    frontEnd->news_ = true;
    // An empty result list still counts as the end of a race. It withdraws the request, clears the
    // news and reopens the loading window with its clock at zero.
    frontEnd->raceEnded({});
    EXPECT_FALSE(frontEnd->raceRequested_);
    EXPECT_FALSE(frontEnd->news_);
    EXPECT_FLOAT_EQ(frontEnd->screens_.at("loading").clock, 0.0f) << "reopened";
    // The opening transition is cut short so that the step counts below depend on the window's own
    // timing alone.
    frontEnd->window("loading").transitions->finish();
    // The return is used up by the third step, which also asks for on.done. The two steps after it
    // carry out that goto.
    steps(3);
    EXPECT_FALSE(frontEnd->returned_);
    steps(2);
    EXPECT_EQ(top(), "main");
}

// A career whose race hand-off the test sets.
class HandOffCareer : public tarnvale::FrontEndCareer {
public:
    bool testDrivePending() const override { return testDrive; }
    void testDriveDone() override { testDrive = false; }
    bool raceBuilt() const override { return built; }
    bool raceResult() const override { return result; }
    // Keeps the car slot and the first of the three wear values. Tests check the slot to see that
    // the front end passed on its own testDriveSlot.
    void testDriveEnded(int slot, float a, float, float) override { wear.emplace_back(slot, a); }
    void raceNeverRan(tarnvale::FrontEnd&) override { ++neverRan; }

    bool testDrive = false;
    bool built = false;
    bool result = false;
    std::vector<std::pair<int, float>> wear;
    int neverRan = 0;
};

TEST_F(FrontEndTest, CareerLoadingRequestsTheTestDriveOrTheEventRaceAndRoutesByWhatCameBack) {
    struct Case {
        bool testDrive;
        bool built;
        bool result;
        bool requested;
        const char* route;
    };
    // Nothing pending asks for no race. A test drive returns to the garage. A built event race
    // follows "done" when the career has a result and "left" when it has none.
    const Case cases[] = {{false, false, false, false, ""},
                          {true, false, false, true, "garage"},
                          {false, true, true, true, "done"},
                          {false, true, false, true, "left"}};
    page("loading", {"back"}, {textElement("TIP_MSG")});
    for (const char* name : {"garage", "done", "left"})
        page(name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        flow = frontend::Flow();
        start(R"(
[window.loading]
kind = "careerloading"
on.garage = "goto garage"
on.done = "goto done"
on.left = "goto left"
)",
              "loading");
        auto career = std::make_unique<HandOffCareer>();
        HandOffCareer& handOff = *career;
        handOff.testDrive = c.testDrive;
        handOff.built = c.built;
        handOff.result = c.result;
        frontEnd->setCareer(std::move(career));
        // The slot is set on the front end's side, and it must reach the career unchanged when the
        // test drive ends.
        frontEnd->careerPlace().testDriveSlot = 2;
        // Ten steps take the window past the point where it would ask for a race, so the first row
        // proves that no request comes.
        steps(10);
        EXPECT_TRUE(frontEnd->window("loading").screen->state("TIP_MSG").wrap);
        EXPECT_EQ(frontEnd->raceRequested_, c.requested);
        // Only a built event race is marked as pending. A test drive also asks for a race but
        // leaves this flag unset.
        EXPECT_EQ(frontEnd->careerPlace().careerRacePending, c.built);
        if (!c.requested) {
            frontEnd.reset();
            continue;
        }
        if (c.testDrive) {
            // The wear is reported before the race is ended, while the test drive still counts as
            // pending in the career.
            frontEnd->testDriveEnded(0.5f, 0, 0);
            EXPECT_EQ(handOff.wear, (std::vector<std::pair<int, float>>{{2, 0.5f}}));
        }
        // The result list is empty in every row, so the route can only come from what the career
        // answers.
        frontEnd->raceEnded({});
        EXPECT_TRUE(frontEnd->returned_);
        frontEnd->window("loading").transitions->finish();
        steps(5);
        EXPECT_EQ(top(), c.route);
        EXPECT_FALSE(frontEnd->careerPlace().careerRacePending);
        EXPECT_EQ(frontEnd->careerPlace().testDriveReturned, c.testDrive);
        EXPECT_FALSE(handOff.testDrive);
        frontEnd.reset();
    }
}

// All four kinds of move are tried with a window that does not exist. Each must leave the stack
// and the overlay as they were, log the name once and show one message.
TEST_F(FrontEndTest, AWindowTheGameLacksLeavesThePlayerWhereHeWasAndSaysSo) {
    page("main", {"gone", "over", "swap", "cover"});
    testing_support::LogCapture log;
    opened(R"(
[window.main]
kind = "menu"
on.gone = "goto nowhere"
on.over = "open nowhere"
on.swap = "replace nowhere"
on.cover = "overlay nowhere"
[message.window_missing]
text = "missing"
)");
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(item);
        frontEnd->window("main").menus->find("MENU")->select(item);
        step(UiCode::Select);
        steps(3);
        EXPECT_EQ(frontEnd->navigator_.stack(), std::vector<std::string>{"main"});
        EXPECT_EQ(frontEnd->navigator_.overlay(), "");
        EXPECT_EQ(shownMessage(), "window_missing");
        // The log is kept over the whole loop, so the count grows by one per item: 1 after the
        // first, 4 after the last.
        EXPECT_EQ(log.count("config/frontend.toml names window nowhere, which the game cannot show", 3), item + 1);
        step(UiCode::Select);
        steps(2);
        EXPECT_EQ(shownMessage(), "");
        EXPECT_EQ(top(), "main");
    }

    // With no window open there is nothing to stay on.
    frontEnd.reset();
    flow = frontend::Flow();
    start("[window.main]\nkind = \"menu\"\n", "nowhere");
    step();
    // The first step only leaves. The second tries to open the window, and with an empty stack
    // there is no page to return to, so the failure is thrown.
    EXPECT_THROW(step(), std::runtime_error);
}

TEST_F(FrontEndTest, ALoadingWindowWithNoRaceToStartGoesBackAndSaysSo) {
    struct Case {
        const char* kind;
        const char* back;  // the word it goes back by
    };
    // The arcade and custom kinds go back by the word they also use after a race, while the career
    // kind uses "left", as for a race without a result.
    const Case cases[] = {{"arcadeloading", "done"}, {"customloading", "done"}, {"careerloading", "left"}};
    page("loading");
    page("before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        testing_support::LogCapture log;
        flow = frontend::Flow();
        start(std::string("[window.loading]\nkind = \"") + c.kind + "\"\non." + c.back +
                  " = \"goto before\"\n[message.race_failed]\ntext = \"no race\"\n",
              "loading");
        // All of this career's flags are false, so it offers neither a test drive nor a built
        // race.
        frontEnd->setCareer(std::make_unique<HandOffCareer>());
        // Nobody takes the request: the shell has nothing to start, or the career built nothing.
        for (int i = 0; i < 200 && !frontEnd->returned_; ++i)
            step();
        ASSERT_TRUE(frontEnd->returned_) << "gone back within the bound";
        frontEnd->window("loading").transitions->finish();
        steps(6);
        EXPECT_EQ(top(), "before");
        EXPECT_EQ(shownMessage(), "race_failed");
        EXPECT_FALSE(frontEnd->raceRequested_);
        EXPECT_FALSE(frontEnd->returned_);
        EXPECT_TRUE(log.has("front end: loading has no race to start", 3));
        frontEnd.reset();
    }
}

// A loading window reopens after its race and normally routes on. When that route cannot be opened
// it must not start over, since it would ask for the same race again and again.
TEST_F(FrontEndTest, ALoadingWindowThatCannotRouteOnAfterItsRaceSaysSoOnceAndGoesBack) {
    for (const char* kind : {"arcadeloading", "customloading"}) {
        SCOPED_TRACE(kind);
        page("before", {"go"});
        page("loading");
        testing_support::LogCapture log;
        flow = frontend::Flow();
        // The window the loading window routes on to is not in the game.
        start(std::string("[window.before]\nkind = \"menu\"\non.go = \"goto loading\"\n[window.loading]\nkind = \"") +
                  kind +
                  "\"\non.done = \"goto results\"\non.news = \"goto results\"\n"
                  "[message.window_missing]\ntext = \"missing\"\n",
              "before");
        steps(2);
        step(UiCode::Select);
        // Waits for the request without relying on the exact step, which other tests check.
        for (int i = 0; i < 60 && !frontEnd->raceRequested_; ++i)
            step();
        ASSERT_TRUE(frontEnd->raceRequested_);
        EXPECT_EQ(top(), "loading");
        frontEnd->raceEnded({});
        frontEnd->window("loading").transitions->finish();
        int missingShown = 0;
        int requests = 0;
        for (int i = 0; i < 600 && top() != "before"; ++i) {
            // Each message is answered as soon as it appears, so a message shown repeatedly would
            // raise the count above one.
            if (shownMessage() == "window_missing") {
                ++missingShown;
                step(UiCode::Select);
            } else {
                step();
            }
            // Ending every further request at once keeps a faulty loop going until the bound of
            // 600 steps, so that it shows up in the count of requests.
            if (frontEnd->raceRequested_) {
                // The shell would start the same race again.
                ++requests;
                frontEnd->raceEnded({});
            }
        }
        EXPECT_EQ(top(), "before");
        EXPECT_EQ(missingShown, 1);
        EXPECT_EQ(requests, 0) << "the race is not asked for again";
        EXPECT_EQ(log.count("config/frontend.toml names window results, which the game cannot show", 3), 1);
        EXPECT_TRUE(log.has("front end: loading cannot route on after its race; back to before", 3));
        frontEnd.reset();
    }
}

TEST_F(FrontEndTest, WithoutTheGamesMessageBoxMessagesAreDrawnInTheBuiltInFontAndAnswered) {
    // The fixture's game is replaced by an empty one, so the message box window is gone, and
    // "main" has to be added again.
    game = testing_support::UiGame();
    page("main");
    testing_support::LogCapture log;
    opened(R"(
[window.main]
kind = "menu"
[message.ask]
text = "Sure?"
choices = "yesno"
on.yes = "goto main"
[message.note]
text = "Done."
)");
    // "No" is tried first. It has no route of its own and leaves nothing pending, while "yes"
    // follows on.yes.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        frontEnd->showMessage("ask");
        ASSERT_NE(frontEnd->messageBox_, nullptr);
        EXPECT_TRUE(frontEnd->messageBox_->plain());
        const std::size_t before = device.draws.size();
        frontEnd->draw(device, 640, 480, 0, kMenuStep);
        EXPECT_GT(device.draws.size(), before) << "the box is drawn";
        EXPECT_FALSE(frontEnd->messageBox_->plainYes()) << "it starts on no";
        answer(yes);
        EXPECT_EQ(shownMessage(), "");
        EXPECT_EQ(frontEnd->navigator_.pending(), yes);
        // Three steps finish the goto asked for by "yes", so the final message is shown with no
        // move under way.
        steps(3);
    }
    frontEnd->showMessage("note");
    step(UiCode::Select);
    EXPECT_EQ(shownMessage(), "");
    // Three boxes were shown in all, "ask" twice and "note" once, yet the lack of the window is
    // logged a single time.
    EXPECT_EQ(log.count("front end: cannot show window msgbox: no window msgbox in ui.dat", 3), 1);
}

// The career's pages load these windows by name, beside the one the flow opened.
TEST_F(FrontEndTest, AWindowLoadedByNameThatTheGameLacksIsEmptyAndLoggedOnce) {
    page("main");
    testing_support::LogCapture log;
    opened("[window.main]\nkind = \"menu\"\n");
    for (const std::string name : {"carsel", "cmsgridwalk", "cmsmobilephone"}) {
        SCOPED_TRACE(name);
        // Asking repeatedly shows that the empty window is kept: the log count after the loop
        // stays at one.
        for (int i = 0; i < 3; ++i) {
            play::FrontEndWindow& lacking = frontEnd->window(name);
            EXPECT_FALSE(lacking.missing.empty());
            EXPECT_TRUE(lacking.screen->window.elements.empty());
            // A window the game lacks has no menus, so find returns null. Code that uses a window
            // loaded by name has to check for that.
            EXPECT_EQ(lacking.menus->find("MENU"), nullptr);
            // Setting a text on an element that is not there, and drawing the window afterwards,
            // must both pass without an error.
            lacking.screen->setText("FRAME_CASH", "1");
            frontEnd->draw(device, 640, 480, 0, kMenuStep);
        }
        EXPECT_EQ(log.count("front end: cannot show window " + name + ": no window " + name + " in ui.dat", 3), 1);
        // Opened through the flow, it is still refused as a page the game lacks.
        frontEnd->navigator_.request(Move::Open, name);
        step();
        EXPECT_EQ(top(), "main");
    }
}

TEST_F(FrontEndTest, UnderAMessageBoxTheWindowsShowOnlyTheirFrames) {
    page("main", {"back"}, {textElement("FRAME_CASH")});
    page("over");
    opened(R"(
[window.main]
kind = "menu"
[window.over]
kind = "menu"
[message.hello]
text = "hi"
)");
    frontEnd->navigator_.request(Move::Overlay, "over");
    step();
    // Measures how many draws a single frame adds, since the device keeps every draw it was ever
    // given.
    const auto drawCount = [this] {
        const std::size_t before = device.draws.size();
        frontEnd->draw(device, 640, 480, 0, kMenuStep);
        return device.draws.size() - before;
    };
    const std::size_t whole = drawCount();
    frontEnd->showMessage("hello");
    // The count is not used here. The frame is drawn because framesOnly is brought up to date by
    // drawing, not by showing the message.
    drawCount();
    EXPECT_TRUE(frontEnd->window("main").screen->framesOnly);
    EXPECT_TRUE(frontEnd->window("over").screen->framesOnly);
    step(UiCode::Select);
    // Equal counts before and after show that nothing stays hidden. The draw inside this check
    // also clears the flag tested next.
    EXPECT_EQ(drawCount(), whole) << "drawn whole again once the box is answered";
    EXPECT_FALSE(frontEnd->window("main").screen->framesOnly);
}

class ArcadeFrontEndTest : public FrontEndTest {
protected:
    // The series list has to be stored before a front end is started. The four archives are
    // written without entries, just so that the files exist.
    void SetUp() override {
        FrontEndTest::SetUp();
        scripts.stored("arcaderaces.txt", front_end_testing::kArcadeSeries);
        for (const char* archive : {"cartextures.dat", "models.dat", "textures.dat", "mesh.dat"})
            testing_support::DatWriter().write(dir, archive);
        // Both menus start without items; the arcade kinds fill them from the series list when
        // their windows open.
        page("series", {}, {menuElement("CHAMPIONSHIP_MENU", {})});
        page("races", {}, {menuElement("RACE_MENU", {})});
        page("loading");
        page("results");
        page("news");
        page("next");
    }
    // Starts the whole arcade flow at the window called first, with more appended to the flow
    // text, and takes the two steps that open it.
    front_end_testing::OpenFrontEnd& arcade(const std::string& more, const std::string& first) {
        start(R"(
[window.series]
kind = "arcadeseries"
on.select = "goto races"
[window.races]
kind = "arcaderaces"
on.select = "goto loading"
on.back = "goto series"
[window.loading]
kind = "arcadeloading"
on.done = "goto races"
on.news = "goto news"
[window.results]
kind = "arcaderesults"
on.ok = "goto races"
on.complete = "goto next"
[message.showoff_tutorial]
choices = "yesno"
[message.save_failed]
text = "not saved"
[message.race_failed]
text = "no race"
)" + more,
              first);
        // Stands in for writing the profile. Every attempt is recorded, including those that are
        // made to fail, so written counts tries rather than successes.
        frontEnd->writeArcade_ = [this](const assets::ArcadeSave& save) {
            written.push_back(save);
            return !writeFails;
        };
        steps(2);
        return *frontEnd;
    }
    // Usable only after arcade() has started a front end that holds a progress. The reference must
    // not be kept once the front end is reset.
    game::ArcadeProgress& progress() { return *frontEnd->arcade_.progress_; }
    // Chooses the race at that position on the race list.
    void chooseRace(int race) {
        frontEnd->window("races").menus->find("RACE_MENU")->select(race);
        step(UiCode::Select);
    }

    std::vector<assets::ArcadeSave> written;
    bool writeFails = false;
};

TEST_F(ArcadeFrontEndTest, LoadingRequestsTheChosenRaceAndRoutesOnAfterItsReturn) {
    struct Case {
        int completedBefore;  // races of the series completed before the race
        bool won;
        const char* route;
    };
    // Losing and winning the first race both lead back to the list. Winning the fourth with three
    // done before brings news, so on.news is followed instead of on.done.
    const Case cases[] = {{0, false, "races"}, {0, true, "races"}, {3, true, "news"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.completedBefore) + (c.won ? " won" : " lost"));
        flow = frontend::Flow();
        arcade("", "races");
        frontEnd->profileName_ = "Ana";
        for (int i = 0; i < c.completedBefore; ++i)
            progress().series[0].races[static_cast<std::size_t>(i)].completed = true;
        // The position counts from 0 and the race's number from 1: with three races completed,
        // position 3 is chosen and number 4 is expected.
        chooseRace(c.completedBefore);
        steps(2);
        ASSERT_EQ(top(), "loading");
        for (int i = 2; i < 7; ++i) {  // the first window step was the opening step
            step();
            ASSERT_FALSE(frontEnd->raceRequested_) << "window step " << i;
        }
        // Six window steps make 0.1 s, which is not yet above the limit; the seventh makes 7/60,
        // about 0.117 s.
        step();
        ASSERT_TRUE(frontEnd->raceRequested_) << "the seventh window step, the clock above 0.1 s";
        ASSERT_TRUE(frontEnd->arcadeRace_);
        EXPECT_EQ(frontEnd->arcadeRace_->number, c.completedBefore + 1);
        EXPECT_FALSE(frontEnd->customRacePending_);

        // The order is the one used around a real race: the views are released first, then the
        // result is handed in.
        frontEnd->releaseForRace();
        game::ArcadeProgress::Result result;
        result.finished = c.won;
        result.place = c.won ? 1 : 4;
        frontEnd->raceEnded({result});
        EXPECT_FALSE(frontEnd->raceRequested_);
        EXPECT_TRUE(frontEnd->returned_);
        EXPECT_EQ(progress().completed(0, c.completedBefore), c.won);
        EXPECT_EQ(written.size(), 1u) << "the progress is stored after every arcade race";
        frontEnd->window("loading").transitions->finish();
        steps(2);
        EXPECT_FALSE(frontEnd->navigator_.pending());
        step();
        EXPECT_TRUE(frontEnd->navigator_.pending()) << "the third step after the return";
        EXPECT_FALSE(frontEnd->returned_);
        steps(2);
        EXPECT_EQ(top(), c.route);
        frontEnd.reset();
        written.clear();
    }
}

// A race left unfinished (quit from the pause menu) brings the race list back on the first race
// of the series still to play: the second race once the first is won, else the first.
TEST_F(ArcadeFrontEndTest, AQuitRaceBringsTheRaceListBackOnTheFirstRaceStillToPlay) {
    for (const bool firstWon : {false, true}) {
        SCOPED_TRACE(firstWon ? "first race won" : "first race not won");
        flow = frontend::Flow();
        arcade("", "races");
        // The first race is marked after the list has opened, so the right selection can only
        // appear if the list is worked out again on return.
        progress().series[0].races[0].completed = firstWon;
        frontEnd->showoffOffered_ = true;  // the second race is a show-off run: no tutorial
        // The second race is started in both passes. If the first is not won, the list must
        // therefore come back on position 0 and not on the race just quit.
        chooseRace(1);
        steps(2);
        ASSERT_EQ(top(), "loading");
        for (int i = 0; i < 10 && !frontEnd->raceRequested_; ++i)
            step();
        ASSERT_TRUE(frontEnd->raceRequested_);
        EXPECT_EQ(frontEnd->arcadeRace_->number, 2);
        frontEnd->releaseForRace();
        game::ArcadeProgress::Result quit;
        quit.finished = false;
        frontEnd->raceEnded({quit});
        frontEnd->window("loading").transitions->finish();
        steps(5);
        ASSERT_EQ(top(), "races");
        EXPECT_EQ(frontEnd->window("races").menus->find("RACE_MENU")->selected, firstWon ? 1 : 0);
        EXPECT_EQ(frontEnd->arcade_.selectedRace_, firstWon ? 1 : 0);
        frontEnd.reset();
    }
}

TEST_F(ArcadeFrontEndTest, ProgressSavesOnlyWithAProfileAndAFailedSaveIsShownAfterTheRace) {
    struct Case {
        const char* profile;
        bool fails;
        std::size_t writes;
        bool shown;
    };
    // Without a profile there is nothing to save to: no write is tried and no failure is shown,
    // even when writing would fail.
    const Case cases[] = {{"", false, 0, false}, {"", true, 0, false}, {"Ana", false, 1, false}, {"Ana", true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + (c.fails ? " failing" : ""));
        testing_support::LogCapture log;
        flow = frontend::Flow();
        // The loading window is opened directly, without choosing a race on the list first.
        arcade("", "loading");
        frontEnd->profileName_ = c.profile;
        writeFails = c.fails;
        steps(7);
        ASSERT_TRUE(frontEnd->raceRequested_);
        frontEnd->raceEnded({});
        EXPECT_TRUE(frontEnd->returned_) << "an empty result list still counts as a return";
        EXPECT_EQ(written.size(), c.writes);
        EXPECT_EQ(log.has("arcade progress: cannot save profile Ana", 3), c.shown);
        EXPECT_EQ(shownMessage(), c.shown ? "save_failed" : "");
        frontEnd->window("loading").transitions->finish();
        steps(10);
        // The failure message holds the loading window beneath it, so ten steps do not move it on.
        // It routes only after the answer.
        EXPECT_EQ(top(), c.shown ? "loading" : "races") << "the loading window waits for the answer";
        if (c.shown) {
            step(UiCode::Select);
            frontEnd->window("loading").transitions->finish();
            steps(4);
            EXPECT_EQ(top(), "races");
        }
        frontEnd.reset();
        written.clear();
    }
}

TEST_F(ArcadeFrontEndTest, ASaveOfOtherSeriesLeavesAFreshProgressAndIsKeptAsideBeforeTheFirstWrite) {
    testing_support::LogCapture log;
    arcade("", "series");
    // The former profile's progress and save.
    assets::ArcadeSave former;
    former.series.resize(1);
    former.series[0][0].completed = true;
    // The former profile has no car locked, which makes its lock list easy to tell from a fresh
    // one.
    former.lockedCars.assign(53, false);
    frontEnd->loadArcadeSave(former);
    ASSERT_TRUE(progress().completed(0, 0));

    // The next profile's save has another series count: it is refused, and nothing of the
    // former profile stays to be written into the next one.
    assets::ArcadeSave other;
    // The game's list holds one series and this save has three, so it cannot be matched and is
    // refused as a whole.
    other.series.resize(3);
    frontEnd->loadArcadeSave(other);
    EXPECT_FALSE(progress().completed(0, 0));
    EXPECT_FALSE(progress().locked(0, 0));
    // The former save had unlocked everything, so a locked entry here shows that its locks were
    // replaced by fresh ones.
    EXPECT_TRUE(progress().locked(0, 4));
    EXPECT_FALSE(frontEnd->profile_.arcadeSave);
    EXPECT_EQ(frontEnd->custom_.arcadeSave_, nullptr);
    EXPECT_TRUE(log.has("arcade progress: the save's series are not arcaderaces.txt's", 3));

    // The refused save is the profile's: before fresh progress is written over it, it is kept
    // aside, once; while it cannot be, nothing is written.
    frontEnd->profileName_ = "Bo";
    std::vector<std::string> kept;
    bool keeps = false;
    frontEnd->setArcadeKeeper([&] {
        kept.push_back(frontEnd->profileName_);
        return keeps;
    });
    // The keeper is asked before anything is written. Its refusal stops the save, so the only copy
    // of the old section is not overwritten.
    EXPECT_FALSE(frontEnd->saveArcadeProgress());
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(log.has("arcade progress: the section that was not taken cannot be kept aside, so profile Bo is not saved", 3));
    keeps = true;
    ASSERT_TRUE(frontEnd->saveArcadeProgress());
    ASSERT_TRUE(frontEnd->saveArcadeProgress());
    // The first entry is the attempt that failed, the second the one that worked. The third save
    // no longer asks the keeper.
    EXPECT_EQ(kept, (std::vector<std::string>{"Bo", "Bo"})) << "kept before the first write only";
    ASSERT_EQ(written.size(), 2u);
    EXPECT_FALSE(written[0].series[0][0].completed);
    EXPECT_NE(written[0].lockedCars, former.lockedCars);

    // A section that cannot be read at all is kept aside the same way; a profile's save that
    // fits, or a new profile's fresh progress, is written at once.
    frontEnd->arcadeSaveUnreadable();
    // Leaving the profile does not take back the mark set just before: the next save still asks
    // the keeper, which brings the count to three.
    frontEnd->leaveProfile();
    ASSERT_TRUE(frontEnd->saveArcadeProgress());
    EXPECT_EQ(kept.size(), 3u);
    // Clearing the progress starts a new profile, which has no old section to keep, so the save
    // goes through without asking.
    frontEnd->clearArcadeProgress();
    ASSERT_TRUE(frontEnd->saveArcadeProgress());
    EXPECT_EQ(kept.size(), 3u);

    assets::ArcadeSave fitting;
    fitting.series.resize(1);
    fitting.series[0][4].completed = true;
    frontEnd->loadArcadeSave(fitting);
    EXPECT_TRUE(progress().completed(0, 4));
    EXPECT_FALSE(progress().completed(0, 0));
    ASSERT_TRUE(frontEnd->profile_.arcadeSave);
    EXPECT_TRUE(log.has("arcade progress: from the game's profile", 1));
}

TEST_F(ArcadeFrontEndTest, TheShowOffTutorialIsOfferedOncePerVisitToTheSeriesList) {
    arcade("", "series");
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "races");
    // Position 1 on the list is a show-off run, the kind of race that brings up the tutorial
    // offer.
    chooseRace(1);
    EXPECT_EQ(shownMessage(), "showoff_tutorial");
    // The return page is set to the loading window, so a player who watches the tutorial goes on
    // to the chosen race afterwards.
    EXPECT_EQ(frontEnd->tutorialReturn_, "loading");
    EXPECT_FALSE(frontEnd->navigator_.pending());
    answer(false);
    EXPECT_TRUE(frontEnd->navigator_.pending()) << "no: on to the race";
    steps(2);
    EXPECT_EQ(top(), "loading");

    // Going back to the race list alone does not renew the offer; the series list must be opened
    // again for that.
    frontEnd->navigator_.request(Move::Goto, "races");
    steps(2);
    chooseRace(1);
    EXPECT_EQ(shownMessage(), "");
    EXPECT_TRUE(frontEnd->navigator_.pending()) << "the second choice routes";

    steps(2);
    frontEnd->navigator_.request(Move::Goto, "series");
    steps(2);
    step(UiCode::Select);
    steps(2);
    chooseRace(1);
    EXPECT_EQ(shownMessage(), "showoff_tutorial") << "offered again after the series list opened";
}

TEST_F(ArcadeFrontEndTest, ResultsRouteCompleteOnlyAfterTheFinalRaceWon) {
    for (const bool finalWon : {false, true}) {
        SCOPED_TRACE(finalWon);
        flow = frontend::Flow();
        arcade("", "results");
        // Set after the results window has opened, so the route is decided when the player leaves,
        // not when the window opens.
        frontEnd->arcade_.unlockNews_.finalRaceWon = finalWon;
        step(UiCode::Right);
        EXPECT_FALSE(frontEnd->navigator_.pending());
        // Back leaves the results just as a confirmation would, while a direction such as Right
        // does not.
        step(UiCode::Back);
        steps(2);
        EXPECT_EQ(top(), finalWon ? "next" : "races");
        frontEnd.reset();
    }
}

TEST_F(ArcadeFrontEndTest, SavingWindowSavesAfterItsHoldAndLeavesOrReports) {
    struct Case {
        bool leave;
        bool fails;
        const char* top;
        const char* message;
    };
    // Leaving happens only after a successful save. In the third row the save fails, so the player
    // stays at "races" with the message and the wish to leave is dropped.
    const Case cases[] = {{false, false, "races", ""},
                          {true, false, "left", ""},
                          {true, true, "races", "save_failed"},
                          {false, true, "races", "save_failed"}};
    page("saving");
    page("left");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.leave) + std::to_string(c.fails));
        flow = frontend::Flow();
        // The route for leaving comes from the entry of "cmsmainmenu", although that window is
        // never opened here.
        arcade(R"(
[window.saving]
kind = "saving"
hold = 2
[window.cmsmainmenu]
on.left = "goto left"
)",
               "races");
        frontEnd->profileName_ = "Ana";
        writeFails = c.fails;
        frontEnd->careerPlace().leaveAfterSave = c.leave;
        frontEnd->navigator_.request(Move::Open, "saving");
        // A hold of 2 s is 120 steps. After 100 nothing may be written, and after 130 there must
        // be exactly one write.
        steps(100);
        EXPECT_TRUE(written.empty()) << "held for 2 s";
        steps(30);
        EXPECT_EQ(written.size(), 1u);
        EXPECT_FALSE(frontEnd->careerPlace().leaveAfterSave);
        EXPECT_EQ(shownMessage(), c.message);
        if (*c.message)
            step(UiCode::Select);
        steps(2);
        EXPECT_EQ(top(), c.top);
        frontEnd.reset();
        written.clear();
    }
}

TEST_F(ArcadeFrontEndTest, ARaceThatCouldNotBeSetUpRecordsNothingAndTheNextLoadingAsksAfresh) {
    arcade("", "races");
    frontEnd->profileName_ = "Ana";
    // This cheat counts a finished hand-off as won. It is on here to show that a race which never
    // ran does not pass through that rule.
    frontEnd->arcade_.winAll_ = true;
    chooseRace(0);
    steps(9);
    ASSERT_TRUE(frontEnd->raceRequested_);
    ASSERT_TRUE(frontEnd->arcadeRace_);
    // Unlike raceEnded, this drops the chosen race without recording or saving anything. The
    // message about it comes up when the loading window has gone back.
    frontEnd->raceFailed();
    EXPECT_FALSE(frontEnd->raceRequested_);
    EXPECT_FALSE(frontEnd->arcadeRace_);
    EXPECT_FALSE(progress().completed(0, 0)) << "a race never run is not won, whatever the cheats";
    EXPECT_TRUE(written.empty());
    frontEnd->window("loading").transitions->finish();
    steps(6);
    EXPECT_EQ(top(), "races");
    EXPECT_EQ(shownMessage(), "race_failed");
    step(UiCode::Select);

    // A race that ran is handed over once: a loading window whose race is gone asks for none.
    frontEnd->arcade_.winAll_ = false;
    chooseRace(2);
    steps(9);
    ASSERT_TRUE(frontEnd->arcadeRace_);
    frontEnd->raceEnded({});
    EXPECT_FALSE(frontEnd->arcadeRace_);
    frontEnd->window("loading").transitions->finish();
    steps(6);
    ASSERT_EQ(top(), "races");
    // The loading window is entered with a selection that gives no race. It still raises a
    // request, but arcadeRace_ must stay empty instead of holding the race from before.
    frontEnd->arcade_.selectedRace_ = 7;
    frontEnd->navigator_.request(Move::Goto, "loading");
    steps(12);
    EXPECT_TRUE(frontEnd->raceRequested_);
    EXPECT_FALSE(frontEnd->arcadeRace_) << "not the race before";
}

// A career race that cannot be set up is the career's to give back, whatever raced before it in
// the run: an arcade race, or a custom race that ended or never started.
TEST_F(ArcadeFrontEndTest, ACareerRaceThatCannotBeSetUpIsGivenBackOnceWhateverRanBefore) {
    // Names what raced earlier in the same run. Each of these could leave a mark behind that makes
    // a later failure look like an arcade or custom race.
    enum class Before { nothing, arcadeRace, customEnded, customFailed };
    const struct {
        const char* name;
        Before before;
    } cases[] = {{"nothing", Before::nothing},
                 {"an arcade race", Before::arcadeRace},
                 {"a custom race that ended", Before::customEnded},
                 {"a custom race that could not be set up", Before::customFailed}};
    page("custom");
    page("career");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow = frontend::Flow();
        arcade(R"(
[window.custom]
kind = "customloading"
on.done = "goto races"
[window.career]
kind = "careerloading"
on.left = "goto races"
on.done = "goto races"
)",
               "races");
        auto made = std::make_unique<HandOffCareer>();
        HandOffCareer& career = *made;
        frontEnd->setCareer(std::move(made));
        // Each race is asked for by its loading window and handed back as the shell does.
        const auto requested = [this] {
            for (int i = 0; i < 60 && !frontEnd->raceRequested_; ++i)
                step();
            return frontEnd->raceRequested_;
        };
        // Steps until the race list is on top and answers any message on the way, since a custom
        // race that could not be set up reports its failure.
        const auto backOnRaces = [this] {
            frontEnd->window(top()).transitions->finish();
            for (int i = 0; i < 60 && top() != "races"; ++i)
                step(shownMessage().empty() ? UiCode::None : UiCode::Select);
            return top() == "races";
        };
        if (c.before == Before::arcadeRace) {
            chooseRace(0);
            ASSERT_TRUE(requested());
            ASSERT_TRUE(frontEnd->arcadeRace_);
            frontEnd->raceEnded({});
            ASSERT_TRUE(backOnRaces());
        } else if (c.before != Before::nothing) {
            frontEnd->navigator_.request(Move::Goto, "custom");
            ASSERT_TRUE(requested());
            ASSERT_TRUE(frontEnd->customRacePending());
            if (c.before == Before::customEnded)
                frontEnd->raceEnded({});
            else
                frontEnd->raceFailed();
            ASSERT_TRUE(backOnRaces());
        }
        EXPECT_EQ(career.neverRan, 0) << "no career race has failed yet";

        // The meeting's race is built; the shell cannot set it up.
        career.built = true;
        frontEnd->navigator_.request(Move::Goto, "career");
        ASSERT_TRUE(requested());
        ASSERT_TRUE(frontEnd->careerPlace().careerRacePending);
        frontEnd->raceFailed();
        // Exactly one call is expected: none would leave the career without what the race took,
        // two would give it back twice.
        EXPECT_EQ(career.neverRan, 1) << "the career gives back what the meeting took";
        frontEnd.reset();
    }
}

}  // namespace
