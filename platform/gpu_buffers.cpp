/*
 * Creates, fills and recycles GPU buffers. create takes a buffer from a pool or makes one, and
 * upload copies the data into staging memory and records the GPU copy in an open batch. Between
 * beginFrame and submit the copies gather in that batch; outside a frame each upload submits
 * itself. Released pool buffers become reusable at the next submit. The batch has to be submitted
 * before the commands that draw from its buffers. Failures to make or map a GPU object throw
 * std::runtime_error with SDL's message.
 */
#include "platform/gpu_buffers.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace gfx {
namespace {

constexpr unsigned kSmallestClass = 8;  // 256 bytes

[[noreturn]] void fail(const char* call) { throw std::runtime_error(std::string(call) + ": " + SDL_GetError()); }

// Smallest k with 2^k >= bytes, but at least 8: 0 and 256 give 8, 257 gives 9, and the largest
// pooled size, 1048576, gives 20.
unsigned sizeClass(std::uint64_t bytes) {
    unsigned k = kSmallestClass;
    while ((std::uint64_t{1} << k) < bytes)
        ++k;
    return k;
}

SDL_GPUTransferBuffer* makeTransfer(SDL_GPUDevice* device, std::uint64_t bytes) {
    SDL_GPUTransferBufferCreateInfo info{};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    // SDL takes 32-bit sizes, so bytes must stay below 4 GiB.
    info.size = static_cast<Uint32>(bytes);
    SDL_GPUTransferBuffer* transfer = SDL_CreateGPUTransferBuffer(device, &info);
    if (!transfer)
        fail("SDL_CreateGPUTransferBuffer");
    return transfer;
}

}  // namespace

GpuBuffers::GpuBuffers(SDL_GPUDevice* device) : device_(device) {}

// Frees no GPU objects; releaseAll does that and has to be called first, while the device still
// exists.
GpuBuffers::~GpuBuffers() = default;

SDL_GPUBuffer* GpuBuffers::makeBuffer(unsigned usage, std::uint64_t bytes) {
    SDL_GPUBufferCreateInfo info{};
    info.usage = usage;
    info.size = static_cast<Uint32>(bytes);
    SDL_GPUBuffer* buffer = SDL_CreateGPUBuffer(device_, &info);
    if (!buffer)
        fail("SDL_CreateGPUBuffer");
    // Counts buffers newly made, not those reused from a pool.
    ++buffersMade_;
    return buffer;
}

SDL_GPUBuffer* GpuBuffers::create(unsigned usage, const void* data, std::uint64_t bytes) {
    SDL_GPUBuffer* buffer = nullptr;
    // Large buffers get their exact size and no poolTable_ entry, which is how release tells them
    // apart. Smaller ones are rounded up to their class: 3000 bytes take class 12, a 4096-byte
    // buffer.
    if (bytes > kLargestPooled) {
        buffer = makeBuffer(usage, bytes);
    } else {
        PoolKey key{usage, sizeClass(bytes)};
        auto it = free_.find(key);
        if (it != free_.end() && !it->second.empty()) {
            buffer = it->second.back();
            it->second.pop_back();
        } else {
            buffer = makeBuffer(usage, std::uint64_t{1} << key.second);
            // The entry stays while the buffer waits in a free list, so it is written once per
            // buffer and not on reuse.
            poolTable_[buffer] = key;
        }
    }
    upload(buffer, data, bytes);
    return buffer;
}

// Does nothing when a batch is open, so successive uploads share one command buffer and copy pass.
void GpuBuffers::openBatch() {
    if (batch_)
        return;
    batch_ = SDL_AcquireGPUCommandBuffer(device_);
    if (!batch_)
        fail("SDL_AcquireGPUCommandBuffer");
    copyPass_ = SDL_BeginGPUCopyPass(batch_);
}

