#include "views/game_names.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "effects/effect_defs.h"
#include "gamedata/audio_bank.h"
#include "gamedata/car_defs.h"
#include "gamedata/career_crews.h"
#include "gamedata/game_text.h"
#include "gamedata/languages.h"
#include "gamedata/ui_window.h"
#include "race/race_track.h"
#include "ui/flow.h"
#include "views/game_numbering.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

namespace play {

namespace {

constexpr const char* kNamesFile = "config/game-names.toml";
constexpr const char* kFlowFile = "config/frontend.toml";
constexpr const char* kDistrictsFile = "config/districts.toml";
// UI text line of crew 0's name; crew c's is this line plus c.
constexpr int kCrewNameLine = 108;
// The wager window's flow kind.
constexpr const char* kBetKind = "careerbet";
// The caption of one leader's name: two words, seven characters with the blank.
constexpr std::size_t kCaptionLength = 7;

// What "game-names.toml" gives, every layer's file in turn, later ones per key over earlier.
struct NameSettings {
    std::array<std::string, kNamedCrews> crewNames = {};
    std::array<std::string, kNamedCrews> leaderPortraits = {};
    std::array<std::string, kNamedCrews> leaderFolders = {};
    std::array<std::string, kNamedCrews> crewPosters = {};
    std::array<std::string, kNamedCrews> narration = {};
    std::string leaderCaption;
    std::string garageScene;
    std::string betRivalName;
};

// The crews' lists give crews 1 to 8; the narration list the whole city first.
void readCrewList(const toml::table& table, const char* key, std::array<std::string, kNamedCrews>& out, int first) {
    const toml::node* node = table.get(key);
    if (!node)
        return;
    const std::vector<std::string> names = core::configList(*node);
    for (std::size_t i = 0; i < names.size() && first + i < out.size(); ++i)
        if (!names[i].empty())
            out[first + i] = names[i];
}

void readText(const toml::table& table, const char* key, std::string& out) {
    if (const toml::node* node = table.get(key); node && !core::configText(*node).empty())
        out = core::configText(*node);
}

NameSettings readNameSettings() {
    NameSettings settings;
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers("game-names.toml")) {
        try {
            const toml::table table = core::parseConfig(layer.text, layer.source);
            readCrewList(table, "attendance-names", settings.crewNames, 0);
            readCrewList(table, "leader-portraits", settings.leaderPortraits, 1);
            readCrewList(table, "leader-folders", settings.leaderFolders, 1);
            readCrewList(table, "crew-posters", settings.crewPosters, 1);
            readCrewList(table, "narration", settings.narration, 0);
            readText(table, "leader-caption", settings.leaderCaption);
            readText(table, "garage-scene", settings.garageScene);
            readText(table, "bet-rival-name", settings.betRivalName);
        } catch (const std::exception& error) {
            core::log(3, error.what());
        }
    }
    return settings;
}

void reportMissing(const std::string& file, const std::string& key, const std::string& name) {
    core::log(3, file + ": " + key + ": not found in the game's files: " + name);
}

// A crew list's key with the crew's place in it, as a player writes the entry.
std::string crewKey(const char* key, int crew) { return std::string(key) + " (crew " + std::to_string(crew) + ")"; }

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    for (std::string_view word : core::splitWords(text))
        words.emplace_back(word);
    return words;
}

std::string firstWord(const std::string& text) {
    const std::vector<std::string> words = wordsOf(text);
    return words.empty() ? std::string() : words.front();
}

// The words of a name at blanks, underscores, hyphens and where a capital follows a small letter
// ("OldTown", "old_town" and "Old Town" all give "old" and "town"), lower-cased.
std::vector<std::string> nameParts(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    char previous = 0;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) || (std::isupper(u) && std::islower(static_cast<unsigned char>(previous)))) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        }
        if (std::isalnum(u))
            part += static_cast<char>(std::tolower(u));
        previous = c;
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

