/*
 * Turns the files of one track route into device meshes, textures and a flat list of draws. The
 * constructor runs load, which reads the directories and the atmosphere, makes the layers' draws,
 * then the node files' draws, then fixes the drawing order and at last merges small static draws
 * into batches. Movers, spinners and batches refer to draws by index, so that order of steps
 * matters. Materials, textures and shadow maps are made at first use and cached, and a failed
 * texture is cached as handle 0. Missing route files throw, while damaged layers, node files and
 * textures are logged and skipped.
 */
#include "scene/track_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/dds_texture.h"
#include "gamedata/ddt_texture.h"
#include "scene/environment_map.h"
#include "scene/gpu_upload.h"

namespace scene {

namespace {

// Read by addLayer for each object it converts. While it is off no mesh source is kept, so
// mergeDraws finds no candidates; a model that is already loaded does not change.
std::atomic<bool> g_merging{true};

const char* const kTimes[] = {"morn", "noon", "eve", "night"};
// Indexed by the whole part of the atmosphere's ShadowSet number. The names are the same ones load
// builds from "shad_" and the time of day.
const char* const kShadowSets[] = {"shad_morn", "shad_noon", "shad_eve", "shad_night"};

// The variant bits of a race's lighting.
constexpr std::uint32_t kVariantDay = 1;
// Wet is multiplied in, not or-ed: a dry day is 1, a wet day 1 * 2 = 2, a dry night 4 and a wet
// night 4 * 2 = 8. Each combination is thus one bit of its own, which the layer masks are tested
// against.
constexpr std::uint32_t kVariantWet = 2;
constexpr std::uint32_t kVariantNight = 4;

constexpr unsigned kBuildingsCubeSize = 128;
// A mesh with more vertices than this keeps no copy in main memory after its upload, and without
// that copy its draws can't be merged.
constexpr std::size_t kMergeSourceVertices = 2048;
constexpr std::size_t kNodeDrawsRoom = 4096;
// Added to a draw's radius after scaling, so the margin is in world units and equally wide for
// small and large objects.
constexpr float kCullingMargin = 200;
// Objects with a larger radius do not widen the track's bounds, so one huge object can't stretch
// them.
constexpr float kLargestBoundedRadius = 10000;
// Multiplied by a radius squared, and the result is a squared distance: a radius of 10 gives
// 500000, which load turns into about 707.
constexpr float kMirrorRadiusFactor = 5000;
constexpr float kTreeColourDefault = 128.0f / 255.0f;

const char* const kRoadNoise = "roadnoise_DXT1.dds";
const char* const kNoise = "noise2_64_DXT3.dds";
const char* const kNightCamber = "proc_material_tarmacnight_camber_function.dds";

// ---- properties of a track material, read by position ----

const std::vector<unsigned char>* wordProperty(const assets::TrackMaterial& record, std::size_t n) {
    // A property of any length other than four bytes counts as missing, so callers may read four
    // bytes from the result without a check. The pointer refers into the record and lives only as
    // long as it.
    if (n >= record.properties.size() || record.properties[n].size() != 4) return nullptr;
    return &record.properties[n];
}

// Puts the bytes together lowest first whatever the host's byte order is: 00 00 80 3F gives
// 0x3F800000, which floatProperty returns as 1.0. The caller must pass at least four bytes.
std::uint32_t wordOf(const std::vector<unsigned char>& bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// The fallback stands in only for a missing property; a stored NaN or infinity is returned as it
// is, so callers that need an integer must go through fitsInt.
float floatProperty(const assets::TrackMaterial& record, std::size_t n, float fallback) {
    const auto* bytes = wordProperty(record, n);
    if (!bytes) return fallback;
    const std::uint32_t word = wordOf(*bytes);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// Any bit set counts as true, so an integer 1 and a float 1.0 both switch the flag on. A missing
// property is false.
bool flagProperty(const assets::TrackMaterial& record, std::size_t n) {
    const auto* bytes = wordProperty(record, n);
    return bytes && wordOf(*bytes) != 0;
}

// A float of the file that becomes an integer: NaN or a value outside the integers gives the
// fallback rather than an undefined conversion.
bool fitsInt(double value) {
    // The bounds lie one outside the integers and are exclusive, because the conversion drops the
    // fraction: 2147483647.5 still fits, 2147483648 does not. The sums are done in double, which
    // holds both bounds exactly, and NaN fails both comparisons.
    return value > double(std::numeric_limits<int>::min()) - 1 && value < double(std::numeric_limits<int>::max()) + 1;
}

// Truncates toward zero, so 3.9 gives 3. The same fallback serves for a missing property and for
// one that does not fit an integer.
int numberProperty(const assets::TrackMaterial& record, std::size_t n, int fallback) {
    const auto* bytes = wordProperty(record, n);
    if (!bytes) return fallback;
    const float value = floatProperty(record, n, 0);
    return fitsInt(value) ? static_cast<int>(value) : fallback;
}

int roundedProperty(const assets::TrackMaterial& record, std::size_t n, float fallback, int invalid) {
    const float value = floatProperty(record, n, fallback);
    return fitsInt(std::round(value)) ? static_cast<int>(std::lround(value)) : invalid;
}

// Stored blue, green, red, alpha; written red, green, blue, alpha. A missing property leaves
// the colour as it was.
void colourProperty(const assets::TrackMaterial& record, std::size_t n, float* rgba) {
    const auto* bytes = wordProperty(record, n);
    if (!bytes) return;
    // The bytes 40 80 FF 00 come out as red 1.0, green 0.50, blue 0.25 and alpha 0.
    rgba[0] = (*bytes)[2] / 255.0f;
    rgba[1] = (*bytes)[1] / 255.0f;
    rgba[2] = (*bytes)[0] / 255.0f;
    rgba[3] = (*bytes)[3] / 255.0f;
}

// The text ends at the first zero byte, or at the end of the property when it holds none, so a
// missing terminator does no harm.
std::string textProperty(const assets::TrackMaterial& record, std::size_t n) {
    if (n >= record.properties.size()) return {};
    const auto& bytes = record.properties[n];
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    return std::string(bytes.begin(), end);
}

// The plain cell list: decimal numbers up to the first token that is not one; n >= 1 gives n - 1.
std::vector<int> parseCellList(const std::string& text) {
    // "3 0 5 x 7" gives 2 and 4: the 0 is dropped but reading goes on, while the x ends the list
    // before the 7.
    std::vector<int> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i == text.size()) break;
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const std::string token = text.substr(start, i - start);
        // The token has at least one character here, because the loop leaves when only spaces
        // remain. A sign with no digits after it ends the list like any other word.
        std::size_t digits = token[0] == '-' || token[0] == '+' ? 1 : 0;
        if (digits == token.size() || token.find_first_not_of("0123456789", digits) != std::string::npos) break;
        long long value = 0;
        // Stops adding digits once the value passes 1000000000, so a very long number can't
        // overflow; the line that stores the cell then limits it to the largest int.
        for (std::size_t k = digits; k < token.size() && value <= 1000000000; ++k) value = value * 10 + (token[k] - '0');
        if (token[0] == '-') value = -value;
        if (value >= 1) out.push_back(static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max())) - 1);
    }
    return out;
}

// The playlist syntax: runs "a-b", repeats "a*n" and single cells, cell numbers from 1.
// A playlist longer than this is cut there: a few characters such as "1*1000000," ask for a
// million entries, and a damaged or modded property can repeat them hundreds of times. At 60
// cells a second the bound is still over eighteen minutes without a repeat.
constexpr std::size_t kMaxPlaylist = 65536;

