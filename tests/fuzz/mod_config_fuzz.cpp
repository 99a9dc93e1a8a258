// The program's configuration files as a mod replaces them, one step past the TOML reader: the
// input is one file of a mod's "config/" folder, layered over the program's own, and read by
// what uses it: the port's strings, the screen flow, the crew speech, the controls presets,
// the prompt pictures, the car classes, the languages, the option defaults, the weather presets
// and the per-track districts.
#include "tests/fuzz/fuzz_target.h"

#include "core/layers.h"
#include "effects/effect_defs.h"
#include "effects/weather.h"
#include "gamedata/languages.h"
#include "gamedata/port_text.h"
#include "menus/arcade_progress.h"
#include "menus/custom_screens.h"
#include "menus/options_file.h"
#include "platform/input_actions.h"
#include "race/race_parts.h"
#include "session/crew_speech.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "ui/flow.h"
#include "views/controls_presets.h"
#include "views/prompt_pictures.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

// The tree's own folder, fixed when the program is built. It is read in two places: Folders copies
// it as the program's layer, and the seeds take their bytes from it. Nothing here writes to it.
const fs::path& sourceConfig() {
    static const fs::path folder = fs::path(TARNVALE_SOURCE_DIR) / "config";
    return folder;
}

// The program folder (a copy of the tree's "config" and "data") and one mod, set up once.
struct Folders {
    // Holds all the folders below. As the first member it is built before the paths that are
    // derived from it and destroyed after them.
    testing_support::TempDir dir;
    fs::path program;
    // Between inputs its "config" folder holds no files, since useConfig removes each one it
    // writes.
    fs::path mod;
    // Created empty, so the options reader finds no saved options put there by this setup.
    fs::path user;
    fs::path game;
    // The order matters: the folders are made and filled first, and setLayers names them last.
    Folders() {
        program = dir.path() / "program";
        mod = dir.path() / "mods" / "fuzz";
        user = dir.path() / "user";
        game = dir.path() / "game";
        // Each archive holds one small text and none of the game's own files.
        testing_support::DatWriter().stored("readme.txt", std::string("empty")).write(dir, "game/scripts.dat");
        testing_support::DatWriter().stored("readme.txt", std::string("empty")).write(dir, "game/ui.dat");
        // Has to exist before the copy below, because fs::copy makes the "config" folder itself
        // but not a missing parent.
        fs::create_directories(program);
        fs::create_directories(mod / "config" / "limits");
        // An output stream does not create folders, so without this one the input for
        // "defaults/linux-x64.toml" could not be written.
        fs::create_directories(mod / "config" / "defaults");
        fs::create_directories(user);
        // The recursive option is needed for files in subfolders; without it only those directly
        // in "config" are copied.
        fs::copy(sourceConfig(), program / "config", fs::copy_options::recursive);
        // A tree without this folder is accepted, as fs::copy would throw on a missing source.
        if (fs::exists(fs::path(TARNVALE_SOURCE_DIR) / "data"))
            fs::copy(fs::path(TARNVALE_SOURCE_DIR) / "data", program / "data", fs::copy_options::recursive);
        core::Mod fuzz;
        fuzz.id = "fuzz";
        fuzz.name = "fuzz";
        fuzz.folder = mod.string();
        // Registered once for the whole run. Later inputs change only the file inside the mod's
        // folder, not the layers.
        core::setLayers({program.string(), {fuzz}});
    }
};

// Built on the first call and kept until the program exits. useConfig calls this before it runs a
// use, so the layers are set by the time anything reads through them. If the constructor throws,
// the next call tries again.
Folders& folders() {
    static Folders made;
    return made;
}

// The custom race screens over the empty game, which read their districts on construction.
tarnvale::CustomScreens& customScreens() {
    static testing_support::RecordingDevice device;
    static const assets::ArcadeRaces races;
    static const game::ArcadeProgress progress(races);
    static const std::vector<std::string> lines;
    // Declared after the objects it is built from, so at exit it is destroyed before them.
    static std::unique_ptr<tarnvale::CustomScreens> screens;
    // Drops the old screens before the new ones are built, so two sets never exist together and a
    // constructor that throws leaves none from an earlier input. A reference returned by an
    // earlier call is invalid from here on.
    screens.reset();
    screens = std::make_unique<tarnvale::CustomScreens>(device, folders().game.string(), lines, false, progress, races);
    return *screens;
}

struct ConfigUse {
    std::string file;  // below "config/"
    // Takes no argument, because the input reaches it through the file written into the mod's
    // folder.
    std::function<void()> use;
};

