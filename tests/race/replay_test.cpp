/*
 * Checks how the controls of a race are packed into steps of eight bytes, saved as a compressed
 * file and read back, and which files are refused for which reason. handMade builds files without
 * Replay::save, so that older versions and false headers can be made. A file has the mark DRPL,
 * version, race number, step count and raw size in its first 20 bytes, then the countdown from
 * version 2 and a flags word from version 3, then the deflated runs. Tests that patch single bytes
 * rely on these offsets.
 */
#include "race/replay.h"

#include "core/byte_writer.h"
#include "core/files.h"
#include "core/png.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace {

using game::Replay;
using game::ReplayStep;

std::vector<unsigned char> fileBytes(const std::filesystem::path& path) { return core::readFile(path).value(); }

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// the test loads it. Opening it also cuts off what an earlier, longer file left.
void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

physics::VehicleControls controls(float throttle, float brake, float steering, float handbrake, bool nitro) {
    physics::VehicleControls c;
    c.throttle = throttle;
    c.brake = brake;
    c.steering = steering;
    c.handbrake = handbrake;
    c.nitro = nitro;
    return c;
}

// A replay file written by hand: header of the given version, then the runs compressed.
std::vector<unsigned char> handMade(std::uint32_t version, std::uint32_t steps, const std::vector<std::uint32_t>& runs) {
    // A run is 12 bytes: a count and the eight bytes of one step, of which byte 6 is the gear,
    // here 2.
    core::ByteWriter raw;
    for (std::uint32_t count : runs) {
        raw.u32(count);
        for (int i = 0; i < 8; ++i)
            raw.u8(static_cast<std::uint8_t>(i == 6 ? 2 : 0));
    }
    core::ByteWriter file;
    file.bytes(reinterpret_cast<const unsigned char*>("DRPL"), 4);
    file.u32(version);
    file.u32(7);
    // The step count is taken as given and not added up from the runs, so that a test can make the
    // two disagree.
    file.u32(steps);
    file.u32(static_cast<std::uint32_t>(raw.data().size()));
    if (version >= 2)
        file.f32(4.0f);
    if (version >= 3)
        file.u32(0);
    file.bytes(core::deflate(raw.data()));
    return file.take();
}

TEST(ReplayStep, PacksControlsIntoEightBytes) {
    const auto step = ReplayStep::from(controls(1.2f, -0.3f, -1.5f, 0.6f, true));
    // Controls out of range are clamped before packing: 1.2 becomes 1 and so 65535, -0.3 becomes
    // 0, and -1.5 becomes -1 and so -32767.
    EXPECT_EQ(step.throttle, 65535);
    EXPECT_EQ(step.brake, 0);
    EXPECT_EQ(step.steering, -32767);
    EXPECT_EQ(step.gear, 2);
    EXPECT_EQ(step.flags, 3);
    const auto back = step.controls();
    EXPECT_EQ(back.throttle, 1.0f);
    EXPECT_EQ(back.brake, 0.0f);
    // The handbrake is kept as on or off: 0.6 comes back as 1, while the 0.5 below is still off.
    EXPECT_EQ(back.handbrake, 1.0f);
    EXPECT_EQ(back.steering, -1.0f);
    EXPECT_TRUE(back.nitro);

    const auto half = ReplayStep::from(controls(0, 0, 0.5f, 0.5f, false));
    EXPECT_EQ(half.steering, 16384);  // 16383.5, away from zero
    EXPECT_EQ(half.flags, 0);
    EXPECT_FLOAT_EQ(half.controls().steering, 16384.0f / 32767.0f);

    // The flags take part in the comparison; otherwise saving could merge a step with a recovery
    // request into the run of its neighbours and lose the request.
    auto recovered = half;
    recovered.flags |= ReplayStep::Recover;
    EXPECT_FALSE(recovered == half);
}

