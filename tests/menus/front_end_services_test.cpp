// The front end's profile list and the chain that makes a profile over a real profile store, the
// tutorial window's movies, the cheat effects on the arcade progress and the profile's arcade
// save, and the fade between the menu music and the music player.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "core/config.h"
#include "gamedata/arcade_save.h"
#include "gamedata/port_text.h"
#include "menus/profile_store.h"
#include "tests/menus/front_end_fixture.h"
#include "tests/support/audio_bank.h"
#include "tests/support/log_capture.h"
#include "tests/support/media_files.h"

namespace {

using front_end_testing::FrontEndTest;
using front_end_testing::kMenuStep;
using frontend::UiCode;
using menu_testing::menuElement;
using menu_testing::textElement;
using Names = std::vector<std::string>;

// The two questions have no text here, only their choices, and the plain messages have short texts
// of their own; the tests tell them apart by name. A test that needs the real wording replaces
// single messages through shippedMessages.
const char* const kProfilePages = R"(
[window.main]
kind = "menu"
[window.driver]
kind = "profiles"
on.back = "goto main"
[window.keyboard]
kind = "keyboard"
[window.cmschooselogo]
kind = "chooselogo"
[window.cmsmobilechoose]
kind = "choosephone"
[window.saveprofile]
kind = "saveprofile"
[message.profile_delete]
choices = "yesno"
[message.profile_exists]
choices = "yesno"
[message.profile_deleted]
text = "gone"
[message.profile_loaded]
text = "loaded"
[message.profile_load_failed]
text = "not loaded"
[message.profile_too_many]
text = "too many"
[message.profile_saved]
text = "saved"
[message.profile_save_failed]
text = "not saved"
[message.profile_illegal_name]
text = "illegal"
[message.save_failed]
text = "not saved"
[message.cheat_applied]
text = "applied"
)";

// The named messages of the program's own "config/frontend.toml", as a flow text of their own.
std::string shippedMessages(const Names& names) {
    const toml::table file = core::parseConfig(
        testing_support::readFileText(std::string(TARNVALE_SOURCE_TREE) + "/config/frontend.toml"), "frontend.toml");
    toml::table messages;
    // A name the program's file does not have is skipped without an error, so a misspelt one
    // leaves the test's own message in place.
    for (const std::string& name : names)
        if (const toml::table* entry = file["message"][name].as_table())
            messages.insert(name, *entry);
    toml::table root;
    // With no names the root stays without a "message" table, and the text that is returned then
    // replaces nothing in the test's flow.
    if (!messages.empty())
        root.insert("message", std::move(messages));
    std::ostringstream text;
    text << root;
    return text.str();
}

