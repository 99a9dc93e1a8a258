/*
 * Exercises how a cube environment map is loaded, chosen for a scene and rendered face by face,
 * along with the culling test for a single face. The loading tests write small DDS files into an
 * archive named textures.dat in a temporary folder, load from that folder, then look the returned
 * handle up in a recording device. Texture formats double as markers: candidates are stored as
 * DXT1 or DXT5, so BC1 or BC3 on the device tells which one was picked. A handle of 0 means no
 * map, and failures are checked through captured log lines instead of exceptions.
 */
#include "scene/environment_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/dat_writer.h"
#include "tests/support/dds_texture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

namespace {

using assets::DdtFormat;
using testing_support::DatWriter;
using testing_support::LogCapture;
using testing_support::RecordingDevice;
using testing_support::TempDir;

// Builds an 8x8 texture with two mip levels, so the second level is 4x4. Six faces make a cube;
// passing 1 gives a flat texture that the loader must turn down.
std::vector<unsigned char> cube(DdtFormat format, unsigned faces = 6) {
    return testing_support::writeDds(testing_support::makeDdsTexture(format, 8, 8, 2, faces));
}

// A device whose texture creation fails, as a lost GPU would.
class FailingDevice : public RecordingDevice {
public:
    unsigned createCubeTexture(gfx::TextureFormat, const std::vector<std::vector<gfx::TextureLevel>>&) override {
        throw std::runtime_error("device lost");
    }
};

TEST(EnvironmentMap, LoadsTheFoldersCubeBeforeTheLooseName) {
    TempDir dir;
    const auto folderCube = testing_support::makeDdsTexture(DdtFormat::dxt1, 8, 8, 2, 6);
    DatWriter()
        .stored("textures\\shiny.dds", testing_support::writeDds(folderCube))
        .stored("shiny.dds", cube(DdtFormat::dxt5))
        .stored("loose.dds", cube(DdtFormat::dxt5))
        .write(dir, "textures.dat");
    RecordingDevice device;
    const unsigned shiny = scene::loadEnvironmentMap(device, dir.path().string(), "shiny");
    ASSERT_NE(shiny, 0u);
    const auto& made = device.textures.at(shiny);
    EXPECT_EQ(made.kind, RecordingDevice::Texture::Cube);
    EXPECT_EQ(made.format, gfx::BC1);
    ASSERT_EQ(made.faces.size(), 6u);
    for (std::size_t f = 0; f < 6; ++f) {
        ASSERT_EQ(made.faces[f].size(), 2u);
        // Comparing the smaller mip level of each face checks that the data arrives grouped by
        // face first and then by level.
        EXPECT_EQ(made.faces[f][1], folderCube.faces[f][1].bytes) << f;
    }
    const unsigned loose = scene::loadEnvironmentMap(device, dir.path().string(), "loose");
    ASSERT_NE(loose, 0u);
    EXPECT_EQ(device.textures.at(loose).format, gfx::BC3);
}

TEST(EnvironmentMap, DxtFourLoadsLikeDxtFive) {
    TempDir dir;
    auto dxt4 = cube(DdtFormat::dxt5);
    // Only the format code in the header changes. DXT4 and DXT5 share one block layout and differ
    // in whether colour is premultiplied by alpha, so the DXT5 payload stays valid and BC3 is the
    // right result.
    testing_support::overwriteU32(dxt4, testing_support::kDdsFourCcOffset, 0x34545844);  // "DXT4"
    DatWriter().stored("textures\\four.dds", dxt4).write(dir, "textures.dat");
    RecordingDevice device;
    const unsigned handle = scene::loadEnvironmentMap(device, dir.path().string(), "four");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(device.textures.at(handle).format, gfx::BC3);
}

TEST(EnvironmentMap, RefusalsGiveZeroAndAQuietLine) {
    TempDir dir;
    DatWriter()
        .stored("textures\\flat.dds", cube(DdtFormat::dxt1, 1))
        .stored("textures\\dxt3.dds", cube(DdtFormat::dxt3))
        .stored("textures\\wide.dds", cube(DdtFormat::argb32))
        .stored("textures\\junk.dds", std::string("not a picture at all, just text"))
        .write(dir, "textures.dat");
    // The cases cover one face instead of six, a compressed format outside the accepted set, an
    // uncompressed format, a missing name and data that is not DDS at all.
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"flat", "flat.dds is not a DXT1/DXT4/DXT5 cube map"},
        {"dxt3", "dxt3.dds is not a DXT1/DXT4/DXT5 cube map"},
        {"wide", "wide.dds is not a DXT1/DXT4/DXT5 cube map"},
        {"absent", "environment map not found: absent"},
        {"junk", "junk.dds"},  // the reader's own message names the file
    };
    for (const auto& c : cases) {
        LogCapture log;
        RecordingDevice device;
        EXPECT_EQ(scene::loadEnvironmentMap(device, dir.path().string(), c.name), 0u) << c.name;
        EXPECT_TRUE(device.textures.empty()) << c.name;
        // This has to be an ASSERT, because the next two checks index the first line and would
        // read past the end of an empty log.
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_EQ(log.lines()[0].first, 2) << c.name;
        EXPECT_NE(log.lines()[0].second.find(c.line), std::string::npos) << log.lines()[0].second;
    }
}

