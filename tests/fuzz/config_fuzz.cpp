// The program's configuration: its TOML files, the career's "career.toml" and flyer lines, the
// mods' "mod.toml" manifests and the Wine registry files the game's folder is looked up in.
#include "tests/fuzz/fuzz_target.h"

#include "career/career_data.h"
#include "core/config.h"
#include "core/layers.h"
#include "platform/registry.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_registry.h"

#include <filesystem>

namespace fuzzing {
namespace {

// The program's own configuration files, as shipped in the tree's "config" folder.
std::vector<Bytes> programConfiguration() {
    std::vector<Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TARNVALE_SOURCE_DIR) / "config"))
        if (entry.path().extension() == ".toml")
            files.push_back(testing_support::readFileBytes(entry.path()));
    return files;
}

}  // namespace

std::vector<Reader> makeReaders() {
    return {
        {"configuration",
         [](const Bytes& input) {
             refusing([&] {
                 const toml::table table = core::parseConfig(textOf(input), "fuzz.toml");
                 table.for_each([](const toml::key&, const toml::node& node) {
                     core::configText(node);
                     core::configList(node);
                 });
             });
         },
         [] {
             auto seeds = programConfiguration();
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
             core::Mod mod;
             std::string error;
             core::parseModManifest(textOf(input), mod, &error);
         },
         made({bytesOf("id = 'bigger-wheels'\nname = 'Bigger wheels'\nversion = '1.2'\nauthor = 'Ann'\n"
                  "description = \"Wheels \\u00E9\"\nrequires = ['base-fixes']\nconflicts = ['small-wheels']\n")})},
        {"wine registry",
         [](const Bytes& input) { play::parseWineRegistry(textOf(input)); },
         [] {
             return std::vector<Bytes>{bytesOf(testing_support::wineRegistryText(
                 {{"Software\\Game\\Drovik", {{"InstallPath", "C:\\Games\\Drovik"}, {"Title", "Caf\xC3\xA9"}},
                   {{"Version", 3}}},
                  {"Software\\Wow6432Node", {}, {}}}))};
         }},
    };
}

}  // namespace fuzzing