// The profile pages over a profile store in the test's user folder, wired to the front end's
// hooks as the shell wires them.
class FrontEndProfilesTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        page("main");
        // The page itself holds only the "new" item; the front end adds one item for each profile
        // it lists. That is why item 0 is the new-profile item in these tests and the first
        // profile is item 1.
        page("driver", {"new"}, {menuElement("BACKMENU", {"x"}), textElement("DATE1"), textElement("LASTDATE")});
        std::vector<assets::UiElement> keys;
        // Only the keys the tests need: a name is typed through type(), not key by key, and DONE
        // is the one that ends it.
        for (const char* id : {"BA", "DONE"})
            keys.push_back(menu_testing::button(id, 0.5f));
        for (const char* id : {"INSTRUCTION", "STRING", "SELECTC", "SYMBOLS_TEXT", "STRING_SMALL"})
            keys.push_back(textElement(id));
        game.window("keyboard", assets::UiWindow{{}, keys});
        game.window("cmschooselogo", assets::UiWindow{{}, {menuElement("MENU", {"logo0", "logo1", "logo2"})}});
        game.window("cmsmobilechoose", assets::UiWindow{{}, {menuElement("MOBILENAMES", {"a", "b"}),
                                                               menuElement("PHONEMENU", {"a", "b"})}});
        page("saveprofile");
        // The one word the name check has to refuse.
        scripts.stored("profanities.txt", "darn\n");
        scripts.stored("arcaderaces.txt", front_end_testing::kArcadeSeries);
        // Configuration is read from "program" in the test's own folder, so a test supplies a
        // table or text by writing it to "program/config" there.
        core::setLayers({(dir.path() / "program").string(), {}});
    }

    // `shipped` names messages of the program's own flow that replace the test's.
    front_end_testing::OpenFrontEnd& profiles(const std::string& current = "", const Names& shipped = {}) {
        flow.add(kProfilePages, "frontend.toml");
        // The shipped messages come on top of the pages added just before, which is how they
        // replace entries of the same name.
        start(shippedMessages(shipped), "driver", 2100);
        tarnvale::FrontEnd::ProfileActions actions;
        // This and the other hooks reach the store through the fixture at the time of the call, so
        // they act on whatever store the fixture holds then.
        actions.names = [this] { return store->names(); };
        actions.select = [this](const std::string& name) {
            // A save that cannot be read gives false and leaves the arcade progress as it was. The
            // list then reports "profile_load_failed" and keeps the current profile.
            const std::optional<assets::ArcadeSave> save = store->readArcade(name);
            if (save)
                frontEnd->loadArcadeSave(*save);
            return save.has_value();
        };
        actions.exists = [this](const std::string& name) { return store->exists(name); };
        actions.create = [this](const std::string& name, const std::string& crew, int logo, int phone,
                                const assets::ArcadeSave& save) {
            return store->create({name, crew, logo, phone}, save);
        };
        actions.remove = [this](const std::string& name) { return store->remove(name); };
        frontEnd->setProfiles(std::move(actions), current);
        frontEnd->writeArcade_ = [this](const assets::ArcadeSave& save) {
            // The profile's name is looked up at each save, not when the hook is set, so the
            // progress goes to whichever profile is current at that moment.
            return store->writeArcade(frontEnd->profileName_, save);
        };
        steps(2);
        return *frontEnd;
    }
    void addProfiles(int count) {
        // Names run from P0 upwards. A failed ASSERT leaves only this helper, not the test that
        // called it, though the test is still marked as failed.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(store->create({"P" + std::to_string(i), "Crew", 0, 0}, {}));
    }
    const frontend::Menu& menu(const std::string& window = "driver", const std::string& id = "MENU") {
        return *frontEnd->window(window).menus->find(id);
    }
    // Types a name on the open keyboard and presses its DONE key.
    void enter(const std::string& typed) {
        // The characters are added to what the keyboard already holds, so a test that wants a
        // different name clears the text first, and an empty string just confirms the text that is
        // there.
        for (char c : typed)
            frontEnd->type(c);
        frontEnd->profileScreens_.focus->focus("DONE");
        step(UiCode::Select);
        steps(2);
    }

    std::unique_ptr<tarnvale::ProfileStore> store = std::make_unique<tarnvale::ProfileStore>((dir.path() / "user").string());
};

TEST_F(FrontEndProfilesTest, TheListShowsTenProfilesOnTheCurrentOneElseTheFirst) {
    struct Case {
        int stored;
        const char* current;
        std::size_t items;
        // The new-profile item is 0, so a profile's item is its place in the sorted list counted
        // from 1. With twelve stored and "p3" current, the order P0, P1, P10, P11, P2, P3 makes it
        // item 6, and the match ignores case. Twelve profiles still give only 11 items: ten and
        // the new one. A current name that is not stored, such as "gone", falls back to item 1,
        // and an empty list to item 0.
        int selected;
    };
    // The store lists its names sorted: P0, P1, P10, P11, P2, P3 and so on.
    const Case cases[] = {{12, "p3", 11, 6}, {3, "", 3 + 1, 1}, {4, "gone", 5, 1}, {0, "", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + c.current);
        // A folder for each case, as profiles left by the case before would change the counts.
        store = std::make_unique<tarnvale::ProfileStore>((dir.path() / ("user" + std::to_string(c.stored))).string());
        addProfiles(c.stored);
        // Starts from an empty flow because profiles() adds the pages again in each turn.
        flow = frontend::Flow();
        profiles(c.current);
        ASSERT_EQ(top(), "driver");
        EXPECT_EQ(menu().items.size(), c.items);
        EXPECT_EQ(menu().selected, c.selected);
        // The second menu must keep as many items and captions as the first, row for row, even
        // with no profile stored.
        EXPECT_EQ(menu("driver", "BACKMENU").items.size(), c.items);
        EXPECT_EQ(frontEnd->window("driver").screen->menuCaptions("BACKMENU").size(), c.items);
        EXPECT_EQ(text("TITLE"), "L2017");
        EXPECT_FALSE(frontEnd->window("driver").screen->state("DATE1").visible);
        EXPECT_FALSE(frontEnd->window("driver").screen->state("LASTDATE").visible);
        if (c.stored > 0) {
            EXPECT_EQ(menu().items[1].action, "profile");
            EXPECT_EQ(frontEnd->window("driver").screen->state("MENU").items[1], "P0");
        }
        frontEnd.reset();
    }
}

