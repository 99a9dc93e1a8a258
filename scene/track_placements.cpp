// What a route's node files place on the track: meshes, effect points, light flares, markers and
// the buildings' cube position; nodes that spin or nod; and the paths whose riders move.
#include "scene/track_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/text.h"
#include "gamedata/light_flare.h"

namespace scene {

namespace {

constexpr float kPlacementTurn = 6.28318531f;
constexpr float kRateScale = 10;         // a rate key's value is a tenth of radians per second
constexpr float kNodScale = 200;         // "nod_ang" to the nodding amplitude
constexpr float kNodAngleScale = 0.02f;  // the nodding amplitude to radians
constexpr unsigned kNodding = 8;
constexpr std::size_t kEffectPrefix = 7;  // "effect_"

// A phase brought into -pi..pi; a phase that is not a finite number (a huge rate from a file)
// starts again from 0 rather than keeping a loop turning.
float wrappedPhase(float phase) {
    if (!std::isfinite(phase)) return 0;
    return std::remainder(phase, kPlacementTurn);
}

// Reads a leading number and ignores what follows; text with no number gives 0, so a malformed
// property counts as 0.
float numberOf(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// A node's properties with their keys in lower case; a later line wins.
std::map<std::string, std::string> lowerKeys(const std::string& text) {
    std::map<std::string, std::string> out;
    core::forEachKeyValue(text, [&out](const std::string& key, const std::string& value) { out[core::toLower(key)] = value; });
    return out;
}

// A text shorter than the prefix compares as unequal, so short names need no length check first.
bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Rotations about the node's own x, y and z axes, for column vectors.
core::Mat4 rotations(const std::array<float, 3>& angle) {
    const float cx = std::cos(angle[0]), sx = std::sin(angle[0]);
    const float cy = std::cos(angle[1]), sy = std::sin(angle[1]);
    const float cz = std::cos(angle[2]), sz = std::sin(angle[2]);
    core::Mat4 x, y, z;
    x.m = {1, 0, 0, 0, 0, cx, -sx, 0, 0, sx, cx, 0, 0, 0, 0, 1};
    y.m = {cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0, 0, 0, 0, 1};
    z.m = {cz, -sz, 0, 0, sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // On a column vector the product turns about z first, then y, then x.
    return x * y * z;
}

}  // namespace

// Places one node and then, by recursion, its children. `spinner` is the index of the nearest
// spinning ancestor, or -1 for none. `timeOfDay` must already be in lower case, since only the
// file's word is lowered before they are compared.
void TrackModel::addPlacement(const assets::DlhFile& file, const assets::DlhPlacement& placement,
                              const std::string& timeOfDay, int spinner) {
    const assets::DlhNode& node = file.nodes.at(placement.node);
    const core::Mat4& transform = placement.transform;
    const std::string lower = core::toLower(node.name);

    // The match ignores case but the stored name keeps it: "Effect_Smoke" gives "Smoke".
    if (node.type == 4 && lower.size() > kEffectPrefix - 1 && startsWith(lower, "effect_"))
        placedEffects.push_back({node.name.substr(kEffectPrefix), transform, false});
    // With several such nodes, the last one visited sets the position.
    if (startsWith(lower, "env_camera")) buildingsCubeCentre = transform.translation();
    if (node.type == 6) {
        markers.push_back({node.name, assets::markerOf(node), transform});
        currentMarker = static_cast<int>(markers.size()) - 1;
    }

    bool shown = false;
    if (node.mesh) {
        const auto keys = lowerKeys(node.properties);
        const auto time = keys.find("time_of_day");
        // A mesh with no time word, or an empty one, shows at all times. A mesh that is left out
        // makes no spinner either, so its children keep the ancestor's.
        shown = time == keys.end() || time->second.empty() || core::toLower(time->second) == timeOfDay;
        if (shown) spinner = addSpinner(node, transform, spinner);
    }

    // The flare does not depend on `shown`. It comes after addSpinner, so a flare on a spinning
    // node turns with that node.
    if (auto flare = assets::parseLightFlare(node.properties, wet)) {
        // The size before the push is the index the flare is about to get.
        if (spinner >= 0) spinners[static_cast<std::size_t>(spinner)].flares.push_back({placedFlares.size(), transform, {}});
        placedFlares.push_back({std::move(*flare), transform, false});
    }

    if (shown) {
        // One mesh may add several draw calls; those from `first` on are this node's, and their
        // present pose is stored as the rest pose that spin() turns.
        const std::size_t first = draws.size();
        addDrawCalls(*node.mesh, transform);
        if (spinner >= 0)
            for (std::size_t i = first; i < draws.size(); ++i)
                spinners[static_cast<std::size_t>(spinner)].draws.push_back({i, draws[i].call.model, draws[i].centre});
    }

    // Children come after their parent's spinner has been added, so a parent's index is lower than
    // its child's. spin() relies on that order.
    for (const auto& child : placement.children) addPlacement(file, child, timeOfDay, spinner);
}

// Returns the index of a new spinner for the node, or `parent` when the node has no turning axis,
// so callers can use the result as the nearest spinner in either case.
int TrackModel::addSpinner(const assets::DlhNode& node, const core::Mat4& transform, int parent) {
    const auto keys = lowerKeys(node.properties);
    Spinner spinner;
    const char axisNames[] = {'x', 'y', 'z'};
    for (int axis = 0; axis < 3; ++axis) {
        const std::string stem = std::string("rot") + axisNames[axis];
        const auto low = keys.find(stem + "_min");
        const auto high = keys.find(stem + "_max");
        float base = 0;
        if (low != keys.end()) {
            base = kRateScale * numberOf(low->second);
            spinner.rates[axis] = base;
            spinner.axes |= 1u << axis;
        }
        // With only a minimum the rate is fixed; with only a maximum it is drawn from 0 upwards.
        // For a minimum of 0.1 and a maximum of 0.3, `base` is 1 and an `r` of 0.5 gives (3 - 1) *
        // 0.5 + 1 = 2 radians per second.
        if (high != keys.end()) {
            const float r = static_cast<float>(random.next()) / 32767.0f;
            spinner.rates[axis] = (kRateScale * numberOf(high->second) - base) * r + base;
            spinner.axes |= 1u << axis;
        }
    }
    if (const auto nod = keys.find("nod_ang"); nod != keys.end()) {
        spinner.nodAmplitude = kNodScale * numberOf(nod->second);
        spinner.axes |= kNodding;
    }
    // The low three bits are the axes. Nodding alone has no axis to act on, so it makes no
    // spinner.
    if ((spinner.axes & 7u) == 0) return parent;
    spinner.rest = transform;
    spinner.restInverse = core::affineInverse(transform);
    spinner.parent = parent;
    spinners.push_back(std::move(spinner));
    return static_cast<int>(spinners.size()) - 1;
}

// Makes a path whose direct children ride it. Each child is first placed at its rest position like
// any other node, and what that added is then rewritten relative to the child so that
// placeRiders() can carry it.
void TrackModel::addMover(const assets::DlhFile& file, const assets::DlhPlacement& placement,
                          const std::string& timeOfDay) {
    const assets::DlhNode& node = file.nodes.at(placement.node);
    const auto keys = lowerKeys(node.properties);
    SplineMover::Settings settings;
    settings.minimumSpeed = keys.count("speed_min") ? numberOf(keys.at("speed_min")) : 0;
    settings.maximumSpeed = keys.count("speed_max") ? numberOf(keys.at("speed_max")) : 0;
    // Only the key's presence counts; its value is not read.
    settings.evenSpacing = keys.count("even_spacing") != 0;

    std::vector<std::string> names;
    std::vector<Rider> riders;
    for (const auto& child : placement.children) {
        names.push_back(file.nodes.at(child.node).name);
        // Sizes before the child is placed; entries from these on belong to this rider.
        const std::size_t firstDraw = draws.size(), firstEffect = placedEffects.size(),
                          firstFlare = placedFlares.size(), firstMarker = markers.size(),
                          firstSpinner = spinners.size();
        // Starting from -1 keeps a rider's chain of spinners within the rider.
        addPlacement(file, child, timeOfDay, -1);
        // Markers under a path make no zones.
        markers.resize(firstMarker);
        // Placing the child may have left this on a marker just dropped; it becomes -1 when none
        // remain.
        currentMarker = static_cast<int>(markers.size()) - 1;

        const core::Mat4 inverse = core::affineInverse(child.transform);
        std::map<std::uint64_t, int> drawSpinner, flareSpinner;
        for (std::size_t k = firstSpinner; k < spinners.size(); ++k) {
            Spinner& s = spinners[k];
            s.onRider = true;
            s.riderInverse = inverse;
            s.riderRest = core::affineInverse(inverse);
            // The rider takes over the spinner's draws and flares. The lists are emptied below so
            // that spin() does not also write the world poses that placeRiders() sets.
            for (const auto& d : s.draws) drawSpinner[d.index] = static_cast<int>(k);
            for (const auto& f : s.flares) flareSpinner[f.index] = static_cast<int>(k);
            s.draws.clear();
            s.flares.clear();
        }
        const auto spinnerOf = [](const std::map<std::uint64_t, int>& noted, std::uint64_t index) {
            const auto found = noted.find(index);
            return found == noted.end() ? -1 : found->second;
        };

        Rider rider;
        // Removing the child's rest transform leaves a pose in the rider's own frame, which can be
        // multiplied by wherever the rider is on the path.
        for (std::size_t i = firstDraw; i < draws.size(); ++i)
            rider.draws.push_back({i, inverse * draws[i].call.model, inverse.transformPoint(draws[i].centre),
                                   spinnerOf(drawSpinner, i)});
        for (std::size_t i = firstFlare; i < placedFlares.size(); ++i) {
            placedFlares[i].moving = true;
            rider.flares.push_back({i, inverse * placedFlares[i].transform, spinnerOf(flareSpinner, i)});
        }
        for (std::size_t i = firstEffect; i < placedEffects.size(); ++i) {
            placedEffects[i].moving = true;
            // Effects are given no spinner: they follow the rider but not a spinning node within
            // it.
            rider.effects.push_back({i, inverse * placedEffects[i].transform, -1});
        }
        riders.push_back(std::move(rider));
    }

    SplineMover mover(SplinePath(node.knots, node.closed), settings, names, random);
    movers.push_back({std::move(mover), placement.transform, std::move(riders)});
    // Puts the riders on the path at once, so they do not stay at their rest poses until the first
    // animate().
    placeRiders(movers.back());
}

void TrackModel::animate(float seconds) {
    // Spinners go first because placeRiders() reads the `riderMotion` computed here.
    spin(seconds);
    for (Moving& moving : movers) {
        moving.mover.update(seconds);
        placeRiders(moving);
    }
}

void TrackModel::spin(float seconds) {
    for (Spinner& s : spinners) {
        std::array<float, 3> angle{};
        for (int axis = 0; axis < 3; ++axis) {
            if (!(s.axes & (1u << axis))) continue;
            const float phase = wrappedPhase(s.rates[axis] * seconds + s.angles[axis]);
            s.angles[axis] = phase;
            // When nodding, the phase drives a sine instead of being the angle. A "nod_ang" of 0.1
            // gives an amplitude of 20, so the node swings up to 20 * 0.02 = 0.4 radians each way.
            angle[axis] = s.axes & kNodding ? wrappedPhase(std::sin(phase) * s.nodAmplitude * kNodAngleScale) : phase;
        }
        // Read from the right: into the node's frame, turn there, and back out, so the node turns
        // about its own origin rather than the world's.
        s.motion = s.rest * rotations(angle) * s.restInverse;
        // The parent's motion is already this step's, as parents are stored first.
        if (s.parent >= 0) s.motion = spinners[static_cast<std::size_t>(s.parent)].motion * s.motion;
        // The same motion expressed in the rider's frame, so it can be applied wherever the path
        // has taken the rider.
        if (s.onRider) s.riderMotion = s.riderInverse * s.motion * s.riderRest;
        for (const SpinDraw& d : s.draws) {
            TrackDraw& draw = draws[d.index];
            // Starts from the rest pose each time, so rounding errors do not build up in the
            // matrix.
            draw.call.model = s.motion * d.rest;
            draw.centre = s.motion.transformPoint(d.restCentre);
        }
        for (const SpinDraw& f : s.flares) placedFlares[f.index].transform = s.motion * f.rest;
    }
}

void TrackModel::placeRiders(Moving& moving) {
    // The mover and the stored riders may differ in number; only pairs present in both are placed.
    const std::size_t count = std::min(moving.mover.riders.size(), moving.riders.size());
    for (std::size_t i = 0; i < count; ++i) {
        const core::Mat4 world = moving.placement * moving.mover.placement(i);
        const auto carried = [&](int spinner) {
            // The spin is applied inside the rider's frame, before the rider's place on the path.
            return spinner < 0 ? world : world * spinners[static_cast<std::size_t>(spinner)].riderMotion;
        };
        const Rider& rider = moving.riders[i];
        for (const MovingDraw& d : rider.draws) {
            const core::Mat4 t = carried(d.spinner);
            draws[d.draw].call.model = t * d.local;
            draws[d.draw].centre = t.transformPoint(d.localCentre);
        }
        for (const MovingNode& f : rider.flares) placedFlares[f.index].transform = carried(f.spinner) * f.local;
        for (const MovingNode& e : rider.effects) placedEffects[e.index].transform = world * e.local;
    }
}

}  // namespace scene
