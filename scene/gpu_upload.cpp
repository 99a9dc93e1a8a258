/*
 * Translates decoded game textures and raw vertex bytes into the layouts the device takes.
 * samplerFor and uploadTexture read the same decoded texture, one for its sampling words and one
 * for its levels, so a caller needs both results to bind it. convertVertices makes CPU records
 * only and leaves creating the mesh to its caller. It maps each element to a Target first, and
 * that choice fixes both the bounds check and the copy.
 */
#include "scene/gpu_upload.h"

#include <cstring>

namespace scene {

namespace {

// Direct3D 9 numbering of the header's sampler words.
constexpr std::uint32_t kD3dFilterPoint = 1;
constexpr std::uint32_t kD3dAddressClamp = 3;

// D3DDECLTYPE and D3DDECLUSAGE codes of the elements we convert.
constexpr std::uint8_t kTypeFloat2 = 1;
constexpr std::uint8_t kTypeFloat3 = 2;
constexpr std::uint8_t kTypeColour = 4;
constexpr std::uint8_t kUsagePosition = 0;
constexpr std::uint8_t kUsageNormal = 3;
constexpr std::uint8_t kUsageTexCoord = 5;
constexpr std::uint8_t kUploadUsageColour = 10;

gfx::Filter filterFor(std::uint32_t word) { return word == kD3dFilterPoint ? gfx::Nearest : gfx::Linear; }
gfx::AddressMode addressFor(std::uint32_t word) { return word == kD3dAddressClamp ? gfx::Clamp : gfx::Repeat; }

// Where an element writes into the vertex, and how many bytes it reads; null when it is skipped.
enum class Target { none, position, normal, uv, uv2, colour };

// Usage and type must both match, so the fixed-length copies in convertVertices never read more
// bytes than the element's type holds. A third texture coordinate pair has no field and is
// dropped.
Target targetOf(const assets::VertexElement& e) {
    switch (e.usage) {
    case kUsagePosition: return e.type == kTypeFloat3 ? Target::position : Target::none;
    case kUsageNormal: return e.type == kTypeFloat3 ? Target::normal : Target::none;
    case kUsageTexCoord:
        if (e.type != kTypeFloat2) return Target::none;
        return e.usageIndex == 0 ? Target::uv : e.usageIndex == 1 ? Target::uv2 : Target::none;
    case kUploadUsageColour: return e.type == kTypeColour ? Target::colour : Target::none;
    default: return Target::none;
    }
}

// These sizes must stay equal to the copy lengths in convertVertices, whose bounds check relies on
// them.
std::size_t bytesOf(Target t) {
    switch (t) {
    case Target::position:
    case Target::normal: return 12;
    case Target::uv:
    case Target::uv2: return 8;
    case Target::colour: return 4;
    default: return 0;
    }
}

}  // namespace

gfx::Sampler samplerFor(const assets::DdtTexture& texture) {
    gfx::Sampler s;
    s.minFilter = filterFor(texture.minFilter);
    s.magFilter = filterFor(texture.magFilter);
    s.mipFilter = filterFor(texture.mipFilter);
    s.addressU = addressFor(texture.addressU);
    s.addressV = addressFor(texture.addressV);
    s.lodBias = texture.lodBias;
    return s;
}

unsigned uploadTexture(gfx::Device& device, const assets::DdtTexture& texture) {
    if (texture.levels.empty()) return 0;
    gfx::TextureFormat format = gfx::RGBA8;
    switch (texture.format) {
    case assets::DdtFormat::dxt1: format = gfx::BC1; break;
    case assets::DdtFormat::dxt5: format = gfx::BC3; break;
    case assets::DdtFormat::dxt3: format = gfx::BC2; break;
    case assets::DdtFormat::argb32:
    case assets::DdtFormat::xrgb32: format = gfx::RGBA8; break;
    default: return 0;
    }

    std::vector<gfx::TextureLevel> levels;
    levels.reserve(texture.levels.size());
    if (format != gfx::RGBA8) {
        // Compressed blocks go to the device as stored.
        for (const auto& level : texture.levels)
            levels.push_back({level.width, level.height, level.bytes.data(), level.bytes.size()});
        return device.createTexture(format, levels);
    }

    // Stored blue, green, red, alpha; the GPU wants red, green, blue, alpha. Only the kind with
    // alpha (code 21) keeps the file's alpha byte.
    const bool keepAlpha = texture.format == assets::DdtFormat::argb32;
    // Holds the reordered bytes until createTexture has run, because `levels` keeps only pointers
    // to them. Growing the outer vector would move the inner ones without moving their bytes.
    std::vector<std::vector<unsigned char>> copies;
    copies.reserve(texture.levels.size());
    for (const auto& level : texture.levels) {
        const auto& in = level.bytes;
        std::vector<unsigned char> out(in.size(), 0);
        // Stops at the last whole pixel: a level of 10 bytes converts two pixels and leaves bytes
        // 8 and 9 at zero.
        for (std::size_t i = 0; i + 4 <= in.size(); i += 4) {
            // Stored bytes 10, 20, 30, 40 become 30, 20, 10 and then 40, or 255 for the kind
            // without alpha.
            out[i] = in[i + 2];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i];
            out[i + 3] = keepAlpha ? in[i + 3] : 255;
        }
        copies.push_back(std::move(out));
        levels.push_back({level.width, level.height, copies.back().data(), copies.back().size()});
    }
    return device.createTexture(format, levels);
}