// Fills `out`; false when the text asked for more than kMaxPlaylist entries and was cut.
bool parsePlaylist(const std::string& text, std::vector<int>& out) {
    // Applied after each digit, so the largest value worked out is 1000000 * 10 + 9, which fits
    // even a 32-bit long.
    constexpr long kCap = 1000000;
    long first = 0, second = 0;
    char op = 0;
    bool digits = false;
    bool cut = false;
    const auto append = [&](long cell) {
        if (out.size() < kMaxPlaylist) out.push_back(static_cast<int>(cell));
        else cut = true;
    };
    // Ends one run and clears the state for the next. "1-3,5*2,4" becomes 0 1 2, then 4 4, then 3.
    // An operator without a usable second number leaves the single cell, so "5*" and "5*0" both
    // give 4, and a run that starts from 0 gives nothing.
    const auto flush = [&] {
        if (digits && first >= 1) {
            if (op == '*' && second >= 1) {
                // The min keeps the unsigned subtraction from wrapping below zero.
                const std::size_t room = kMaxPlaylist - std::min(kMaxPlaylist, out.size());
                const auto count = static_cast<std::size_t>(second);
                out.insert(out.end(), std::min(count, room), static_cast<int>(first - 1));
                cut = cut || count > room;
            } else if (op == '-' && second >= 1) {
                const long step = second >= first ? 1 : -1;
                // Runs may count down: "3-1" gives 2 1 0. Both ends are at least 1 and the step
                // points toward the second, so the loop meets its end exactly, unless the list
                // fills up first and cut stops it.
                for (long c = first - 1; !cut; c += step) {
                    append(c);
                    if (c == second - 1) break;
                }
            } else {
                append(first - 1);
            }
        }
        first = second = 0;
        op = 0;
        digits = false;
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            long& number = op ? second : first;
            number = std::min(kCap, number * 10 + (c - '0'));
            digits = true;
        } else if ((c == '-' || c == '*') && digits && !op) {
            // An operator counts only after a digit and only once in a run. Anything else
            // separates runs, so "1-2-3" reads as the run 1-2 and then the single cell 3.
            op = c;
        } else {
            flush();
        }
    }
    // The last run usually has no separator behind it and would be lost without this call.
    flush();
    return !cut;
}

void cellAnimation(const assets::TrackMaterial& record, TrackModel::Material& m, bool playlistSyntax) {
    // Both material types that animate cells store the grid, the rate and the text in the same
    // places; only the syntax of the text differs. A missing grid is one cell by one, which still
    // makes animates return true for the material.
    m.cellColumns = numberProperty(record, 0, 1);
    m.cellRows = numberProperty(record, 1, 1);
    m.cellRate = floatProperty(record, 2, 0);
    const std::string text = textProperty(record, 3);
    if (!playlistSyntax) m.playlist = parseCellList(text);
    else if (!parsePlaylist(text, m.playlist))
        core::log(1, "track: a material's playlist asks for more than " + std::to_string(kMaxPlaylist) +
                         " cells; it is cut there");
}

// Joins the header stored in the directory with the entry's slice of the pool, because parseDdt
// wants them as one run of bytes. With a pool of 100 bytes and a size of 30 the offset may be at
// most 70. A bad range gives nothing silently; a parse error is logged as well.
std::optional<assets::DdtTexture> parsePooled(const assets::TrackTexture& entry, const std::vector<unsigned char>& pool,
                                              const std::string& name) {
    // Written so that no sum can wrap: a corrupt directory names any offset and size.
    if (entry.size > pool.size() || entry.offset > pool.size() - entry.size) return std::nullopt;
    std::vector<unsigned char> bytes(entry.header.begin(), entry.header.end());
    bytes.insert(bytes.end(), pool.begin() + entry.offset, pool.begin() + entry.offset + entry.size);
    try {
        return assets::parseDdt(bytes, name);
    } catch (const std::exception& error) {
        core::log(2, error.what());
        return std::nullopt;
    }
}

// Returns 0 for no texture, and then leaves the caller's sampler as it was. Pass a null sampler
// when the texture's own one is not wanted, as shadowMap does.
unsigned uploadPooled(gfx::Device& device, const assets::TrackTexture& entry, const std::vector<unsigned char>& pool,
                      const std::string& name, gfx::Sampler* sampler) {
    const auto texture = parsePooled(entry, pool, name);
    if (!texture) return 0;
    if (sampler) *sampler = samplerFor(*texture);
    return uploadTexture(device, *texture);
}

// A draw whose material passes this test keeps a pointer to the material and is kept out of
// merging. A uv scale other than 1 counts too, though it does not change with time.
bool animates(const TrackModel::Material& m) {
    return m.uvScale != std::array<float, 2>{1, 1} || m.scroll != std::array<float, 2>{0, 0} || m.sea ||
           m.cellColumns > 0 || (m.spriteCells && m.spriteCells->animated);
}

// The sampler the second slot is drawn with whatever the texture asked for.
constexpr gfx::Sampler kSecondSampler{gfx::Linear, gfx::Linear, gfx::Linear, gfx::Repeat, gfx::Repeat, 0};

// A draw call from the device defaults and a material.
gfx::DrawCall callFor(const TrackModel::Material& m, unsigned mesh, std::uint32_t indexCount, const core::Mat4& model) {
    gfx::DrawCall call;
    call.mesh = mesh;
    call.firstIndex = 0;
    call.indexCount = indexCount;
    call.model = model;
    call.albedo = m.albedo;
    call.albedoSampler = m.albedoSampler;
    call.blend = static_cast<gfx::BlendMode>(m.blend);
    call.shading = static_cast<gfx::Shading>(m.shading);
    call.alphaMode = m.writtenAlpha;
    call.environment = m.environment;
    call.roadNight = m.roadNight;
    call.twoSided = m.twoSided;
    call.fogged = m.fogged;
    call.tint = m.tint;
    call.depthBias = m.depthBias;
    call.light.lightModel = m.lightModel;
    call.light.lightParams = m.lightParams;
    call.light.highlight = m.lightScale;
    call.light.fadeStart = m.fadeStart;
    call.light.fadeEnd = m.fadeEnd;
    if (m.second != 0) {
        call.second = m.second;
        call.secondSampler = kSecondSampler;
    }
    call.secondUvScale = m.secondUvScale;
    call.detail = m.detail;
    call.sea.seaLayer[0] = m.seaLayer[0];
    call.sea.seaLayer[1] = m.seaLayer[1];
    // Must follow the assignment of the model matrix, because the sway weights and tree light are
    // taken from its translation. addLayer passes an identity matrix here and so repeats this step
    // for each instance once the real matrix is set.
    TrackModel::setUpTree(call, m);
    return call;
}

// The length of the longest of the first three columns. Scales of 1, 2 and 3 turn a radius of 5
// into 15, enough to hold the stretched sphere as long as the axes stay at right angles.
float largestAxis(const core::Mat4& m) {
    float largest = 0;
    for (int c = 0; c < 3; ++c) {
        const float x = m.at(0, c), y = m.at(1, c), z = m.at(2, c);
        largest = std::max(largest, std::sqrt(x * x + y * y + z * z));
    }
    return largest;
}

core::Vec3 transformPoint(const core::Mat4& m, const core::Vec3& p) {
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

// The stored header floats of a layer object, in the one order the track's files keep them.
struct ObjectHeader {
    core::Vec3 centre;
    float radius = 0;
    float fadeNear = 0;
    float fadeFar = 0;
    float environmentReach = 0;
    // Reaches a draw only in mirrored layers. The second value also limits the mirror distance
    // that addLayer works out.
    std::array<float, 2> mirror{};
};

ObjectHeader headerOf(const assets::LayerObject& object) {
    const auto& h = object.header;
    // Filled by position, so the order of the struct's fields must stay the order of the header: 0
    // to 2 the centre, 3 the radius, 4 and 5 the fades, 6 the environment reach, 7 and 8 the
    // mirror pair. Swapping two float fields would still compile.
    return {{h[0], h[1], h[2]}, h[3], h[4], h[5], h[6], {h[7], h[8]}};
}

// AlphaTest and OpaqueNoDepthWrite are not listed, so their draws are ordered among the opaque
// ones.
bool isBlended(gfx::BlendMode mode) { return mode == gfx::Blend || mode == gfx::AlphaAdd || mode == gfx::Add; }

// A layer object's vertices and the index list it is drawn with; no indices when there is
// nothing to draw (and then no vertices either).
TrackBatches::Source meshOf(const assets::LayerObject& object) {
    TrackBatches::Source mesh;
    if (object.hasIndices) {
        mesh.indices = assets::triangleList(object.indices.data(), object.indices.size(), object.primitive);
    } else if (object.vertexCount >= 2) {
        // Without an index list the object is a strip of lines through its vertices.
        const std::size_t count = std::min<std::size_t>(object.vertexCount, 65536);
        // Four vertices give the pairs 0 1, 1 2, 2 3. The count stops at 65536 because the indices
        // have 16 bits.
        for (std::size_t v = 0; v + 1 < count; ++v) {
            mesh.indices.push_back(static_cast<std::uint16_t>(v));
            mesh.indices.push_back(static_cast<std::uint16_t>(v + 1));
        }
    }
    if (!mesh.indices.empty())
        mesh.vertices = convertVertices(object.elements, object.stride, object.vertexCount, object.vertices.data(),
                                        object.vertices.size());
    return mesh;
}

// Only the text is lowered, so the suffix must be passed in lower case.
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && core::toLower(text.substr(text.size() - suffix.size())) == suffix;
}

}  // namespace

