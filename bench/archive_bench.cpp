// Reading a whole generated ".dat" archive of about 64 MiB unpacked (mixed stored and
// zlib-chunked entries of realistic sizes) beside zlib's own uncompress of the same chunks,
// in the same run, so that the archive's cost can be judged against the inflate alone.
#include "core/dat_archive.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
// Unpacked bytes per chunk; the last chunk of an entry holds whatever remains.
constexpr std::size_t kChunkSize = 32768;
// A lower bound: entries are added until their sizes reach it, so the total can pass it by less
// than one entry, which is 1 MiB at most.
constexpr std::size_t kTarget = 64u << 20;

// Appends the lowest byte first, whatever the machine's own byte order: 0x01020304 becomes 04 03
// 02 01.
void putU32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Contents that compress as the game's data does: smooth texture rows with noise, mesh floats,
// and words of text.
Bytes makeContent(int kind, std::size_t size, std::mt19937& random) {
    Bytes out(size);
    std::uniform_int_distribution<int> noise(0, 7);
    if (kind == 0) {
        // The sum stays within a byte, at most 127 + 63 + 7 = 197. Byte 1300 gets 10 from the ramp
        // and 1 from the slow step, so 11 to 18 with the noise.
        for (std::size_t i = 0; i < size; ++i)
            out[i] = static_cast<unsigned char>((i % 256) / 2 + (i / 1024) % 64 + noise(random));
    } else if (kind == 1) {
        // Writes whole floats only; when the size is not a multiple of four, the last one to three
        // bytes stay zero.
        for (std::size_t i = 0; i + 4 <= size; i += 4) {
            const float value = std::sin(static_cast<float>(i) * 0.001f) * 100.0f + noise(random) * 0.01f;
            std::memcpy(&out[i], &value, 4);
        }
    } else {
        static const char* words[] = {"car ", "engine ", "= ", "0.5 ", "wheel\r\n", "turbo ", "1 ", "NAME ", "\"x\" "};
        std::uniform_int_distribution<int> pick(0, 8);
        std::size_t at = 0;
        // The inner loop checks the size as well, so the last word is cut off where the buffer
        // ends.
        while (at < size) {
            for (const char* c = words[pick(random)]; *c && at < size; ++c)
                out[at++] = static_cast<unsigned char>(*c);
        }
    }
    return out;
}

// The generated archive on disk together with the same compressed chunks in memory, so that both
// readers work on identical data. Entry e of the chunks matches entry e of the sizes; the names
// also cover the stored entries, so their indices do not line up with those two.
struct Fixture {
    std::string path;
    std::vector<std::string> names;
    // The compressed chunks of every compressed entry, with each entry's unpacked size.
    std::vector<std::vector<Bytes>> chunks;
    std::vector<std::size_t> sizes;
    std::size_t unpacked = 0;

    // Builds the archive in memory and writes it once. The file is an 8-byte header with the
    // record count and the records' position, then the entry data, then the records of 20 bytes
    // each. The records come last because their offsets are known only once the data is laid out.
    Fixture() {
        path = (std::filesystem::temp_directory_path() / ("tarnvale-bench-" + std::to_string(getpid()) + ".dat")).string();
        // The fixed seed repeats the same sequence of sizes and contents on each run, so timings
        // of separate runs compare the same work.
        std::mt19937 random(7);
        Bytes data;
        struct Record {
            std::uint32_t hash, offset;
            std::int32_t chunks, compressed, size;
        };
        std::vector<Record> records;
        for (int n = 0; unpacked < kTarget; ++n) {
            // Textures of 64 KiB to 1 MiB, meshes of 16 to 256 KiB, texts of 1 to 32 KiB, every
            // fifth entry of each kind stored as is.
            const int kind = n % 3;
            const std::size_t low = kind == 0 ? 65536 : kind == 1 ? 16384 : 1024;
            const std::size_t size = std::uniform_int_distribution<std::size_t>(low, low * 16)(random);
            const Bytes content = makeContent(kind, size, random);
            const std::string name = "entry" + std::to_string(n) + (kind == 0 ? ".ddt" : kind == 1 ? ".d8m" : ".txt");
            // Three kinds and a period of five share no factor, so the stored entries rotate
            // through the kinds: n = 4 is a mesh, 9 a texture and 14 a text.
            const bool stored = n % 5 == 4;
            if (stored) {
                // Offsets count from the start of the file, so the 8 header bytes are added to the
                // position in the data. A stored entry has no chunks and its offset points
                // straight at its contents.
                records.push_back({core::datNameHash(name), static_cast<std::uint32_t>(8 + data.size()), 0, 0,
                                   static_cast<std::int32_t>(size)});
                data.insert(data.end(), content.begin(), content.end());
            } else {
                std::vector<Bytes> packed;
                Bytes table;
                // An entry of 100000 bytes gives three full chunks and a fourth of 1696 bytes.
                for (std::size_t at = 0; at < size; at += kChunkSize) {
                    const std::size_t length = std::min(kChunkSize, size - at);
                    uLongf bound = compressBound(static_cast<uLong>(length));
                    Bytes chunk(bound);
                    // On entry bound is the room in the buffer; compress2 replaces it with the
                    // length it produced, to which the chunk is then trimmed.
                    compress2(chunk.data(), &bound, content.data() + at, static_cast<uLong>(length), 9);
                    chunk.resize(bound);
                    // The chunk's offset must be taken before its bytes are appended, while the
                    // end of the data is still where the chunk will start.
                    putU32(table, static_cast<std::uint32_t>(8 + data.size()));
                    putU32(table, static_cast<std::uint32_t>(chunk.size()));
                    data.insert(data.end(), chunk.begin(), chunk.end());
                    packed.push_back(std::move(chunk));
                }
                // For a compressed entry the offset points at its chunk table, an offset and a
                // packed length per chunk, which follows the chunks themselves.
                records.push_back({core::datNameHash(name), static_cast<std::uint32_t>(8 + data.size()),
                                   static_cast<std::int32_t>(packed.size()), 1, static_cast<std::int32_t>(size)});
                data.insert(data.end(), table.begin(), table.end());
                chunks.push_back(std::move(packed));
                sizes.push_back(size);
            }
            names.push_back(name);
            unpacked += size;
        }
        Bytes file;
        putU32(file, static_cast<std::uint32_t>(records.size()));
        putU32(file, static_cast<std::uint32_t>(8 + data.size()));
        file.insert(file.end(), data.begin(), data.end());
        // Fields are written one by one in this order, so neither padding nor the machine's byte
        // order reaches the file.
        for (const Record& r : records)
            for (std::uint32_t v : {r.hash, r.offset, std::uint32_t(r.chunks), std::uint32_t(r.compressed), std::uint32_t(r.size)})
                putU32(file, v);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // an archive opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
    }
    ~Fixture() { std::filesystem::remove(path); }
};