TEST_F(FrontEndProfilesTest, SelectLoadsSelectThreeDeletesAndTheNewItemStartsTheKeyboard) {
    addProfiles(2);
    profiles("P1");
    frontEnd->window("driver").menus->find("MENU")->select(0);
    step(UiCode::Select3);
    EXPECT_EQ(shownMessage(), "") << "the new-profile item cannot be deleted";

    frontEnd->window("driver").menus->find("MENU")->select(1);
    step(UiCode::Select);
    EXPECT_EQ(shownMessage(), "profile_loaded");
    EXPECT_EQ(frontEnd->profileName_, "P0");
    // A select while a message is shown only closes it; the list below keeps its selection, so the
    // next select acts on P0 again.
    step(UiCode::Select);

    // Takes away the arcade save but not the profile, so P0 is still listed and only loading it
    // fails. Making P1 current by hand then shows that a failed load does not switch profiles.
    std::filesystem::remove_all(store->find("P0")->folder / "drovey.dat");
    frontEnd->profileName_ = "P1";
    step(UiCode::Select);
    EXPECT_EQ(shownMessage(), "profile_load_failed");
    EXPECT_EQ(frontEnd->profileName_, "P1");
    step(UiCode::Select);

    frontEnd->window("driver").menus->find("MENU")->select(2);
    step(UiCode::Select3);
    EXPECT_EQ(shownMessage(), "profile_delete");
    EXPECT_EQ(frontEnd->chosenProfile_, "P1");
    answer(true);
    EXPECT_EQ(shownMessage(), "profile_deleted");
    EXPECT_EQ(store->names(), Names{"P0"});
    EXPECT_EQ(frontEnd->profileName_, "") << "the current profile was deleted";
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(top(), "driver");
    EXPECT_EQ(menu().items.size(), 2u) << "reopened afresh";

    frontEnd->window("driver").menus->find("MENU")->select(0);
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(top(), "keyboard");
    // One keyboard window serves both names, and the entry tells which of them is being typed. The
    // chain starts with the player's name.
    EXPECT_EQ(frontEnd->profileScreens_.entry, tarnvale::ProfileScreens::kPlayerName);
}

// Back on the profile list returns to the menu that led there, also after the list was opened
// afresh (a profile deleted); at the start, before any menu led there, and once the current
// profile is deleted, it follows the list's own route.
TEST_F(FrontEndProfilesTest, BackReturnsToTheMenuThatLedToTheListElseFollowsItsRoute) {
    page("main", {"profiles"});
    page("title");
    addProfiles(2);
    profiles("P0");
    // Added after the front end has started: the routes on top of the first pages now let the main
    // menu lead to the list and send the list's own back to "title". The two ways back thus end in
    // different windows and can be told apart.
    frontEnd->flow_.add(R"(
[window.main]
kind = "menu"
on.profiles = "goto driver"
[window.title]
kind = "menu"
[window.driver]
kind = "profiles"
on.back = "goto title"
)",
                        "frontend.toml of a mod");
    step(UiCode::Back);
    steps(2);
    EXPECT_EQ(top(), "title") << "at the start";

    frontEnd->navigator_.request(frontend::Navigator::Move::Goto, "main");
    steps(2);
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "driver");
    // Item 2 is P1, which is not the current profile. Deleting it opens the list again from
    // itself, and that must not overwrite "main" as the menu to go back to.
    frontEnd->window("driver").menus->find("MENU")->select(2);
    step(UiCode::Select3);
    answer(true);
    ASSERT_EQ(shownMessage(), "profile_deleted");
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "driver");
    EXPECT_EQ(menu().items.size(), 2u);
    step(UiCode::Back);
    steps(2);
    EXPECT_EQ(top(), "main") << "from the main menu";

    // The current profile deleted: the menus have no profile to play for, so back follows the
    // list's own route, which leads to where one is chosen or made.
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "driver");
    // Only P0 is left, as item 1, and it is the current profile. Deleting it empties the current
    // name, and that alone changes where back leads: the list was entered from "main" just as
    // before.
    frontEnd->window("driver").menus->find("MENU")->select(1);
    step(UiCode::Select3);
    answer(true);
    ASSERT_EQ(shownMessage(), "profile_deleted");
    ASSERT_EQ(frontEnd->profileName_, "");
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "driver");
    step(UiCode::Back);
    steps(2);
    EXPECT_EQ(top(), "title") << "after the current profile was deleted";
}

