// How a car finds what it touches: tyre rays against the track, the hull against the track's
// triangles and walls and against other cars' collidees, and tyres resting on other cars.
#include "race/collision_mesh.h"
#include "race/vehicle.h"

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

// Model and world positions are in hundredths of a metre, while the state and stored contacts are
// in metres. The hull tests work in model units and convert only when a contact is stored.
constexpr float kModelToMetres = 0.01f;
constexpr float kMetresToWorld = 100.0f;
// Added to a length before dividing by it, so that two parallel planes, whose normals have a zero
// cross product, don't cause a division by zero.
constexpr float kLineEpsilon = 1.1920929e-7f;
// Surface offsets below this count as none.
constexpr float kLowestOffset = -100.0f;
// Rigid and spring contacts are counted separately against this limit. Once a kind is full, later
// hits of that kind are dropped in the order they were found, however deep they are.
constexpr std::size_t kMaxContactsPerKind = 35;

Vec3 toVec(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }

// A low of -150 gives 0, while -20 stays -20. Only track triangles and tyre rays use this; walls
// read low and high directly.
float surfaceOffset(const assets::CollisionSurface& s) { return s.low < kLowestOffset ? 0.0f : s.low; }

// Clamping t to 0..1 keeps the nearest point on the segment rather than on its endless line. An
// edge of zero length is measured from a.
float edgeDistanceSquared(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 e = b - a;
    const float l = dot(e, e);
    const float t = l > 0.0f ? std::clamp(dot(p - a, e) / l, 0.0f, 1.0f) : 0.0f;
    const Vec3 d = p - (a + e * t);
    return dot(d, d);
}

// The interval on the line L where triangle `tri` crosses the other's plane, given its corners'
// signed distances d from that plane. False when a crossing can't be computed.
bool crossingInterval(const Triangle& tri, const float d[3], Vec3 line, float& low, float& high, Vec3& first) {
    const Vec3 corners[3] = {tri.a, tri.b, tri.c};
    // The corner alone on its side of the plane.
    int lone = 0;
    // Two corners on the same side leave the third alone. A distance of exactly zero counts with
    // the negative side, and the caller has already ruled out triangles wholly on one side.
    if ((d[0] > 0) == (d[1] > 0))
        lone = 2;
    else if ((d[0] > 0) == (d[2] > 0))
        lone = 1;
    Vec3 points[2];
    for (int k = 0; k < 2; ++k) {
        const int other = (lone + 1 + k) % 3;
        if (d[lone] == d[other])
            return false;
        // The distance changes linearly along an edge, so corners at 3 and -1 put the crossing at
        // 3 / 4 = 0.75 of the way from the lone corner.
        const float t = d[lone] / (d[lone] - d[other]);
        points[k] = corners[lone] + (corners[other] - corners[lone]) * t;
    }
    // The interval only says how far along the line the crossings lie. The caller also needs one
    // real point on the line to turn such a distance back into a position.
    first = points[0];
    const float p0 = dot(points[0], line), p1 = dot(points[1], line);
    low = std::min(p0, p1);
    high = std::max(p0, p1);
    return true;
}

// One node of the sphere tree being walked: the child its sibling run goes on with and how many
// siblings that run has taken so far.
struct WalkFrame {
    int node = 0;
    int child = -1;
    std::size_t siblings = 0;
};

