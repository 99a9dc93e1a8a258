/*
 * Builds audio banks in memory and checks how parseAudioBank reads them, then checks the two text
 * parsers that map sound names to samples and to titles. A bank starts with a four-byte count
 * followed by entries of 164 bytes, and sample data comes after this table. The streamed argument
 * decides how an entry is read: as PCM data to copy out, or as a start and a length in seconds.
 * Most offsets in the tests follow from these sizes.
 */
#include "gamedata/audio_bank.h"

#include "core/byte_reader.h"
#include "tests/support/audio_bank.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::AudioBankEntry;

// Reads the bank under one fixed path, which the expected messages repeat. If the parse succeeds,
// parseErrorText gives "no error", so a test can also use this to show that a bank is accepted.
std::string messageOf(const std::vector<unsigned char>& bytes, bool streamed) {
    return testing_support::parseErrorText([&] { assets::parseAudioBank(bytes, streamed, "audio/ui/ui/ui.dat"); });
}

TEST(AudioBank, ReadsSampleSoundsAndFindsThemIgnoringCase) {
    const auto bytes = testing_support::writeSampleBank({
        {"Click", 22050, 1, {1, -2, 32767}},
        {"engine_start_ab", 44100, 2, {-32768, 5, 6, 7}},
    });
    const auto bank = assets::parseAudioBank(bytes, false, "ui.dat");
    ASSERT_EQ(bank.samples.size(), 2u);
    EXPECT_TRUE(bank.streams.empty());
    EXPECT_EQ(bank.samples[0].name, "Click");
    EXPECT_EQ(bank.samples[0].rate, 22050u);
    EXPECT_EQ(bank.samples[0].channels, 1);
    EXPECT_EQ(bank.samples[0].samples, (std::vector<std::int16_t>{1, -2, 32767}));
    EXPECT_EQ(bank.samples[1].channels, 2);
    EXPECT_EQ(bank.samples[1].rate, 44100u);
    EXPECT_EQ(bank.samples[1].samples, (std::vector<std::int16_t>{-32768, 5, 6, 7}));

    // Names keep their case in the bank, and the lookup ignores it. The result points into
    // bank.samples, so it is good for as long as that vector is left alone.
    EXPECT_EQ(bank.find("CLICK"), &bank.samples[0]);
    EXPECT_EQ(bank.find("Engine_Start_AB"), &bank.samples[1]);
    EXPECT_EQ(bank.find("missing"), nullptr);
}

TEST(AudioBank, OddSizeCopiesWholeSamplesOnly) {
    AudioBankEntry entry;
    entry.name = "odd";
    entry.format = testing_support::pcmFormat(1, 8000, 16);
    // Five bytes hold two 16-bit samples and one byte over. The odd byte, 9, must be dropped and
    // not read as half of a third sample.
    entry.size = 5;
    // The count and one entry take 4 + 164 = 168 bytes, so the data starts right there.
    entry.dataOffset = 4 + 164;
    const auto bank = assets::parseAudioBank(testing_support::writeAudioBank({entry}, {1, 0, 2, 0, 9}), false, "b");
    EXPECT_EQ(bank.samples.at(0).samples, (std::vector<std::int16_t>{1, 2}));
}

TEST(AudioBank, StreamedEntriesReadFloatsOrWholeSeconds) {
    AudioBankEntry wma;
    wma.name = "song_one_with_16";  // a name that fills all 16 bytes
    // This tag is what makes the parser take start and size as whole seconds. Without it the same
    // fields hold the bits of floats.
    wma.format = {'w', 'm', 'a', 'x'};
    wma.start = 12;
    wma.size = 30;
    AudioBankEntry floats;
    floats.name = "line";
    floats.start = testing_support::floatBits(1.5f);
    floats.size = testing_support::floatBits(2.25f);
    // Copies the entry without the tag and puts whole numbers into it, to show that the choice
    // rests on the tag and not on how the values look.
    AudioBankEntry rawIntegers = floats;
    rawIntegers.start = 12;
    rawIntegers.size = 30;
    const auto bank = assets::parseAudioBank(testing_support::writeAudioBank({wma, floats, rawIntegers}), true, "b");
    EXPECT_TRUE(bank.samples.empty());
    ASSERT_EQ(bank.streams.size(), 3u);
    EXPECT_EQ(bank.streams[0].name, "song_one_with_16");
    EXPECT_EQ(bank.streams[0].start, 12.0f);
    EXPECT_EQ(bank.streams[0].length, 30.0f);
    EXPECT_EQ(bank.streams[1].name, "line");
    EXPECT_EQ(bank.streams[1].start, 1.5f);
    EXPECT_EQ(bank.streams[1].length, 2.25f);
    // Without "wmax" the same integers are taken as float bits: tiny denormals.
    EXPECT_LT(bank.streams[2].start, 1e-40f);
    // The integer 12 taken as float bits is 12 times the smallest float, about 1.7e-44, so it must
    // be above zero yet far below any real time.
    EXPECT_GT(bank.streams[2].start, 0.0f);
}

