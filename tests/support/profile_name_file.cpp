/*
 * Writes each UTF-16 unit low byte first whatever the host's byte order, so "A" becomes 41 00,
 * behind a fixed tag.
 */
#include "tests/support/profile_name_file.h"

namespace testing_support {

std::vector<unsigned char> profileNameFile(const std::u16string& units, bool ended) {
    std::vector<unsigned char> out{0xD7, 0xA3, 0xB0, 0x3F};
    for (const char16_t unit : units) {
        out.push_back(static_cast<unsigned char>(unit & 0xFF));
        out.push_back(static_cast<unsigned char>(unit >> 8));
    }
    if (ended)
        out.insert(out.end(), {0, 0});
    return out;
}

}  // namespace testing_support
