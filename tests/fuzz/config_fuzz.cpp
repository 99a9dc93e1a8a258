// The program's configuration: its TOML files, the career's "career.toml" and flyer lines, the
// mods' "mod.toml" manifests, the Wine registry files the game's folder is looked up in, the
// player's options file "settings.toml" and the game's graphics file "reg.cf1" its first run
// imports.
#include "tests/fuzz/fuzz_target.h"

#include "career/career_data.h"
#include "core/byte_reader.h"
#include "core/config.h"
#include "core/layers.h"
#include "menus/options.h"
#include "platform/registry.h"
#include "tests/support/game_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_registry.h"

#include <filesystem>

namespace fuzzing {
namespace {

// The program's own configuration files, as shipped in the tree's "config" folder.
std::vector<Bytes> programConfiguration() {
    // The iterator does not go down into subfolders, so only files directly in "config" are taken,
    // in whatever order the file system gives. A folder that cannot be opened throws.
    std::vector<Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TARNVALE_SOURCE_DIR) / "config"))
        if (entry.path().extension() == ".toml")
            files.push_back(testing_support::readFileBytes(entry.path()));
    return files;
}

}  // namespace

// Flyers, mod manifests, the Wine registry and the graphics file are read outside refusing(), so
// even a core::ParseError from them escapes as a finding. The other readers swallow that one
// exception and nothing else.
std::vector<Reader> makeReaders() {
    return {
        {"configuration",
         [](const Bytes& input) {
             refusing([&] {
                 const toml::table table = core::parseConfig(textOf(input), "fuzz.toml");
                 // Visits the top-level entries only. Both accessors are called on each node
                 // whatever its type, so each also meets values that are not of its kind; their
                 // results are dropped.
                 table.for_each([](const toml::key&, const toml::node& node) {
                     core::configText(node);
                     core::configList(node);
                 });
             });
         },
         [] {
             auto seeds = programConfiguration();
             // Adds bare digits as keys, which TOML reads as strings, and a list of mixed types
             // with another list nested in it.
             seeds.push_back(bytesOf("3 = 'three'\n10 = \"ten\"\nlist = [1, 2.5, 'x', [true]]\n"));
             return seeds;
         }},
        {"career configuration",
         [](const Bytes& input) {
             game::career::CareerData data;
             refusing([&] { game::career::readCareerConfig(data, textOf(input), "career.toml"); });
         },
         [] {
             return std::vector<Bytes>{testing_support::readFileBytes(std::filesystem::path(TARNVALE_SOURCE_DIR) /
                                                                      "config" / "career.toml")};
         }},
        {"flyers",
         [](const Bytes& input) {
             game::career::CareerData data;
             game::career::readFlyers(data, textOf(input));
         },
         made({bytesOf("crew ; the player's\nlogo ui_logo_0 ; comment\nplayerfontcolour 1 2 3\n"
                       "CREW\nFontColour 300 20 10\nfontcolour 1 x 3\ncrew\nlogo late\n")})},
        {"mod manifest",
         [](const Bytes& input) {
             // Neither the result nor the error text is checked: a refused manifest is an ordinary
             // outcome, and only an escaping exception or a crash counts.
             core::Mod mod;
             std::string error;
             core::parseModManifest(textOf(input), mod, &error);
         },
         made({bytesOf("id = 'bigger-wheels'\nname = 'Bigger wheels'\nversion = '1.2'\nauthor = 'Ann'\n"
                  "description = \"Wheels \\u00E9\"\nrequires = ['base-fixes']\nconflicts = ['small-wheels']\n")})},
        {"wine registry",
         [](const Bytes& input) { play::parseWineRegistry(textOf(input)); },
         [] {
             // One key has text and number values and the other has neither; the bytes C3 A9 are a
             // UTF-8 e with an acute accent.
             return std::vector<Bytes>{bytesOf(testing_support::wineRegistryText(
                 {{"Software\\Game\\Drovik", {{"InstallPath", "C:\\Games\\Drovik"}, {"Title", "Caf\xC3\xA9"}},
                   {{"Version", 3}}},
                  {"Software\\Wow6432Node", {}, {}}}))};
         }},
        {"options",
         [](const Bytes& input) {
             // The options a file gives are written as a file the next start reads again, to the
             // same text.
             refusing([&] {
                 const game::Options options = game::parseOptions(textOf(input), "settings.toml", game::Options{});
                 const std::string written = game::writeOptions(options);
                 game::Options again;
                 // Caught here because the surrounding refusing() would swallow the same exception
                 // and hide that the writer's own output was refused.
                 try {
                     again = game::parseOptions(written, "settings.toml", game::Options{});
                 } catch (const core::ParseError& error) {
                     require(false, std::string("written options do not read again: ") + error.what());
                 }
                 // Compares the two written texts with each other and not with the input, which
                 // may differ from them in order, spacing or values left out.
                 require(game::writeOptions(again) == written, "written options read again as others");
             });
         },
         [] {
             game::Options options;
             options.music = 0.123f;
             // The quotes and backslash here, the non-ASCII letter in the profile and the tab in
             // the voice input make the writer's escaping matter for the round trip.
             options.soundtracksOff = {"Track \"One\"", "back\\slash"};
             options.profile = "Zo\xC3\xAB";
             options.width = 1920;
             options.height = 1080;
             options.reflections = 3;
             options.voiceInput = "Mic\tArray";
             // The defaults, the changed values above, and a hand-written text with values such as
             // a negative height and a quoted word for speech.
             return std::vector<Bytes>{bytesOf(game::writeOptions(game::Options{})), bytesOf(game::writeOptions(options)),
                                       bytesOf("[audio]\nmusic = 1.7\nsfx = -3\nspeech = 'x'\n[graphics]\n"
                                               "reflections = 9\n[display]\nwidth = 20000\nheight = -5\n")};
         }},
        {"game graphics",
         [](const Bytes& input) {
             game::Options options;
             game::applyGameGraphics(input, options);
         },
         [] {
             testing_support::GameGraphicsFixture other;
             other.shadows = 0;
             other.trackDetail = 2.5f;
             return std::vector<Bytes>{testing_support::gameGraphicsFile({}), testing_support::gameGraphicsFile(other)};
         }},
    };
}

}  // namespace fuzzing
