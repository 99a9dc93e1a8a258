// The game's pictures: ".dds" and ".ddt" textures and ".d8f" fonts.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/d8f_font.h"
#include "gamedata/dds_texture.h"
#include "gamedata/ddt_texture.h"
#include "tests/support/d8f_font.h"
#include "tests/support/dds_texture.h"
#include "tests/support/ddt_texture.h"

namespace fuzzing {

// Each entry joins a name, a function that parses one input, and the seeds that parser starts
// from. The seeds are written by the test writers in several pixel formats and sizes, and they are
// built while this function runs, because they are arguments to made.
std::vector<Reader> makeReaders() {
    using assets::DdtFormat;
    using namespace testing_support;
    // The font seed has two glyphs, one with a code above 127, and two pages made with different
    // sizes.
    assets::D8fFont font;
    font.spaceWidth = 3;
    font.glyphs = {makeD8fGlyph('a', 2, 3, 0, 3), makeD8fGlyph(0xE9, 2, 4, -1, 3)};
    font.pages = {makeD8fPage(4, 2), makeD8fPage(2, 2)};
    return {
        {"dds",
         [](const Bytes& input) { refusing([&] { assets::parseDds(input, "fuzz.dds"); }); },
         made({writeDds(makeDdsTexture(DdtFormat::dxt1, 8, 8, 4, 1)), writeDds(makeDdsTexture(DdtFormat::dxt5, 4, 4, 1, 6)),
          writeDds(makeDdsTexture(DdtFormat::argb32, 2, 3, 2, 1))})},
        {"ddt",
         [](const Bytes& input) { refusing([&] { assets::parseDdt(input, "fuzz.ddt"); }); },
         made({writeDdt(makeDdtTexture(DdtFormat::dxt1, 8, 4, 3)), writeDdt(makeDdtTexture(DdtFormat::dxt3, 4, 4, 1)),
          writeDdt(makeDdtTexture(DdtFormat::xrgb32, 3, 2, 2))})},
        {"d8f",
         [](const Bytes& input) {
             // The parsed font is also used, inside the same refusing call, so an exception from a
             // later step is handled like one from the parse.
             refusing([&] {
                 const auto read = assets::parseD8f(input, "fuzz.d8f");
                 read.lineHeight();
                 read.advance('a');
                 // The bound is the page count just read, so a font without pages skips the loop.
                 for (std::uint32_t page = 0; page < read.pages.size(); ++page)
                     read.rgba(page);
             });
         },
         made({writeD8f(font)})},
    };
}

}  // namespace fuzzing