// Built on the first call and shared by the benchmarks, which call it before their timed loops so
// that generating the data is not measured. The file is removed when the static object is
// destroyed at exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

std::size_t readArchive(const core::DatArchive& archive, const Fixture& f) {
    std::size_t total = 0;
    // Every name was written by the fixture, so the result of read is used without a check.
    for (const std::string& name : f.names)
        total += archive.read(name)->size();
    return total;
}

// zlib alone: each compressed entry's chunks inflated into one buffer of the entry's size.
std::size_t inflateChunks(const Fixture& f) {
    std::size_t total = 0;
    for (std::size_t e = 0; e < f.chunks.size(); ++e) {
        Bytes out(f.sizes[e]);
        std::size_t written = 0;
        for (const Bytes& chunk : f.chunks[e]) {
            // Goes in as the space left in the buffer and comes back as the bytes inflated, which
            // places the next chunk directly behind this one.
            uLongf produced = static_cast<uLongf>(out.size() - written);
            uncompress(out.data() + written, &produced, chunk.data(), static_cast<uLong>(chunk.size()));
            written += produced;
        }
        benchmark::DoNotOptimize(out.data());
        total += written;
    }
    return total;
}

void readWholeArchive(benchmark::State& state) {
    const Fixture& f = fixture();
    // Opened outside the loop, so the time covers reading the entries and not opening the archive.
    const core::DatArchive archive(f.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(readArchive(archive, f));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.unpacked));
}
BENCHMARK(readWholeArchive)->Unit(benchmark::kMillisecond);

void inflateSameChunksWithZlib(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(inflateChunks(f));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.unpacked));
}
BENCHMARK(inflateSameChunksWithZlib)->Unit(benchmark::kMillisecond);

// Both in alternation within one benchmark, so that the two figures and their ratio (which
// must stay at or below 0.6) come from the same conditions.
void archiveAgainstZlib(benchmark::State& state) {
    const Fixture& f = fixture();
    const core::DatArchive archive(f.path);
    using Clock = std::chrono::steady_clock;
    double archiveSeconds = 0, zlibSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(readArchive(archive, f));
        // One time stamp ends the archive's share and starts zlib's, so nothing falls between the
        // two.
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(inflateChunks(f));
        const auto t2 = Clock::now();
        archiveSeconds += std::chrono::duration<double>(t1 - t0).count();
        zlibSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["archive_ms"] = archiveSeconds / n * 1000.0;
    state.counters["zlib_ms"] = zlibSeconds / n * 1000.0;
    // A ratio of the summed times, in which the iteration count cancels out: 30 ms against 60 ms
    // per pass gives 0.5.
    state.counters["ratio"] = archiveSeconds / zlibSeconds;
    state.counters["unpacked_MiB"] = static_cast<double>(f.unpacked) / (1 << 20);
}
BENCHMARK(archiveAgainstZlib)->Unit(benchmark::kMillisecond);

}  // namespace