TEST(Replay, SavesRunsAndLoadsThemBack) {
    testing_support::TempDir dir;
    const auto path = (dir.path() / "race.rpl").string();
    Replay replay;
    replay.raceNumber = 42;
    replay.countdown = 4.5f;
    replay.aiDrove = true;
    replay.gridOffset = 5;
    replay.steps.assign(3600, ReplayStep::from(controls(1.2f, -0.3f, -1.5f, 0.6f, true)));
    EXPECT_FLOAT_EQ(replay.seconds(), 60.0f);
    ASSERT_TRUE(replay.save(path));
    const auto bytes = fileBytes(path);
    core::ByteReader header(bytes, "replay");
    header.seek(12);
    EXPECT_EQ(header.u32(), 3600u);
    EXPECT_EQ(header.u32(), 12u);  // one run
    header.seek(24);
    EXPECT_EQ(header.u32(), 1u + 2u);  // aiDrove, grid offset 5 & 3 = 1
    const auto raw = core::inflate({bytes.begin() + 28, bytes.end()}, 12).value();
    // The first four bytes are the run's count. The rest, low byte first, are throttle 65535,
    // brake 0, steering 0x8001 = -32767, gear 2 and flags 3.
    EXPECT_EQ(std::vector<unsigned char>(raw.begin() + 4, raw.end()),
              (std::vector<unsigned char>{0xFF, 0xFF, 0x00, 0x00, 0x01, 0x80, 0x02, 0x03}));

    // Mixed steps, with a recover flag between equal inputs.
    replay.steps.resize(90);
    replay.steps[40].flags |= ReplayStep::Recover;
    // Together with step 40 this splits the 90 steps into runs of 40, 1, 29, 1 and 19.
    replay.steps[70] = ReplayStep::from(controls(0.3f, 0, 0.1f, 0, false));
    replay.orders = {{12, 1, game::CrewOrder::Raise}};  // kept in memory only
    ASSERT_TRUE(replay.save(path));
    std::string error;
    const auto loaded = Replay::load(path, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->raceNumber, 42u);
    EXPECT_EQ(loaded->countdown, 4.5f);
    EXPECT_TRUE(loaded->aiDrove);
    EXPECT_EQ(loaded->gridOffset, 1);
    EXPECT_EQ(loaded->steps, replay.steps);
    EXPECT_TRUE(loaded->orders.empty()) << "the file holds the steps alone";
    EXPECT_FLOAT_EQ(loaded->seconds(), 1.5f);

    Replay empty;
    ASSERT_TRUE(empty.save(path));
    const auto none = Replay::load(path, &error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->steps.empty());
}

TEST(Replay, OlderVersionsLoad) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "old.rpl";
    writeBytes(path, handMade(1, 5, {5}));
    // Version 1 has neither countdown nor flags word, so loading fills in 6 s, no computer driver
    // and offset 0.
    const auto one = Replay::load(path.string(), nullptr);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->countdown, 6.0f);
    EXPECT_FALSE(one->aiDrove);
    EXPECT_EQ(one->gridOffset, 0);
    EXPECT_EQ(one->steps.size(), 5u);
    // The countdown now comes from the file. Two runs of the same step side by side are accepted
    // like one.
    writeBytes(path, handMade(2, 5, {2, 3}));
    EXPECT_EQ(Replay::load(path.string(), nullptr)->countdown, 4.0f);
}

TEST(Replay, ARaceRecordedWithoutACountdownLoads) {
    // A countdown of 0 or less: the race started at once; the value is kept as the file has it.
    testing_support::TempDir dir;
    const auto path = dir.path() / "go.rpl";
    for (const float countdown : {0.0f, -0.0f, -1.0f, -6.0f, -60.0f, 60.0f}) {
        auto bytes = handMade(3, 5, {5});
        std::memcpy(bytes.data() + 20, &countdown, 4);
        writeBytes(path, bytes);
        std::string error;
        const auto loaded = Replay::load(path.string(), &error);
        ASSERT_TRUE(loaded) << countdown << ": " << error;
        EXPECT_EQ(loaded->countdown, countdown);
        EXPECT_EQ(loaded->steps.size(), 5u);
    }
}

