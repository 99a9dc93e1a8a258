/*
 * Makes small movies and sound files with known contents, decodes them through the video functions
 * and compares the pictures and samples with what was put in. Movies carry their frame number as
 * black and white bars, which frameNumber reads back, while sounds carry ramps, constants or a
 * tone, so a wrong position, channel or track shows up in the values. The Decoding fixture keeps
 * the files in one folder shared by its tests. Damaged, unwanted and missing files must be
 * refused, and a local Listener shows whether opening a playlist made a network connection.
 */
#include "platform/video_decoder.h"

#include "tests/support/allocation_watch.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/media_files.h"
#include "tests/support/riff_wave.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::makeMedia;

// Each frame shows its number as eight vertical bars of 8 pixels, bar b white when bit b is
// set: robust under any lossy codec.
const std::string kNumberedFrames =
    "-f lavfi -i \"color=c=black:s=64x48:r=10:d=6,format=gray,"
    "geq=lum='16+219*mod(floor(N/pow(2\\,floor(X/8)))\\,2)',format=yuv420p\" ";

// Turns the eight bars back into a number, bar 0 being the lowest bit. Frame 20 has bars 2 and 4
// white: 4 + 16. Numbers beyond 255 would wrap, which the 60 frames of the test movies do not
// reach.
int frameNumber(const video::Frame& frame) {
    int number = 0;
    for (int bar = 0; bar < 8; ++bar) {
        // Takes the middle of the bar on the middle row, away from edges that a lossy codec blurs.
        // For bar 2 of a 64x48 frame this is (24 * 64 + 2 * 8 + 4) * 4 = 6224, at four bytes a
        // pixel.
        const std::size_t at = (static_cast<std::size_t>(frame.height / 2) * frame.width + bar * 8 + 4) * 4;
        // The picture is grey, so one colour byte is enough to tell white from black.
        if (frame.pixels.at(at) > 128)
            number |= 1 << bar;
    }
    return number;
}

// One test sound file per case, made once for the whole suite.
class Decoding : public testing::Test {
protected:
    // The folder lives for the whole suite, so files from different tests lie side by side and
    // need names that do not clash.
    static void SetUpTestSuite() { folder_ = new testing_support::TempDir; }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string make(const std::string& name, const std::string& arguments) {
        return makeMedia(folder_->path(), name, arguments).string();
    }
    // Collects what is left in the reader. chunk counts samples per channel, so the buffer holds
    // chunk times channels values, and the count returned by read is scaled the same way.
    static std::vector<short> readAll(video::AudioReader& reader, std::uint64_t chunk) {
        std::vector<short> all;
        std::vector<short> buffer(chunk * reader.channels());
        for (;;) {
            const auto got = reader.read(buffer.data(), chunk);
            all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got * reader.channels()));
            // A short read marks the end. When the length is a multiple of chunk, one more read
            // gives 0 and ends the loop.
            if (got < chunk)
                return all;
        }
    }
    static testing_support::TempDir* folder_;
};

testing_support::TempDir* Decoding::folder_ = nullptr;

TEST_F(Decoding, MoviesGiveThePictureForEachTime) {
    const struct {
        const char* name;
        const char* codec;
    } movies[] = {
        {"vp8.webm", "-c:v libvpx -b:v 1M"},
        {"vp9.webm", "-c:v libvpx-vp9 -b:v 1M"},
        {"theora.ogv", "-c:v libtheora -q:v 8"},
        {"mpeg4.mp4", "-c:v mpeg4 -q:v 2"},
        {"h264.mp4", "-c:v libx264 -crf 10"},
    };
    for (const auto& movie : movies) {
        SCOPED_TRACE(movie.name);
        const auto decoder = video::open(make(movie.name, kNumberedFrames + movie.codec));
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->width(), 64);
        EXPECT_EQ(decoder->height(), 48);
        // Containers round or pad the length differently, hence the tolerance of two frames.
        EXPECT_NEAR(decoder->seconds(), 6.0, 0.2);

        video::Frame frame;
        ASSERT_TRUE(decoder->frameAt(0, frame));
        EXPECT_EQ(frame.width, 64);
        EXPECT_EQ(frame.height, 48);
        EXPECT_EQ(frame.pixels.size(), 64u * 48u * 4u);
        EXPECT_EQ(frameNumber(frame), 0);
        EXPECT_EQ(frame.pixels[3], 255);  // opaque

        // At 10 frames a second frame 20 covers 2.0 to 2.1 s, so a time inside that span must give
        // it, not the next one.
        ASSERT_TRUE(decoder->frameAt(2.05, frame));
        EXPECT_EQ(frameNumber(frame), 20);
        ASSERT_TRUE(decoder->frameAt(5, frame));
        EXPECT_EQ(frameNumber(frame), 50);

        // The same time again gives nothing new and leaves the frame alone.
        frame.pixels[0] = 7;
        EXPECT_FALSE(decoder->frameAt(5, frame));
        EXPECT_EQ(frame.pixels[0], 7);

        // An earlier time seeks back.
        ASSERT_TRUE(decoder->frameAt(1, frame));
        EXPECT_EQ(frameNumber(frame), 10);

        // Past the end the last picture stays.
        ASSERT_TRUE(decoder->frameAt(100, frame));
        // Six seconds at 10 frames a second are frames 0 to 59.
        EXPECT_EQ(frameNumber(frame), 59);
        // The last picture was already given for 100 s, so a still later time brings nothing new.
        EXPECT_FALSE(decoder->frameAt(200, frame));
    }
}

