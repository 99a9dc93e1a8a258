// The garage car's pages inside the front end, over the real families on a workshop career built
// in code: the spec sheet with its logo page, the crew scheme read through the profile and its
// questions, the tuning-pack shop, the test drive's lead-in, the exhaust's level handed on to
// its suppliers and the chosen supplier back to the exhaust page, a neon page bought from that
// loads afresh; the fly-by that waits for its narration; and the hosting pages' routes and
// questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "career/career_state.h"
#include "core/game_files.h"
#include "gamedata/port_text.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/host_screen_fixture.h"
#include "tests/career_screens/workshop_fixture.h"
#include "tests/support/audio_bank.h"
#include "tests/support/media_files.h"

namespace {

using frontend::UiCode;
using menu_testing::menuElement;
using menu_testing::textElement;
using tarnvale::CareerSchemeScreen;

// The flow that every test on the garage car's pages starts from. An exit written "open" lays a
// page over the garage car's page, so the spec sheet needs no "on.back" of its own to return
// there, while "goto" names the next window outright. The window names must match the names that
// SetUp gives its layouts, and the message names are what shownMessage() is compared with.
const char* const kGarageCarFlow = R"(
[window.hubpage]
kind = "menu"
[window.carsel]
kind = "careercarmenu"
on.spec = "open spec"
on.scheme = "open scheme"
on.shop = "open tuning"
on.testdrive = "goto testdrive"
on.back = "goto hubpage"
[window.spec]
kind = "careercarspec"
[window.car_statslogos]
kind = "careercarspeclogos"
[window.scheme]
kind = "careerscheme"
on.back = "close"
[window.tuning]
kind = "careertuningshop"
[window.testdrive]
kind = "careertestdrivescene"
on.back = "goto carsel"
on.go = "goto loading"
[window.loading]
kind = "menu"
[window.careerpartlevels]
kind = "careerpartlevels"
on.suppliers = "goto suppliers"
[window.suppliers]
kind = "careersuppliers"
on.exhaust = "goto careerexhaust"
[window.careerexhaust]
kind = "careerexhaust"
[window.performance]
kind = "menu"
[window.neon]
kind = "careerneon"
on.done = "goto hubpage"
[message.career_style_buy]
choices = "yesno"
career_text = "style_buy"
[window.flyby]
kind = "careerflyby"
narration = "Hello"
music = 0.25
on.done = "goto hubpage"
[message.career_scheme_box]
career_text = "scheme"
[message.career_scheme_ask]
choices = "yesno"
career_text = "scheme"
[message.career_shop_none]
career_text = "shop_none"
[message.career_shop_buy]
choices = "yesno"
career_text = "shop_buy"
[message.career_buy_nocash]
text = "no cash"
[message.save_failed]
text = "not saved"
)";

