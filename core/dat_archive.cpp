/*
 * Finds entries of a .dat archive by the hash of their name and returns their bytes, inflated
 * where they are stored compressed. The constructor loads the directory into a map; read and
 * readAll pass its entries to readEntry, which opens a stream of its own for each. Offsets and
 * lengths taken from the file are checked against the size measured at construction before they
 * are read from. Bad data throws ParseError, and a file that will not open a plain
 * std::runtime_error.
 */
#include "core/dat_archive.h"

#include "core/byte_reader.h"
#include "core/png.h"
#include "core/text.h"
#include "core/timing.h"

#include <stdexcept>

namespace core {

namespace {

// A compressed entry inflates to at most this many bytes per chunk.
constexpr std::uint64_t kChunkSize = 32768;
// A signed record count, then the directory's offset, four bytes each.
constexpr std::uint64_t kHeaderSize = 8;
// Five 4-byte fields: hash, offset, chunks, compressed, size.
constexpr std::uint64_t kRecordSize = 20;
// A chunk's offset and its packed length, four bytes each.
constexpr std::uint64_t kChunkRecordSize = 8;
// Names hash below this; a larger sum wraps down once.
constexpr std::uint32_t kHashLimit = 4000000000u;

// Exactly `count` bytes at `offset` into `out`, or the "cannot read" error.
void readInto(std::ifstream& in, std::uint64_t offset, std::uint64_t count, const std::string& path,
              unsigned char* out) {
    // A stream left failed by an earlier read would refuse the seek.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (count > 0)
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    // A count of zero does no read, so gcount would still hold an earlier read's figure and is not
    // compared.
    if (!in || (count > 0 && static_cast<std::uint64_t>(in.gcount()) != count))
        throw ParseError(path + ": cannot read " + std::to_string(count) + " bytes at offset " +
                         std::to_string(offset));
}

std::vector<unsigned char> readAt(std::ifstream& in, std::uint64_t offset, std::uint64_t count,
                                  const std::string& path) {
    // The memory is taken before the read, so callers first check a count that comes from the file
    // against the file's size.
    std::vector<unsigned char> bytes(count, 0);
    readInto(in, offset, count, path, bytes.data());
    return bytes;
}

[[noreturn]] void corrupt(const std::string& path, const DatArchive::Entry& entry, const std::string& fault) {
    throw ParseError(path + ": corrupt entry at offset " + std::to_string(entry.offset) + " (size " +
                     std::to_string(entry.size) + ", " + std::to_string(entry.chunks) + " chunks): " + fault);
}

}  // namespace

std::uint32_t datNameHash(const std::string& name) {
    const std::string key = [&] {
        std::string lowered = toLower(name);
        for (char& c : lowered)
            if (c == '/')
                c = '\\';
        return lowered;
    }();
    const std::size_t n = key.size();
    // Names of fewer than two characters have no pair to sum, so they all share the key 0. The
    // test also keeps n - 1 below from wrapping on an empty name.
    if (n < 2)
        return 0;
    // The game's hash sums (c(i)+i)(c(i)+7)(c(j)+j)(c(j)+19) over every pair i <= j with
    // i < n-1. Multiplication distributes over the wrapping sum, so each outer factor is
    // multiplied once by the running sum of the inner factors from its own position on.
    auto c = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(key[k])); };
    std::uint32_t suffix = (c(n - 1) + std::uint32_t(n - 1)) * (c(n - 1) + 19u);
    std::uint32_t sum = 0;
    // Runs from n-2 down to 0. The suffix grows before it is used because the pair i = j counts
    // too. For "ab" it starts as 99 * 117 = 11583 and grows by 97 * 116 to 22835; the sum is then
    // 97 * 104 * 22835 = 230359480.
    for (std::size_t i = n - 1; i-- > 0;) {
        suffix += (c(i) + std::uint32_t(i)) * (c(i) + 19u);
        sum += (c(i) + std::uint32_t(i)) * (c(i) + 7u) * suffix;
    }
    // A 32-bit sum is less than twice the limit, so one subtraction is enough: 4000000005 becomes
    // 5.
    if (sum >= kHashLimit)
        sum -= kHashLimit;
    return sum;
}

