/*
 * Writes a movie header field by field, with 32-bit values low byte first whatever the machine's
 * byte order.
 */
#include "tests/support/movie_header.h"

namespace testing_support {

namespace {

void putU32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace

std::vector<unsigned char> writeBinkHeader(const BinkHeader& header) {
    // The magic has no ending 0, hence the pointer range. Its 3 bytes, the revision and eight
    // 32-bit words make 36.
    std::vector<unsigned char> out(header.magic, header.magic + 3);
    out.push_back(header.revision);
    putU32(out, 0);  // file size
    putU32(out, header.frames);
    putU32(out, 0);  // largest frame
    putU32(out, 0);
    putU32(out, header.width);
    putU32(out, header.height);
    putU32(out, header.rateNumerator);
    putU32(out, header.rateDenominator);
    return out;
}

}  // namespace testing_support
