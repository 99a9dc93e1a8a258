// Movies and streamed sound: the Bink header the front end reads, and what the decoder opens,
// seeks and decodes of a movie or a sound file.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/movie_info.h"
#include "platform/video_decoder.h"
#include "tests/support/byte_writer.h"
#include "tests/support/media_files.h"
#include "tests/support/movie_header.h"
#include "tests/support/riff_wave.h"
#include "tests/support/temp_dir.h"

namespace fuzzing {
namespace {

// Has makeMedia() produce the file in the folder and returns its bytes, so a seed does not depend
// on the folder once it is made.
Bytes media(const testing_support::TempDir& folder, const std::string& name, const std::string& arguments) {
    return testing_support::readFileBytes(testing_support::makeMedia(folder.path(), name, arguments));
}

}  // namespace

std::vector<Reader> makeReaders() {
    using namespace testing_support;
    return {
        {"movie header",
         [](const Bytes& input) { assets::readMovieInfo(input); },
         [] {
             BinkHeader bink;
             bink.frames = 3;
             bink.width = 16;
             bink.height = 16;
             bink.rateNumerator = 10;
             return std::vector<Bytes>{writeBinkHeader(bink)};
         }},
        {"movie",
         [](const Bytes& input) {
             // The extension is the same whether the input began as WebM, MP4 or Ogg, so the name
             // gives no hint of the container. A null decoder counts as a refusal and ends the run
             // quietly.
             const auto decoder = video::open(scratchFile(input, ".media"));
             if (!decoder)
                 return;
             video::Frame frame;
             decoder->frameAt(0, frame);
             // The seeds hold three frames, at 0, 0.1 and 0.2 seconds: 0.25 lands forward in the
             // last one, and the 0.1 after it asks for an earlier frame, so the decoder has to go
             // back.
             decoder->frameAt(0.25, frame);
             decoder->frameAt(0.1, frame);
         },
         [] {
             const TempDir folder;
             const std::string picture = "-f lavfi -i testsrc=s=32x32:r=10:d=0.3 ";
             return std::vector<Bytes>{media(folder, "vp8.webm", picture + "-c:v libvpx -b:v 100k"),
                                       media(folder, "mpeg4.mp4", picture + "-c:v mpeg4"),
                                       media(folder, "theora.ogv", picture + "-c:v libtheora")};
         }},
        {"sound",
         [](const Bytes& input) {
             const auto path = scratchFile(input, ".media");
             video::decodeAudio(path, 0, 1e12, -1);
             // Starts 0.05 into the sound, which is inside the 0.2 second tones but past the end
             // of the 8 ms WAV seed.
             video::decodeAudio(path, 0.05, 0.1, 1);
         },
         [] {
             const TempDir folder;
             const std::string tone = "-f lavfi -i sine=f=440:r=8000:d=0.2 ";
             Bytes pcm;
             // 64 samples at 8000 a second last 8 ms. The highest is 63 * 500 = 31500, which still
             // fits a signed 16-bit sample.
             for (int i = 0; i < 64; ++i)
                 appendU16(pcm, static_cast<std::uint16_t>(i * 500));
             // An INFO list with one INAM entry: 4, 0, 0, 0 is its length, low byte first, and
             // covers the four letters of "name".
             const Bytes info = {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 4, 0, 0, 0, 'n', 'a', 'm', 'e'};
             return std::vector<Bytes>{
                 riffWave({{"fmt ", pcmFormatChunk(1, 8000), {}}, {"LIST", info, {}}, {"data", pcm, {}}}),
                 media(folder, "tone.ogg", tone + "-c:a libvorbis"), media(folder, "tone.mp3", tone + "-c:a libmp3lame"),
                 media(folder, "tone.flac", tone + "-c:a flac"), media(folder, "tone.m4a", tone + "-c:a aac")};
         }},
    };
}

}  // namespace fuzzing
