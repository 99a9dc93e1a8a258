// Builds PNG files chunk by chunk, so that tests can make the kinds the reader accepts and the
// kinds it refuses (other depths and colour types, split or damaged chunks, filtered rows).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct PngChunk {
    std::string type;  // four letters
    std::vector<unsigned char> data;
    bool badCrc = false;
};

// The 13 bytes of an IHDR chunk's data.
std::vector<unsigned char> pngHeaderData(unsigned width, unsigned height, unsigned depth, unsigned colourType,
                                         unsigned interlace = 0);
// The signature followed by the chunks, each with its length and CRC.
std::vector<unsigned char> pngFile(const std::vector<PngChunk>& chunks);
// Filters rows of pixels (bytesPerPixel bytes each) as a PNG encoder does, row y with
// filterTypes[y], each row led by its filter byte.
std::vector<unsigned char> filterRows(const std::vector<unsigned char>& pixels, unsigned width,
                                      unsigned bytesPerPixel, const std::vector<unsigned>& filterTypes);
// A whole picture: IHDR, one IDAT of the already filtered rows (each led by its filter byte), IEND.
std::vector<unsigned char> pngPicture(unsigned width, unsigned height, unsigned colourType,
                                      const std::vector<unsigned char>& filteredRows);

}  // namespace testing_support
