// A whole career played the way a player plays it: the program's own screen flow over a game
// folder built in code (the career windows, the career files and the race game's small track and
// car in one folder), the real front end with the career's screens and the shell's profile hooks
// on a real profile store in a temporary user folder, the recording device, and every choice a
// press on a virtual SDL gamepad or a key pushed through the real window, read by the menu
// actions and stepped and drawn as the shell's menu pass does. A career race runs as a track
// session under autopilot and hands its outcome back to the career's screens.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/career_hookup.h"
#include "app/front_end_hooks.h"
#include "app/menu_pass.h"
#include "career/car_rules.h"
#include "career/career_phone.h"
#include "career/career_state.h"
#include "career_screens/career_bet_scene.h"
#include "career_screens/career_race_hand_off.h"
#include "career_screens/career_text.h"
#include "career_screens/front_end_career_screens.h"
#include "core/layers.h"
#include "core/text.h"
#include "gamedata/languages.h"
#include "menus/front_end.h"
#include "menus/options.h"
#include "menus/profile_store.h"
#include "platform/window.h"
#include "session/arcade_race_config.h"
#include "session/track_session.h"
#include "tests/app/shell_loop.h"
#include "tests/menus/front_end_fixture.h"
#include "tests/support/career_windows.h"
#include "tests/support/dat_writer.h"
#include "tests/support/display.h"
#include "tests/support/log_capture.h"
#include "tests/support/menu_screen_fixture.h"
#include "tests/support/profile_folders.h"
#include "tests/support/recording_device.h"
#include "tests/support/session_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/ui/ui_input_path.h"
#include "ui/flow.h"

namespace career_walk {

using menu_testing::menuElement;
using menu_testing::textElement;
using testing_support::uiElement;

// The career generator's seed of every walk, so that two runs draw the same career.
inline constexpr char kWalkSeed[] = "20261215";
// The profile the walk plays.
inline constexpr char kWalkProfile[] = "Ann";

// The windows the walk passes through, by the names the program's screen flow gives them.
inline testing_support::UiGame careerWalkWindows() {
    testing_support::UiGame ui;
    const auto add = [&ui](const std::string& name, std::vector<assets::UiElement> elements) {
        assets::UiWindow window;
        window.elements = std::move(elements);
        ui.window(name, window);
    };
    const auto texts = [](std::initializer_list<const char*> ids) {
        std::vector<assets::UiElement> elements;
        for (const char* id : ids)
            elements.push_back(textElement(id));
        return elements;
    };
    add("mainmenu", {menuElement("MENU", {"cmshub", "quit"})});
    add("cmsflyby", {uiElement("3d", "MAP3D", 0, 0, 1, 1), uiElement("Box", "FADE", 0, 0, 1, 1)});
    {
        // The hub's menu with the flow's words.
        std::vector<assets::UiElement> hub = {menuElement(
            "MENU", {"calendar", "Dealership", "Workshop", "Phone", "crew", "stats", "respect", "save", "back"})};
        for (assets::UiElement& element : texts({"CASH", "DATE"}))
            hub.push_back(element);
        add("cmsmainmenu", hub);
    }
    ui.window("cmscalendar", testing_support::calendarLayout());
    ui.window("cmsadvice", testing_support::adviceLayout());
    ui.window("cmsatmeeting", testing_support::meetingLayout());
    ui.window("cmsdrivers", testing_support::driversLayout());
    ui.window("cmscars", testing_support::carsLayout());
    ui.window("cmsgridwalk", testing_support::gridWalkLayout());
    ui.window("cmsslip", testing_support::stakeSlipLayout());
    ui.window("cmsbet", testing_support::betTalkLayout(tarnvale::kBetRivalNameElement));
    ui.window("cmsbetafter", testing_support::betTalkLayout(tarnvale::kBetRivalNameElement));
    add("cmsloading", texts({"TIP_MSG"}));
    add("cmsresults", texts({"TEXT", "CASH", "DATE"}));
    ui.window("cmssummary", testing_support::raceSummaryLayout());
    ui.window("cmsrespect", testing_support::respectTallyLayout());
    ui.window("cmsrespectmsg", testing_support::respectPopupLayout());
    ui.window("cmscarspec", testing_support::carSpecLayout());
    ui.window("car_statslogos", testing_support::carSpecLogosLayout());
    {
        std::vector<assets::UiElement> list = {uiElement("Menu", "CARMENU", 0.1f, 0.1f, 0.4f, 0.8f, {})};
        for (assets::UiElement& element :
             texts({"CASH", "REPAIR_TEXT", "REPAIR_BUT", "SEL_BUT", "SEL_TEXT", "SPEC_BUT", "SPEC_TEXT", "CAR3D",
                    "FADEBOX", "LOGO", "STATE", "CONDITION", "BHP", "VALUE", "CLASS", "DRIVE"}))
            list.push_back(element);
        add("cmsdealer", list);
        add("cmsworkshop", list);
    }
    add("cmscarbuy", texts({"FRAME_CAR3D", "MESSAGE", "CASHVAL", "DATE", "PRICEVAL", "SEL_TEXT"}));
    {
        std::vector<assets::UiElement> carsel = {menuElement(
            "MENU", {"repair", "sell", "details", "shop", "cust", "scheme", "testtrack", "rolling", "race", "leave"})};
        for (assets::UiElement& element :
             texts({"BACKMENU", "FRAME_METALLINE2", "INFOBOX", "BACK_TEXT", "FRAME_CASH", "PRICE", "PRICEBOX",
                    "FRAME_CLASS", "FRAME_BHP", "FRAME_CLASSMETER", "FRAME_CAR3D"}))
            carsel.push_back(element);
        add("carsel", carsel);
    }
    add("custmenu", {menuElement("MENU", {"parts", "paint", "styling", "back"})});
    for (const testing_support::CareerPage& page : testing_support::workshopPages()) {
        const std::string& name = testing_support::workshopWindowNames().at(page.kind);
        ui.window(name, page.layout);
        if (!page.captions.empty())
            ui.captions("english", name, "eng", page.captions);
    }
    add("saving", texts({"TEXT"}));
    ui.window("cmsmobilephone", testing_support::phoneFaceLayout());
    ui.window("cmsmobilephonecontacts", testing_support::phoneContactsLayout());
    ui.window("cmsmobilephonemenu", testing_support::phoneAnswersLayout());
    ui.window("cmsmobilechoose", testing_support::phoneChooseLayout(2));
    ui.window("msgbox", front_end_testing::messageBoxLayout());
    return ui;
}

// The crew mate who offers to join the walk's crew: crew 1's respect is above his threshold
// from the start, so his offer is posted on the first day the calendar travels.
inline constexpr char kWalkMate[] = "Mate One";

// The career files of the calendar's eight rival crews, racing their circuits on the race
// game's loop, the four crew mates (mate 0 is the player's own place), and a starting garage of
// the race game's car.
inline testing_support::CareerFilesFixture careerWalkFiles() {
    testing_support::CareerFilesFixture files = testing_support::careerFiles();
    files.mates = std::string("[BeginCrewMate] 0\nName \"Mate Zero\"\n[EndCrewMate]\n"
                              "[BeginCrewMate] 1\nName \"") +
                  kWalkMate +
                  "\"\nJoinCrewIdx 1\nJoinThreshold 300\n[EndCrewMate]\n"
                  // These two wait for respect the walk never earns with their crews.
                  "[BeginCrewMate] 2\nName \"Mate Two\"\nJoinCrewIdx 2\nJoinThreshold 5000\n[EndCrewMate]\n"
                  "[BeginCrewMate] 3\nName \"Mate Three\"\nJoinCrewIdx 3\nJoinThreshold 5000\n[EndCrewMate]\n";
    std::string& crews = files.extra["cmscrews.txt"];
    for (std::size_t at = crews.find(" Docks "); at != std::string::npos; at = crews.find(" Docks ", at))
        crews.replace(at, 7, " loop2 ");
    files.collection = std::string("BeginCar ") + testing_support::kRaceGameCar + "\nBaseColour 200 20 20\nEndCar\n";
    return files;
}

// The game folder of the walk: the race game (track, car, part lists, text lines, race windows)
// with the career files added to its "scripts.dat" and the career windows to its "ui.dat".
inline std::string writeCareerWalkGame(const testing_support::TempDir& dir,
                                       const testing_support::CareerFilesFixture& files = careerWalkFiles()) {
    testing_support::RaceGame race = testing_support::makeRaceGame();
    const auto text = [](const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); };
    if (files.withCrews)
        race.scripts["cmscrews.txt"] = text(testing_support::careerCrewsText(files.crews));
    if (files.withMates)
        race.scripts["cmscrewmates.txt"] = text(files.mates);
    if (files.withChallenges)
        race.scripts["cmscrewchallenges.txt"] = text(files.challenges);
    if (!files.collection.empty())
        race.scripts["cmsplayerscrewcollection.txt"] = text(files.collection);
    if (!files.flyers.empty())
        race.scripts["cmsflyers.txt"] = text(files.flyers);
    for (const auto& [name, body] : files.extra)
        race.scripts[name] = text(body);
    const std::string folder = testing_support::writeSessionGame(dir, race, careerWalkWindows());
    // The menus' 3D views open these archives; the race game has no entries for them.
    for (const char* archive : {"textures.dat", "models.dat"})
        if (!std::filesystem::exists(dir.path() / archive))
            testing_support::DatWriter().write(dir, archive);
    return folder;
}

