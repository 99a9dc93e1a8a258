// The drawable model of one of the game's cars: built from the car's own archive, the shared mesh
// and texture archives and its stock model tree, dressed in a look or a paint; posed, lit, drawn,
// dented and repaired. A rebuild of the same car takes over what the earlier model made.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/game_files.h"
#include "core/math.h"
#include "gamedata/boh_node.h"
#include "gamedata/car_defs.h"
#include "gamedata/car_look.h"
#include "platform/gfx_device.h"
#include "scene/model.h"

namespace scene {

class CarModel : public Model {
public:
    // Entries of a car's archive read ahead, by name hash.
    using PreRead = std::shared_ptr<const std::unordered_map<unsigned, std::vector<unsigned char>>>;

    struct Wheel {
        // The range of `meshes` (by position) holding the wheel's meshes.
        std::size_t first = 0;
        std::size_t end = 0;
        std::vector<std::size_t> drawCalls;  // indices into `drawCalls`
        core::Mat4 base;                     // the attachment transform without its translation
        core::Vec3 centre;                   // the attachment transform's translation
        bool mirrored = false;               // the right wheels, half turned about the vertical
    };

    // A head- or brake-light flare point; `kind` is the index into `lightStates` that switches it.
    struct FlareNode {
        std::map<std::string, std::string> properties;
        core::Mat4 transform;
        std::uint32_t kind = 0;  // 0 brake light, 2 headlight
    };

    // Where `addMesh` looks for a mesh file first: below "mesh\" or under the bare name.
    enum MeshSource : std::uint32_t { CarMesh = 0, PartMesh = 1 };

    // How every group with one material name is drawn.
    struct Material {
        unsigned texture = 0;
        gfx::Sampler sampler;
        gfx::BlendMode blend = gfx::Opaque;
        gfx::Shading shading = gfx::Standard;
        bool twoSided = false;
        std::array<float, 4> colour{1, 1, 1, 1};
        float depthBias = 0;
        float glassFront = 1;
        float glassSide = 1;
        float fadeStart = 0;
        float fadeEnd = 0;
        float baseOpacity = 0;
        std::array<float, 3> metallic{};
        float metallicShine = 0;
        std::array<float, 3> pearl{};
        float pearlShine = 0;
        float paintFront = 0;
        float paintSide = 0;
        unsigned secondTexture = 0;  // the scratch and reflection texture
    };

    // One deformable mesh. On body meshes the vertex colour's blue byte is the dent weight and its
    // alpha byte the damage byte that the paint and glass programs read.
    struct DentMesh {
        unsigned mesh = 0;
        bool body = false;
        core::Vec3 origin;  // the translation of the node transform the mesh was added with
        std::vector<gfx::Vertex> base;
        std::vector<gfx::Vertex> current;
        std::vector<std::uint16_t> indices;
        std::vector<std::vector<std::uint32_t>> zones;  // 256 lists of vertex indices once enabled
        bool dirty = false;
    };

    // Builds the car `car` (any case). `paint` and `look` may be null; `ui` takes the car's
    // front-end archive; `preRead` (may be null) holds its entries read ahead; `earlier`, when it
    // is a model of the same car, gives up its car definitions, meshes and textures. Throws
    // std::runtime_error without the stock model tree and lets the readers' and the device's
    // errors pass; a failed build gives back every GPU object it made.
    CarModel(gfx::Device& device, const std::string& gameFolder, const std::string& car, const assets::Paint* paint,
             const assets::CarLook* look, bool ui, PreRead preRead, CarModel* earlier);
    ~CarModel() override;
    CarModel(const CarModel&) = delete;
    CarModel& operator=(const CarModel&) = delete;

    // Every entry of the car's own archive, read with a store of its own so that it runs on the
    // job worker; null when the archive cannot be read.
    static PreRead readAhead(const std::string& gameFolder, const std::string& car, bool ui);

    // The walk of the model tree.
    void addNode(const assets::BohNode& node, const core::Mat4& parent);
    void addAttachment(const std::string& name, const core::Mat4& world);
    void addFlareNode(const assets::BohNode& node, const core::Mat4& world);
    // The mesh of the body part of visual category 0 to 8, or empty.
    std::string partMesh(int category) const;

    // Adds every usable group of a mesh file at `transform`; missing or bad files add nothing.
    void addMesh(const std::string& name, const core::Mat4& transform, bool warnIfMissing, MeshSource source,
                 bool mirror);
    // A mesh with that key handed over by the earlier model (while building), or 0.
    unsigned takeMesh(const std::string& key);

