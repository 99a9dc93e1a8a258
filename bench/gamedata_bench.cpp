// Benchmarks of the game data readers, each beside a memcpy of the same bytes so that the
// reader's speed can be judged against a plain copy on the same machine and run.
#include "gamedata/d8m_mesh.h"
#include "gamedata/ddt_texture.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first whatever the machine's own byte order: 0x12345678 becomes 78 56 34 12.
void putU32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Stores the float's bit pattern, not its rounded value: 1.0f is 0x3F800000 and becomes 00 00 80
// 3F.
void putF32(Bytes& out, float value) { putU32(out, std::bit_cast<std::uint32_t>(value)); }

// A 2048 x 2048 DXT5 ".ddt" with its whole mip chain.
Bytes dxt5Texture() {
    Bytes out;
    // Eleven words make a header of 44 bytes. The 12 among them equals the number of levels the
    // loop below writes, so a different side length needs both changed.
    for (std::uint32_t v : {assets::kDdtCodeDxt5, 2048u, 2048u, 12u, 2u, 2u, 2u, 0u, 0u, 0u, 0u})
        putU32(out, v);
    // Halves from 2048 to 1, which is 12 levels. The test stands after the level is written, so
    // side 1 is included and the halving never reaches 0.
    for (std::uint32_t side = 2048;; side /= 2) {
        const auto size = assets::levelSize(assets::DdtFormat::dxt5, side, side);
        for (unsigned long long i = 0; i < size; ++i)
            out.push_back(static_cast<unsigned char>(i * 13));
        if (side == 1)
            break;
    }
    return out;
}

// A first-layout ".d8m" of one 100,000-triangle list over a 36-byte vertex grid.
Bytes bigMesh() {
    constexpr std::uint32_t kTriangles = 100000;
    constexpr std::uint32_t kVertices = 50000;
    Bytes out;
    putU32(out, 3 * kTriangles);
    for (std::uint32_t i = 0; i < 3 * kTriangles; ++i) {
        // Triangle t uses vertices t, t + 1 and t + 2, wrapped at the vertex count: the last one,
        // 99,999, uses 49,999, 0 and 1. Indices stay below 65,536, so the two bytes written next
        // hold them whole.
        const std::uint32_t index = (i / 3 + i % 3) % kVertices;
        out.push_back(static_cast<unsigned char>(index));
        out.push_back(static_cast<unsigned char>(index >> 8));
    }
    putU32(out, 1);
    out.insert(out.end(), 36, 0);  // name field
    putU32(out, 3 * kTriangles);
    putU32(out, 1);  // triangle list
    out.insert(out.end(), 44 + 12, 0);
    putU32(out, 4);
    const unsigned char elements[4][8] = {
        {0, 0, 0, 0, 2, 0, 0, 0}, {0, 0, 12, 0, 2, 0, 3, 0}, {0, 0, 24, 0, 4, 0, 10, 0}, {0, 0, 28, 0, 1, 0, 5, 0}};
    for (const auto& element : elements)
        out.insert(out.end(), element, element + 8);
    // The vertex size in bytes: the nine floats written for each vertex below.
    putU32(out, 36);
    putU32(out, kVertices);
    for (std::uint32_t v = 0; v < kVertices; ++v)
        for (int k = 0; k < 9; ++k)
            putF32(out, static_cast<float>(v * 9 + k));
    out.insert(out.end(), 44, 0);
    return out;
}

// The target is allocated before the loop, so only the copying is timed. ClobberMemory keeps the
// compiler from dropping a copy whose result nobody reads.
void copyBytes(benchmark::State& state, const Bytes& bytes) {
    Bytes target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void parseDxt5Texture(benchmark::State& state) {
    const Bytes bytes = dxt5Texture();
    for (auto _ : state)
        benchmark::DoNotOptimize(assets::parseDdt(bytes, "bench.ddt"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(parseDxt5Texture);

void memcpyDxt5Texture(benchmark::State& state) { copyBytes(state, dxt5Texture()); }
BENCHMARK(memcpyDxt5Texture);

void parseBigMesh(benchmark::State& state) {
    const Bytes bytes = bigMesh();
    for (auto _ : state)
        benchmark::DoNotOptimize(assets::parseD8m(bytes, "bench.d8m"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(parseBigMesh);

void memcpyBigMesh(benchmark::State& state) { copyBytes(state, bigMesh()); }
BENCHMARK(memcpyBigMesh);

}  // namespace
