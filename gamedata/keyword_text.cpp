/*
 * Cuts comments off keyword lines and turns words into numbers without ever failing. Bad input
 * gives 0 and oversized integers stop at the range's ends. Both word readers pass through
 * withTerminated, because a string_view need not end in a 0 byte.
 */
#include "gamedata/keyword_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace assets {

namespace {

// strtof and strtol need a terminated text; words are short, so a small buffer does.
template <typename Fn>
auto withTerminated(std::string_view word, Fn&& fn) {
    char buffer[64];
    // Strictly less leaves room for the terminator: 63 characters fit the buffer, 64 take the
    // string copy.
    if (word.size() < sizeof buffer) {
        word.copy(buffer, word.size());
        buffer[word.size()] = '\0';
        return fn(static_cast<const char*>(buffer));
    }
    const std::string copy(word);
    return fn(copy.c_str());
}

}  // namespace

std::string_view withoutComment(std::string_view line) {
    const auto semicolon = line.find(';');
    return semicolon == std::string_view::npos ? line : line.substr(0, semicolon);
}

float leadingFloat(std::string_view word) {
    if (word.empty())
        return 0.0f;
    return withTerminated(word, [](const char* text) { return std::strtof(text, nullptr); });
}

std::int32_t leadingInt(std::string_view word) {
    if (word.empty())
        return 0;
    const long value =
        withTerminated(word, [](const char* text) { return std::strtol(text, nullptr, 10); });
    // Matters where long has 64 bits; with 32 bits strtol has already stopped at the same ends.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::int32_t truncatedInt(double value) {
    if (std::isnan(value))
        return 0;
    // Casting a double outside the target range is undefined, so both ends, infinities included,
    // are settled before the cast.
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace assets
