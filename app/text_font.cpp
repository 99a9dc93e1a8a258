/*
 * Bakes a fixed set of code points from an embedded TrueType font into one white texture that
 * holds the glyph shapes in its alpha channel, then measures and draws UTF-8 text with it. The
 * constructor does all the baking and fills the glyph ranges; afterwards, measuring and drawing
 * decode the text, look each code point up in those ranges and step by its advance. Both replace
 * an unbaked code point with a question mark, so a measured width agrees with what is drawn. The
 * texture and mesh belong to the constructor's device, which must outlive the font.
 */
#include "app/text_font.h"

#include "views/font_atlas.h"
#include "core/text.h"

#include <cmath>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace play {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Printable ASCII, Latin-1 with Latin Extended-A, basic Cyrillic, and the dashes, quotation
// marks, bullet and ellipsis of U+2010..U+2026: every letter the error texts use.
constexpr Range kRanges[] = {{0x20, 0x7E}, {0xA0, 0x17F}, {0x400, 0x45F}, {0x2010, 0x2026}};
constexpr int kRangeCount = 4;
constexpr char32_t kQuestionMark = 0x3F;

// The side grows with the em size because all 438 code points of the ranges share one square
// texture: size 40 still gets 1024, 41 gets 2048 and 81 gets 4096.
int atlasSideFor(float size) {
    if (size <= 40)
        return 1024;
    if (size <= 80)
        return 2048;
    return 4096;
}

}  // namespace

TextFont::TextFont(gfx::Device& device, float size) : device_(&device) {
    const unsigned char* data = embedded::notoSans;
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&info, data, offset))
        throw std::runtime_error("Tarnvale's font cannot be read");

    // The em maps to `size` pixels; the line metrics come from the horizontal header.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, size);
    int ascender = 0;
    int descender = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascender, &descender, &lineGap);
    ascent = std::ceil(static_cast<float>(ascender) * scale);
    // A descender below the baseline is negative, so subtracting it adds its depth to the line.
    lineHeight = std::ceil(static_cast<float>(ascender - descender + lineGap) * scale);

    atlasSize = atlasSideFor(size);
    std::vector<unsigned char> coverage(static_cast<std::size_t>(atlasSize) * atlasSize, 0);
    std::vector<std::vector<stbtt_packedchar>> packed(kRangeCount);
    stbtt_pack_range packRanges[kRangeCount] = {};
    for (int i = 0; i < kRangeCount; ++i) {
        // Both ends belong to the range, hence the added one: 0x20 to 0x7E gives 95 glyphs.
        const int count = static_cast<int>(kRanges[i].last - kRanges[i].first + 1);
        // The vector gets its final size before its data pointer is handed to the packer; resizing
        // it later would leave that pointer dangling.
        packed[i].resize(static_cast<std::size_t>(count));
        packRanges[i].font_size = -size;  // negative: the em mapping, as above
        packRanges[i].first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
        packRanges[i].num_chars = count;
        packRanges[i].chardata_for_range = packed[i].data();
    }
    // Without stb_rect_pack, stb_truetype's own packer fills rows left to right in range and
    // code-point order.
    stbtt_pack_context context;
    if (!stbtt_PackBegin(&context, coverage.data(), atlasSize, atlasSize, atlasSize, 1, nullptr))
        throw std::runtime_error("Tarnvale's font does not fit its atlas");
    const int fitted = stbtt_PackFontRanges(&context, data, 0, packRanges, kRangeCount);
    // Ending the pack before the result is checked frees the context's memory on the failing path
    // too.
    stbtt_PackEnd(&context);
    if (!fitted)
        throw std::runtime_error("Tarnvale's font does not fit its atlas");

    const float side = static_cast<float>(atlasSize);
    for (int i = 0; i < kRangeCount; ++i) {
        std::vector<Glyph> glyphs;
        glyphs.reserve(packed[i].size());
        for (const stbtt_packedchar& p : packed[i])
            glyphs.push_back({p.x0 / side, p.y0 / side, p.x1 / side, p.y1 / side, p.xoff, p.yoff, p.xoff2, p.yoff2,
                              p.xadvance});
        ranges.emplace_back(kRanges[i].first, std::move(glyphs));
    }

    std::vector<unsigned char> rgba(coverage.size() * 4);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        rgba[i * 4] = 255;
        rgba[i * 4 + 1] = 255;
        rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = coverage[i];
    }
    coverage = {};
    const auto sideBits = static_cast<std::uint32_t>(atlasSize);
    const FontAtlas atlas = createFontAtlas(device, gfx::TextureLevel{sideBits, sideBits, rgba.data(), rgba.size()});
    texture_ = atlas.texture;
    mesh_ = atlas.mesh;
}

TextFont::~TextFont() {
    device_->destroyMesh(mesh_);
    device_->destroyTexture(texture_);
}

const TextFont::Glyph* TextFont::glyph(char32_t c) const {
    // Testing the lower bound first keeps the unsigned subtraction from wrapping. U+0410 lies 1008
    // and 880 past the starts of the first two ranges, beyond their 95 and 224 glyphs, and is
    // entry 16 of the range from U+0400.
    for (const auto& [first, glyphs] : ranges)
        if (first <= c && c - first < glyphs.size())
            return &glyphs[c - first];
    return nullptr;
}

float TextFont::width(const std::string& text) const {
    float total = 0;
    for (char32_t c : codepoints(text)) {
        const Glyph* g = glyph(c);
        if (!g)
            g = glyph(kQuestionMark);
        if (g)
            total += g->advance;
    }
    return total;
}

void TextFont::draw(gfx::Device& device, const std::string& text, float x, float y, const float* colour,
                    float screenWidth, float screenHeight) const {
    // Text starts on whole pixels; later glyphs follow the unrounded advances.
    const float baseline = std::round(y + ascent);
    float pen = std::round(x);
    const std::vector<char32_t> decoded = codepoints(text);
    if (decoded.empty() || ranges.empty())
        return;
    for (char32_t c : decoded) {
        const Glyph* g = glyph(c);
        if (!g)
            g = glyph(kQuestionMark);
        if (!g)
            continue;
        // A glyph without width, such as a space, needs no quad but still moves the pen below.
        if (g->x1 > g->x0) {
            gfx::DrawCall call = fontQuad(mesh_, pen + g->x0, baseline + g->y0, g->x1 - g->x0, g->y1 - g->y0,
                                          screenWidth, screenHeight, colour);
            call.albedo = texture_;
            // The scale is the size of the glyph's atlas rectangle and the offset is its top left
            // corner.
            call.uvTransform = {g->s1 - g->s0, g->t1 - g->t0, g->s0, g->t0};
            device.draw(call);
        }
        pen += g->advance;
    }
}

std::vector<char32_t> TextFont::codepoints(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    // The loop has no step of its own: decodeUtf8 moves i past the bytes it has read.
    for (std::size_t i = 0; i < text.size();)
        out.push_back(core::decodeUtf8(text, i, core::Utf8Check::shape));
    return out;
}

}  // namespace play