// The movie was made at 10 frames a second, but that rate must not show in the results. B-frames
// are turned off, so the frames are stored in the order they are shown.
TEST_F(Decoding, FramesWithoutTimesAdvanceByAFrameOf25PerSecond) {
    // A raw H.264 stream carries no timestamps at all.
    const auto decoder = video::open(make("untimed.h264", kNumberedFrames + "-c:v libx264 -crf 10 -bf 0"));
    ASSERT_TRUE(decoder);
    video::Frame frame;
    ASSERT_TRUE(decoder->frameAt(0, frame));
    EXPECT_EQ(frameNumber(frame), 0);
    // The times fall in the middle of a frame, so small rounding errors cannot change the answer:
    // 0.1 * 25 = 2.5 gives frame 2, 1.02 * 25 = 25.5 gives 25, and going back to 0.5 gives 12.5
    // and so frame 12.
    ASSERT_TRUE(decoder->frameAt(0.1, frame));
    EXPECT_EQ(frameNumber(frame), 2);
    ASSERT_TRUE(decoder->frameAt(1.02, frame));
    EXPECT_EQ(frameNumber(frame), 25);
    ASSERT_TRUE(decoder->frameAt(0.5, frame));
    EXPECT_EQ(frameNumber(frame), 12);
}

TEST_F(Decoding, MissingOrSoundOnlyFilesMakeNoDecoder) {
    EXPECT_FALSE(video::open((folder_->path() / "missing.webm").string()));
    const auto garbage = folder_->write("garbage.webm", std::string(1000, 'x'));
    EXPECT_FALSE(video::open(garbage.string()));
    EXPECT_FALSE(video::open(make("sound-only.ogg", "-f lavfi -i sine=d=1 -c:a libvorbis")));
    // The numbers are the start and the length in seconds, then the track. 1e12 seconds outlasts
    // the file, so it means up to the end, and -1 asks for no particular track.
    EXPECT_FALSE(video::openAudio((folder_->path() / "missing.ogg").string(), 0, 1e12, -1));
    EXPECT_FALSE(video::openAudio(garbage.string(), 0, 1e12, -1));
    EXPECT_FALSE(video::openAudio(make("picture-only.webm", kNumberedFrames + "-c:v libvpx"), 0, 1e12, -1));

    // Decoding a whole file reports failure through an empty result with rate and channels at
    // zero, as it has no reader to withhold.
    const auto nothing = video::decodeAudio((folder_->path() / "missing.ogg").string(), 0, 1e12, -1);
    EXPECT_EQ(nothing.rate, 0u);
    EXPECT_EQ(nothing.channels, 0);
    EXPECT_TRUE(nothing.samples.empty());
}

TEST_F(Decoding, ContainersTheGameDoesNotUseAreRefusedByName) {
    const testing_support::LogCapture log;
    const struct {
        const char* name;
        const char* arguments;
        const char* format;
    } files[] = {
        {"movie.avi", "-c:v mpeg4", "avi"},
        {"movie.nut", "-c:v mpeg4", "nut"},
    };
    // The same mpeg4 codec opens from an mp4 file in the movie test, so the refusal here comes
    // from the container and not from the codec.
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto path = make(file.name, kNumberedFrames + "-t 1 " + file.arguments);
        EXPECT_FALSE(video::open(path));
        EXPECT_TRUE(log.has("ffmpeg: opening failed for " + path + ": the format " + file.format +
                            " is not one the game uses"));
    }
    const auto sound = make("sound.au", "-f lavfi -i sine=d=1 -c:a pcm_s16be");
    EXPECT_FALSE(video::openAudio(sound, 0, 1e12, -1));
    EXPECT_TRUE(log.has("the format au is not one the game uses"));
}

