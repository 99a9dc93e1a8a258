// Benchmarks of the track readers: a large layer's geometry beside a copy of its bytes, and
// byte-map samples under moving positions, as cars and particles take them every frame.
#include "gamedata/byte_map.h"
#include "gamedata/layer_object.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;

// The low byte goes first whatever the host's byte order, so 0x0102 is stored as 02 01; putU32
// keeps the same order over four bytes.
void putU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void putU32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Stores the float's bit pattern unchanged, so 1.0f (0x3f800000) is written as 00 00 80 3f.
void putF32(Bytes& out, float value) { putU32(out, std::bit_cast<std::uint32_t>(value)); }

// One list section of 200 objects, each 1000 36-byte vertices, 3000 indices and 20 instances.
Bytes bigLayer() {
    // Each count is written just ahead of the data it covers, so a change here resizes both
    // together. With these values an object takes 43,380 bytes, 36,000 of them vertices, and the
    // whole layer 8,676,012.
    constexpr std::uint32_t kObjects = 200, kVertices = 1000, kIndices = 3000, kInstances = 20;
    Bytes out;
    putU32(out, 1);
    putU32(out, 1);
    putU32(out, kObjects);
    const unsigned char elements[4][8] = {
        {0, 0, 0, 0, 2, 0, 0, 0}, {0, 0, 12, 0, 2, 0, 3, 0}, {0, 0, 24, 0, 4, 0, 10, 0}, {0, 0, 28, 0, 1, 0, 5, 0}};
    for (std::uint32_t o = 0; o < kObjects; ++o) {
        putU32(out, o % 16);
        out.insert(out.end(), 44, 0);
        putU32(out, 4);
        for (const auto& element : elements)
            out.insert(out.end(), element, element + 8);
        // The stride has to match the nine floats written for each vertex below: 9 x 4 = 36 bytes.
        putU32(out, 36);
        putU32(out, kVertices);
        for (std::uint32_t v = 0; v < kVertices * 9; ++v)
            putF32(out, static_cast<float>(v));
        putU32(out, kIndices);
        // Triangle t takes vertices t, t + 1 and t + 2. The modulo wraps the last one, t = 999, to
        // 999, 0 and 1, so no index reaches kVertices.
        for (std::uint32_t i = 0; i < kIndices; ++i)
            putU16(out, static_cast<std::uint16_t>((i / 3 + i % 3) % kVertices));
        putU32(out, kInstances);
        for (std::uint32_t i = 0; i < kInstances * 16; ++i)
            putF32(out, static_cast<float>(i % 5));
    }
    return out;
}

// 1024 x 1024 samples over 2 km, every other cell split down to a block.
Bytes bigByteMap() {
    Bytes out;
    for (std::uint32_t v : {1024u, 1024u, 0u, 0u})
        putU32(out, v);
    for (float v : {1.0f, -1000.0f, 0.0f, -1000.0f, 0.0f, 1000.0f, 50.0f, 1000.0f, 0.0f})
        putF32(out, v);
    putU32(out, 3);
    putU32(out, 1);
    // Even cells all hold 255. The modulo keeps odd cells below 200, so cell 201 holds 1 and none
    // of them can be mistaken for an even one.
    for (std::uint32_t cell = 0; cell < 16 * 16; ++cell)
        putU32(out, cell % 2 == 0 ? 255 : cell % 200);
    for (std::uint16_t entry : {256, 256, 256, 256, 257, 257, 257, 257, 255, 255, 255, 255})
        putU16(out, entry);
    for (int row = 0; row < 8; ++row)
        putU16(out, static_cast<std::uint16_t>(0x1b1b * (row + 1)));
    return out;
}

void parseBigLayer(benchmark::State& state) {
    // Built outside the timed loop, so only the parsing counts. memcpyBigLayer copies the same
    // bytes and reports the same byte count, which makes the two rates directly comparable.
    const Bytes bytes = bigLayer();
    for (auto _ : state)
        benchmark::DoNotOptimize(assets::parseD8g(bytes, "bench.d8g"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(parseBigLayer);

void memcpyBigLayer(benchmark::State& state) {
    const Bytes bytes = bigLayer();
    // Allocated and zeroed before timing, so the loop measures the copy alone.
    Bytes target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(memcpyBigLayer);

void sampleByteMap(benchmark::State& state) {
    const assets::ByteMap map(bigByteMap(), "bench.sqh");
    float x = -1000.0f, z = -1000.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.sample(x, z));
        x += 3.7f;
        z += 1.3f;
        // Stepping back by the full width keeps the position between -1000 and 1000: 1001.5
        // becomes -998.5. x crosses in about 541 samples and z in about 1,539, so successive
        // crossings take different paths.
        if (x > 1000.0f)
            x -= 2000.0f;
        if (z > 1000.0f)
            z -= 2000.0f;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(sampleByteMap);

}  // namespace
