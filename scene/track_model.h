// One route of one of the game's tracks, loaded from its archive and loose files and drawn
// through the GPU device: layers, placed meshes, materials and their textures.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/crt_random.h"
#include "core/game_files.h"
#include "core/math.h"
#include "gamedata/byte_map.h"
#include "gamedata/d8m_mesh.h"
#include "gamedata/dlh_file.h"
#include "gamedata/layer_object.h"
#include "gamedata/light_flare.h"
#include "gamedata/route_spline.h"
#include "gamedata/track_definition.h"
#include "gamedata/track_materials.h"
#include "gamedata/track_textures.h"
#include "platform/gfx_device.h"
#include "scene/atmosphere_file.h"
#include "scene/environment_map.h"
#include "scene/model.h"
#include "scene/shadow_atlas.h"
#include "scene/spline_mover.h"
#include "scene/sun.h"
#include "scene/track_batches.h"
#include "scene/tree_wind.h"

namespace scene {

class TrackModel : public Model {
public:
    // How every draw with one material number is drawn.
    struct Material {
        // Cell sprites of the particle program: the vertex colour channel picks a sprite's cell.
        struct SpriteCells {
            int columns = 1;
            int rows = 1;
            int channel = 0;
            bool animated = false;
            float rateLow = 0;
            float rateHigh = 0;
            float time = 0;
        };

        unsigned albedo = 0;
        gfx::Sampler albedoSampler{gfx::Linear, gfx::Linear, gfx::Linear, gfx::Repeat, gfx::Repeat, 0};
        int blend = 0;
        int shading = 0;
        int writtenAlpha = 1;
        unsigned environment = 0;
        float roadNight = 0;
        bool twoSided = false;
        bool unused = false;  // the number has no record; nothing is drawn with it
        bool fogged = true;
        std::array<float, 4> tint{1, 1, 1, 1};
        float depthBias = 0;
        int lightModel = 0;
        std::array<float, 4> lightParams{};
        float lightScale = 0;
        float fadeStart = 0;
        float fadeEnd = 0;
        bool shadowed = true;     // layer draws may carry a shadow map
        bool nightLight = false;  // light model 2 at night when a shadow map is attached
        unsigned second = 0;
        unsigned detail = 0;
        std::array<float, 2> uvScale{1, 1};
        std::array<float, 2> scroll{0, 0};  // texture widths per second
        int cellColumns = 0;
        int cellRows = 0;
        float cellRate = 0;
        int fixedCell = 0;
        std::vector<int> playlist;
        bool wrapCells = false;
        bool sea = false;
        std::array<float, 2> seaScroll{0, 0};
        std::array<float, 2> seaLayer{1, 1};
        std::array<float, 2> secondUvScale{1, 1};
        std::optional<TreeWind> wind;
        bool treeSprite = false;
        std::optional<SpriteCells> spriteCells;
        std::array<float, 4> water{0, 0, 0, 0};
    };

    // One layer file entry of the route while the track loads.
    struct Layer {
        std::string name;
        bool shown = true;
        bool mirrored = false;
        std::size_t firstInstance = 0;  // instances of all earlier layers, shown or not
        std::vector<assets::LayerObject> objects;
        // The objects' meshes converted ahead of adding the layer, one per object: the vertices
        // and the index list it is drawn with (no indices: nothing to draw). Empty when the
        // meshes are converted as the layer is added.
        std::vector<TrackBatches::Source> meshes;
    };

    // One drawn instance of a layer object or one group of a placed mesh.
    struct TrackDraw {
        gfx::DrawCall call;
        core::Vec3 centre;
        float objectRadius = 0;
        float environmentReach = -1;
        const Material* animatedMaterial = nullptr;
        bool shown = true;
        float fadeNear = 0;
        float fadeFar = -1;
        const Material* windMaterial = nullptr;
        std::array<float, 2> mirrorFade{0, 0};
        float radius = 0;
        const Material* sourceMaterial = nullptr;
        int shadowIndex = -1;
    };