TEST_F(Decoding, DamagedHeaderTakesNoMemoryBeyondItsSize) {
    // A LIST chunk of a few bytes whose INFO entry claims nearly 2 GiB: the file is refused
    // without the demuxer taking that memory.
    std::vector<unsigned char> info = {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M'};
    // The entry says that 0x7FFFFFE0 bytes follow, while four are there.
    testing_support::appendU32(info, 0x7FFFFFE0u);
    info.insert(info.end(), {'a', 'b', 'c', 'd'});
    // The last field of the LIST chunk is the size written in its header in place of the real one,
    // so that the inner claim fits inside the outer one.
    const auto bytes = testing_support::riffWave({{"fmt ", testing_support::pcmFormatChunk(1, 8000), {}},
                                                  {"LIST", info, 0x7FFFFFF0u}});
    const auto path = folder_->write("damaged.wav", bytes).string();
    // The three ways in are watched together, since each of them has to open the file before it
    // can refuse it.
    const std::size_t largest = testing_support::largestAllocationDuring([&] {
        EXPECT_FALSE(video::openAudio(path, 0, 1e12, -1));
        EXPECT_TRUE(video::decodeAudio(path, 0, 1e12, -1).samples.empty());
        EXPECT_FALSE(video::open(path));
    });
    // 8 MiB leaves room for ordinary working buffers and is still far below the nearly 2 GiB
    // claimed.
    EXPECT_LT(largest, std::size_t{8} << 20);
}

TEST_F(Decoding, ARangeYieldsExactlyItsSamples) {
    // Mono at 8000 Hz; sample n holds n modulo 16384, which survives the conversion exactly.
    const std::string ramp = "-f lavfi -i \"aevalsrc='mod(n\\,16384)/32768':s=8000:d=20\" ";
    const struct {
        const char* name;
        const char* codec;
    } files[] = {
        {"ramp.wav", "-c:a pcm_s16le"},
        {"ramp.flac", "-c:a flac"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto path = make(file.name, ramp + file.codec);
        // Ten seconds in at 8000 Hz is sample 80000, whose value is 80000 - 4 * 16384 = 14464;
        // five seconds are 40000 samples.
        const auto reader = video::openAudio(path, 10, 5, -1);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->rate(), 8000u);
        EXPECT_EQ(reader->channels(), 1);
        // 999 does not divide 40000: 40 full reads give 39960 samples and the last gives 40, so
        // the range has to end in the middle of a read.
        const auto samples = readAll(*reader, 999);
        ASSERT_EQ(samples.size(), 40000u);
        for (std::size_t k = 0; k < samples.size(); ++k)
            ASSERT_EQ(samples[k], static_cast<short>((80000 + k) % 16384)) << k;
        // Once the range is used up, further reads give 0 although the file itself goes on for
        // another five seconds.
        short more = 0;
        EXPECT_EQ(reader->read(&more, 1), 0u);

        // The whole file from the start, and the rest of it from a point.
        EXPECT_EQ(video::decodeAudio(path, 0, 1e12, -1).samples.size(), 160000u);
        // 19.5 s is sample 156000 of 160000, which leaves 4000. The huge length must be cut to the
        // file's end without overflowing on the way.
        const auto tail = video::decodeAudio(path, 19.5, 1e11, -1);
        ASSERT_EQ(tail.samples.size(), 4000u);
        EXPECT_EQ(tail.samples[0], 156000 % 16384);
    }
}

TEST_F(Decoding, CompressedSoundDecodesToItsRateAndLength) {
    const std::string tone = "-f lavfi -i \"sine=f=440:r=44100:d=3\" -ac 2 ";
    const struct {
        const char* name;
        const char* codec;
        // Sound keeps the rate of its stream. Opus decodes at 48000 Hz even though the tone was
        // made at 44100.
        unsigned rate;
    } files[] = {
        {"tone.ogg", "-c:a libvorbis", 44100},
        {"tone.opus", "-c:a libopus", 48000},
        {"tone.mp3", "-c:a libmp3lame", 44100},
        {"tone.flac", "-c:a flac", 44100},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto path = make(file.name, tone + file.codec);
        const auto whole = video::decodeAudio(path, 0, 1e12, -1);
        EXPECT_EQ(whole.rate, file.rate);
        EXPECT_EQ(whole.channels, 2);
        // Halved because samples holds both channels. Lossy codecs may add or drop a little at the
        // ends, so 0.05 s either way is allowed.
        EXPECT_NEAR(static_cast<double>(whole.samples.size()) / 2, 3.0 * file.rate, 0.05 * file.rate);
        // The length alone would also fit silence; having over a quarter of the values above 1000
        // shows that the tone itself came through.
        int loud = 0;
        for (short s : whole.samples)
            loud += std::abs(s) > 1000;
        EXPECT_GT(loud, static_cast<int>(whole.samples.size() / 4));

        const auto part = video::decodeAudio(path, 1, 0.5, -1);
        // A range is exact for the lossy codecs too, unlike the whole length above.
        EXPECT_EQ(part.samples.size(), static_cast<std::size_t>(file.rate));  // 0.5 s of two channels
    }
}

TEST_F(Decoding, ChannelsAndSampleValuesConvert) {
    // Six channels holding 1024 x (channel + 1): the first two come out.
    const auto six = make("six.wav",
                          "-f lavfi -i \"aevalsrc='1024/32768|2048/32768|3072/32768|4096/32768|5120/32768|6144/32768'"
                          ":s=8000:d=0.5\" -c:a pcm_s16le");
    const auto wide = video::decodeAudio(six, 0, 1e12, -1);
    EXPECT_EQ(wide.channels, 2);
    // Half a second at 8000 Hz is 4000 pairs, stored left then right, so 7998 and 7999 are the
    // last pair. Mixing the six channels down would change these values.
    ASSERT_EQ(wide.samples.size(), 8000u);
    EXPECT_EQ(wide.samples[0], 1024);
    EXPECT_EQ(wide.samples[1], 2048);
    EXPECT_EQ(wide.samples[7998], 1024);
    EXPECT_EQ(wide.samples[7999], 2048);

    // Floats beyond full scale are clamped to +-32767.
    const auto floats = make("floats.wav",
                             "-f lavfi -i \"aevalsrc='if(eq(n\\,0)\\,-2\\,if(eq(n\\,1)\\,-1\\,if(eq(n\\,2)\\,1\\,"
                             "if(eq(n\\,3)\\,2\\,0.5))))':s=8000:d=0.001\" -c:a pcm_f32le");
    const auto values = video::decodeAudio(floats, 0, 1e12, -1);
    EXPECT_EQ(values.channels, 1);
    ASSERT_GE(values.samples.size(), 5u);
    // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768. 0.5 * 32767 = 16383.5
    // is rounded to 16384.
    const std::vector<std::int16_t> expected{-32767, -32767, 32767, 32767, 16384};
    EXPECT_EQ(std::vector<std::int16_t>(values.samples.begin(), values.samples.begin() + 5), expected);
}

TEST_F(Decoding, TrackChoosesAmongSeveralAudioStreams) {
    // A QuickTime file's stream ids are its track numbers from 1: the picture is 1, the two
    // sound tracks 2 and 3.
    const auto path = make("tracks.mov", kNumberedFrames +
                                             "-f lavfi -i \"aevalsrc=1024/32768:s=8000:d=1\" "
                                             "-f lavfi -i \"aevalsrc=2048/32768:s=8000:d=1\" "
                                             "-map 0 -map 1 -map 2 -c:v mpeg4 -c:a pcm_s16le");
    const struct {
        int track;
        short value;
    } cases[] = {{3, 2048}, {2, 1024}};
    // The two tracks hold different constants, so one sample is enough to tell which was decoded.
    for (const auto& c : cases) {
        const auto sound = video::decodeAudio(path, 0, 1e12, c.track);
        ASSERT_FALSE(sound.samples.empty()) << c.track;
        EXPECT_EQ(sound.samples[100], c.value) << c.track;
    }
    // With several sound streams an unknown track is refused, not replaced by another; -1 leaves
    // the choice to the decoder.
    EXPECT_FALSE(video::openAudio(path, 0, 1e12, 7));
    EXPECT_TRUE(video::openAudio(path, 0, 1e12, -1));

    const auto matroska = make("tracks.mkv", kNumberedFrames +
                                                 "-f lavfi -i \"aevalsrc=1024/32768:s=8000:d=1\" "
                                                 "-f lavfi -i \"aevalsrc=2048/32768:s=8000:d=1\" "
                                                 "-map 0 -map 1 -map 2 -c:v libvpx -c:a flac");
    EXPECT_FALSE(video::openAudio(matroska, 0, 1e12, 7));
    const auto best = video::decodeAudio(matroska, 0, 1e12, -1);
    // Which of the two was chosen is left open: either gives one second of mono at 8000 Hz. A mix
    // of both streams one after the other would be longer.
    ASSERT_EQ(best.samples.size(), 8000u);

    // With one sound stream the track is not looked at.
    const auto single = make("single.mkv", "-f lavfi -i \"aevalsrc=1024/32768:s=8000:d=1\" -c:a flac");
    EXPECT_TRUE(video::openAudio(single, 0, 1e12, 7));
}

// Counts the connections made to a local port until stopped.
class Listener {
public:
    // The port is left at 0 in the address, so the system picks a free one and getsockname reads
    // it back. If a step fails port_ stays 0, which the test checks before relying on the
    // listener.
    Listener() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(socket_, 8) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        // Started last, when the socket is already listening, since the thread uses it at once.
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd wait{socket_, POLLIN, 0};
                // Waits 20 ms at most, so that the loop sees stop_ even when nobody connects.
                if (::poll(&wait, 1, 20) > 0) {
                    sockaddr_in peer{};
                    socklen_t peerSize = sizeof peer;
                    const int client = ::accept(socket_, reinterpret_cast<sockaddr*>(&peer), &peerSize);
                    if (client >= 0) {
                        {
                            // The lock is held just for the push and released before the
                            // notification, so the woken thread can take it straight away.
                            std::lock_guard<std::mutex> hold(lock_);
                            peers_.push_back(ntohs(peer.sin_port));
                        }
                        counted_.notify_all();
                        ::close(client);
                    }
                }
            }
        });
    }
    ~Listener() {
        // The thread has to be finished before the socket it polls is closed and the members it
        // uses go away.
        stop_ = true;
        thread_.join();
        ::close(socket_);
    }
    int port() const { return port_; }
    // Connects once itself and waits until that connection is counted: connections are taken in
    // the order they were made, so every earlier one has been counted too. Gives how many came
    // before it, or -1 when it could not connect.
    int connectionsBefore() {
        const int marker = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        // The marker's own local port is what the listener sees as the peer port, so it identifies
        // this connection among those taken.
        sockaddr_in own{};
        socklen_t ownSize = sizeof own;
        const bool connected = ::connect(marker, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                               ::getsockname(marker, reinterpret_cast<sockaddr*>(&own), &ownSize) == 0;
        int before = -1;
        if (connected) {
            const std::uint16_t ownPort = ntohs(own.sin_port);
            std::unique_lock<std::mutex> hold(lock_);
            // Searched anew at each call, because the thread may add to peers_ while the wait has
            // released the lock.
            const auto markerAt = [&] { return std::find(peers_.begin(), peers_.end(), ownPort); };
            // The marker's position is the number of earlier connections: third in the list gives
            // 2. If it is not seen within ten seconds the result stays -1.
            if (counted_.wait_for(hold, std::chrono::seconds(10), [&] { return markerAt() != peers_.end(); }))
                before = static_cast<int>(markerAt() - peers_.begin());
        }
        ::close(marker);
        return before;
    }

private:
    int socket_ = -1;
    int port_ = 0;
    // Set by the destructor while the thread reads it, hence atomic.
    std::atomic<bool> stop_{false};
    // Guards peers_, which the thread fills and connectionsBefore searches.
    std::mutex lock_;
    std::condition_variable counted_;
    std::vector<std::uint16_t> peers_;  // the client port of each connection taken, in order
    std::thread thread_;
};

TEST_F(Decoding, FilesCannotReachOtherProtocols) {
    Listener listener;
    // Without a working port the playlist would point nowhere and the test would prove nothing.
    ASSERT_NE(listener.port(), 0);
    // A playlist that lies on disk but names its one segment by an http address on the listener's
    // port.
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:" +
                                 std::to_string(listener.port()) + "/segment.ts\n#EXT-X-ENDLIST\n";
    const auto path = folder_->write("remote.m3u8", playlist).string();
    EXPECT_FALSE(video::open(path));
    EXPECT_FALSE(video::openAudio(path, 0, 1e12, -1));
    // Asked after both attempts, so that a connection from either would be counted. A listener
    // that failed gives -1, which does not pass for 0.
    EXPECT_EQ(listener.connectionsBefore(), 0);
}

}  // namespace
