/*
 * Runs short part texts through assets::addParts and checks what lands in the catalogue's
 * per-category lists. Each test starts from an empty PartCatalogue, adds text under a source name
 * and an origin, and reaches a list by casting a PartCategory to an index. The source name appears
 * in error messages, while the origin is stored in the parts. Calls on one catalogue add up, so
 * list order and what remains after an error are checked too.
 */
#include "gamedata/part_catalogue.h"

#include "core/byte_reader.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using assets::PartCategory;
using assets::PartCatalogue;

// The catalogue is thrown away and the source name is fixed, so expected messages begin with
// wheels.txt and only the text varies.
std::string partsError(const std::string& text) {
    PartCatalogue catalogue;
    return testing_support::parseErrorText([&] { assets::addParts(catalogue, text, "wheels.txt", "base"); });
}

TEST(PartCatalogue, ReadsPartsIntoTheirCategories) {
    PartCatalogue catalogue;
    // Keywords and types match whatever their letter case. A line between parts and an unknown
    // keyword inside one are passed over without an error, and SUPPLIER takes just its first word.
    assets::addParts(catalogue,
                     "; wheels\n"
                     "[beginmod] wheel\n"
                     "  SHAPE rim_a\n"
                     "  COST 500\n"
                     "[endmod]\n"
                     "stray line outside a part\n"
                     "[BeginMod] Turbo\n"
                     "  level Sports\n"
                     "  SUPPLIER Garrett extra\n"
                     "  UIONTEX ui_turbo\n"
                     "  TEXT \"Big  turbo\" ; the best\n"
                     "  PHYSICS 0.1 0.2 0.3 0.4\n"
                     "  DATAVAL 1.25\n"
                     "  COST 100\n"
                     "  COST 2500.7\n"
                     "  UNKNOWN 5\n"
                     "[EndMod]\n",
                     "wheels.txt", "base");
    const auto& wheels = catalogue.parts[static_cast<std::size_t>(PartCategory::Wheel)];
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0].shape, "rim_a");
    EXPECT_EQ(wheels[0].cost, 500);
    EXPECT_EQ(wheels[0].level, 0);
    EXPECT_EQ(wheels[0].origin, "base");

    const auto& turbos = catalogue.parts[static_cast<std::size_t>(PartCategory::Turbo)];
    ASSERT_EQ(turbos.size(), 1u);
    const auto& t = turbos[0];
    EXPECT_EQ(t.level, 1);
    EXPECT_EQ(t.supplier, "Garrett");
    EXPECT_EQ(t.uiOnTex, "ui_turbo");
    EXPECT_EQ(t.text, "Big  turbo");
    EXPECT_EQ(t.physics, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(t.dataVal, 1.25f);
    // The second COST replaces 100 and loses its fraction without rounding, so 2500.7 gives 2500.
    EXPECT_EQ(t.cost, 2500);
}

TEST(PartCatalogue, LevelWords) {
    // A LEVEL line without a word gives 2, the same as Race, whereas a part with no LEVEL line at
    // all stays at 0.
    const std::pair<const char*, int> cases[] = {
        {"street", 0}, {"Sports", 1}, {"Race", 2}, {"PROTOTYPE", 3}, {"", 2}};
    for (const auto& [word, level] : cases) {
        PartCatalogue catalogue;
        assets::addParts(catalogue, std::string("[BeginMod] ICE\nLEVEL ") + word + "\n[EndMod]\n", "ice.txt", "base");
        EXPECT_EQ(catalogue.parts[static_cast<std::size_t>(PartCategory::Ice)].at(0).level, level) << word;
    }
}

TEST(PartCatalogue, ValuesThatDoNotReadKeepOrZeroFields) {
    struct Case {
        const char* lines;
        std::array<float, 4> physics;
        std::string text;
        int cost;
    };
    // A word that is no number ends the PHYSICS line, so 0.7 and 0.9 are not stored. A line that
    // is merely short keeps the later values: 0.5 written over 0.1 0.2 0.3 0.4 leaves 0.5 0.2 0.3
    // 0.4, and a bare COST keeps 10. TEXT drops its quotes only as an outer pair, so a lone
    // opening quote stays.
    const Case cases[] = {
        {"PHYSICS 0.5 x 0.7 0.9\n", {0.5f, 0, 0, 0}, "", 0},
        {"PHYSICS 0.1 0.2 0.3 0.4\nPHYSICS 0.5\n", {0.5f, 0.2f, 0.3f, 0.4f}, "", 0},
        {"TEXT \"open quote\nCOST abc\n", {}, "\"open quote", 0},
        {"TEXT\nCOST 10\nCOST\n", {}, "", 10},
        {"TEXT \"\"\n", {}, "", 0},
        {"TEXT \"a\" and \"b\"\n", {}, "a\" and \"b", 0},
        {"TEXT x\nSHAPE\nSUPPLIER\n", {}, "x", 0},
    };
    for (const Case& c : cases) {
        PartCatalogue catalogue;
        assets::addParts(catalogue, std::string("[BeginMod] BRAKE\n") + c.lines + "[EndMod]\n", "b", "base");
        const auto& part = catalogue.parts[static_cast<std::size_t>(PartCategory::Brake)].at(0);
        EXPECT_EQ(part.physics, c.physics) << c.lines;
        EXPECT_EQ(part.text, c.text) << c.lines;
        EXPECT_EQ(part.cost, c.cost) << c.lines;
        EXPECT_TRUE(part.shape.empty() && part.supplier.empty()) << c.lines;
    }
}