    // Things the node files place.
    struct PlacedEffect {
        std::string name;
        core::Mat4 transform;
        bool moving = false;
    };
    struct PlacedFlare {
        assets::LightFlareDesc flare;
        core::Mat4 transform;
        bool moving = false;
    };
    struct PlacedMarker {
        std::string name;
        assets::DlhMarker shape;
        core::Mat4 transform;
    };
    struct MovingDraw {
        std::uint64_t draw = 0;
        core::Mat4 local;
        core::Vec3 localCentre;
        int spinner = -1;
    };
    struct MovingNode {
        std::uint64_t index = 0;
        core::Mat4 local;
        int spinner = -1;
    };
    struct Rider {
        std::vector<MovingDraw> draws;
        std::vector<MovingNode> flares;
        std::vector<MovingNode> effects;
    };
    struct Moving {
        SplineMover mover;
        core::Mat4 placement;
        std::vector<Rider> riders;
    };
    struct SpinDraw {
        std::uint64_t index = 0;
        core::Mat4 rest;
        core::Vec3 restCentre;
    };
    struct Spinner {
        unsigned axes = 0;
        std::array<float, 3> rates{};
        std::array<float, 3> angles{};
        float nodAmplitude = 0;
        core::Mat4 rest;
        core::Mat4 restInverse;
        int parent = -1;
        core::Mat4 motion;
        bool onRider = false;
        core::Mat4 riderInverse;
        core::Mat4 riderRest;
        core::Mat4 riderMotion;
        std::vector<SpinDraw> draws;
        std::vector<SpinDraw> flares;
    };

    // Loads route `route` (from 0) of `track`. `atmosphere` is the weather word of the atmosphere
    // file's name, empty for the default. Throws std::runtime_error when the track definition or
    // the route's texture directory or materials are missing or the route does not exist, and the
    // readers' core::ParseError for those files and the spline.
    TrackModel(gfx::Device& device, const std::string& gameFolder, const std::string& track, std::uint64_t route,
               const std::string& timeOfDay, bool wet, const std::string& atmosphere);
    ~TrackModel() override;
    TrackModel(const TrackModel&) = delete;
    TrackModel& operator=(const TrackModel&) = delete;

    // The sky and the track for the view last given to setupFrame.
    void draw(gfx::Device& device) const override;
    core::Vec3 boundsMin() const override { return boundsLow; }
    core::Vec3 boundsMax() const override { return boundsHigh; }
    // Keeps the view for culling and adds the track's lighting, fog, clouds and water phases.
    void setupFrame(gfx::FrameParams& params) const override;
    // The running clock: material animation and tree sway.
    void update(double seconds) override;

    // The route's file routeKey + suffix (".cld" for its collision), or nothing.
    std::optional<std::vector<unsigned char>> readRouteFile(const std::string& suffix) const;
    // The road noise texture of "effects.dat".
    unsigned roadNoise();

    // The draw settings of a mesh's material number, built on first use.
    const Material& material(unsigned number);
    // A texture of the route's directory, loaded on first use; its own sampler goes to `sampler`.
    unsigned texture(int index, gfx::Sampler& sampler);
    unsigned shadowMap(int index);
    // A texture file of the game's "effects.dat", loaded on first use; 0 when it cannot be used.
    unsigned effectsTexture(const std::string& name);
    // Sprite cells and tree wind of a material onto a draw whose model matrix is set.
    static void setUpTree(gfx::DrawCall& call, const Material& material);
    // One draw per drawable group of a placed mesh.
    void addDrawCalls(const assets::D8mMesh& mesh, const core::Mat4& transform);
    // The draws of one shown layer, instance i taking shadowValues[firstInstance + i]. The
    // layer's converted meshes are taken.
    void addLayer(Layer& layer, const std::vector<int>& shadowValues);
    // Loads one node file of the track's folder.
    void addNodes(const std::string& name, const std::string& timeOfDay);

    // Lighting, fog, road colours, cloud texture, sky dome and sun from the route's atmosphere.
    void loadAtmosphere(const assets::AtmosphereFile& atmosphere);
    void buildSkyDome(const assets::AtmosphereFile& atmosphere);
    void drawSkyDome(gfx::Device& target, const core::Mat4& model) const;
    void drawSkyDome(gfx::Device& target, const core::Vec3& centre) const;
    void setCloudShadows(gfx::FrameParams& params) const;
    // One face of an environment cube rendered from `centre`.
    void drawEnvironment(gfx::Device& target, const core::Vec3& centre, const CubeFace& face) const;
    // Renders the buildings' cube once; `extra` (may be empty) draws more into every face.
    void renderStaticEnvironment(const std::function<void(gfx::Device&, const core::Vec3&)>& extra);
    void drawSun(gfx::Device& target) const;
    // The scene reflected in the horizontal plane at `height`: the sky, and the track when asked.
    void drawMirrored(gfx::Device& target, float height, bool withTrack) const;
    // Bakes small static layer draws into batches and their shared shadow maps into the atlas.
    void mergeDraws();
    // Whether layer loading keeps small meshes for merging; on at start, for every model.
    static void setMerging(bool on);
    // Adds one placement of a node file and, recursively, its children; `spinner` is the index of
    // the enclosing spinner or -1. Placement transforms are world transforms, used as stored.
    void addPlacement(const assets::DlhFile& file, const assets::DlhPlacement& placement,
                      const std::string& timeOfDay, int spinner);
    // Adds a path placement whose children become the riders of a new mover, posed once.
    void addMover(const assets::DlhFile& file, const assets::DlhPlacement& placement, const std::string& timeOfDay);
    // A new spinner for a node whose properties ask for rotation, or `parent` when none do.
    int addSpinner(const assets::DlhNode& node, const core::Mat4& transform, int parent);
    // One frame of the node files' motion: the spinners, then every mover and its riders.
    void animate(float seconds);
    void spin(float seconds);
    void placeRiders(Moving& moving);