void TrackModel::setMerging(bool on) { g_merging = on; }

// Returns with everything loaded, or throws. The device is kept as a pointer and used again by
// release, so it must outlive the model.
TrackModel::TrackModel(gfx::Device& device, const std::string& gameFolder, const std::string& track,
                       std::uint64_t route, const std::string& timeOfDay, bool wet, const std::string& atmosphere)
    : device(&device),
      files(gameFolder),
      track(track),
      trackFolder("tracks/" + track + "/"),
      batches(device),
      shadowAtlas(device) {
    try {
        load(gameFolder, route, timeOfDay, wet, atmosphere);
    } catch (...) {
        // The destructor does not run for a half-built model.
        release();
        throw;
    }
}

TrackModel::~TrackModel() { release(); }

// Empties the containers and zeroes the handles it destroys, so a second call finds nothing left
// to destroy.
void TrackModel::release() {
    for (unsigned mesh : meshes) device->destroyMesh(mesh);
    meshes.clear();
    // A zero handle marks a texture that failed to load and was cached that way; there is nothing
    // to destroy for it.
    for (const auto& [index, texture] : textures)
        if (texture.first) device->destroyTexture(texture.first);
    textures.clear();
    for (const auto& [index, texture] : shadowMaps)
        if (texture) device->destroyTexture(texture);
    shadowMaps.clear();
    for (const auto& [name, texture] : effectTextures)
        if (texture) device->destroyTexture(texture);
    effectTextures.clear();
    if (buildingsCube) device->destroyTexture(buildingsCube);
    if (environmentMap) device->destroyTexture(environmentMap);
    buildingsCube = environmentMap = 0;
    sun.reset();
}

void TrackModel::load(const std::string& gameFolder, std::uint64_t route, const std::string& timeOfDay, bool isWet,
                      const std::string& atmosphere) {
    const std::string lower = core::toLower(track);
    files.mount("tracks/" + track + ".dat");

    const auto tdf = files.read(lower + ".tdf");
    if (!tdf) throw std::runtime_error("tracks/" + track + ".dat has no " + lower + ".tdf");
    definition = assets::parseTdf(*tdf, lower + ".tdf");
    // Routes count from 0 here but from 1 in the message: route 3 of a track with three reports
    // "has 3 routes, not 4".
    if (route >= definition.routes.size())
        throw std::runtime_error(track + " has " + std::to_string(definition.routes.size()) + " routes, not " +
                                 std::to_string(route + 1));
    const assets::TrackRoute& entries = definition.routes[route];
    // Drops the entry's extension. The route key built from the result is the stem for the .d8w,
    // .d8m and .spl names and for readRouteFile.
    const auto dot = entries.name.rfind('.');
    routeName = dot == std::string::npos ? entries.name : entries.name.substr(0, dot);
    routeKey = lower + "_" + core::toLower(routeName);

    const auto d8w = files.read(routeKey + ".d8w");
    const auto d8m = files.read(routeKey + ".d8m");
    if (!d8w || !d8m) throw std::runtime_error(track + ": route files missing for " + entries.name);
    // These two parses stand outside any try, so an error in them ends the whole load, unlike one
    // in a layer or node file.
    textureDirectory = assets::parseTrackTextures(*d8w, routeKey + ".d8w");
    trackMaterials = assets::parseTrackMaterials(*d8m, routeKey + ".d8m");

    // With an empty pool parsePooled refuses each entry whose size is not 0, so those textures get
    // handle 0 and the load goes on.
    if (auto pool = files.readLoose(trackFolder + lower + ".d8t")) texturePool = std::move(*pool);
    else core::log(2, track + ": texture pool " + lower + ".d8t not found; drawing untextured");

    // Must be set before the first layer is added: material picks shadings by night and caches the
    // result, so a later change would not reach materials already made.
    night = timeOfDay == "night";
    wet = isWet;
    const std::uint32_t variant = (night ? kVariantNight : kVariantDay) * (wet ? kVariantWet : 1);

    // Also needed before the first material, because reflecting materials copy this handle into
    // their environment.
    buildingsCube = device->createRenderCube(kBuildingsCubeSize);
    environmentMap = loadEnvironmentMap(*device, gameFolder, "testenv");

    // Index 1 is noon, which is also what an unknown time of day gets. The index becomes part of
    // the surface map's file name.
    int timeIndex = 1;
    for (int i = 0; i < 4; ++i)
        if (timeOfDay == kTimes[i]) timeIndex = i;
    // A missing map is passed over without a message and a damaged one is logged; either way the
    // optional stays empty.
    const auto readByteMap = [&](const std::string& name, std::optional<assets::ByteMap>& into) {
        const auto bytes = files.read(name);
        if (!bytes) return;
        try {
            into.emplace(*bytes, name);
        } catch (const std::exception& error) {
            core::log(2, error.what());
        }
    };
    readByteMap(lower + "_" + std::to_string(timeIndex) + ".sqh", surfaceMap);
    if (wet) readByteMap(lower + "_0.pqh", puddleMap);

    std::string shadowSet = "shad_" + timeOfDay;
    // A given atmosphere name replaces only the weather part of the file name. The variant bits
    // and the puddle map still follow the wet flag.
    const std::string weather = !atmosphere.empty() ? atmosphere : wet ? "wet" : "dry";
    const std::string atmosphereName = lower + "_" + timeOfDay + "_" + weather + ".atm";
    if (const auto text = files.read(atmosphereName)) {
        atmosphereText.assign(text->begin(), text->end());
        const assets::AtmosphereFile file(atmosphereText);
        loadAtmosphere(file);
        // Without the entry, -1 fails the test below and the set named after the time of day
        // stays. A value of 2.7 picks shad_eve, and -0.4 truncates to 0 and picks shad_morn.
        const float set = file.number("ShadowSet", -1);
        // The whole part picks the set; the float is checked before it becomes an integer.
        if (set > -1 && set < 4) shadowSet = kShadowSets[static_cast<int>(set)];
    } else {
        core::log(2, track + ": no atmosphere " + atmosphereName);
    }

    // Every layer's file is read here in the route's order. Parsing the files and converting
    // their objects' meshes is shared with the job pool's worker; what a layer logs is logged
    // afterwards, layer by layer in the same order.
    std::vector<Layer> layers;
    // layerFiles[i] and layers[i] belong to the same entry. The shared work below touches only its
    // own index in both lists and neither list grows during it, so it needs no lock.
    struct LayerFile {
        std::string name;
        std::optional<std::vector<unsigned char>> bytes;
        bool found = false;
        std::optional<std::string> error;  // why it did not parse
    };
    std::vector<LayerFile> layerFiles;
    for (const auto& entry : entries.files) {
        if (!endsWithIgnoringCase(entry.name, ".lyr")) continue;
        Layer& layer = layers.emplace_back();
        layer.name = entry.name.substr(0, entry.name.size() - 4);
        // A set bit hides the layer in that variant: a mask of 5 is 1 + 4 and hides it on dry days
        // and dry nights but not on wet ones.
        layer.shown = !(entry.excludeMask & variant);
        layer.mirrored = (entry.secondMask & variant) != 0;
        LayerFile& file = layerFiles.emplace_back();
        file.name = track + "_" + layer.name + ".d8g";
        file.bytes = files.readLoose(trackFolder + file.name);
        file.found = file.bytes.has_value();
    }
    core::shareWork(core::jobs(), layers.size(), [&](std::size_t i) {
        LayerFile& file = layerFiles[i];
        if (!file.found) return;
        Layer& layer = layers[i];
        try {
            layer.objects = assets::parseD8g(*file.bytes, file.name);
        } catch (const std::exception& error) {
            file.error = error.what();
        }
        file.bytes.reset();
        // Hidden layers only count their instances.
        if (!layer.shown) return;
        layer.meshes.reserve(layer.objects.size());
        // An object without instances still gets an empty mesh, because addLayer finds an object's
        // mesh by the object's own index.
        for (const auto& object : layer.objects)
            layer.meshes.push_back(object.instances.empty() ? TrackBatches::Source{} : meshOf(object));
    });
    // Counts the instances of hidden layers too, because the shadow values are one list over all
    // of the route's instances. After a hidden layer of 10 instances the next one still starts at
    // 10.
    std::size_t instances = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!layerFiles[i].found) core::log(2, "layer not found: " + layerFiles[i].name);
        else if (layerFiles[i].error) core::log(2, *layerFiles[i].error);
        layers[i].firstInstance = instances;
        for (const auto& object : layers[i].objects) instances += object.instances.size();
    }

    // Shadows need three parts: a value for each instance from the .d8w, the directory from the
    // .shd and the pixels from the .txb. If one is missing the draws are made without shadow maps.
    std::vector<int> shadowValues;
    try {
        for (const auto& set : assets::parseShadowSets(*d8w, instances, routeKey + ".d8w"))
            if (core::toLower(set.name) == shadowSet) shadowValues.assign(set.values.begin(), set.values.end());
        const auto shd = files.read(lower + "_" + shadowSet + ".shd");
        auto txb = files.readLoose(trackFolder + lower + "_shadowMaps.txb");
        if (shd && txb) {
            shadowDirectory = assets::parseTrackTextures(*shd, lower + "_" + shadowSet + ".shd");
            shadowPool = std::move(*txb);
        }
    } catch (const std::exception& error) {
        core::log(2, error.what());
    }
    if (shadowValues.empty() || shadowDirectory.empty()) core::log(2, track + ": no shadow maps " + shadowSet);

    // Blended layer draws wait aside until the drawing order is fixed, so that the opaque ones
    // are made in their final places and only the blended ones move once. The room made here
    // also holds the node files' draws, which are not known before their files are read: the
    // draws are large, and moving them all into a bigger list would cost more than the layers'
    // own loading, and room never written costs little more than its addresses.
    draws.reserve(instances + instances / 4 + kNodeDrawsRoom);
    holdingBlended_ = true;
    for (auto& layer : layers)
        if (layer.shown) addLayer(layer, shadowValues);
    holdingBlended_ = false;
    // At this point the list holds only the layers' draws that are not blended. sortDraws takes
    // everything behind this mark as a node draw.
    layerDrawsEnd_ = draws.size();
    // addLayer gathers the value as a square; from here on it is a plain distance.
    mirrorDistance = std::sqrt(mirrorDistance);

    // The node files are read in order, parsed together with the job pool's worker, and placed
    // in order.
    std::vector<NodeFile> nodeFiles;
    for (const auto& entry : entries.files)
        if (endsWithIgnoringCase(entry.name, ".dlh") && !(entry.excludeMask & variant))
            nodeFiles.push_back(readNodeFile(track + "_" + entry.name));
    core::shareWork(core::jobs(), nodeFiles.size(), [&](std::size_t i) { parseNodeFile(nodeFiles[i]); });
    for (const auto& file : nodeFiles) addNodes(file, timeOfDay);

    // Sorting has to come before merging, because batches.build is given draw indices and batchOf
    // is read by them; moving draws afterwards would break both.
    sortDraws();
    mergeDraws();

    if (const auto text = files.read(routeKey + ".spl"))
        spline = assets::parseRouteSpline(std::string(text->begin(), text->end()));
    else
        core::log(2, track + ": no route spline " + routeKey + ".spl");

    core::log(0, "track " + track + " route " + routeName + ": " + std::to_string(draws.size()) + " draw calls, " +
                     std::to_string(meshes.size()) + " meshes, " + std::to_string(textures.size()) + " textures, " +
                     std::to_string(placedEffects.size()) + " placed effects, " +
                     std::to_string(placedFlares.size()) + " light flares, " + std::to_string(movers.size()) +
                     " moving paths, " + std::to_string(spinners.size()) + " spinning nodes");
}

