/*
 * Checks a cursor over a byte vector that reads little-endian numbers, raw blocks and fixed-width
 * text. Each test builds its input in memory, gives the reader a source name and compares the
 * values, the offset left behind and the exact error text. Errors are caught by parseErrorText, so
 * the same reader can be asked afterwards whether it moved.
 */
#include "core/byte_reader.h"

#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;
using testing_support::parseErrorText;

TEST(ByteReader, ReadsLittleEndianValues) {
    const Bytes a{0x01, 0x02, 0x03, 0x04};
    core::ByteReader r(a, "a");
    EXPECT_EQ(r.u32(), 0x04030201u);
    EXPECT_EQ(r.offset(), 4u);

    const Bytes ones{0xFF, 0xFF, 0xFF, 0xFF};
    core::ByteReader s(ones, "s");
    EXPECT_EQ(s.i32(), -1);
    s.seek(0);
    EXPECT_EQ(s.u32(), 4294967295u);

    // The first four bytes form 0x3F800000, the bits of 1.0f, and the last two form 0x1234.
    const Bytes one{0x00, 0x00, 0x80, 0x3F, 0x34, 0x12};
    core::ByteReader f(one, "f");
    EXPECT_EQ(f.f32(), 1.0f);
    EXPECT_EQ(f.u16(), 0x1234);
}

TEST(ByteReader, ShortReadFailsWithoutMoving) {
    const Bytes six(6, 0);
    core::ByteReader r(six, "x.bin");
    r.u32();
    EXPECT_EQ(parseErrorText([&] { r.u32(); }), "x.bin at offset 4: needs 4 more bytes but only 2 remain");
    EXPECT_EQ(r.offset(), 4u);
    // A check written as offset plus length would wrap here: 4 + (2^64 - 1) is 3, which looks
    // inside the six bytes.
    EXPECT_EQ(parseErrorText([&] { r.bytes(~0ull); }),
              "x.bin at offset 4: needs 18446744073709551615 more bytes but only 2 remain");
}

TEST(ByteReader, CountsAboveTheirBoundOrBeyondTheBytesFail) {
    // Counts 3 and 0xFFFFFFFF, then 12 bytes after the first.
    const Bytes bytes{3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    core::ByteReader bounded(bytes, "c.bin");
    EXPECT_EQ(bounded.count(3, "item"), 3u);
    // The bound is inclusive, as 3 passed against 3. Here the count is one above it, and the
    // offset of 8 shows that the count word was consumed before it was judged.
    EXPECT_EQ(parseErrorText([&] { bounded.count(0xFFFFFFFE, "item"); }), "c.bin at offset 8: implausible item count");

    core::ByteReader records(bytes, "c.bin");
    // Twelve bytes follow the count: three records of 4 just fit, while three of 5 would need 15.
    EXPECT_EQ(records.recordCount(4, "item"), 3u);
    records.seek(0);
    EXPECT_EQ(parseErrorText([&] { records.recordCount(5, "item"); }), "c.bin at offset 4: implausible item count");
    // A count of 2^32 - 1 records of 2^32 bytes is worked out without wrapping.
    records.seek(4);
    EXPECT_EQ(parseErrorText([&] { records.recordCount(1ull << 32, "item"); }),
              "c.bin at offset 8: implausible item count");
}

TEST(ByteReader, SeekBoundsAndZeroLengthReads) {
    const Bytes ten(10, 0);
    core::ByteReader r(ten, "x.bin");
    // The end is a valid position, where requests for zero bytes succeed.
    r.seek(10);
    EXPECT_NO_THROW(r.require(0));
    EXPECT_NO_THROW(r.skip(0));
    EXPECT_TRUE(r.bytes(0).empty());
    EXPECT_EQ(parseErrorText([&] { r.u8(); }), "x.bin at offset 10: needs 1 more bytes but only 0 remain");
    r.seek(2);
    EXPECT_EQ(parseErrorText([&] { r.seek(11); }), "x.bin at offset 2: seek to 11 past the end (10)");
    EXPECT_EQ(r.offset(), 2u);

    core::ByteReader unnamed(ten, "");
    // With an empty source name the message starts at the space before "at".
    EXPECT_EQ(parseErrorText([&] { unnamed.skip(11); }).rfind(" at offset 0: ", 0), 0u);
}

TEST(ByteReader, FixedStringsStopAtTheFirstZero) {
    struct Case {
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {{0x41, 0x42, 0x00, 0x43, 0x44, 0x45, 0x46, 0x47}, "AB"},
        {{0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}, "ABCDEFGH"},
        {Bytes(8, 0), ""},
    };
    for (const auto& c : cases) {
        core::ByteReader r(c.bytes, "t");
        EXPECT_EQ(r.fixedString(8), c.text);
        // The whole field is consumed even when the text ended early.
        EXPECT_EQ(r.offset(), 8u);
    }
    const char field[] = "ABCDEFG";
    EXPECT_EQ(core::fixedText(field, 4), "ABCD");
}

}  // namespace
