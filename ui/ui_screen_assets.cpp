// The drawing services of a UI screen: textures by name with language variants, button-prompt
// pictures composed from PNG sheets, bitmap fonts per size tier, the size tier and text scale for
// an output, the horizontal span of an element and the one textured quad everything is drawn with.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <vector>

#include "core/game_files.h"
#include "core/log.h"
#include "core/png.h"
#include "core/text.h"
#include "gamedata/ddt_texture.h"
#include "gamedata/languages.h"
#include "scene/gpu_upload.h"
#include "ui/ui_screen.h"

namespace scene {

namespace {

// Pixels with at least this alpha belong to a prompt picture's opaque box.
constexpr unsigned char kOpaqueAlpha = 16;

// The fallback sampler: quad() uses it for a handle with no entry in `samplers`, such as a font
// page or handle 0, and prompt pictures are registered with it.
const gfx::Sampler kClampLinear{gfx::Linear, gfx::Linear, gfx::Linear, gfx::Clamp, gfx::Clamp, 0};

// A decoded PNG sheet of prompt pictures, kept for the whole run; ok is false when the file
// could not be read or decoded, so each path is read at most once.
struct Sheet {
    unsigned width = 0;
    unsigned height = 0;
    // Four bytes a pixel with the rows packed: readPart finds pixel (x, y) at (y * width + x) * 4.
    std::vector<unsigned char> rgba;
    bool ok = false;
};

// Failures are stored as well, with ok false. The returned reference stays valid while later
// sheets load, because inserting into a std::map does not move its existing entries.
const Sheet& sheet(const std::string& path) {
    static std::map<std::string, Sheet> sheets;
    auto found = sheets.find(path);
    if (found != sheets.end())
        return found->second;
    Sheet loaded;
    if (auto bytes = core::GameFiles::readFile(path))
        loaded.ok = core::readPng(*bytes, loaded.width, loaded.height, loaded.rgba);
    return sheets.emplace(path, std::move(loaded)).first->second;
}

// One picture of a prompt specification: its pixels and its opaque box (x1, y1 exclusive).
struct Part {
    long long width = 0;
    long long height = 0;
    std::vector<unsigned char> rgba;
    long long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// Reads "x,y,w,h", four decimal integers separated by commas.
bool readRectangle(const std::string& text, long long& x, long long& y, long long& w, long long& h) {
    return std::sscanf(text.c_str(), "%lld,%lld,%lld,%lld", &x, &y, &w, &h) == 4;
}

// Copies one piece of a specification ("file" or "file@x,y,w,h") into a Part; false when it
// fails. Rectangles are checked in 64 bits against the sheet before anything is copied.
bool readPart(const std::string& piece, Part& part) {
    std::string file = piece;
    long long x = 0, y = 0, w = 0, h = 0;
    bool cut = false;
    const std::size_t at = piece.rfind('@');
    if (at != std::string::npos && readRectangle(piece.substr(at + 1), x, y, w, h)) {
        file = piece.substr(0, at);
        cut = true;
    }
    const Sheet& source = sheet(file);
    if (!source.ok)
        return false;
    const long long sheetWidth = source.width, sheetHeight = source.height;
    if (cut) {
        // The limit is written as x > sheetWidth - w because x + w could overflow for a huge x.
        // With a sheet 128 wide and w = 32, the last x accepted is 96.
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > sheetWidth - w || y > sheetHeight - h)
            return false;
    } else {
        w = sheetWidth;
        h = sheetHeight;
    }
    part.width = w;
    part.height = h;
    part.rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (long long row = 0; row < h; ++row)
        std::copy_n(source.rgba.begin() + static_cast<std::ptrdiff_t>(((y + row) * sheetWidth + x) * 4), w * 4,
                    part.rgba.begin() + static_cast<std::ptrdiff_t>(row * w * 4));

