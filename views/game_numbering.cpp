/*
 * Matches the numbered text lines of the game, in its own language and in English, against the
 * names its data files carry, and so numbers cars, makes, countries, districts and record routes.
 * findNumbering does the work: it reads the car definitions and collections, gathers the words,
 * and fills GameNames. Routes come last, since their slots follow from the tracks that the
 * configuration or the captions put in each district. useFoundNumbering then hands the car and
 * route lists to the numbered-list store, reads them back, and logs how many entries came from
 * each source. A car, word or track that cannot be placed is logged, and the rest is still
 * numbered.
 */
#include "views/game_numbering.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/car_collection.h"
#include "gamedata/car_defs.h"
#include "gamedata/numbered_list.h"

#include <algorithm>
#include <exception>
#include <set>

namespace play {

namespace {

// These two are bare file names because setFoundList and readNumberedList are called with them so;
// the messages put "config/" in front. The next two carry the folder already and appear in
// messages only.
constexpr const char* kCarTable = "car-table.toml";
constexpr const char* kRouteList = "record-routes.toml";
constexpr const char* kCareerFile = "config/career.toml";
constexpr const char* kCustomRaceFile = "config/custom-race.toml";

// Gives an empty string for a line outside the table, so callers can ask for the same line in both
// languages even when one table is shorter or empty.
std::string lineOf(const std::vector<std::string>& lines, int line) {
    return line >= 0 && static_cast<std::size_t>(line) < lines.size() ? lines[static_cast<std::size_t>(line)]
                                                                      : std::string();
}

// The game's files and its text lines write one name with other blanks, underscores or hyphens
// and in other cases ("Arden_Motors", "arden-motors", "Arden  Motors").
bool sameName(const std::string& a, const std::string& b) { return core::sameLettersAndDigits(a, b); }

// A text line names a definition by its display name, or with the maker's name in front of the
// one side that lacks it: the game's lists name models without their maker.
bool namesCar(const std::string& line, const assets::CarDef& def) {
    // A blank line must stop here: with the maker put in front of it, it would match a definition
    // whose display name is just the maker's name.
    if (core::trimmed(line).empty())
        return false;
    // The maker is tried on either side. With the maker "Arden", the line "Comet" matches the
    // display name "Arden Comet" through the second comparison, and the line "Arden Comet" matches
    // the display name "Comet" through the third. With no maker both would only repeat the first
    // comparison.
    const std::string maker = core::trim(def.make);
    if (sameName(line, def.displayName))
        return true;
    return !maker.empty() && (sameName(maker + " " + core::trim(line), def.displayName) ||
                              sameName(line, maker + " " + core::trim(def.displayName)));
}

// The identifiers of the definitions the line names, each once.
std::set<std::string> carsNamedBy(const std::string& line, const assets::CarDefs& defs) {
    // Lower-cased so that the identifiers compare directly with those from collectionIds; the set
    // also merges definitions whose identifiers differ only in case, which then count as one car.
    std::set<std::string> ids;
    for (const assets::CarDef& def : defs.cars)
        if (namesCar(line, def))
            ids.insert(core::toLower(def.id));
    return ids;
}

// Turns a lower-cased identifier back into its definition, so that the tables keep the identifier
// as the definition spells it. The argument must already be lower case. Null when no definition
// has it, which cannot happen for identifiers from carsNamedBy on the same definitions.
const assets::CarDef* carWithId(const assets::CarDefs& defs, const std::string& lowerId) {
    for (const assets::CarDef& def : defs.cars)
        if (core::toLower(def.id) == lowerId)
            return &def;
    return nullptr;
}

// Appends the word unless the list already holds it by sameName, so the first spelling met stays
// and the order is that of first appearance. A word without a letter or digit is dropped, as it
// could name nothing.
void addWord(std::vector<std::string>& words, const std::string& word) {
    const std::string trimmedWord = core::trim(word);
    if (core::lettersAndDigits(trimmedWord).empty())
        return;
    if (std::none_of(words.begin(), words.end(), [&](const std::string& known) { return sameName(known, trimmedWord); }))
        words.push_back(trimmedWord);
}

// Of several definitions that share a display name, the one the first collection naming any of
// them names; empty when that collection names several, or none names any.
std::string chosenByCollections(const std::set<std::string>& ids, const CarCollections& collections) {
    // The order of the collections is their rank. With the identifiers a and b, a first collection
    // naming neither passes the choice on, and a second naming only b chooses b. A first
    // collection naming both ends the search with no choice, even if the second names only a.
    for (const std::set<std::string>& collection : collections) {
        std::vector<std::string> named;
        for (const std::string& id : ids)
            if (collection.contains(id))
                named.push_back(id);
        if (!named.empty())
            return named.size() == 1 ? named.front() : std::string();
    }
    return {};
}

// Joins names for a message: one gives "a", two give "a" and "b", three give "a", "b" and "c". An
// empty list gives an empty text.
std::string quotedList(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "\"" : i + 1 == names.size() ? " and \"" : ", \"") + names[i] + "\"";
    return text;
}

// The identifiers a collection file names, lower-cased; none when the file is missing or damaged.
std::set<std::string> collectionIds(const core::GameFiles& files, const char* name) {
    std::set<std::string> ids;
    try {
        // A missing file gives no bytes and is passed over silently, while one that fails to parse
        // is logged below. Either way the numbering goes on, and cars that share a name have one
        // collection fewer to settle them.
        if (const auto bytes = files.read(name))
            for (const auto& [id, paint] : assets::parseCarCollectionList(*bytes))
                ids.insert(core::toLower(id));
    } catch (const std::exception& error) {
        core::log(3, std::string(name) + ": " + error.what());
    }
    return ids;
}

// The keys "config/career.toml" sets, every layer's file counted: a list set there replaces the
// one found, so a word the found list misses is no fault then.
std::set<std::string> careerKeys() {
    std::set<std::string> keys;
    // The try stands inside the loop so that a layer that fails to parse loses only its own keys
    // and the other layers still count.
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers("career.toml")) {
        try {
            for (const auto& [key, value] : core::parseConfig(layer.text, layer.source))
                keys.insert(std::string(key.str()));
        } catch (const std::exception&) {
            // The career names the fault when it loads the file.
        }
    }
    return keys;
}

