/*
 * Makes glyphs and pages with predictable contents and flattens a whole font into bytes. The
 * writer puts the palette first with no count, then the three glyph header values, the glyph
 * records, and the pages behind their own count. Glyphs refer to pages by number, and the writer
 * does not check that the page exists.
 */
#include "tests/support/d8f_font.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

assets::D8fGlyph makeD8fGlyph(std::uint32_t code, std::int32_t width, std::int32_t height, std::int32_t yOffset,
                              std::int32_t advance) {
    // The xOffset and page fields are not set here and keep the glyph type's defaults.
    assets::D8fGlyph glyph;
    glyph.code = code;
    glyph.width = width;
    glyph.height = height;
    glyph.yOffset = yOffset;
    glyph.advance = advance;
    glyph.texture = {0.0f, 0.0f, 1.0f, 1.0f};
    return glyph;
}

assets::D8fPage makeD8fPage(std::uint32_t width, std::uint32_t height) {
    assets::D8fPage page{width, height, {}};
    // Widening before the multiplication keeps a large page from overflowing 32 bits.
    page.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < page.pixels.size(); ++i)
        page.pixels[i] = static_cast<unsigned char>(i);
    return page;
}

std::vector<unsigned char> writeD8f(const assets::D8fFont& font) {
    Bytes out;
    for (const auto& colour : font.palette) {
        // Swaps the first and third channels: a colour held as 10, 20, 30, 255 is stored as 30,
        // 20, 10, 255.
        appendU8(out, colour[2]);
        appendU8(out, colour[1]);
        appendU8(out, colour[0]);
        appendU8(out, colour[3]);
    }
    appendU32(out, static_cast<std::uint32_t>(font.glyphs.size()));
    appendU32(out, font.defaultGlyph);
    appendI32(out, font.spaceWidth);
    for (const auto& glyph : font.glyphs) {
        // Only the low 16 bits of the code survive, so 0x10041 would be stored as 0x0041.
        appendU16(out, static_cast<std::uint16_t>(glyph.code));
        appendU16(out, 0);
        appendI32(out, glyph.width);
        appendI32(out, glyph.height);
        appendI32(out, glyph.xOffset);
        appendI32(out, glyph.yOffset);
        appendI32(out, glyph.advance);
        appendI32(out, 0);
        for (float coordinate : glyph.texture)
            appendF32(out, coordinate);
        appendU32(out, glyph.page);
    }
    appendU32(out, static_cast<std::uint32_t>(font.pages.size()));
    for (const auto& page : font.pages) {
        appendU32(out, page.width);
        appendU32(out, page.height);
        appendBytes(out, page.pixels);
    }
    return out;
}

}  // namespace testing_support
