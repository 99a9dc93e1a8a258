// The owner of the career in the front end: the shared career data, the career's random
// generator, the open career and its calendar, and the hooks through which the career is read
// from and written to the current profile. It enters or starts careers, saves them, applies
// cheat effects and fills the hub window with its money and date header and menu.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "career/career.h"
#include "career_screens/career_calendar.h"
#include "core/crt_random.h"

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

// The generator's seed from the text of the seed variable: an unsigned decimal number after
// leading blanks and an optional sign, 32 bits; more than 4294967295 gives 4294967295, a
// minus negates modulo 2^32, no digits give 0.
std::uint32_t readCareerSeed(const char* text);

class CareerScreens {
public:
    // What enter returns.
    enum Entered : int { kContinued = 0, kStarted = 1, kFailed = 2 };

    // The front end's hooks into the current profile; any may be empty. The crew scheme hooks
    // are the front end's own to call.
    struct Profile {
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

    // Seeds the generator from "TARNVALE_CAREER_SEED", else from the steady clock.
    CareerScreens(std::string gameFolder, const std::vector<std::string>& lines);

    std::string line(int index) const;
    bool loadData();
    int enter();
    void newGame();
    bool save();
    bool cheat(const std::function<void(game::career::Career&, const std::string&)>& effect);
    void showHeader(play::FrontEndWindow& window);
    int openHub(play::FrontEndWindow& window);

    std::string gameFolder;
    const std::vector<std::string>& lines;
    Profile profile;
    // The names found in the game's files at start-up, handed to the career's data.
    play::GameNames names;
    std::shared_ptr<const game::career::CareerData> data;
    core::CrtRandom random;
    std::unique_ptr<game::career::Career> career;
    std::unique_ptr<CareerCalendar> calendar;
    int notice = 0;
    // Counts the careers made, so that a family bound to a career tells a new one apart from
    // the old even when the new one takes the old one's address. 0 before the first.
    std::uint64_t careerSerial = 0;
    // Where the last entry kept the bytes of the profile's career that could not be read; empty
    // when none were. The front end tells the player and clears it.
    std::string damagedCareer;

private:
    // A fresh career with the profile's crew, made the open one with a new calendar.
    void makeCareer(std::unique_ptr<game::career::Career> made);
    std::unique_ptr<game::career::Career> freshCareer();
    // What the program keeps of an opened saved career beside its section.
    void readOwnState(game::career::Career& opened) const;
    // Writes the open career's section, then the program's own state of it.
    bool writeCareer();
};

}  // namespace tarnvale