// Runs numberWords and logs each word that no text line names, unless the configuration sets the
// list `key`. The found list is returned in both cases. `firstLine` is the line before the first
// entry, so the messages speak of firstLine + 1 to firstLine + count.
std::vector<std::string> numberLogged(const std::vector<std::string>& words, const std::vector<std::string>& lines,
                                      const std::vector<std::string>& english, int firstLine, int count,
                                      const char* key, const char* what, const std::set<std::string>& configured) {
    std::vector<std::string> unmatched;
    std::vector<std::string> list = numberWords(words, lines, english, firstLine, count, unmatched);
    if (configured.contains(key))
        return list;
    for (std::size_t k = 0; k < unmatched.size(); ++k) {
        const std::string& word = unmatched[k];
        // Mirrors how numberWords lays out its list: "none" at 0, the text lines at 1 to count,
        // then the unmatched words in order. With a count of 3, two unmatched words are numbered 4
        // and 5. A change to that layout must be made here too.
        const std::size_t index = static_cast<std::size_t>(count) + 1 + k;
        core::log(3, std::string(kCareerFile) + ": " + key + ": no text line " + std::to_string(firstLine + 1) + " to " +
                         std::to_string(firstLine + count) + " names the " + what + " \"" + word +
                         "\" of the game's files; it is numbered " + std::to_string(index) +
                         " after them and its pages show the word as the game's files write it");
    }
    return list;
}

}  // namespace