// The tests here share one career, which changes hands. startGarage() moves it out of the fixture
// into the hub and returns a reference to it, and endGarage() brings it back. A test that runs
// several cases has to close each with endGarage(), or the next start would have no career to
// move.
class FrontEndWorkshopPagesTest : public career_testing::FrontEndCareerFixture<career_testing::WorkshopTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        std::vector<assets::UiElement> carPage = frameElements();
        // The borrowed frame may bring a "MENU" of its own. It is removed first, so that the page
        // has exactly one element of that id and a lookup by id finds the garage car's items.
        carPage.erase(std::remove_if(carPage.begin(), carPage.end(),
                                     [](const assets::UiElement& e) { return e.id == "MENU"; }),
                      carPage.end());
        carPage.push_back(menuElement("MENU", {"details", "scheme", "shop", "testtrack", "leave"}));
        for (const char* id : {"BACKMENU", "INFOBOX", "BACK_TEXT"})
            carPage.push_back(textElement(id));
        layout("carsel", carPage);
        layout("hubpage", {menuElement("MENU", {"back"})});
        layout("loading", {menuElement("MENU", {"back"})});
        layout("spec", testing_support::carSpecLayout().elements);
        layout("car_statslogos", testing_support::carSpecLogosLayout().elements);
        layout("scheme", {menuElement("MENU", {"keep", "apply"})});
        // The pack menu is laid out without items, because the tuning test fills it itself with
        // one item for each price of its case.
        std::vector<assets::UiElement> tuningPage = {
            menuElement("MENU", {}), testing_support::uiElement("Menu", "BACKMENU", 0.1f, 0.1f, 0.4f, 0.8f, {})};
        for (const char* id : {"CARNAME", "BHP", "PRICE", "CLASS", "CLASSMETER", "SPEED", "ACCEL", "BRAKING",
                               "HANDLING", "ANALYSIS"})
            tuningPage.push_back(textElement(id));
        layout("tuning", tuningPage);
        layout("testdrive", {testing_support::uiElement("3d", "CAR3D", 0.1f, 0.1f, 0.8f, 0.8f)});
        layout("suppliers", {menuElement("MENU", {})});
        layout("flyby", {textElement("FADE"), testing_support::uiElement("3d", "MAP3D", 0.1f, 0.1f, 0.8f, 0.8f)});
        layout("neon", {menuElement("MENU", {"colour", "remove"}), menuElement("COLOURMENU", {}),
                        textElement("LOCKED")});
        // The neon test picks by index from this list: colour 1 is 0xFF0000FF, the value it later
        // expects on the car.
        tables.data->neonColours = {0xFF00FF00, 0xFF0000FF};
        writeViewArchives();
        slot = addCar(0);
        // The look is taken from the car as it was just made, so a stored scheme equal to slotLook
        // stands for "nothing to repaint" in the scheme test.
        slotLook = CareerSchemeScreen(lines).lookOf(car(slot));
    }

    // The front end on the hub page with the workshop's career handed to the career's screens.
    game::career::Career& startGarage() {
        start(kGarageCarFlow, "hubpage");
        // The move leaves the fixture's own pointer null until endGarage() runs. Meanwhile the
        // career is reached through the returned reference.
        glue->hub.career = std::move(career);
        return open();
    }
    // ... and on the garage car's page.
    game::career::Career& startCarPage() {
        game::career::Career& bound = startGarage();
        // The slot is set before the page is entered, because the pages opened from there take
        // their car from it: the scheme and tuning tests check that both arrive at this slot.
        frontEnd->careerPlace().garageSlot = slot;
        go("carsel");
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and so cannot
        // stand in a function that returns a reference.
        EXPECT_EQ(top(), "carsel");
        return bound;
    }
    // Picks an item by its action name rather than by its position, so a test keeps working when
    // items are reordered. The two steps afterwards let the window change take place before the
    // caller looks at top().
    void choose(const std::string& window, const std::string& action) {
        const frontend::Menu& menu = *frontEnd->window(window).menus->find("MENU");
        select(window, "MENU", menu.find(action));
        steps(2);
    }
    // The career is taken back before the front end goes, so that the next startGarage() has it to
    // hand over again, with whatever the last case did to it.
    void endGarage() {
        career = std::move(glue->hub.career);
        frontEnd.reset();
    }
    // Counts over everything played since the list was last cleared. A test that wants the sound
    // of one key press has to clear "played" just before it.
    int count(const char* sound) const { return static_cast<int>(std::count(played.begin(), played.end(), sound)); }

    int slot = -1;
    CareerSchemeScreen::Words slotLook{};
};

// The sheet is checked from both sides: the career by address, because it must be the hub's own,
// and the car by value, because the sheet holds a copy. Select2 then works as a switch for the
// logo page, and the sheet stays underneath it.
TEST_F(FrontEndWorkshopPagesTest, TheSpecSheetShowsACopyOfTheCarAndOpensAndClosesItsLogoPage) {
    game::career::Career& bound = startCarPage();
    choose("carsel", "details");
    ASSERT_EQ(top(), "spec");
    EXPECT_EQ(glue->spec.career, &bound);
    EXPECT_TRUE(glue->spec.own);
    EXPECT_EQ(glue->spec.car, bound.state.garage[static_cast<std::size_t>(slot)]);
    EXPECT_EQ(frontEnd->navigator().overlay(), "") << "an own car's sheet opens without its logos";

    step(UiCode::Select2);
    steps(2);
    EXPECT_EQ(frontEnd->navigator().overlay(), "car_statslogos");
    step(UiCode::Select2);
    steps(2);
    EXPECT_EQ(frontEnd->navigator().overlay(), "");
    step(UiCode::Back);
    steps(2);
    EXPECT_EQ(top(), "carsel");
    // "played" is not cleared after the garage car's page is reached, so the exact four also shows
    // that arriving there by go() makes no click: one for the item, two for Select2 and one for
    // Back.
    EXPECT_EQ(count("CLICK"), 4) << "the details item and the sheet's three keys";
}