const assets::CrewFile::Member* leaderOf(const assets::CareerCrews& crews, int crew) {
    const auto& members = crews[static_cast<std::size_t>(crew)].members;
    return members.empty() ? nullptr : &members.front();
}

// The window textures are read from "ui.dat" under "textures\", the language's own copy first.
bool holdsUiTexture(const core::GameFiles& files, const std::string& name) {
    for (const std::string& variant : {name, name + "_" + assets::language().letter, name + "_e"})
        if (files.contains("textures\\" + core::toLower(variant) + ".ddt"))
            return true;
    return false;
}

bool holdsModel(const core::GameFiles& files, const std::string& name) {
    const std::string file = core::toLower(name) + ".boh";
    return files.contains(file) || files.contains("models\\" + file);
}

// The poster words a crew's name may give: its letters run together, its words joined by
// underscores, each word alone (a leading "the" passed over) and its initials.
std::vector<std::string> posterWords(const std::string& crewName) {
    std::vector<std::string> parts = nameParts(crewName);
    if (parts.size() > 1 && parts.front() == "the")
        parts.erase(parts.begin());
    std::vector<std::string> words;
    if (parts.empty())
        return words;
    std::string joined;
    std::string underscored;
    std::string initials;
    for (const std::string& part : parts) {
        joined += part;
        underscored += (underscored.empty() ? "" : "_") + part;
        initials += part.front();
    }
    words.push_back(joined);
    words.push_back(underscored);
    words.insert(words.end(), parts.begin(), parts.end());
    if (parts.size() > 1)
        words.push_back(initials);
    return words;
}

// A leader's clip folder: named after the first name, or, for a folder of two letters, after the
// short driver name or the initials of the full name.
std::string findLeaderFolder(const std::vector<std::string>& folders, const assets::CrewFile::Member& leader) {
    const std::vector<std::string> words = wordsOf(leader.name);
    std::string initials;
    for (std::size_t i = 0; i < words.size() && i < 2; ++i)
        initials += words[i].front();
    std::vector<std::string> wanted;
    if (!words.empty())
        wanted.push_back(words.front());
    if (!leader.shortName.empty())
        wanted.push_back(leader.shortName);
    if (initials.size() == 2)
        wanted.push_back(initials);
    for (const std::string& name : wanted)
        for (const std::string& folder : folders)
            if (core::equalsIgnoringCase(folder, name) && (folder.size() == 2 || name == wanted.front()))
                return folder;
    return {};
}

// Whether a narration clip's district code ("narr" and two or three capitals) names a district
// word: its first letters, or the initials of its words.
bool codeNames(const std::string& code, const std::string& district) {
    const std::string lower = core::toLower(code);
    const std::string letters = core::lettersAndDigits(district);
    if (letters.size() >= lower.size() && letters.compare(0, lower.size(), lower) == 0)
        return true;
    std::string initials;
    for (const std::string& part : nameParts(district))
        initials += part.front();
    return initials == lower;
}

// The district codes of the speech bank's narration clips, with the clip names as the bank has them.
// The clips are named alike in every language: without a bank of the language's own, the English
// bank tells them.
std::vector<std::pair<std::string, std::string>> narrationClips(const core::GameFiles& files) {
    std::vector<std::pair<std::string, std::string>> clips;
    std::string bank;
    std::optional<core::GameFiles::Bytes> bytes;
    for (const std::string& letter : {assets::language().letter, assets::englishLanguage().letter}) {
        bank = "audio/speech/ui" + letter + "/ui" + letter + ".dat";
        if ((bytes = files.readLoose(bank)))
            break;
    }
    if (!bytes)
        return clips;
    try {
        for (const assets::AudioStreamEntry& entry : assets::parseAudioBank(*bytes, true, bank).streams) {
            if (!core::startsWithIgnoringCase(entry.name, "narr"))
                continue;
            const std::string code = entry.name.substr(4);
            bool letters = code.size() >= 2 && code.size() <= 3;
            for (const char c : code)
                letters = letters && std::isalpha(static_cast<unsigned char>(c));
            if (letters)
                clips.emplace_back(code, entry.name);
        }
    } catch (const std::exception& error) {
        core::log(3, error.what());
    }
    return clips;
}

