/*
 * Tests the race map from its archives to its draw calls. Small models, materials and textures are
 * written to a temporary folder, some references in them leading nowhere. A RaceMap loads that
 * folder onto a recording device, whose draws, meshes and textures the tests compare; the last
 * test reads pixels from a real GPU instead. The expected numbers follow from the rectangle,
 * materials and triangles set up here, so a change to those must be carried into the checks.
 */
#include "session/race_map.h"

#include "tests/support/boh_node.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dat_writer.h"
#include "tests/support/gpu_test.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pmd_material.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using testing_support::RecordingDevice;

std::vector<unsigned char> mapMaterial(const std::string& program, const std::string& colour,
                                       const std::map<std::string, std::string>& textures) {
    assets::PmdMaterial pmd;
    pmd.program = program;
    pmd.properties = textures;
    pmd.properties["Material Program"] = program;
    pmd.properties["Colour"] = colour;
    return testing_support::writePmd(pmd);
}

std::vector<unsigned char> mapMesh(const std::vector<std::string>& materials, float size = 100) {
    assets::D8mMesh mesh;
    for (const std::string& material : materials) {
        mesh.groups.push_back(testing_support::makeD8mGroup(material, assets::Primitive::list, 3,
                                                            {{-size, 0, -size}, {0, 0, size}, {size, 0, -size}}));
        // The indices start again at 0 for every group, so they count within the group's own three
        // vertices: three materials give 0 1 2 0 1 2 0 1 2.
        for (std::uint16_t i : {0, 1, 2})
            mesh.indices.push_back(i);
    }
    return testing_support::writeD8mLayoutA(mesh);
}

// The route "loop": a map of two road pieces sharing one texture, a node whose mesh is missing,
// and a marker car of a blended body and a plain window.
std::string writeMapGame(const testing_support::TempDir& dir, float size = 100) {
    assets::BohNode map = testing_support::makeBohMeshNode("map", "loopmap");
    map.children.push_back(testing_support::makeBohMeshNode("ghost", "ghostmesh"));
    const assets::BohNode car = testing_support::makeBohMeshNode("car", "mapcar");
    testing_support::DatWriter()
        .stored("ui_loop_map.boh", testing_support::writeBoh(map))
        .stored("ui_map_car.boh", testing_support::writeBoh(car))
        .write(dir, "models.dat");
    testing_support::DatWriter()
        .stored("loopmap.d8m", mapMesh({"road", "kerb", "grass"}, size))
        .stored("mapcar.d8m", mapMesh({"body", "window"}))
        .stored("mats\\road.pmd", mapMaterial("Standard", "255 128 0", {{"Texture", "Textures\\Map\\Road01.DDT"}}))
        .stored("mats\\kerb.pmd", mapMaterial("Standard", "255 255 255",
                                              {{"Texture", "nothing.tga"}, {"Alpha Texture", "Textures\\Road01.tga"}}))
        .stored("mats\\grass.pmd", mapMaterial("Standard", "0 255 0", {{"Texture", "Grass.dds"}}))
        .stored("mats\\body.pmd", mapMaterial("Coloured Spec ABlend", "255 255 255", {}))
        .stored("mats\\window.pmd", mapMaterial("Standard", "255 255 255", {{"Texture", "missing"}}))
        .write(dir, "mesh.dat");
    // Both textures are stored from the same bytes. Two distinct handles after loading therefore
    // show that sharing goes by file name and not by content.
    const auto texture = testing_support::writeDdt(testing_support::makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1));
    testing_support::DatWriter()
        .stored("textures\\road01.ddt", texture)
        .stored("grass.ddt", texture)
        .write(dir, "textures.dat");
    testing_support::DatWriter().stored("windows\\none.ui", std::string("[BeginUI]\r\n[EndUI]\r\n")).write(dir, "ui.dat");
    return dir.path().string();
}

// The clip-space x, y and w of a world point under a draw's matrix.
std::array<float, 3> clipOf(const core::Mat4& m, core::Vec3 p) {
    const float v[4] = {p.x, p.y, p.z, 1};
    std::array<float, 3> out{};
    // Row 2, the depth, is left out, so out[2] holds w. Nothing is divided here, because one
    // caller asks about the eye itself, where w is 0.
    const int rows[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            out[i] += m.at(rows[i], k) * v[k];
    return out;
}

// Members are built before SetUp() runs, so the log already listens when a test creates its map.
// Maps live inside the test bodies and so end before the device to which they give their meshes
// and textures back.
class RaceMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = writeMapGame(dir);
        device.beginFrame({});
    }
    std::vector<gfx::DrawCall> drawMap(const scene::RaceMap& map, core::Vec3 position, core::Vec3 heading,
                                       const std::vector<scene::RaceMap::Marker>& markers) {
        device.draws.clear();
        // x, y, width and height in pixels of the 1280 by 720 screen: the middle column is 1000 +
        // 200 / 2 = 1100, and 200 / 150 matches the 4 / 3 passed below.
        const float rect[4] = {1000, 500, 200, 150};
        map.draw(device, rect, 1280, 720, 4.0f / 3, position, heading, markers);
        return device.draws;
    }

    testing_support::TempDir dir;
    std::string folder;
    RecordingDevice device;
    testing_support::LogCapture log;
};

