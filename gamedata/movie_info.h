// The header values of one of the game's Bink movies: frame count, picture size and frame rate,
// from which the front end takes a movie's length before playing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace assets {

struct MovieInfo {
    std::uint32_t frames = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rateNumerator = 0;
    std::uint32_t rateDenominator = 0;
};

// The bytes of the header at the start of the file, all that readMovieInfo reads: magic, revision,
// file size, frame count, largest frame, one more word, width, height and the two halves of the
// frame rate.
inline constexpr std::size_t kMovieHeaderSize = 36;

// The header of a Bink video file; nothing when the bytes are too short or are not "BIK".
std::optional<MovieInfo> readMovieInfo(const std::vector<unsigned char>& bytes);

}  // namespace assets
