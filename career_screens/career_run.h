// What the career mode holds for the whole run, whichever profile is current: the device and
// game folder its pages are made on, the text table, the names found in the game's files at
// start-up, the hooks into the current profile, the career tables, the generator and the
// cheats' mode of play. A change of profile hands it whole to the next profile's career mode; it
// is never copied, so that nothing of it can be left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "career/career.h"
#include "core/crt_random.h"
#include "views/game_names.h"

namespace gfx {
class Device;
}

namespace tarnvale {

// The front end's hooks into the current profile; any may be empty. They follow the current
// profile themselves. The crew scheme hooks are the front end's own to call.
struct CareerProfileHooks {
    std::function<std::optional<std::vector<std::uint8_t>>()> readCareer;
    std::function<bool(const std::vector<std::uint8_t>&)> writeCareer;
    std::function<std::string()> playerName;
    std::function<game::career::PlayerCrew()> crew;
    std::function<std::optional<std::vector<std::uint8_t>>()> readCrewScheme;
    std::function<bool(const std::vector<std::uint8_t>&)> writeCrewScheme;
    // Keeps the bytes of a career section that cannot be read in a file beside the profile's
    // save, where no save replaces them; the file's path, or nothing when they could not be
    // kept.
    std::function<std::optional<std::string>(const std::vector<std::uint8_t>&)> keepDamagedCareer;
    // The program's own flag of the profile's career that its phone has told of the right
    // to host races, kept beside the career section.
    std::function<bool()> readHostRightsTold;
    std::function<bool(bool)> writeHostRightsTold;
};

// The generator's seed from the text of the seed variable: an unsigned decimal number after
// leading blanks and an optional sign, 32 bits; more than 4294967295 gives 4294967295, a
// minus negates modulo 2^32, no digits give 0.
std::uint32_t readCareerSeed(const char* text);

struct CareerRun {
    // Seeds the generator from "TARNVALE_CAREER_SEED", else from the steady clock. `lines` is
    // the front end's text table, which it keeps in place across a language change.
    CareerRun(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
              play::GameNames names = {});
    // The open careers keep the generator's address.
    CareerRun(const CareerRun&) = delete;
    CareerRun& operator=(const CareerRun&) = delete;

    gfx::Device& device;
    const std::string gameFolder;
    const std::vector<std::string>& lines;
    const play::GameNames names;
    CareerProfileHooks profile;
    // Loaded at the first entry of any profile's career and kept for the rest of the run.
    std::shared_ptr<const game::career::CareerData> data;
    // Runs on across every career of the run.
    core::CrtRandom random;
    // Counts the careers made, so that a family bound to a career tells a new one apart from
    // the old even when the new one takes the old one's address. 0 before the first.
    std::uint64_t careerSerial = 0;
    // The "win-all" cheat's mode of play, held for the rest of the run.
    bool winAll = false;
};

}  // namespace tarnvale
