// The drawable 3D model that the race and the menus' views hold: cars and tracks draw through
// this interface and free their GPU objects in their own destructors.
#pragma once

#include "core/math.h"
#include "platform/gfx_device.h"

namespace scene {

class Model {
public:
    virtual ~Model() = default;
    virtual void draw(gfx::Device& device) const = 0;
    // Corners of the model's axis-aligned box in world units.
    virtual core::Vec3 boundsMin() const = 0;
    virtual core::Vec3 boundsMax() const = 0;
    // Given the view before its frame begins: a model may read the view and write its lighting,
    // fog and cloud values into it.
    virtual void setupFrame(gfx::FrameParams&) const {}
    // The running clock in seconds, once per frame, from which the model drives its animation.
    virtual void update(double) {}
};

}  // namespace scene
