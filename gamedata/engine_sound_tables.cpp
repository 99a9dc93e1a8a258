/*
 * Turns a ".rev" and ".vol" pair into rows per band and evaluates the volume curves. The band
 * count is not stored but follows from the ".rev" length, and the ".vol" length must agree with it
 * before any row is read. Both readers then advance in step, so the same block and row in revs and
 * curves belong together.
 */
#include "gamedata/engine_sound_tables.h"

#include "core/byte_reader.h"

namespace assets {

namespace {

// Both files are three blocks of one row per band: three floats in ".rev", a curve of four y
// then four x values in ".vol".
constexpr std::size_t kRevRowBytes = 12;
constexpr std::size_t kVolRowBytes = 32;
constexpr std::size_t kBlocks = 3;

}  // namespace

float EngineCurve::at(float p) const {
    if (p < x[0])
        p = x[0];
    if (p > x[3])
        p = x[3];
    // Picks the segment from a to a + 1; a position exactly on an inner point belongs to the
    // segment on its left.
    int a;
    if (p <= x[1])
        a = 0;
    else if (p <= x[2])
        a = 1;
    else if (p <= x[3])
        a = 2;
    else
        return y[3];  // not a number compares with nothing
    const float xa = x[a], xb = x[a + 1], ya = y[a], yb = y[a + 1];
    // Two points at the same x would divide by zero below.
    if (xa == xb)
        return ya;
    // With x 0, 10, 20, 30 and y 0, 1, 1, 0, position 25 uses the last segment: 1 + 5 x -1 / 10 =
    // 0.5.
    return ya + (p - xa) * (yb - ya) / (xb - xa);
}

EngineSoundTables parseEngineSoundTables(const std::vector<unsigned char>& rev, const std::vector<unsigned char>& vol,
                                         const std::string& name) {
    core::ByteReader revReader(rev, name + ".rev");
    core::ByteReader volReader(vol, name + ".vol");
    // One band takes 36 bytes here and 96 in the ".vol", so a 180-byte ".rev" means 5 bands and
    // needs a 480-byte ".vol".
    if (rev.empty() || rev.size() % (kBlocks * kRevRowBytes) != 0)
        revReader.fail("not three blocks of rows");
    const std::size_t bands = rev.size() / (kBlocks * kRevRowBytes);
    if (vol.size() != bands * kBlocks * kVolRowBytes)
        volReader.fail("does not match the .rev's " + std::to_string(bands) + " bands");

    EngineSoundTables tables;
    tables.bands = static_cast<int>(bands);
    for (std::size_t block = 0; block < kBlocks; ++block) {
        tables.revs[block].reserve(bands);
        tables.curves[block].reserve(bands);
        for (std::size_t row = 0; row < bands; ++row) {
            EngineRev r;
            for (float& v : r.values)
                v = revReader.f32();
            tables.revs[block].push_back(r);
            EngineCurve c;
            for (float& v : c.y)
                v = volReader.f32();
            for (float& v : c.x)
                v = volReader.f32();
            tables.curves[block].push_back(c);
        }
    }
    return tables;
}

}  // namespace assets