    // The material of that name, made on first use.
    Material& material(const std::string& name);
    // A texture by name, loaded or reused on first use; 0 when missing or unsupported. `sampler`
    // receives its sampling when it is found.
    unsigned texture(const std::string& name, gfx::Sampler& sampler);

    void setPlacement(const core::Mat4& newPlacement);
    core::Vec3 boundsMin() const override { return worldMin; }
    core::Vec3 boundsMax() const override { return worldMax; }
    // Wheel 0 front left, 1 front right, 2 rear left, 3 rear right; other indices are ignored.
    void setWheelPose(int wheel, float lift, float steer, float spin);
    void setLights(bool brake, bool reverse, bool lightsOn);
    void draw(gfx::Device& target) const override;
    void drawSilhouette(gfx::Device& target) const;
    // The car mirrored by `mirror`, with the face winding turned so that front faces stay front.
    void drawReflection(gfx::Device& target, const core::Mat4& mirror) const;

    // Sorts the deformable meshes' vertices into the zones 0 to 255 that `zoneOf` gives for a point
    // of the car; other values leave a vertex in no zone.
    void enableDents(const std::function<int(core::Vec3)>& zoneOf);
    // Dents one zone of every deformable mesh, on the CPU copies only.
    void dent(int zone, core::Vec3 direction, float amount, float damage);
    // Uploads every changed deformable mesh as a new device mesh.
    void flushDents();
    // Back to the loaded vertices, uploaded.
    void repairDents();

    std::array<Wheel, 4> wheels;
    gfx::Device& device;
    core::GameFiles files;
    std::string car;
    assets::CarDefs carDefs;
    const assets::CarDef* carDef = nullptr;
    const assets::Paint* paint = nullptr;
    std::optional<assets::CarLook> look;
    bool addingPart = false;
    std::string decalMaterial;
    std::string wheelMaterial;
    std::array<float, 3> bodyColour{1, 1, 1};
    bool bodyColourSet = false;
    std::vector<gfx::DrawCall> drawCalls;
    std::vector<gfx::DrawCall> silhouettes;
    std::int32_t partKind = 0;  // 0 none, 1 body, 2 trim
    std::vector<DentMesh> dentMeshes;
    std::array<std::vector<std::uint32_t>, 3> lightMeshes;  // brake, reverse, lights on
    std::array<std::vector<std::size_t>, 3> lightDraws;
    std::array<bool, 3> lightStates{};
    std::vector<FlareNode> flareNodes;
    std::optional<core::Mat4> exhaustS;
    std::optional<core::Mat4> exhaustO;
    // The colour of the nitro flames at the exhausts (red, green, blue, 0 to 1), and the draws of
    // each exhaust's flame (EXHAUST_S, then EXHAUST_O), each with its model matrix in the model's
    // frame. The car's own files name no flame, so the lists stay empty unless a caller fills them.
    std::array<float, 3> nitroFlameColour{0.4f, 0.55f, 1.0f};
    std::array<std::vector<gfx::DrawCall>, 2> exhaustFlames;
    std::vector<bool> hidden;
    std::vector<std::uint32_t> meshes;
    std::map<std::string, Material> materials;
    std::map<std::string, std::pair<unsigned, gfx::Sampler>> textures;
    std::multimap<std::string, std::uint32_t> madeMeshes;
    std::multimap<std::string, std::uint32_t> takenMeshes;
    std::map<std::string, std::pair<unsigned, gfx::Sampler>> takenTextures;
    CarModel* earlier = nullptr;
    core::Vec3 modelMin{1e30f, 1e30f, 1e30f};
    core::Vec3 modelMax{-1e30f, -1e30f, -1e30f};
    core::Mat4 placement;
    core::Vec3 worldMin;
    core::Vec3 worldMax;

private:
    void build(bool ui, PreRead preRead);
    // Gives the earlier model back what this one took from it, and frees what this one made.
    void undoBuild();
    // Every GPU object this model owns, destroyed.
    void release();

    // What was taken from the earlier model while building, so a failed build can give it back.
    std::vector<std::pair<std::string, std::uint32_t>> borrowedMeshes_;
    std::vector<std::string> borrowedTextures_;
    bool borrowedDefs_ = false;
};

// The paints of the game's car definitions in file order; empty when the file is missing or bad.
std::vector<assets::Paint> loadPaints(const std::string& gameFolder);

}  // namespace scene
