/*
 * Checks an archive reader whose directory finds entries by a hash of their names and whose
 * entries are either stored plainly or split into zlib chunks. The tests write small archives with
 * DatWriter into a temporary folder, open them and compare the contents or the exact error text.
 * Opening validates the header and directory, while damage inside an entry is reported when that
 * entry is read. Corrupt cases are written as raw records, because the ordinary writer calls would
 * produce valid ones.
 */
#include "core/dat_archive.h"

#include "core/byte_reader.h"
#include "tests/support/dat_writer.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;
using testing_support::DatWriter;
using testing_support::TempDir;
using testing_support::toBytes;
using testing_support::errorText;

// Bytes that do not repeat, so zlib cannot shrink them to nothing.
Bytes noise(std::size_t n, std::uint32_t seed = 1) {
    Bytes out(n);
    for (auto& b : out) {
        // A fixed linear congruential step, so a seed gives the same bytes on every run. Bits 16
        // to 23 are kept because the lowest bits of such a generator repeat soonest.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    return out;
}

// Letter case and the direction of slashes do not affect the hash. Names of one character hash to
// 0 just as the empty name does, so they cannot be told apart by it.
TEST(DatNameHash, MatchesTheGamesHash) {
    const struct {
        const char* name;
        std::uint32_t hash;
    } cases[] = {
        {"ab", 230359480u}, {"AB", 230359480u},  {"a/b", 538443961u}, {"a\\b", 538443961u},
        {"car.txt", 155884317u}, {"CAR.TXT", 155884317u}, {"", 0u}, {"a", 0u}, {"Z", 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::datNameHash(c.name), c.hash) << c.name;
}

TEST(DatArchiveRead, StoredAndCompressedEntriesByAnySpelling) {
    TempDir dir;
    // A chunk holds up to 32768 bytes, so three full ones leave 1696 for the fourth.
    const Bytes big = noise(100000);  // four chunks, the last one short
    const auto path = DatWriter()
                          .stored("scripts/cardefs.txt", "cars")
                          .compressed("Textures\\Big.ddt", big)
                          .compressed("empty.txt", Bytes{})
                          .write(dir, "a.dat");
    const core::DatArchive archive(path.string());

    EXPECT_EQ(archive.read("SCRIPTS\\CarDefs.TXT"), toBytes("cars"));
    EXPECT_EQ(archive.read("textures/big.ddt"), big);
    EXPECT_EQ(archive.read("empty.txt"), Bytes{});
    EXPECT_TRUE(archive.contains("scripts/cardefs.txt"));
    EXPECT_FALSE(archive.contains("missing.txt"));
    // A missing name gives no value, unlike the empty entry above, which gives a present but empty
    // vector.
    EXPECT_EQ(archive.read("missing.txt"), std::nullopt);

    const auto all = archive.readAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at(core::datNameHash("textures/big.ddt")), big);
}

TEST(DatArchiveRead, FirstRecordOfAHashWins) {
    TempDir dir;
    // The two spellings share one hash, so the directory holds two records under the same key.
    const auto path = DatWriter().stored("x.txt", "first").compressed("X.TXT", "second").write(dir, "a.dat");
    const core::DatArchive archive(path.string());
    EXPECT_EQ(archive.read("x.txt"), toBytes("first"));
    EXPECT_EQ(archive.readAll().at(core::datNameHash("x.txt")), toBytes("first"));
}

TEST(DatArchiveOpen, HeaderChecks) {
    TempDir dir;
    // An empty archive whose directory offset is the file's end.
    const Bytes empty{0, 0, 0, 0, 8, 0, 0, 0};
    const core::DatArchive archive(dir.write("empty.dat", empty).string());
    EXPECT_FALSE(archive.contains("ab"));
    EXPECT_EQ(archive.read("ab"), std::nullopt);

    const auto exact = dir.write("exact.dat", DatWriter().stored("a.txt", "x").bytes());
    EXPECT_NO_THROW(core::DatArchive(exact.string()));

    Bytes beyond = DatWriter().stored("a.txt", "x").bytes();
    beyond[4] += 1;  // the directory now ends one byte past the file
    Bytes negative = empty;
    // All four count bytes at 0xFF read as -1 when taken as a signed number.
    negative[0] = negative[1] = negative[2] = negative[3] = 0xFF;

    const struct {
        const char* file;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"short.dat", {1, 0, 0, 0, 8}, ": cannot read 8 bytes at offset 0"},
        {"negative.dat", negative, ": not a Drovik .dat archive"},
        {"beyond.dat", beyond, ": not a Drovik .dat archive"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write(c.file, c.bytes).string();
        EXPECT_EQ(errorText([&] { core::DatArchive{path}; }), path + c.message);
        EXPECT_THROW(core::DatArchive{path}, core::ParseError);
    }

    const std::string missing = (dir.path() / "missing.dat").string();
    EXPECT_EQ(errorText([&] { core::DatArchive{missing}; }), missing + ": cannot open");
}

TEST(DatArchiveRead, CorruptEntriesNameTheirFault) {
    TempDir dir;
    DatWriter w;
    // The writer returns the offset at which it placed the bytes, which the chunk tables and the
    // expected messages then refer to.
    const std::uint32_t half = w.data(testing_support::zlibStream(Bytes(10, 'h')));
    const std::uint32_t fewTable = w.chunkTable({{half, 18}});
    const std::uint32_t zeroTable = w.chunkTable({{half, 0}});
    const std::uint32_t garbage = w.data(Bytes(16, 0xAB));
    const std::uint32_t garbageTable = w.chunkTable({{garbage, 16}});
    const std::uint32_t pastTable = w.chunkTable({{half, 100000}});
    const auto packed = testing_support::zlibStream(Bytes(10, 'h'));
    ASSERT_EQ(packed.size(), 11u);  // the chunk lengths above assume zlib's size for this stream
    // The arguments are hash, offset, chunk count, compressed flag and size. The hashes 1 to 11
    // only keep the records apart, since the cases below hand the same entries straight to
    // readEntry.
    w.record(1, 100, 2, 1, -5);
    w.record(2, 100, -1, 0, 5);
    w.record(3, 8, 0, 0, 1000000);
    w.record(4, 9000000, 1, 1, 10);
    // One chunk inflates to at most 32768 bytes, so a size one above that is refused from the
    // numbers alone.
    w.record(5, fewTable, 1, 1, 32769);
    w.record(6, zeroTable, 1, 1, 10);
    // The stream holds 10 bytes. Asking for 12 inflates it and then finds the total short, while
    // asking for 9 leaves no room for the last byte, so the inflation itself fails.
    w.record(7, fewTable, 1, 1, 12);
    w.record(8, fewTable, 1, 1, 9);
    w.record(9, garbageTable, 1, 1, 10);
    w.record(10, pastTable, 1, 1, 10);
    w.record(11, 8, 0, 1, 0);
    w.stored("good.txt", "good");
    const std::string path = w.write(dir, "bad.dat").string();
    const core::DatArchive archive(path);

    const auto at = [](std::uint32_t offset) { return std::to_string(offset); };
    const struct {
        core::DatArchive::Entry entry;
        std::string message;
    } cases[] = {
        {{100, 2, 1, -5}, ": corrupt entry at offset 100 (size -5, 2 chunks): negative"},
        {{100, -1, 0, 5}, ": corrupt entry at offset 100 (size 5, -1 chunks): negative"},
        {{8, 0, 0, 1000000}, ": corrupt entry at offset 8 (size 1000000, 0 chunks): past the file's end"},
        {{9000000, 1, 1, 10}, ": corrupt entry at offset 9000000 (size 10, 1 chunks): chunk table past the file's end"},
        {{fewTable, 1, 1, 32769},
         ": corrupt entry at offset " + at(fewTable) + " (size 32769, 1 chunks): larger than its chunks inflate to"},
        {{zeroTable, 1, 1, 10},
         ": corrupt entry at offset " + at(zeroTable) + " (size 10, 1 chunks): chunk 0 at " + at(half) + ", 0 bytes"},
        {{pastTable, 1, 1, 10}, ": corrupt entry at offset " + at(pastTable) + " (size 10, 1 chunks): chunk 0 at " +
                                    at(half) + ", 100000 bytes"},
        {{fewTable, 1, 1, 12}, ": entry inflated to 10 bytes, expected 12"},
        {{fewTable, 1, 1, 9}, ": cannot inflate chunk at offset " + at(half)},
        {{garbageTable, 1, 1, 10}, ": cannot inflate chunk at offset " + at(garbage)},
    };
    // Each entry is read twice, once for the wording and once for the exception type that callers
    // catch.
    for (const auto& c : cases) {
        EXPECT_EQ(errorText([&] { archive.readEntry(c.entry); }), path + c.message);
        EXPECT_THROW(archive.readEntry(c.entry), core::ParseError);
    }
    // A compressed entry of no chunks and no bytes is empty; failures leave the archive usable.
    EXPECT_EQ(archive.readEntry({8, 0, 1, 0}), Bytes{});
    EXPECT_EQ(archive.read("good.txt"), toBytes("good"));
    // Reading everything goes through the damaged records too, so it fails as a whole although
    // single good entries can still be read.
    EXPECT_THROW(archive.readAll(), core::ParseError);
}

TEST(DatArchiveRead, StoredEntryMayEndExactlyAtTheFilesEnd) {
    TempDir dir;
    // One record, so the file is 8 header bytes, 4 data bytes and 20 directory bytes.
    DatWriter w;
    w.data(toBytes("abcd"));
    // From offset 8, 24 bytes end at 32, the file's full size. The entry overlaps the directory,
    // which is allowed, and 25 bytes would go one past the end.
    w.record(core::datNameHash("tail"), 8, 0, 0, 24);
    const std::string path = w.write(dir, "tail.dat").string();
    const core::DatArchive archive(path);
    EXPECT_EQ(archive.read("tail")->size(), 24u);
    EXPECT_EQ(errorText([&] { archive.readEntry({8, 0, 0, 25}); }),
              path + ": corrupt entry at offset 8 (size 25, 0 chunks): past the file's end");
}

TEST(DatArchiveRead, DeletedFileFailsLaterReads) {
    TempDir dir;
    const std::string path = DatWriter().stored("a.txt", "a").write(dir, "gone.dat").string();
    const core::DatArchive archive(path);
    std::filesystem::remove(path);
    // The directory was kept in memory when the archive was opened, so lookups still work;
    // contents are fetched by opening the file again.
    EXPECT_TRUE(archive.contains("a.txt"));
    EXPECT_EQ(errorText([&] { archive.read("a.txt"); }), path + ": cannot open");
}

}  // namespace