// Each case stores a scheme in the profile, opens the page, puts the highlight on one item and
// sends one key. The stored scheme and the cash together decide whether the page explains with a
// plain box, asks with a yes or no, or simply closes.
TEST_F(FrontEndWorkshopPagesTest, TheSchemePageReadsTheCrewSchemeAndAsksOrExplains) {
    CareerSchemeScreen::Words repainted = slotLook;
    // One changed word is enough to make the stored scheme differ from the car's look, which turns
    // "apply" from an explanation into a priced question.
    repainted[0] = 0xFF102030;
    struct Case {
        const char* name;
        CareerSchemeScreen::Words stored;
        int money;
        const char* item;
        UiCode code;
        const char* top;
        const char* message;
        const char* textStart;
        int noes;
    };
    // In the first three cases the item and the key are the same, and only the scheme and the cash
    // vary. An equal scheme is answered with L1920 and no refusal sound, a different one with no
    // cash gets the box and one "NO", and with 100000 in cash it gets the question.
    const Case cases[] = {
        {"apply, alike", slotLook, 100000, "apply", UiCode::Select, "scheme", "career_scheme_box", "L1920", 0},
        {"apply, too dear", repainted, 0, "apply", UiCode::Select, "scheme", "career_scheme_box", "\n $", 1},
        {"apply", repainted, 100000, "apply", UiCode::Select, "scheme", "career_scheme_ask", "L1917", 0},
        {"keep the car's look", repainted, 100000, "keep", UiCode::Select, "scheme", "career_scheme_ask",
         "L1916\nL86", 0},
        {"back", repainted, 100000, "keep", UiCode::Back, "carsel", "", "", 0},
    };
    const game::career::CarRecord unpainted = car(slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case left on the page with the scheme on the car, as a player never leaves it.
        car(slot) = unpainted;
        startCarPage().state.player.money = c.money;
        // The scheme has to be in the profile before the page is opened, since the page is
        // expected to hold it as soon as it is on top.
        ASSERT_TRUE(store->writeCrewScheme("Ann", CareerSchemeScreen::toBytes(c.stored)));
        choose("carsel", "scheme");
        ASSERT_EQ(top(), "scheme");
        EXPECT_EQ(glue->scheme.scheme, c.stored) << "the scheme comes from the profile";
        EXPECT_EQ(glue->scheme.slot, slot);
        // Cleared here so that the "NO" count below belongs to the key alone and not to the way to
        // the page.
        played.clear();
        frontEnd->window("scheme").menus->find("MENU")->select(
            frontEnd->window("scheme").menus->find("MENU")->find(c.item));
        step(c.code);
        EXPECT_EQ(shownMessage(), c.message);
        // rfind with position 0 can only match at the very start, so this is a prefix test. An
        // empty textStart matches every text, which is why the "back" case, having no message,
        // passes here.
        EXPECT_EQ(messageText().rfind(c.textStart, 0), 0u) << messageText();
        EXPECT_EQ(count("NO"), c.noes);
        steps(2);
        // The message is left unanswered. The scheme page is still the top window then, because a
        // message lies over its window and does not replace it.
        EXPECT_EQ(top(), c.top);
        endGarage();
    }

    // Without a stored scheme the page starts from all zero words.
    store->remove("Ann");
    startCarPage();
    choose("carsel", "scheme");
    ASSERT_EQ(top(), "scheme");
    EXPECT_EQ(glue->scheme.scheme, CareerSchemeScreen::Words{});
}