TEST(Replay, RefusesBadFilesWithTheirReason) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "bad.rpl";
    const std::string p = path.string();
    auto damaged = handMade(3, 5, {5});
    // Byte 30 is inside the compressed data, which begins at 28 in version 3.
    damaged[30] ^= 0xff;
    auto shortFile = handMade(3, 5, {5});
    // One byte short of the 20 that even a version 1 header has.
    shortFile.resize(19);
    auto boastful = handMade(3, 5, {5});
    // Together the two bytes make the raw size 65535 instead of 12.
    boastful[16] = 0xff;  // a raw size no stream of this length inflates to
    boastful[17] = 0xff;
    // The race clock starts at minus the countdown and the screen shows it in whole seconds.
    const auto counting = [](float countdown) {
        auto bytes = handMade(3, 5, {5});
        std::memcpy(bytes.data() + 20, &countdown, 4);
        return bytes;
    };
    // A raw size of 0 still needs a stream of nothing after the header.
    auto headerAlone = handMade(3, 0, {});
    headerAlone.resize(28);
    auto zeroOverRuns = handMade(3, 5, {5});
    // The header now claims that nothing follows, while the stream still holds a run.
    std::fill(zeroOverRuns.begin() + 16, zeroOverRuns.begin() + 20, 0);
    auto zeroOverJunk = headerAlone;
    zeroOverJunk.insert(zeroOverJunk.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    const std::pair<std::vector<unsigned char>, std::string> cases[] = {
        {counting(std::nanf("")), "damaged"},
        {counting(1e30f), "damaged"},
        {counting(-1e30f), "damaged"},
        {counting(60.5f), "damaged"},
        {counting(std::numeric_limits<float>::infinity()), "damaged"},
        {counting(-std::numeric_limits<float>::infinity()), "damaged"},
        {headerAlone, "damaged"},
        {zeroOverRuns, "damaged"},
        {zeroOverJunk, "damaged"},
        {handMade(4, 5, {5}), "replay version 4"},
        {shortFile, "not a replay"},
        {{'D', 'R', 'P', 'X', 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a replay"},
        {damaged, "damaged"},
        {boastful, "damaged"},
        {handMade(3, 10, {6, 6}), "more steps than its header says"},
        {handMade(3, 10, {4, 5}), "fewer steps than its header says"},
        {handMade(3, 0xffffffff, {0xffffffff}), "damaged"},  // more steps than a day of racing
    };
    for (const auto& [bytes, reason] : cases) {
        writeBytes(path, bytes);
        std::string error;
        EXPECT_FALSE(Replay::load(p, &error));
        EXPECT_EQ(error, p + ": " + reason);
    }
    std::string error;
    EXPECT_FALSE(Replay::load((dir.path() / "missing.rpl").string(), &error));
    EXPECT_EQ(error, (dir.path() / "missing.rpl").string() + ": cannot open");

    // A folder that is not there: saving reports the failure.
    Replay replay;
    replay.steps.resize(3);
    EXPECT_FALSE(replay.save((dir.path() / "missing" / "x.rpl").string()));
}

TEST(Replay, ARawSizeNoRaceReachesIsRefusedBeforeItIsAllocated) {
    // 200 KB after the header could inflate to 200 MB, but a day of racing fills at most 62 MB.
    testing_support::TempDir dir;
    const auto path = dir.path() / "long.rpl";
    auto bytes = handMade(3, 5, {5});
    bytes.resize(200000, 0);
    // 200000000 from 200000 bytes is a ratio of 1000, which deflate can reach, so a check against
    // the stream's length alone would let it pass. The limit comes from the steps: 24 * 3600 * 60
    // = 5184000 runs of 12 bytes are 62208000.
    const std::uint32_t rawSize = 200000000;
    std::memcpy(bytes.data() + 16, &rawSize, 4);
    writeBytes(path, bytes);
    std::string error;
    const std::size_t largest = testing_support::largestAllocationDuring([&] { EXPECT_FALSE(Replay::load(path.string(), &error)); });
    EXPECT_EQ(error, path.string() + ": damaged");
    // Leaves room for reading the 200 KB file, but not for the claimed buffer.
    EXPECT_LT(largest, 1000000u);
}

TEST(Replay, DamagedCopiesNeverThrow) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "copy.rpl";
    Replay replay;
    // The throttle changes from step to step, so no two neighbours are equal and the file has 50
    // runs to damage.
    for (int i = 0; i < 50; ++i)
        replay.steps.push_back(ReplayStep::from(controls(i * 0.02f, 0, (i % 7) * 0.1f - 0.3f, 0, i % 5 == 0)));
    replay.save(path.string());
    // The intact file is read once, before the copies are written over the same path. A damaged
    // copy may still load; what counts is that load reports a failure by its empty result and does
    // not throw.
    testing_support::expectCorruptCopiesParseOrThrow(fileBytes(path), [&](const std::vector<unsigned char>& bytes) {
        writeBytes(path, bytes);
        EXPECT_NO_THROW(Replay::load(path.string(), nullptr));
    }, 150);
}

}  // namespace
