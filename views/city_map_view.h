// The career map page's 3D city: the city model seen from high above with nine tinted district
// overlays, and a camera orbiting the whole city or one district, gliding to a newly chosen one.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/game_files.h"
#include "core/math.h"
#include "platform/gfx_device.h"
#include "scene/prop_model.h"
#include "ui/ui_screen.h"

namespace play {

class CityMapView {
public:
    // Mounts the archives and loads the city, its overlays and the "respect" lighting. A model
    // that fails is logged and left out; an archive that cannot be mounted throws.
    CityMapView(gfx::Device& device, const std::string& gameFolder, bool widescreen);
    ~CityMapView();
    CityMapView(const CityMapView&) = delete;
    CityMapView& operator=(const CityMapView&) = delete;

    // Districts 0 to 8; colour 0xAARRGGBB. Other districts are ignored.
    void setTint(int district, unsigned colour);
    // 0 (or less) the whole city, 1 to 8 a district (more gives 8).
    void show(int district);
    void step(float dt);
    void draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const;
    core::Vec3 orbitEye() const;

    gfx::Device& device;
    bool widescreen = false;
    core::GameFiles files;
    std::unique_ptr<scene::PropModel> city;
    std::array<std::unique_ptr<scene::PropModel>, 9> districts;
    std::array<std::array<float, 4>, 9> tints{};
    gfx::Atmosphere atmosphere;
    int shown = 0;
    float distance = 400000;
    core::Vec3 lookAt;
    core::Vec3 focus;
    float heading = -1.57f;
    float pitch = -0.4f;
    core::Vec3 eye;
    bool snap = true;
    float clock = 0;
};

}  // namespace play
