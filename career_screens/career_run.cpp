/*
 * Reads the generator's seed from text and sets up the state shared by the whole run, with the
 * generator seeded in the constructor.
 */
#include "career_screens/career_run.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "core/text.h"

namespace tarnvale {

std::uint32_t readCareerSeed(const char* text) {
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (core::isSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Accumulated in 64 bits and held past the 32-bit limit, whatever the width of long.
    std::uint64_t value = 0;
    bool over = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFull) {
            over = true;
            // Holding the value at the limit keeps a long row of digits from wrapping the 64-bit
            // sum.
            value = 0xFFFFFFFFull;
        }
    }
    // Tested before the sign, so a number too large gives 4294967295 even with a minus.
    if (over)
        return 0xFFFFFFFFu;
    const auto seed = static_cast<std::uint32_t>(value);
    // Unsigned subtraction wraps: "-5" gives 4294967291.
    return negative ? 0u - seed : seed;
}

CareerRun::CareerRun(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                     play::GameNames names)
    : device(device), gameFolder(std::move(gameFolder)), lines(lines), names(std::move(names)) {
    // A variable that is set but empty still counts and seeds with 0.
    if (const char* text = std::getenv("TARNVALE_CAREER_SEED"))
        random.state = readCareerSeed(text);
    else
        random.state = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
}

}  // namespace tarnvale