// The program's configuration the career reads: its tables, the race game's car as every model,
// the race loop as route 1 and the crews' names.
inline void writeCareerWalkProgram(const testing_support::TempDir& dir) {
    dir.write("program/config/career.toml",
              std::string("crew-names = [\"Mine\", \"C1\", \"C2\", \"C3\", \"C4\", \"C5\", \"C6\", \"C7\", \"C8\"]\n"
                          "countries = [\"none\", \"Aldermark\"]\nmakes = [\"none\", \"Arden\"]\n"
                          "districts = [\"none\", \"Area\"]\n"
                          "class-bhp = [800, 700, 600, 500, 400, 300, 200]\n"
                          "rights-respect = [200, 350, 500, 800]\n"
                          // Every car starts with street suspension parts and base paint on sale.
                          "unlocks = [[\"part\", 0, 0], [\"paint\", 0, 0]]\n"
                          "[dealer-tiers]\n") +
                  testing_support::kRaceGameCar + " = 0\n");
    // Every model the rival crews' car pool may draw is the race game's car.
    std::string models;
    for (int model = 1; model <= 52; ++model)
        models += std::to_string(model) + " = '" + testing_support::kRaceGameCar + "'\n";
    dir.write("program/config/car-table.toml", models);
    dir.write("program/config/record-routes.toml", std::string("1 = 'loop2'\n"));
    // The race game's text does not name the crews: the configuration gives the names the crew
    // file's attendance lines write.
    std::string crewNames = "attendance-names = [";
    for (const std::string& name : testing_support::careerFileCrewNames())
        crewNames += "'" + name + "', ";
    dir.write("program/config/game-names.toml", crewNames + "]\n");
}

// The program's screen flow, as it ships.
inline frontend::Flow shippedFlow() {
    frontend::Flow flow;
    flow.add(testing_support::readFileText(std::string(TARNVALE_SOURCE_TREE) + "/config/frontend.toml"),
             "frontend.toml");
    return flow;
}