DatArchive::DatArchive(const std::string& path) : path_(path) {
    [[maybe_unused]] static Section& opened = section("files: archives opened");
    std::ifstream in = open();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // tellg gives -1 on failure; cast to unsigned, that would be a huge size that lets every later
    // bounds check pass.
    fileSize_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;

    const std::vector<unsigned char> header = readAt(in, 0, kHeaderSize, path_);
    ByteReader reader(header, path_);
    const std::int32_t count = reader.i32();
    const std::uint32_t directory = reader.u32();
    // The sign is tested before the count is widened to unsigned. In 64 bits the sum cannot wrap:
    // 3 records at offset 100 need a file of at least 160 bytes.
    if (count < 0 || std::uint64_t(directory) + kRecordSize * std::uint64_t(count) > fileSize_)
        throw ParseError(path_ + ": not a Drovik .dat archive");

    const std::vector<unsigned char> records = readAt(in, directory, kRecordSize * std::uint64_t(count), path_);
    ByteReader walk(records, path_);
    entries_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t hash = walk.u32();
        Entry entry;
        entry.offset = walk.u32();
        entry.chunks = walk.i32();
        entry.compressed = walk.i32();
        entry.size = walk.i32();
        // The game reads the first record of a hash; later duplicates are dead.
        entries_.emplace(hash, entry);
    }
}

// Each read opens the path again but relies on the directory and size from construction, so the
// file must not change while the object is in use.
std::ifstream DatArchive::open() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        throw std::runtime_error(path_ + ": cannot open");
    return in;
}

// Only hashes are compared, so a different name with the same hash also counts as present.
bool DatArchive::contains(const std::string& name) const {
    return entries_.count(datNameHash(name)) != 0;
}

std::optional<std::vector<unsigned char>> DatArchive::read(const std::string& name) const {
    [[maybe_unused]] static Section& reads = section("files: archive reads");
    const auto it = entries_.find(datNameHash(name));
    if (it == entries_.end())
        return std::nullopt;
    return readEntry(it->second);
}

std::unordered_map<std::uint32_t, std::vector<unsigned char>> DatArchive::readAll() const {
    [[maybe_unused]] static Section& reads = section("files: archive reads");
    std::unordered_map<std::uint32_t, std::vector<unsigned char>> all;
    all.reserve(entries_.size());
    // The map has no fixed order, so with several damaged entries it is not settled which one's
    // exception comes out.
    for (const auto& [hash, entry] : entries_)
        all.emplace(hash, readEntry(entry));
    return all;
}

std::vector<unsigned char> DatArchive::readEntry(const Entry& entry) const {
    // Both are cast to unsigned below, where a negative value would turn into a huge one.
    if (entry.size < 0 || entry.chunks < 0)
        corrupt(path_, entry, "negative");
    std::ifstream in = open();
    const std::uint64_t size = static_cast<std::uint64_t>(entry.size);

    // For a stored entry the offset leads straight to the data, and the chunk count plays no part.
    if (entry.compressed == 0) {
        if (std::uint64_t(entry.offset) + size > fileSize_)
            corrupt(path_, entry, "past the file's end");
        return readAt(in, entry.offset, size, path_);
    }

    const std::uint64_t chunks = static_cast<std::uint64_t>(entry.chunks);
    // For a compressed entry the offset leads to its table of chunk records instead.
    if (std::uint64_t(entry.offset) + kChunkRecordSize * chunks > fileSize_)
        corrupt(path_, entry, "chunk table past the file's end");
    // Checked before the result is allocated, so a damaged size cannot ask for more than the
    // chunks could fill: 3 chunks give at most 98304 bytes, and a size of 100000 fails.
    if (chunks * kChunkSize < size)
        corrupt(path_, entry, "larger than its chunks inflate to");

    const std::vector<unsigned char> table = readAt(in, entry.offset, kChunkRecordSize * chunks, path_);
    ByteReader reader(table, path_);
    // One allocation of the final size; each chunk inflates straight into its place, and only
    // the compressed bytes pass through the one reused buffer.
    std::vector<unsigned char> result(size, 0);
    std::vector<unsigned char> packed;
    std::uint64_t written = 0;
    for (std::int32_t i = 0; i < entry.chunks; ++i) {
        const std::uint32_t offset = reader.u32();
        const std::int32_t length = reader.i32();
        // Chunk offsets count from the start of the file, not from the entry.
        if (length <= 0 || std::uint64_t(offset) + std::uint64_t(length) > fileSize_)
            corrupt(path_, entry, "chunk " + std::to_string(i) + " at " + std::to_string(offset) + ", " +
                                      std::to_string(length) + " bytes");
        packed.resize(static_cast<std::size_t>(length));
        readInto(in, offset, static_cast<std::uint64_t>(length), path_, packed.data());
        // Each chunk is offered only the room still left. With a size of 40000 and a full first
        // chunk, the second gets 7232 bytes at position 32768.
        const auto produced = inflateInto(packed.data(), packed.size(), result.data() + written,
                                          static_cast<std::size_t>(size - written));
        if (!produced)
            throw ParseError(path_ + ": cannot inflate chunk at offset " + std::to_string(offset));
        written += *produced;
    }
    // Chunks that inflate to too little would otherwise leave the zero-filled tail to pass as
    // data.
    if (written != size)
        throw ParseError(path_ + ": entry inflated to " + std::to_string(written) + " bytes, expected " +
                         std::to_string(size));
    return result;
}

}  // namespace core