std::vector<std::string> numberCars(const std::vector<std::string>& lines, const std::vector<std::string>& english,
                                    const assets::CarDefs& defs, const CarCollections& collections,
                                    std::vector<std::vector<std::string>>* shared) {
    // One entry more than there are cars, so that a car's number is its index; entry 0 stays
    // empty. An empty entry elsewhere means that no single definition could be settled on.
    std::vector<std::string> table(kNumberedCars + 1);
    // `shared` may be null. Otherwise it is reset to the table's size, which discards the result
    // of any earlier call and gives every car number an entry.
    if (shared)
        shared->assign(kNumberedCars + 1, {});
    for (int car = 1; car <= kNumberedCars; ++car) {
        std::set<std::string> ids = carsNamedBy(lineOf(lines, kCarNameLine + car), defs);
        // The definitions may name the cars in English whatever the language.
        if (ids.empty())
            ids = carsNamedBy(lineOf(english, kCarNameLine + car), defs);
        // Exactly one definition settles the car. Several go to the collections, and when those
        // choose none the entry stays empty and the candidates are kept in `shared`, from which
        // useFoundNumbering explains the gap. The English line is not asked when the game's own
        // line already names several.
        const auto n = static_cast<std::size_t>(car);
        if (ids.size() == 1) {
            table[n] = carWithId(defs, *ids.begin())->id;
        } else if (ids.size() > 1) {
            // A traffic or police variant may show the player's car's name: the collections the
            // player drives from tell which one the game numbers.
            if (const std::string chosen = chosenByCollections(ids, collections); !chosen.empty())
                table[n] = carWithId(defs, chosen)->id;
            else if (shared)
                for (const std::string& id : ids)
                    (*shared)[n].push_back(carWithId(defs, id)->id);
        }
    }
    return table;
}

std::vector<std::string> numberRoutes(const std::vector<std::string>& districts, const game::TrackRoutes& tracks) {
    // Slot 0 is unused, and each district owns a fixed block of kRoutesPerDistrict slots whether
    // or not it fills them. A district without a track, or with few routes, therefore leaves gaps
    // and does not move the slots of later districts.
    std::vector<std::string> list(kNumberedDistricts * kRoutesPerDistrict + 1);
    bool any = false;
    const std::string file = std::string("config/") + kRouteList;
    for (std::size_t d = 0; d < districts.size() && d < static_cast<std::size_t>(kNumberedDistricts); ++d) {
        const std::string& track = districts[d];
        if (track.empty())
            continue;
        const std::string district = "district " + std::to_string(d);
        // Ignores case because a track name from the configuration need not be spelled as the
        // game's files spell it.
        const auto found = std::find_if(tracks.begin(), tracks.end(), [&](const auto& entry) {
            return core::equalsIgnoringCase(entry.first, track);
        });
        // Districts count from 0 and slots from 1. If a district had 10 slots, district 0 would
        // begin at slot 1 and district 2 at slot 21.
        const std::size_t first = d * kRoutesPerDistrict + 1;
        if (found == tracks.end()) {
            core::log(3, file + ": " + district + "'s track \"" + track + "\" is not found; slots " +
                             std::to_string(first) + " to " + std::to_string(first + kRoutesPerDistrict - 1) +
                             " have no route");
            continue;
        }
        const std::vector<std::string>& routes = found->second;
        // The surplus routes are only reported; the copying loop below stops at the end of the
        // block, so they cannot run into the next district's slots.
        if (routes.size() > static_cast<std::size_t>(kRoutesPerDistrict))
            core::log(3, file + ": the track \"" + found->first + "\" of " + district + " lists " +
                             std::to_string(routes.size()) + " routes, more than the " +
                             std::to_string(kRoutesPerDistrict) + " slots of a district; from \"" +
                             routes[kRoutesPerDistrict] + "\" on its routes have no number");
        // This affects the log alone: the route keeps its slot whatever its kind. A track with too
        // few routes to have this row is not checked.
        if (routes.size() > static_cast<std::size_t>(kScoreRow) && game::routeKind(routes[kScoreRow]) != 3)
            core::log(3, file + ": row " + std::to_string(kScoreRow) + " of " + district + ", the route \"" +
                             routes[kScoreRow] + "\" of the track \"" + found->first +
                             "\", is not a cruise route; its record is shown in points");
        for (std::size_t r = 0; r < routes.size() && r < static_cast<std::size_t>(kRoutesPerDistrict); ++r) {
            list[first + r] = routes[r];
            any = true;
        }
    }
    // Gives an empty list, not one of empty slots, when no route was placed, which is how
    // GameNames marks that the files show none.
    return any ? list : std::vector<std::string>();
}