std::optional<std::vector<unsigned char>> TrackModel::readRouteFile(const std::string& suffix) const {
    return files.read(routeKey + suffix);
}

unsigned TrackModel::roadNoise() { return effectsTexture(kRoadNoise); }

// Takes one file through the same read, parse and place steps that load spreads over its whole
// list.
void TrackModel::addNodes(const std::string& name, const std::string& timeOfDay) {
    NodeFile file = readNodeFile(name);
    parseNodeFile(file);
    addNodes(file, timeOfDay);
}

TrackModel::NodeFile TrackModel::readNodeFile(const std::string& name) const {
    NodeFile file;
    file.name = name;
    file.bytes = files.readLoose(trackFolder + name);
    // Kept apart from bytes because parseNodeFile clears those, and addNodes must still tell a
    // missing file from one that did not parse.
    file.found = file.bytes.has_value();
    return file;
}

// Works only on its own argument and keeps an error as text, so load can run it for several files
// at once and addNodes can log the errors in file order.
void TrackModel::parseNodeFile(NodeFile& file) {
    if (!file.found) return;
    try {
        file.parsed = assets::parseDlh(*file.bytes, file.name);
    } catch (const std::exception& error) {
        file.error = error.what();
    }
    file.bytes.reset();
}

void TrackModel::addNodes(const NodeFile& file, const std::string& timeOfDay) {
    if (!file.found) {
        core::log(2, "not found: " + file.name);
        return;
    }
    if (!file.parsed) {
        core::log(1, "skipped: " + file.error);
        return;
    }
    // The try surrounds the whole loop, so an error, such as a node index outside the list, drops
    // the file's remaining roots while those already placed stay.
    try {
        for (const auto& placement : file.parsed->roots) {
            const auto& node = file.parsed->nodes.at(placement.node);
            // 13 is the length of "centre_spline". Nodes of type 5 whose names start that way, in
            // any case, are placed like ordinary nodes and not as movers.
            if (node.type == 5 && core::toLower(node.name.substr(0, 13)) != "centre_spline")
                addMover(*file.parsed, placement, timeOfDay);
            else
                addPlacement(*file.parsed, placement, timeOfDay, -1);
        }
    } catch (const std::exception& error) {
        core::log(1, std::string("skipped: ") + error.what());
    }
}

void TrackModel::sortDraws() {
    // Opaque draws first, then the blended ones, each in the order they were made. The layers'
    // opaque draws are in place already and their blended ones wait in heldBlended_; only the
    // node files' draws, which follow the layers' opaque ones, are put in order here, and the
    // held draws go between their opaque and blended ones.
    const std::size_t nodeStart = std::min(layerDrawsEnd_, draws.size());
    const std::size_t nodeCount = draws.size() - nodeStart;
    // Holds, for each final place, the number of the draw as it was made. newIndex below is the
    // inverse, from the made number to the final place.
    std::vector<std::size_t> order(nodeCount);
    for (std::size_t j = 0; j < nodeCount; ++j) order[j] = j;
    const auto opaque = [&](std::size_t j) { return !isBlended(draws[nodeStart + j].call.blend); };
    const auto blendedStart = std::stable_partition(order.begin(), order.end(), opaque);
    const auto nodeOpaque = static_cast<std::size_t>(blendedStart - order.begin());
    // Node draw j of the made order goes to newIndex[j], counted from the first node draw.
    std::vector<std::size_t> newIndex(nodeCount);
    // Three node draws made opaque, blended, opaque give the order 0 2 1. With five held draws,
    // draw 0 stays at 0, draw 2 goes to 1 and draw 1 goes to 2 + 5 = 7, behind the held ones.
    for (std::size_t k = 0; k < nodeCount; ++k) newIndex[order[k]] = k < nodeOpaque ? k : k + heldBlended_.size();

    // Node draw k becomes the one at order[k], moved in place one cycle of the permutation at a
    // time, so that the draws are never copied whole into new memory.
    std::vector<bool> placed(nodeCount, false);
    // With the order 0 2 1 the cycle starts at 1: draw 1 is set aside, draw 2 moves into place 1,
    // and the draw set aside closes the cycle in place 2. Marking places as done keeps a cycle
    // from being run twice.
    for (std::size_t start = 0; start < nodeCount; ++start) {
        if (placed[start] || order[start] == start) continue;
        TrackDraw held = std::move(draws[nodeStart + start]);
        std::size_t k = start;
        while (true) {
            placed[k] = true;
            const std::size_t from = order[k];
            if (from == start) {
                draws[nodeStart + k] = std::move(held);
                break;
            }
            draws[nodeStart + k] = std::move(draws[nodeStart + from]);
            k = from;
        }
    }
    const auto at = draws.begin() + static_cast<std::ptrdiff_t>(nodeStart + nodeOpaque);
    draws.insert(at, std::make_move_iterator(heldBlended_.begin()), std::make_move_iterator(heldBlended_.end()));
    heldBlended_ = {};

    // Movers and spinners name their draws by index and would steer the wrong ones after the move.
    // Indices before the first node draw have not changed; an index past the end makes at throw.
    const auto moved = [&](std::size_t index) {
        return index < nodeStart ? index : nodeStart + newIndex.at(index - nodeStart);
    };
    for (auto& mover : movers)
        for (auto& rider : mover.riders)
            for (auto& draw : rider.draws) draw.draw = moved(draw.draw);
    for (auto& spinner : spinners)
        for (auto& draw : spinner.draws) draw.index = moved(draw.index);
}