// Depth first: each node's touching children, each with its whole subtree, then the node's own
// triangles. The stack is explicit because a damaged or modded shape can chain thousands of
// nodes, deeper than a worker thread's stack allows for calls.
void walk(const assets::CollisionShape& shape, const Triangle& triangle, std::vector<unsigned char>& visited,
          std::vector<HullHit>& hits) {
    // Kept per thread so that the physics step allocates nothing once the stack has grown.
    thread_local std::vector<WalkFrame> stack;
    stack.clear();
    // The node flags follow the triangle flags; a cyclic tree ends at the first node seen twice.
    const std::size_t nodeFlags = shape.triangles.size();
    // Marks a node when it is pushed, not when it is finished, so a link back to one of its
    // ancestors is already refused during the descent.
    const auto enter = [&](int node) {
        visited[nodeFlags + static_cast<std::size_t>(node)] = 1;
        stack.push_back({node, shape.nodes[static_cast<std::size_t>(node)].firstChild, 0});
    };
    // The root is entered without a sphere test, and the caller must have made sure that the node
    // list isn't empty.
    enter(0);
    while (!stack.empty()) {
        WalkFrame& frame = stack.back();
        // A sibling run is at most as long as the node list, however its links loop.
        if (frame.child >= 0 && static_cast<std::size_t>(frame.child) < shape.nodes.size() &&
            frame.siblings < shape.nodes.size()) {
            const int child = frame.child;
            const auto& c = shape.nodes[static_cast<std::size_t>(child)];
            // The frame moves on to the next sibling before the descent, because enter may
            // reallocate the stack and leave this reference dangling.
            frame.child = c.next;
            ++frame.siblings;
            if (sphereTouchesTriangle(toVec(c.centre), c.radius, triangle) &&
                !visited[nodeFlags + static_cast<std::size_t>(child)])
                enter(child);
            continue;
        }
        // The node must be looked up before the pop, which ends the life of the frame.
        const auto& n = shape.nodes[static_cast<std::size_t>(frame.node)];
        stack.pop_back();
        for (std::int32_t i = 0; i < n.indexCount; ++i) {
            const std::size_t entry = static_cast<std::size_t>(n.firstIndex) + i;
            if (entry >= shape.triangleIndices.size())
                break;
            const std::uint32_t index = shape.triangleIndices[entry];
            // The same triangle may be listed under several nodes, and the flag lets it produce at
            // most one hit per walk. Indices past the triangle list are skipped.
            if (index >= shape.triangles.size() || visited[index])
                continue;
            visited[index] = 1;
            HullHit hit;
            if (trianglesCross(shapeTriangle(shape, index), triangle, hit.point, hit.depth))
                hits.push_back(hit);
        }
    }
}

}  // namespace

// The point must lie on the inner side of all three edges; a point exactly on an edge is outside.
// The normal has to agree with the a, b, c winding. Height above the plane doesn't matter, since
// an offset along the normal cancels out of each product.
bool insideTriangle(const Triangle& t, Vec3 p) {
    return dot(cross(t.b - t.a, p - t.a), t.normal) > 0.0f && dot(cross(t.c - t.b, p - t.b), t.normal) > 0.0f &&
           dot(cross(t.a - t.c, p - t.c), t.normal) > 0.0f;
}

// One-sided: a sphere wholly in front of the plane is rejected, but one behind it passes at any
// depth if its centre projects into the triangle. With radius 50, a centre at 60 fails and one at
// -500 can pass. The exact triangle test decides afterwards.
bool sphereTouchesTriangle(Vec3 centre, float radius, const Triangle& t) {
    const float m = dot(centre - t.a, t.normal);
    if (m > radius)
        return false;
    if (insideTriangle(t, centre - t.normal * m))
        return true;
    const float r2 = radius * radius;
    return edgeDistanceSquared(centre, t.a, t.b) <= r2 || edgeDistanceSquared(centre, t.b, t.c) <= r2 ||
           edgeDistanceSquared(centre, t.c, t.a) <= r2;
}

// Each triangle must have corners strictly on both sides of the other's plane, so mere touching
// and coplanar triangles don't count. Both then cut the line shared by the two planes, and they
// cross if their intervals on it overlap.
bool trianglesCross(const Triangle& h, const Triangle& t, Vec3& point, float& depth) {
    const float dh[3] = {dot(h.a - t.a, t.normal), dot(h.b - t.a, t.normal), dot(h.c - t.a, t.normal)};
    if ((dh[0] >= 0 && dh[1] >= 0 && dh[2] >= 0) || (dh[0] <= 0 && dh[1] <= 0 && dh[2] <= 0))
        return false;
    const float dt[3] = {dot(t.a - h.a, h.normal), dot(t.b - h.a, h.normal), dot(t.c - h.a, h.normal)};
    if ((dt[0] >= 0 && dt[1] >= 0 && dt[2] >= 0) || (dt[0] <= 0 && dt[1] <= 0 && dt[2] <= 0))
        return false;
    Vec3 line = cross(h.normal, t.normal);
    // With a unit direction, dot products along the line are true distances, which the step from q
    // to the final point relies on.
    line = line * (1.0f / (length(line) + kLineEpsilon));
    float hLow, hHigh, tLow, tHigh;
    Vec3 q, unused;
    if (!crossingInterval(h, dh, line, hLow, hHigh, q) || !crossingInterval(t, dt, line, tLow, tHigh, unused))
        return false;
    if (hHigh < tLow || tHigh < hLow)
        return false;
    // The middle of the tested triangle's interval, pulled into the hull's. For 0..10 against a
    // hull interval of 7..12, the middle 5 becomes 7, which lies in both.
    const float s = std::clamp((tLow + tHigh) * 0.5f, hLow, hHigh);
    point = q + line * (s - dot(line, q));
    // The depth is that of the hull corner furthest behind the tested plane, not of the crossing
    // point: distances 2, 1 and -3 give 3.
    depth = -std::min({dh[0], dh[1], dh[2]});
    return true;
}