// Places each track in the district whose caption carries the track's word, then explains the
// districts left without one. Faults are collected rather than logged because findNumbering
// reports them only when the configuration sets no tracks. `wordOfTrack` must be keyed by
// lower-cased track names.
std::vector<std::string> findDistrictTracks(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& english, const game::TrackRoutes& tracks,
                                            const std::map<std::string, std::string>& wordOfTrack,
                                            const std::vector<std::string>& gameWords,
                                            std::vector<std::string>& faults) {
    std::vector<std::string> districts(kNumberedDistricts);
    // District 0 has the line after kDistrictLine. numberWords reads the same lines but counts
    // from 1, so district d here is entry d + 1 of the list in GameNames::districts.
    const auto caption = [&](int d) { return kDistrictLine + 1 + d; };
    const auto captionNames = [&](int d, const std::string& word) {
        return sameName(lineOf(lines, caption(d)), word) || sameName(lineOf(english, caption(d)), word);
    };
    const std::string firstLine = std::to_string(caption(0));
    const std::string lastLine = std::to_string(caption(kNumberedDistricts - 1));
    for (const auto& [track, routes] : tracks) {
        const auto word = wordOfTrack.find(core::toLower(track));
        // A track without a word is told where the words are found.
        if (word == wordOfTrack.end())
            continue;
        // The first caption that names the word wins, so a later caption repeating it stays
        // without a track; the second pass below reports that case.
        int district = -1;
        for (int d = 0; d < kNumberedDistricts && district < 0; ++d)
            if (captionNames(d, word->second))
                district = d;
        if (district < 0) {
            faults.push_back("no caption, text lines " + firstLine + " to " + lastLine + ", names the district \"" +
                             word->second + "\" of the track \"" + track +
                             "\"; its routes have no number (config/districts.toml gives a track's district)");
            continue;
        }
        // Each district holds one track. The first one met keeps it, and a second is reported and
        // left out rather than replacing it.
        std::string& holder = districts[static_cast<std::size_t>(district)];
        if (!holder.empty()) {
            faults.push_back("the tracks \"" + holder + "\" and \"" + track + "\" both lie in district " +
                             std::to_string(district) + " (\"" + word->second + "\"); \"" + track +
                             "\" has no district and its routes no number (config/districts.toml gives a track's "
                             "district)");
            continue;
        }
        holder = track;
    }
    // Runs after all tracks are placed, since only then is it known which districts stay empty and
    // which earlier district took a repeated word.
    for (int d = 0; d < kNumberedDistricts; ++d) {
        if (!districts[static_cast<std::size_t>(d)].empty())
            continue;
        // A caption that names none of the game's words is a district the copy does not have.
        const auto named = std::find_if(gameWords.begin(), gameWords.end(),
                                        [&](const std::string& word) { return captionNames(d, word); });
        if (named == gameWords.end())
            continue;
        // The same block of slots that numberRoutes gives district d, written out for the message.
        const std::string slots = "slots " + std::to_string(d * kRoutesPerDistrict + 1) + " to " +
                                  std::to_string((d + 1) * kRoutesPerDistrict);
        // A caption may repeat an earlier one: the track carrying its word took the first.
        int taken = -1;
        // Looks for an earlier district that has a track and whose caption names the same word.
        // Finding one means that the track exists but was placed there, so the message blames the
        // repeated caption instead of a missing track.
        for (int e = 0; e < d && taken < 0; ++e)
            if (!districts[static_cast<std::size_t>(e)].empty() && captionNames(e, *named))
                taken = e;
        if (taken >= 0)
            faults.push_back("district " + std::to_string(d) + "'s caption, text line " + std::to_string(caption(d)) +
                             ", repeats the district \"" + *named + "\" that district " + std::to_string(taken) +
                             "'s caption, text line " + std::to_string(caption(taken)) + ", already gives the track \"" +
                             districts[static_cast<std::size_t>(taken)] + "\"; district " + std::to_string(d) +
                             " has no track and its " + slots + " no route");
        else
            faults.push_back("district " + std::to_string(d) + "'s caption, text line " + std::to_string(caption(d)) +
                             ", names the district \"" + *named +
                             "\" of the game's files, which no readable track carries; its " + slots +
                             " have no route (config/districts.toml gives a track's district)");
    }
    return districts;
}

