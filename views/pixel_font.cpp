/*
 * Paints a table of text patterns into one texture and then draws text as a textured quad for each
 * printable byte. The table becomes a map at program start, and the constructor copies each
 * well-formed pattern into its cell of a 16 by 6 grid. Painting and drawing each work out a
 * character's cell on their own, so the two formulas must agree. Text and plain rectangles share
 * one helper that turns virtual units into clip space. The width calculation repeats the pen step
 * of drawing, so they must change together.
 */
#include "views/pixel_font.h"

#include "views/font_atlas.h"

#include <cctype>
#include <map>
#include <vector>

namespace play {

namespace {

// One 8-pixel cell for each code from 32 to 127: 16 columns make 128 pixels across, 6 rows make 48
// down. Change these numbers together.
constexpr int kAtlasWidth = 128;
constexpr int kAtlasHeight = 48;
constexpr int kCell = 8;
constexpr int kColumns = 16;
constexpr int kRows = 6;
constexpr int kGlyphColumns = 5;
// Letters are 7 cells high; each byte advances 6 cells (one empty column between letters).
constexpr float kLetterRows = 7;
constexpr float kAdvance = 6;
constexpr float kVirtualHeight = 720;

// The rows are adjacent literals that the language joins into one string, so a forgotten row still
// builds and shows only in the length the constructor checks.
struct GlyphEntry {
    char character;
    const char* pattern;
};

// Rows of 5 cells top first, "#" set. g, j, p, q, y and the comma have an eighth row below the
// baseline.
constexpr GlyphEntry kGlyphTable[] = {
    {'!', "..#.." "..#.." "..#.." "..#.." "..#.." "....." "..#.."},
    {'"', ".#.#." ".#.#." "....." "....." "....." "....." "....."},
    {'#', ".#.#." ".#.#." "#####" ".#.#." "#####" ".#.#." ".#.#."},
    {'$', "..#.." ".####" "#.#.." ".###." "..#.#" "####." "..#.."},
    {'%', "##..." "##..#" "...#." "..#.." ".#..." "#..##" "...##"},
    {'&', ".##.." "#..#." "#.#.." ".#..." "#.#.#" "#..#." ".##.#"},
    {'\'', "..#.." "..#.." ".#..." "....." "....." "....." "....."},
    {'(', "...#." "..#.." ".#..." ".#..." ".#..." "..#.." "...#."},
    {')', ".#..." "..#.." "...#." "...#." "...#." "..#.." ".#..."},
    {'*', "....." "..#.." "#.#.#" ".###." "#.#.#" "..#.." "....."},
    {'+', "....." "..#.." "..#.." "#####" "..#.." "..#.." "....."},
    {',', "....." "....." "....." "....." "....." ".##.." "..#.." ".#..."},
    {'-', "....." "....." "....." "#####" "....." "....." "....."},
    {'.', "....." "....." "....." "....." "....." "##..." "##..."},
    {'/', "....." "....#" "...#." "..#.." ".#..." "#...." "....."},
    {'0', ".###." "#...#" "#..##" "#.#.#" "##..#" "#...#" ".###."},
    {'1', "..#.." ".##.." "..#.." "..#.." "..#.." "..#.." ".###."},
    {'2', ".###." "#...#" "....#" "...#." "..#.." ".#..." "#####"},
    {'3', "#####" "...#." "..#.." "...#." "....#" "#...#" ".###."},
    {'4', "...#." "..##." ".#.#." "#..#." "#####" "...#." "...#."},
    {'5', "#####" "#...." "####." "....#" "....#" "#...#" ".###."},
    {'6', "..##." ".#..." "#...." "####." "#...#" "#...#" ".###."},
    {'7', "#####" "....#" "...#." "..#.." ".#..." ".#..." ".#..."},
    {'8', ".###." "#...#" "#...#" ".###." "#...#" "#...#" ".###."},
    {'9', ".###." "#...#" "#...#" ".####" "....#" "...#." ".##.."},
    {':', "....." ".##.." ".##.." "....." "..##." "..##." "....."},
    {';', "....." ".##.." ".##.." "....." ".##.." "..#.." ".#..."},
    {'<', "...#." "..#.." ".#..." "#...." ".#..." "..#.." "...#."},
    {'=', "....." "....." "#####" "....." "#####" "....." "....."},
    {'>', ".#..." "..#.." "...#." "....#" "...#." "..#.." ".#..."},
    {'?', ".###." "#...#" "....#" "...#." "..#.." "....." "..#.."},
    {'@', ".###." "#...#" "....#" ".##.#" "#.#.#" "#.#.#" ".###."},
    {'A', ".###." "#...#" "#...#" "#####" "#...#" "#...#" "#...#"},
    {'B', "####." "#...#" "#...#" "####." "#...#" "#...#" "####."},
    {'C', ".###." "#...#" "#...." "#...." "#...." "#...#" ".###."},
    {'D', "###.." "#..#." "#...#" "#...#" "#...#" "#..#." "###.."},
    {'E', "#####" "#...." "#...." "####." "#...." "#...." "#####"},
    {'F', "#####" "#...." "#...." "####." "#...." "#...." "#...."},
    {'G', ".###." "#...#" "#...." "#.###" "#...#" "#...#" ".####"},
    {'H', "#...#" "#...#" "#...#" "#####" "#...#" "#...#" "#...#"},
    {'I', ".###." "..#.." "..#.." "..#.." "..#.." "..#.." ".###."},
    {'J', "..###" "...#." "...#." "...#." "...#." "#..#." ".##.."},
    {'K', "#...#" "#..#." "#.#.." "##..." "#.#.." "#..#." "#...#"},
    {'L', "#...." "#...." "#...." "#...." "#...." "#...." "#####"},
    {'M', "#...#" "##.##" "#.#.#" "#.#.#" "#...#" "#...#" "#...#"},
    {'N', "#...#" "#...#" "##..#" "#.#.#" "#..##" "#...#" "#...#"},
    {'O', ".###." "#...#" "#...#" "#...#" "#...#" "#...#" ".###."},
    {'P', "####." "#...#" "#...#" "####." "#...." "#...." "#...."},
    {'Q', ".###." "#...#" "#...#" "#...#" "#.#.#" "#..#." ".##.#"},
    {'R', "####." "#...#" "#...#" "####." "#.#.." "#..#." "#...#"},
    {'S', ".####" "#...." "#...." ".###." "....#" "....#" "####."},
    {'T', "#####" "..#.." "..#.." "..#.." "..#.." "..#.." "..#.."},
    {'U', "#...#" "#...#" "#...#" "#...#" "#...#" "#...#" ".###."},
    {'V', "#...#" "#...#" "#...#" "#...#" "#...#" ".#.#." "..#.."},
    {'W', "#...#" "#...#" "#...#" "#.#.#" "#.#.#" "#.#.#" ".#.#."},
    {'X', "#...#" "#...#" ".#.#." "..#.." ".#.#." "#...#" "#...#"},
    {'Y', "#...#" "#...#" ".#.#." "..#.." "..#.." "..#.." "..#.."},
    {'Z', "#####" "....#" "...#." "..#.." ".#..." "#...." "#####"},
    {'[', ".###." ".#..." ".#..." ".#..." ".#..." ".#..." ".###."},
    {'\\', "....." "#...." ".#..." "..#.." "...#." "....#" "....."},
    {']', ".###." "...#." "...#." "...#." "...#." "...#." ".###."},
    {'^', "..#.." ".#.#." "#...#" "....." "....." "....." "....."},
    {'_', "....." "....." "....." "....." "....." "....." "#####"},
    {'`', ".#..." "..#.." "....." "....." "....." "....." "....."},
    {'a', "....." "....." ".###." "....#" ".####" "#...#" ".####"},
    {'b', "#...." "#...." "#.##." "##..#" "#...#" "#...#" "####."},
    {'c', "....." "....." ".###." "#...." "#...." "#...#" ".###."},
    {'d', "....#" "....#" ".##.#" "#..##" "#...#" "#...#" ".####"},
    {'e', "....." "....." ".###." "#...#" "#####" "#...." ".###."},
    {'f', "..##." ".#..#" ".#..." "###.." ".#..." ".#..." ".#..."},
    {'g', "....." "....." ".####" "#...#" "#...#" ".####" "....#" ".###."},
    {'h', "#...." "#...." "#.##." "##..#" "#...#" "#...#" "#...#"},
    {'i', "..#.." "....." ".##.." "..#.." "..#.." "..#.." ".###."},
    {'j', "...#." "....." "..##." "...#." "...#." "...#." "#..#." ".##.."},
    {'k', "#...." "#...." "#..#." "#.#.." "##..." "#.#.." "#..#."},
    {'l', ".##.." "..#.." "..#.." "..#.." "..#.." "..#.." ".###."},
    {'m', "....." "....." "##.#." "#.#.#" "#.#.#" "#...#" "#...#"},
    {'n', "....." "....." "#.##." "##..#" "#...#" "#...#" "#...#"},
    {'o', "....." "....." ".###." "#...#" "#...#" "#...#" ".###."},
    {'p', "....." "....." "####." "#...#" "#...#" "####." "#...." "#...."},
    {'q', "....." "....." ".####" "#...#" "#...#" ".####" "....#" "....#"},
    {'r', "....." "....." "#.##." "##..#" "#...." "#...." "#...."},
    {'s', "....." "....." ".###." "#...." ".###." "....#" "####."},
    {'t', ".#..." ".#..." "###.." ".#..." ".#..." ".#..#" "..##."},
    {'u', "....." "....." "#...#" "#...#" "#...#" "#..##" ".##.#"},
    {'v', "....." "....." "#...#" "#...#" "#...#" ".#.#." "..#.."},
    {'w', "....." "....." "#...#" "#...#" "#.#.#" "#.#.#" ".#.#."},
    {'x', "....." "....." "#...#" ".#.#." "..#.." ".#.#." "#...#"},
    {'y', "....." "....." "#...#" "#...#" "#...#" ".####" "....#" ".###."},
    {'z', "....." "....." "#####" "...#." "..#.." ".#..." "#####"},
    {'{', "...##" "..#.." "..#.." ".#..." "..#.." "..#.." "...##"},
    {'|', "..#.." "..#.." "..#.." "..#.." "..#.." "..#.." "..#.."},
    {'}', "##..." "..#.." "..#.." "...#." "..#.." "..#.." "##..."},
    {'~', "....." "....." ".#..." "#.#.#" "...#." "....." "....."},
};

// Filled during static initialisation, so a font built by another file's global object could find
// it still empty.
const std::map<char, std::string> kGlyphs = [] {
    std::map<char, std::string> glyphs;
    for (const GlyphEntry& entry : kGlyphTable)
        glyphs.emplace(entry.character, entry.pattern);
    return glyphs;
}();

// The quad from (x, y) to (x + w, y + h) in virtual units, mapped straight to clip space.
gfx::DrawCall screenQuad(unsigned mesh, float x, float y, float w, float h, float aspect, const float* colour) {
    // 16:9 gives 720 * 16 / 9 = 1280 units, so a unit is as long across as it is down.
    const float virtualWidth = kVirtualHeight * aspect;
    gfx::DrawCall call;
    call.mesh = mesh;
    call.firstIndex = 0;
    call.indexCount = 6;
    call.albedoSampler = {gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0};
    call.blend = gfx::Blend;
    call.shading = gfx::Unlit;
    call.screenSpace = true;
    // Clip space runs from -1 to 1 with y upwards while virtual y runs downwards, hence the
    // negative height. At 16:9, x = 640 gives 640 * 2 / 1280 - 1 = 0, the middle, and y = 720
    // gives 1 - 2 = -1, the bottom edge.
    call.model.at(0, 0) = w * 2 / virtualWidth;
    call.model.at(1, 1) = -h * 2 / kVirtualHeight;
    call.model.at(0, 3) = x * 2 / virtualWidth - 1;
    call.model.at(1, 3) = 1 - y * 2 / kVirtualHeight;
    // The pointer must lead to at least four floats.
    call.tint = {colour[0], colour[1], colour[2], colour[3]};
    return call;
}

}  // namespace

PixelFont::PixelFont(gfx::Device& device) : device_(&device) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight * 4, 0);
    for (const auto& [character, pattern] : kGlyphs) {
        // The row count below comes from the length, and a ninth row would run into the cell
        // underneath. A skipped character leaves a gap when drawn.
        if (pattern.size() != 35 && pattern.size() != 40)
            continue;
        // Through unsigned char, so the code is not negative where char is signed. 'A' is 65, and
        // 65 - 32 = 33 is column 1 of row 2: left 8, top 16.
        const int code = static_cast<unsigned char>(character);
        const int left = (code - 32) % kColumns * kCell;
        const int top = (code - 32) / kColumns * kCell;
        const int rows = static_cast<int>(pattern.size()) / kGlyphColumns;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < kGlyphColumns; ++k) {
                if (pattern[static_cast<std::size_t>(r * kGlyphColumns + k)] != '#')
                    continue;
                // The top row of 'A' has its first set cell at k = 1, so its bytes start at (16 *
                // 128 + 8 + 1) * 4 = 8228.
                const std::size_t at = (static_cast<std::size_t>(top + r) * kAtlasWidth + left + k) * 4;
                // Set cells become opaque white, which leaves the colour to the tint; the others
                // stay zero.
                for (int c = 0; c < 4; ++c)
                    pixels[at + c] = 255;
            }
    }
    const FontAtlas atlas =
        createFontAtlas(device, gfx::TextureLevel{kAtlasWidth, kAtlasHeight, pixels.data(), pixels.size()});
    texture_ = atlas.texture;
    mesh_ = atlas.mesh;
}

