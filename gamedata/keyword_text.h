// Small pieces shared by the readers of the game's 8-bit keyword texts (cars, dynamics, parts,
// crews, arcade races): cutting a text into numbered lines and reading numbers out of words the
// way the game's own readers did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

// Calls fn(line, number) for every line of the text, cut at line feeds and numbered from 1.
// A line feed at the very end does not start a further empty line.
template <typename Fn>
void forEachLine(std::string_view text, Fn&& fn) {
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        const auto stop = end == std::string_view::npos ? text.size() : end;
        fn(text.substr(at, stop - at), ++number);
        at = stop + 1;
    }
}

// The line up to its first ";"; the rest is a comment.
std::string_view withoutComment(std::string_view line);

// The line without spaces, tabs, carriage returns and line feeds at both ends.
std::string_view trimmed(std::string_view line);

// The line split at ASCII white space (space, tab, CR, LF, VT, FF); no quoting.
std::vector<std::string_view> splitAtSpace(std::string_view line);
// The same into a vector the caller keeps from line to line.
void splitAtSpace(std::string_view line, std::vector<std::string_view>& words);

// The leading floating-point number of a word; 0 when the word does not begin with one.
float leadingFloat(std::string_view word);

// The leading decimal integer of a word (optional sign); 0 when there is none. Values beyond
// the 32-bit range stop at its ends.
std::int32_t leadingInt(std::string_view word);

// A number truncated toward zero into the 32-bit range; NaN gives 0.
std::int32_t truncatedInt(double value);

}  // namespace assets