TEST_F(FrontEndProfilesTest, TenProfilesRefuseANewOne) {
    addProfiles(10);
    profiles();
    frontEnd->window("driver").menus->find("MENU")->select(0);
    step(UiCode::Select);
    // The limit is checked when the new item is chosen, before a name is typed, and ten stored
    // profiles already reach it.
    EXPECT_EQ(shownMessage(), "profile_too_many");
}

TEST_F(FrontEndProfilesTest, ANewProfileGoesNameLogoPhoneCrewAndIsSavedWithAFreshArcadeSave) {
    addProfiles(1);
    profiles();
    frontEnd->window("driver").menus->find("MENU")->select(0);
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "keyboard");
    enter("darn");
    EXPECT_EQ(shownMessage(), "profile_illegal_name");
    step(UiCode::Select);
    // A refused name stays on the keyboard. Without clearing it the next one would read "darnAnn".
    frontEnd->profileScreens_.text.clear();
    enter("Ann");
    ASSERT_EQ(top(), "cmschooselogo");
    step(UiCode::Back);
    steps(2);
    ASSERT_EQ(top(), "keyboard") << "back to the name, kept";
    EXPECT_EQ(frontEnd->profileScreens_.text, "Ann");
    // "Ann" is still there after coming back, so nothing is typed and DONE alone goes on to the
    // logos.
    enter("");
    ASSERT_EQ(top(), "cmschooselogo");
    frontEnd->window("cmschooselogo").menus->find("MENU")->select(1);
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "cmsmobilechoose");
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "keyboard");
    EXPECT_EQ(frontEnd->profileScreens_.entry, tarnvale::ProfileScreens::kCrewName);
    // Drops whatever the crew entry starts out with, so that the name is exactly "Owls".
    frontEnd->profileScreens_.text.clear();
    enter("Owls");
    ASSERT_EQ(top(), "saveprofile");
    EXPECT_EQ(shownMessage(), "profile_saved");
    EXPECT_EQ(frontEnd->profileName_, "Ann");
    // The front end's own list of names has to be read again after the save, or it would lack the
    // new profile.
    EXPECT_EQ(frontEnd->profileNames_, store->names());
    ASSERT_TRUE(store->exists("Ann"));
    EXPECT_EQ(store->crew("Ann").name, "Owls");
    EXPECT_EQ(store->crew("Ann").logo, 1);
    const std::optional<assets::ArcadeSave> save = store->readArcade("Ann");
    ASSERT_TRUE(save);
    ASSERT_EQ(save->series.size(), 1u);
    EXPECT_FALSE(save->series[0][0].locked);
    EXPECT_FALSE(save->series[0][0].completed);
    // A new profile is saved with flag lists of full length, not empty ones, so a later unlock
    // finds a flag to clear for each number.
    EXPECT_EQ(save->lockedCars.size(), 53u);
    EXPECT_EQ(save->lockedRoutes.size(), 109u);
}