std::vector<std::string> subFolders(const core::GameFiles& files, const std::string& folder) {
    std::vector<std::string> names;
    if (const auto path = files.findLoose(folder))
        for (const core::FolderEntry& entry : core::listFolder(*path))
            if (entry.folder)
                names.push_back(entry.name);
    return names;
}

// A store over the game folder with the archives the names live in; an archive that is missing or
// damaged is left out (the start-up checks name it), and its names are then not found.
core::GameFiles mountedStore(const std::string& gameFolder) {
    core::GameFiles files(gameFolder);
    for (const char* archive : {"scripts.dat", "ui.dat", "models.dat", "mesh.dat"}) {
        try {
            files.mount(archive);
        } catch (const std::exception& error) {
            core::log(2, std::string("game names: ") + error.what());
        }
    }
    return files;
}

template <typename Parse>
auto readScript(const core::GameFiles& files, const char* name, Parse parse) -> decltype(parse(std::string_view())) {
    if (const auto bytes = files.read(name))
        return parse(assets::textOf(*bytes));
    return {};
}

void findLeaders(GameNames& names, const NameSettings& settings, const core::GameFiles& files,
                 const assets::CareerCrews& crews) {
    const std::vector<std::string> folders = subFolders(files, "movies");
    for (int crew = 1; crew < kNamedCrews; ++crew) {
        const assets::CrewFile::Member* leader = leaderOf(crews, crew);
        const std::string first = leader ? firstWord(leader->name) : std::string();
        const std::string portrait = "ui_leader_" + core::toLower(first);
        const auto c = static_cast<std::size_t>(crew);

        if (!settings.leaderPortraits[c].empty())
            names.leaderPortraits[c] = settings.leaderPortraits[c];
        else if (!first.empty() && holdsUiTexture(files, portrait))
            names.leaderPortraits[c] = portrait;
        else
            reportMissing(kNamesFile, crewKey("leader-portraits", crew), first.empty() ? "ui_leader_ (no leader)" : portrait);

        names.leaderFolders[c] = !settings.leaderFolders[c].empty() ? settings.leaderFolders[c]
                                 : leader                           ? findLeaderFolder(folders, *leader)
                                                                    : std::string();
        if (names.leaderFolders[c].empty())
            reportMissing(kNamesFile, crewKey("leader-folders", crew),
                          "movies/" + (first.empty() ? std::string("(no leader)") : first));
    }

    names.leaderCaption = settings.leaderCaption;
    for (int crew = 1; crew < kNamedCrews && names.leaderCaption.empty(); ++crew)
        if (const assets::CrewFile::Member* leader = leaderOf(crews, crew))
            if (wordsOf(leader->name).size() == 2 && leader->name.size() == kCaptionLength)
                names.leaderCaption = core::toUpper(leader->name);
    if (names.leaderCaption.empty())
        reportMissing(kNamesFile, "leader-caption", "a rival leader's full name of two words and seven characters");
}

// The English text lines when another language is current; empty otherwise.
std::vector<std::string> englishLines(const core::GameFiles& files) {
    if (const auto bytes = files.read(assets::englishLanguage().text); bytes && assets::language().id != "english")
        return assets::parseGameText(*bytes);
    return {};
}