// ---- merging ----

void TrackModel::mergeDraws() {
    // The instances of one object lie next to each other and share a mesh, a shadow map and a
    // drawing state, so each lookup below keeps its last answer.
    // The sources are looked up by mesh handle in a list sorted once; devices hand out rising
    // handles, so it mostly is already.
    const auto byHandle = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(mergeSources.begin(), mergeSources.end(), byHandle))
        std::sort(mergeSources.begin(), mergeSources.end(), byHandle);
    const auto findSource = [&](unsigned mesh) -> const TrackBatches::Source* {
        const auto it = std::lower_bound(mergeSources.begin(), mergeSources.end(), mesh,
                                         [](const auto& entry, unsigned handle) { return entry.first < handle; });
        return it != mergeSources.end() && it->first == mesh ? &it->second : nullptr;
    };
    unsigned lastMesh = 0;
    const TrackBatches::Source* lastSource = nullptr;
    const auto sourceOf = [&](unsigned mesh) -> const TrackBatches::Source* {
        if (mesh != lastMesh || !lastSource) {
            lastMesh = mesh;
            lastSource = findSource(mesh);
        }
        return lastSource;
    };

    // Candidates: small static layer draws drawn opaque or alpha-tested by the plain programs.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const TrackDraw& d = draws[i];
        const auto& call = d.call;
        // Only addLayer sets sourceMaterial and keeps mesh sources, so draws from the node files
        // never become candidates. The other tests drop draws whose look changes over time or
        // depends on their own position.
        if (!d.sourceMaterial || (call.blend != gfx::Opaque && call.blend != gfx::AlphaTest) || d.animatedMaterial ||
            d.windMaterial || call.tree.spriteTree || call.shading == gfx::Tree || call.shading == gfx::Particle ||
            call.depthBias != 0 || !sourceOf(call.mesh))
            continue;
        candidates.push_back(i);
    }
    const auto packable = [&](const TrackDraw& d) { return d.shadowIndex >= 0 && d.call.shading != gfx::Sea; };

    // A draw's drawing state: draws with equal keys can share one draw call.
    struct Key {
        // Compares the material by address, so two material numbers that lead to the same record
        // still count as different. The address order varies between runs but does not show, since
        // prototypes are numbered in the order they first appear.
        const Material* material;
        unsigned texture;
        int lightModel, seaLight, writtenAlpha;
        bool lines;
        // Supplies the ordering the maps need and also the equality used to compare a key with the
        // last one.
        auto operator<=>(const Key&) const = default;
    };
    const auto keyOf = [](const TrackDraw& d, unsigned texture) {
        // Draws that are not sea get a fixed 1, so this field can't keep otherwise equal draws
        // apart.
        const int seaLight = d.call.shading == gfx::Sea ? d.call.sea.seaLightModel : 1;
        return Key{d.sourceMaterial, texture, d.call.light.lightModel, seaLight, d.call.alphaMode, d.call.lines};
    };

    // Shadowed objects mostly each have a map of their own, so the maps are packed by the
    // drawing state their draws would share once the maps are in the atlas: the maps of every
    // draw whose state, leaving the shadow map aside, two candidates or more share.
    std::map<Key, int> uses;
    // The texture is given as 0 to leave the draw's own map out of the key, because in the atlas
    // that map would give way to a shared page.
    for (std::size_t i : candidates)
        if (packable(draws[i])) ++uses[keyOf(draws[i], 0)];
    std::map<int, assets::DdtTexture> images;
    for (std::size_t i : candidates) {
        const TrackDraw& d = draws[i];
        // Two draws with maps 4 and 9 and otherwise equal state count as 2, so both maps are
        // packed. A draw alone in its state gains nothing from the atlas and keeps its own map.
        if (!packable(d) || static_cast<std::size_t>(d.shadowIndex) >= shadowDirectory.size() ||
            images.count(d.shadowIndex) || uses[keyOf(d, 0)] < 2)
            continue;
        if (auto image = parsePooled(shadowDirectory[static_cast<std::size_t>(d.shadowIndex)], shadowPool, "shadow map"))
            images.emplace(d.shadowIndex, std::move(*image));
    }
    shadowAtlas.build(images);
    // The images are no longer needed once the atlas is built, so their memory is given back
    // before the members are gathered.
    images.clear();

    std::map<Key, std::size_t> prototypeOf;
    std::vector<gfx::DrawCall> prototypes;
    std::vector<TrackBatches::Member> members;
    members.reserve(candidates.size());
    int lastShadow = -1;
    const ShadowAtlas::Place* lastPlace = nullptr;
    const auto placeOf = [&](const TrackDraw& d) -> const ShadowAtlas::Place* {
        if (!packable(d)) return nullptr;
        // The last index starts at -1, which packable has already ruled out, so the first draw is
        // really looked up.
        if (d.shadowIndex != lastShadow) {
            lastShadow = d.shadowIndex;
            lastPlace = shadowAtlas.find(lastShadow);
        }
        return lastPlace;
    };
    std::optional<Key> lastKey;
    std::size_t lastPrototype = 0;
    for (std::size_t i : candidates) {
        const TrackDraw& d = draws[i];
        TrackBatches::Member member;
        unsigned second = d.call.second;
        // A packed map is read through the page's texture with a scale and an offset. A draw
        // without a place keeps its own second texture, which then becomes part of its key.
        if (const auto* place = placeOf(d)) {
            second = shadowAtlas.pages.at(static_cast<std::size_t>(place->page));
            member.shadowScale = {place->scaleU, place->scaleV};
            member.shadowOffset = {place->offsetU, place->offsetV};
        }
        const Key key = keyOf(d, second);
        if (key != lastKey) {
            // The size is the index the new prototype is about to get. For a key already known,
            // emplace changes nothing and returns the earlier index.
            auto [it, added] = prototypeOf.emplace(key, prototypes.size());
            if (added) {
                prototypes.push_back(d.call);
                prototypes.back().second = second;
            }
            lastKey = key;
            lastPrototype = it->second;
        }
        member.draw = i;
        member.prototype = lastPrototype;
        member.centre = d.centre;
        member.transform = d.call.model;
        member.source = sourceOf(d.call.mesh);
        members.push_back(member);
    }
    batches.build(std::move(members), prototypes, draws.size());

    // What the draws left on their own, and merged draws outside the atlas, still need.
    std::unordered_set<unsigned> neededTextures, neededMeshes;
    unsigned lastNeededMesh = 0, lastNeededTexture = 0;
    const auto need = [](std::unordered_set<unsigned>& set, unsigned& last, unsigned value) {
        // The last value starts at 0, which may also be the first real value, so the shortcut
        // counts only once something has been inserted.
        if (value == last && !set.empty()) return;
        set.insert(value);
        last = value;
    };
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const bool merged = batches.batchOf[i] >= 0;
        if (!merged) need(neededMeshes, lastNeededMesh, draws[i].call.mesh);
        // A merged draw still needs its own second texture if its map did not get into the atlas;
        // only draws that are both merged and packed can do without.
        if (!merged || !placeOf(draws[i])) need(neededTextures, lastNeededTexture, draws[i].call.second);
    }
    std::size_t meshesFreed = 0;
    std::vector<unsigned> kept;
    for (unsigned mesh : meshes) {
        // Only a mesh with a kept source can have gone into a batch. It is destroyed when no draw
        // left on its own uses it, so a mesh stays if even one of its instances was not merged.
        if (findSource(mesh) && !neededMeshes.count(mesh)) {
            device->destroyMesh(mesh);
            ++meshesFreed;
        } else {
            kept.push_back(mesh);
        }
    }
    meshes = std::move(kept);
    // Must wait until here: the batch members point into this list during the build, and
    // findSource reads it in the loop above.
    mergeSources.clear();
    std::size_t mapsFreed = 0;
    for (auto it = shadowMaps.begin(); it != shadowMaps.end();) {
        // A map goes only when it is in the atlas and no draw still uses its own texture. Erasing
        // the entry too keeps release from destroying it a second time.
        if (it->second != 0 && shadowAtlas.find(it->first) && !neededTextures.count(it->second)) {
            device->destroyTexture(it->second);
            it = shadowMaps.erase(it);
            ++mapsFreed;
        } else {
            ++it;
        }
    }
    // Merged draws stay in the list so that the indices hold, but their handles may have been
    // destroyed above, so they are set to 0.
    for (std::size_t i = 0; i < draws.size(); ++i) {
        if (batches.batchOf[i] < 0) continue;
        if (placeOf(draws[i])) draws[i].call.second = 0;
        draws[i].call.mesh = 0;
    }
    if (!batches.list.empty())
        core::log(0, "track: " + std::to_string(batches.mergedDraws) + " draws merged into " +
                         std::to_string(batches.list.size()) + " (" + std::to_string(batches.mergedVertices) +
                         " vertices; " + std::to_string(meshesFreed) + " meshes freed); " +
                         std::to_string(shadowAtlas.places.size()) + " shadow maps in " +
                         std::to_string(shadowAtlas.pages.size()) + " pages (" +
                         std::to_string(shadowAtlas.bytes / 1024) + " KiB; " + std::to_string(mapsFreed) +
                         " maps freed)");
}

