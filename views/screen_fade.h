// Darkens the whole output with black of a given opacity, drawn last over the front end.
#pragma once

#include "platform/gfx_device.h"

namespace play {

class ScreenFade {
public:
    explicit ScreenFade(gfx::Device& device);
    ~ScreenFade();
    ScreenFade(const ScreenFade&) = delete;
    ScreenFade& operator=(const ScreenFade&) = delete;

    // Nothing at 0 or below; fully black from 1 up.
    void draw(float opacity) const;

private:
    gfx::Device& device;
    unsigned mesh = 0;
};

}  // namespace play