TEST(AudioBank, BadBanksFailWithTheirMessages) {
    const std::string prefix = "audio/ui/ui/ui.dat at offset ";
    // Makes a buffer of zeros that starts with the count, lowest byte first. With 400 bytes a
    // count of 3 is too much, since the table alone would need 4 + 3 * 164 = 496.
    auto countOnly = [](std::uint32_t count, std::size_t size) {
        std::vector<unsigned char> bytes(size);
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(count >> (8 * i));
        return bytes;
    };

    AudioBankEntry eightBit;
    eightBit.name = "hit";
    eightBit.format = testing_support::pcmFormat(1, 22050, 8);
    eightBit.dataOffset = 168;
    AudioBankEntry threeChannels = eightBit;
    threeChannels.format = testing_support::pcmFormat(3, 22050, 16);
    AudioBankEntry adpcm = eightBit;
    // The fourth argument replaces the PCM format tag, while channels and bits stay acceptable, so
    // the refusal can come from the tag alone.
    adpcm.format = testing_support::pcmFormat(1, 22050, 16, 2);
    AudioBankEntry intoTable = eightBit;
    intoTable.format = testing_support::pcmFormat(1, 22050, 16);
    // The table ends at 168, so offset 100 would play table bytes as sound.
    intoTable.dataOffset = 100;
    intoTable.size = 2;
    AudioBankEntry pastEnd = intoTable;
    pastEnd.dataOffset = 168;
    // Four data bytes from 168 end at 172, and a size of 6 would reach 174.
    pastEnd.size = 6;
    AudioBankEntry wrapping = pastEnd;  // offset + size passes 2^32
    wrapping.dataOffset = 0xFFFFFFF0u;
    // In 32 bits the sum would wrap to 0x10, which looks like an end well inside the file. The
    // range check has to hold without that wrap.
    wrapping.size = 0x20;
    const std::vector<unsigned char> fourBytes{1, 2, 3, 4};

    const struct {
        std::vector<unsigned char> bytes;
        std::string expected;
    } cases[] = {
        {countOnly(0, 400), prefix + "4: not an audio bank"},
        {countOnly(3, 400), prefix + "4: not an audio bank"},
        {countOnly(0xFFFFFFFFu, 400), prefix + "4: not an audio bank"},
        {{1, 0}, prefix + "0: needs 4 more bytes but only 2 remain"},
        {testing_support::writeAudioBank({eightBit}), prefix + "168: sample hit is not 16-bit PCM in one or two channels"},
        {testing_support::writeAudioBank({threeChannels}), prefix + "168: sample hit is not 16-bit PCM in one or two channels"},
        {testing_support::writeAudioBank({adpcm}), prefix + "168: sample hit is not 16-bit PCM in one or two channels"},
        {testing_support::writeAudioBank({intoTable}, fourBytes), prefix + "168: sample hit out of range"},
        {testing_support::writeAudioBank({pastEnd}, fourBytes), prefix + "168: sample hit out of range"},
        {testing_support::writeAudioBank({wrapping}, fourBytes), prefix + "168: sample hit out of range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf(c.bytes, false), c.expected);

    // The second entry's fault is reported at the end of its own name field.
    const auto good = testing_support::writeSampleBank({{"a", 22050, 1, {1}}, {"b", 22050, 1, {2}}});
    auto bad = good;
    // The second entry starts at 4 + 164, its format lies 8 bytes in, and the bits per sample lie
    // 14 bytes into the format. The name ends the entry, so the error is placed at 4 + 2 * 164 =
    // 332.
    bad[4 + 164 + 8 + 14] = 8;  // bits per sample of the second entry
    EXPECT_EQ(messageOf(bad, false), prefix + "332: sample b is not 16-bit PCM in one or two channels");
    // The same bytes pass as a streamed bank, because the PCM checks belong to sample banks.
    EXPECT_EQ(messageOf(bad, true), "no error");
}

// Names and samples are put in lower case, and unknown keys such as Volume are skipped. A block
// with no name is dropped, a block with no sample is kept with an empty one, and a later block
// replaces an earlier one of the same name. The last line has no line end and still closes its
// block.
TEST(AudioBankText, SoundsMapNamesToSamples) {
    const std::string text =
        "; the front end's sounds\r\n"
        "[BeginSS]\n"
        "Name   Engine_Start ; comment\n"
        "Sample\tSTART_01\n"
        "[EndSS]\n"
        "[beginss]\n"
        "sample orphan\n"
        "[endss]\n"
        "[beginss]\n"
        "name no_sample\n"
        "[endss]\n"
        "[beginss]\n"
        "name engine_start\n"
        "sample start_02\n"
        "Volume 0.5\n"
        "[endss]";
    const auto sounds = assets::parseBankSounds(text);
    const std::map<std::string, std::string> expected{{"engine_start", "start_02"}, {"no_sample", ""}};
    EXPECT_EQ(sounds, expected);

    // In the longer text the first block is replaced by a later one, so its own result never
    // shows. This one checks that mixed case and a comment after the name are handled there.
    const auto first = assets::parseBankSounds("[beginss]\nName   Engine_Start ; x\nsample s\n[endss]\n");
    EXPECT_EQ(first, (std::map<std::string, std::string>{{"engine_start", "s"}}));
}

// Unlike the sound parser, this one keeps a semicolon as part of the title. Quotes come off as a
// pair, so a lone quote stays. A block that lacks either the name or the title gives no entry.
TEST(AudioBankText, TitlesKeepTheirCaseAndLoseOuterQuotes) {
    const std::string text =
        "[beginss]\n name Track_01\n DisplayName \"Night Drive\"\n[endss]\n"
        "[beginss]\nname track_02\ndisplayname Night Drive; not a comment\n[endss]\n"
        "[beginss]\nname track_03\ndisplayname \"\n[endss]\n"
        "[beginss]\nname track_04\n[endss]\n"
        "[beginss]\ndisplayname Nameless\n[endss]\n";
    const std::map<std::string, std::string> expected{
        {"track_01", "Night Drive"},
        {"track_02", "Night Drive; not a comment"},
        {"track_03", "\""},
    };
    EXPECT_EQ(assets::parseBankTitles(text), expected);
}

}  // namespace