    std::string atmosphereText;
    std::vector<PlacedEffect> placedEffects;
    std::vector<PlacedFlare> placedFlares;
    std::vector<PlacedMarker> markers;
    std::vector<Moving> movers;
    core::CrtRandom random;  // state 1
    bool wet = false;
    std::map<std::string, unsigned> effectTextures;
    double clock = 0;
    unsigned cloudTexture = 0;
    float mirrorDistance = 0;
    std::optional<assets::ByteMap> puddleMap;
    std::optional<assets::ByteMap> surfaceMap;
    mutable unsigned viewEnvironment = 0;
    unsigned buildingsCube = 0;
    unsigned environmentMap = 0;
    core::Vec3 buildingsCubeCentre{0, 10000, 0};
    float nightRoadShininess = 0;
    float skyHeight = -50;
    std::array<std::uint8_t, 3> litColour{128, 128, 128};
    std::array<float, 3> litColourLevels{128, 128, 128};
    std::array<float, 3> shadeColourLevels{77, 77, 77};
    int currentMarker = -1;
    std::vector<Spinner> spinners;
    gfx::Device* device = nullptr;
    core::GameFiles files;
    std::string track;
    std::string routeName;
    std::string trackFolder;
    assets::TrackDefinition definition;
    std::vector<assets::TrackTexture> textureDirectory;
    std::vector<unsigned char> texturePool;
    std::vector<assets::TrackTexture> shadowDirectory;
    std::vector<unsigned char> shadowPool;
    assets::TrackMaterials trackMaterials;
    std::vector<std::pair<unsigned, TrackBatches::Source>> mergeSources;  // by mesh handle, while loading
    TrackBatches batches;
    ShadowAtlas shadowAtlas;
    std::vector<TrackDraw> draws;
    assets::RouteSpline spline;
    std::string routeKey;
    std::vector<unsigned> meshes;
    std::map<int, Material> materialCache;
    std::map<int, std::pair<unsigned, gfx::Sampler>> textures;
    std::map<int, unsigned> shadowMaps;
    bool night = false;
    bool distanceCull = false;
    float distanceScale = 1.0f;
    mutable core::Vec3 eye;
    mutable std::array<std::array<float, 4>, 4> frustumPlanes{};
    mutable bool frustumValid = false;
    bool hasAtmosphere = false;
    gfx::Atmosphere lighting;
    std::array<float, 3> skyColour{};
    std::array<float, 3> fogColourFront{};
    std::array<float, 3> fogColourBack{};
    float skyAngle = 0;
    std::unique_ptr<Sun> sun;
    mutable core::Vec3 viewRight;
    mutable core::Vec3 viewUp;
    unsigned skyMesh = 0;
    unsigned skyIndexCount = 0;
    core::Vec3 boundsLow{1e30f, 1e30f, 1e30f};
    core::Vec3 boundsHigh{-1e30f, -1e30f, -1e30f};

private:
    void load(const std::string& gameFolder, std::uint64_t route, const std::string& timeOfDay, bool isWet,
              const std::string& atmosphere);
    // Gives every GPU object back to the device.
    void release();
    void sortDraws();
    // A node file of the track's folder as read, then parsed, before its placements are made.
    struct NodeFile {
        std::string name;
        std::optional<std::vector<unsigned char>> bytes;  // nothing: the file is missing
        bool found = false;
        std::optional<assets::DlhFile> parsed;
        std::string error;  // why it did not parse
    };
    NodeFile readNodeFile(const std::string& name) const;
    // Parses a read node file; touches nothing but the record, so it may run on any thread.
    static void parseNodeFile(NodeFile& file);
    void addNodes(const NodeFile& file, const std::string& timeOfDay);

    bool effectsMounted_ = false;
    // While the layers are added: their blended draws, in the order made, and where the opaque
    // ones end.
    bool holdingBlended_ = false;
    std::vector<TrackDraw> heldBlended_;
    std::size_t layerDrawsEnd_ = 0;
};

// The names of the game's tracks: the stems of the ".dat" files of its "tracks" folder, sorted.
std::vector<std::string> listTracks(const std::string& gameFolder);

}  // namespace scene