TEST_F(FrontEndProfilesTest, AnExistingNameIsAskedAboutNoReturnsToTheKeyboardAndYesReplacesIt) {
    addProfiles(1);
    profiles();
    const auto typeName = [this] {
        // Skips the typing: the chain is started afresh, the name is set by hand and the save
        // window is opened as if the earlier windows had been passed. "p0" differs from the stored
        // "P0" only in case, which is enough to count as the same name.
        frontEnd->profileScreens_.start();
        frontEnd->profileScreens_.name = "p0";
        frontEnd->navigator_.request(frontend::Navigator::Move::Goto, "saveprofile");
        steps(2);
    };
    typeName();
    EXPECT_EQ(shownMessage(), "profile_exists");
    answer(false);
    steps(2);
    EXPECT_EQ(top(), "keyboard");
    EXPECT_EQ(store->names(), Names{"P0"});

    typeName();
    ASSERT_EQ(shownMessage(), "profile_exists");
    answer(true);
    EXPECT_EQ(shownMessage(), "profile_saved");
    EXPECT_EQ(frontEnd->profileName_, "p0");
    // Replacing takes over the new spelling and leaves a single profile, not "P0" and "p0" side by
    // side.
    EXPECT_EQ(store->names(), Names{"p0"});
    EXPECT_EQ(frontEnd->profileNames_, Names{"p0"});
}

// The program's own question about a name that exists names no profile: not the one the player
// was last asked to delete.
TEST_F(FrontEndProfilesTest, TheShippedExistsQuestionNamesNoProfileAfterADeclinedDelete) {
    // The shipped messages take their wording from the program's strings, so these have to be in
    // the test's configuration layer as well.
    dir.write("program/config/strings.toml",
              testing_support::readFileText(std::string(TARNVALE_SOURCE_TREE) + "/config/strings.toml"));
    addProfiles(2);
    profiles("", {"profile_delete", "profile_exists"});
    const auto shownText = [this] { return frontEnd->messageBox_->window.screen->state("msg_data").text; };
    frontEnd->window("driver").menus->find("MENU")->select(2);
    step(UiCode::Select3);
    ASSERT_EQ(shownMessage(), "profile_delete");
    // Shows first that the delete question does put in the chosen name. Otherwise the missing name
    // in the second question would prove nothing.
    EXPECT_NE(shownText().find("P1?"), std::string::npos) << "the delete names its profile";
    answer(false);
    steps(2);
    ASSERT_EQ(shownMessage(), "");

    frontEnd->profileScreens_.start();
    // The declined delete left P1 as the profile last chosen, while the name to be saved is "p0".
    // If the exists question filled in a name from that choice, it would show P1.
    frontEnd->profileScreens_.name = "p0";
    frontEnd->navigator_.request(frontend::Navigator::Move::Goto, "saveprofile");
    steps(2);
    ASSERT_EQ(shownMessage(), "profile_exists");
    EXPECT_EQ(shownText(), assets::portText("message.profile_exists"));
    EXPECT_EQ(shownText().find("P1"), std::string::npos);
}

