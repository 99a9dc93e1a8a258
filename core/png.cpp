#include "core/png.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include <libdeflate.h>
#include <zlib.h>

namespace core {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr unsigned kMaxSide = 16384;
// Deflate packs at most 258 bytes into one two-bit match, so a stream inflates to at most about
// 1032 times its size: image data claiming more than that of the bytes present is damaged.
constexpr unsigned long long kMaxInflateRatio = 1032;
// A chunk's frame: length, type and CRC.
constexpr std::size_t kChunkFrame = 12;

void appendU32BigEndian(std::vector<unsigned char>& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<unsigned char>(value >> 24));
    bytes.push_back(static_cast<unsigned char>(value >> 16));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    bytes.push_back(static_cast<unsigned char>(value));
}

std::uint32_t readU32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Appends a chunk: length, type, data and the CRC of type and data.
void appendChunk(std::vector<unsigned char>& file, const char* type, const unsigned char* data, std::size_t size) {
    appendU32BigEndian(file, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = file.size();
    file.insert(file.end(), type, type + 4);
    if (size > 0)
        file.insert(file.end(), data, data + size);
    uLong crc = crc32(0, nullptr, 0);
    crc = crc32_z(crc, file.data() + typeAt, 4 + size);
    appendU32BigEndian(file, static_cast<std::uint32_t>(crc));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    if (pb <= pc)
        return b;
    return c;
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One decompressor per thread, made on first use: archives are read on the main thread and on
// the job worker at the same time.
libdeflate_decompressor* threadDecompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor;
    if (!decompressor)
        decompressor.reset(libdeflate_alloc_decompressor());
    return decompressor.get();
}

// One zlib stream inflated into a buffer of exactly `size` bytes: a longer stream fails for want
// of room and a shorter one leaves a different length, so either gives false.
bool uncompressExactly(const std::vector<unsigned char>& source, std::vector<unsigned char>& out,
                       unsigned long long size) {
    out.resize(static_cast<std::size_t>(size));
    const auto length = inflateInto(source.data(), source.size(), out.data(), out.size());
    return length && *length == size;
}

}  // namespace

bool writePng(const std::string& path, unsigned width, unsigned height, const std::vector<unsigned char>& rgba,
              int level) {
    const unsigned long long rowBytes = static_cast<unsigned long long>(width) * 4;
    if (width == 0 || height == 0 || rgba.size() != rowBytes * height)
        return false;

    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>((rowBytes + 1) * height));
    for (unsigned y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * y);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK)
        return false;
    // A chunk's length is 32 bits.
    if (packedSize > 0x7FFFFFFFu)
        return false;

    std::vector<unsigned char> file(std::begin(kSignature), std::end(kSignature));
    std::vector<unsigned char> header;
    appendU32BigEndian(header, width);
    appendU32BigEndian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // depth 8, RGBA, deflate, no filter set, no interlace
    appendChunk(file, "IHDR", header.data(), header.size());
    appendChunk(file, "IDAT", packed.data(), packedSize);
    appendChunk(file, "IEND", nullptr, 0);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.flush();
    return static_cast<bool>(out);
}

bool readPng(const std::vector<unsigned char>& bytes, unsigned& width, unsigned& height,
             std::vector<unsigned char>& rgba) {
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return false;

    bool haveHeader = false;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    unsigned pixelBytes = 0;
    std::vector<unsigned char> packed;
    std::size_t at = sizeof kSignature;
    while (bytes.size() - at >= kChunkFrame) {
        const std::uint64_t length = readU32(&bytes[at]);
        const unsigned char* type = &bytes[at + 4];
        const std::size_t dataAt = at + 8;
        if (length > bytes.size() - dataAt - 4)
            return false;
        const unsigned char* data = &bytes[dataAt];
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            const unsigned depth = data[8];
            const unsigned colour = data[9];
            const unsigned interlace = data[12];
            if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6))
                return false;
            w = readU32(data);
            h = readU32(data + 4);
            pixelBytes = colour == 6 ? 4 : 3;
            haveHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            packed.insert(packed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at = dataAt + static_cast<std::size_t>(length) + 4;
    }
    if (!haveHeader || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return false;

    // The picture's memory is taken only once the compressed bytes present can fill it.
    const std::size_t stride = static_cast<std::size_t>(w) * pixelBytes;
    const unsigned long long rawSize = static_cast<unsigned long long>(stride + 1) * h;
    if (rawSize > packed.size() * kMaxInflateRatio)
        return false;
    std::vector<unsigned char> raw;
    if (!uncompressExactly(packed, raw, rawSize))
        return false;

    // Undo the filters in place: each row's bytes become the reconstructed bytes, so the row
    // above is already reconstructed when the next row reads it.
    for (std::size_t y = 0; y < h; ++y) {
        unsigned char* row = &raw[y * (stride + 1)];
        const unsigned filter = row[0];
        if (filter > 4)
            return false;
        unsigned char* x = row + 1;
        const unsigned char* above = y > 0 ? x - (stride + 1) : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= pixelBytes ? x[i - pixelBytes] : 0;
            const int b = above ? above[i] : 0;
            const int c = above && i >= pixelBytes ? above[i - pixelBytes] : 0;
            int predictor = 0;
            switch (filter) {
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            case 3: predictor = (a + b) / 2; break;
            case 4: predictor = paeth(a, b, c); break;
            default: break;
            }
            x[i] = static_cast<unsigned char>(x[i] + predictor);
        }
    }

    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t y = 0; y < h; ++y) {
        const unsigned char* from = &raw[y * (stride + 1) + 1];
        unsigned char* to = &pixels[y * w * 4];
        if (pixelBytes == 4) {
            std::memcpy(to, from, stride);
        } else {
            for (std::size_t i = 0; i < w; ++i) {
                to[i * 4] = from[i * 3];
                to[i * 4 + 1] = from[i * 3 + 1];
                to[i * 4 + 2] = from[i * 3 + 2];
                to[i * 4 + 3] = 255;
            }
        }
    }
    width = w;
    height = h;
    rgba = std::move(pixels);
    return true;
}

std::vector<unsigned char> deflate(const std::vector<unsigned char>& bytes) {
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(bytes.size())));
    uLongf size = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::size_t> inflateInto(const unsigned char* bytes, std::size_t size, unsigned char* out,
                                       std::size_t capacity) {
    libdeflate_decompressor* decompressor = threadDecompressor();
    if (!decompressor)
        return std::nullopt;
    // Bytes after the stream's end are ignored, as zlib's uncompress ignores them.
    std::size_t used = 0;
    std::size_t produced = 0;
    if (libdeflate_zlib_decompress_ex(decompressor, bytes, size, out, capacity, &used, &produced) != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    return produced;
}

std::optional<std::vector<unsigned char>> inflate(const std::vector<unsigned char>& bytes, unsigned long long size) {
    std::vector<unsigned char> out;
    if (!uncompressExactly(bytes, out, size))
        return std::nullopt;
    return out;
}

}  // namespace core
