/*
 * Assembles PNG bytes in layers: filterRows prepares the rows, pngPicture compresses them and
 * names three chunks, and pngFile adds lengths and checksums. The layers do not check that sizes,
 * depths or colour types agree, so a caller can build malformed pictures as easily as good ones.
 */
#include "tests/support/png_file.h"

#include "tests/support/dat_writer.h"

#include <cstdint>

#include <zlib.h>

namespace testing_support {
namespace {

// PNG stores integers with the most significant byte first: 266 goes out as 00 00 01 0A.
void appendBigEndian(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

}  // namespace

std::vector<unsigned char> pngHeaderData(unsigned width, unsigned height, unsigned depth, unsigned colourType,
                                         unsigned interlace) {
    std::vector<unsigned char> data;
    appendBigEndian(data, width);
    appendBigEndian(data, height);
    data.push_back(static_cast<unsigned char>(depth));
    data.push_back(static_cast<unsigned char>(colourType));
    // Compression method and filter method; 0 is the value the PNG standard defines for each.
    data.push_back(0);
    data.push_back(0);
    data.push_back(static_cast<unsigned char>(interlace));
    return data;
}

std::vector<unsigned char> pngFile(const std::vector<PngChunk>& chunks) {
    std::vector<unsigned char> file = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    for (const PngChunk& chunk : chunks) {
        appendBigEndian(file, static_cast<std::uint32_t>(chunk.data.size()));
        // The CRC covers type and data but not the length, so the start is noted after the length
        // is written.
        const std::size_t typeAt = file.size();
        file.insert(file.end(), chunk.type.begin(), chunk.type.end());
        file.insert(file.end(), chunk.data.begin(), chunk.data.end());
        std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, file.data() + typeAt, file.size() - typeAt));
        appendBigEndian(file, chunk.badCrc ? ~crc : crc);
    }
    return file;
}

std::vector<unsigned char> filterRows(const std::vector<unsigned char>& pixels, unsigned width,
                                      unsigned bytesPerPixel, const std::vector<unsigned>& filterTypes) {
    const std::size_t stride = static_cast<std::size_t>(width) * bytesPerPixel;
    std::vector<unsigned char> out;
    // The number of filter types sets the number of rows, so pixels must hold at least that many
    // strides.
    for (std::size_t y = 0; y < filterTypes.size(); ++y) {
        out.push_back(static_cast<unsigned char>(filterTypes[y]));
        const unsigned char* row = &pixels[y * stride];
        const unsigned char* above = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // The neighbours are the same channel one pixel to the left (a), above (b) and above
            // left (c), with 0 outside the picture. They come from the unfiltered pixels, as the
            // decoder will have them restored.
            const int a = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
            const int b = above ? above[i] : 0;
            const int c = above && i >= bytesPerPixel ? above[i - bytesPerPixel] : 0;
            int predictor = 0;
            switch (filterTypes[y]) {
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            case 3: predictor = (a + b) / 2; break;
            // Paeth: takes the neighbour nearest to a + b - c, ties going to a, then b, an order
            // the decoder shares. With a = 10, b = 20, c = 15, p is 15, the distances are 5, 5 and
            // 0, and c is taken.
            case 4: {
                const int p = a + b - c;
                const int pa = p > a ? p - a : a - p;
                const int pb = p > b ? p - b : b - p;
                const int pc = p > c ? p - c : c - p;
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: break;
            }
            // The cast wraps modulo 256: 5 - 10 is stored as 251, and adding 10 gives 5 again.
            out.push_back(static_cast<unsigned char>(row[i] - predictor));
        }
    }
    return out;
}

std::vector<unsigned char> pngPicture(unsigned width, unsigned height, unsigned colourType,
                                      const std::vector<unsigned char>& filteredRows) {
    return pngFile({{"IHDR", pngHeaderData(width, height, 8, colourType)},
                    {"IDAT", zlibStream(filteredRows)},
                    {"IEND", {}}});
}

}  // namespace testing_support
