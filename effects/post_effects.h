// The image effects of a race on render textures: the previous frame blended over the new one
// with a slight zoom (motion blur) and presented with the exposure and camera fades, and the
// automatic exposure measured from the middle of the scene; and the build target's graphics
// limits.
#pragma once

#include "platform/gfx_device.h"

#include <array>
#include <functional>
#include <vector>

namespace physics {
class CollisionMesh;
}

namespace scene {
class TrackModel;
}

namespace play {

struct Limits {
    int facesPerFrame = 6;
    float effectDetail = 8;
    int framesLate = 0;
};

// The limits of "config/limits/<target>.toml" over every layer, read once.
const Limits& targetLimits();
// The same reading from given layer texts, for the first call and for tests.
struct LimitsText {
    std::string text;
    std::string source;
};
Limits readLimits(const std::vector<LimitsText>& layers);

// The sky, and the track when asked, mirrored about the road under the camera into a small
// texture that wet roads show as puddle reflections.
class PuddleMirror {
public:
    static constexpr unsigned kSize = 256;

    explicit PuddleMirror(gfx::Device& device);
    ~PuddleMirror();
    PuddleMirror(const PuddleMirror&) = delete;
    PuddleMirror& operator=(const PuddleMirror&) = delete;

    // Renders the mirror for the race camera's view; true when ground was found under the eye.
    bool render(const gfx::FrameParams& view, float aspect, const scene::TrackModel& track,
                const physics::CollisionMesh* mesh, bool withTrack,
                const std::function<void(gfx::Device&)>& extra);

    unsigned texture = 0;

private:
    gfx::Device& device_;
};

class MotionBlur {
public:
    MotionBlur(gfx::Device& device, unsigned width, unsigned height);
    ~MotionBlur();
    MotionBlur(const MotionBlur&) = delete;
    MotionBlur& operator=(const MotionBlur&) = delete;

    // The texture to draw this frame's scene into, or 0 when the blur does not run.
    unsigned begin(float amount, float base, float frameTime, bool force);
    void blend();
    void present(float brightness, float fade);

    unsigned textures[2] = {0, 0};
    int current = 0;
    bool historyValid = false;
    bool active = false;
    bool moving = false;
    float amount = 0;
    float base = 0;
    float power = 1;

private:
    unsigned replaceFan(unsigned& mesh, const std::vector<gfx::Vertex>& vertices);
    gfx::DrawCall screenCall(unsigned mesh, unsigned texture, std::uint32_t indices) const;

    gfx::Device& device_;
    unsigned width_, height_;
    unsigned quad_ = 0;
    unsigned blendFan_ = 0;
    unsigned overlayFan_ = 0;
};

class Exposure {
public:
    Exposure(gfx::Device& device, int framesLate);
    ~Exposure();
    Exposure(const Exposure&) = delete;
    Exposure& operator=(const Exposure&) = delete;

    void measure(unsigned sceneTexture, float frameTime);
    static void step(float highlight, float average, float& exposure, float& rate);

    std::vector<unsigned> ring;
    std::size_t next = 0;
    std::size_t filled = 0;
    float exposure = 1;
    float rate = 0;
    float pending = 0;

private:
    gfx::Device& device_;
    unsigned quad_ = 0;
};

// A vertex of the screen-space meshes: clip-space x and y, white with the given alpha.
gfx::Vertex screenVertex(float x, float y, float alpha, float u, float v);

}  // namespace play
