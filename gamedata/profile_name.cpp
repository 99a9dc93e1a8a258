#include "gamedata/profile_name.h"

#include "core/byte_writer.h"
#include "core/text.h"
#include "gamedata/lap_records.h"

#include <array>
#include <string_view>

namespace assets {

namespace {

// The float 1.38 the game writes before the name; never checked on reading.
constexpr std::array<unsigned char, 4> kTag{0xD7, 0xA3, 0xB0, 0x3F};

// Windows refuses these as a file's name before its first dot, in any case; a name of a
// profile must not land on one.
bool isDeviceName(std::string stem) {
    stem = core::toUpper(stem);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$")
        return true;
    if (stem.rfind("COM", 0) != 0 && stem.rfind("LPT", 0) != 0)
        return false;
    const std::string_view number = std::string_view(stem).substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

std::string parseProfileName(const std::vector<unsigned char>& bytes) {
    std::string name;
    for (std::size_t at = kTag.size(); at + 2 <= bytes.size(); at += 2) {
        const unsigned unit = unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8;
        if (unit == 0)
            break;
        // Each unit on its own: the game's names never pair surrogates.
        core::appendUtf8(name, unit);
    }
    return name;
}

std::vector<unsigned char> writeProfileName(const std::string& name) {
    core::ByteWriter out;
    out.bytes(kTag.data(), kTag.size());
    for (const char16_t unit : nameUnits(name, std::u16string::npos))
        out.u16(unit);
    out.u16(0);
    return out.take();
}

std::string profileFolderName(const std::string& name) {
    // Profile folders are deleted recursively, so the folder must lie directly inside the
    // profiles folder whatever the player typed or a file held: separators, characters Windows
    // refuses, control characters and a trailing dot all become "_". The leading "P" keeps the
    // name from being empty, "." or "..", or starting with a dot or space.
    std::string folder = "P";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool refused = byte < 0x20 || byte == 0x7F || c == ' ' ||
                             std::string_view("/\\:*?\"'<>|").find(c) != std::string_view::npos;
        folder += refused ? '_' : c;
    }
    for (auto at = folder.size(); at > 0 && folder[at - 1] == '.'; --at)
        folder[at - 1] = '_';
    const std::string stem = folder.substr(0, folder.find('.'));
    if (isDeviceName(stem))
        return stem + "_" + folder.substr(stem.size());
    return folder;
}

}  // namespace assets