// Each case replaces the shop's packs and its menu with its own, optionally lets the analysis run
// out, and then sends a key. An empty list is the exception: the shop reports it and closes
// without any key.
TEST_F(FrontEndWorkshopPagesTest, TheTuningShopClosesExplainsAnEmptyListOrAsksToBuy) {
    struct Case {
        const char* name;
        bool analysed;  // the three seconds of analysis have run
        std::vector<float> prices;
        UiCode code;
        const char* top;
        const char* message;
        const char* text;
        int noes;
    };
    // The prices are set against the 10000 in cash that every case starts with: 500 can be paid,
    // so the shop asks, and 100000 cannot, so it refuses with one "NO". For "no packs" the top
    // window is the garage car's page although no key was sent.
    const Case cases[] = {
        {"back during the analysis", false, {500}, UiCode::Back, "carsel", "", "", 0},
        {"back", true, {500}, UiCode::Back, "carsel", "", "", 0},
        {"no packs", true, {}, UiCode::None, "carsel", "career_shop_none", "L1799\nL1801", 0},
        {"afforded", true, {500}, UiCode::Select, "tuning", "career_shop_buy", "", 0},
        {"too dear", true, {100000}, UiCode::Select, "tuning", "career_buy_nocash", "no cash", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCarPage().state.player.money = 10000;
        choose("carsel", "shop");
        ASSERT_EQ(top(), "tuning");
        ASSERT_EQ(glue->tuning.slot, slot);
        // The packs the shop offers, in place of what the career made for the car.
        glue->tuning.packs.clear();
        std::vector<frontend::MenuItem> items;
        for (const float price : c.prices) {
            game::career::TuningPack pack;
            pack.carClass = 5;
            pack.power = 250;
            pack.price = price;
            frontend::MenuItem item;
            // The item carries the index of its pack. It is read from the size before the pack is
            // added, so the first item gets 0 and points at packs[0]. Adding the pack first would
            // shift every item by one.
            item.value = static_cast<float>(glue->tuning.packs.size());
            items.push_back(item);
            glue->tuning.packs.push_back(pack);
        }
        frontend::Menu& menu = *frontEnd->window("tuning").menus->find("MENU");
        menu.setItems(items);
        menu.select(0);
        if (c.analysed) {
            // The limit of 200 steps only keeps a shop whose analysis never ends from hanging the
            // test. The loop normally stops as soon as the time has run out.
            for (int i = 0; i < 200 && glue->tuning.analysisLeft > 0; ++i)
                step();
            // Compared with exactly zero on purpose: the countdown has to stop there and not run
            // on below it.
            ASSERT_EQ(glue->tuning.analysisLeft, 0.0f);
        }
        // With no packs the message must already be up when the analysis is over. With packs the
        // shop must stay quiet until the key comes, which the other branch checks first.
        if (c.prices.empty()) {
            EXPECT_EQ(shownMessage(), c.message);
        } else {
            EXPECT_EQ(shownMessage(), "");
            played.clear();
            step(c.code);
            EXPECT_EQ(shownMessage(), c.message);
        }
        if (*c.message) {
            if (*c.text) {
                EXPECT_EQ(messageText().rfind(c.text, 0), 0u) << messageText();
            }
            // The wording of the question is not fixed in the case, whose text is empty. It is
            // compared in full with what the shop itself composes for the highlighted pack.
            if (std::string(c.message) == "career_shop_buy") {
                EXPECT_EQ(messageText(), glue->tuning.buyText());
            }
        }
        EXPECT_EQ(count("NO"), c.noes);
        steps(2);
        EXPECT_EQ(top(), c.top);
        endGarage();
    }
}

// Choosing the test track creates the drive before the lead-in is shown, so leaving the lead-in
// has to settle what becomes of it: Back drops it again, and going on keeps it for the loading
// page.
TEST_F(FrontEndWorkshopPagesTest, ATestDriveIsMadeForTheCarAndItsLeadInCancelsOrStartsIt) {
    struct Case {
        const char* name;
        UiCode code;
        const char* top;
        bool kept;
    };
    const Case cases[] = {{"back", UiCode::Back, "carsel", false}, {"select", UiCode::Select, "loading", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& bound = startGarage();
        frontEnd->careerPlace().garageSlot = slot;
        go("carsel");
        choose("carsel", "testtrack");
        ASSERT_EQ(top(), "testdrive");
        ASSERT_TRUE(glue->testDrive.has_value());
        EXPECT_EQ(frontEnd->careerPlace().testDriveSlot, slot);
        // The same race is made a second time directly from the career, as the measure for the one
        // the page made. Its type and its single entry are compared.
        const game::career::CareerRace expected = game::career::testDriveRace(bound, slot);
        ASSERT_EQ(expected.entries.size(), 1u);
        EXPECT_EQ(glue->testDrive->spec.type, expected.spec.type);
        EXPECT_EQ(glue->testDrive->entries.size(), 1u);
        // The lead-in runs its shots to the end under a held select; back cancels at once.
        for (int i = 0; i < 30 && !frontEnd->navigator().pending(); ++i)
            step(c.code);
        // The loop above ends once a window change is pending, and these steps carry it out.
        steps(2);
        EXPECT_EQ(top(), c.top);
        EXPECT_EQ(glue->testDrive.has_value(), c.kept);
        endGarage();
    }
}

TEST_F(FrontEndWorkshopPagesTest, TheTestDriveShowsTheEligibleCarsAndItsWearReachesTheGarageRows) {
    const int second = addCar(0);
    const int third = addCar(0);
    game::career::Career& bound = startGarage();
    // The order is deliberately not that in which the cars were added, so the scene passes only if
    // it takes this list as it stands and does not build or sort one of its own.
    bound.testDriveCars = {third, slot, second};
    frontEnd->careerPlace().garageSlot = slot;
    go("carsel");
    choose("carsel", "testtrack");
    ASSERT_EQ(top(), "testdrive");
    // The scene shows these cars (up to four), as its own tests show.
    EXPECT_EQ(glue->testDriveScene.eligible, (std::vector<std::int32_t>{third, slot, second}));

    // The -1 is a mark planted in the row. It can only disappear if the rows are made again after
    // the drive, which is what the last check looks for.
    bound.garageRows.at(static_cast<std::size_t>(slot)).value = -1;
    // The call names no car. The wear must find its way to the slot the drive was made for, and
    // its first number, 0.5, is the one that arrives as tyreWear.
    frontEnd->testDriveEnded(0.5f, 0.25f, 0);
    EXPECT_FLOAT_EQ(bound.state.garage.at(static_cast<std::size_t>(slot)).tyreWear, 0.5f);
    EXPECT_NE(bound.garageRows.at(static_cast<std::size_t>(slot)).value, -1) << "the garage rows are made again";
    endGarage();
}

// The garage car's page owns the showroom, while the preview and the styling shop only hold plain
// pointers to it. Releasing it for a race therefore has to clear all three, or the two borrowers
// would be left pointing at freed memory.
TEST_F(FrontEndWorkshopPagesTest, TheGarageCarsShowroomIsFreedBeforeARace) {
    startCarPage();
    ASSERT_TRUE(glue->carMenu.view);
    glue->garagePreview.view = glue->carMenu.view.get();
    glue->styling.showroom = glue->carMenu.view.get();
    frontEnd->releaseForRace();
    EXPECT_FALSE(glue->carMenu.view);
    EXPECT_EQ(glue->garagePreview.view, nullptr);
    EXPECT_EQ(glue->styling.showroom, nullptr);
    endGarage();
}

// Follows one choice through two shops. The level is picked in the parts shop, travels to the
// styling shop, whose suppliers page lists the makers, and the chosen maker returns to the parts
// shop, where it narrows the exhaust page to that maker's part.
TEST_F(FrontEndWorkshopPagesTest, AnExhaustLevelGoesToItsSuppliersAndTheChosenSupplierBackToTheExhaust) {
    game::career::Career& bound = startGarage();
    glue->garagePreview = tarnvale::GaragePreview{&bound, slot, nullptr, false, 0};
    glue->parts.use(bound, slot);
    glue->parts.category = 1;  // exhausts
    glue->styling.use(bound, slot, nullptr, &glue->garagePreview, true);
    glue->styling.category = 4;  // what the wheels' suppliers left behind
    go("careerpartlevels");
    ASSERT_EQ(top(), "careerpartlevels");
    frontend::Menu& levels = *frontEnd->window("careerpartlevels").menus->find("MENU");
    // "2" is the item's action name, not its position. find() turns it into the index that
    // select() needs.
    levels.select(levels.find("2"));
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "suppliers");
    // The 4 left over in the styling shop must have been overwritten with the exhausts' 1 on the
    // way here, and the action "2" must have arrived as the number 2.
    EXPECT_EQ(glue->styling.category, 1);
    EXPECT_EQ(glue->styling.level, 2);
    // Brisk and Corsa both make a level-2 exhaust.
    frontend::Menu& makers = *frontEnd->window("suppliers").menus->find("MENU");
    ASSERT_EQ(makers.items.size(), 2u);

    // Menu items count from zero, so this is the second maker, Corsa, as the next checks confirm.
    makers.select(1);
    step(UiCode::Select);
    steps(3);
    ASSERT_EQ(top(), "careerexhaust");
    EXPECT_EQ(glue->parts.supplier, "Corsa");
    EXPECT_EQ(frontEnd->window("careerexhaust").screen->state("SUPPLOGO").texture, "UI_CORSA_ON");
    // Two makers have a part of this level, but only the chosen one's may be listed. The item's
    // value carries the part's number, stored as a float.
    const frontend::Menu& exhausts = *frontEnd->window("careerexhaust").menus->find("MENU");
    ASSERT_EQ(exhausts.items.size(), 1u);
    EXPECT_EQ(exhausts.items[0].value, static_cast<float>(kCorsaLevel2));
    // The flow gives the exhaust page no exit to "performance". The page lays it over itself when
    // it opens.
    EXPECT_EQ(frontEnd->navigator().overlay(), "performance");
}

// The window is called "neon" and is left through "on.done" after a purchase, not through Back, so
// loading afresh must depend neither on a particular window name nor on the way out.
TEST_F(FrontEndWorkshopPagesTest, ANeonPageLeftByItsPurchaseLoadsAfreshWhateverItsName) {
    car(slot).visual[9] = -1;  // no neon yet: the page opens on its colours
    game::career::Career& bound = startGarage();
    bound.state.player.lookLevels[1][9] = 1;
    glue->garagePreview = tarnvale::GaragePreview{&bound, slot, nullptr, false, 0};
    glue->styling.use(bound, slot, nullptr, &glue->garagePreview, true);
    go("neon");
    ASSERT_EQ(top(), "neon");
    // A text planted on the live screen. A page that was merely shown again would still carry it,
    // so the empty text at the end proves that the layout was loaded anew.
    frontEnd->window("neon").screen->setText("LOCKED", "left behind");
    frontEnd->window("neon").menus->find("COLOURMENU")->select(1);
    // One step with the new highlight comes before the key, so that the page has taken up the
    // colour by the time Select arrives.
    step();
    step(UiCode::Select);
    ASSERT_EQ(shownMessage(), "career_style_buy");
    // Read with the question already up, so the difference of 1000 below is exactly what the yes
    // costs.
    const int cash = bound.state.player.money;
    answer(true);
    steps(2);
    ASSERT_EQ(top(), "hubpage");
    EXPECT_EQ(bound.state.player.money, cash - 1000);
    EXPECT_EQ(bound.state.garage[static_cast<std::size_t>(slot)].neonColour, 0xFF0000FFu);
    go("neon");
    ASSERT_EQ(top(), "neon");
    EXPECT_EQ(frontEnd->window("neon").screen->state("LOCKED").text, "");
}

// The fly-by over a spoken line of 20 s, made at test time: the view stays while the line plays.
TEST_F(FrontEndWorkshopPagesTest, TheFlyByNarratesAfterItsFadeInAndLeadsOnWhenSkippedOrFadedOut) {
    const std::filesystem::path speech = dir.path() / "audio/speech/uie";
    std::filesystem::create_directories(speech);
    testing_support::makeMedia(speech, "uie.dsb",
                               "-f lavfi -i sine=frequency=440:duration=20:sample_rate=44100 -ac 2 -c:a libvorbis -f ogg");
    // The index names one line, "Hello", starting at 0 and lasting 20 seconds like the tone above.
    // The name has to match the narration given in the flow, and both files must be in place
    // before the front end starts, because it finds its speech bank then.
    dir.write("audio/speech/uie/uie.dat", testing_support::writeStreamedBank({{"Hello", 0, 20}}));
    struct Case {
        const char* name;
        bool skip;
    };
    // Both cases share the way in and part only once the narration plays. The first lets the line
    // end, and the cover has to fade back before the view leads on. The second cuts the line short
    // with Select.
    for (const Case& c : {Case{"faded out", false}, Case{"skipped", true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a new front end, so no speech or lowered music is carried over from the
        // one before.
        frontEnd.reset();
        start(kGarageCarFlow, "hubpage");
        ASSERT_EQ(frontEnd->audio().lines.size(), 1u);
        go("flyby");
        ASSERT_EQ(top(), "flyby");
        EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 0.25f);
        played.clear();
        log.clear();
        // Gives the cover up to 70 steps to fade away, and stops at the first step on which the
        // narration is heard.
        for (int i = 0; i < 70 && !frontEnd->audio().speechPlaying(); ++i)
            step();
        ASSERT_TRUE(frontEnd->audio().speechPlaying()) << "the narration starts once the cover has faded";
        EXPECT_TRUE(log.has("speech: hello", 0));
        steps(120);
        EXPECT_EQ(top(), "flyby") << "the view stays while the narration plays";
        if (c.skip) {
            step(UiCode::Select);
            EXPECT_FALSE(frontEnd->audio().speechPlaying());
        } else {
            // Stands in for the natural end of the line, so that the test need not step through
            // all 20 seconds.
            frontEnd->audio().stopSpeech();  // the line has ended
            steps(59);
            EXPECT_EQ(top(), "flyby") << "the cover fades back first";
        }
        // Ten steps suit both cases. After a natural end they follow the 59 already made, so the
        // cover must be back by step 69. After a skip there is no fade to wait for.
        steps(10);
        EXPECT_EQ(top(), "hubpage");
        // The music was held at the flow's 0.25 during the fly-by and must be at full share again
        // once the view is left.
        EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 1.0f);
        EXPECT_EQ(count("CLICK"), c.skip ? 1 : 0);
    }
}

// A fly-by whose narration the speech bank lacks shows the city only while its cover fades: the
// log names the narration and the bank.
TEST_F(FrontEndWorkshopPagesTest, AFlyByWhoseNarrationTheSpeechBankLacksSaysSo) {
    const std::filesystem::path speech = dir.path() / "audio/speech/uie";
    std::filesystem::create_directories(speech);
    testing_support::makeMedia(speech, "uie.dsb",
                               "-f lavfi -i sine=frequency=440:duration=2:sample_rate=44100 -ac 2 -c:a libvorbis -f ogg");
    // The bank loads properly but knows only "Goodbye", so it is the search for "Hello" that fails
    // and not the loading.
    dir.write("audio/speech/uie/uie.dat", testing_support::writeStreamedBank({{"Goodbye", 0, 2}}));
    frontEnd.reset();
    start(kGarageCarFlow, "hubpage");
    ASSERT_EQ(frontEnd->audio().lines.size(), 1u);
    go("flyby");
    log.clear();
    // No key is sent: the view has to move on by itself, and the limit of 400 steps turns a view
    // that never does into a failed check.
    for (int i = 0; i < 400 && top() == "flyby"; ++i)
        step();
    EXPECT_EQ(top(), "hubpage");
    // Exactly one line, so the missing narration is reported once and not again on every step.
    EXPECT_EQ(log.count("fly-by: the speech bank ", 3), 1);
    EXPECT_TRUE(log.has("uie.dsb has no narration Hello", 3));
}

// The three hosting pages are chained by "on.next". None of them has an "on.back", since Back is
// expected to raise the question career_host_cancel and not to change the window.
const char* const kHostFlow = R"(
[window.home]
kind = "menu"
[window.cmshostmeetingsetup]
kind = "careerhostsetup"
on.next = "goto cmshostmeetingrace"
[window.cmshostmeetingrace]
kind = "careerhostrace"
on.next = "goto cmshostmeetingsummary"
[window.cmshostmeetingsummary]
kind = "careerhostsummary"
on.next = "goto home"
on.created = "goto home"
[message.career_host_refused]
career_text = "host_refusal"
[message.career_host_cancel]
choices = "yesno"
text = "leave?"
[message.career_host_create]
choices = "yesno"
career_text = "host_cost"
)";

