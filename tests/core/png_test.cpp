#include "core/png.h"

#include "tests/support/allocation_watch.h"
#include "tests/support/dat_writer.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include <zlib.h>

namespace {

using testing_support::filterRows;
using testing_support::PngChunk;
using testing_support::pngFile;
using testing_support::pngHeaderData;
using testing_support::pngPicture;
using testing_support::zlibStream;
using Bytes = std::vector<unsigned char>;

Bytes pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

std::uint32_t bigEndianAt(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::uint32_t crcOf(const Bytes& bytes, std::size_t from, std::size_t size) {
    return static_cast<std::uint32_t>(crc32(0, bytes.data() + from, static_cast<uInt>(size)));
}

struct Decoded {
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    Bytes rgba;
};

// Starts the outputs at sentinel values so that a failure can be seen to leave them untouched.
Decoded decode(const Bytes& file) {
    Decoded d{false, 77, 88, {1, 2, 3}};
    d.ok = core::readPng(file, d.width, d.height, d.rgba);
    return d;
}

void expectRefused(const Bytes& file, const std::string& what) {
    const Decoded d = decode(file);
    EXPECT_FALSE(d.ok) << what;
    EXPECT_EQ(d.width, 77u) << what;
    EXPECT_EQ(d.height, 88u) << what;
    EXPECT_EQ(d.rgba, (Bytes{1, 2, 3})) << what;
}

TEST(Png, WrittenFileHasTheFixedLayoutAndReadsBack) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "shot.png";
    const Bytes rgba = pattern(5 * 3 * 4, 1);
    ASSERT_TRUE(core::writePng(path.string(), 5, 3, rgba, 6));
    const Bytes file = testing_support::readFileBytes(path);

    ASSERT_GT(file.size(), 57u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(bigEndianAt(file, 8), 13u);
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
    EXPECT_EQ(bigEndianAt(file, 16), 5u);
    EXPECT_EQ(bigEndianAt(file, 20), 3u);
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 29), (Bytes{8, 6, 0, 0, 0}));
    EXPECT_EQ(bigEndianAt(file, 29), crcOf(file, 12, 17));
    const std::uint32_t n = bigEndianAt(file, 33);
    ASSERT_EQ(file.size(), 57u + n);
    EXPECT_EQ(std::string(file.begin() + 37, file.begin() + 41), "IDAT");
    EXPECT_EQ(bigEndianAt(file, 41 + n), crcOf(file, 37, 4 + n));
    EXPECT_EQ(bigEndianAt(file, 45 + n), 0u);
    EXPECT_EQ(std::string(file.begin() + 49 + n, file.begin() + 53 + n), "IEND");
    EXPECT_EQ(bigEndianAt(file, 53 + n), crcOf(file, 49 + n, 4));

    // The image data is each row led by filter type 0.
    Bytes raw;
    for (unsigned y = 0; y < 3; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * 20, rgba.begin() + (y + 1) * 20);
    }
    EXPECT_EQ(core::inflate(Bytes(file.begin() + 41, file.begin() + 41 + n), raw.size()), raw);

    const Decoded d = decode(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 5u);
    EXPECT_EQ(d.height, 3u);
    EXPECT_EQ(d.rgba, rgba);
}

TEST(Png, WriterRefusesPixelsThatDoNotMatchTheSize) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "bad.png";
    struct Case {
        unsigned width;
        unsigned height;
        std::size_t bytes;
    };
    const Case cases[] = {
        {0, 2, 0},
        {2, 0, 0},
        {2, 2, 15},
        {2, 2, 17},
        {65536, 65536, 0},  // 2^34 bytes: a 32-bit product would wrap to 0
        {1u << 30, 4, 0},   // a 32-bit width x 4 would wrap to 0
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(core::writePng(path.string(), c.width, c.height, Bytes(c.bytes, 9), 6))
            << c.width << "x" << c.height << " with " << c.bytes;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(core::writePng((dir.path() / "missing" / "x.png").string(), 1, 1, Bytes(4, 0), 6));
}

TEST(Png, RgbPictureReadsWithOpaqueAlpha) {
    const Bytes rgb = {10, 20, 30, 40, 50, 60};
    const Decoded d = decode(pngPicture(2, 1, 2, filterRows(rgb, 2, 3, {0})));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rgba, (Bytes{10, 20, 30, 255, 40, 50, 60, 255}));
}

