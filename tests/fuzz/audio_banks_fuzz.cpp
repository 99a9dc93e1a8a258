// The game's sound banks: a sample bank's or a streamed bank's ".dat" directory and the two
// kinds of ".cfg" text beside them.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/audio_bank.h"
#include "tests/support/audio_bank.h"

namespace fuzzing {

// The two directory readers run under refusing(), while parseBankSounds() and parseBankTitles()
// are called bare, so an exception from either text reader leaves the target. A first byte of 0
// selects the sample bank and 3 the titles.
std::vector<Reader> makeReaders() {
    using namespace testing_support;
    AudioBankEntry line;
    line.name = "line";
    // start and size take a float's bit pattern here: 1.5 becomes 0x3FC00000 and 2.25 becomes
    // 0x40100000.
    line.start = floatBits(1.5f);
    line.size = floatBits(2.25f);
    // Copied from line so that the two entries differ only in name, start and size, the last two
    // now plain integers.
    AudioBankEntry raw = line;
    raw.name = "raw";
    raw.start = 12;
    raw.size = 30;
    const Bytes samples = writeSampleBank({{"hit", 22050, 1, {1, -2, 3, -4}}, {"wide", 44100, 2, {5, 6, 7, 8}}});
    return {
        {"sample bank",
         [](const Bytes& input) { refusing([&] { assets::parseAudioBank(input, false, "fuzz.dat"); }); },
         made({samples})},
        {"streamed bank",
         [](const Bytes& input) { refusing([&] { assets::parseAudioBank(input, true, "fuzz.dat"); }); },
         made({writeAudioBank({line, raw})})},
        {"bank sounds",
         [](const Bytes& input) { assets::parseBankSounds(textOf(input)); },
         made({bytesOf("[beginss]\nname no_sample\n[endss]\n[beginss]\nname engine_start\nsample start_02\nVolume 0.5\n"
                  "[endss]")})},
        {"bank titles",
         [](const Bytes& input) { assets::parseBankTitles(textOf(input)); },
         made({bytesOf("[beginss]\n name Track_01\n DisplayName \"Night Drive\"\n[endss]\n"
                  "[beginss]\nname track_03\ndisplayname \"\n[endss]\n")})},
    };
}

}  // namespace fuzzing