TEST_F(FrontEndProfilesTest, UnlockArcadeStoresClearedFlagsThenTheUnlocksAndReportsAFailedSave) {
    dir.write("program/config/car-table.toml", std::string("1 = 'alpha'\n2 = 'beta'\n"));
    dir.write("program/config/record-routes.toml", std::string("1 = 'A'\n2 = 'Nowhere'\n"));
    addProfiles(1);
    profiles("P0");
    // A save with one series but no car or route flags at all. The unlock has to build both lists
    // itself before it can clear anything in them.
    assets::ArcadeSave noFlags;
    noFlags.series.resize(1);
    frontEnd->profile_.arcadeSave = noFlags;

    // An unknown word is still answered with "applied", so the result alone does not show that
    // something changed; the lock of race 4 does.
    EXPECT_EQ(frontEnd->applyCheat("no-such-effect"), tarnvale::CheatResult::applied);
    EXPECT_TRUE(frontEnd->arcade_.progress_->locked(0, 4)) << "an unknown word does nothing";

    EXPECT_EQ(frontEnd->applyCheat("unlock-arcade"), tarnvale::CheatResult::applied);
    for (int race = 0; race < 5; ++race)
        EXPECT_FALSE(frontEnd->arcade_.progress_->locked(0, race)) << race;
    const std::optional<assets::ArcadeSave> save = store->readArcade("P0");
    ASSERT_TRUE(save);
    ASSERT_EQ(save->lockedCars.size(), 53u);
    ASSERT_EQ(save->lockedRoutes.size(), 109u);
    EXPECT_FALSE(save->lockedCars[1]);
    EXPECT_FALSE(save->lockedRoutes[2]) << "cleared before the unlocks, which never lock";
    EXPECT_FALSE(save->series[0][4].locked);

    // With a profile current, a save that fails is reported instead of the cheat.
    testing_support::LogCapture log;
    frontEnd->writeArcade_ = [](const assets::ArcadeSave&) { return false; };
    EXPECT_EQ(frontEnd->applyCheat("all"), tarnvale::CheatResult::notSaved);
    EXPECT_TRUE(log.has("cheats: cannot save the unlocked arcade progress", 3));
    // With no current profile no save is tried, so the failing hook above does not matter and the
    // cheat counts as applied.
    frontEnd->profileName_.clear();
    EXPECT_EQ(frontEnd->applyCheat("unlock-arcade"), tarnvale::CheatResult::applied) << "nowhere to save is no failure";

    EXPECT_EQ(frontEnd->applyCheat("win-all"), tarnvale::CheatResult::applied);
    EXPECT_TRUE(frontEnd->arcade_.winAll_);
}

// A career mode whose every cheat ends as `result`: a changed career that cannot be saved, or no
// career to apply it to.
class CheatedCareer : public tarnvale::FrontEndCareer {
public:
    explicit CheatedCareer(tarnvale::CheatResult result) : result(result) {}
    tarnvale::CheatResult cheat(const std::string& effect) override {
        // Notes the word before answering, so the test can see which cheats reached the career and
        // in what order, whatever the result was.
        effects.push_back(effect);
        return result;
    }
    tarnvale::CheatResult result;
    Names effects;
};

