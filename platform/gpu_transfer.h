// A GPU transfer buffer owned for one upload or read-back: released however the work ends.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <cstdint>

namespace gfx {

class TransferBuffer {
public:
    // Throws std::runtime_error with `call` and SDL's error when SDL cannot make it.
    TransferBuffer(SDL_GPUDevice* device, SDL_GPUTransferBufferUsage usage, std::uint64_t bytes, const char* call);
    ~TransferBuffer();
    TransferBuffer(const TransferBuffer&) = delete;
    TransferBuffer& operator=(const TransferBuffer&) = delete;

    SDL_GPUTransferBuffer* get() const { return buffer_; }
    // The buffer's bytes until unmap; throws "SDL_MapGPUTransferBuffer" when SDL cannot map it.
    unsigned char* map();
    void unmap();

private:
    SDL_GPUDevice* device_;
    SDL_GPUTransferBuffer* buffer_ = nullptr;
    bool mapped_ = false;
};

}  // namespace gfx