// The index isn't checked here; callers must keep it below the triangle count.
Triangle shapeTriangle(const assets::CollisionShape& shape, unsigned index) {
    const auto& t = shape.triangles[index];
    return {toVec(shape.points[t.a]), toVec(shape.points[t.b]), toVec(shape.points[t.c]), toVec(t.normal)};
}

void hullAgainstTriangle(const assets::CollisionShape& shape, const Triangle& triangle,
                         std::vector<unsigned char>& visited, std::vector<HullHit>& hits) {
    if (shape.nodes.empty())
        return;
    if (shape.minY > triangle.a.y && shape.minY > triangle.b.y && shape.minY > triangle.c.y)
        return;
    // The flags start from zero for each tested triangle, since one hull triangle may cross
    // several of them. Triangle flags come first and node flags after them, as walk expects.
    visited.assign(shape.triangles.size() + shape.nodes.size(), 0);
    walk(shape, triangle, visited, hits);
}

// A shape without points returns a box still marked empty, which straddles nothing.
HullBox HullBox::of(const assets::CollisionShape& shape) {
    HullBox box;
    if (shape.points.empty())
        return box;
    Vec3 low = toVec(shape.points[0]), high = low;
    for (const auto& point : shape.points) {
        const Vec3 p = toVec(point);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    box.centre = (low + high) * 0.5f;
    box.half = (high - low) * 0.5f;
    box.empty = false;
    return box;
}

bool HullBox::straddles(const Triangle& t) const {
    if (empty)
        return false;
    const float distance = dot(centre - t.a, t.normal);
    // Half the box's width measured along the normal. Half sizes 100, 50, 200 and a normal
    // straight up give 50, so a plane 49 from the centre cuts the box and one 60 away doesn't.
    const float spread = half.x * std::fabs(t.normal.x) + half.y * std::fabs(t.normal.y) +
                         half.z * std::fabs(t.normal.z);
    // The margin keeps rounding on the side of testing: a box just touching the plane is walked.
    const float reach = spread + 1e-3f * (std::fabs(distance) + spread) + 0.01f;
    // Not a number (a damaged normal) walks as before.
    return !(distance > reach || distance < -reach);
}

// Has to run before collide in a step: it clears every tyre's contact, even without a mesh, and
// would otherwise wipe out the tyres that collide has put on other cars.
void Vehicle::castRays(const CollisionMesh* mesh) {
    const Mat3 r = rotationOf(state.orientation);
    for (auto& contact : tyreContacts) {
        contact.touching = false;
        contact.otherCar = nullptr;
        if (mesh == nullptr)
            continue;
        // The ray ends are measured from the centre of gravity, which is also where the state's
        // position lies, so no further offset is needed.
        const Vec3 top = (r * contact.top + state.position) * kMetresToWorld;
        const Vec3 bottom = (r * contact.bottom + state.position) * kMetresToWorld;
        const Vec3 d = bottom - top;
        const float span = dot(d, d);
        // A ray of zero length has no direction, and normalising it would divide by zero.
        if (span == 0.0f)
            continue;
        const float distance = std::sqrt(span);
        const Vec3 direction = d * (1.0f / distance);
        const float origin[3] = {top.x, top.y, top.z};
        const float along[3] = {direction.x, direction.y, direction.z};
        RayHit hit;
        if (!mesh->raycast(origin, along, distance, hit))
            continue;
        const auto& s = mesh->surface(hit.surface);
        contact.touching = true;
        contact.normal = hit.normal;
        contact.groundMu = s.friction;
        contact.surface = static_cast<std::int32_t>(s.kind);
        contact.hitPoint = (hit.point + hit.normal * surfaceOffset(s)) * kModelToMetres;
    }
}

void Vehicle::collide(const CollisionMesh* mesh, const std::vector<Vehicle*>& vehicles) {
    // The list holds one step's contacts only. With an empty collider it stays empty, and the
    // tyres aren't tried on other cars either.
    contacts_.clear();
    if (shapes.collider.nodes.empty())
        return;
    const Mat3 r = rotationOf(state.orientation);
    // World units into this car's model space, and world directions into its frame.
    const auto toModel = [&](Vec3 world) { return worldToModel(world); };
    // A hull triangle crosses another only where that one's plane cuts through the hull, so a
    // plane with the hull's whole box on one side is passed over without walking the hull.
    const HullBox box = HullBox::of(shapes.collider);

    if (mesh != nullptr) {
        const Vec3 c = modelToWorld(boundCentre);
        const float radius = boundRadius;
        // The search area is a square in x and z around the bounding sphere, so height doesn't
        // narrow it; the box test below does that.
        mesh->gather(c.x - radius, c.z - radius, c.x + radius, c.z + radius, gatheredTriangles_, gatheredWalls_);
        for (std::uint32_t index : gatheredTriangles_) {
            const auto& t = mesh->triangles[index];
            // The triangle is brought into the hull's space because moving three corners costs
            // less than moving every hull point.
            const Triangle local{toModel(toVec(mesh->vertices[t.a])), toModel(toVec(mesh->vertices[t.b])),
                                 toModel(toVec(mesh->vertices[t.c])), r.transposed(toVec(t.normal))};
            if (!box.straddles(local))
                continue;
            const auto& s = mesh->surface(t.surface);
            const float o = surfaceOffset(s);
            hits_.clear();
            hullAgainstTriangle(shapes.collider, local, visited_, hits_);
            for (const auto& hit : hits_) {
                // The offset shifts the surface along its normal. A hit 4 deep with an offset of
                // -1 stays as 3, while an offset of -6 makes it -2 and drops it.
                const float d = hit.depth + o;
                if (d > 0.0f)
                    addBodyHit(hit.point + local.normal * o, local.normal, d, s.friction, s.restitution, nullptr);
            }
        }
        for (std::uint32_t index : gatheredWalls_) {
            const Wall& w = mesh->walls[index];
            const auto& s = mesh->surface(w.surface);
            // A wall is an upright strip over the line from a to b, reaching from the surface's
            // low to its high. It is tested as two triangles sharing the wall's normal.
            const Vec3 aLow = toModel(w.a + Vec3{0, s.low, 0}), bLow = toModel(w.b + Vec3{0, s.low, 0});
            const Vec3 aHigh = toModel(w.a + Vec3{0, s.high, 0}), bHigh = toModel(w.b + Vec3{0, s.high, 0});
            const Vec3 normal = r.transposed(w.normal);
            for (const Triangle& local : {Triangle{aLow, bLow, aHigh, normal}, Triangle{aHigh, bLow, bHigh, normal}}) {
                if (!box.straddles(local))
                    continue;
                hits_.clear();
                hullAgainstTriangle(shapes.collider, local, visited_, hits_);
                for (const auto& hit : hits_)
                    if (hit.depth > 0.0f)
                        addBodyHit(hit.point, normal, hit.depth, s.friction, s.restitution, nullptr);
            }
        }
    }

    const Vec3 centreOfMassModel = centreOfGravity * kMetresToWorld;
    for (Vehicle* other : vehicles) {
        if (other == nullptr || other == this || other->shapes.collidee.triangles.empty())
            continue;
        const Vec3 otherCentre = toModel(other->modelToWorld(other->boundCentre));
        const Vec3 gap = otherCentre - boundCentre;
        const float reach = boundRadius + other->boundRadius;
        // Both bounding spheres are compared in this car's model units, and squared to avoid a
        // root. Radii of 250 each skip a car whose centre is 510 away.
        if (dot(gap, gap) > reach * reach)
            continue;
        const Mat3 otherR = rotationOf(other->state.orientation);
        const auto& collidee = other->shapes.collidee;
        for (unsigned i = 0; i < collidee.triangles.size(); ++i) {
            const Triangle theirs = shapeTriangle(collidee, i);
            const Triangle local{toModel(other->modelToWorld(theirs.a)), toModel(other->modelToWorld(theirs.b)),
                                 toModel(other->modelToWorld(theirs.c)), r.transposed(otherR * theirs.normal)};
            // Only triangles this car's centre of mass lies in front of (or on).
            if (dot(local.a - centreOfMassModel, local.normal) > 0.0f)
                continue;
            // Cleared even when the box test fails, so that no hits of the previous triangle are
            // added again. The tyres are still tried on that triangle, as they can reach outside
            // the hull's box.
            hits_.clear();
            if (box.straddles(local))
                hullAgainstTriangle(shapes.collider, local, visited_, hits_);
            for (const auto& hit : hits_)
                if (hit.depth > 0.0f)
                    addBodyHit(hit.point, local.normal, hit.depth, other->collideeMu, other->collideeRestitution, other);
            tyresOnCar(local, other);
        }
    }

    int rigid = 0;
    for (const auto& c : contacts_)
        if (c.params->kind == 0)
            ++rigid;
    if (rigid > 0)
        for (auto& c : contacts_) {
            if (c.params->kind != 0)
                continue;
            // Every rigid contact counts in the division, but only track contacts facing upwards
            // carry load. At mass 1200, gravity scale 1 and four rigid contacts, one with a
            // vertical normal gets 12000 / 4 = 3000.
            c.load = c.other == nullptr && c.normal.y > 0.0f
                         ? gravityScale * mass * 10.0f / static_cast<float>(rigid) * c.normal.y
                         : 0.0f;
        }
}

// Cuts each tyre's suspension line with one triangle given in this car's model space. A tyre
// already touching the track or another triangle switches only if this contact is deeper.
void Vehicle::tyresOnCar(const Triangle& triangle, Vehicle* other) {
    const Mat3 r = rotationOf(state.orientation);
    for (auto& contact : tyreContacts) {
        // Model space has its own origin, so the centre of gravity is added back before scaling.
        const Vec3 s = (contact.top + centreOfGravity) * kMetresToWorld;
        const Vec3 e = (contact.bottom + centreOfGravity) * kMetresToWorld;
        const Vec3 d = e - s;
        const float along = dot(d, triangle.normal);
        // Only a face met from its front side can hold a tyre up. This also excludes a line
        // parallel to the plane, which would divide by zero below.
        if (along >= 0.0f)
            continue;
        // The fraction of the line above the surface: a top 50 above the plane and a drop of 80
        // give 0.625. The negated range test also rejects a result that isn't a number.
        const float t = dot(triangle.a - s, triangle.normal) / along;
        if (!(t >= 0.0f && t <= 1.0f))
            continue;
        const Vec3 at = s + d * t;
        if (!insideTriangle(triangle, at))
            continue;
        if (contact.touching) {
            // Both depths are how far the fully extended tyre's lowest point lies behind the
            // surface, in metres. In the example above, 30 units remain, so 0.30 replaces a track
            // contact of 0.10.
            const float newDepth = kModelToMetres * dot(triangle.a - e, triangle.normal);
            const Vec3 bottomWorld = r * contact.bottom + state.position;
            const float oldDepth = dot(contact.hitPoint - bottomWorld, contact.normal);
            if (!(newDepth > oldDepth))
                continue;
        }
        contact.touching = true;
        contact.hitPoint = modelToWorld(at) * kModelToMetres;
        contact.normal = r * triangle.normal;
        contact.groundMu = other->collideeMu;
        contact.surface = 0;
        contact.otherCar = other;
        contact.groundRestitution = other->collideeRestitution;
    }
}

void Vehicle::addBodyHit(Vec3 point, Vec3 normal, float depth, float friction, float restitution, Vehicle* other) {
    const BodyContactParams* params = nullptr;
    // The first matching block in file order wins, so order matters where clip regions overlap. If
    // that block is a tyre block the hit is dropped, even if a later one would match too.
    for (const auto& p : contactParams)
        if (p.id == meshColliderId && (!p.clipped || dot(point - p.planePoint, p.planeNormal) > 0.0f)) {
            params = &p;
            break;
        }
    if (params == nullptr || params->kind == 2)
        return;
    std::size_t sameKind = 0;
    for (const auto& c : contacts_)
        if (c.params->kind == params->kind)
            ++sameKind;
    if (sameKind >= kMaxContactsPerKind)
        return;
    BodyContact c;
    // Points into contactParams, so that vector must not change while this step's contacts are in
    // use.
    c.params = params;
    c.friction = friction * params->friction;
    c.restitution = restitution * params->restitution;
    // From model units to metres from the centre of mass: a height of 60 with the centre of
    // gravity at 0.4 becomes 0.2.
    c.bodyPoint = point * kModelToMetres - centreOfGravity;
    const Mat3 r = rotationOf(state.orientation);
    c.normal = r * normal;
    c.worldPoint = r * c.bodyPoint + state.position;
    c.depth = depth * kModelToMetres;
    c.other = other;
    contacts_.push_back(c);
}

}  // namespace physics