// ---- materials and textures ----

const TrackModel::Material& TrackModel::material(unsigned number) {
    // The number leads through remap to a record; a negative or outside entry is cached as unused
    // and callers skip it. Draws keep the address of the returned material, so entries of the
    // cache must not move or be erased while draws exist.
    const int key = static_cast<int>(number);
    if (const auto hit = materialCache.find(key); hit != materialCache.end()) return hit->second;

    Material m;
    const auto& remap = trackMaterials.remap;
    const bool found = number < remap.size() && remap[number] >= 0 &&
                       static_cast<std::size_t>(remap[number]) < trackMaterials.materials.size();
    if (!found) {
        m.unused = true;
        return materialCache.emplace(key, std::move(m)).first->second;
    }
    const std::size_t recordIndex = static_cast<std::size_t>(remap[number]);
    const assets::TrackMaterial& r = trackMaterials.materials[recordIndex];
    const std::size_t count = r.properties.size();
    if (!r.textures.empty()) m.albedo = texture(r.textures[0], m.albedoSampler);

    // The texture's own sampler is thrown away because callFor gives the second slot a fixed one.
    // Callers must first check that the record has two textures.
    const auto secondTexture = [&] {
        gfx::Sampler scratch;
        m.second = texture(r.textures[1], scratch);
    };
    // A stored 4 gives 0.25. Zero or a missing property gives 1, which avoids the division by
    // zero.
    const auto inverseOrOne = [&](std::size_t n) {
        const float value = floatProperty(r, n, 0);
        return value == 0 ? 1.0f : 1.0f / value;
    };
    const auto oneWhenZero = [&](std::size_t n) {
        const float value = floatProperty(r, n, 1);
        return value == 0 ? 1.0f : value;
    };

    // The meaning of a property position depends on the type: property 0 is a colour for type 2, a
    // flag for type 3 and a float for type 6. Types without a case keep the defaults and their
    // first texture.
    switch (r.type) {
    case 2:
        m.shading = gfx::Unlit;
        colourProperty(r, 0, m.tint.data());
        break;
    case 3:
        m.twoSided = flagProperty(r, 0);
        m.depthBias = floatProperty(r, 1, 0);
        break;
    case 4:
        m.blend = gfx::Blend;
        m.fogged = !flagProperty(r, 1);
        m.depthBias = floatProperty(r, 2, 0);
        break;
    case 5:
        m.blend = gfx::AlphaTest;
        // The flag works the other way round from types 3 and 6: set means one-sided, so a missing
        // property draws both sides.
        m.twoSided = !flagProperty(r, 0);
        m.depthBias = floatProperty(r, 1, 0);
        m.lightModel = 1;
        // Lets addLayer replace light model 1 by 2 at night for those instances that have a shadow
        // map.
        m.nightLight = true;
        break;
    case 6: {
        m.twoSided = flagProperty(r, 3);
        m.depthBias = floatProperty(r, 4, 0);
        m.lightModel = 4;
        m.shadowed = false;
        float colour[4] = {0, 0, 0, 1};
        colourProperty(r, 1, colour);
        // The product is stored in the cached material, so altColour1 must have its final value
        // before a material of this type is first used.
        for (int c = 0; c < 3; ++c) m.lightParams[c] = colour[c] * lighting.altColour1[c];
        m.lightParams[3] = floatProperty(r, 0, 0);
        m.lightScale = floatProperty(r, 2, 0) / 255.0f;
        break;
    }
    case 11:
        if (night) {
            m.shading = gfx::Road;
            m.fogged = false;
            m.detail = effectsTexture(kNightCamber);
            m.roadNight = nightRoadShininess;
        } else {
            m.shading = gfx::Terrain;
            m.detail = roadNoise();
        }
        break;
    case 14:
        m.shading = gfx::Unlit;
        m.twoSided = flagProperty(r, 0);
        break;
    case 15:
        m.blend = gfx::Blend;
        m.shading = gfx::Unlit;
        m.fogged = !flagProperty(r, 0);
        break;
    case 18:
        m.shading = gfx::Unlit;
        m.scroll = {floatProperty(r, 0, 0), floatProperty(r, 1, 0)};
        break;
    case 19:
        m.shading = gfx::Unlit;
        cellAnimation(r, m, false);
        break;
    case 24:
        m.lightModel = 5;
        m.shadowed = false;
        // The file keeps these two in the opposite order to the light parameters.
        m.lightParams[0] = floatProperty(r, 1, 0);
        m.lightParams[1] = floatProperty(r, 0, 0);
        break;
    case 26:
        m.shading = gfx::Shiny;
        colourProperty(r, 0, m.tint.data());
        break;
    case 29:
    case 40:
        m.blend = gfx::AlphaTest;
        m.shading = gfx::Unlit;
        m.twoSided = true;
        break;
    case 30:
    case 31: {
        m.blend = gfx::AlphaTest;
        m.shading = gfx::Tree;
        m.twoSided = true;
        TreeWind::Properties p;
        // The order of this list, and of the ranges below, is the order of the file: properties 0
        // to 3 are the colours and 4 to 9 the ranges. Rearranging either would give values to the
        // wrong fields.
        std::array<float, 3>* colours[4] = {&p.diffuseMin, &p.diffuseMax, &p.ambientMin, &p.ambientMax};
        for (std::size_t i = 0; i < 4; ++i) {
            float rgba[4] = {kTreeColourDefault, kTreeColourDefault, kTreeColourDefault, 1};
            colourProperty(r, i, rgba);
            *colours[i] = {rgba[0], rgba[1], rgba[2]};
        }
        float* ranges[6] = {&p.horizontalMin, &p.horizontalMax, &p.verticalMin, &p.verticalMax, &p.speedMin, &p.speedMax};
        for (std::size_t i = 0; i < 6; ++i) *ranges[i] = floatProperty(r, 4 + i, 0);
        // The number follows the record, not the material number, so materials that share a record
        // get the same one; adding 1 keeps it from being 0.
        m.wind = TreeWind::make(p, static_cast<unsigned>(recordIndex + 1));
        m.treeSprite = r.type == 31;
        break;
    }
    case 32:
        m.blend = gfx::Blend;
        m.twoSided = flagProperty(r, 0);
        m.lightModel = 1;
        m.shadowed = false;
        m.fadeStart = floatProperty(r, 1, 0);
        m.fadeEnd = floatProperty(r, 2, 0);
        break;
    case 33:
        m.blend = gfx::Add;
        m.shading = gfx::Unlit;
        m.twoSided = true;
        m.fogged = false;
        cellAnimation(r, m, true);
        m.wrapCells = true;
        // Without a rate the playlist would not advance, so its first cell is fixed: "5-8" at rate
        // 0 shows cell 4.
        if (m.cellRate == 0 && !m.playlist.empty()) m.fixedCell = m.playlist.front();
        break;
    case 35:
    case 47: {
        m.blend = gfx::AlphaTest;
        m.shading = gfx::Particle;
        m.twoSided = true;
        Material::SpriteCells cells;
        // Whatever the file holds, the grid has at least one column and one row and the channel
        // stays within 0 to 2: a 0 or a NaN for the columns gives 1, and a channel of 7 gives 2.
        cells.columns = std::max(1, roundedProperty(r, 0, 1, 1));
        cells.rows = std::max(1, roundedProperty(r, 1, 1, 1));
        cells.channel = std::clamp(roundedProperty(r, 2, 0, 0), 0, 2);
        cells.animated = r.type == 47;
        if (r.type == 47) {
            // Only a record long enough to hold a rate overrides the default in SpriteCells. A
            // property that is there but not four bytes long gives 0.
            if (count >= 4) cells.rateLow = floatProperty(r, 3, 0);
            if (count >= 5) cells.rateHigh = floatProperty(r, 4, 0);
        }
        m.spriteCells = cells;
        // Type 47 has its two rates at 3 and 4, which pushes this value from position 3 to 5.
        m.tint[0] = oneWhenZero(r.type == 35 ? 3 : 5);
        break;
    }
    case 38: {
        m.blend = gfx::AlphaTest;
        m.twoSided = true;
        m.lightModel = 3;
        m.shadowed = false;
        float colour[4] = {0, 0, 0, 0};
        colourProperty(r, 0, colour);
        // Cancels the division by 255 in colourProperty, so a stored byte of 64 becomes 1.0 and
        // 255 becomes about 3.98.
        for (int c = 0; c < 3; ++c) m.lightParams[c] = colour[c] * 255.0f / 64.0f;
        break;
    }
    case 39:
        m.blend = gfx::OpaqueNoDepthWrite;
        m.lightModel = 6;
        m.shadowed = false;
        break;
    case 41:
        m.shading = gfx::VertexColour;
        m.twoSided = true;
        m.fogged = false;
        break;
    case 42:
        m.detail = effectsTexture(kNoise);
        // The second texture is used only at night; by day, or with a single texture, the default
        // shading stays.
        if (night && r.textures.size() >= 2) {
            m.shading = gfx::SecondLayer;
            secondTexture();
            m.secondUvScale = {inverseOrOne(2), inverseOrOne(3)};
        }
        break;
    case 46:
        m.blend = gfx::Blend;
        m.shading = gfx::Puddle;
        m.twoSided = true;
        m.water = {floatProperty(r, 0, 0), floatProperty(r, 1, 0), floatProperty(r, 2, 1), floatProperty(r, 3, 1)};
        if (r.textures.size() >= 2) secondTexture();
        m.detail = effectsTexture(kNoise);
        break;
    case 48:
        m.shading = gfx::Sea;
        m.sea = true;
        m.scroll = {floatProperty(r, 0, 0), floatProperty(r, 1, 0)};
        m.seaScroll = {floatProperty(r, 2, 0), floatProperty(r, 3, 0)};
        m.seaLayer = {oneWhenZero(4), oneWhenZero(5)};
        m.detail = effectsTexture(kNoise);
        break;
    default: break;
    }

    // What the shader writes into the target's alpha, and which surfaces reflect the buildings.
    switch (r.type) {
    case 2:
    case 11:
    case 26:
    case 41: m.writtenAlpha = 0; break;
    case 24:
    case 39:
        m.writtenAlpha = 1;
        m.environment = buildingsCube;
        break;
    case 42:
        // Type 42 has two forms, so this looks at the shading chosen in the first switch and must
        // come after it.
        if (m.shading == gfx::SecondLayer) {
            m.writtenAlpha = 0;
        } else {
            m.writtenAlpha = 2;
            m.environment = buildingsCube;
        }
        break;
    default: m.writtenAlpha = 1; break;
    }
    return materialCache.emplace(key, std::move(m)).first->second;
}

