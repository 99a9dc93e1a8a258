// A two-band car engine bank as loose files under a game folder: a steady tone for the idle and
// the band's on-load and off-load samples, an idle gain of 3 and a band gain of -2 at every rpm,
// so that both the clamp above 1 and the silence below 0 show.
#pragma once

#include "tests/support/audio_bank.h"
#include "tests/support/engine_sound_tables.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace career_testing {

inline constexpr std::uint32_t kEngineBankRate = 22050;
inline constexpr std::int16_t kEngineBankLevel = 8000;

inline void writeEngineBankFiles(const testing_support::TempDir& dir, const std::string& gameFolder,
                                 const std::string& bank) {
    const std::vector<std::int16_t> tone(2205, kEngineBankLevel);
    std::vector<testing_support::BankSound> sounds;
    for (const char* name : {"Idle", "minon", "minoff"})
        sounds.push_back({name, kEngineBankRate, 1, tone});
    const std::string base = gameFolder + "/Audio/Cars/" + bank + "/" + bank;
    dir.write(base + ".dat", testing_support::writeSampleBank(sounds));
    // Both bands reach far above any rpm the car turns; recorded at 3000 rpm.
    const std::vector<testing_support::EngineRevRow> rev(6, {0, 100000, 3000});
    dir.write(base + ".rev", testing_support::writeEngineRev(rev));
    const testing_support::EngineCurveRow one{1, 1, 1, 1, 0, 1, 2, 3};
    std::vector<testing_support::EngineCurveRow> vol{{3, 3, 3, 3, 0, 1, 2, 3}, {-2, -2, -2, -2, 0, 1, 2, 3}};
    vol.insert(vol.end(), 4, one);
    dir.write(base + ".vol", testing_support::writeEngineVol(vol));
}

}  // namespace career_testing