TEST_F(RaceMapTest, LoadsPartsTexturesOnceAndSkipsWhatIsMissing) {
    // The route is given in capitals while the archive holds ui_loop_map.boh, so the name must
    // match without regard to case.
    scene::RaceMap map(device, folder, "LOOP");
    ASSERT_EQ(map.mapParts().size(), 3u);
    ASSERT_EQ(map.markerParts().size(), 2u);
    // "Textures\Map\Road01.DDT" and "Textures\Road01.tga" share one texture; "Grass.dds" is found
    // without the folder; "nothing" and "missing" are not found.
    EXPECT_EQ(device.textures.size(), 2u);
    EXPECT_NE(map.mapParts()[0].texture, 0u);
    EXPECT_EQ(map.mapParts()[1].texture, map.mapParts()[0].texture);
    EXPECT_NE(map.mapParts()[2].texture, 0u);
    EXPECT_NE(map.mapParts()[2].texture, map.mapParts()[0].texture);
    EXPECT_EQ(map.markerParts()[1].texture, 0u);
    EXPECT_TRUE(log.has("map mesh not found: ghostmesh", 2));
    EXPECT_TRUE(log.has("map texture not found: missing", 2));
    EXPECT_EQ(log.count("map texture not found: road01"), 0);
    EXPECT_TRUE(map.markerParts()[0].blended);
    EXPECT_FALSE(map.mapParts()[0].blended);
    EXPECT_NEAR(map.mapParts()[0].colour[1], 128 / 255.0f, 1e-6);

    // The inner catch checks the text, with the route in small letters, and throws again so that
    // EXPECT_THROW still sees the exception; without the rethrow the check would fail.
    EXPECT_THROW(
        {
            try {
                scene::RaceMap missing(device, folder, "Nowhere");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "no map model ui_nowhere_map.boh");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(RaceMapTest, CameraSitsHighBehindTheCarAndDrawsIntoTheRectangle) {
    scene::RaceMap map(device, folder, "loop");
    const core::Vec3 p{5000, 300, 7000};
    struct Case {
        core::Vec3 heading;
        core::Vec3 eye;
    };
    // The eye is 21000 behind the car against its heading, at a height of 12000 that ignores the
    // car's own 300. Heading +z gives (5000, 12000, -14000), heading +x gives (-16000, 12000,
    // 7000).
    const Case cases[] = {{{0, 0, 1}, {p.x, 12000, p.z - 21000}}, {{1, 0, 0}, {p.x - 21000, 12000, p.z}}};
    for (const Case& c : cases) {
        const auto draws = drawMap(map, p, c.heading, {});
        ASSERT_EQ(draws.size(), 3u);  // the map only, without markers
        // The eye projects to nothing (w = 0); a point straight ahead lands on the rectangle's
        // middle column.
        const auto atEye = clipOf(draws[0].model, c.eye);
        for (float v : atEye)
            EXPECT_NEAR(v, 0, 0.5f);
        const auto ahead = clipOf(draws[0].model, p + c.heading * 5000);
        // The middle column 1100 of 1280 becomes 2 * 1100 / 1280 - 1 = 0.71875 in clip space after
        // the division by w.
        EXPECT_NEAR(ahead[0] / ahead[2], (2 * 1100.0f / 1280 - 1), 1e-4);
    }
    const auto draws = drawMap(map, p, {0, 0, 1}, {});
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const gfx::DrawCall& call = draws[i];
        EXPECT_EQ(call.mesh, map.mapParts()[i].mesh);
        EXPECT_EQ(call.indexCount, 3u);
        EXPECT_EQ(call.albedo, map.mapParts()[i].texture);
        EXPECT_EQ(call.blend, gfx::Blend);
        EXPECT_EQ(call.shading, gfx::Unlit);
        EXPECT_TRUE(call.screenSpace);
        const std::array<float, 4> clip{0.78125f, 0.6944444f, 0.15625f, 0.2083333f};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(call.screen.clipRect[k], clip[k], 1e-6);
    }
    EXPECT_EQ(draws[0].tint, map.mapParts()[0].colour);
}

TEST_F(RaceMapTest, MarkersInTheirColoursPlayerLast) {
    scene::RaceMap map(device, folder, "loop");
    // The heights 999 and 5 must not show: a marker keeps the x and z of its position and is
    // placed at y = 10.
    const std::vector<scene::RaceMap::Marker> markers = {{{100, 999, 200}, {0.25f, 0.5f, 0}},
                                                         {{-300, 5, 400}, {1, 0, 0}}};
    const auto draws = drawMap(map, {}, {0, 0, 1}, markers);
    ASSERT_EQ(draws.size(), 3u + 4u);
    const core::Mat4 viewProjection = draws[0].model;  // the map's node has no transform of its own
    for (std::size_t m = 0; m < 2; ++m) {
        const auto& marker = markers[m];
        const core::Mat4 expected =
            viewProjection * core::Mat4::translated({marker.position.x, 10, marker.position.z});
        // Three map parts come first, then a body and a window per marker in list order, so the
        // second marker owns draws 5 and 6.
        const gfx::DrawCall& body = draws[3 + 2 * m];
        const gfx::DrawCall& window = draws[4 + 2 * m];
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(body.model.m[k], expected.m[k], 1e-4f * (1 + std::fabs(expected.m[k])));
        EXPECT_EQ(body.shading, gfx::VertexColour);
        EXPECT_EQ(window.shading, gfx::Unlit);
        // The body's tint is twice the marker colour and is not clamped: (0.25, 0.5, 0) gives
        // (0.5, 1, 0) and (1, 0, 0) gives (2, 0, 0). The window takes the colour as it is.
        EXPECT_EQ(body.tint, (std::array<float, 4>{2 * marker.colour[0], 2 * marker.colour[1], 2 * marker.colour[2], 1}));
        EXPECT_EQ(window.tint, (std::array<float, 4>{marker.colour[0], marker.colour[1], marker.colour[2], 1}));
    }
}

TEST_F(RaceMapTest, LightsTheMarkerBodyAndGivesEverythingBack) {
    {
        scene::RaceMap map(device, folder, "loop");
        gfx::Atmosphere atmosphere;
        atmosphere.ambient = {0.1f, 0.1f, 0.1f};
        atmosphere.direction1 = {0, -1, 0};
        atmosphere.colour1 = {0.5f, 0.25f, 0};
        atmosphere.colour2 = {5, 5, 5};  // lights from below: nothing on an upward face
        atmosphere.direction2 = {0, 1, 0};
        const unsigned before = map.markerParts()[0].mesh;
        map.setLights(atmosphere);
        const unsigned after = map.markerParts()[0].mesh;
        EXPECT_NE(after, before);
        // Relighting swaps in a new mesh, so a handle read before setLights() is dead afterwards
        // and has to be fetched again from markerParts().
        EXPECT_EQ(device.meshes.count(before), 0u);
        // The first light travels straight down and counts in full on a face that looks up:
        // ambient plus light is (0.6, 0.35, 0.1). Times 255 that is 153, 89.25 and 25.5, rounded
        // to 153, 89 and 26.
        for (const gfx::Vertex& v : device.meshes.at(after).vertices)
            EXPECT_EQ(v.colour, (std::array<std::uint8_t, 4>{153, 89, 26, 255}));
        // The plain window part keeps its mesh.
        EXPECT_EQ(device.meshes.at(map.markerParts()[1].mesh).vertices[0].colour,
                  (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    }
    // The inner block has ended the map's life, and with it every mesh and texture it made must be
    // gone from the device.
    EXPECT_TRUE(device.meshes.empty());
    EXPECT_TRUE(device.textures.empty());
}

class RaceMapGpu : public testing_support::GpuTest {};

TEST_F(RaceMapGpu, DrawsOnlyInsideItsRectangle) {
    testing_support::TempDir dir;
    // Road pieces far larger than the view, wound as the game winds its meshes: the whole
    // picture is map.
    const std::string folder = writeMapGame(dir, 100000);
    scene::RaceMap map(*device, folder, "loop");
    const float rect[4] = {40, 30, 60, 50};
    const gfx::Capture capture = drawInto(160, 120, [&] {
        map.draw(*device, rect, 160, 120, 4.0f / 3, {0, 0, 0}, {0, 0, 1}, {});
    });
    ASSERT_EQ(capture.width, 160u);
    const testing_support::PixelsAround lit = testing_support::countAround(
        capture, {40, 30, 100, 80}, [](unsigned, unsigned, const unsigned char* rgb) { return rgb[1] > 40; });
    // More than a quarter of the rectangle's 3000 pixels, 750, has to be lit, while a single lit
    // pixel outside fails the test.
    EXPECT_GT(lit.inside, 60 * 50 / 4);
    EXPECT_EQ(lit.outside, 0);
}

}  // namespace
