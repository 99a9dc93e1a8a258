/*
 * Lays skid marks behind four wheels and turns them into textured strips. Each update decides
 * which wheels mark the ground, drags the last mark of each active ribbon along with its wheel,
 * and at a stamp fixes that mark and adds a new one. The wheels share one stamp counter, which
 * numbers the marks and also ages them, so update ends by dropping those too many stamps old. The
 * ribbons method then widens the stored centre lines into edge points for a given eye, and the
 * renderer joins strips of the same material into one draw call.
 */
#include "effects/skid_marks.h"

#include "effects/effect_materials.h"
#include "race/minimal_random.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace scene {
namespace {

// A wheel stamps a new mark once it is this far (squared, across the ground) from the last.
constexpr float kStampDistanceSquared = 5000;
// A full ribbon is continued by a new one that starts with a copy of its last mark, so the two
// meet without a break.
constexpr std::size_t kMostMarksPerRibbon = 26;
// Vertices come in pairs, so the last pair is added at a size of 65532 at most; the highest index
// is then 65533, which fits in 16 bits.
constexpr std::size_t kMostGroupVertices = 65533;

// With jitter 1, trigger level 0.2, minimum 0.1 and level 0.6, g is 1.25 and the result is 1.25 *
// 0.5 * 255, cut to 159. Sums at or below zero give 0.
std::uint8_t alphaOf(float jitter, float g, float level, const assets::EffectDef& def) {
    const float value = std::min(jitter * g * (level + def.minAmount - def.triggerLevel), 1.0f) * 255.0f;
    return value > 0 ? static_cast<std::uint8_t>(value) : 0;
}

std::uint8_t roundedByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

// The point budget is split between the cars: 200 points for 4 cars give 50 each, a window of 49
// stamps and at most 60 ribbons per wheel. A car count below one is taken as one.
SkidMarks::SkidMarks(const assets::EffectDef& def, SurfaceDef lookup, int cars, std::uint32_t seedValue)
    : surfaceDef(std::move(lookup)) {
    const int share = std::max(cars, 1);
    const std::int64_t q = def.numPoints / share;
    markWindow = q >= 4 ? q - 1 : 2;
    ribbonLimit = std::max<std::int64_t>(240 / share, 1);
    // The wheels keep a pointer to the definition, so it must outlive this object. Starting with
    // it also means that current is not null before any surface has been looked up.
    for (Laying& laying : wheels)
        laying.current = laying.wanted = &def;
    seed = game::minimalSeed(seedValue);
}

// Advances the shared seed, so the order of the calls decides which value each mark gets.
float SkidMarks::random01() {
    game::nextMinimal(seed);
    return static_cast<float>(seed - 1) * (1.0f / 2147483648.0f);
}

// At the limit the wheel's oldest ribbon goes first. That may be the ribbon the new mark comes
// from, so callers pass a copy of the mark, not a reference into the ribbon.
void SkidMarks::openRibbon(Laying& laying, const Mark& mark) {
    if (static_cast<std::int64_t>(laying.ribbons.size()) >= ribbonLimit)
        laying.ribbons.pop_front();
    laying.ribbons.push_back({laying.current, {mark}});
    laying.laying = true;
}

void SkidMarks::update(const std::array<Wheel, 4>& input, bool allowed) {
    std::array<bool, 4> switched{};
    for (std::size_t k = 0; k < 4; ++k) {
        Laying& l = wheels[k];
        const Wheel& w = input[k];
        // A definition chosen in the previous update takes effect here, before the new surface is
        // looked at. A surface change thus reaches the ribbon one update late, and the update that
        // notices it still uses the old definition.
        if (l.switchPending) {
            l.switchPending = false;
            switched[k] = l.wanted != l.current;
            l.current = l.wanted;
        }
        // Remembering the last surface limits the lookup to changes of surface. If the lookup
        // gives null, the wheel keeps the definition it had.
        if (w.onGround && w.surface >= 0 && w.surface != l.lastSurface) {
            l.lastSurface = w.surface;
            if (const assets::EffectDef* def = surfaceDef(w.surface)) {
                l.wanted = def;
                l.switchPending = l.wanted != l.current;
            }
        }
    }
    std::array<float, 4> level{}, a{}, b{};
    for (std::size_t k = 0; k < 4; ++k)
        level[k] = input[k].onGround ? std::clamp(input[k].smoke + input[k].skid, 0.0f, 1.0f) : 0.0f;
    for (std::size_t k = 0; k < 4; ++k) {
        // Flipping the lowest bit pairs wheel 0 with 1 and 2 with 3.
        const std::size_t p = k ^ 1;
        if (input[p].onGround && input[p].skid == 0) {
            a[k] = b[k] = level[k];
        } else {
            // With level 0.6 and a skidding partner at 0.2, a is 0.6 and b is 0.4. With the
            // partner in the air, its level counts as 0, so a is 1.1 and b is 0.3.
            a[k] = input[p].onGround ? level[k] : level[k] + 0.5f;
            b[k] = (level[k] + level[p]) / 2;
        }
    }
    std::array<bool, 4> wants{};
    bool stamp = false;
    for (std::size_t k = 0; k < 4; ++k) {
        const Laying& l = wheels[k];
        const Wheel& w = input[k];
        wants[k] = allowed && w.onGround && l.current->triggerLevel <= a[k] + b[k];
        const float dx = w.position.x - l.lastPosition.x, dz = w.position.z - l.lastPosition.z;
        // A stamp is due when a wheel starts or stops marking, or has moved about 71 units over
        // the ground since its last one. One wheel is enough to make all the marking wheels stamp
        // together.
        if (wants[k] != l.laying || (wants[k] && l.laying && dx * dx + dz * dz > kStampDistanceSquared))
            stamp = true;
    }
    if (stamp)
        ++markCount;

    for (std::size_t k = 0; k < 4; ++k) {
        Laying& l = wheels[k];
        const Wheel& w = input[k];
        const auto computeAlphas = [&](Mark& mark) {
            const assets::EffectDef& def = *l.current;
            // Stretches the range above the trigger level to full strength. A trigger level of 1
            // or more would divide by zero or turn negative, so it gives 0 and the marks are
            // invisible.
            const float g = def.triggerLevel < 1 ? 1 / (1 - def.triggerLevel) : 0.0f;
            mark.ownAlpha = alphaOf(l.jitter[0], g, a[k], def);
            mark.pairAlpha = alphaOf(l.jitter[1], g, b[k], def);
        };
        // With a range of 0.3 the factors lie between 0.7 and 1. They hold until the next stamp,
        // so the moving end follows the wheel's level without flickering.
        const auto newJitter = [&] {
            const float v = l.current->brightnessRange;
            const float r1 = random01(), r2 = random01();
            l.jitter = {(1 - v) + v * r1, (1 - v) + v * r2};
        };
        const auto appendMark = [&] {
            newJitter();
            Mark mark;
            mark.position = w.position;
            computeAlphas(mark);
            mark.width = 117 + 10 * random01();
            mark.serial = markCount;
            l.ribbons.back().marks.push_back(mark);
            l.lastPosition = w.position;
        };
        if (!wants[k]) {
            // The ribbon simply ends at its last mark and stays until it ages away.
            l.laying = false;
        } else if (!l.laying) {
            newJitter();
            Mark opening;
            opening.position = w.position;
            opening.ownAlpha = opening.pairAlpha = roundedByte(l.current->minAmount);
            opening.width = 117 + 10 * random01();
            opening.serial = markCount;
            openRibbon(l, opening);
            // A new ribbon gets two marks at the same place: the opening one stays, and this one
            // moves with the wheel from the next update on.
            appendMark();
        } else {
            // Between stamps the last mark is moved, not added to, so the ribbon reaches the wheel
            // without growing.
            Mark& last = l.ribbons.back().marks.back();
            last.position = w.position;
            computeAlphas(last);
            if (switched[k]) {
                // The new ribbon continues from the same point; a stamp in the same update lays
                // its first mark after that point.
                openRibbon(l, Mark(last));
                if (!stamp)
                    continue;
            } else {
                if (!stamp)
                    continue;
                if (l.ribbons.back().marks.size() >= kMostMarksPerRibbon)
                    openRibbon(l, Mark(l.ribbons.back().marks.back()));
            }
            // The mark that now becomes fixed takes the current number, so its age counts from
            // this stamp and not from when it began to move.
            l.ribbons.back().marks.back().serial = markCount;
            appendMark();
        }
    }
    forgetOld();
}

// Age is counted in stamps, not time, so nothing ages while no wheel stamps. With a window of 49
// and a count of 100, serial 51 is old and 52 is kept.
void SkidMarks::forgetOld() {
    const auto old = [this](const Mark& mark) { return std::int64_t{mark.serial} + markWindow <= markCount; };
    for (Laying& l : wheels) {
        while (!l.ribbons.empty()) {
            Ribbon& ribbon = l.ribbons.front();
            bool dropped = false;
            while (!ribbon.marks.empty() && old(ribbon.marks.front())) {
                ribbon.marks.pop_front();
                dropped = true;
            }
            const bool frontOld = ribbon.marks.empty() || old(ribbon.marks.front());
            // The only ribbon of a marking wheel is being extended, so it stays while it holds a
            // mark. Once empty it is removed and the wheel stops laying; otherwise the next update
            // would ask an empty ribbon for its last mark.
            if (l.laying && l.ribbons.size() == 1) {
                if (ribbon.marks.size() >= 2 || !frontOld)
                    break;
                l.laying = false;
                l.ribbons.pop_front();
                continue;
            }
            // A ribbon that has just lost marks is removed whole when fewer than four remain; one
            // that lost none needs only two to stay.
            if ((ribbon.marks.size() >= 2 && !dropped) || ribbon.marks.size() >= 4)
                break;
            l.ribbons.pop_front();
        }
    }
}

std::size_t SkidMarks::points() const {
    std::size_t total = 0;
    for (const Laying& l : wheels)
        for (const Ribbon& ribbon : l.ribbons)
            total += ribbon.marks.size();
    return total;
}

// Appends to the output without clearing it. Ribbons with a single mark are skipped, since a strip
// needs two points.
void SkidMarks::ribbons(const core::Vec3& eye, std::vector<SkidRibbon>& out) const {
    for (const Laying& l : wheels) {
        for (const Ribbon& ribbon : l.ribbons) {
            if (ribbon.marks.size() < 2 || !ribbon.def)
                continue;
            core::Vec3 low = ribbon.marks.front().position, high = low;
            for (const Mark& mark : ribbon.marks) {
                low = {std::min(low.x, mark.position.x), std::min(low.y, mark.position.y), std::min(low.z, mark.position.z)};
                high = {std::max(high.x, mark.position.x), std::max(high.y, mark.position.y),
                        std::max(high.z, mark.position.z)};
            }
            const core::Vec3 half = (high - low) * 0.5f;
            const float cx = (low.x + high.x) / 2, cz = (low.z + high.z) / 2;
            const float radius = half.length() + 200;
            const float ex = eye.x - cx, ez = eye.z - cz;
            // Compares distance across the ground, with the ribbon's own radius taken off in
            // squares. With lodOffMul 4 and radius 300, a ribbon disappears beyond about 2022
            // units from its middle.
            if (ex * ex + ez * ez - radius * radius > ribbon.def->lodOffMul * 1000000.0f)
                continue;

            SkidRibbon strip;
            strip.def = ribbon.def;
            const float k = ribbon.def->colourStart[3] / 255.0f;
            const float w = ribbon.def->startSize;
            const std::size_t n = ribbon.marks.size();
            // Used until two marks lie far enough apart to give a direction. Later marks at the
            // same place keep the direction before them, which avoids a division by zero.
            float dirX = 0, dirZ = 1;
            for (std::size_t j = 0; j < n; ++j) {
                // The direction at a mark runs from its previous to its next neighbour, which
                // smooths the bends; the end marks use themselves in place of the neighbour they
                // lack.
                const core::Vec3& from = ribbon.marks[j == 0 ? 0 : j - 1].position;
                const core::Vec3& to = ribbon.marks[j + 1 < n ? j + 1 : j].position;
                const float dx = to.x - from.x, dz = to.z - from.z;
                const float lengthSquared = dx * dx + dz * dz;
                if (lengthSquared > 1e-6f) {
                    const float length = std::sqrt(lengthSquared);
                    dirX = dx / length;
                    dirZ = dz / length;
                }
                const Mark& mark = ribbon.marks[j];
                const float h = mark.width * w;
                const core::Vec3& p = mark.position;
                SkidRibbon::Point point;
                // The offset is the direction turned a quarter turn, and h is half the strip's
                // width. The 10 units of height lift the strip off the ground it lies on.
                point.edgeA = {p.x + dirZ * h, p.y + 10, p.z - dirX * h};
                point.edgeB = {p.x - dirZ * h, p.y + 10, p.z + dirX * h};
                point.alphaA = roundedByte(k * mark.pairAlpha);
                point.alphaB = roundedByte(k * mark.ownAlpha);
                // Alternating 0 and 1 runs the texture forward over one segment and backward over
                // the next, so it meets itself at each mark.
                point.u = static_cast<float>(j % 2);
                strip.points.push_back(point);
            }
            out.push_back(std::move(strip));
        }
    }
}

SkidMarkRenderer::~SkidMarkRenderer() {
    for (unsigned mesh : meshes_)
        device_.destroyMesh(mesh);
}

void SkidMarkRenderer::draw(const std::vector<SkidRibbon>& strips) {
    struct Group {
        std::vector<gfx::Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };
    // Strips of one material share a mesh and a draw call. The map orders the groups by material
    // name, so the drawing order does not depend on which strip comes first.
    std::map<std::string, Group> groups;
    for (const SkidRibbon& strip : strips) {
        if (!strip.def)
            continue;
        Group& group = groups[strip.def->material];
        const std::array<std::uint8_t, 3> rgb{static_cast<std::uint8_t>(std::clamp(strip.def->colourStart[0], 0.0f, 255.0f)),
                                               static_cast<std::uint8_t>(std::clamp(strip.def->colourStart[1], 0.0f, 255.0f)),
                                               static_cast<std::uint8_t>(std::clamp(strip.def->colourStart[2], 0.0f, 255.0f))};
        for (std::size_t i = 0; i < strip.points.size(); ++i) {
            if (group.vertices.size() > kMostGroupVertices)
                break;
            const SkidRibbon::Point& point = strip.points[i];
            const auto add = [&](const core::Vec3& p, std::uint8_t alpha, float v) {
                gfx::Vertex out;
                out.position = {p.x, p.y, p.z};
                out.normal = {0, 1, 0};
                out.colour = {rgb[0], rgb[1], rgb[2], alpha};
                out.uv = {point.u, v};
                group.vertices.push_back(out);
            };
            const auto first = static_cast<std::uint16_t>(group.vertices.size());
            add(point.edgeA, point.alphaA, 0);
            add(point.edgeB, point.alphaB, 1);
            // Each point after the first joins its pair to the one before: for f = 2 the triangles
            // are 0, 1, 2 and 2, 1, 3. The first point of a strip adds no triangle, which keeps
            // separate strips apart.
            if (i >= 1) {
                const std::uint16_t f = first;
                for (std::uint16_t index : {std::uint16_t(f - 2), std::uint16_t(f - 1), f, f, std::uint16_t(f - 1),
                                            std::uint16_t(f + 1)})
                    group.indices.push_back(index);
            }
        }
    }
    std::size_t n = 0;
    for (const auto& [material, group] : groups) {
        if (group.indices.empty())
            continue;
        // Meshes are taken by position, created when more groups are drawn than before, and kept
        // for later frames until the destructor frees them.
        if (meshes_.size() < n + 1)
            meshes_.push_back(device_.createStreamMesh());
        gfx::DrawCall call = materials_.get(material);
        device_.updateStreamMesh(meshes_[n], group.vertices, group.indices);
        call.mesh = meshes_[n];
        call.firstIndex = 0;
        call.indexCount = static_cast<std::uint32_t>(group.indices.size());
        device_.draw(call);
        ++n;
    }
}

}  // namespace scene
