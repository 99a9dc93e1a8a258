// Small pieces shared by the readers of the game's 8-bit keyword texts (cars, dynamics, parts,
// crews, arcade races): comments and reading numbers out of words the way the game's own readers
// did. Lines, trimming and words come from core/text.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace assets {

// The line up to its first ";"; the rest is a comment.
std::string_view withoutComment(std::string_view line);

// The leading floating-point number of a word; 0 when the word does not begin with one.
float leadingFloat(std::string_view word);

// The leading decimal integer of a word (optional sign); 0 when there is none. Values beyond
// the 32-bit range stop at its ends.
std::int32_t leadingInt(std::string_view word);

// A number truncated toward zero into the 32-bit range; NaN gives 0.
std::int32_t truncatedInt(double value);

}  // namespace assets
