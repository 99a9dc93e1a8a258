/*
 * Moves many small block-compressed images onto shared wide pages without decoding them, and
 * records per key how old texture coordinates map to page coordinates. build sorts usable inputs
 * by format and calls pack for both; pack lays them out in shelves, fills a page in memory, frames
 * the entries with their own edge texels and uploads it. Stored places hold indices into the pages
 * vector, so its order must not change. The input's pixel data is borrowed and no longer needed
 * once build returns.
 */
#include "scene/shadow_atlas.h"

#include <algorithm>
#include <cstring>

namespace scene {

namespace {

constexpr unsigned kPageWidth = 2048;
constexpr unsigned kPageBlocks = kPageWidth / 4;
constexpr unsigned kMargin = 4;        // one block of texels on each side of an entry
// With a margin on both sides this is 2040 + 2 * 4 = 2048, so the largest entry just fits an empty
// page.
constexpr unsigned kLargestSide = 2040;
constexpr unsigned kDxt1Block = 8;
constexpr unsigned kDxt5Block = 16;

// The 2-bit colour indices of a DXT block's colour part (its last 8 bytes): texel (x, y) sits at
// bits 2x of byte 4 + y.
unsigned colourIndex(const unsigned char* colour, unsigned x, unsigned y) { return (colour[4 + y] >> (2 * x)) & 3u; }

// The 3-bit alpha indices of a DXT5 block's alpha part: texel i = 4y + x at bits 3i of the 48
// bits after the two endpoints.
unsigned alphaIndex(const unsigned char* alpha, unsigned x, unsigned y) {
    std::uint64_t bits = 0;
    // An index can straddle two bytes, as texel (2, 0) does with bits 6 to 8, so the six bytes are
    // joined first.
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(alpha[2 + i]) << (8 * i);
    return static_cast<unsigned>(bits >> (3 * (4 * y + x))) & 7u;
}

// Rewrites a block so that texel (x, y) takes the index of texel source(x, y); the endpoints stay.
template <typename Source>
void remapBlock(unsigned char* block, unsigned blockBytes, Source source) {
    unsigned char* colour = block + (blockBytes - kDxt1Block);
    // New indices gather apart from the block because later texels still read the old ones.
    unsigned char newColour[4] = {};
    std::uint64_t newAlpha = 0;
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            const auto [sx, sy] = source(x, y);
            newColour[y] |= static_cast<unsigned char>(colourIndex(colour, sx, sy) << (2 * x));
            if (blockBytes == kDxt5Block) newAlpha |= std::uint64_t(alphaIndex(block, sx, sy)) << (3 * (4 * y + x));
        }
    std::memcpy(colour + 4, newColour, 4);
    if (blockBytes == kDxt5Block)
        for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<unsigned char>(newAlpha >> (8 * i));
}

struct Point {
    unsigned x, y;
};

}  // namespace

ShadowAtlas::~ShadowAtlas() {
    // The device is held by reference and must outlive the atlas.
    for (unsigned page : pages) device.destroyTexture(page);
}

const ShadowAtlas::Place* ShadowAtlas::find(int key) const {
    const auto it = places.find(key);
    // The pointer leads into the map and stays valid when later builds add keys.
    return it == places.end() ? nullptr : &it->second;
}

void ShadowAtlas::build(const std::map<int, assets::DdtTexture>& textures) {
    std::vector<Entry> dxt1, dxt5;
    for (const auto& [key, texture] : textures) {
        const bool isDxt1 = texture.format == assets::DdtFormat::dxt1;
        if ((!isDxt1 && texture.format != assets::DdtFormat::dxt5) || texture.levels.size() != 1) continue;
        const auto& level = texture.levels[0];
        const unsigned w = level.width, h = level.height;
        // Copies and frames work on whole 4x4 blocks. The lower bound also catches a side of 0,
        // which passes the remainder test.
        if (w % 4 || h % 4 || w < 4 || h < 4 || w > kLargestSide || h > kLargestSide) continue;
        // A 64 x 32 DXT1 level needs 16 * 8 * 8 = 1024 bytes; with fewer, the row copies in pack
        // would read past its end.
        const std::size_t needed = std::size_t(w / 4) * (h / 4) * (isDxt1 ? kDxt1Block : kDxt5Block);
        if (level.bytes.size() < needed) continue;
        (isDxt1 ? dxt1 : dxt5).push_back({key, w, h, &level.bytes});
    }
    pack(std::move(dxt1), gfx::BC1, kDxt1Block);
    pack(std::move(dxt5), gfx::BC3, kDxt5Block);
}

