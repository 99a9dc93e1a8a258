// The crew's colour scheme page: while "apply" is selected the garage car wears the crew scheme;
// selecting it prices the change and a confirmed purchase keeps the scheme on the car. The other
// item stores the car's own look as the crew scheme. The scheme is 17 words that mirror a car's
// look, kept in the player's profile as a block of 68 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "career/car_record.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}
namespace game::career {
class Career;
}

namespace tarnvale {

struct GaragePreview;

class CareerSchemeScreen {
public:
    static constexpr std::size_t kWords = 17;
    static constexpr std::size_t kBytes = 4 * kWords;
    using Words = std::array<std::uint32_t, kWords>;

    // What `step` returns.
    enum Code : int { kStay = 0, kBack = 1, kAsk = 2, kAlike = 3, kNoCash = 4 };

    explicit CareerSchemeScreen(const std::vector<std::string>& lines) : lines(&lines) {}

    // Word k from bytes 4k to 4k + 3, least significant first; a word the block does not hold
    // in full is 0, bytes past the 68th are ignored.
    static Words fromBytes(const std::vector<unsigned char>& bytes);
    static std::vector<unsigned char> toBytes(const Words& words);

    void use(game::career::Career& career, int slot, GaragePreview* preview, const Words& scheme);
    void open(play::FrontEndWindow& window);
    int step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // True when the scheme has just been replaced and must be stored in the profile.
    bool answer(bool yes);
    // The price of putting the scheme on the car, against the car's look at opening.
    int cost() const;
    // Writes the words into the car; with `prototypeRule` a decal of 0 goes on only a prototype.
    void put(const Words& words, bool prototypeRule);
    Words lookOf(const game::career::CarRecord& record) const;
    game::career::CarRecord& car() const;
    std::string line(int index) const;

    const std::vector<std::string>* lines;
    game::career::Career* career = nullptr;
    int slot = -1;
    GaragePreview* preview = nullptr;
    Words scheme{};
    Words carLook{};
    bool previewing = false;
    bool keepAsScheme = false;
    int pendingCost = 0;  // the price of the pending purchase
    std::string messageText;

private:
    bool bound() const;
};

}  // namespace tarnvale
