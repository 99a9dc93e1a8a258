// The GPU vertex and index buffers behind the device's meshes: staging uploads, pools by usage
// and power-of-two size so that stream meshes rebuilt every frame reuse their buffers, and a
// bound on loading uploads in flight.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct SDL_GPUDevice;
struct SDL_GPUBuffer;
struct SDL_GPUTransferBuffer;
struct SDL_GPUCommandBuffer;
struct SDL_GPUCopyPass;

namespace gfx {

class GpuBuffers {
public:
    static constexpr std::uint64_t kStagingBytes = 8388608;
    static constexpr std::uint64_t kLargestPooled = 1048576;
    static constexpr std::uint64_t kInFlightLimit = 67108864;
    static constexpr unsigned kVertexUsage = 1;
    static constexpr unsigned kIndexUsage = 2;

    explicit GpuBuffers(SDL_GPUDevice* device);
    ~GpuBuffers();
    GpuBuffers(const GpuBuffers&) = delete;
    GpuBuffers& operator=(const GpuBuffers&) = delete;

    SDL_GPUBuffer* create(unsigned usage, const void* data, std::uint64_t bytes);
    void upload(SDL_GPUBuffer* buffer, const void* data, std::uint64_t bytes);
    void release(SDL_GPUBuffer* buffer);
    void submit();
    void beginFrame();
    void inFlight(std::uint64_t bytes);
    void releaseAll();
    SDL_GPUTransferBuffer* createStaging(std::uint64_t bytes);

    // What the pools hold, for tests and diagnostics.
    bool pooled(SDL_GPUBuffer* buffer) const { return poolTable_.count(buffer) != 0; }
    std::uint64_t stagingOffset() const { return stagingOffset_; }
    std::size_t oneOffBuffers() const { return oneOff_.size(); }
    std::uint64_t buffersMade() const { return buffersMade_; }
    std::uint64_t bytesInFlight() const { return bytesInFlight_; }

private:
    using PoolKey = std::pair<unsigned, unsigned>;  // usage, size class

    SDL_GPUBuffer* makeBuffer(unsigned usage, std::uint64_t bytes);
    void openBatch();
    void countInFlight(std::uint64_t bytes);

    SDL_GPUDevice* device_;
    bool frameOpen_ = false;
    SDL_GPUCommandBuffer* batch_ = nullptr;
    SDL_GPUCopyPass* copyPass_ = nullptr;
    SDL_GPUTransferBuffer* staging_ = nullptr;
    std::uint64_t stagingOffset_ = 0;
    std::vector<SDL_GPUTransferBuffer*> oneOff_;
    std::uint64_t oneOffBytes_ = 0;
    std::uint64_t bytesInFlight_ = 0;
    std::uint64_t buffersMade_ = 0;
    std::map<SDL_GPUBuffer*, PoolKey> poolTable_;
    std::map<PoolKey, std::vector<SDL_GPUBuffer*>> free_;
    std::vector<SDL_GPUBuffer*> released_;
};

}  // namespace gfx