    // The box starts inside out, so the first opaque pixel sets all four edges and later ones can
    // only widen it.
    part.x0 = w;
    part.y0 = h;
    part.x1 = part.y1 = 0;
    for (long long row = 0; row < h; ++row)
        for (long long column = 0; column < w; ++column)
            if (part.rgba[static_cast<std::size_t>((row * w + column) * 4 + 3)] >= kOpaqueAlpha) {
                part.x0 = std::min(part.x0, column);
                part.x1 = std::max(part.x1, column + 1);
                part.y0 = std::min(part.y0, row);
                part.y1 = std::max(part.y1, row + 1);
            }
    // x1 is at least 1 once any pixel has passed the alpha test, so 0 means none did. The whole
    // picture then counts as the box, which gives a faint picture its full width in a row.
    if (part.x1 == 0) {
        part.x0 = part.y0 = 0;
        part.x1 = w;
        part.y1 = h;
    }
    return true;
}

// The picture of a whole specification: one piece whole, or several pieces' opaque boxes side
// by side with a gap of a sixth of the height. Empty when a piece fails or nothing is left.
bool composePicture(const std::string& specification, long long& width, long long& height,
                    std::vector<unsigned char>& rgba) {
    // Pieces are separated by '|'. One failing piece fails the whole specification, so a picture
    // is never made with a part left out.
    std::vector<Part> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = specification.find('|', start);
        Part part;
        if (!readPart(specification.substr(start, bar == std::string::npos ? std::string::npos : bar - start), part))
            return false;
        parts.push_back(std::move(part));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // A single piece keeps its full rectangle with its transparent margins; trimming to the opaque
    // box happens only when pieces are joined.
    if (parts.size() == 1) {
        width = parts[0].width;
        height = parts[0].height;
        rgba = std::move(parts[0].rgba);
        return width > 0;
    }
    // The rows kept run from the highest opaque row of any piece to the lowest. All pieces share
    // this range, so they keep their vertical positions relative to each other instead of each
    // moving up to its own top.
    long long top = parts[0].y0, bottom = parts[0].y1;
    for (const Part& part : parts) {
        top = std::min(top, part.y0);
        bottom = std::max(bottom, part.y1);
    }
    height = bottom - top;
    // Gaps lie only between pieces. Two boxes 30 and 20 pixels wide with a common height of 48 get
    // one gap of 8, a total width of 58.
    const long long gap = height / 6;
    width = gap * static_cast<long long>(parts.size() - 1);
    for (const Part& part : parts)
        width += part.x1 - part.x0;
    if (width <= 0 || height <= 0)
        return false;
    // Zero filling matters: the gaps, and the rows below the end of a shorter piece, are never
    // written and must stay transparent.
    rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
    long long left = 0;
    for (const Part& part : parts) {
        const long long columns = part.x1 - part.x0;
        // `top` can lie above this piece's own opaque box but not outside its pixels; the second
        // condition stops the copy at the piece's last row when another piece reaches lower.
        for (long long row = 0; row < height && top + row < part.height; ++row)
            std::copy_n(part.rgba.begin() + static_cast<std::ptrdiff_t>(((top + row) * part.width + part.x0) * 4),
                        columns * 4, rgba.begin() + static_cast<std::ptrdiff_t>((row * width + left) * 4));
        left += columns + gap;
    }
    return true;
}

}  // namespace

// Asks the prompt resolver before looking in the cache, so a resolver that is replaced or changes
// its answer takes effect on the next call, even for a name whose game texture is already loaded.
unsigned UiScreen::texture(const std::string& name) {
    const std::string key = core::toLower(name);
    if (const auto& resolver = promptResolver()) {
        const std::string specification = resolver(key);
        if (!specification.empty())
            return promptPicture(specification);
    }
    if (const auto found = textures.find(key); found != textures.end())
        return found->second;

    std::optional<core::GameFiles::Bytes> bytes;
    // The plain name wins over the variants; next comes the current language's letter, and "_e" is
    // the last resort.
    for (const std::string& variant : {key, key + "_" + assets::language().letter, key + "_e"}) {
        bytes = files.read("textures\\" + variant + ".ddt");
        if (bytes)
            break;
    }
    unsigned handle = 0;
    if (!bytes) {
        core::log(2, "ui texture not found: " + name);
    } else {
        try {
            const assets::DdtTexture parsed = assets::parseDdt(*bytes, key);
            handle = uploadTexture(device, parsed);
            if (handle) {
                gfx::Sampler sampler = samplerFor(parsed);
                // The texture's own addressing is replaced by clamping, so that linear filtering
                // at a quad's border does not blend in texels from the opposite edge.
                sampler.addressU = sampler.addressV = gfx::Clamp;
                samplers[handle] = sampler;
            }
        } catch (const std::exception& error) {
            core::log(2, error.what());
            handle = 0;
        }
    }
    // Stored even when 0, so a missing or broken texture costs one search and one log line rather
    // than one for every draw.
    textures[key] = handle;
    return handle;
}

// Shares the `textures` cache with the game's textures; the "file:" prefix keeps a specification
// from being taken for a texture name. A failed picture is cached as 0 too.
unsigned UiScreen::promptPicture(const std::string& specification) {
    const std::string key = "file:" + specification;
    if (const auto found = textures.find(key); found != textures.end())
        return found->second;
    long long width = 0, height = 0;
    std::vector<unsigned char> rgba;
    unsigned handle = 0;
    try {
        if (composePicture(specification, width, height, rgba)) {
            handle = device.createTexture(gfx::RGBA8, {gfx::TextureLevel{static_cast<std::uint32_t>(width),
                                                                         static_cast<std::uint32_t>(height),
                                                                         rgba.data(), rgba.size()}});
            if (handle)
                samplers[handle] = kClampLinear;
        }
    } catch (const std::exception& error) {
        core::log(2, error.what());
        handle = 0;
    }
    if (!handle)
        core::log(2, "prompt picture not found: " + specification);
    textures[key] = handle;
    return handle;
}

// The result is owned by `fonts`, so callers must not delete it. It is cached under the tier asked
// for, not the tier loaded: Font::tier tells which file was really used, and tierScale needs that.
UiScreen::Font* UiScreen::font(const std::string& name, int tier) {
    const std::string key = core::toLower(name) + "_" + std::to_string(tier);
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second.get();
    std::unique_ptr<Font> loaded;
    auto bytes = files.read("fonts\\" + key + ".d8f");
    int loadedTier = tier;
    if (!bytes) {
        // A game without the font at this size has it at others: the nearest one (the larger of
        // two as near) stands in, and its users scale it to this size.
        std::vector<int> others(std::begin(kFontTiers), std::end(kFontTiers));
        // For tier 1024 the order tried is 800 (224 away), 1280 (256), 640 (384) and 1600 (576),
        // after 1024 itself, which the loop skips because it has already failed.
        std::stable_sort(others.begin(), others.end(), [tier](int a, int b) {
            const int da = std::abs(a - tier), db = std::abs(b - tier);
            return da != db ? da < db : a > b;
        });
        for (const int other : others) {
            if (other == tier)
                continue;
            bytes = files.read("fonts\\" + core::toLower(name) + "_" + std::to_string(other) + ".d8f");
            if (bytes) {
                loadedTier = other;
                break;
            }
        }
    }
    if (!bytes) {
        core::log(2, "ui font not found: " + key);
    } else {
        loaded = std::make_unique<Font>();
        loaded->tier = loadedTier;
        try {
            loaded->font = assets::parseD8f(*bytes, key);
            for (std::uint32_t page = 0; page < loaded->font.pages.size(); ++page) {
                const std::vector<unsigned char> pixels = loaded->font.rgba(page);
                const assets::D8fPage& source = loaded->font.pages[page];
                // Pages are pushed in file order, so index i here is the texture of font.pages[i].
                loaded->pages.push_back(device.createTexture(
                    gfx::RGBA8, {gfx::TextureLevel{source.width, source.height, pixels.data(), pixels.size()}}));
            }
        } catch (const std::exception& error) {
            core::log(2, error.what());
            // Font holds bare handles and has no destructor that frees them, so the pages uploaded
            // before the error must be destroyed before the record is dropped.
            for (unsigned page : loaded->pages)
                device.destroyTexture(page);
            loaded.reset();
        }
    }
    Font* result = loaded.get();
    fonts[key] = std::move(loaded);
    return result;
}

// A 1024 file standing in for tier 1280 gives 1.25. A font whose tier was never set is drawn
// unscaled.
float UiScreen::tierScale(const Font& font, int tier) {
    return font.tier > 0 ? static_cast<float>(tier) / static_cast<float>(font.tier) : 1.0f;
}

// Both dimensions must reach a tier, so a wide output is usually limited by its height: 1920 x
// 1080 misses 1200 and gets 1280, and 1280 x 720 misses 768 and gets 800.
int UiScreen::fontWidth(float width, float height) const {
    if (width >= 1600 && height >= 1200)
        return 1600;
    if (width >= 1280 && height >= 960)
        return 1280;
    if (width >= 1024 && height >= 768)
        return 1024;
    if (width >= 800 && height >= 600)
        return 800;
    return 640;
}

// The factor applied to the output size before choosing a tier; the text is drawn at 1 / c.
float UiScreen::textCorrection(float height) {
    // Small outputs load a font of a larger tier and draw it at half size: 640 x 480 is treated as
    // 1280 x 960.
    if (height < 720)
        return 2;
    // Large outputs do the reverse: at 3840 x 2160 the factor is 1/2, the tier is chosen for 1920
    // x 1080, giving 1280, and the text is drawn twice as large.
    if (height >= 2160)
        return 1 / std::floor(height / 1080);
    return 1;
}

int UiScreen::nativeFontWidth(float width, float height) const {
    const float c = textCorrection(height);
    return fontWidth(width * c, height * c);
}

// Null when the property is missing, has no words or names a font that cannot be loaded; `scale`
// is then 1.
UiScreen::Font* UiScreen::fontFor(const assets::UiProperty* property, float unitWidth, float& scale) {
    scale = 1;
    if (!property || property->args.empty())
        return nullptr;
    if (spanFonts) {
        Font* found = font(property->args[0], fontWidth(unitWidth, 0.75f * unitWidth));
        if (found)
            scale = unitWidth / static_cast<float>(found->tier);
        return found;
    }
    const int tier = nativeFontWidth(outputWidth, outputHeight);
    Font* found = font(property->args[0], tier);
    if (found)
        scale = tierScale(*found, tier) / textCorrection(outputHeight);
    return found;
}

UiScreen::Span UiScreen::span(float x, float width, int mode, float parentX, float parentWidth) const {
    const float W = outputWidth, H = outputHeight;
    // The side is decided by the parent when there is one, so that all children of a panel move
    // with it instead of splitting between left and right.
    const float sideX = parentWidth > 0 ? parentX : x;
    const float sideWidth = parentWidth > 0 ? parentWidth : width;
    enum { Left, Centre, Right } side = Centre;
    // Anything at least 0.9 wide counts as centred; narrower ones belong to a side when their
    // centre lies below 0.3 or above 0.7.
    if (sideWidth < 0.9f) {
        const float centre = sideX + sideWidth / 2;
        side = centre < 0.3f ? Left : centre > 0.7f ? Right : Centre;
    }
    if (fourByThree) {
        // Elements are fitted into a 4:3 area of full height. At 1280 x 720 it is 960 wide, with a
        // margin of 160 for centred elements, 0 for left ones and 320 for right ones. Nearly
        // full-width elements still stretch over the whole output.
        const float area = H * 4 / 3;
        if (width >= 0.9f || area >= W)
            return {x * W, width * W, W};
        const float margin = side == Left ? 0 : side == Right ? W - area : (W - area) / 2;
        return {x * area + margin, width * area, area};
    }
    // The layout area is 16:9, or the full width on a narrower output. At 2560 x 1080 it is 1920
    // wide with a margin of 320 on each side.
    const float area = H * 16 / 9;
    const float l = std::min(area, W);
    float margin = (W - l) / 2;
    if (anchorSides && side != Centre)
        margin = side == Left ? 0 : W - l;
    float left = x * l + margin;
    float right = (x + width) * l + margin;
    // On outputs wider than 16:9, mode 1 extends whichever edge touches the window's border, and
    // mode 2 does so only when both do. At 2560 x 1080 in mode 1, x = 0 with width 0.2 runs from 0
    // to 704: the left edge moves out to the border, the right one stays at 384 + 320.
    if (W > area && (mode == 1 || (mode == 2 && x <= 0.01f && x + width >= 0.99f))) {
        if (x <= 0.01f)
            left = x * area;
        // Measured back from the right border, so an element reaching past 1 keeps its overhang
        // there.
        if (x + width >= 0.99f)
            right = W - (1 - (x + width)) * area;
    }
    return {left, right - left, l};
}

void UiScreen::quad(gfx::Device& target, const float corners[4][2], unsigned textureHandle, const float uv[4],
                    const float colour[4], bool additive, const float cornerColours[4][4]) const {
    gfx::DrawCall call;
    call.mesh = quadMesh;
    call.firstIndex = 0;
    call.indexCount = 6;
    call.albedo = textureHandle;
    const auto sampler = samplers.find(textureHandle);
    call.albedoSampler = sampler != samplers.end() ? sampler->second : kClampLinear;
    // Scale first, then offset, mapping the mesh's 0 to 1 onto the uv rectangle; swapping left and
    // right, or top and bottom, mirrors the picture.
    call.uvTransform = {uv[2] - uv[0], uv[3] - uv[1], uv[0], uv[1]};
    // With corner colours `colour` is not read at all, so any alpha must already be in the corner
    // values.
    if (cornerColours) {
        call.tint = {1, 1, 1, 1};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                call.screen.cornerColours[i][j] = cornerColours[i][j];
        call.screen.useCornerColours = true;
        call.shading = gfx::VertexColour;
    } else {
        call.tint = {colour[0], colour[1], colour[2], colour[3]};
        call.shading = gfx::Unlit;
    }
    call.blend = additive ? gfx::AlphaAdd : gfx::Blend;
    call.screenSpace = true;
    call.screen.clipRect = clip;
    // Mesh point (u, v) lands on corner 0 + u (corner 1 - corner 0) + v (corner 3 - corner 0),
    // then pixels become clip space.
    const float W = outputWidth, H = outputHeight;
    core::Mat4& m = call.model;
    // For a full-screen rectangle at W = 1280, the x scale is 2 and the offset -1, so u from 0 to
    // 1 covers -1 to 1. The y row has its signs reversed because pixels count downwards and clip
    // space upwards.
    m.at(0, 0) = 2 * (corners[1][0] - corners[0][0]) / W;
    m.at(0, 1) = 2 * (corners[3][0] - corners[0][0]) / W;
    m.at(0, 3) = 2 * corners[0][0] / W - 1;
    m.at(1, 0) = -2 * (corners[1][1] - corners[0][1]) / H;
    m.at(1, 1) = -2 * (corners[3][1] - corners[0][1]) / H;
    m.at(1, 3) = 1 - 2 * corners[0][1] / H;
    target.draw(call);
}

void UiScreen::rect(gfx::Device& target, float x, float y, float width, float height, unsigned textureHandle,
                    const float uv[4], const float colour[4], bool additive, const float cornerColours[4][4]) const {
    const float corners[4][2] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    quad(target, corners, textureHandle, uv, colour, additive, cornerColours);
}

}  // namespace scene