void ShadowAtlas::pack(std::vector<Entry> entries, gfx::TextureFormat format, unsigned b) {
    // Tallest first lets a shelf's first entry set its height. The key settles ties, so equal
    // input gives an equal layout.
    std::sort(entries.begin(), entries.end(), [](const Entry& l, const Entry& r) {
        if (l.height != r.height) return l.height > r.height;
        if (l.width != r.width) return l.width > r.width;
        return l.key < r.key;
    });

    struct Placed {
        const Entry* entry;
        unsigned x, y;
    };
    std::vector<Placed> page;
    unsigned x = 0, y = 0, shelf = 0;

    const auto finish = [&] {
        if (page.empty()) return;
        // The height is the smallest power of two, from 8 up, that holds the shelves: 136 used
        // rows give 256.
        unsigned height = 8;
        while (height < y + shelf) height *= 2;
        const unsigned rows = height / 4;
        std::vector<unsigned char> buffer(std::size_t(kPageBlocks) * rows * b, 0);
        const auto at = [&](unsigned bx, unsigned by) { return buffer.data() + (std::size_t(by) * kPageBlocks + bx) * b; };
        const int pageIndex = static_cast<int>(pages.size());
        for (const Placed& p : page) {
            const unsigned bx = p.x / 4, by = p.y / 4, tw = p.entry->width / 4, th = p.entry->height / 4;
            const unsigned char* source = p.entry->level->data();
            for (unsigned r = 0; r < th; ++r) std::memcpy(at(bx, by + r), source + std::size_t(r) * tw * b, std::size_t(tw) * b);
            // The frame repeats the entry's edge texels, made in compressed form.
            const auto frame = [&](unsigned fx, unsigned fy, unsigned sx, unsigned sy, auto mapping) {
                std::memcpy(at(fx, fy), at(sx, sy), b);
                remapBlock(at(fx, fy), b, mapping);
            };
            // A frame block copies the adjoining edge block and spreads its outermost texels:
            // column 0 to the left, column 3 to the right. Filtering at the border then meets the
            // entry's own colours, not a neighbour's.
            for (unsigned r = 0; r < th; ++r) {
                frame(bx - 1, by + r, bx, by + r, [](unsigned, unsigned ty) { return Point{0, ty}; });
                frame(bx + tw, by + r, bx + tw - 1, by + r, [](unsigned, unsigned ty) { return Point{3, ty}; });
            }
            for (unsigned c = 0; c < tw; ++c) {
                frame(bx + c, by - 1, bx + c, by, [](unsigned tx, unsigned) { return Point{tx, 0}; });
                frame(bx + c, by + th, bx + c, by + th - 1, [](unsigned tx, unsigned) { return Point{tx, 3}; });
            }
            frame(bx - 1, by - 1, bx, by, [](unsigned, unsigned) { return Point{0, 0}; });
            frame(bx + tw, by - 1, bx + tw - 1, by, [](unsigned, unsigned) { return Point{3, 0}; });
            frame(bx - 1, by + th, bx, by + th - 1, [](unsigned, unsigned) { return Point{0, 3}; });
            frame(bx + tw, by + th, bx + tw - 1, by + th - 1, [](unsigned, unsigned) { return Point{3, 3}; });

            Place& place = places[p.entry->key];
            place.page = pageIndex;
            // A 128-wide entry at x = 4 gets scale 0.0625 and offset 4 / 2048, so u = 1 lands on
            // 132 / 2048, its right edge without the margin.
            place.scaleU = float(p.entry->width) / kPageWidth;
            place.scaleV = float(p.entry->height) / float(height);
            place.offsetU = float(p.x) / kPageWidth;
            place.offsetV = float(p.y) / float(height);
        }
        pages.push_back(device.createTexture(format, {{kPageWidth, height, buffer.data(), buffer.size()}}));
        bytes += buffer.size();
        page.clear();
    };

    for (const Entry& e : entries) {
        if (x + e.width + 2 * kMargin > kPageWidth) {
            y += shelf;
            x = shelf = 0;
        }
        // After the sort only a shelf's first entry can fail this test, so no shelf is split
        // between pages.
        if (y + e.height + 2 * kMargin > kPageWidth) {
            finish();
            x = y = shelf = 0;
        }
        // The position is that of the image itself, one block inside its reserved rectangle, which
        // leaves room for the frame.
        page.push_back({&e, x + kMargin, y + kMargin});
        x += e.width + 2 * kMargin;
        shelf = std::max(shelf, e.height + 2 * kMargin);
    }
    finish();
}

}  // namespace scene