void findPosters(GameNames& names, const NameSettings& settings, const core::GameFiles& files,
                 const std::vector<std::string>& lines, const std::vector<std::string>& english) {
    // The posters carry one name whatever the language: a translated crew name is tried first,
    // then the English one.
    for (int crew = 1; crew < kNamedCrews; ++crew) {
        const auto c = static_cast<std::size_t>(crew);
        if (!settings.crewPosters[c].empty()) {
            names.crewPosters[c] = settings.crewPosters[c];
            continue;
        }
        const auto line = static_cast<std::size_t>(kCrewNameLine + crew);
        std::vector<std::string> words = posterWords(line < lines.size() ? lines[line] : std::string());
        for (const std::string& word : posterWords(line < english.size() ? english[line] : std::string()))
            words.push_back(word);
        for (const std::string& word : words)
            if (holdsUiTexture(files, "ui_flyer_" + word)) {
                names.crewPosters[c] = "ui_flyer_" + word;
                break;
            }
        if (names.crewPosters[c].empty())
            reportMissing(kNamesFile, crewKey("crew-posters", crew),
                          words.empty() ? "ui_flyer_ (no crew name)" : "ui_flyer_" + words.front());
    }
}

// The crews' names as the crew file's attendance lines write them. The game's text names crew c
// on line kCrewNameLine + c; the crew file may write it in English whatever the language, so of
// the translated and the English line the one the file writes is taken. A name the configuration
// gives wins. Every attendance name that then names no crew is logged: it would leave its crews
// attending nothing.
void findCrewNames(GameNames& names, const NameSettings& settings, const core::GameFiles& files,
                   const std::vector<std::string>& lines, const std::vector<std::string>& english) {
    std::string crewsText;
    if (const auto bytes = files.read("cmscrews.txt"))
        crewsText = std::string(assets::textOf(*bytes));
    const std::vector<std::string> attending = assets::attendanceNames(crewsText);
    const auto written = [&attending](const std::string& name) {
        return !name.empty() && std::any_of(attending.begin(), attending.end(), [&](const std::string& attended) {
                   return core::equalsIgnoringCase(attended, name);
               });
    };
    for (int crew = 0; crew < kNamedCrews; ++crew) {
        const auto c = static_cast<std::size_t>(crew);
        const auto line = static_cast<std::size_t>(kCrewNameLine + crew);
        const std::string own = line < lines.size() ? lines[line] : std::string();
        const std::string inEnglish = line < english.size() ? english[line] : std::string();
        if (!settings.crewNames[c].empty())
            names.crewNames[c] = settings.crewNames[c];
        else if (!written(own) && written(inEnglish))
            names.crewNames[c] = inEnglish;
        else
            names.crewNames[c] = own;
    }
    for (const std::string& attended : attending)
        if (assets::crewNumber(attended, names.crewNames) < 0)
            core::log(3, std::string(kNamesFile) + ": attendance-names: the \"willattendat\" name \"" + attended +
                             "\" of cmscrews.txt names no crew; the crews attending it attend nothing");
}

// The district words of the route lines by track. Gives every track with its routes, and in
// `wordOfTrack` each track's district word: "config/districts.toml"'s, else its route lines'.
game::TrackRoutes findDistricts(GameNames& names, const std::string& gameFolder, const assets::CareerCrews& crews,
                                std::map<std::string, std::string>& wordOfTrack) {
    // A track that cannot be read fails only its own races: it is named here, once, and its
    // routes give no district.
    std::vector<std::string> unreadable;
    const auto tracks = game::routesByTrack(gameFolder, &unreadable);
    for (const std::string& fault : unreadable)
        core::log(3, fault);
    std::map<std::string, std::string> trackOfRoute;
    for (const auto& [track, routes] : tracks)
        for (const std::string& route : routes)
            trackOfRoute.emplace(core::toLower(route), track);
    for (const assets::CrewFile& crew : crews)
        for (const auto* list : {&crew.circuits, &crew.pointToPoints, &crew.cruises, &crew.sprints, &crew.illegals})
            for (const assets::CareerRoute& route : *list)
                if (const auto found = trackOfRoute.find(core::toLower(route.route));
                    found != trackOfRoute.end() && !route.label.empty())
                    names.trackDistricts.emplace(core::toLower(found->second), route.label);

    wordOfTrack = names.trackDistricts;
    for (const auto& [track, word] : assets::readByTrack("districts.toml"))
        wordOfTrack[track] = word;
    for (const auto& [track, routes] : tracks) {
        const std::string key = core::toLower(track);
        if (!wordOfTrack.contains(key))
            reportMissing(kDistrictsFile, key, "the district word of the route lines of " + track);
    }
    return tracks;
}

