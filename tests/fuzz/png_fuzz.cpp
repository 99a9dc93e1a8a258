// PNG pictures, and the zlib streams under them.
#include "tests/fuzz/fuzz_target.h"

#include "core/png.h"
#include "tests/support/dat_writer.h"
#include "tests/support/png_file.h"

namespace fuzzing {

std::vector<Reader> makeReaders() {
    using namespace testing_support;
    // Five pixels by four rows at four bytes each, 80 bytes, to match the 5, 4 and colour type 6
    // of the first picture.
    Bytes pixels(5 * 4 * 4);
    // The cast keeps the low eight bits, so byte 7 is 259 - 256 = 3. Neighbouring bytes differ,
    // which gives the row filters something to work on.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 37);
    // Eighteen bytes of 200. Its rows use filters 4 and 2, so with 0 to 3 above all five PNG
    // filter types occur.
    Bytes rgb(3 * 2 * 3, 200);
    return {
        {"png",
         [](const Bytes& input) {
             unsigned width = 0, height = 0;
             Bytes rgba;
             core::readPng(input, width, height, rgba);
         },
         made({pngPicture(5, 4, 6, filterRows(pixels, 5, 4, {0, 1, 2, 3})),
               pngPicture(3, 2, 2, filterRows(rgb, 3, 3, {4, 2})),
               pngFile({{"IHDR", pngHeaderData(2, 1, 8, 6)}, {"tEXt", {'a', 0, 'b'}},
                        {"IDAT", zlibStream(Bytes(9, 1))}, {"IEND", {}}})})},
        {"zlib",
         [](const Bytes& input) {
             // The first two bytes give the size asked for.
             if (input.size() < 2)
                 return;
             // Low byte first, so the size asked for is at most 65535. The seed's 0x00, 0x01 gives
             // 256, exactly what its stream unpacks to.
             core::inflate(Bytes(input.begin() + 2, input.end()), input[0] | (input[1] << 8));
         },
         [] {
             Bytes input = {0x00, 0x01};
             const Bytes packed = zlibStream(Bytes(256, 9));
             input.insert(input.end(), packed.begin(), packed.end());
             return std::vector<Bytes>{input};
         }},
    };
}

}  // namespace fuzzing