void GpuBuffers::upload(SDL_GPUBuffer* buffer, const void* data, std::uint64_t bytes) {
    if (bytes == 0)
        return;
    openBatch();
    SDL_GPUTransferBufferLocation source{};
    // Data that does not fit in the rest of the staging buffer gets a transfer buffer of its own.
    // At offset 8388000, 1000 bytes would end at 8389000, past 8388608. The offset stays put, so a
    // later upload of up to 608 bytes still fits.
    if (stagingOffset_ + bytes > kStagingBytes) {
        SDL_GPUTransferBuffer* transfer = makeTransfer(device_, bytes);
        void* mapped = SDL_MapGPUTransferBuffer(device_, transfer, false);
        if (!mapped) {
            SDL_ReleaseGPUTransferBuffer(device_, transfer);
            fail("SDL_MapGPUTransferBuffer");
        }
        std::memcpy(mapped, data, bytes);
        SDL_UnmapGPUTransferBuffer(device_, transfer);
        // Kept until submit, because the copy recorded below reads from it.
        oneOff_.push_back(transfer);
        oneOffBytes_ += bytes;
        source.transfer_buffer = transfer;
        source.offset = 0;
    } else {
        if (!staging_)
            staging_ = makeTransfer(device_, kStagingBytes);
        // Cycling at the start of a batch keeps data of an earlier batch still in flight intact.
        auto* mapped = static_cast<unsigned char*>(SDL_MapGPUTransferBuffer(device_, staging_, stagingOffset_ == 0));
        if (!mapped)
            fail("SDL_MapGPUTransferBuffer");
        std::memcpy(mapped + stagingOffset_, data, bytes);
        SDL_UnmapGPUTransferBuffer(device_, staging_);
        source.transfer_buffer = staging_;
        source.offset = static_cast<Uint32>(stagingOffset_);
        // Rounds up to a multiple of 16, so 100 bytes advance the offset by 112. kStagingBytes is
        // itself such a multiple, so rounding cannot push the offset past the end.
        stagingOffset_ += (bytes + 15) & ~std::uint64_t{15};
    }
    SDL_GPUBufferRegion destination{};
    destination.buffer = buffer;
    destination.offset = 0;
    destination.size = static_cast<Uint32>(bytes);
    // The final true lets SDL switch to fresh storage when earlier commands still use the buffer.
    // The old contents are then lost, so an upload must supply all the data the buffer is to hold.
    SDL_UploadToGPUBuffer(copyPass_, &source, &destination, true);
    if (!frameOpen_)
        submit();
}

// Pool buffers wait in released_ until submit, so create cannot hand one out again within the same
// batch. Release a buffer once only: a second time would list it twice and give it to two owners.
void GpuBuffers::release(SDL_GPUBuffer* buffer) {
    if (!buffer)
        return;
    if (poolTable_.count(buffer))
        released_.push_back(buffer);
    else
        SDL_ReleaseGPUBuffer(device_, buffer);
}

void GpuBuffers::submit() {
    // These values are saved because the steps below reset the members they come from.
    bool batchWasOpen = batch_ != nullptr;
    bool frameWasOpen = frameOpen_;
    bool stagingUsed = stagingOffset_ > 0;
    std::uint64_t oneOffBytes = oneOffBytes_;
    if (batch_) {
        SDL_EndGPUCopyPass(copyPass_);
        SDL_SubmitGPUCommandBuffer(batch_);
        batch_ = nullptr;
        copyPass_ = nullptr;
    }
    stagingOffset_ = 0;
    // SDL delays the actual freeing until the GPU has finished with the buffer, so this is allowed
    // right after submitting.
    for (SDL_GPUTransferBuffer* transfer : oneOff_)
        SDL_ReleaseGPUTransferBuffer(device_, transfer);
    oneOff_.clear();
    oneOffBytes_ = 0;
    // Loading uploads count here, frame uploads do not. Use of the staging buffer counts as its
    // full size, however little was written, since cycling may allocate a whole new one. Eight
    // small loads outside a frame thus reach 8 x 8388608 = 67108864, the limit, and the eighth
    // waits.
    if (batchWasOpen && !frameWasOpen)
        countInFlight((stagingUsed ? kStagingBytes : 0) + oneOffBytes);
    for (SDL_GPUBuffer* buffer : released_)
        free_[poolTable_[buffer]].push_back(buffer);
    released_.clear();
    // Submitting also ends the frame: later uploads submit themselves until beginFrame is called
    // again.
    frameOpen_ = false;
}

void GpuBuffers::beginFrame() {
    // Sends whatever is still open and returns released buffers to the pools before the new frame
    // starts gathering.
    submit();
    frameOpen_ = true;
}

void GpuBuffers::countInFlight(std::uint64_t bytes) {
    bytesInFlight_ += bytes;
    if (bytesInFlight_ >= kInFlightLimit) {
        // Once the GPU is idle nothing is in flight, so the count can restart at 0.
        SDL_WaitForGPUIdle(device_);
        bytesInFlight_ = 0;
    }
}

void GpuBuffers::inFlight(std::uint64_t bytes) { countInFlight(bytes); }

void GpuBuffers::releaseAll() {
    // Has to come first: it closes the open batch and moves released_ into free_, so the loop
    // below reaches those buffers as well.
    submit();
    for (auto& [key, buffers] : free_)
        for (SDL_GPUBuffer* buffer : buffers)
            SDL_ReleaseGPUBuffer(device_, buffer);
    free_.clear();
    // Buffers callers still hold lose their pool entry here, so a later release passes them
    // straight to SDL.
    poolTable_.clear();
    if (staging_) {
        SDL_ReleaseGPUTransferBuffer(device_, staging_);
        staging_ = nullptr;
    }
}

// The caller owns the result, and its bytes count towards the limit only when reported through
// inFlight.
SDL_GPUTransferBuffer* GpuBuffers::createStaging(std::uint64_t bytes) { return makeTransfer(device_, bytes); }

}  // namespace gfx
