// The race's mini-map: the route's simplified map model seen in perspective from high behind the
// followed car and turning with it, with a small car model at every car in the car's colour,
// drawn into a rectangle of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/game_files.h"
#include "core/math.h"
#include "gamedata/boh_node.h"
#include "platform/gfx_device.h"

namespace scene {

class RaceMap {
public:
    struct Marker {
        core::Vec3 position;  // world units; the height is not used
        std::array<float, 3> colour{};
    };

    // One drawable piece of a model.
    struct Part {
        unsigned mesh = 0;
        unsigned indexCount = 0;
        unsigned texture = 0;
        std::array<float, 4> colour{1, 1, 1, 1};
        bool blended = false;  // "Coloured Spec ABlend": drawn with its vertex colours, blended
        std::vector<gfx::Vertex> vertices;    // blended parts only, for relighting
        std::vector<std::uint16_t> indices;   // blended parts only
        core::Mat4 transform;
    };

    // Throws std::runtime_error "no map model ui_<route>_map.boh" when the route has no map.
    RaceMap(gfx::Device& device, const std::string& gameFolder, const std::string& routeName);
    ~RaceMap();
    RaceMap(const RaceMap&) = delete;
    RaceMap& operator=(const RaceMap&) = delete;

    std::vector<Part> loadModel(const std::string& name);
    void addNode(const assets::BohNode& node, const core::Mat4& parent, std::vector<Part>& out);
    // The texture of a reference, by its lower-cased base name; 0 when it cannot be found.
    unsigned texture(const std::string& name);
    // Lights the blended car-marker parts with the track's atmosphere.
    void setLights(const gfx::Atmosphere& atmosphere);
    // rect: x, y, width, height of the map in output pixels; width and height: the output size;
    // aspect: the projection's horizontal divisor; position and heading: the followed car's.
    void draw(gfx::Device& device, const float* rect, float width, float height, float aspect, core::Vec3 position,
              core::Vec3 heading, const std::vector<Marker>& markers) const;

    const std::vector<Part>& mapParts() const { return mapParts_; }
    const std::vector<Part>& markerParts() const { return markerParts_; }

private:
    void release();

    gfx::Device& device_;
    core::GameFiles files_;
    std::vector<Part> mapParts_;
    std::vector<Part> markerParts_;
    std::map<std::string, unsigned> textures_;
};

}  // namespace scene