unsigned TrackModel::texture(int index, gfx::Sampler& sampler) {
    // Failures are cached as well, with handle 0, so a bad texture is tried and logged only once.
    // The sampler is kept beside the handle because each material needs it again.
    if (const auto hit = textures.find(index); hit != textures.end()) {
        sampler = hit->second.second;
        return hit->second.first;
    }
    unsigned handle = 0;
    if (index >= 0 && static_cast<std::size_t>(index) < textureDirectory.size())
        handle = uploadPooled(*device, textureDirectory[static_cast<std::size_t>(index)], texturePool,
                              track + " texture " + std::to_string(index), &sampler);
    textures.emplace(index, std::make_pair(handle, sampler));
    return handle;
}

unsigned TrackModel::shadowMap(int index) {
    if (const auto hit = shadowMaps.find(index); hit != shadowMaps.end()) return hit->second;
    unsigned handle = 0;
    if (index >= 0 && static_cast<std::size_t>(index) < shadowDirectory.size())
        handle = uploadPooled(*device, shadowDirectory[static_cast<std::size_t>(index)], shadowPool,
                              track + " shadow map " + std::to_string(index), nullptr);
    shadowMaps.emplace(index, handle);
    return handle;
}

unsigned TrackModel::effectsTexture(const std::string& name) {
    if (const auto hit = effectTextures.find(name); hit != effectTextures.end()) return hit->second;
    // The entry is made as 0 before anything can fail, so each early return or error below leaves
    // a remembered failure.
    unsigned& handle = effectTextures[name];
    try {
        // Mounted only when a first effect texture is wanted. If mounting throws, the flag stays
        // false and the next new name tries again.
        if (!effectsMounted_) {
            files.mount("effects.dat");
            effectsMounted_ = true;
        }
        const auto bytes = files.read(name);
        if (!bytes) {
            core::log(2, "effects.dat has no " + name);
            return 0;
        }
        const assets::DdsTexture dds = assets::parseDds(*bytes, name);
        if (dds.format == assets::DdtFormat::unsupported || dds.faces.size() != 1) {
            core::log(2, name + ": not a DXT1/3/5 or 32-bit 2D texture");
            return 0;
        }
        // The single face is put into the type the track's own textures use, so that uploadTexture
        // serves both.
        assets::DdtTexture texture;
        texture.format = dds.format;
        texture.width = dds.width;
        texture.height = dds.height;
        texture.levels = dds.faces[0];
        handle = uploadTexture(*device, texture);
    } catch (const std::exception& error) {
        core::log(2, error.what());
    }
    return handle;
}

void TrackModel::setUpTree(gfx::DrawCall& call, const Material& m) {
    if (m.spriteCells) {
        const auto& cells = *m.spriteCells;
        call.sheet.sheetCells = {cells.columns, cells.rows};
        call.sheet.sheetChannel = cells.channel;
        call.sheet.sheetAnimated = cells.animated;
        call.sheet.sheetAnimation = {cells.rateLow, cells.rateHigh, cells.time};
    }
    if (m.wind) {
        const core::Vec3 position{call.model.at(0, 3), call.model.at(1, 3), call.model.at(2, 3)};
        // The weights come first because the light below is worked out from them. The position is
        // the translation of the model matrix, which the caller must already have set.
        call.tree.swayWeights = treeWeights(position);
        call.tree.spriteTree = m.treeSprite;
        m.wind->light(call.tree.swayWeights.data(), call.tree.treeDiffuse.data(), call.tree.treeAmbient.data());
    }
}

