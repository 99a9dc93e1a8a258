// The readers one fuzz target drives, with the inputs its campaigns start from. A target of
// several readers takes an input's first byte as the number of the reader that gets the rest
// (a number past the last reader reads nothing); its seeds start with their reader's number.
// New readers go at the end of a target's list, so saved inputs keep reaching theirs.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fuzzing {

using Bytes = std::vector<unsigned char>;

struct Reader {
    std::string name;
    // Reads the input; a refusal the reader documents is caught here, anything else escapes.
    std::function<void(const Bytes& input)> read;
    // Makes well-formed inputs with the fixture writers; called only for the seeds, so that a
    // campaign's inputs do not wait for them.
    std::function<std::vector<Bytes>()> seeds;
};

// Seeds of fixtures already made, for those that take no time to make.
inline std::function<std::vector<Bytes>()> made(std::vector<Bytes> seeds) {
    return [seeds = std::move(seeds)] { return seeds; };
}

// Defined by each target.
std::vector<Reader> makeReaders();

// The target's readers, made once.
const std::vector<Reader>& readers();
// Every seed as the fuzzer sees it (with its reader's byte when there are several readers).
std::vector<Bytes> seedInputs();
// Runs one input as the fuzzer does.
void runInput(const unsigned char* data, std::size_t size);

// Runs `read`, swallowing the core::ParseError a reader throws for damaged input.
void refusing(const std::function<void()>& read);
// Runs `load` on a game folder written for this input, swallowing the std::runtime_error (a
// core::ParseError among them) with which a loader refuses a missing or damaged file, naming it.
// Then empties the archive cache, so that the next input's archives are read anew though they
// are written at the same path.
void refusingGame(const std::function<void()>& load);
// Ends the run as a finding, naming what did not hold, when `holds` is false: for readers whose
// results have properties to check (a section written back reads the same).
void require(bool holds, const std::string& what);
// Writes the bytes to this process's own scratch file with the extension (".dat", ".wav") and
// returns its path, for readers that open files.
std::string scratchFile(const Bytes& bytes, const std::string& extension);
// Two files in one input, for the readers that take two: a 16-bit length of the first, then both.
Bytes pairOf(const Bytes& first, const Bytes& second);
// The two files of such an input, the first cut short where the input ends; nothing for an input
// shorter than its length field.
std::optional<std::pair<Bytes, Bytes>> splitPair(const Bytes& input);
// The bytes as text.
std::string textOf(const Bytes& bytes);
Bytes bytesOf(const std::string& text);

}  // namespace fuzzing
