/*
 * Checks the page that puts a stored look of seventeen 32-bit words on a garage car, or takes the
 * car's look as the new stored one. Each test starts from the car's own look, changes some words
 * and hands the result to the page through begin; step then picks row 0 (keep) or row 1 (apply)
 * and sends a code. Standing on apply changes the real car record at once, so leaving the row,
 * going back or a purchase that fails has to restore it. Select raises a question, which answer
 * settles.
 */
#include "career_screens/career_scheme_screen.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

#include "tests/career_screens/workshop_fixture.h"

namespace {

using frontend::UiCode;
using game::career::CarRecord;
using tarnvale::CareerSchemeScreen;

TEST(CareerSchemeBlock, WordsAreLittleEndianAndAShortBlockLeavesZeros) {
    CareerSchemeScreen::Words words{};
    // 258 is 1 * 256 + 2, so its low byte 2 comes first and 1 second. Word 16 is the last one,
    // which ties the block's end to byte 68.
    words[0] = 258;
    words[16] = 0xFFFFFFFFu;
    const std::vector<unsigned char> bytes = CareerSchemeScreen::toBytes(words);
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ((std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4)),
              (std::vector<unsigned char>{0x02, 0x01, 0x00, 0x00}));
    EXPECT_EQ((std::vector<unsigned char>(bytes.end() - 4, bytes.end())),
              (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(CareerSchemeScreen::fromBytes(bytes), words);

    CareerSchemeScreen::Words first{};
    first[0] = 0x04030201;
    // Only whole words are read: bytes 1 to 4 make 0x04030201, while the loose 5 and 6 are dropped
    // and do not become 0x0605 in word 1.
    EXPECT_EQ(CareerSchemeScreen::fromBytes({1, 2, 3, 4, 5, 6}), first);
    EXPECT_EQ(CareerSchemeScreen::fromBytes({}), CareerSchemeScreen::Words{});
}

// The scheme page over its window ("keep" and "apply"), bound to one garage car.
class CareerSchemeScreenTest : public career_testing::WorkshopTest {
protected:
    // The layout must be written before the window opens on it. The tint and decal get known
    // values here because the price and prototype tests compare against 50 and 5.
    void SetUp() override {
        WorkshopTest::SetUp();
        layout("careerscheme", {menu_testing::menuElement("MENU", {"keep", "apply"})});
        slot = addCar(0);
        car(slot).tintLevel = 50;
        car(slot).visual[8] = 5;
        window = open("careerscheme");
    }
    // A scheme that is the car's look with some words changed.
    CareerSchemeScreen::Words schemeOfCar() { return screen.lookOf(car(slot)); }
    // Build the scheme before calling this: a later step on row 1 dresses the car, and a look read
    // then would be the scheme's own.
    void begin(const CareerSchemeScreen::Words& scheme) {
        screen.use(*career, slot, &preview, scheme);
        screen.open(*window);
        menuOf(*window).select(0);
    }
    // The row is chosen before the step because the page decides from the selected row whether the
    // car wears the scheme or its own look.
    int step(UiCode code, int row) {
        menuOf(*window).select(row);
        later();
        return screen.step(*window, code, sounds);
    }
    // A scheme carries the tint as the raw bits of a float from 0 to 1, not as the car's
    // whole-number level: 0.56f stands for level 56.
    static std::uint32_t tintWord(float tint) { return std::bit_cast<std::uint32_t>(tint); }

    int slot = -1;
    CareerSchemeScreen screen{lines};
    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(CareerSchemeScreenTest, ApplyWearsTheSchemeAndBackRestoresTheCar) {
    const CarRecord before = car(slot);
    CareerSchemeScreen::Words scheme = schemeOfCar();
    scheme[0] = 0xFF102030;
    scheme[10] = 7;
    scheme[14] = 2;
    scheme[15] = 1;
    begin(scheme);
    EXPECT_EQ(step(UiCode::None, 1), CareerSchemeScreen::kStay);
    EXPECT_EQ(car(slot).baseColour, 0xFF102030u);
    EXPECT_EQ(car(slot).visual[8], 7);
    EXPECT_EQ(car(slot).parts[4], 2);
    EXPECT_TRUE(preview.pending);
    // Moving to the keep row is enough to undress the car; no Back is needed. The lines after it
    // show that Back from the apply row does the same.
    step(UiCode::None, 0);
    EXPECT_EQ(car(slot), before);
    step(UiCode::None, 1);
    EXPECT_EQ(step(UiCode::Back, 1), CareerSchemeScreen::kBack);
    EXPECT_EQ(car(slot), before);
}

TEST_F(CareerSchemeScreenTest, TheSchemeIsPricedWordByWord) {
    struct Case {
        const char* what;
        std::size_t word;
        std::uint32_t value;
        int cost;
    };
    // Each row changes one word of a car whose tint is 50. Tint 0.56 gives level 56 and costs 299,
    // while 0.52 snaps to 50, the car's own level, and so costs nothing. A metallic colour with
    // one channel at zero is also free.
    const Case cases[] = {
        {"base", 0, 0xFF102030, 1000},  // the pearl is the car's own: free
        {"metallic", 1, 0xFF102030, 3000},
        {"metallic with a zero channel", 1, 0xFF100030, 0},
        {"rim colour", 12, 0xFF0000FF, 500},
        {"tint 0.56", 7, tintWord(0.56f), 299},
        {"tint 0.52, snapped", 7, tintWord(0.52f), 0},
        {"wheel 2", 14, 2, 3000},
        {"a wheel past the list", 14, 40, 1000},
        {"decal", 10, 9, 2000},
        {"shine and sponsor are free", 3, tintWord(0.9f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CareerSchemeScreen::Words scheme = schemeOfCar();
        scheme[c.word] = c.value;
        scheme[8] = scheme[8] == 0 ? 1 : 0;  // a sponsor flag differs in every case, so none is alike
        begin(scheme);
        ASSERT_EQ(step(UiCode::Select, 1), CareerSchemeScreen::kAsk);
        EXPECT_EQ(screen.pendingCost, c.cost);
        // After the snap the car carries the tint that was priced.
        EXPECT_EQ(car(slot).tintLevel, c.value == tintWord(0.56f) ? 56 : 50);
        EXPECT_EQ(screen.messageText, "L1917\n\n " + tarnvale::careerMoney(c.cost) + " \n\nL86");
        // Back takes the scheme off again. Without it the next pass would read its starting look
        // from a car still wearing this one, and the prices would no longer be for a single word.
        step(UiCode::Back, 1);
    }
}

TEST_F(CareerSchemeScreenTest, BuyingPaysAndKeepsTheSchemeOnTheCar) {
    CareerSchemeScreen::Words scheme = schemeOfCar();
    scheme[0] = 0xFF102030;
    // Word 2 in the same colour as word 0 adds nothing to the price, which stays at 1000.
    scheme[2] = 0xFF102030;
    begin(scheme);
    career->state.player.money = 1000;
    // The cash must exceed the price: 1000 against a price of 1000 is refused, and 1001 is enough
    // and leaves 1.
    EXPECT_EQ(step(UiCode::Select, 1), CareerSchemeScreen::kNoCash);
    EXPECT_EQ(timesPlayed("NO"), 1);
    EXPECT_EQ(screen.messageText, "\n " + tarnvale::careerMoney(1000) + " \n\nL1884");
    career->state.player.money = 1001;
    ASSERT_EQ(step(UiCode::Select, 1), CareerSchemeScreen::kAsk);
    // False although the purchase went through: true is the answer's sign that there is a scheme
    // for the caller to store, and buying has none.
    EXPECT_FALSE(screen.answer(true));
    EXPECT_EQ(money(), 1);
    EXPECT_EQ(car(slot).baseColour, 0xFF102030u);
    EXPECT_FLOAT_EQ(car(slot).spent, 1000.0f);
}

// Asked with the cash there, then the cash gone before the yes: nothing is paid and the car
// leaves the page in its own look, not the scheme's.
TEST_F(CareerSchemeScreenTest, AYesTheCashNoLongerCoversPutsTheCarsLookBack) {
    const CarRecord before = car(slot);
    CareerSchemeScreen::Words scheme = schemeOfCar();
    scheme[0] = 0xFF102030;
    scheme[10] = 7;
    begin(scheme);
    career->state.player.money = 5000;
    ASSERT_EQ(step(UiCode::Select, 1), CareerSchemeScreen::kAsk);
    // The car already wears the scheme while the question is up, so a yes that cannot be paid has
    // something to undo.
    ASSERT_EQ(car(slot).baseColour, 0xFF102030u);
    career->state.player.money = 100;
    EXPECT_FALSE(screen.answer(true));
    EXPECT_EQ(money(), 100);
    EXPECT_EQ(car(slot), before);
}

TEST_F(CareerSchemeScreenTest, ThePrototypeDecalGoesOnlyOnAPrototype) {
    for (std::size_t c = 0; c < 3; ++c)
        car(slot).parts[c + 3] = 3;
    // Taken after the parts were fitted, since word 14 is part 4: an earlier look would differ in
    // the wheels as well, and the page would not find scheme and car alike below.
    CareerSchemeScreen::Words scheme = schemeOfCar();
    scheme[10] = 0;
    begin(scheme);
    step(UiCode::None, 1);
    EXPECT_EQ(car(slot).visual[8], 5);
    // The decal is then the only difference: scheme and car are alike.
    EXPECT_EQ(step(UiCode::Select, 1), CareerSchemeScreen::kAlike);
    EXPECT_EQ(screen.messageText, "L1920");

    // Parts 3 to 6 now all hold 3, which makes the car a prototype, so the same scheme bound again
    // may put decal 0 on it.
    car(slot).parts[6] = 3;
    step(UiCode::None, 0);
    begin(scheme);
    step(UiCode::None, 1);
    EXPECT_EQ(car(slot).visual[8], 0);
}

TEST_F(CareerSchemeScreenTest, KeepStoresTheCarsLookInTheProfile) {
    ASSERT_TRUE(store->create({"Ann", "Night Owls", 3, 0}, {}));
    const auto stored = store->crewScheme("Ann");
    // A profile without a stored scheme is given as all zeros. The car's look differs from that,
    // if only by its decal 5, so keep has something to ask about.
    begin(stored ? CareerSchemeScreen::fromBytes(*stored) : CareerSchemeScreen::Words{});
    EXPECT_EQ(step(UiCode::Select, 0), CareerSchemeScreen::kAsk);
    EXPECT_EQ(screen.messageText, "L1916\nL86");
    ASSERT_TRUE(screen.answer(true));
    // After the yes the page holds the car's look in scheme, but writing it to the profile is left
    // to the caller.
    ASSERT_TRUE(store->writeCrewScheme("Ann", CareerSchemeScreen::toBytes(screen.scheme)));

    CareerSchemeScreen fresh{lines};
    // The page is bound without a preview here; the stored bytes must still read back to exactly
    // the car's look.
    fresh.use(*career, slot, nullptr, CareerSchemeScreen::fromBytes(*store->crewScheme("Ann")));
    EXPECT_EQ(fresh.scheme, screen.lookOf(car(slot)));
    // The same look again: nothing to keep.
    begin(screen.scheme);
    EXPECT_EQ(step(UiCode::Select, 0), CareerSchemeScreen::kAlike);
    EXPECT_EQ(screen.messageText, "L1919");
}

TEST_F(CareerSchemeScreenTest, WithoutACareerTheStepGoesBack) {
    CareerSchemeScreen unbound{lines};
    unbound.open(*window);
    // A page that was never given a career asks to be left on its first step, and a yes has no
    // effect to report.
    EXPECT_EQ(unbound.step(*window, UiCode::None, sounds), CareerSchemeScreen::kBack);
    EXPECT_FALSE(unbound.answer(true));
}

}  // namespace