void TrackModel::addDrawCalls(const assets::D8mMesh& mesh, const core::Mat4& transform) {
    // Makes one mesh and one draw for each group with a used material and some indices. The meshes
    // are not shared between calls, so placing the same mesh twice uploads it twice.
    for (const auto& group : mesh.groups) {
        const Material& m = material(static_cast<unsigned>(group.material));
        if (m.unused) continue;
        const auto indices = assets::triangleList(mesh, group);
        if (indices.empty()) continue;
        const auto vertices =
            convertVertices(group.elements, group.stride, group.vertexCount, group.vertices.data(), group.vertices.size());
        const unsigned handle = device->createMesh(vertices, indices);
        meshes.push_back(handle);

        core::Vec3 centre;
        float radius = 0;
        if (!vertices.empty()) {
            // Starts inside out so that the first vertex replaces both corners. The sphere sits at
            // the middle of the box and reaches to the farthest vertex: points at x = 0 and x = 10
            // give centre 5 and radius 5.
            core::Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
            for (const auto& v : vertices) {
                low = {std::min(low.x, v.position[0]), std::min(low.y, v.position[1]), std::min(low.z, v.position[2])};
                high = {std::max(high.x, v.position[0]), std::max(high.y, v.position[1]), std::max(high.z, v.position[2])};
            }
            centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
            for (const auto& v : vertices) {
                const float dx = v.position[0] - centre.x, dy = v.position[1] - centre.y, dz = v.position[2] - centre.z;
                radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        }

        TrackDraw d;
        d.call = callFor(m, handle, static_cast<std::uint32_t>(indices.size()), transform);
        d.centre = transformPoint(transform, centre);
        // Scaled first, then widened: a radius of 5 under a scale of 2 gives 10 + 200 = 210.
        d.radius = radius * largestAxis(transform) + kCullingMargin;
        d.animatedMaterial = animates(m) ? &m : nullptr;
        d.windMaterial = m.wind && m.wind->moves() ? &m : nullptr;
        draws.push_back(std::move(d));
    }
}

// ---- layers ----

void TrackModel::addLayer(Layer& layer, const std::vector<int>& shadowValues) {
    // Works in squared distances. A largest radius of 10 allows 5000 * 100 = 500000, and a largest
    // stored mirror value of 90000 would lower that to 90000, or 300 after the root in load.
    if (layer.mirrored) {
        float largestRadius = 0, largestMirror = 0;
        for (const auto& object : layer.objects) {
            const ObjectHeader h = headerOf(object);
            largestRadius = std::max(largestRadius, h.radius);
            largestMirror = std::max(largestMirror, h.mirror[1]);
        }
        mirrorDistance = std::max(mirrorDistance, std::min(kMirrorRadiusFactor * largestRadius * largestRadius, largestMirror));
    }

    std::size_t unusedObjects = 0;
    std::size_t first = layer.firstInstance;
    for (std::size_t objectIndex = 0; objectIndex < layer.objects.size(); ++objectIndex) {
        const auto& object = layer.objects[objectIndex];
        const std::size_t i0 = first;
        // Advanced before any of the skips below, so that later objects still find their own
        // shadow values.
        first += object.instances.size();
        if (object.instances.empty()) continue;
        const Material& m = material(object.material);
        if (m.unused) {
            ++unusedObjects;
            continue;
        }
        // Takes the mesh that load converted on the job pool and leaves the layer's copy empty, so
        // a layer can be added only once. Without one it is converted here.
        TrackBatches::Source converted =
            objectIndex < layer.meshes.size() ? std::move(layer.meshes[objectIndex]) : meshOf(object);
        const auto& [vertices, indices] = converted;
        if (indices.empty()) continue;
        const unsigned handle = device->createMesh(vertices, indices);
        meshes.push_back(handle);
        // Read now because the names above refer into converted, which may be moved into
        // mergeSources just below.
        const auto indexCount = static_cast<std::uint32_t>(indices.size());
        if (g_merging && vertices.size() <= kMergeSourceVertices)
            mergeSources.emplace_back(handle, std::move(converted));

        const ObjectHeader h = headerOf(object);
        // One draw holds what the object's instances share; each instance is a copy of it with
        // its matrix and what follows from it.
        TrackDraw shared;
        shared.call = callFor(m, handle, indexCount, core::Mat4{});
        shared.call.water = m.water;
        shared.call.lines = !object.hasIndices;
        shared.objectRadius = h.radius;
        shared.environmentReach = h.environmentReach;
        shared.animatedMaterial = animates(m) ? &m : nullptr;
        shared.shown = h.fadeFar > 0;
        shared.fadeNear = h.fadeNear;
        shared.fadeFar = h.fadeFar;
        shared.windMaterial = m.wind && m.wind->moves() ? &m : nullptr;
        shared.mirrorFade = layer.mirrored ? h.mirror : std::array<float, 2>{0, 0};
        shared.sourceMaterial = &m;
        // Other shadings may use the second slot for a texture of their own, as SecondLayer and
        // Puddle do, and a shadow map would overwrite it.
        const bool shadowShading = m.shading == gfx::Standard || m.shading == gfx::Terrain ||
                                   m.shading == gfx::Road || m.shading == gfx::Sea;
        // While load adds the layers, blended draws are set aside for sortDraws; at any other time
        // they go straight to the end of the list.
        std::vector<TrackDraw>& into = holdingBlended_ && isBlended(shared.call.blend) ? heldBlended_ : draws;
        // Neighbouring instances mostly share a shadow map: the last one looked up is kept.
        int lastValue = 0;
        unsigned lastMap = 0;
        // Needed because 0 can be a real shadow value, so the starting value alone can't show that
        // nothing was looked up yet.
        bool looked = false;
        for (std::size_t k = 0; k < object.instances.size(); ++k) {
            const core::Mat4& matrix = object.instances[k];
            TrackDraw& d = into.emplace_back(shared);
            d.call.model = matrix;
            if (m.wind) setUpTree(d.call, m);

            if (shadowShading && m.shadowed && i0 + k < shadowValues.size()) {
                const int value = shadowValues[i0 + k];
                if (!looked || value != lastValue) {
                    lastMap = shadowMap(value);
                    lastValue = value;
                    looked = true;
                }
                d.call.second = lastMap;
                // A map that failed to load leaves -1, so mergeDraws does not try to pack it.
                d.shadowIndex = d.call.second != 0 ? value : -1;
            }
            if (m.nightLight && d.call.second != 0 && night) d.call.light.lightModel = 2;
            // Depends on the second slot filled just above: 1 without a shadow map, otherwise 2 at
            // night and 0 by day.
            if (m.sea) d.call.sea.seaLightModel = d.call.second == 0 ? 1 : night ? 2 : 0;

            d.centre = transformPoint(matrix, h.centre);
            d.radius = std::max(0.0f, largestAxis(matrix)) * h.radius + kCullingMargin;
            // Objects that are never shown and very large ones do not count. A centre at x = 100
            // with a radius of 20 stretches the bounds to take in 80 to 120.
            if (d.fadeFar > 0 && h.radius <= kLargestBoundedRadius) {
                const core::Vec3& c = d.centre;
                boundsLow = {std::min(boundsLow.x, c.x - h.radius), std::min(boundsLow.y, c.y - h.radius),
                             std::min(boundsLow.z, c.z - h.radius)};
                boundsHigh = {std::max(boundsHigh.x, c.x + h.radius), std::max(boundsHigh.y, c.y + h.radius),
                              std::max(boundsHigh.z, c.z + h.radius)};
            }
        }
    }
    if (unusedObjects)
        core::log(0, layer.name + ": " + std::to_string(unusedObjects) + " objects with unused materials");
}

// Names come back sorted and without the extension, so "Alpha.DAT" is listed as "Alpha". A missing
// folder, or one that can't be opened, gives an empty list and no exception.
std::vector<std::string> listTracks(const std::string& gameFolder) {
    std::vector<std::string> names;
    const std::string folder = core::findIgnoringCase(gameFolder, "tracks");
    if (folder.empty()) return names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto path = entry.path();
        if (core::toLower(path.extension().string()) == ".dat") names.push_back(path.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace scene