void findNarration(GameNames& names, const NameSettings& settings, const core::GameFiles& files,
                   const assets::CareerCrews& crews) {
    std::vector<std::pair<std::string, std::string>> clips = narrationClips(files);
    std::vector<bool> used(clips.size(), false);
    for (int district = 1; district < kNamedCrews; ++district) {
        const auto& circuits = crews[static_cast<std::size_t>(district)].circuits;
        const std::string word = circuits.empty() ? std::string() : circuits.front().label;
        for (std::size_t i = 0; i < clips.size() && !word.empty(); ++i)
            if (!used[i] && codeNames(clips[i].first, word)) {
                used[i] = true;
                names.narration[static_cast<std::size_t>(district)] = clips[i].second;
                break;
            }
    }
    // The whole city's clip is the one left over that names no district, when only one is.
    if (std::count(used.begin(), used.end(), false) == 1)
        names.narration[0] = clips[static_cast<std::size_t>(std::find(used.begin(), used.end(), false) - used.begin())].second;

    for (int district = 0; district < kNamedCrews; ++district) {
        const auto d = static_cast<std::size_t>(district);
        if (!settings.narration[d].empty()) {
            names.narration[d] = settings.narration[d];
        } else if (names.narration[d].empty()) {
            const auto& circuits = crews[d].circuits;
            const std::string what = district == 0 ? std::string("the whole city")
                                     : circuits.empty()
                                         ? "crew " + std::to_string(district) + "'s district"
                                         : "district " + circuits.front().label;
            reportMissing(kNamesFile, "narration (" + std::to_string(district) + ")", "narr + the code of " + what);
        }
    }
}

void findGarage(GameNames& names, const NameSettings& settings, const core::GameFiles& files,
                const assets::CareerCrews& crews, const assets::CrewMates& mates) {
    if (!settings.garageScene.empty()) {
        names.garageScene = settings.garageScene;
        return;
    }
    // The rival leaders first, then the crew mates, then everyone else of the crews.
    std::vector<std::string> scenes;
    const auto add = [&scenes](const std::string& person) {
        if (const std::string first = core::toLower(firstWord(person)); !first.empty())
            scenes.push_back(first + "_garage1");
    };
    for (int crew = 1; crew < kNamedCrews; ++crew)
        if (const assets::CrewFile::Member* leader = leaderOf(crews, crew))
            add(leader->name);
    for (const assets::CrewMateFile& mate : mates)
        add(mate.name);
    for (const assets::CrewFile& crew : crews)
        for (const assets::CrewFile::Member& member : crew.members)
            add(member.name);
    for (const std::string& scene : scenes)
        if (holdsModel(files, scene)) {
            names.garageScene = scene;
            return;
        }
    reportMissing(kNamesFile, "garage-scene",
                  scenes.empty() ? std::string("<first name>_garage1 (no characters)") : scenes.front() + " and the other characters'");
}

std::string layoutFile(const std::string& layout) { return "windows\\" + core::toLower(layout) + ".ui"; }

void checkFlow(GameNames& names, const NameSettings& settings, const core::GameFiles& files, const frontend::Flow& flow) {
    std::string betLayout;
    for (const auto& [key, entry] : flow.windows) {
        const std::string layout = entry.get("ui", entry.name);
        const bool found = files.contains(layoutFile(layout));
        if (!found)
            reportMissing(kFlowFile, "window." + entry.name + (entry.settings.contains("ui") ? ".ui" : ""),
                          layoutFile(layout));
        if (found && betLayout.empty() && core::equalsIgnoringCase(entry.get("kind", ""), kBetKind))
            betLayout = layout;
    }

    names.betRivalName = settings.betRivalName;
    if (!names.betRivalName.empty() || betLayout.empty())
        return;
    std::string found;
    try {
        if (const auto bytes = files.read(layoutFile(betLayout)))
            found = findRivalNameElement(
                assets::parseUiWindow(std::string(bytes->begin(), bytes->end()), layoutFile(betLayout)));
    } catch (const std::exception& error) {
        core::log(3, error.what());
    }
    if (found.empty())
        reportMissing(kNamesFile, "bet-rival-name", "the text element beside BOSSCAR in " + layoutFile(betLayout));
}

}  // namespace

