#include "tests/support/lap_records_file.h"

#include <cstring>

namespace testing_support {

namespace {

void putU32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    if (bytes.size() < at + 4)
        bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::vector<unsigned char> lapRecordsFile(const std::vector<LapRecordFixture>& records) {
    std::vector<unsigned char> out(8, 0);
    for (const LapRecordFixture& record : records) {
        const std::size_t at = out.size();
        out.resize(at + 40, 0);
        for (std::size_t i = 0; i < record.name.size() && i < 16; ++i) {
            out[at + 2 * i] = static_cast<unsigned char>(record.name[i] & 0xFF);
            out[at + 2 * i + 1] = static_cast<unsigned char>(record.name[i] >> 8);
        }
        std::uint32_t bits = 0;
        std::memcpy(&bits, &record.value, 4);
        putU32(out, at + 32, bits);
        putU32(out, at + 36, static_cast<std::uint32_t>(record.car));
    }
    return out;
}

}  // namespace testing_support