std::vector<gfx::Vertex> convertVertices(const std::vector<assets::VertexElement>& elements, unsigned stride,
                                         unsigned count, const unsigned char* data, std::size_t size) {
    std::vector<gfx::Vertex> out;
    if (count == 0) return out;
    gfx::Vertex blank;
    blank.normal = {0, 1, 0};
    blank.colour = {255, 255, 255, 255};
    out.assign(count, blank);

    // Only whole vertices that the bytes hold are read.
    std::size_t present = count;
    // Testing the stride first also keeps the division below from dividing by zero. With a stride
    // of 32 and 100 bytes, a count of 5 gives 3 vertices read and 2 left at their defaults.
    if (stride == 0 || data == nullptr) present = 0;
    else if (size / stride < present) present = size / stride;

    // Each element is copied into its field of every vertex in one pass, the field chosen once.
    for (const auto& element : elements) {
        const Target target = targetOf(element);
        if (target == Target::none) continue;
        // In a stride of 32, a coordinate pair at offset 24 ends exactly at 32 and is kept, while
        // a normal there would need 36 and is skipped.
        if (std::size_t(element.offset) + bytesOf(target) > stride) continue;
        const unsigned char* p = data + element.offset;
        gfx::Vertex* v = out.data();
        switch (target) {
        case Target::position:
            // memcpy is used because nothing guarantees that the file's bytes are aligned for
            // floats.
            for (std::size_t i = 0; i < present; ++i, p += stride) std::memcpy(v[i].position.data(), p, 12);
            break;
        case Target::normal:
            for (std::size_t i = 0; i < present; ++i, p += stride) std::memcpy(v[i].normal.data(), p, 12);
            break;
        case Target::uv:
            for (std::size_t i = 0; i < present; ++i, p += stride) std::memcpy(v[i].uv.data(), p, 8);
            break;
        case Target::uv2:
            for (std::size_t i = 0; i < present; ++i, p += stride) std::memcpy(v[i].uv2.data(), p, 8);
            break;
        case Target::colour:
            // The packed colour is stored blue first, so red and blue change places.
            for (std::size_t i = 0; i < present; ++i, p += stride) v[i].colour = {p[2], p[1], p[0], p[3]};
            break;
        default: break;
        }
    }
    return out;
}

}  // namespace scene