TEST(Png, ReaderRefusesOtherKindsAndSizes) {
    struct Case {
        const char* what;
        unsigned width;
        unsigned height;
        unsigned depth;
        unsigned colour;
        unsigned interlace;
    };
    const Case cases[] = {
        {"grey", 2, 2, 8, 0, 0},         {"grey with alpha", 2, 2, 8, 4, 0}, {"palette", 2, 2, 8, 3, 0},
        {"16-bit RGBA", 2, 2, 16, 6, 0}, {"16-bit RGB", 2, 2, 16, 2, 0},     {"4-bit", 2, 2, 4, 6, 0},
        {"interlaced", 2, 2, 8, 6, 1},   {"zero width", 0, 2, 8, 6, 0},      {"zero height", 2, 0, 8, 6, 0},
        {"too wide", 16385, 1, 8, 6, 0}, {"too tall", 1, 16385, 8, 2, 0},
    };
    for (const Case& c : cases) {
        // Image data of the right size for an 8-bit RGBA picture of that size.
        const Bytes rows(static_cast<std::size_t>(c.height) * (c.width * 4 + 1), 0);
        expectRefused(pngFile({{"IHDR", pngHeaderData(c.width, c.height, c.depth, c.colour, c.interlace)},
                               {"IDAT", zlibStream(rows)},
                               {"IEND", {}}}),
                      c.what);
    }
    expectRefused({}, "empty");
    expectRefused({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A}, "short signature");
    expectRefused(Bytes(64, 0), "not a PNG");
}

TEST(Png, LargestSideIsAccepted) {
    const Decoded d = decode(pngPicture(16384, 1, 2, Bytes(16384 * 3 + 1, 0)));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 16384u);
    EXPECT_EQ(d.rgba.size(), 16384u * 4);
}

TEST(Png, PictureLargerThanItsDataCanInflateToIsRefusedUntouched) {
    // 54 bytes claiming 16384 x 16384: the few compressed bytes present cannot inflate to the
    // gigabyte the rows would take, so nothing near that size is allocated.
    const Bytes file = pngFile({{"IHDR", pngHeaderData(16384, 16384, 8, 6)}, {"IDAT", zlibStream({0})}});
    const std::size_t largest = testing_support::largestAllocationDuring([&] { expectRefused(file, "huge"); });
    EXPECT_LT(largest, std::size_t{1} << 20);

    // Data packed at the deflate's best ratio still reaches its size.
    const Decoded d = decode(pngPicture(4096, 64, 6, Bytes(std::size_t{64} * (4096 * 4 + 1), 0)));
    EXPECT_TRUE(d.ok);
}

TEST(Png, ChunksAreWalkedAsTheReaderNeeds) {
    const Bytes pixels = pattern(4 * 4 * 4, 2);
    const Bytes stream = zlibStream(filterRows(pixels, 4, 4, {0, 1, 2, 3}));
    const Bytes first(stream.begin(), stream.begin() + 10);
    const Bytes middle(stream.begin() + 10, stream.begin() + 20);
    const Bytes last(stream.begin() + 20, stream.end());
    const Bytes header = pngHeaderData(4, 4, 8, 6);

    // Split image data with other chunks between, a wrong CRC, a short IHDR that is passed over and
    // an earlier header replaced by a later one; data after IEND is ignored.
    Bytes file = pngFile({{"IHDR", Bytes(header.begin(), header.begin() + 12)},
                          {"IHDR", pngHeaderData(9, 9, 8, 2)},
                          {"IDAT", first},
                          {"tEXt", {'a', 0, 'b'}},
                          {"IHDR", header},
                          {"gAMA", {0, 0, 0xB1, 0x8F}, true},
                          {"IDAT", middle, true},
                          {"IDAT", last},
                          {"IEND", {}}});
    file.insert(file.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Decoded d = decode(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 4u);
    EXPECT_EQ(d.rgba, pixels);

    // Without IEND the file still decodes, also with a few stray bytes too short for a chunk.
    Bytes open = pngFile({{"IHDR", header}, {"IDAT", stream}});
    d = decode(open);
    EXPECT_TRUE(d.ok);
    open.insert(open.end(), {0, 0, 0, 0, 'I', 'E', 'N'});
    d = decode(open);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.rgba, pixels);

    // A file cut inside a chunk, a chunk claiming more than there is, no header, or image data
    // that inflates to another size: false.
    const Bytes whole = pngFile({{"IHDR", header}, {"IDAT", stream}, {"IEND", {}}});
    expectRefused(Bytes(whole.begin(), whole.end() - 20), "cut inside IDAT");
    Bytes claims = whole;
    claims[33 + 3] = 0xFF;  // the IDAT length's low byte
    claims[33] = 0x7F;
    expectRefused(claims, "IDAT longer than the file");
    expectRefused(pngFile({{"IDAT", stream}, {"IEND", {}}}), "no header");
    expectRefused(pngFile({{"IHDR", pngHeaderData(4, 3, 8, 6)}, {"IDAT", stream}}), "longer image data");
    expectRefused(pngFile({{"IHDR", pngHeaderData(4, 5, 8, 6)}, {"IDAT", stream}}), "shorter image data");
    expectRefused(pngFile({{"IHDR", header}, {"IDAT", Bytes(stream.begin(), stream.end() - 6)}}), "damaged stream");
}

