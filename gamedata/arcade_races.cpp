/*
 * Turns the race list text into race and unlock records, one line at a time. parseArcadeRaces
 * keeps the current line in a Reader, while a Block state decides which keys are legal: markers
 * open and close a record, and the lines between them fill it. Race keys go through readRaceKey,
 * which takes its values from the Reader by word position. A record joins the result when its end
 * marker is read, and a failed check ends the whole parse with an exception.
 */
#include "gamedata/arcade_races.h"

#include "core/byte_reader.h"
#include "core/text.h"
#include "gamedata/keyword_text.h"

#include <cstdlib>

namespace assets {

namespace {

enum class Block { None, Race, Unlock };

// The line being parsed. words[0] is the keyword, so values are counted from 1. sourceName is a
// reference, so the string must outlive the Reader.
struct Reader {
    const std::string& sourceName;
    int lineNumber = 0;
    std::string_view keyword;
    std::vector<std::string_view> words;

    [[noreturn]] void fail(const std::string& message) const {
        throw core::ParseError(sourceName + ":" + std::to_string(lineNumber) + ": " + message + " (" +
                               std::string(keyword) + ")");
    }

    std::string_view word(std::size_t i) const {
        if (i >= words.size())
            fail("missing value");
        return words[i];
    }

    // A number must use its whole word.
    double number(std::size_t i) const {
        // strtod needs a terminated string, which a view into a line does not promise, hence the
        // copy.
        const std::string text(word(i));
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // With no digits at all, end stays at the start; with "3x" it stops at the x. Both are
        // refused.
        if (end == text.c_str() || *end != '\0')
            fail("not a number: " + text);
        return value;
    }

    float real(std::size_t i) const { return static_cast<float>(number(i)); }
    std::int32_t integer(std::size_t i) const { return truncatedInt(number(i)); }

    // Takes three words from first on and scales 0..255 to 0..1, so "255 51 0" gives 1.0, 0.2,
    // 0.0. Nothing is clamped.
    std::array<float, 3> colour(std::size_t first) const {
        return {real(first) / 255.0f, real(first + 1) / 255.0f, real(first + 2) / 255.0f};
    }
};

void readRaceKey(Reader& r, ArcadeRace& race) {
    const std::string_view key = r.keyword;
    if (key == "Type") {
        race.type = r.word(1);
    } else if (key == "Location") {
        race.location = r.word(1);
    } else if (key == "NumLaps") {
        race.laps = r.integer(1);
    } else if (key == "Car") {
        ArcadeRaceCar car;
        // "player" in any letter case becomes driver 0, the value ArcadeRace::player() looks for;
        // any other word must be a number.
        car.driver = core::toLower(std::string(r.word(1))) == "player" ? 0 : r.integer(1);
        car.car = core::toLower(std::string(r.word(2)));
        car.partsLevel = r.integer(3);
        race.cars.push_back(std::move(car));
    } else if (key == "Time") {
        race.time = r.word(1);
    } else if (key == "Weather") {
        race.weather = r.word(1);
    } else if (key == "Challenge") {
        race.challenge = r.real(1);
    } else if (key == "DevChallenge") {
        // The value is optional: the bare key still marks the race and leaves the target at 0.
        race.devChallenge = r.words.size() > 1 ? r.real(1) : 0.0f;
        race.isDevChallenge = true;
    } else if (key == "AILevel") {
        race.aiLevel = r.real(1);
    } else if (key == "ExtremeNitro") {
        race.extremeNitro = true;
    } else if (key == "CarColour") {
        // Word layout: base 1 to 3, metallic 4 to 6, its power 7, pearl 8 to 10, and the pearl
        // power 11, which may be left out.
        Paint paint;
        paint.name = "arcade race " + std::to_string(race.number);
        paint.base = r.colour(1);
        paint.metallic = r.colour(4);
        paint.metallicPower = r.real(7);
        paint.pearl = r.colour(8);
        paint.pearlPower = r.words.size() > 11 ? r.real(11) : 0.0f;
        race.paint = std::move(paint);
        race.hasPaint = true;
    } else if (key == "CarDecal") {
        race.decal = r.integer(1);
        race.decalColour = r.colour(2);
    } else if (key == "CarWheel") {
        race.wheel = r.integer(1);
        race.wheelColour = r.colour(2);
    } else if (key == "CarNeon") {
        race.neonColour = r.colour(1);
    } else {
        // Unknown keys stop the parse, so a new race key needs its own branch above.
        r.fail("unknown key");
    }
}

}  // namespace

const ArcadeRaceCar* ArcadeRace::player() const {
    // The result points into cars, so it is valid only while that vector is unchanged.
    for (const ArcadeRaceCar& car : cars)
        if (car.driver == 0)
            return &car;
    return nullptr;
}

const ArcadeRace* ArcadeRaces::find(std::int32_t number) const {
    for (const ArcadeRace& race : races)
        if (race.number == number)
            return &race;
    return nullptr;
}

ArcadeRaces parseArcadeRaces(std::string_view text, const std::string& sourceName) {
    ArcadeRaces result;
    Reader r{sourceName, 0, {}, {}};
    Block block = Block::None;
    ArcadeRace race;
    ArcadeUnlock unlock;
    core::forEachLine(text, [&](std::string_view line, int number) {
        r.lineNumber = number;
        r.words = core::splitWords(withoutComment(line));
        // A blank or comment-only line clears the keyword too, so an error raised after the loop
        // shows empty parentheses if such a line came last.
        r.keyword = r.words.empty() ? std::string_view{} : r.words[0];
        if (r.words.empty())
            return;
        const std::string_view key = r.keyword;
        if (key == "[Race]") {
            if (block != Block::None)
                r.fail("a block inside a block");
            // The same variable serves every race and was moved from at the last end marker, so it
            // must be reset or old values could carry over.
            race = ArcadeRace{};
            race.number = r.integer(1);
            block = Block::Race;
        } else if (key == "[EndRace]") {
            if (block != Block::Race)
                r.fail("end of a race that was not begun");
            result.races.push_back(std::move(race));
            block = Block::None;
        } else if (key == "[UnlockTracks]") {
            if (block != Block::None)
                r.fail("a block inside a block");
            unlock = ArcadeUnlock{};
            unlock.series = r.integer(1);
            block = Block::Unlock;
        } else if (key == "[EndUnlock]") {
            if (block != Block::Unlock)
                r.fail("end of an unlock that was not begun");
            result.unlocks.push_back(std::move(unlock));
            block = Block::None;
        } else if (block == Block::Race) {
            // Markers are tested before this branch, so readRaceKey never sees one.
            readRaceKey(r, race);
        } else if (block == Block::Unlock && key == "Track") {
            unlock.tracks.emplace_back(r.word(1));
        } else if (block == Block::Unlock && key == "BonusTrack") {
            unlock.bonusTracks.emplace_back(r.word(1));
        } else {
            // Also reached by a key other than Track or BonusTrack within an unlock block.
            r.fail("a key outside a block");
        }
    });
    // At the end the message names the last line read and its keyword.
    if (block != Block::None)
        r.fail("unterminated block");
    return result;
}

}  // namespace assets
