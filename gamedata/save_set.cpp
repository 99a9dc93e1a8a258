/*
 * Packs named sections into one block of bytes and unpacks them again. The layout is an 8-byte
 * header with the section count and the directory's offset, the section bytes, one directory
 * record per section, and an 8-byte checksum, with all numbers stored low byte first. Records hold
 * no offsets, so writer and reader both depend on the sections lying in directory order without
 * gaps. The checksum covers the section bytes only, not the header or the directory.
 */
#include "gamedata/save_set.h"

#include "core/byte_reader.h"

#include <stdexcept>

namespace assets {

namespace {

constexpr std::size_t kSetHeaderSize = 8;
constexpr std::size_t kNameField = 128;
// A record is the name field followed by the section's 32-bit size, 132 bytes in all.
constexpr std::size_t kRecordSize = kNameField + 4;
constexpr std::size_t kChecksumSize = 8;
constexpr std::uint64_t kChecksumSeed = 0x5A5A5A5A5A5A5A5AULL;

void appendU32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Overwrites four bytes that must already exist, unlike appendU32, which grows the vector.
void putU32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t u32At(const std::vector<unsigned char>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or more
    // shifted by 24 would not fit.
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

[[noreturn]] void refuse(const std::string& fault) { throw core::ParseError("save: " + fault); }

}  // namespace

std::uint64_t saveChecksum(const unsigned char* bytes, std::size_t count) {
    std::uint64_t sum = kChecksumSeed;
    // The top bit comes back in at the bottom, so the order of the bytes matters. One byte 0x01
    // turns the seed into 0xB4B4B4B4B4B4B4B5; no bytes at all leave the seed.
    for (std::size_t i = 0; i < count; ++i)
        sum = ((sum << 1) | (sum >> 63)) ^ bytes[i];
    return sum;
}

SaveSet parseSaveSet(const std::vector<unsigned char>& bytes) {
    // An empty set takes exactly these 16 bytes. The test also makes sure that both header fields
    // can be read.
    if (bytes.size() < kSetHeaderSize + kChecksumSize)
        refuse("too short");
    const std::uint64_t count = u32At(bytes, 0);
    const std::uint64_t directory = u32At(bytes, 4);
    // Both fields are 32-bit, so the sum cannot overflow 64 bits.
    if (directory < kSetHeaderSize || count * kRecordSize + directory + kChecksumSize != bytes.size())
        refuse("the directory does not end the file");

    // The directory's records are in the order of the sections, which lie back to back from
    // offset 8; each section's place follows from the sizes before it.
    SaveSet sections;
    std::uint64_t position = kSetHeaderSize;
    const char* record = reinterpret_cast<const char*>(bytes.data() + directory);
    // The size test above has shown that count records and the checksum fit behind the directory's
    // offset. One section of 10 bytes, for example, puts the directory at 18 and makes the file 18
    // + 132 + 8 = 158 bytes.
    for (std::uint64_t i = 0; i < count; ++i, record += kRecordSize) {
        std::string name = core::fixedText(record, kNameField);
        const std::uint64_t size = u32At(bytes, directory + i * kRecordSize + kNameField);
        if (position + size > directory)
            refuse("section " + name + " runs past the directory");
        sections[std::move(name)].assign(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(position + size));
        position += size;
    }
    // Together with the test inside the loop, this makes the recorded sizes add up to exactly the
    // section area.
    if (position != directory)
        refuse("the sections do not fill the space before the directory");

    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
        stored |= std::uint64_t(bytes[directory + count * kRecordSize + i]) << (8 * i);
    if (saveChecksum(bytes.data() + kSetHeaderSize, directory - kSetHeaderSize) != stored)
        refuse("wrong checksum");
    return sections;
}

std::vector<unsigned char> writeSaveSet(const SaveSet& saveSet) {
    // The header is reserved as zeros and filled in once the directory's offset is known.
    std::vector<unsigned char> out(kSetHeaderSize, 0);
    for (const auto& [name, section] : saveSet) {
        // The header and directory hold 32-bit sizes; a larger set cannot be stored.
        if (section.size() > 0xFFFFFFFFu - out.size())
            throw std::length_error("save: the sections are too large for a save container");
        // The test above keeps the output within 32 bits after every insert, so the next
        // subtraction cannot wrap and the casts below lose nothing.
        out.insert(out.end(), section.begin(), section.end());
    }
    const std::size_t directory = out.size();
    putU32(out, 0, static_cast<std::uint32_t>(saveSet.size()));
    putU32(out, 4, static_cast<std::uint32_t>(directory));

    // Walking the same map again gives the records in the order in which the sections were
    // written.
    for (const auto& [name, section] : saveSet) {
        // At most 127 bytes of the name, so the field always holds its ending zero.
        const std::size_t at = out.size();
        // The new bytes are zeros, which end and pad the name. The resize may move the buffer, so
        // the pointer for the copy is taken after it.
        out.resize(at + kNameField, 0);
        name.copy(reinterpret_cast<char*>(out.data() + at), kNameField - 1);
        appendU32(out, static_cast<std::uint32_t>(section.size()));
    }

    const std::uint64_t sum = saveChecksum(out.data() + kSetHeaderSize, directory - kSetHeaderSize);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(sum >> (8 * i)));
    return out;
}

}  // namespace assets