// A career cheat whose career cannot be saved is reported as the arcade's failed save is, and one
// with no career to apply it to as such; "all" still stores its arcade unlocks, and says so when
// only the career was missing. A failed arcade save is reported whatever became of the career.
TEST_F(FrontEndProfilesTest, ACheatWhoseCareerIsNotKeptIsReportedAndTheArcadeUnlocksStillStored) {
    using tarnvale::CheatResult;
    dir.write("program/config/car-table.toml", std::string("1 = 'alpha'\n"));
    dir.write("program/config/record-routes.toml", std::string("1 = 'A'\n"));
    const struct {
        const char* what;
        CheatResult career;
        // A missing career is softened to "arcadeOnly" because the arcade half was stored, but a
        // career that failed to save stays "notSaved" although the arcade half went well.
        CheatResult all;  // "all", its arcade unlocks saved
    } cases[] = {
        {"a career that cannot be saved", CheatResult::notSaved, CheatResult::notSaved},
        {"no career", CheatResult::noCareer, CheatResult::arcadeOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A profile of the case's own, and the front end started anew on it.
        const std::string name = c.career == CheatResult::notSaved ? "Unsaved" : "Careerless";
        ASSERT_TRUE(store->create({name, "Crew", 0, 0}, {}));
        profiles(name);
        auto made = std::make_unique<CheatedCareer>(c.career);
        // Moving the pointer hands over ownership but not the object's place in memory, so this
        // reference stays good for as long as the front end keeps the career.
        const CheatedCareer& career = *made;
        frontEnd->setCareer(std::move(made));

        EXPECT_EQ(frontEnd->applyCheat("money"), c.career);
        EXPECT_EQ(frontEnd->applyCheat("unlock-cars"), c.career);
        // The two career cheats before this one must leave the arcade alone, whatever the career
        // answered.
        EXPECT_TRUE(frontEnd->arcade_.progress_->locked(0, 4));
        EXPECT_EQ(frontEnd->applyCheat("all"), c.all);
        EXPECT_FALSE(frontEnd->arcade_.progress_->locked(0, 4));
        const std::optional<assets::ArcadeSave> save = store->readArcade(name);
        ASSERT_TRUE(save);
        EXPECT_FALSE(save->series[0][4].locked);
        EXPECT_EQ(frontEnd->applyCheat("unlock-arcade"), CheatResult::applied) << "no career in it";
        EXPECT_EQ(frontEnd->applyCheat("win-all"), CheatResult::applied) << "the career saves nothing for it";
        // "unlock-arcade" is missing because it never reaches the career. "win-all" does reach it,
        // but the career's answer to it is ignored: the call above gave "applied" in both cases.
        EXPECT_EQ(career.effects, (Names{"money", "unlock-cars", "all", "win-all"}));
        frontEnd->writeArcade_ = [](const assets::ArcadeSave&) { return false; };
        // The failed arcade save wins over the career's result. Without a career the same cheat
        // gave "arcadeOnly" above and now gives "notSaved".
        EXPECT_EQ(frontEnd->applyCheat("all"), CheatResult::notSaved);
    }
}

// The tutorial window: a movie element and a menu of tutorials.
TEST_F(FrontEndTest, TutorialPlaysItsMoviesLoopingAndBackAlwaysReturns) {
    page("main");
    page("tutorial", {"boot", "what", "done"},
         {testing_support::uiElement("Movie", "MOVIE", 0, 0, 1, 1), testing_support::uiElement("Box", "COVER", 0, 0, 1, 1)});
    options.sfx = 0.4f;
    opened("[window.main]\nkind = \"menu\"\n[window.tutorial]\nkind = \"tutorial\"\n", "tutorial");
    // The flow text gives this window no route for back, so where it returns to comes from this
    // field.
    frontEnd->tutorialReturn_ = "main";
    play::FrontEndWindow& shown = frontEnd->window("tutorial");
    EXPECT_EQ(shown.movie(), "whatis");
    EXPECT_FALSE(shown.screen->state("COVER").visible);
    EXPECT_FLOAT_EQ(frontEnd->audio_.movieVolume, 0.4f);

    step(UiCode::Select);
    // The first item, "boot", changes the movie inside the same window, so a single back leaves
    // the tutorial altogether and does not return to the opening movie.
    EXPECT_EQ(shown.movie(), "bootleg");
    EXPECT_EQ(top(), "tutorial");
    step(UiCode::Back);
    steps(2);
    EXPECT_EQ(top(), "main") << "back while a tutorial plays";

    // Spanish players see their own movie when the game has it.
    assets::Language spanish = assets::englishLanguage();
    spanish.id = "spanish";
    assets::setLanguage(spanish);
    frontEnd->playTutorial(shown, "what");
    EXPECT_EQ(shown.movie(), "whatis") << "no Spanish movie in the game";
    // Only the file's presence decides the choice, so one byte of content is enough. The name is
    // the usual movie with "_spanish" added, and without such a file the usual one plays.
    dir.write("movies/whatis_spanish.bik", std::string("x"));
    frontEnd->playTutorial(shown, "what");
    EXPECT_EQ(shown.movie(), "whatis_spanish");
    frontEnd->playTutorial(shown, "intro");
    EXPECT_EQ(shown.movie(), "intro");
}

// The music player over a music bank made at test time: two songs over one long tone.
class FrontEndSoundtrackTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        const auto folder = music.path() / "audio/music";
        std::filesystem::create_directories(folder);
        testing_support::makeMedia(folder, "music.dsb",
                                   "-f lavfi -i sine=frequency=440:duration=20:sample_rate=44100 -ac 2 -c:a libvorbis -f ogg");
        // Both songs cover the same twenty seconds of the one tone. The tests tell them apart by
        // the player's current index, not by their sound.
        music.write("audio/music/music.dat", testing_support::writeStreamedBank({{"Song_A", 0, 20}, {"Song_B", 0, 20}}));
        music.write("audio/music/music.cfg", std::string());
        page("main");
        opened("[window.main]\nkind = \"menu\"\n");
        player = std::make_unique<play::MusicPlayer>(music.path().string());
        frontEnd->setMusicPlayer(player.get());
    }
    void TearDown() override {
        // The front end holds a plain pointer to the player, so it has to go first.
        frontEnd.reset();
        player.reset();
        FrontEndTest::TearDown();
    }
    // Steps the fade alone and gives the level after each step.
    std::vector<float> fade(int count) {
        std::vector<float> levels;
        for (int i = 0; i < count; ++i) {
            frontEnd->stepSoundtrack(kMenuStep);
            levels.push_back(frontEnd->soundtrackLevel_);
        }
        return levels;
    }

    testing_support::TempDir music;
    std::unique_ptr<play::MusicPlayer> player;
};