// Builds a list indexed by number: "none", then one entry for each of `count` text lines, then the
// words no line named. A matched line takes the game's spelling, any other keeps its own trimmed
// text. With the words "Arden" and "Bolt" and the lines "ARDEN" and "Other", the list is "none",
// "Arden", "Other", "Bolt", and "Bolt" also goes to `unmatched`.
std::vector<std::string> numberWords(const std::vector<std::string>& words, const std::vector<std::string>& lines,
                                     const std::vector<std::string>& english, int firstLine, int count,
                                     std::vector<std::string>& unmatched) {
    // Without words from the game's files no list is made at all, not even "none", so an empty
    // list tells that nothing was found.
    if (words.empty())
        return {};
    std::vector<std::string> list = {"none"};
    std::vector<bool> used(words.size(), false);
    for (int i = 1; i <= count; ++i) {
        const std::string own = lineOf(lines, firstLine + i);
        const std::string inEnglish = lineOf(english, firstLine + i);
        std::string entry = core::trim(own);
        // A word is used up by the first line that names it. A later line repeating the name keeps
        // its own text, and lines without a match still add an entry, since skipping one would
        // shift every number after it.
        for (std::size_t w = 0; w < words.size(); ++w)
            if (!used[w] && (sameName(own, words[w]) || sameName(inEnglish, words[w]))) {
                used[w] = true;
                entry = words[w];
                break;
            }
        list.push_back(entry);
    }
    for (std::size_t w = 0; w < words.size(); ++w)
        if (!used[w]) {
            list.push_back(words[w]);
            unmatched.push_back(words[w]);
        }
    return list;
}

// Needs the text lines in both languages, the crews and the tracks already read. It fills the
// numbering fields of `names` and leaves the others as they are.
void findNumbering(GameNames& names, const core::GameFiles& files, const std::vector<std::string>& lines,
                   const std::vector<std::string>& english, const assets::CareerCrews& crews,
                   const game::TrackRoutes& tracks, const std::map<std::string, std::string>& wordOfTrack) {
    // Stays empty when the definitions are missing or damaged. The car table then has only empty
    // entries and the makes and countries are empty lists, while districts and routes are still
    // numbered.
    assets::CarDefs defs;
    try {
        if (const auto bytes = files.read("cardefs.txt"))
            defs = assets::parseCarDefs(*bytes);
    } catch (const std::exception& error) {
        core::log(3, std::string("cardefs.txt: ") + error.what());
    }
    // The order counts: chosenByCollections lets the first collection that names a candidate
    // decide, so the arcade collection is asked only about cars the first one does not name.
    const CarCollections collections = {collectionIds(files, "cmsplayerscrewcollection.txt"),
                                        collectionIds(files, "arcadecollection.txt")};
    names.carTable = numberCars(lines, english, defs, collections, &names.sharedCarNames);

    std::vector<std::string> makers;
    std::vector<std::string> countries;
    for (const assets::CarDef& def : defs.cars) {
        addWord(makers, def.make);
        addWord(countries, def.country);
    }
    // The district words are the labels of the crews' routes of all five kinds, each word once.
    std::vector<std::string> districts;
    for (const assets::CrewFile& crew : crews)
        for (const auto* list : {&crew.circuits, &crew.pointToPoints, &crew.cruises, &crew.sprints, &crew.illegals})
            for (const assets::CareerRoute& route : *list)
                addWord(districts, route.label);

    const std::set<std::string> configured = careerKeys();
    names.makes = numberLogged(makers, lines, english, kMakeLine, kMakeCount, "makes", "maker", configured);
    names.countries =
        numberLogged(countries, lines, english, kCountryLine, kCountryCount, "countries", "country", configured);
    names.districts = numberLogged(districts, lines, english, kDistrictLine, kNumberedDistricts, "districts",
                                   "route district", configured);

    // The custom race's districts, configured or found, also number the routes.
    std::vector<std::string> faults;
    // Takes the raw words gathered from the routes, not names.districts: that list also holds the
    // captions' own texts, so every caption with text would seem to name a district of the game.
    names.customDistricts = findDistrictTracks(lines, english, tracks, wordOfTrack, districts, faults);
    // Called with an empty list, this gives only what the configuration sets, so an empty result
    // means that the found districts are to be used.
    const std::vector<std::string> configuredTracks = districtTracks({});
    if (configuredTracks.empty()) {
        for (const std::string& fault : faults)
            core::log(3, std::string(kCustomRaceFile) + ": districts: " + fault);
        // Covers the case that would otherwise pass in silence: no track was placed, yet no single
        // fault was recorded, as when no track has a district word and no caption names a word of
        // the game.
        if (faults.empty() && std::all_of(names.customDistricts.begin(), names.customDistricts.end(),
                                          [](const std::string& track) { return track.empty(); }))
            core::log(3, std::string(kCustomRaceFile) +
                             ": districts: no track of the game's files lies in a district its captions name");
    }
    // names.customDistricts keeps the found tracks even when configured ones number the routes, so
    // the two can differ.
    names.routeList = numberRoutes(configuredTracks.empty() ? names.customDistricts : configuredTracks, tracks);
}

