#include "tests/support/playable_game_names.h"

#include <algorithm>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/text.h"
#include "gamedata/car_defs.h"
#include "gamedata/career_crews.h"
#include "tests/support/audio_bank.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/media_files.h"
#include "tests/support/playable_views.h"
#include "tests/support/race_game.h"
#include "tests/support/ui_game.h"

namespace testing_support {

namespace {

// UI text line of crew 0's name; crew c's is this line plus c.
constexpr int kCrewNameLine = 108;
constexpr int kRivalCrews = 8;
// Each narration clip's length in the speech bank's data, in seconds.
constexpr float kClipSeconds = 0.5f;
// The career's fly-by over the city lasts as long as its narration, the bank's last line.
constexpr char kFlybyNarration[] = "intro";
constexpr float kFlybySeconds = 4.0f;

assets::CareerCrews crewsOf(const RaceGame& game) {
    const auto found = game.scripts.find("cmscrews.txt");
    return found == game.scripts.end() ? assets::CareerCrews{} : assets::parseCareerCrews(assets::textOf(found->second));
}

const assets::CrewFile::Member* leaderOf(const assets::CareerCrews& crews, int crew) {
    const auto& members = crews[static_cast<std::size_t>(crew)].members;
    return members.empty() ? nullptr : &members.front();
}

// A picture of one opaque colour, stored blue, green, red, alpha.
assets::DdtTexture solidPicture(const std::array<int, 3>& colour) {
    assets::DdtTexture picture = makeDdtTexture(assets::DdtFormat::argb32, 16, 16, 1);
    std::vector<unsigned char>& bytes = picture.levels.front().bytes;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        bytes[i] = static_cast<unsigned char>(colour[2]);
        bytes[i + 1] = static_cast<unsigned char>(colour[1]);
        bytes[i + 2] = static_cast<unsigned char>(colour[0]);
        bytes[i + 3] = 255;
    }
    return picture;
}

// A picture of one colour that carries `marks` dark bars along its foot, one for each crew
// number: the crews' pictures share the colour a screenshot looks for, and still tell the crews
// apart.
assets::DdtTexture markedPicture(const std::array<int, 3>& colour, int marks) {
    constexpr int kSide = 16;
    constexpr int kFootRows = 4;
    assets::DdtTexture picture = solidPicture(colour);
    std::vector<unsigned char>& bytes = picture.levels.front().bytes;
    for (int mark = 0; mark < std::min(marks, kSide / 2); ++mark)
        for (int y = kSide - kFootRows; y < kSide; ++y) {
            const auto at = static_cast<std::size_t>((y * kSide + 2 * mark + 1) * 4);
            bytes[at] = bytes[at + 1] = bytes[at + 2] = 0;
        }
    return picture;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    for (std::string_view word : core::splitWords(text))
        words.emplace_back(word);
    return words;
}

std::string firstName(const assets::CrewFile::Member& leader) {
    const std::vector<std::string> words = wordsOf(leader.name);
    return words.empty() ? std::string() : words.front();
}

std::string lettersOf(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A crew's poster carries the longest word of the crew's name, in small letters.
std::string posterWord(const std::string& crewName) {
    std::string longest;
    for (const std::string& word : wordsOf(crewName))
        if (lettersOf(word) != "the" && lettersOf(word).size() > longest.size())
            longest = lettersOf(word);
    return longest;
}

// The game files its leaders' talk clips under their first names, capitalised; the first crew's
// leader under two capitals: the short name's, else the initials of the full name.
std::string clipFolder(const assets::CrewFile::Member& leader, int crew) {
    const std::vector<std::string> words = wordsOf(leader.name);
    if (crew == 1) {
        if (leader.shortName.size() == 2)
            return core::toUpper(leader.shortName);
        if (words.size() >= 2)
            return core::toUpper(std::string{words[0].front(), words[1].front()});
    }
    std::string name = core::toLower(firstName(leader));
    if (!name.empty())
        name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    return name;
}

// The narration clips: "narr" and the first three letters of each rival crew's district word, in
// capitals, and the whole city's.
std::vector<std::string> narrationClips(const assets::CareerCrews& crews) {
    std::vector<std::string> clips = {"narrCTY"};
    for (int crew = 1; crew <= kRivalCrews; ++crew) {
        const auto& circuits = crews[static_cast<std::size_t>(crew)].circuits;
        if (!circuits.empty() && !lettersOf(circuits.front().label).empty())
            clips.push_back("narr" + core::toUpper(lettersOf(circuits.front().label).substr(0, 3)));
    }
    return clips;
}

// The logo names of the flyers file's "logo" lines.
std::vector<std::string> flyerLogos(std::string_view text) {
    std::vector<std::string> logos;
    core::forEachLine(text, [&logos](std::string_view line, int) {
        const std::vector<std::string> words = wordsOf(std::string(line.substr(0, line.find(';'))));
        if (words.size() >= 2 && core::toLower(words[0]) == "logo")
            logos.push_back(words[1]);
    });
    return logos;
}

}  // namespace

void addPlayableNames(RaceGame& game, UiGame& ui, const std::vector<std::string>& lines) {
    const assets::CareerCrews crews = crewsOf(game);
    std::string garage;
    for (int crew = 1; crew <= kRivalCrews; ++crew) {
        if (const assets::CrewFile::Member* leader = leaderOf(crews, crew); leader && !firstName(*leader).empty()) {
            ui.texture("ui_leader_" + core::toLower(firstName(*leader)), markedPicture(kLeaderPortraitColour, crew));
            if (garage.empty())
                garage = core::toLower(firstName(*leader)) + "_garage1";
        }
        const auto line = static_cast<std::size_t>(kCrewNameLine + crew);
        if (const std::string word = posterWord(line < lines.size() ? lines[line] : std::string()); !word.empty())
            ui.texture("ui_flyer_" + word, solidPicture(kCrewPosterColour));
    }
    // The crews' logos, as the flyers file names them, the player's crew's first.
    if (const auto flyers = game.scripts.find("cmsflyers.txt"); flyers != game.scripts.end()) {
        int crew = 0;
        for (const std::string& logo : flyerLogos(assets::textOf(flyers->second)))
            ui.texture(logo, markedPicture(kCrewLogoColour, crew++));
    }
    // A character's own garage, where the car menu shows a garage car.
    if (!garage.empty())
        for (auto& [name, bytes] : playableRoom(garage))
            game.meshes[name] = std::move(bytes);
}

void writePlayableNameFiles(const RaceGame& game, const std::string& folder) {
    const assets::CareerCrews crews = crewsOf(game);
    for (int crew = 1; crew <= kRivalCrews; ++crew)
        if (const assets::CrewFile::Member* leader = leaderOf(crews, crew); leader && !clipFolder(*leader, crew).empty())
            std::filesystem::create_directories(std::filesystem::path(folder) / "movies" / clipFolder(*leader, crew));

    // The city map's clips one after the other in their tone, then the fly-by's narration in its
    // own, begun a clip's length into its tone so that no trace of the other tone, which the
    // encoder smears across the change, is in either.
    const std::vector<std::string> clips = narrationClips(crews);
    std::vector<StreamedSong> songs;
    for (std::size_t i = 0; i < clips.size(); ++i)
        songs.push_back({clips[i], kClipSeconds * static_cast<float>(i), kClipSeconds});
    const float city = kClipSeconds * static_cast<float>(clips.size());
    songs.push_back({kFlybyNarration, city + kClipSeconds, kFlybySeconds});
    const std::filesystem::path speech = std::filesystem::path(folder) / "audio/speech/uie";
    std::filesystem::create_directories(speech);
    const std::vector<unsigned char> bank = writeStreamedBank(songs);
    std::ofstream(speech / "uie.dat", std::ios::binary).write(reinterpret_cast<const char*>(bank.data()),
                                                              static_cast<std::streamsize>(bank.size()));
    const auto tone = [](double frequency, float seconds) {
        return "-f lavfi -i sine=frequency=" + std::to_string(static_cast<int>(frequency)) +
               ":duration=" + std::to_string(seconds) + ":sample_rate=44100 ";
    };
    makeMedia(speech, "uie.dsb",
              tone(kNarrationTone, city) + tone(kFlybyNarrationTone, kClipSeconds + kFlybySeconds) +
                  "-filter_complex concat=n=2:v=0:a=1 -ac 2 -c:a libvorbis -f ogg");
}

}  // namespace testing_support
