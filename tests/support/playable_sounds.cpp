/*
 * Builds the audio part of a game folder. Short tone sequences are generated in memory and written
 * as sample banks, while the soundtrack is encoded by makeMedia and described by a streamed bank.
 * Each bank is a .dat with a .cfg beside it, and the names in the two have to agree for a sound to
 * be found.
 */
#include "tests/support/playable_sounds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/audio_bank.h"
#include "tests/support/media_files.h"

namespace testing_support {

namespace {

// Used both to generate the samples and as the rate stated in the banks; if the two differed, the
// notes would play at another pitch and length.
constexpr std::uint32_t kRate = 22050;

// A few notes one after the other, each `seconds` long.
std::vector<std::int16_t> tune(const std::vector<double>& notes, double seconds) {
    std::vector<std::int16_t> samples;
    for (const double note : notes) {
        // Each note is generated separately and appended without a gap, so two notes at 0.06 s
        // give 0.12 s, about 2646 samples.
        const std::vector<std::int16_t> one = toneSamples(note, seconds, kRate);
        samples.insert(samples.end(), one.begin(), one.end());
    }
    return samples;
}

}  // namespace

void writePlayableSounds(const TempDir& gameFolder) {
    // The sounds the menus play by name, each its own sample.
    const std::vector<std::pair<std::string, std::vector<std::int16_t>>> sounds = {
        {"CLICK", tune({1200}, 0.04)},          {"SELECT", tune({660, 880}, 0.06)}, {"NO", tune({300, 220}, 0.08)},
        {"SWOOSH", tune({400, 500, 600}, 0.03)}, {"WARNING", tune({900, 700}, 0.1)}, {"Dial", tune({425}, 0.3)}};
    std::vector<BankSound> samples;
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& [name, wave] : sounds) {
        // The bank stores the wave under the name with "_s" and the .cfg leads from the played
        // name to it, as from "CLICK" to "CLICK_s".
        samples.push_back({name + "_s", kRate, 1, wave});
        names.emplace_back(name, name + "_s");
    }
    gameFolder.write("audio/ui/ui/ui.dat", writeSampleBank(samples));
    gameFolder.write("audio/ui/ui/ui.cfg", writeBankSounds(names));
    gameFolder.write("audio/ui/music1/music1.dat",
                     writeSampleBank({{"menu_loop", kRate, 1, tune({262, 330, 392, 523, 392, 330}, 0.25)}}));
    gameFolder.write("audio/ui/music1/music1.cfg", writeBankSounds({{"music1", "menu_loop"}}));

    // The soundtrack: two songs of 20 s one after the other in one encoded file.
    const std::filesystem::path music = gameFolder.path() / "audio/music";
    std::filesystem::create_directories(music);
    makeMedia(music, "music.dsb",
              "-f lavfi -i sine=frequency=330:duration=20:sample_rate=44100 -f lavfi -i "
              "sine=frequency=495:duration=20:sample_rate=44100 -filter_complex concat=n=2:v=0:a=1 -ac 2 "
              "-c:a libvorbis -f ogg");
    // Start and length of each song in seconds. They must match the durations given to the encoder
    // above: the second song starts at 20 because the first tone lasts 20 s.
    gameFolder.write("audio/music/music.dat", writeStreamedBank({{"Harbour_Lights", 0, 20}, {"Quarry_Run", 20, 20}}));
    gameFolder.write("audio/music/music.cfg",
                     "[BeginSS]\nName Harbour_Lights\nDisplayName \"Harbour Lights\"\n[EndSS]\n"
                     "[BeginSS]\nName Quarry_Run\nDisplayName \"Quarry Run\"\n[EndSS]\n");
}

}  // namespace testing_support