GameNames findGameNames(const std::string& gameFolder, const std::vector<std::string>& lines,
                        const frontend::Flow& flow) {
    GameNames names;
    const NameSettings settings = readNameSettings();
    const core::GameFiles files = mountedStore(gameFolder);
    const auto crews = readScript(files, "cmscrews.txt", [](std::string_view text) { return assets::parseCareerCrews(text); });
    const auto mates = readScript(files, "cmscrewmates.txt", assets::parseCrewMates);

    const std::vector<std::string> english = englishLines(files);

    checkFlow(names, settings, files, flow);
    findCrewNames(names, settings, files, lines, english);
    findLeaders(names, settings, files, crews);
    findPosters(names, settings, files, lines, english);
    std::map<std::string, std::string> wordOfTrack;
    const game::TrackRoutes tracks = findDistricts(names, gameFolder, crews, wordOfTrack);
    findNumbering(names, files, lines, english, crews, tracks, wordOfTrack);
    findNarration(names, settings, files, crews);
    findGarage(names, settings, files, crews, mates);
    return names;
}

std::vector<std::string> districtTracks(const std::vector<std::string>& found) {
    std::vector<std::string> offered;
    if (const auto bytes = core::GameFiles::readConfig("custom-race.toml")) {
        try {
            const toml::table table = core::parseConfig(std::string(assets::textOf(*bytes)), "custom-race.toml");
            if (const toml::node* node = table.get("districts"))
                offered = core::configList(*node);
        } catch (const std::exception& error) {
            // The start-up and the custom race both read the file: its fault is told once.
            core::logConfigFault("config/" + std::string(error.what()) +
                                 "; the districts found in the game's files are used");
        }
    }
    return offered.empty() ? found : offered;
}

std::string findRivalNameElement(const assets::UiWindow& layout) {
    const assets::UiElement* bossCar = layout.find("BOSSCAR");
    if (!bossCar)
        return {};
    float targetX = bossCar->x;
    float targetY = bossCar->y;
    const assets::UiElement* yourName = layout.find("YOURNAME");
    const assets::UiElement* yourCar = layout.find("YOURCAR");
    if (yourName && yourCar) {
        targetX += yourName->x - yourCar->x;
        targetY += yourName->y - yourCar->y;
    }
    // The wager page's other texts, and what it hides as arrows and bet boxes.
    static const char* const kKnown[] = {"BOSSCAR", "YOURNAME", "YOURCAR", "CHARNAME", "CHARCREW", "CASH", "DATE",
                                         "PREF", "PREFVAL", "OUTCOME", "POTVAL", "SKILLMETER", "AGGMETER",
                                         "CARBOX", "MENU", "MOVIE", "SKIPFADE"};
    const auto candidate = [&](const assets::UiElement& element, bool named) {
        if (!core::equalsIgnoringCase(element.kind, "Text"))
            return false;
        const std::string upper = core::toUpper(element.id);
        for (const char* known : kKnown)
            if (upper == known)
                return false;
        if (upper.find("ARROW") != std::string::npos || upper.find("BET") != std::string::npos)
            return false;
        return !named || upper.find("NAME") != std::string::npos;
    };
    // An element named as a name wins over any other text near the place.
    for (const bool named : {true, false}) {
        const assets::UiElement* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (const assets::UiElement& element : layout.elements) {
            if (!candidate(element, named))
                continue;
            const float distance = std::hypot(element.x - targetX, element.y - targetY);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &element;
            }
        }
        if (best)
            return best->id;
    }
    return {};
}

}  // namespace play
