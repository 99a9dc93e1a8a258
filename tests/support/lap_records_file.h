// Builds the game's lap records file ("HS/USERDATA") from raw records: the 8-byte header and
// 40 bytes a record with the name given as UTF-16 units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct LapRecordFixture {
    std::u16string name;  // at most 16 units are stored; 16 leave no ending 0 unit
    float value = 300.0f;
    std::int32_t car = 0;
};

std::vector<unsigned char> lapRecordsFile(const std::vector<LapRecordFixture>& records);

}  // namespace testing_support
