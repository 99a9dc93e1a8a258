// A car engine bank's sound tables: the ".rev" rows that tie each band (engine sample) to engine
// speeds and pitch, and the ".vol" four-point curves that fade the bands by speed and load.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace assets {

struct EngineRev {
    std::array<float, 3> values{};
};

// A curve through four points; the x positions ascend.
struct EngineCurve {
    std::array<float, 4> y{};
    std::array<float, 4> x{};

    // The value at position p, clamped to the first and last points and linear between them.
    float at(float p) const;
};

struct EngineSoundTables {
    int bands = 0;
    // Three blocks of `bands` rows each, in file order.
    std::array<std::vector<EngineRev>, 3> revs;
    std::array<std::vector<EngineCurve>, 3> curves;
};

// Reads the ".rev" and ".vol" pair of a bank; `name` is the common base path of both files.
EngineSoundTables parseEngineSoundTables(const std::vector<unsigned char>& rev, const std::vector<unsigned char>& vol,
                                         const std::string& name);

}  // namespace assets