TEST(EnvironmentMap, MissingArchiveOrFailingDeviceNeverThrows) {
    TempDir empty;
    RecordingDevice device;
    {
        // The inner block ends this capture before the later one starts, so the count covers the
        // missing archive alone.
        LogCapture log;
        EXPECT_EQ(scene::loadEnvironmentMap(device, empty.path().string(), "any"), 0u);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    TempDir dir;
    DatWriter().stored("textures\\ok.dds", cube(DdtFormat::dxt1)).write(dir, "textures.dat");
    FailingDevice failing;
    LogCapture log;
    // The file itself is a valid cube, so loading gets as far as the device, whose exception must
    // come back as handle 0 with its text in the log.
    EXPECT_EQ(scene::loadEnvironmentMap(failing, dir.path().string(), "ok"), 0u);
    EXPECT_TRUE(log.has("device lost", 2));
}

TEST(SceneEnvironment, UsesTheLowerCasedEnvmapWordOrTheArcadeMap) {
    TempDir dir;
    DatWriter()
        .stored("textures\\arcade_env.dds", cube(DdtFormat::dxt1))
        .stored("textures\\dusk_env.dds", cube(DdtFormat::dxt5))
        .write(dir, "textures.dat");
    // An empty file and an Envmap word without a value both fall back to arcade_env, stored as
    // DXT1. The last case has keyword and value in capitals, yet must reach dusk_env, stored as
    // DXT5.
    const struct {
        const char* atmosphere;
        gfx::TextureFormat format;
    } cases[] = {{"", gfx::BC1}, {"Envmap\n", gfx::BC1}, {"ENVMAP DUSK_ENV\n", gfx::BC3}};
    for (const auto& c : cases) {
        RecordingDevice device;
        const unsigned handle = scene::sceneEnvironment(device, dir.path().string(), assets::AtmosphereFile(c.atmosphere));
        ASSERT_NE(handle, 0u) << c.atmosphere;
        EXPECT_EQ(device.textures.at(handle).format, c.format) << c.atmosphere;
    }
}

TEST(RenderEnvironment, RendersTheMaskedFacesInOrder) {
    RecordingDevice device;
    const unsigned target = device.createRenderCube(32);
    gfx::FrameParams params;
    // Deliberately not zero, so the later check for 0 proves that the environment is cleared for
    // each face. The near plane, by contrast, must pass through unchanged.
    params.environment = 77;
    params.nearPlane = 0.5f;
    const core::Vec3 centre{1, 2, 3};
    std::vector<unsigned> drawn;
    // The last argument is a bit mask with one bit per face: 5 is binary 101, which selects faces
    // 0 and 2.
    scene::renderEnvironment(device, target, 32, centre, params,
                             [&](gfx::Device& d, const scene::CubeFace& face) {
                                 EXPECT_EQ(&d, &device);
                                 EXPECT_EQ(face.size, 32.0f);
                                 drawn.push_back(device.frames.size() - 1);
                                 // The callback runs after its frame has begun, so the newest
                                 // recorded frame must belong to the face being drawn.
                                 EXPECT_EQ(face.forward.x, scene::CubeFace::kForward[device.frames.back().params.cubeFace].x);
                             },
                             5);
    ASSERT_EQ(device.frames.size(), 2u);
    EXPECT_EQ(drawn.size(), 2u);
    const auto& first = device.frames[0].params;
    const auto& second = device.frames[1].params;
    EXPECT_EQ(first.cubeFace, 0u);
    EXPECT_EQ(second.cubeFace, 2u);
    for (const auto* p : {&first, &second}) {
        EXPECT_EQ(p->cubeTarget, target);
        EXPECT_EQ(p->environment, 0u);
        // A quarter turn, pi / 2: six square views of 90 degrees cover every direction without
        // gaps.
        EXPECT_FLOAT_EQ(p->fovY, 1.5707964f);
        EXPECT_EQ(p->eye.z, 3);
        EXPECT_EQ(p->nearPlane, 0.5f);
    }
    // Face 0 looks along +x with +y up: rows (0, 0, -1 | 3), (0, 1, 0 | -2), (1, 0, 0 | -1).
    const std::array<float, 16> face0{0, 0, -1, 3, 0, 1, 0, -2, 1, 0, 0, -1, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(first.view.m[i], face0[i]) << i;
    // Face 2 looks up with -z as its up: rows (1, 0, 0 | -1), (0, 0, -1 | 3), (0, 1, 0 | -2).
    const std::array<float, 16> face2{1, 0, 0, -1, 0, 0, -1, 3, 0, 1, 0, -2, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(second.view.m[i], face2[i]) << i;

    RecordingDevice idle;
    bool called = false;
    // An empty mask must neither begin a frame nor call the callback.
    scene::renderEnvironment(idle, 1, 16, centre, params, [&](gfx::Device&, const scene::CubeFace&) { called = true; }, 0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(idle.frames.empty());
}

// Counts frames begun and ended, refusing the first begin.
class RefusingDevice : public RecordingDevice {
public:
    bool beginFrame(const gfx::FrameParams& params) override {
        ++begun;
        // Returns before the base class is reached, so the refused frame is counted in begun but
        // not passed on.
        if (begun == 1) return false;
        return RecordingDevice::beginFrame(params);
    }
    void endFrame() override {
        ++ended;
        RecordingDevice::endFrame();
    }
    int begun = 0, ended = 0;
};

TEST(RenderEnvironment, FaceThatCannotBeginIsSkipped) {
    RefusingDevice device;
    int draws = 0;
    // 63 sets all six face bits. The refused first face gets no draw and no endFrame, and the loop
    // carries on, hence 6 begins but 5 draws and 5 ends.
    scene::renderEnvironment(device, 1, 16, {}, {}, [&](gfx::Device&, const scene::CubeFace&) { ++draws; }, 63);
    EXPECT_EQ(device.begun, 6);
    EXPECT_EQ(device.ended, 5);
    EXPECT_EQ(draws, 5);
}

TEST(CubeFace, MayShowTestsTheFourSidePlanes) {
    const scene::CubeFace face0{scene::CubeFace::kForward[0], scene::CubeFace::kUp[0], 64};
    // The side planes lie at 45 degrees, so a sphere of radius r ahead by x and sideways by y
    // touches the face while |y| <= x + r * sqrt(2). With x = 10 and r = 1 the limit is about
    // 11.41: 11.4 shows and 12 does not.
    const struct {
        core::Vec3 offset;
        bool shows;
    } cases[] = {
        {{10, 0, 0}, true},   {{10, 11.4f, 0}, true}, {{10, 12, 0}, false},
        {{-10, 0, 0}, false}, {{10, 0, -11.4f}, true}, {{10, 0, 12}, false},
    };
    // Behind the face the same sum decides: -10 + 1.41 is negative, so that sphere is hidden,
    // while the radius 2 sphere at -1 gives -1 + 2.83 = 1.83 and shows.
    for (const auto& c : cases)
        EXPECT_EQ(face0.mayShow(c.offset, 1), c.shows) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    // A large sphere behind the face still reaches into it.
    EXPECT_TRUE(face0.mayShow({-1, 0, 0}, 2));
}

}  // namespace
