/*
 * Checks how GpuBuffers hands out vertex and index buffers, reuses them and stages their uploads,
 * against a Vulkan device made through SDL. A released pooled buffer returns to a pool kept by
 * usage and size class, and can be handed out again once a submit has passed. Uploads between
 * beginFrame and submit share one staging buffer, while an upload outside a frame is submitted at
 * once and counts towards a limit on bytes in flight. The tests create through make and release
 * through give, which keep the set of held buffers that TearDown works from.
 */
#include "platform/gpu_buffers.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/window.h"
#include "tests/support/display.h"

namespace {

using gfx::GpuBuffers;

class GpuBuffersTest : public ::testing::Test {
protected:
    // A skip or a failed assertion leaves this method early with buffers, and perhaps device,
    // still null. TearDown runs even then, which is why it tests both.
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        testing_support::keepGpuDriverResident();
        window = platform::createWindow("buffers", 32, 32, false);
        device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, false, "vulkan");
        ASSERT_NE(device, nullptr) << SDL_GetError();
        buffers = std::make_unique<GpuBuffers>(device);
    }
    void TearDown() override {
        if (buffers) {
            // Held buffers go back first, then the pools are emptied and the pool object
            // destroyed, all while the device still exists.
            for (SDL_GPUBuffer* buffer : live)
                buffers->release(buffer);
            buffers->releaseAll();
        }
        buffers.reset();
        if (device)
            SDL_DestroyGPUDevice(device);
    }

    SDL_GPUBuffer* make(unsigned usage, std::uint64_t bytes) {
        // The vector never shrinks, so its pointer covers the requested size on each call.
        data.resize(std::max<std::size_t>(data.size(), bytes), 7);
        SDL_GPUBuffer* buffer = buffers->create(usage, data.data(), bytes);
        live.insert(buffer);
        return buffer;
    }
    void give(SDL_GPUBuffer* buffer) {
        // Leaves the set before the release, so TearDown does not release the same buffer again.
        live.erase(buffer);
        buffers->release(buffer);
    }

    std::unique_ptr<platform::Window> window;
    SDL_GPUDevice* device = nullptr;
    std::unique_ptr<GpuBuffers> buffers;
    std::vector<unsigned char> data;
    std::set<SDL_GPUBuffer*> live;
};

TEST_F(GpuBuffersTest, PoolHoldsUpToOneMebibyte) {
    SDL_GPUBuffer* empty = make(GpuBuffers::kVertexUsage, 0);
    EXPECT_TRUE(buffers->pooled(empty));
    SDL_GPUBuffer* largest = make(GpuBuffers::kIndexUsage, 1048576);
    EXPECT_TRUE(buffers->pooled(largest));
    SDL_GPUBuffer* large = make(GpuBuffers::kIndexUsage, 1048577);
    EXPECT_FALSE(buffers->pooled(large));
    EXPECT_EQ(buffers->buffersMade(), 3u);

    // Pooled buffers of one class come back after a submit; an unpooled one is freed at once.
    give(large);
    give(empty);
    buffers->submit();
    // The buffer made for 0 bytes serves a request for 256, so both sizes fall in one class.
    EXPECT_EQ(make(GpuBuffers::kVertexUsage, 256), empty);
    EXPECT_NE(make(GpuBuffers::kIndexUsage, 256), empty);  // another usage, another pool
    EXPECT_EQ(buffers->buffersMade(), 4u);
}

TEST_F(GpuBuffersTest, UploadsInAFrameShareTheStagingBufferUntilItIsFull) {
    buffers->beginFrame();
    make(GpuBuffers::kVertexUsage, 10);
    // 10 bytes move the offset to 16; the next 10 end at 26 and move it to 32. The third upload
    // then fills up to exactly 4 MiB.
    EXPECT_EQ(buffers->stagingOffset(), 16u);
    make(GpuBuffers::kVertexUsage, 10);
    EXPECT_EQ(buffers->stagingOffset(), 32u);
    make(GpuBuffers::kVertexUsage, 4 * 1048576 - 32);
    EXPECT_EQ(buffers->stagingOffset(), 4u * 1048576);
    EXPECT_EQ(buffers->oneOffBuffers(), 0u);
    make(GpuBuffers::kVertexUsage, 5 * 1048576);  // does not fit the rest of the 8 MiB
    EXPECT_EQ(buffers->oneOffBuffers(), 1u);
    EXPECT_EQ(buffers->stagingOffset(), 4u * 1048576);
    buffers->submit();
    EXPECT_EQ(buffers->oneOffBuffers(), 0u);
    EXPECT_EQ(buffers->stagingOffset(), 0u);
    EXPECT_EQ(buffers->bytesInFlight(), 0u);  // frame uploads are not loading work
}

TEST_F(GpuBuffersTest, ReleasedBufferIsReusedOnlyAfterTheSubmit) {
    SDL_GPUBuffer* first = make(GpuBuffers::kVertexUsage, 300);
    buffers->beginFrame();
    give(first);
    // 400 bytes would fit the first buffer, as the 500-byte request below proves, but the open
    // frame may still use it.
    SDL_GPUBuffer* second = make(GpuBuffers::kVertexUsage, 400);
    EXPECT_NE(second, first);
    buffers->submit();
    EXPECT_EQ(make(GpuBuffers::kVertexUsage, 500), first);
}

TEST_F(GpuBuffersTest, RebuiltStreamMeshesReachASteadyStateWithoutNewBuffers) {
    SDL_GPUBuffer* vertices = nullptr;
    SDL_GPUBuffer* indices = nullptr;
    std::uint64_t madeAfterWarmUp = 0;
    for (int frame = 0; frame < 6; ++frame) {
        buffers->beginFrame();
        // Frame 0 makes one pair. Frame 1 gives it back but cannot reuse it before its own submit,
        // so it makes a second. From frame 2 on the two pairs alternate.
        if (vertices) {
            give(vertices);
            give(indices);
        }
        vertices = make(GpuBuffers::kVertexUsage, 44 * 100 + frame);
        indices = make(GpuBuffers::kIndexUsage, 2 * 150);
        buffers->submit();
        if (frame == 1)
            madeAfterWarmUp = buffers->buffersMade();
    }
    EXPECT_EQ(madeAfterWarmUp, 4u);  // two generations in flight, one pair each
    EXPECT_EQ(buffers->buffersMade(), madeAfterWarmUp);
}

TEST_F(GpuBuffersTest, LoadingUploadsAreBoundedByWaitingForTheGpu) {
    make(GpuBuffers::kVertexUsage, 64);  // outside a frame: submitted at once, counts the staging buffer
    EXPECT_EQ(buffers->bytesInFlight(), GpuBuffers::kStagingBytes);
    // Brings the count to one byte under the limit, where nothing waits yet. The next byte reaches
    // the limit, which is enough to trigger the wait and bring the count to 0.
    buffers->inFlight(GpuBuffers::kInFlightLimit - GpuBuffers::kStagingBytes - 1);
    EXPECT_EQ(buffers->bytesInFlight(), GpuBuffers::kInFlightLimit - 1);
    buffers->inFlight(1);
    EXPECT_EQ(buffers->bytesInFlight(), 0u);
}

}  // namespace