TEST_F(FrontEndSoundtrackTest, TheSongFadesInAndOutInFixedStepsAndStopsWhenSilent) {
    frontEnd->switchToSoundtrack();
    // The menu music is cut at once, while the song's level climbs over the following steps.
    EXPECT_FLOAT_EQ(frontEnd->audio_.musicShare, 0);
    EXPECT_EQ(frontEnd->soundtrackTarget_, 1);
    EXPECT_NE(player->voice, 0u) << "the playlist started";
    const std::vector<float> in = fade(56);
    EXPECT_NEAR(in[0], 0.12f, 1e-6f);
    // The levels are counted from 0, so in[53] is the level after the 54th step and in[54] the one
    // after the 55th. The second can be compared exactly because the level is set to its target
    // there, not merely brought close to it.
    EXPECT_LT(in[53], 1.0f);
    EXPECT_EQ(in[54], 1.0f) << "snapped in the 55th step";
    EXPECT_NEAR(player->volume, options.music, 1e-6f);

    frontEnd->restoreMenuMusic();
    EXPECT_FLOAT_EQ(frontEnd->audio_.musicShare, 1);
    // Stops one step short of silence to show that the voice is kept for as long as the level is
    // above 0.
    const std::vector<float> out = fade(54);
    EXPECT_GT(out[53], 0.0f);
    EXPECT_NE(player->voice, 0u);
    fade(1);
    EXPECT_EQ(frontEnd->soundtrackLevel_, 0.0f) << "the 55th step";
    EXPECT_EQ(player->voice, 0u);
    // A value no fade would leave here: if a step after the end still set the volume, it would not
    // stay at 0.5.
    player->volume = 0.5f;
    fade(3);
    EXPECT_EQ(player->volume, 0.5f) << "later steps do nothing";
}

TEST_F(FrontEndSoundtrackTest, ASongThatEndsIsFollowedByTheNextOnlyWhileTheTargetIsAboveZero) {
    frontEnd->switchToSoundtrack();
    fade(3);
    ASSERT_NE(player->voice, 0u);
    const int first = player->current;
    // The song reaches its end: its voice is no longer playing.
    player->mixer.stop(player->voice);
    fade(1);
    ASSERT_NE(player->voice, 0u) << "the next song plays";
    EXPECT_TRUE(player->mixer.playing(player->voice));
    // The playlist has two songs, so the next one must have the other index.
    EXPECT_NE(player->current, first);
    // The new song goes on at the level the fade has reached after four steps. It neither starts
    // at full volume nor begins a fade of its own.
    EXPECT_NEAR(player->volume, frontEnd->soundtrackLevel_ * options.music, 1e-6f);

    // Fading out, a song that ends is not followed, although the level is still above 0.
    frontEnd->restoreMenuMusic();
    fade(3);
    ASSERT_GT(frontEnd->soundtrackLevel_, 0.0f);
    player->mixer.stop(player->voice);
    fade(1);
    EXPECT_EQ(player->voice, 0u);
    // No song is current any more, so the player is left idle and not waiting to start the next
    // one.
    EXPECT_EQ(player->current, -1);
}

TEST_F(FrontEndSoundtrackTest, WithoutMusicVolumeTheSwitchOnlyMutesTheMenuMusic) {
    // Set after the front end was opened, which works because the volume is looked at when the
    // switch is made. With no volume the target stays 0, so no song is started that nobody could
    // hear.
    options.music = 0;
    frontEnd->switchToSoundtrack();
    EXPECT_FLOAT_EQ(frontEnd->audio_.musicShare, 0);
    EXPECT_EQ(frontEnd->soundtrackTarget_, 0);
    EXPECT_EQ(player->voice, 0u);
    fade(3);
    EXPECT_EQ(frontEnd->soundtrackLevel_, 0);
}

}  // namespace
