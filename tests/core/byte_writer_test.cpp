/*
 * Writes values with the byte writer and reads them back, so that both must agree on widths, byte
 * order and padding. The second test uses the writer to build input for the reader's bulk calls,
 * whose counts have to be checked against the remaining bytes before they are used.
 */
#include "core/byte_reader.h"
#include "core/byte_writer.h"

#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using testing_support::parseErrorText;

TEST(ByteWriter, WritesWhatTheReaderReadsBack) {
    core::ByteWriter w;
    w.u8(7);
    w.u16(0x1234);
    w.u32(0xDEADBEEF);
    w.i32(-2);
    w.f32(1.5f);
    w.fixedText("abcdef", 4);
    w.fixedText("x", 3);
    // Offset 3 lies just past the one-byte and two-byte values, so the float takes the place of
    // 0xDEADBEEF and the size stays the same.
    w.patchF32(3, 2.5f);
    EXPECT_EQ(w.size(), 1u + 2 + 4 + 4 + 4 + 4 + 3);
    // Four bytes that start three before the end would run one past it.
    EXPECT_THROW(w.patchU32(w.size() - 3, 0), std::out_of_range);

    const std::vector<unsigned char> bytes = w.take();
    core::ByteReader r(bytes, "w");
    EXPECT_EQ(r.u8(), 7);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.f32(), 2.5f);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.fixedString(4), "abcd");
    EXPECT_EQ(r.fixedString(3), "x");
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, BulkReadsCheckTheirCountFirst) {
    core::ByteWriter w;
    for (std::uint16_t v : {1, 2, 0xFFFF})
        w.u16(v);
    w.f32(-1.0f);
    w.f32(0.25f);
    const std::vector<unsigned char> bytes = w.take();
    core::ByteReader r(bytes, "bulk");
    EXPECT_EQ(r.u16s(3), (std::vector<std::uint16_t>{1, 2, 0xFFFF}));
    EXPECT_EQ(r.f32s(2), (std::vector<float>{-1.0f, 0.25f}));
    EXPECT_TRUE(r.u16s(0).empty());
    // Signed words: 2 and 0xFFFF make -65534; the float's bits come through unchanged.
    r.seek(2);
    EXPECT_EQ(r.i32s(2), (std::vector<std::int32_t>{-65534, std::bit_cast<std::int32_t>(-1.0f)}));

    // Three words and two floats make 6 + 8 = 14 bytes, two short of four floats.
    r.seek(0);
    EXPECT_EQ(parseErrorText([&] { r.f32s(4); }), "bulk at offset 0: needs 16 more bytes but only 14 remain");
    // A count that would wrap when multiplied is refused before anything is allocated.
    EXPECT_EQ(parseErrorText([&] { r.requireCount(~0ull / 2, 4); }),
              "bulk at offset 0: needs 9223372036854775807 records of 4 bytes but only 14 bytes remain");
    // Two bytes times 2^31 is 2^32, which would be 0 in 32-bit arithmetic and pass as an empty
    // read.
    EXPECT_EQ(parseErrorText([&] { r.u16s(0x80000000ull); }),
              "bulk at offset 0: needs 4294967296 more bytes but only 14 remain");
    EXPECT_EQ(r.offset(), 0u);
}

}  // namespace
