/*
 * Converts UTF-8 lines to UTF-16LE: a byte-order mark, then one 16-bit unit for each decoded
 * character. CR LF stands between lines and not after the last, so an empty list gives the mark
 * alone.
 */
#include "tests/support/game_text.h"

namespace testing_support {

namespace {

void putUnit(std::vector<unsigned char>& out, unsigned unit) {
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>(unit >> 8));
}

}  // namespace

std::vector<unsigned char> gameTextFile(const std::vector<std::string>& lines) {
    std::vector<unsigned char> out;
    // Low byte first, the mark comes out as FF FE.
    putUnit(out, 0xFEFF);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        for (std::size_t i = 0; i < line.size();) {
            const auto c = static_cast<unsigned char>(line[i]);
            unsigned code = c;
            std::size_t length = 1;
            // The lead byte gives the length and the top bits, and each following byte adds six:
            // C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
            if (c >= 0xE0) {
                code = c & 0x0F;
                length = 3;
            } else if (c >= 0xC0) {
                code = c & 0x1F;
                length = 2;
            }
            // The second condition stops a sequence cut short by the line's end from reading past
            // it.
            for (std::size_t k = 1; k < length && i + k < line.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
            putUnit(out, code);
            i += length;
        }
        if (n + 1 < lines.size()) {
            putUnit(out, '\r');
            putUnit(out, '\n');
        }
    }
    return out;
}

}  // namespace testing_support
