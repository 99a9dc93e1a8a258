/*
 * Ties an SDL transfer buffer to an object's lifetime: construction creates it or throws, map
 * exposes its bytes, and destruction unmaps if needed before releasing it.
 */
#include "platform/gpu_transfer.h"

#include <stdexcept>
#include <string>

namespace gfx {

TransferBuffer::TransferBuffer(SDL_GPUDevice* device, SDL_GPUTransferBufferUsage usage, std::uint64_t bytes,
                               const char* call)
    : device_(device) {
    SDL_GPUTransferBufferCreateInfo info{};
    info.usage = usage;
    info.size = static_cast<Uint32>(bytes);
    buffer_ = SDL_CreateGPUTransferBuffer(device_, &info);
    if (!buffer_)
        throw std::runtime_error(std::string(call) + ": " + SDL_GetError());
}

TransferBuffer::~TransferBuffer() {
    unmap();
    SDL_ReleaseGPUTransferBuffer(device_, buffer_);
}

unsigned char* TransferBuffer::map() {
    // The false turns off cycling, so the mapping shows the buffer's present contents, which a
    // read-back depends on.
    auto* bytes = static_cast<unsigned char*>(SDL_MapGPUTransferBuffer(device_, buffer_, false));
    if (!bytes)
        throw std::runtime_error(std::string("SDL_MapGPUTransferBuffer: ") + SDL_GetError());
    mapped_ = true;
    return bytes;
}

void TransferBuffer::unmap() {
    // The flag makes repeated calls harmless, so the destructor can follow an explicit unmap.
    if (mapped_)
        SDL_UnmapGPUTransferBuffer(device_, buffer_);
    mapped_ = false;
}

}  // namespace gfx
