/*
 * Places records at fixed offsets in a zero-filled buffer, record i starting at 8 + 40 * i.
 */
#include "tests/support/lap_records_file.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

std::vector<unsigned char> lapRecordsFile(const std::vector<LapRecordFixture>& records) {
    std::vector<unsigned char> out(8, 0);
    for (const LapRecordFixture& record : records) {
        const std::size_t at = out.size();
        out.resize(at + 40, 0);
        // A seventeenth unit would land on the value at offset 32. Units go low byte first: 0x0141
        // becomes 41 01.
        for (std::size_t i = 0; i < record.name.size() && i < 16; ++i) {
            out[at + 2 * i] = static_cast<unsigned char>(record.name[i] & 0xFF);
            out[at + 2 * i + 1] = static_cast<unsigned char>(record.name[i] >> 8);
        }
        overwriteF32(out, at + 32, record.value);
        overwriteU32(out, at + 36, static_cast<std::uint32_t>(record.car));
    }
    return out;
}

}  // namespace testing_support