// The position in this list is part of the input format: the first byte of an input picks the
// entry, and the seeds are numbered the same way. Adding or moving an entry in the middle makes
// inputs already kept point at other files.
const std::vector<ConfigUse>& uses() {
    static const std::vector<ConfigUse> all = {
        {"strings.toml",
         [] {
             // Comes before the lookups so that texts kept from an earlier input cannot answer
             // them.
             assets::resetPortTexts();
             for (const char* key : {"title", "menu.back", "error.no_game", ""})
                 assets::portText(key, "fallback");
         }},
        {"frontend.toml",
         [] {
             // A new flow for each input, filled layer by layer in the order that readConfigLayers
             // returns them.
             frontend::Flow flow;
             for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers("frontend.toml"))
                 flow.add(layer.text, layer.source);
             // A name may have no window, hence the check, but its message and routes are asked
             // for either way.
             for (const char* name : {"title", "disclaimer", "main", "options", "fuzz"}) {
                 if (const auto* window = flow.window(name)) {
                     window->get("kind", "");
                     window->number("time", 0);
                     window->list("on", "windows-x64");
                 }
                 flow.message(name);
                 flow.route(name, "back");
                 flow.route(name, "select");
             }
         }},
        {"speech.toml", [] { game::CrewSpeech::loadLines(); }},
        {"controls.toml", [] { play::controlsPresets(); }},
        {"prompts.toml",
         [] {
             const play::PromptPictures pictures({}, folders().program.string());
             input::PromptDevice pad;
             pad.pad = true;
             // Each name is looked up twice, once for a pad and once for a default device.
             for (const char* name : {"ui_prompt_a", "ui_prompt_back", "key_return"}) {
                 pictures.picture(name, pad);
                 pictures.picture(name, input::PromptDevice{});
             }
             pictures.glyph("xbox", "south");
         }},
        {"car-classes.toml", [] { game::carCornering("alpha", testing_support::roadCarDynamics()); }},
        {"languages.toml", [] { assets::loadLanguages(); }},
        {"defaults/linux-x64.toml",
         [] {
             bool withoutProfile = false;
             tarnvale::loadOptions(folders().user.string(), &withoutProfile);
         }},
        {"weather.toml", [] { game::readWeatherPresets(); }},
        {"custom-race.toml", [] { customScreens(); }},
        {"car-flags.toml",
         [] {
             // The screens are built anew for each origin, so one input goes through their
             // constructor three times.
             for (const char* origin : {"Aldermark", "other", ""})
                 customScreens().flagFor(origin);
         }},
        {"districts.toml", [] { assets::readByTrack("districts.toml"); }},
    };
    return all;
}

// The first byte modulo the number of uses picks the file and the rest is its content. With the
// twelve entries above, a first byte of 13 gives 1, which is "frontend.toml". The folder is
// shared, so two calls must not run at the same time.
void useConfig(const Bytes& input) {
    if (input.empty())
        return;
    const ConfigUse& use = uses()[input[0] % uses().size()];
    const fs::path path = folders().mod / "config" / use.file;
    {
        // The inner block closes the stream, and so flushes it, before the file is read. Binary
        // mode keeps line ends as they are in the input.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // The check for an empty input above keeps size() - 1 from wrapping round. An input of one
        // byte writes an empty file.
        out.write(reinterpret_cast<const char*>(input.data() + 1), static_cast<std::streamsize>(input.size() - 1));
    }
    // A malformed file is refused with its layer's name and line, as the readers document.
    refusing(use.use);
    // Without this the next input, which may pick another file, would still be run with this one
    // layered over the program's.
    fs::remove(path);
}

}  // namespace

std::vector<Reader> makeReaders() {
    return {
        {"mod configuration",
         [](const Bytes& input) { useConfig(input); },
         [] {
             std::vector<Bytes> seeds;
             for (std::size_t i = 0; i < uses().size(); ++i) {
                 // The index is below the number of uses, so the modulo in useConfig gives back
                 // the same entry.
                 Bytes seed = {static_cast<unsigned char>(i)};
                 const fs::path source = sourceConfig() / uses()[i].file;
                 // Where the tree has no such file the seed is the index byte alone, which stands
                 // for an empty file.
                 if (fs::exists(source)) {
                     const Bytes bytes = testing_support::readFileBytes(source);
                     seed.insert(seed.end(), bytes.begin(), bytes.end());
                 }
                 seeds.push_back(std::move(seed));
             }
             return seeds;
         }},
    };
}

}  // namespace fuzzing
