/*
 * Reads three career texts: the crews, the player's crew mates and the crews' challenges. They
 * share one scheme: forEachKeywordLine hands over the lower-cased keyword with the words of its
 * line, and a block index, set by a begin line and reset to -1 by an end line, selects the record
 * to fill. The results have a fixed number of records, so blocks absent from the text leave theirs
 * at the defaults. Unknown keywords are passed over. Crew names are turned into numbers by
 * crewNumber, so parseCareerCrews needs the list of names up front.
 */
#include "gamedata/career_crews.h"

#include <algorithm>

#include "core/text.h"
#include "gamedata/keyword_text.h"

namespace assets {

namespace {

using Words = std::vector<std::string_view>;

// A line into words: blanks are spaces, tabs and carriage returns; a ";" outside quotes ends
// the line; a word that begins with a double quote runs to the next one (or the line's end) and
// may hold blanks and semicolons.
Words words(std::string_view line) {
    Words out;
    std::size_t at = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (true) {
        while (at < line.size() && blank(line[at]))
            ++at;
        // Reached only between words, so a semicolon inside a quoted word does not end the line.
        if (at >= line.size() || line[at] == ';')
            break;
        if (line[at] == '"') {
            const auto close = line.find('"', at + 1);
            const auto end = close == std::string_view::npos ? line.size() : close;
            out.push_back(line.substr(at + 1, end - at - 1));
            at = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            const auto start = at;
            // A semicolon also ends a bare word: "wheels 3;note" gives wheels and 3, and the check
            // above then stops the loop.
            while (at < line.size() && !blank(line[at]) && line[at] != ';')
                ++at;
            out.push_back(line.substr(start, at - start));
        }
    }
    return out;
}

// Gives an empty view past the end, so handlers can read optional words without checking the
// count.
std::string_view textAt(const Words& w, std::size_t i) {
    return i < w.size() ? w[i] : std::string_view{};
}

std::int32_t intAt(const Words& w, std::size_t i) {
    return leadingInt(textAt(w, i));
}

float floatAt(const Words& w, std::size_t i) {
    return leadingFloat(textAt(w, i));
}

// Word 0 is the keyword, so the label, route and weight are words 1 to 3. Only circuits pass
// withExtra; the other kinds get 0.
CareerRoute route(const Words& w, bool withExtra) {
    CareerRoute r;
    r.label = textAt(w, 1);
    r.route = textAt(w, 2);
    r.weight = floatAt(w, 3);
    r.extra = withExtra ? intAt(w, 4) : 0;
    return r;
}

// Calls fn(keyword in lower case, words) for every line that has words.
template <typename Fn>
void forEachKeywordLine(std::string_view text, Fn&& fn) {
    // The words are views of the line, so fn must copy whatever it keeps.
    core::forEachLine(text, [&](std::string_view line, int) {
        const Words w = words(line);
        if (!w.empty())
            fn(core::toLower(std::string(w[0])), w);
    });
}

// The block number of a "[begin...]" line: 0 without a number; -1 when it is outside 0..count-1.
int blockIndex(const Words& w, std::size_t count) {
    if (w.size() < 2)
        return 0;
    const std::int32_t n = intAt(w, 1);
    // The -1 makes callers skip the lines of that block, so a number out of range cannot index
    // past the records.
    return n >= 0 && static_cast<std::size_t>(n) < count ? n : -1;
}

}  // namespace

// The position in names is the crew's number; the first match wins, and -1 means not found.
std::int32_t crewNumber(std::string_view name, const CrewNames& names) {
    // Without this test an empty name would match an empty entry in names.
    if (name.empty())
        return -1;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (core::equalsIgnoringCase(names[i], name))
            return static_cast<std::int32_t>(i);
    return -1;
}

// Collects the distinct names in order of first appearance. Names that differ only in case count
// as one, and the first spelling is kept.
std::vector<std::string> attendanceNames(std::string_view text) {
    std::vector<std::string> names;
    forEachKeywordLine(text, [&](const std::string& key, const Words& w) {
        if (key != "willattendat")
            return;
        const std::string_view name = textAt(w, 1);
        if (!name.empty() && std::none_of(names.begin(), names.end(), [&](const std::string& seen) { return core::equalsIgnoringCase(seen, name); }))
            names.emplace_back(name);
    });
    return names;
}

// Names that are not in the given list are dropped without an error, and lines outside a valid
// crew block are skipped.
CareerCrews parseCareerCrews(std::string_view text, const CrewNames& names) {
    CareerCrews crews{};
    int current = -1;
    // Positions within the current block for the two keywords whose lines are matched by order;
    // both restart at each [begincrew].
    std::size_t shortNames = 0;
    std::size_t respectFactors = 0;
    forEachKeywordLine(text, [&](const std::string& key, const Words& w) {
        if (key == "[begincrew]") {
            current = blockIndex(w, kCareerCrewCount);
            shortNames = 0;
            respectFactors = 0;
            return;
        }
        if (key == "[endcrew]") {
            current = -1;
            return;
        }
        if (current < 0)
            return;
        CrewFile& crew = crews[static_cast<std::size_t>(current)];
        if (key == "carcolours") {
            // Words 1-3, 4-6 and 8-10 are colour components kept by their low byte; 7 and 11
            // are the metallic and pearlescent powers.
            for (std::size_t colour = 0; colour < 3; ++colour) {
                // The three colours start at words 1, 4 and 8. The third is not at 7, because the
                // metallic power stands there.
                const std::size_t first = colour == 2 ? 8 : 1 + colour * 3;
                // The mask keeps the value modulo 256, so 300 becomes 44 and -1 becomes 255.
                for (std::size_t c = 0; c < 3; ++c)
                    crew.carColours[colour][c] = static_cast<std::uint8_t>(intAt(w, first + c) & 0xFF);
            }
            crew.finish = {floatAt(w, 7), floatAt(w, 11)};
        } else if (key == "neoncolour") {
            crew.neonColour = intAt(w, 1);
        } else if (key == "wheels") {
            crew.wheels = intAt(w, 1);
        } else if (key == "wheelcolor") {
            crew.wheelColour = intAt(w, 1);
        } else if (key == "entrancefee") {
            crew.entranceFee = intAt(w, 1);
        } else if (key == "prizemoney") {
            crew.prizeMoney = {intAt(w, 1), intAt(w, 2), intAt(w, 3)};
        } else if (key == "drivername") {
            // Members beyond kCrewMembersMax are ignored. The empty braces leave the short name to
            // be filled by a later shortdrivername line.
            if (crew.members.size() < kCrewMembersMax)
                crew.members.push_back({std::string(textAt(w, 1)), {}, floatAt(w, 2), floatAt(w, 3)});
        } else if (key == "shortdrivername") {
            // The n-th short name of the block belongs to the n-th member, if there is one yet.
            if (shortNames < crew.members.size())
                crew.members[shortNames].shortName = textAt(w, 1);
            // Counts even when there was no member to name, so the following short names stay
            // paired with their own positions.
            ++shortNames;
        } else if (key == "willattendat") {
            // The test for -1 must come before the cast, which would turn it into a huge index.
            if (const std::int32_t other = crewNumber(textAt(w, 1), names); other >= 0)
                crew.attends[static_cast<std::size_t>(other)] = true;
        } else if (key == "respectfactor") {
            // Factors are written as percentages and fill the slots in file order: 150 is stored
            // as 1.5. Lines past the last slot are ignored.
            if (respectFactors < kRespectFactorCount)
                crew.respectFactors[respectFactors++] = floatAt(w, 1) / 100.0f;
        } else if (key == "circuit") {
            crew.circuits.push_back(route(w, true));
        } else if (key == "p2p") {
            crew.pointToPoints.push_back(route(w, false));
        } else if (key == "cruise") {
            crew.cruises.push_back(route(w, false));
        } else if (key == "sprint") {
            crew.sprints.push_back(route(w, false));
        } else if (key == "illegal") {
            crew.illegals.push_back(route(w, false));
        } else if (key == "probmix") {
            // The prob values are percentages too, so 25 is stored as 0.25. Nothing here makes
            // them add up to 1.
            crew.probMix = floatAt(w, 1) * 0.01f;
        } else if (key == "probcircuit") {
            crew.probCircuit = floatAt(w, 1) * 0.01f;
        } else if (key == "probp2p") {
            crew.probP2p = floatAt(w, 1) * 0.01f;
        } else if (key == "probcruising") {
            crew.probCruising = floatAt(w, 1) * 0.01f;
        } else if (key == "probsprint") {
            crew.probSprint = floatAt(w, 1) * 0.01f;
        } else if (key == "probterritory") {
            crew.probTerritory = floatAt(w, 1) * 0.01f;
        } else if (key == "probmake") {
            crew.probMake = floatAt(w, 1) * 0.01f;
        } else if (key == "probmodel") {
            crew.probModel = floatAt(w, 1) * 0.01f;
        } else if (key == "carpref") {
            crew.carPref = textAt(w, 1);
        }
    });
    return crews;
}

// Fills the mates by block number, except for the phone numbers, which come from one line: word 1
// belongs to mate 0, word 2 to mate 1 and so on.
CrewMates parseCrewMates(std::string_view text) {
    CrewMates mates{};
    int current = -1;
    forEachKeywordLine(text, [&](const std::string& key, const Words& w) {
        if (key == "[begincrewmate]") {
            current = blockIndex(w, kCrewMateCount);
        } else if (key == "[endcrewmate]") {
            current = -1;
        } else if (key == "phonenumber") {
            // One line numbers all four mates, inside a block or not.
            for (std::size_t i = 0; i < kCrewMateCount; ++i)
                mates[i].phoneNumber = static_cast<std::uint32_t>(intAt(w, i + 1));
        } else if (current >= 0) {
            // Reached only with a valid index, since blockIndex gives -1 for numbers out of range.
            CrewMateFile& mate = mates[static_cast<std::size_t>(current)];
            if (key == "name")
                mate.name = textAt(w, 1);
            else if (key == "shortname")
                mate.shortName = textAt(w, 1);
            else if (key == "jointhreshold")
                mate.joinThreshold = intAt(w, 1);
            else if (key == "joincrewidx")
                mate.joinCrewIndex = intAt(w, 1);
            else if (key == "drivingability")
                mate.drivingAbility = floatAt(w, 1);
            else if (key == "recover")
                mate.recover = floatAt(w, 1);
            else if (key == "learnrate")
                mate.learnRate = floatAt(w, 1);
            else if (key == "forgetrate")
                mate.forgetRate = floatAt(w, 1);
        }
    });
    return mates;
}

// Stores the challenges of each crew in file order. Entries the text does not fill keep their
// defaults.
CrewChallenges parseCrewChallenges(std::string_view text) {
    CrewChallenges challenges{};
    int current = -1;
    std::size_t count = 0;
    forEachKeywordLine(text, [&](const std::string& key, const Words& w) {
        if (key == "[begincrew]") {
            current = blockIndex(w, kCareerCrewCount);
            // A second block for the same crew starts again at the first entry and overwrites it.
            count = 0;
        } else if (key == "[endcrew]") {
            current = -1;
        } else if (key == "challenge" && current >= 0 && count < kChallengesPerCrew) {
            // Takes the next free entry and advances the count; the condition above has made sure
            // that one is left.
            CrewChallengeFile& challenge = challenges[static_cast<std::size_t>(current)][count++];
            const std::string kind = core::toLower(std::string(textAt(w, 1)));
            // The kind is compared in lower case. Any other word, or a missing one, becomes 4
            // rather than an error.
            challenge.kind = kind == "laptime" ? 0 : kind == "perfectlap" ? 1 : kind == "speed" ? 2 : kind == "cruise" ? 3 : 4;
            // Word 1 was the kind, so "challenge speed 120 dock 500" gives target 120, route dock
            // and reward 500.
            challenge.target = intAt(w, 2);
            challenge.route = textAt(w, 3);
            challenge.reward = intAt(w, 4);
            challenge.extra = intAt(w, 5);
        }
    });
    return challenges;
}

}  // namespace assets