TEST(Png, FiltersAreUndoneRowByRow) {
    struct Case {
        unsigned colour;
        unsigned bytesPerPixel;
        std::vector<unsigned> filters;
    };
    const Case cases[] = {
        {6, 4, {0, 1, 2, 3, 4, 4, 3, 2, 1}},
        {2, 3, {4, 3, 2, 1, 0, 1, 3, 4, 2}},
    };
    for (const Case& c : cases) {
        const unsigned width = 7;
        const unsigned height = static_cast<unsigned>(c.filters.size());
        const Bytes pixels = pattern(std::size_t{width} * height * c.bytesPerPixel, c.colour);
        const Decoded d = decode(pngPicture(width, height, c.colour, filterRows(pixels, width, c.bytesPerPixel, c.filters)));
        ASSERT_TRUE(d.ok) << c.colour;
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
            for (unsigned k = 0; k < c.bytesPerPixel; ++k)
                ASSERT_EQ(d.rgba[i * 4 + k], pixels[i * c.bytesPerPixel + k]) << "colour " << c.colour << " pixel " << i;
            if (c.bytesPerPixel == 3) {
                ASSERT_EQ(d.rgba[i * 4 + 3], 255);
            }
        }
    }

    Bytes rows = filterRows(Bytes(2 * 2 * 4, 5), 2, 4, {0, 0});
    rows[2 * 4 + 1] = 5;
    expectRefused(pngPicture(2, 2, 6, rows), "filter type 5");
}

TEST(Png, AverageAndPaethPredictorsAtTheirEdges) {
    // Row 0 holds c = 20 then b = 40. Row 1 is Paeth: its first pixel (a = 0, b = 20, c = 0)
    // predicts 20 and reads 10; its second (a = 10, b = 40, c = 20) has pa = 20 > pb = pc = 10,
    // so the predictor is b and not c.
    Bytes rows = {0, 20, 20, 20, 20, 40, 40, 40, 40, 4, 246, 246, 246, 246, 1, 2, 3, 4};
    Decoded d = decode(pngPicture(2, 2, 6, rows));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Bytes(d.rgba.begin() + 8, d.rgba.end()), (Bytes{10, 10, 10, 10, 41, 42, 43, 44}));

    // Row 1 is Average: its first pixel predicts 200 / 2 and reads 200; its second averages 200
    // and 200 to 200, not to the 72 of an 8-bit sum.
    rows = {0, 200, 200, 200, 200, 200, 200, 200, 200, 3, 100, 100, 100, 100, 0, 0, 0, 0};
    d = decode(pngPicture(2, 2, 6, rows));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Bytes(d.rgba.begin() + 8, d.rgba.end()), (Bytes{200, 200, 200, 200, 200, 200, 200, 200}));
}

TEST(Deflate, InflateGivesExactlyTheAskedSizeOrNothing) {
    const Bytes data = pattern(100, 3);
    const Bytes packed = core::deflate(data);
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(core::inflate(packed, 100), data);
    EXPECT_FALSE(core::inflate(packed, 99));
    EXPECT_FALSE(core::inflate(packed, 101));
    EXPECT_FALSE(core::inflate(Bytes(packed.begin(), packed.end() - 1), 100));
    Bytes damaged = packed;
    damaged[packed.size() / 2] ^= 0x55;
    EXPECT_FALSE(core::inflate(damaged, 100));
    EXPECT_FALSE(core::inflate({}, 0));

    // Level 9: a zlib header whose level bits say "maximum".
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA);
    const Bytes none = core::deflate({});
    EXPECT_EQ(core::inflate(none, 0), Bytes{});
}

}  // namespace