// Copying is deleted in the class because a second owner would destroy the same mesh and texture
// again.
PixelFont::~PixelFont() {
    device_->destroyMesh(mesh_);
    device_->destroyTexture(texture_);
}

// The pen moves by the same step for every byte, drawn or not, and a newline is just another gap.
// The mesh and texture belong to the constructor's device, so pass that one.
void PixelFont::draw(gfx::Device& device, const std::string& text, float x, float y, float size,
                     const float* colour, Case letterCase) const {
    // One cell in virtual units. Size 14 gives u = 2: the quad is 16 by 16, a capital covers up to
    // 10 by 14 of it, and the pen steps 12.
    const float u = size / kLetterRows;
    float pen = x;
    for (char byte : text) {
        // toupper is undefined for negative values other than EOF, so the byte is made unsigned
        // first.
        int c = static_cast<unsigned char>(byte);
        if (letterCase == upper)
            c = std::toupper(c);
        // Spaces, control characters and the bytes of UTF-8 sequences get no quad but still
        // advance, so an accented letter of two bytes leaves two gaps.
        if (c >= 0x21 && c <= 0x7E) {
            // The quad covers the whole cell, so an eighth row hangs below y + size. It is 2 cells
            // wider than the pen step, but only empty columns overlap the next letter.
            gfx::DrawCall call = screenQuad(mesh_, pen, y, kCell * u, kCell * u, device.frameAspect(), colour);
            call.albedo = texture_;
            // Scale to one cell, then the offset of that cell. The column needs no - 32 because 32
            // is a multiple of 16: 'A' gives 65 % 16 = 1, so 1/16 across, and 33 / 16 = 2, so 2/6
            // down.
            call.uvTransform = {1.0f / kColumns, 1.0f / kRows, static_cast<float>(c % kColumns) / kColumns,
                                static_cast<float>((c - 32) / kColumns) / kRows};
            device.draw(call);
        }
        pen += kAdvance * u;
    }
}

// Sets neither albedo nor uvTransform, so both keep the call's defaults.
void PixelFont::rect(gfx::Device& device, float x, float y, float w, float h, const float* colour) const {
    device.draw(screenQuad(mesh_, x, y, w, h, device.frameAspect(), colour));
}

std::string PixelFont::pattern(char character) {
    const auto found = kGlyphs.find(character);
    return found == kGlyphs.end() ? std::string() : found->second;
}

// Counts bytes, as the drawing does. Three letters of size 14 take 14 * (6 * 3 - 1) / 7 = 34
// units: three steps of 12 less an empty column of 2.
float PixelFont::width(const std::string& text, float size) {
    // The formula would give -size / 7 for an empty text.
    if (text.empty())
        return 0;
    return size * (kAdvance * static_cast<float>(text.size()) - 1) / kLetterRows;
}

}  // namespace play
