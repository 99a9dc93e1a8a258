/*
 * Reads, creates and updates the lap records file as raw bytes: a header of 8 bytes, then records
 * of 40 bytes placed by slot number. parseHighScores accepts any whole number of records, while
 * putHighScore needs at least the full 109 slots. emptyHighScores fills a zeroed file through
 * putHighScore, so fresh and later records share one layout. nameUnits prepares names for writing,
 * and beatsRecord leaves it to the caller to say which direction wins.
 */
#include "gamedata/lap_records.h"

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/text.h"

#include <algorithm>

namespace assets {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kRecordSize = 40;
constexpr std::size_t kSlotCount = 109;
constexpr std::size_t kFileSize = kHeaderSize + kRecordSize * kSlotCount;  // 4368
constexpr std::size_t kNameBytes = 32;
// 16 units fit the field; the writer keeps the last one 0.
constexpr std::size_t kNameUnitsWritten = 15;
constexpr float kFreshTime = 300.0f;
constexpr float kFreshScore = 0.0f;

}  // namespace

bool isCruiseRoute(const std::string& routeName) {
    return core::toLower(routeName).find("cruise") != std::string::npos;
}

std::vector<LapRecord> parseHighScores(const std::vector<unsigned char>& bytes) {
    core::ByteReader reader(bytes, "high scores");
    // The remainder must be the header alone: 4368 % 40 = 8 passes, and so does a file of just 8
    // bytes, which gives no records.
    if (bytes.size() < kHeaderSize || bytes.size() % kRecordSize != kHeaderSize)
        reader.fail("not a lap records file");
    reader.skip(kHeaderSize);
    std::vector<LapRecord> records;
    records.reserve((bytes.size() - kHeaderSize) / kRecordSize);
    while (reader.remaining() > 0) {
        std::vector<unsigned char> name = reader.bytes(kNameBytes);
        // The name ends at the first 0 unit; a full field has none.
        for (std::size_t i = 0; i + 1 < name.size(); i += 2) {
            if (name[i] == 0 && name[i + 1] == 0) {
                name.resize(i);
                break;
            }
        }
        LapRecord record;
        const std::vector<std::string> lines = core::utf16Lines(name);
        if (!lines.empty())
            record.name = lines.front();
        record.time = reader.f32();
        // Reading it still matters: it moves past the last 4 bytes of the 32 + 4 + 4, to the start
        // of the next record.
        reader.i32();  // the car's number is written for the game, never read
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<unsigned char> emptyHighScores(const std::vector<std::string>& routes) {
    std::vector<unsigned char> bytes(kFileSize, 0);
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        // Slots past the end of the route list count as lap routes and get the fresh time.
        const bool cruise = slot < routes.size() && isCruiseRoute(routes[slot]);
        putHighScore(bytes, slot, "-", cruise ? kFreshScore : kFreshTime, 0);
    }
    return bytes;
}

bool putHighScore(std::vector<unsigned char>& bytes, std::uint64_t slot, const std::string& name,
                  float value, std::int32_t car) {
    // With both checks passed the copy stays inside the buffer: the last slot, 108, covers bytes
    // 4328 to 4367.
    if (bytes.size() < kFileSize || slot >= kSlotCount)
        return false;
    core::ByteWriter record;
    for (const char16_t unit : nameUnits(name, kNameUnitsWritten))
        record.u16(unit);
    // Pads by what was really written: "-" takes 2 bytes and leaves 30, and a full 15 units still
    // leave 2 for the closing 0.
    record.fixedText("", kNameBytes - record.size());
    record.f32(value);
    record.i32(car);
    record.fixedText("", kRecordSize - record.size());
    std::copy(record.data().begin(), record.data().end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + slot * kRecordSize));
    return true;
}

// Both comparisons are strict, so equalling a record does not beat it, and a NaN value never wins.
bool beatsRecord(bool higherWins, float value, float record) {
    if (higherWins)
        return value > record;
    // A lap under one second is a glitch, never a record.
    return value >= 1.0f && value < record;
}

std::u16string nameUnits(const std::string& text, std::size_t maxUnits) {
    std::u16string units;
    std::size_t at = 0;
    while (at < text.size() && units.size() < maxUnits) {
        const auto lead = static_cast<unsigned char>(text[at++]);
        unsigned codePoint = lead;
        std::size_t following = 0;
        // Tested from the highest lead byte down, since each range includes those above it. For
        // example, C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9. A byte below 0xC0 stands as its own
        // unit.
        if (lead >= 0xF0) {
            codePoint = lead & 0x07;
            following = 3;
        } else if (lead >= 0xE0) {
            codePoint = lead & 0x0F;
            following = 2;
        } else if (lead >= 0xC0) {
            codePoint = lead & 0x1F;
            following = 1;
        }
        // Following bytes are taken as they come, continuation or not; a sequence cut short by
        // the end of the text keeps what it has.
        for (; following > 0 && at < text.size(); --following)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
        units.push_back(codePoint >= 0x10000 ? u'?' : static_cast<char16_t>(codePoint));
    }
    return units;
}

}  // namespace assets