// Call it after findNumbering has filled `names`. The found lists are handed over before the lists
// are read back, so that the counts and the gaps reported below describe the merged result.
void useFoundNumbering(const GameNames& names, const std::vector<std::string>& lines) {
    assets::setFoundList(kCarTable, names.carTable);
    assets::setFoundList(kRouteList, names.routeList);
    // Counts by comparing the merged list with the found one, slot by slot from 1. With "a", "b"
    // found and "a", "c", "d" merged, one entry is from the files and two are from the
    // configuration. A configured entry equal to the found one counts as found.
    const auto count = [](const std::vector<std::string>& found, const std::vector<std::string>& merged, int& fromFiles,
                          int& fromConfig) {
        for (std::size_t slot = 1; slot < merged.size(); ++slot) {
            if (merged[slot].empty())
                continue;
            if (slot < found.size() && found[slot] == merged[slot])
                ++fromFiles;
            else
                ++fromConfig;
        }
    };
    const std::vector<std::string> cars = assets::readNumberedList(kCarTable);
    const std::vector<std::string> routes = assets::readNumberedList(kRouteList);
    int carsFound = 0;
    int carsSet = 0;
    int routesFound = 0;
    int routesSet = 0;
    count(names.carTable, cars, carsFound, carsSet);
    count(names.routeList, routes, routesFound, routesSet);
    core::log(1, "numbered from the game's files: " + std::to_string(carsFound) + " cars and " +
                     std::to_string(routesFound) + " routes; by the configuration: " + std::to_string(carsSet) +
                     " cars and " + std::to_string(routesSet) + " routes");
    // Checks the merged list, so a car that the configuration numbers is not reported even if the
    // files left it open. A list shorter than the car numbers counts as empty beyond its end.
    for (int car = 1; car <= kNumberedCars; ++car) {
        const auto n = static_cast<std::size_t>(car);
        if (n < cars.size() && !cars[n].empty())
            continue;
        // Tells the two causes of a gap apart: the remark is added when several definitions share
        // the name, and left out when no definition shows it.
        const std::string shared =
            n < names.sharedCarNames.size() && !names.sharedCarNames[n].empty()
                ? " (the definitions " + quotedList(names.sharedCarNames[n]) +
                      " show it, and the car collections choose none of them)"
                : std::string();
        core::log(3, std::string("config/") + kCarTable + ": no number for car " + std::to_string(car) +
                         ": no one car definition shows the name of text line " + std::to_string(kCarNameLine + car) +
                         " \"" + lineOf(lines, kCarNameLine + car) + "\"" + shared + "; the career has no car " +
                         std::to_string(car));
    }
}

}  // namespace play