// Here the fixture holds the career as an object, not through a pointer to be moved. The first
// test binds the pages straight to it, and the second gives the hub a copy.
class FrontEndHostPagesTest : public career_testing::FrontEndCareerFixture<host_testing::HostScreenTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        layout("home", {menuElement("MENU", {"back"})});
        // The hosting fixture opened its pages from the windows archive written before this
        // layout; the front end reads the archive written when it starts.
        core::forgetArchives();
    }
};

TEST_F(FrontEndHostPagesTest, EachPageGoesOnRefusesWithItsReasonAsksToLeaveOrAsksToCreate) {
    const std::vector<std::string> pages = {"cmshostmeetingsetup", "cmshostmeetingrace", "cmshostmeetingsummary"};
    struct Case {
        int page;
        int money;
        UiCode code;
        const char* top;
        const char* message;
        const char* text;
    };
    // The cost is 1,000, so 999 is the largest sum that must still be refused. Each page is tried
    // with enough cash, with too little and with Back. Only the summary asks before going on; the
    // first two pages move on at once.
    const Case cases[] = {
        {0, 50000, UiCode::Select, "cmshostmeetingrace", "", ""},
        {0, 999, UiCode::Select, "cmshostmeetingsetup", "career_host_refused", "L478"},
        {0, 50000, UiCode::Back, "cmshostmeetingsetup", "career_host_cancel", "leave?"},
        {1, 50000, UiCode::Select, "cmshostmeetingsummary", "", ""},
        {1, 10, UiCode::Select, "cmshostmeetingrace", "career_host_refused", "L478"},
        {1, 50000, UiCode::Back, "cmshostmeetingrace", "career_host_cancel", "leave?"},
        {2, 50000, UiCode::Select, "cmshostmeetingsummary", "career_host_create", "$1,000\nL86"},
        {2, 10, UiCode::Select, "cmshostmeetingsummary", "career_host_refused", "L478"},
        {2, 50000, UiCode::Back, "cmshostmeetingsummary", "career_host_cancel", "leave?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pages[static_cast<std::size_t>(c.page)] + " " + c.message);
        // The career is arranged anew for each case, so the cash set for one case does not reach
        // the next.
        arrangeHostCareer();
        start(kHostFlow, "home");
        glue->host.begin(career, host_testing::kHostDay);
        // The pages are walked in their order, as the player reaches them.
        for (int p = 0; p <= c.page; ++p)
            go(pages[static_cast<std::size_t>(p)]);
        ASSERT_EQ(top(), pages[static_cast<std::size_t>(c.page)]);
        // Set only after the walk, so the page must judge by the cash at the moment of the key
        // press and not by what it saw when it opened.
        career.state.player.money = c.money;
        step(c.code);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(messageText(), c.text);
        steps(2);
        EXPECT_EQ(top(), c.top);
        frontEnd.reset();
    }
}

// A race whose route cannot be raced is refused on the race page and on the summary as a plan
// the player cannot pay for is: the page says why, the log names the route once a refusal, and
// nothing is charged or booked, even when the player says yes to what the page asks. A route
// that can be raced is booked and charged.
TEST_F(FrontEndHostPagesTest, ARaceWhoseRouteCannotBeRacedIsRefusedBeforeAnyFee) {
    dir.write("program/config/strings.toml", std::string("[english]\n'message.host_route_failed' = 'no route'\n"));
    // The texts have to be read again after the file is written, or the message would not show "no
    // route".
    assets::resetPortTexts();
    struct Case {
        const char* name;
        std::vector<game::career::RouteRef> routes;  // the own crew's point-to-point routes
        std::vector<assets::CareerRoute> lines;      // and its file's lines of them
        const char* logged;                          // empty: booked
    };
    // The cases differ in the first number of the route: 0 counts as having none, 2 is a number
    // that no track holds, and 1 is held by a track and gets booked. The log takes the route's
    // name from the crew's file lines, so the two lists have to be filled in step.
    const Case cases[] = {
        {"an empty route list", {}, {}, "cannot be booked: the crew's file lists no point-to-point route 1"},
        {"a route without a number",
         {{0, 3.0f}},
         {{"Area", "Nowhere", 1.0f, 0}},
         "cannot be booked: its route \"Nowhere\" has no number in config/record-routes.toml"},
        {"a number whose name no track holds",
         {{2, 3.0f}},
         {{"Area", "Quay", 1.0f, 0}},
         "cannot be booked: no track of the game has its route \"Quay\""},
        {"a route a track holds", {{1, 3.0f}}, {{"Area", "Docks", 1.0f, 0}}, ""},
    };
    // The calendar's meetings: each listed slot's day, host and route.
    const auto listed = [](const game::career::Career& held) {
        // Each meeting becomes one string with its slot, date, host and route. Comparing the lists
        // from before and after therefore catches an added, moved or altered meeting, and a
        // failure prints in readable form.
        std::vector<std::string> meetings;
        for (std::size_t slot = 0; slot < held.state.events.size(); ++slot) {
            const game::career::Event& e = held.state.events[slot];
            if (e.listed != 0)
                meetings.push_back(std::to_string(slot) + ": " + std::to_string(e.date.day) + "/" +
                                   std::to_string(e.date.month) + " crew " + std::to_string(e.hostCrew) + " route " +
                                   std::to_string(e.route));
        }
        return meetings;
    };
    game::career::CrewData& own = tables.data->crews[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The crew's tables are replaced before the career is arranged and the pages begin, so
        // that both work from this case's routes.
        own.p2pRoutes = c.routes;
        own.file.pointToPoints = c.lines;
        arrangeHostCareer();
        start(kHostFlow, "home");
        // The hub's career, which the front end books into on a yes.
        glue->hub.career = std::make_unique<game::career::Career>(career);
        // From here on only the hub's copy counts: the charge and the booking must be looked for
        // in it, not in the fixture's career.
        game::career::Career& held = *glue->hub.career;
        const std::vector<std::string> calendar = listed(held);
        const game::career::Date date = held.state.date;
        glue->host.begin(held, host_testing::kHostDay);
        go("cmshostmeetingsetup");
        go("cmshostmeetingrace");
        ASSERT_EQ(top(), "cmshostmeetingrace");
        // Cleared just before the key, so the counts below number the refusals: one after this
        // page, and two after the summary, as the log is not cleared in between.
        log.clear();
        step(UiCode::Select);
        if (*c.logged) {
            EXPECT_EQ(shownMessage(), "career_host_refused");
            EXPECT_EQ(messageText(), "no route");
            EXPECT_EQ(log.count("career host: the race planned for ", 3), 1);
            EXPECT_EQ(log.count(c.logged, 3), 1);
            // This Select closes the message. The page underneath must then still be the race
            // page, so the refusal has not let the player through.
            step(UiCode::Select);
            steps(2);
            EXPECT_EQ(top(), "cmshostmeetingrace");
            // The summary, reached all the same, refuses it too.
            go("cmshostmeetingsummary");
            ASSERT_EQ(top(), "cmshostmeetingsummary");
            step(UiCode::Select);
            EXPECT_EQ(shownMessage(), "career_host_refused");
            EXPECT_EQ(log.count(c.logged, 3), 2);
            // Yes to whatever the page asks: only a booking question could charge.
            answer(true);
            steps(2);
            EXPECT_EQ(held.state.player.money, 50000) << "nothing is charged";
            EXPECT_EQ(listed(held), calendar) << "nothing is booked";
            EXPECT_EQ(held.state.date, date) << "and the career stays on its day";
        } else {
            EXPECT_EQ(shownMessage(), "");
            steps(2);
            ASSERT_EQ(top(), "cmshostmeetingsummary");
            step(UiCode::Select);
            ASSERT_EQ(shownMessage(), "career_host_create");
            answer(true);
            steps(2);
            // 50000 less the cost of 1,000.
            EXPECT_EQ(held.state.player.money, 49000) << "the track is paid for";
            // Takes the first listed event as the new booking, which relies on no earlier slot of
            // the arranged calendar being listed.
            const auto booked = std::find_if(held.state.events.begin(), held.state.events.end(),
                                             [](const game::career::Event& e) { return e.listed != 0; });
            ASSERT_NE(booked, held.state.events.end());
            EXPECT_EQ(booked->date, host_testing::kHostDay);
            EXPECT_EQ(booked->route, 1);
            EXPECT_EQ(log.count("career host: ", 3), 0);
        }
        frontEnd.reset();
    }
}

}  // namespace
