/*
 * Turns the fuzzer's raw bytes into a call of one reader and settles which outcomes count as
 * findings. LLVMFuzzerTestOneInput() hands each input to runInput(), which picks from the list
 * that readers() builds on first use; seedInputs() lays out its inputs by the same rule, so the
 * two must change together. An exception that refusing() or refusingGame() does not catch leaves
 * the target, and require() aborts.
 */
#include "tests/fuzz/fuzz_target.h"

#include "core/byte_reader.h"
#include "core/game_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace fuzzing {

const std::vector<Reader>& readers() {
    static const std::vector<Reader> made = makeReaders();
    return made;
}

std::vector<Bytes> seedInputs() {
    const auto& all = readers();
    std::vector<Bytes> inputs;
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (const Bytes& seed : all[i].seeds()) {
            Bytes input;
            // A target with one reader has no number byte, so giving it a second reader changes
            // how its saved inputs are read.
            if (all.size() > 1)
                input.push_back(static_cast<unsigned char>(i));
            input.insert(input.end(), seed.begin(), seed.end());
            inputs.push_back(std::move(input));
        }
    }
    return inputs;
}

void runInput(const unsigned char* data, std::size_t size) {
    const auto& all = readers();
    if (all.size() == 1) {
        all[0].read(Bytes(data, data + size));
        return;
    }
    if (size == 0 || data[0] >= all.size())
        return;
    all[data[0]].read(Bytes(data + 1, data + size));
}

void refusing(const std::function<void()>& read) {
    try {
        read();
    } catch (const core::ParseError&) {
    }
}

void refusingGame(const std::function<void()>& load) {
    try {
        load();
    } catch (const std::runtime_error&) {
    }
    // Reached after a swallowed refusal as well as after a full load, because it stands behind the
    // catch.
    core::forgetArchives();
}

void require(bool holds, const std::string& what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    // Aborts and does not throw, so that no surrounding refusing() or refusingGame() can swallow
    // the finding.
    std::abort();
}

std::string scratchFile(const Bytes& bytes, const std::string& extension) {
    // One file per extension and process, removed when the process ends.
    struct Scratch {
        std::map<std::string, std::filesystem::path> paths;
        ~Scratch() {
            for (const auto& [extension, path] : paths) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
    };
    static Scratch scratch;
    auto& path = scratch.paths[extension];
    // Empty only on the first use of an extension. The process number keeps fuzzers running side
    // by side off each other's files.
    if (path.empty())
        path = std::filesystem::temp_directory_path() / ("tarnvale-fuzz-" + std::to_string(::getpid()) + extension);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed by hand because the stream's destructor would not report a failed write; a file that
    // did not open fails here too.
    if (!out.flush())
        throw std::runtime_error("fuzz: cannot write " + path.string());
    return path.string();
}

Bytes pairOf(const Bytes& first, const Bytes& second) {
    // Low byte first: a length of 300 is stored as 44, 1. The first file must stay under 65536
    // bytes, as only 16 bits of its length are kept.
    Bytes input = {static_cast<unsigned char>(first.size()), static_cast<unsigned char>(first.size() >> 8)};
    input.insert(input.end(), first.begin(), first.end());
    input.insert(input.end(), second.begin(), second.end());
    return input;
}

std::optional<std::pair<Bytes, Bytes>> splitPair(const Bytes& input) {
    if (input.size() < 2)
        return std::nullopt;
    // Takes the smaller of the stated length and what is there: with a length of 300 and 3 bytes
    // after it, the first file gets all 3 and the second is empty.
    const auto split = static_cast<std::ptrdiff_t>(std::min<std::size_t>(input[0] | (input[1] << 8), input.size() - 2));
    return std::pair{Bytes(input.begin() + 2, input.begin() + 2 + split), Bytes(input.begin() + 2 + split, input.end())};
}

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::runInput(data, size);
    return 0;
}
