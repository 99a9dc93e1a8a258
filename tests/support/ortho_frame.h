// Orthographic frames for tests that draw world geometry and read the target back: the frame
// maps world positions straight onto the target, so a test can say which pixel a point lands on.
#pragma once

#include "core/math.h"
#include "platform/gfx_device.h"

namespace testing_support {

// Looks along +z from `eye` into `renderTarget`, cleared to black: x and y from -halfSize to
// halfSize cross the target, and depths from 0 to `depth` are kept.
inline gfx::FrameParams orthoFrame(unsigned renderTarget, float halfSize = 1, float depth = 1, core::Vec3 eye = {}) {
    gfx::FrameParams params;
    params.renderTarget = renderTarget;
    params.clearColour = {0, 0, 0, 1};
    params.orthoHalfWidth = halfSize;
    params.orthoHalfHeight = halfSize;
    params.nearPlane = 0;
    params.farPlane = depth;
    params.eye = eye;
    return params;
}

// Looks straight down from `eye` into `renderTarget`, cleared to black, over 2 x halfSize world
// units and 1000 deep: world (x, z) lands at ((x - eye.x) / halfSize + 1) / 2 across the target and
// (1 - (z - eye.z) / halfSize) / 2 down it.
inline gfx::FrameParams topDownFrame(unsigned renderTarget, core::Vec3 eye, float halfSize) {
    gfx::FrameParams params = orthoFrame(renderTarget, halfSize, 1000, eye);
    params.view.m = {1, 0, 0, -eye.x, 0, 0, 1, -eye.z, 0, -1, 0, eye.y, 0, 0, 0, 1};
    return params;
}

}  // namespace testing_support