TEST(PartCatalogue, ErrorsNameSourceAndLine) {
    // Lines count from 1, comments and blanks included. A part still open at the end is reported
    // at the last line, here the blank third one.
    const std::pair<std::string, std::string> cases[] = {
        {"[BeginMod] SPOILER\n", "wheels.txt line 1: unknown part type SPOILER"},
        {"[BeginMod]\n", "wheels.txt line 1: unknown part type "},
        {"; note\n\n[EndMod]\n", "wheels.txt line 3: [EndMod] without [BeginMod]"},
        {"[BeginMod] WHEEL\nCOST 1\n\n", "wheels.txt line 3: a part without [EndMod]"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(partsError(text), message) << text;
}

TEST(PartCatalogue, LinesOfOnlyAVerticalTabOrFormFeedAreSkipped) {
    PartCatalogue catalogue;
    assets::addParts(catalogue, "\v\n[BeginMod] TURBO\n\f\nCOST 5\n \v ; note\n[EndMod]\n\f", "turbos.txt", "base");
    const auto& turbos = catalogue.parts[static_cast<std::size_t>(PartCategory::Turbo)];
    ASSERT_EQ(turbos.size(), 1u);
    EXPECT_EQ(turbos[0].cost, 5);
    EXPECT_EQ(partsError("\f\n\v\n[EndMod]\n"), "wheels.txt line 3: [EndMod] without [BeginMod]");
}

TEST(PartCatalogue, PartsBeforeAnErrorStay) {
    PartCatalogue catalogue;
    // The throw rolls nothing back: it comes from the EXHAUST part left open at the end, after two
    // NITRO parts were closed and stored.
    EXPECT_THROW(assets::addParts(catalogue,
                                  "[BeginMod] NITRO\n[EndMod]\n[BeginMod] NITRO\n[BeginMod] NITRO\n[EndMod]\n"
                                  "[BeginMod] EXHAUST\n",
                                  "nitros.txt", "base"),
                 core::ParseError);
    // The part left open by the second [BeginMod] was dropped without a message.
    EXPECT_EQ(catalogue.parts[static_cast<std::size_t>(PartCategory::Nitro)].size(), 2u);
    EXPECT_TRUE(catalogue.parts[static_cast<std::size_t>(PartCategory::Exhaust)].empty());
}

TEST(PartCatalogue, AddsFilesInOrderWithTheirOrigins) {
    PartCatalogue catalogue;
    assets::addParts(catalogue, "[BeginMod] WHEEL\nSHAPE a\n[EndMod]\n[BeginMod] WHEEL\nSHAPE b\n[EndMod]\n", "wheels.txt",
                     "base");
    assets::addParts(catalogue, "[BeginMod] WHEEL\nSHAPE c\n[EndMod]\n", "mymod/parts/rims.txt", "mymod");
    const auto& wheels = catalogue.parts[static_cast<std::size_t>(PartCategory::Wheel)];
    ASSERT_EQ(wheels.size(), 3u);
    EXPECT_EQ(wheels[2].shape, "c");
    EXPECT_EQ(wheels[2].origin, "mymod");

    EXPECT_EQ(catalogue.find(PartCategory::Wheel, 1)->shape, "b");
    // An index past the end falls back to the first part, and with three wheels 3 is the smallest
    // such index. A negative index or an empty category gives null instead.
    EXPECT_EQ(catalogue.find(PartCategory::Wheel, 99)->shape, "a");
    EXPECT_EQ(catalogue.find(PartCategory::Wheel, 3)->shape, "a");
    EXPECT_EQ(catalogue.find(PartCategory::Wheel, -1), nullptr);
    EXPECT_EQ(catalogue.find(PartCategory::Gearbox, 0), nullptr);
}

}  // namespace
