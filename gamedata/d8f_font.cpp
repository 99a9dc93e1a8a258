/*
 * Loads a bitmap font from one buffer and answers the lookups that text layout and drawing make on
 * it. The parser takes the palette, the glyph table and the pages in stored order and throws
 * core::ParseError on counts, sizes or page numbers it does not accept. Layout goes through
 * find(), which falls back from a character to its plain letter and then to the default glyph,
 * while rgba() joins a page's indices with the shared palette.
 */
#include "gamedata/d8f_font.h"

#include "core/byte_reader.h"

#include <algorithm>
#include <limits>

namespace assets {

namespace {

constexpr std::uint32_t kMaxGlyphs = 4096;
constexpr std::uint32_t kMaxPages = 256;
constexpr std::uint32_t kMaxPageSide = 4096;
constexpr unsigned long long kGlyphRecordSize = 48;

// The ASCII letter a Latin-1 (192-255) or Latin Extended-A (256-383) letter falls back to when a
// font lacks it: the base of its canonical decomposition, or the nearest plain letter for
// those without one. "." means none (the multiplication and division signs, thorn).
constexpr char kLatin1[] =
    "AAAAAAACEEEEIIII"
    "DNOOOOO.OUUUUY.s"
    "aaaaaaaceeeeiiii"
    "dnooooo.ouuuuy.y";
constexpr char kExtendedA[] =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";
// Both tables are indexed by code minus their first code, so a letter too few or too many would
// shift the fallbacks after it; the added 1 is the closing zero.
static_assert(sizeof(kLatin1) == 64 + 1 && sizeof(kExtendedA) == 128 + 1);

// 0 when the character has no fallback letter.
std::uint32_t baseLetter(std::uint32_t code) {
    char letter = '.';
    if (code >= 192 && code <= 255)
        letter = kLatin1[code - 192];
    else if (code >= 256 && code <= 383)
        letter = kExtendedA[code - 256];
    return letter == '.' ? 0 : static_cast<std::uint32_t>(letter);
}

const D8fGlyph* glyphWithCode(const std::vector<D8fGlyph>& glyphs, std::uint32_t code) {
    for (const auto& glyph : glyphs)
        if (glyph.code == code)
            return &glyph;
    return nullptr;
}

[[noreturn]] void failFont(const std::string& name, const std::string& fault) {
    throw core::ParseError(name + ": " + fault);
}

}  // namespace

const D8fGlyph* D8fFont::find(std::uint32_t code) const {
    if (const D8fGlyph* own = glyphWithCode(glyphs, code))
        return own;
    // For 233 (e with acute) in a font lacking it, baseLetter gives kLatin1[41], an 'e', so the
    // glyph with code 101 is tried.
    const std::uint32_t base = baseLetter(code);
    if (base != 0 && base != code)
        if (const D8fGlyph* folded = glyphWithCode(glyphs, base))
            return folded;
    return defaultGlyph < glyphs.size() ? &glyphs[defaultGlyph] : nullptr;
}

std::int32_t D8fFont::advance(std::uint32_t code) const {
    // Tested before the lookup, so a glyph the font holds for '_' or space has no say in the
    // advance.
    if (code == '_')
        return 0;
    if (code == ' ')
        return spaceWidth;
    const D8fGlyph* glyph = find(code);
    return glyph ? glyph->advance : 0;
}

std::int32_t D8fFont::lineHeight() const {
    // In 64 bits: a corrupt font's extreme offsets must not overflow.
    long long rise = 0;
    long long reach = 0;
    // The two extremes may come from different glyphs: offsets -10 and -6 with heights 12 and 9
    // give rise 10 and reach 3, so 13. Without glyphs the result is 0.
    for (const auto& glyph : glyphs) {
        rise = std::max(rise, -static_cast<long long>(glyph.yOffset));
        reach = std::max(reach, static_cast<long long>(glyph.yOffset) + glyph.height);
    }
    return static_cast<std::int32_t>(std::min<long long>(rise + reach, std::numeric_limits<std::int32_t>::max()));
}

std::vector<unsigned char> D8fFont::rgba(std::uint32_t page) const {
    std::vector<unsigned char> out;
    if (page >= pages.size())
        return out;
    const auto& pixels = pages[page].pixels;
    out.resize(pixels.size() * 4);
    // The palette's 256 entries cover every 8-bit index, so no range check is needed; pixel i
    // fills bytes 4i to 4i + 3.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        std::copy(palette[pixels[i]].begin(), palette[pixels[i]].end(), out.begin() + static_cast<std::ptrdiff_t>(4 * i));
    return out;
}

D8fFont parseD8f(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    D8fFont font;
    for (auto& colour : font.palette) {
        // Colours are stored blue first. Each byte has its own statement to fix the order of the
        // reads.
        const std::uint8_t blue = reader.u8();
        const std::uint8_t green = reader.u8();
        const std::uint8_t red = reader.u8();
        const std::uint8_t alpha = reader.u8();
        colour = {red, green, blue, alpha};
    }
    const std::uint32_t glyphCount = reader.u32();
    font.defaultGlyph = reader.u32();
    font.spaceWidth = reader.i32();
    // Capped before the resize, so the table takes at most 4096 * 48 = 196608 bytes of input.
    if (glyphCount > kMaxGlyphs)
        failFont(name, std::to_string(glyphCount) + " glyphs");
    reader.require(kGlyphRecordSize * glyphCount);
    font.glyphs.resize(glyphCount);
    for (auto& glyph : font.glyphs) {
        glyph.code = reader.u16();
        reader.skip(2);
        glyph.width = reader.i32();
        glyph.height = reader.i32();
        glyph.xOffset = reader.i32();
        glyph.yOffset = reader.i32();
        glyph.advance = reader.i32();
        reader.skip(4);
        for (auto& coordinate : glyph.texture)
            coordinate = reader.f32();
        glyph.page = reader.u32();
    }
    const std::uint32_t pageCount = reader.u32();
    if (pageCount > kMaxPages)
        failFont(name, std::to_string(pageCount) + " pages");
    font.pages.reserve(pageCount);
    for (std::uint32_t i = 0; i < pageCount; ++i) {
        D8fPage page;
        page.width = reader.u32();
        page.height = reader.u32();
        if (page.width > kMaxPageSide || page.height > kMaxPageSide)
            failFont(name, "page size");
        page.pixels = reader.bytes(static_cast<unsigned long long>(page.width) * page.height);
        font.pages.push_back(std::move(page));
    }
    if (reader.remaining() != 0)
        failFont(name, std::to_string(reader.remaining()) + " bytes left over");
    // This waits until here because the page count follows the glyph table. With no pages at all,
    // even a glyph on page 0 fails.
    for (const auto& glyph : font.glyphs)
        if (glyph.page >= pageCount)
            failFont(name, "a glyph on a page past the last");
    return font;
}

}  // namespace assets
