#include "gamedata/movie_info.h"

#include "core/byte_reader.h"

namespace assets {

std::optional<MovieInfo> readMovieInfo(const std::vector<unsigned char>& bytes) {
    // Only the original revision's upper-case magic is the game's format; "bik" in lower case
    // or another first letter is something else.
    if (bytes.size() < kMovieHeaderSize || bytes[0] != 'B' || bytes[1] != 'I' || bytes[2] != 'K')
        return std::nullopt;
    core::ByteReader reader(bytes, "movie");
    reader.seek(8);
    MovieInfo info;
    info.frames = reader.u32();
    reader.skip(8);
    info.width = reader.u32();
    info.height = reader.u32();
    info.rateNumerator = reader.u32();
    info.rateDenominator = reader.u32();
    return info;
}

}  // namespace assets