class CareerWalkTest : public ::testing::Test {
protected:
    // A pad button or a keyboard key.
    struct Press {
        SDL_GamepadButton button = SDL_GAMEPAD_BUTTON_INVALID;
        SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
        SDL_Keycode code = 0;
    };
    static Press pad(SDL_GamepadButton button) { return {button, SDL_SCANCODE_UNKNOWN, 0}; }
    static Press key(SDL_Scancode scancode, SDL_Keycode keycode) {
        return {SDL_GAMEPAD_BUTTON_INVALID, scancode, keycode};
    }
    static inline const Press kSelect = pad(SDL_GAMEPAD_BUTTON_SOUTH);
    static inline const Press kBack = pad(SDL_GAMEPAD_BUTTON_EAST);
    static inline const Press kDown = pad(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
    static inline const Press kLeft = pad(SDL_GAMEPAD_BUTTON_DPAD_LEFT);
    static inline const Press kRight = pad(SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
    static inline const Press kUp = key(SDL_SCANCODE_UP, SDLK_UP);
    static inline const Press kReturn = key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    static inline const Press kSelect2 = key(SDL_SCANCODE_2, SDLK_2);

    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        // Other tests' windows may hold the display's focus; the pad must still reach this one.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        setenv("TARNVALE_CAREER_SEED", kWalkSeed, 1);
        assets::setLanguage(assets::englishLanguage());
        writeCareerWalkProgram(dir);
        core::setLayers({(dir.path() / "program").string(), {}});
        settings.gameFolder = writeCareerWalkGame(gameDir);
        // The crews' names the start-up takes from "game-names.toml".
        settings.names.crewNames = testing_support::careerFileCrewNames();
        settings.width = 640;
        settings.height = 360;
        ASSERT_TRUE(store.create({kWalkProfile, "Night Owls", 3, 0}, {}));
        current = kWalkProfile;
        window = platform::createWindow("career walk", 64, 48, false);
        platform::InputState input;
        window->pollEvents(input);
        gamepad = std::make_unique<testing_support::VirtualPad>(*window, input);
        ASSERT_TRUE(gamepad->ready()) << SDL_GetError();
    }
    void TearDown() override {
        frontEnd.reset();
        gamepad.reset();
        window.reset();
        unsetenv("TARNVALE_CAREER_SEED");
        assets::setLanguage(assets::englishLanguage());
        core::setLayers({});
    }

    // The front end on the main menu with the profile's hooks and the career's screens, as the
    // shell makes it.
    void startFrontEnd(const std::string& first = "mainmenu") {
        frontEnd = std::make_unique<tarnvale::FrontEnd>(device, settings, shippedFlow(), lines, first, options, [] {});
        frontEnd->setProfiles(play::makeProfileActions(shell, play::frontEndArcadeLoader(*frontEnd)),
                              current);
        frontEnd->setArcadeWriter([this](const assets::ArcadeSave& save) {
            return !current.empty() && store.writeArcade(current, save);
        });
        play::installCareer(*frontEnd, play::makeCareerProfile(shell));
        glue = static_cast<tarnvale::FrontEndCareerScreens*>(frontEnd->career());
        // Every save of the career is followed by a copy of the profile's container as it then is.
        glue->run().profile.writeCareer = [this, write = glue->run().profile.writeCareer](
                                            const std::vector<std::uint8_t>& bytes) {
            const bool written = write(bytes);
            if (written)
                savedFiles.push_back(profileFile());
            return written;
        };
        steps = {};
        path.input = frontend::UiInput{};
        typing = {};
        clock = 0;
        passes(3);
    }

    // One pass of the shell's menus at 1/60 s: the window's devices, the menu actions, the typed
    // keys, the key reader, the fixed menu steps and the drawing.
    void pass() {
        platform::InputState input;
        window->pollEvents(input);
        const platform::Devices& devices = window->devices();
        path.actions.update(devices, ui_testing::UiPath::kStep);
        frontEnd->setShiftHeld(play::Typing::shiftHeld(devices.keys));
        for (const char ch : typing.type(devices.keys))
            frontEnd->type(ch);
        const frontend::UiKeys keys = path.reader.read(path.actions);
        frontEnd->sounds().clock += ui_testing::UiPath::kStep;
        steps.pass(keys, devices, play::kMenuStep,
                   [this](frontend::UiCode code, const frontend::UiKeys& fresh, bool pressed, bool held, float dt) {
                       frontEnd->step(code, fresh, pressed, held, dt);
                   });
        device.beginFrame(gfx::FrameParams{});
        clock += ui_testing::UiPath::kStep;
        frontEnd->draw(device, static_cast<float>(settings.width), static_cast<float>(settings.height), clock,
                       ui_testing::UiPath::kStep);
        device.endFrame();
        if (frontEnd->raceRequested() && onRace)
            onRace();
    }
    void passes(int count) {
        for (int i = 0; i < count; ++i)
            pass();
    }

    // Holds the button or key for one pass, lets it go for the next, then lets the front end
    // settle for a few passes.
    void press(const Press& p, int settle = 10) {
        hold(p, true);
        pass();
        hold(p, false);
        passes(1 + settle);
    }
    void hold(const Press& p, bool down) {
        if (p.button != SDL_GAMEPAD_BUTTON_INVALID) {
            SDL_SetJoystickVirtualButton(gamepad->joystick, p.button, down);
            return;
        }
        SDL_Event event{};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.scancode = p.key;
        event.key.key = p.code;
        event.key.down = down;
        event.key.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
        SDL_PushEvent(&event);
    }
    void press(const Press& p, int times, int settle) {
        for (int i = 0; i < times; ++i)
            press(p, settle);
    }

    // Passes until the window named is on top (or `most` passes have gone); whether it is.
    bool reach(const std::string& name, int most = 240) {
        for (int i = 0; i < most && !onTop(name); ++i)
            pass();
        return onTop(name);
    }
    bool onTop(const std::string& name) const {
        return core::equalsIgnoringCase(frontEnd->navigator().top(), name) && !frontEnd->navigator().pending();
    }
    std::string top() const { return frontEnd->navigator().top(); }
    std::string shownMessage() const {
        return frontEnd->navigator().message() ? frontEnd->navigator().message()->name : std::string();
    }
    std::string shownMessageText() const {
        return frontEnd->navigator().message() ? frontEnd->navigator().message()->text : std::string();
    }
    // Answers the shown yes/no message: the box starts on "no".
    void answerYes() {
        press(kUp);
        press(kSelect);
    }
    std::string shownText(const std::string& window, const std::string& id) {
        return frontEnd->window(window).screen->state(id).text;
    }

    game::career::Career& career() { return *glue->career(); }
    int money() { return career().state.player.money; }

    // The introduction of a new career, every choice a press: the main menu enters the career,
    // the fly-by is skipped, the hub's calendar travels to today's meeting, which is entered with
    // the starting car; on the grid walk the player asks the rival leader for a side bet and
    // offers the highest stake until the race starts; the race runs and is handed back, the
    // results pay, the aftermath counts the pot out and bills the repairs, and at the dealer the
    // first car of the stock is bought. The money is checked against every amount on the way.
    void walkIntroduction() {
        ASSERT_TRUE(reach("mainmenu"));
        press(kSelect);
        ASSERT_TRUE(glue->career());
        ASSERT_NE(career().state.player.intro, 0) << "a new career starts in its introduction";
        ASSERT_EQ(career().state.garage.size(), 1u) << "with the starting car";
        ASSERT_TRUE(reach("cmsflyby"));
        press(kSelect);  // skips the fly-by
        ASSERT_TRUE(reach("cmsmainmenu"));
        int cash = money();
        EXPECT_EQ(shownText("cmsmainmenu", "CASH"), tarnvale::careerMoney(cash));

        press(kSelect);
        ASSERT_TRUE(reach("cmscalendar"));
        press(kSelect);
        ASSERT_EQ(shownMessage(), "career_go_to_event");
        answerYes();
        ASSERT_TRUE(reach("cmsatmeeting"));
        ASSERT_TRUE(glue->events.meeting);
        introEvent = glue->events.eventIndex;
        const int fee = career().state.events[static_cast<std::size_t>(introEvent)].fee;
        press(kSelect);  // enter
        EXPECT_EQ(money(), cash - fee);
        cash = money();
        ASSERT_TRUE(reach("cmscars"));
        press(kSelect);  // the starting car, then the choice is done
        press(kSelect);
        ASSERT_TRUE(reach("cmsgridwalk"));
        ASSERT_GE(glue->events.meeting->grid.size(), 2u);

        press(kSelect);  // the bet button
        press(kSelect);  // the rival's car
        ASSERT_TRUE(reach("cmsbet"));
        for (int i = 0; i < 80 && racesRun == 0; ++i) {
            if (shownMessage() == "career_bet_ask") {
                answerYes();
            } else if (onTop("cmsbet") && glue->bet.talk && glue->bet.menuShown) {
                press(kDown, static_cast<int>(glue->bet.talk->items.size()) - 1, 1);
                press(kSelect);
            } else {
                press(kSelect);
            }
        }
        ASSERT_EQ(racesRun, 1) << "the race started from the talk";
        ASSERT_TRUE(glue->events.meeting->bet.placed) << "the side bet was struck";
        const int stake = static_cast<int>(glue->events.meeting->bet.stake);
        EXPECT_GT(stake, 0);

        ASSERT_TRUE(reach("cmsresults"));
        ASSERT_TRUE(glue->events.result);
        const int place = glue->events.result->playerPlace();
        ASSERT_GE(place, 0);
        const game::career::Event& event = career().state.events[static_cast<std::size_t>(introEvent)];
        EXPECT_EQ(money(), cash - stake + event.prizes[static_cast<std::size_t>(place)]) << "the stake and the prize";
        cash = money();
        press(kSelect);

        ASSERT_TRUE(reach("cmsbetafter"));
        EXPECT_EQ(money(), cash + (glue->events.meeting->bet.won ? 2 * stake : 0)) << "the pot";
        cash = money();
        // The race's wear decides the bill: at most 5000, none below 10.
        const game::career::CarRecord& raced = career().state.garage.at(0);
        const int repairs = static_cast<int>(
            game::career::repairCost(raced, *career().data, game::career::bodyDamage(raced)));
        const int bill = repairs < 10 ? 0 : std::min(repairs, 5000);
        press(kSelect);
        if (bill > 0) {
            ASSERT_EQ(shownMessage(), "career_intro_bill");
            EXPECT_EQ(shownMessageText(), "Your repair bill: " + tarnvale::careerMoney(bill)) << "the figure ends the sentence";
            EXPECT_EQ(frontEnd->careerPlace().introBill, bill);
            EXPECT_TRUE(onTop("cmsbetafter")) << "the bill keeps the aftermath open";
            press(kSelect);
            press(kSelect);
        }
        EXPECT_EQ(money(), cash - bill);
        cash = money();
        ASSERT_TRUE(reach("cmsdealer"));
        EXPECT_NE(career().state.events[static_cast<std::size_t>(introEvent)].finished, 0);
        EXPECT_EQ(career().state.player.intro, 0) << "the dealer's lists end the introduction";
        EXPECT_TRUE(career().state.garage.empty()) << "and take its car back";
        EXPECT_EQ(money(), cash);

        for (int i = 0; i < 8 && !onTop("cmscarbuy"); ++i) {
            press(kSelect);
            if (!onTop("cmscarbuy"))
                press(kDown);
        }
        ASSERT_TRUE(onTop("cmscarbuy"));
        const game::career::StockCar bought = career().state.stock.at(static_cast<std::size_t>(glue->dealer.chosen));
        press(kSelect);
        ASSERT_EQ(shownMessage(), "career_buy_ask");
        // The price ends the sentence; the game's question follows on a line of its own.
        EXPECT_EQ(shownMessageText(), "Buy this car for " + tarnvale::careerMoney(bought.price) + "\nL86");
        const std::size_t savesBefore = savedFiles.size();
        answerYes();
        ASSERT_EQ(shownMessage(), "career_buy_done");
        EXPECT_EQ(money(), cash - bought.price);
        press(kSelect);
        ASSERT_TRUE(reach("cmsworkshop"));
        ASSERT_EQ(career().state.garage.size(), 1u);
        EXPECT_EQ(career().state.garage[0].id(), career().data->cars[static_cast<std::size_t>(bought.model)].name);
        EXPECT_EQ(savedFiles.size(), savesBefore + 1) << "leaving the purchase saves the career";
        EXPECT_EQ(savedCareer(), game::career::writeCareerSave(career().state));
    }

    // A race day after the introduction: from the workshop back to the hub, the calendar's days
    // stepped through until one holds a meeting the player may go to, the meeting entered with
    // its fee, the garage's first car chosen, "GO" pressed on the grid walk (a rival's challenge
    // declined), the race run and handed back; the results pay, the summary and the respect
    // tally follow, and the career is saved on the way to the raced car's page.
    void walkRaceDay() {
        press(kBack);
        ASSERT_TRUE(reach("cmsmainmenu"));
        EXPECT_EQ(shownText("cmsmainmenu", "CASH"), tarnvale::careerMoney(money()));
        press(kSelect);
        ASSERT_TRUE(reach("cmscalendar"));
        ASSERT_TRUE(glue->hub.calendar);
        for (int i = 0; i < 40 && shownMessage().empty(); ++i) {
            const int focused = glue->hub.calendar->focusedEvent;
            if (focused >= 0 &&
                game::career::mayGo(career().entry(career().state.events[static_cast<std::size_t>(focused)])))
                press(kSelect);
            if (shownMessage().empty())
                press(kRight, 1);
        }
        ASSERT_EQ(shownMessage(), "career_go_to_event");
        answerYes();
        ASSERT_TRUE(reach("cmsatmeeting"));
        raceEvent = glue->events.eventIndex;
        ASSERT_GE(raceEvent, 0);
        const game::career::Event& event = career().state.events[static_cast<std::size_t>(raceEvent)];
        EXPECT_EQ(career().state.date.day, event.date.day) << "the calendar travelled to the meeting's day";
        EXPECT_EQ(career().state.date.month, event.date.month);
        int cash = money();
        EXPECT_EQ(shownText("cmsatmeeting", "CASH"), tarnvale::careerMoney(cash));
        press(kSelect);  // enter
        if (shownMessage() == "career_enter_fee") {
            EXPECT_EQ(shownMessageText().rfind("Entry fee: " + tarnvale::careerMoney(event.fee) + "\n", 0), 0u)
                << "the fee ends the sentence: " << shownMessageText();
            answerYes();
        }
        EXPECT_EQ(money(), cash - event.fee) << "the entry fee";
        cash = money();
        ASSERT_TRUE(reach("cmscars"));
        press(kSelect);  // the garage's car, then the choice is done
        press(kSelect);

        const int racesBefore = racesRun;
        for (int i = 0; i < 80 && racesRun == racesBefore; ++i) {
            if (shownMessage() == "career_bet_ask") {
                answerYes();
            } else if (onTop("cmsgridwalk")) {
                press(kUp);  // from the bet button to "GO"
                press(kSelect);
            } else if (onTop("cmsbet") && glue->bet.talk && glue->bet.menuShown) {
                // The rival's challenge is declined.
                const auto& items = glue->bet.talk->items;
                const auto decline = std::find_if(items.begin(), items.end(), [](const auto& item) {
                    return item.type == 1 || item.type == 5;
                });
                ASSERT_NE(decline, items.end());
                press(kDown, static_cast<int>(decline - items.begin()), 1);
                press(kSelect);
            } else {
                pass();
            }
        }
        ASSERT_EQ(racesRun, racesBefore + 1) << "the race ran";

        ASSERT_TRUE(reach("cmsresults"));
        ASSERT_TRUE(glue->events.result);
        const int place = glue->events.result->playerPlace();
        ASSERT_GE(place, 0);
        const int prize = place < 3 ? event.prizes[static_cast<std::size_t>(place)] : 0;
        EXPECT_EQ(money(), cash + prize) << "the prize of place " << place;
        cash = money();

        // The results, then whatever the race earned: the summary and the respect tally.
        const std::size_t savesBefore = savedFiles.size();
        std::vector<std::string> pages;
        for (int i = 0; i < 60 && !onTop("carsel"); ++i) {
            if (pages.empty() || pages.back() != top())
                pages.push_back(top());
            if (onTop("cmsrespect"))
                press(kSelect2);
            press(kSelect);
        }
        ASSERT_TRUE(onTop("carsel")) << "the raced car's page follows the race";
        EXPECT_NE(std::find(pages.begin(), pages.end(), "cmsrespect"), pages.end()) << "the respect tally was shown";
        EXPECT_NE(event.finished, 0) << "the event is done";
        EXPECT_EQ(money(), cash);
        EXPECT_EQ(savedFiles.size(), savesBefore + 1) << "the career was saved after the race";
        EXPECT_EQ(savedCareer(), game::career::writeCareerSave(career().state));
    }

    // The workshop: from the raced car's page to the hub, whose workshop list opens the car's
    // page again; the car is repaired; in the parts shop a part of the first category is bought at the first level
    // on sale, in the paint shop a new base colour; leaving the car's page saves the career.
    void walkWorkshop() {
        ASSERT_TRUE(reach("carsel"));
        ASSERT_FALSE(career().state.garage.empty());
        chooseOnCarPage("leave");
        ASSERT_TRUE(reach("cmsmainmenu"));
        const std::size_t savesBefore = savedFiles.size();
        int cash = money();
        chooseInMenu("cmsmainmenu", "MENU", "Workshop");
        ASSERT_TRUE(reach("cmsworkshop"));
        press(kSelect);  // the garage's first car
        ASSERT_TRUE(reach("carsel"));
        EXPECT_EQ(frontEnd->careerPlace().garageSlot, 0);

        // The race's wear keeps the shops shut until the car is repaired.
        if (glue->carMenu.needsRepair) {
            const game::career::CarRecord& worn = career().state.garage[0];
            const int repairs =
                static_cast<int>(game::career::repairCost(worn, *career().data, game::career::bodyDamage(worn)));
            chooseOnCarPage("repair");
            ASSERT_EQ(shownMessage(), "career_carmenu_repair");
            answerYes();
            EXPECT_EQ(money(), cash - repairs) << "the repairs";
            EXPECT_FALSE(glue->carMenu.needsRepair);
            cash = money();
        }
        chooseOnCarPage("cust");
        ASSERT_TRUE(reach("custmenu"));
        // The workshop's pages open over the car's page, whose frame (the car, the cash, the
        // price of what is chosen) stays on screen under each of them.
        const std::vector<std::string> overCarPage = {"carsel", "custmenu"};
        EXPECT_EQ(frontEnd->navigator().stack(), overCarPage);
        chooseInMenu("custmenu", "MENU", "parts");
        ASSERT_TRUE(reach("tuningmenu"));
        EXPECT_EQ(frontEnd->navigator().stack(), (std::vector<std::string>{"carsel", "tuningmenu"}));
        while (!shownMessage().empty())  // a warning the shop gives on its way in
            press(kSelect);
        const int category = 0;
        chooseInMenu("tuningmenu", "MENU", "suspension");
        ASSERT_TRUE(reach("cmspartlevels"));
        {
            const frontend::Menu& levels = *frontEnd->window("cmspartlevels").menus->find("MENU");
            int row = -1;
            for (std::size_t i = 0; i < levels.items.size() && row < 0; ++i)
                if (levels.items[i].action != "stock" && levels.items[i].value >= 0)
                    row = static_cast<int>(i);
            ASSERT_GE(row, 0) << "a level on sale";
            press(kDown, row - levels.selected, 1);
            press(kSelect);
        }
        ASSERT_TRUE(reach("cmspartmakers"));
        press(kSelect);
        ASSERT_EQ(shownMessage(), "career_part_buy");
        const int partPrice = glue->parts.price;
        const int part = glue->parts.partIndex;
        answerYes();
        ASSERT_TRUE(reach("tuningmenu"));
        EXPECT_EQ(money(), cash - partPrice) << "the part's price";
        EXPECT_EQ(career().state.garage[0].parts[category], part) << "the part is fitted";
        cash = money();

        press(kBack);
        ASSERT_TRUE(reach("custmenu"));
        chooseInMenu("custmenu", "MENU", "paint");
        ASSERT_TRUE(reach("cmspaint"));
        const std::uint32_t colourBefore = career().state.garage[0].baseColour;
        chooseInMenu("cmspaint", "MENU", "base");
        ASSERT_TRUE(reach("cmspaintchart"));
        hold(kRight, true);  // the chart's cursor runs on while the key is held
        passes(30);
        hold(kRight, false);
        passes(2);
        press(kSelect);
        ASSERT_TRUE(reach("cmspaint"));
        const int paintCost = glue->paint.cost;
        EXPECT_GT(paintCost, 0);
        press(kSelect2);
        ASSERT_EQ(shownMessage(), "career_paint_ask");
        answerYes();
        EXPECT_EQ(money(), cash - paintCost) << "the paint's price";
        EXPECT_NE(career().state.garage[0].baseColour, colourBefore) << "the new base colour";
        cash = money();

        ASSERT_TRUE(reach("custmenu")) << "the paid paint work returns to the workshop menu";
        EXPECT_EQ(frontEnd->navigator().stack(), overCarPage);
        press(kBack);
        ASSERT_TRUE(reach("carsel"));
        passes(2);
        EXPECT_TRUE(frontEnd->window("carsel").screen->state("MENU").visible) << "the car page's menu shows again";
        chooseOnCarPage("leave");
        ASSERT_TRUE(reach("cmsworkshop")) << "the car's page goes back to the garage list";
        EXPECT_GT(savedFiles.size(), savesBefore) << "leaving the car's page saved the workshop's work";
        press(kBack);
        ASSERT_TRUE(reach("cmsmainmenu"));
        EXPECT_EQ(money(), cash);
        EXPECT_EQ(shownText("cmsmainmenu", "CASH"), tarnvale::careerMoney(cash));
        EXPECT_EQ(shownText("cmsmainmenu", "DATE"), tarnvale::careerDate(career().state.date, lines));
        EXPECT_EQ(savedCareer(), game::career::writeCareerSave(career().state));
    }

    // The phone, from the hub: the crew mate's offer, posted when the calendar travelled, rings
    // once the hub has been on screen long enough; it is answered and the mate hired. Then the
    // player opens the phone, dials the rival leader met at the introduction's bet, asks for his
    // crew's challenges and takes the first, which needs a car the garage lacks: the call ends
    // with nothing booked. Neither call touches the money or the date; the hub's save keeps the
    // hired mate.
    void walkPhone() {
        ASSERT_TRUE(reach("cmsmainmenu"));
        const int cash = money();
        const game::career::Date date = career().state.date;
        const std::int32_t members = career().state.player.memberCount;
        ASSERT_EQ(career().state.mates[1].member, 0);

        // The call rings in on the hub: the phone waits for the page to settle and for its
        // pause between calls, at most 17 s.
        ASSERT_TRUE(reach("cmsmobilephone", 60 * 20)) << "a call rang on the hub";
        ASSERT_TRUE(glue->phone.phone);
        game::career::CareerPhone& phone = *glue->phone.phone;
        EXPECT_EQ(phone.state, game::career::CareerPhone::ringingIn);
        EXPECT_EQ(phone.current.contactKind, 1) << "a crew mate calls";
        EXPECT_EQ(phone.current.contactValue, 1);
        passes(2);
        EXPECT_EQ(shownText("cmsmobilephone", "CALLER"), kWalkMate);
        EXPECT_TRUE(frontEnd->window("cmsmobilephone").screen->state("ANSWER").visible);
        press(kBack);
        EXPECT_TRUE(onTop("cmsmobilephone")) << "a ringing call is not hung up by back";
        EXPECT_EQ(phone.state, game::career::CareerPhone::ringingIn);
        press(kSelect);
        ASSERT_TRUE(reach("cmsmobilephonemenu"));
        EXPECT_EQ(phone.state, game::career::CareerPhone::talking);
        EXPECT_EQ(shownText("cmsmobilephone", "MESSAGE"), lines[315]);
        EXPECT_EQ(answers(), (std::vector<std::string>{lines[105], lines[106]}));
        press(kSelect);  // yes: the mate joins
        ASSERT_TRUE(reach("cmsmobilephonemenu"));
        EXPECT_EQ(answers(), std::vector<std::string>{lines[313]}) << "the mate's thanks end with goodbye";
        EXPECT_NE(career().state.mates[1].member, 0) << "the mate is hired";
        EXPECT_EQ(career().state.player.memberCount, members + 1);
        EXPECT_EQ(core::fixedText(career().state.crews[0].memberNames[static_cast<std::size_t>(members)].data(),
                                  career().state.crews[0].memberNames[0].size()),
                  kWalkMate);
        press(kSelect);
        ASSERT_TRUE(reach("cmsmainmenu")) << "the ended call puts the phone away";
        EXPECT_EQ(phone.state, game::career::CareerPhone::idle);
        const std::vector<game::career::CareerPhone::Contact> contacts = phone.contacts();
        EXPECT_NE(std::find_if(contacts.begin(), contacts.end(),
                               [](const auto& c) { return c.kind == 1 && c.name == kWalkMate && c.value == 1; }),
                  contacts.end())
            << "the caller is kept as a contact";
        EXPECT_EQ(money(), cash);
        EXPECT_EQ(career().state.date, date);

        // The player dials the rival leader of the introduction's bet.
        const auto leader = std::find_if(contacts.begin(), contacts.end(), [](const auto& c) { return c.kind == 0; });
        ASSERT_NE(leader, contacts.end()) << "the bet's rival is a contact";
        const std::int32_t crew = leader->value;
        const std::vector<unsigned char> before = game::career::writeCareerSave(career().state);
        chooseInMenu("cmsmainmenu", "MENU", "Phone");
        ASSERT_TRUE(reach("cmsmobilephonecontacts"));
        EXPECT_EQ(phone.state, game::career::CareerPhone::openedByPlayer);
        {
            std::vector<std::string> names;
            for (const auto& contact : contacts)
                names.push_back(contact.name);
            EXPECT_EQ(answers("cmsmobilephonecontacts"), names);
        }
        const frontend::Menu& list = *frontEnd->window("cmsmobilephonecontacts").menus->find("MENU");
        press(kDown, static_cast<int>(leader - contacts.begin()) - list.selected, 1);
        press(kSelect);
        ASSERT_TRUE(reach("cmsmobilephone"));
        EXPECT_EQ(phone.state, game::career::CareerPhone::ringingOut);
        press(kSelect);  // the leader picks up at once
        ASSERT_TRUE(reach("cmsmobilephonemenu"));
        EXPECT_EQ(answers(), (std::vector<std::string>{lines[331], lines[327], lines[313]}));
        press(kSelect);  // his crew's challenges
        ASSERT_TRUE(reach("cmsmobilephonemenu"));
        {
            // Only the challenges the crew's file defines: a slot of kind 4 holds none.
            std::vector<std::string> offered;
            for (const auto& challenge : career().crewData(crew).challenges)
                if (challenge.kind >= 0 && challenge.kind <= 3)
                    offered.push_back(lines[static_cast<std::size_t>(372 + challenge.kind)]);
            offered.push_back(lines[313]);
            EXPECT_EQ(answers(), offered);
        }
        press(kSelect);  // the first challenge, whose car the garage lacks
        ASSERT_TRUE(reach("cmsmobilephonemenu"));
        EXPECT_EQ(shownText("cmsmobilephone", "MESSAGE"), lines[334]) << "the leader asks for the challenge's car";
        EXPECT_EQ(answers(), std::vector<std::string>{lines[313]});
        press(kSelect);
        ASSERT_TRUE(reach("cmsmainmenu")) << "nothing booked: the phone goes back to the hub";
        EXPECT_EQ(phone.state, game::career::CareerPhone::idle);
        EXPECT_EQ(game::career::writeCareerSave(career().state), before) << "the dialled call changed nothing";
        EXPECT_EQ(shownText("cmsmainmenu", "CASH"), tarnvale::careerMoney(cash));
        EXPECT_EQ(shownText("cmsmainmenu", "DATE"), tarnvale::careerDate(date, lines));

        // The hub's save keeps the hired mate.
        const std::size_t savesBefore = savedFiles.size();
        const int safeWritesBefore = fileSteps.renames;
        chooseInMenu("cmsmainmenu", "MENU", "save");
        ASSERT_TRUE(reach("cmsmainmenu"));
        EXPECT_EQ(shownMessage(), "");
        EXPECT_EQ(savedFiles.size(), savesBefore + 1);
        EXPECT_EQ(fileSteps.renames - safeWritesBefore, 2)
            << "the arcade progress and the career, each through the store's safe write";
        EXPECT_EQ(savedCareer(), game::career::writeCareerSave(career().state));
        EXPECT_NE(game::career::readCareerSave(savedCareer()).mates[1].member, 0);
    }

    // The item texts the window's menu "MENU" shows.
    std::vector<std::string> answers(const std::string& window = "cmsmobilephonemenu") {
        std::vector<std::string> texts;
        if (const frontend::Menu* menu = frontEnd->window(window).menus->find("MENU"))
            for (const frontend::MenuItem& item : menu->items)
                texts.push_back(item.caption);
        return texts;
    }

    // Moves the menu's highlight onto the item of `action` with presses, then selects it.
    void chooseInMenu(const std::string& window, const std::string& menuId, const std::string& action) {
        frontend::Menu* menu = frontEnd->window(window).menus->find(menuId);
        ASSERT_NE(menu, nullptr) << window;
        int target = -1;
        for (std::size_t i = 0; i < menu->items.size() && target < 0; ++i)
            if (core::equalsIgnoringCase(menu->items[i].action, action))
                target = static_cast<int>(i);
        ASSERT_GE(target, 0) << window << " offers " << action;
        for (int i = 0; i < 30 && menu->selected != target; ++i)
            press(menu->selected < target ? kDown : kUp, 1);
        ASSERT_EQ(menu->selected, target) << window << ": " << action;
        press(kSelect);
    }
    void chooseOnCarPage(const std::string& action) { chooseInMenu("carsel", "MENU", action); }

    // The career race the event screens built, run on the recording device with every car under
    // autopilot until the player's car finishes, its outcome handed back as the shell hands it.
    void runCareerRace() {
        ASSERT_TRUE(frontEnd->careerPlace().careerRacePending);
        const game::career::CareerRace* race = glue->pendingRace();
        ASSERT_NE(race, nullptr);
        play::TrackSession::Config config;
        ASSERT_TRUE(play::arcadeRaceConfig(settings.gameFolder, race->spec, race->spec.number, config));
        tarnvale::careerRaceConfig(*race, &glue->events, config);
        config.autopilot = true;
        config.playOpening = false;
        config.withSound = false;
        config.settingsFolder = userFolder;
        config.screenSettings = settings;
        config.screenSettings.width = 320;
        config.screenSettings.height = 180;
        frontEnd->releaseForRace();
        {
            play::TrackSession session(device, *window, config);
            for (int i = 0; i < 30000 && session.outcomes.empty(); ++i) {
                platform::InputState input;
                window->pollEvents(input);
                session.update(1.0f / 60);
            }
            ASSERT_FALSE(session.outcomes.empty()) << "the player's car finished";
            ++racesRun;
            tarnvale::careerRaceEnded(glue->events, session);
        }
        frontEnd->raceEnded({});
    }

    // The same race run by the shell's own main loop around the front end: the loop builds the
    // career race the event screens set up, runs it under autopilot on its own test window, and
    // once the race's results window has been left by presses hands the outcome back.
    void runCareerRaceThroughShell() {
        app_testing::ShellLoop shell(*frontEnd, device, options, settings.gameFolder, userFolder,
                                     (dir.path() / "program").string());
        ASSERT_TRUE(shell.passUntil([&shell] { return shell.passes.race() != nullptr; }, 60))
            << "the loop started the career race";
        EXPECT_TRUE(shell.passes.race()->session->config.career);
        // The race is driven at the longest frame the loop takes, which keeps the walk short.
        for (int i = 0; i < 3000 && shell.passes.race() && shell.passes.race()->session->outcomes.empty(); ++i)
            shell.pass(play::kLongestFrame);
        ASSERT_TRUE(shell.leaveRaceResults(6000)) << "the player's car finished and the race was left";
        ++racesRun;
    }

    // The profile's "drovey.dat" as it is on disk.
    std::vector<unsigned char> profileFile() {
        const std::optional<tarnvale::ProfileStore::Profile> found = store.find(kWalkProfile);
        return found ? testing_support::readFileBytes(found->folder / "drovey.dat") : std::vector<unsigned char>();
    }
    // The profile's career section as the store holds it.
    std::vector<unsigned char> savedCareer() {
        const std::optional<std::vector<unsigned char>> bytes = store.readCareer(kWalkProfile);
        return bytes ? *bytes : std::vector<unsigned char>();
    }

    testing_support::TempDir dir;
    testing_support::TempDir gameDir;
    testing_support::RecordingDevice device;
    play::ScreenSettings settings;
    game::Options options;
    std::string userFolder = (dir.path() / "user").string();
    testing_support::FailingFileSteps fileSteps;
    tarnvale::ProfileStore store{userFolder, fileSteps};
    std::string current;
    play::ShellProfile shell{userFolder, options, store, current};
    std::vector<std::string> lines = menu_testing::numberedLines(2000);
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<testing_support::VirtualPad> gamepad;
    ui_testing::UiPath path;
    play::Typing typing;
    play::MenuSteps steps;
    float clock = 0;
    std::unique_ptr<tarnvale::FrontEnd> frontEnd;
    tarnvale::FrontEndCareerScreens* glue = nullptr;
    // Called after a pass in which the front end asks for a race.
    std::function<void()> onRace = [this] { runCareerRace(); };
    int racesRun = 0;
    // The introduction's event slot, once the walk has travelled to it, and the race day's.
    int introEvent = -1;
    int raceEvent = -1;
    // The profile's container after each save of the career, in order.
    std::vector<std::vector<unsigned char>> savedFiles;
    testing_support::LogCapture log;
};

}  // namespace career_walk
