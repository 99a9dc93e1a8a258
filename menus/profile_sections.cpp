// The sections of a profile's save container and the values kept beside it: the crew's name
// and logo and the crew car scheme (from the game's "settings.dat" when a profile has one, else
// from "profile.toml").
#include "menus/profile_store.h"

#include "menus/profile_files.h"

#include "core/byte_reader.h"
#include "core/config.h"
#include "core/log.h"
#include "core/text.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string_view>

namespace tarnvale {

namespace {

namespace fs = std::filesystem;


// "settings.dat": the crew's logo and name, and the crew car scheme.
constexpr std::size_t kCrewLogoAt = 32;
constexpr std::size_t kCrewNameAt = 96;
constexpr std::size_t kCrewNameSize = 15;
constexpr std::size_t kCrewMinimum = kCrewNameAt + kCrewNameSize;  // 111
constexpr std::size_t kSchemeAt = 0x245;
constexpr std::size_t kSchemeSize = 0x44;
constexpr std::size_t kSchemeWords = kSchemeSize / 4;
constexpr std::size_t kSchemeMinimum = kSchemeAt + kSchemeSize;  // 649
const char* const kSchemeKey = "crew-scheme";
// The program's own flag that the open career's phone has told of the right to host races:
// the game's career section has no word of its own for it.
const char* const kHostRightsKey = "career-host-rights-told";

const std::vector<unsigned char>* sectionOf(const assets::SaveSet& sections, const char* name, std::size_t minimum) {
    const auto found = sections.find(name);
    return found != sections.end() && found->second.size() >= minimum ? &found->second : nullptr;
}

using KeepDamaged = std::function<void(const std::vector<unsigned char>&)>;

// The profile's "profile.toml"; a hand-edited file that does not parse gives nothing, and its
// bytes go to `keep`, so that the values it held are not lost with a later write.
std::optional<toml::table> profileToml(const fs::path& folder, bool own, const KeepDamaged& keep) {
    const auto bytes = own ? readSavedFile(folder / kProfileFile) : core::readFile(folder / kProfileFile);
    if (!bytes)
        return std::nullopt;
    const std::string text(bytes->begin(), bytes->end());
    try {
        return core::parseConfig(text, kProfileFile);
    } catch (const std::exception&) {
        keep(*bytes);
        return std::nullopt;
    }
}

// A whole number of a "profile.toml" value: an integer, a float that is a whole number, or a
// boolean as 1 or 0.
std::optional<std::int64_t> wholeNumber(const toml::node& node) {
    if (const auto* integer = node.as_integer())
        return integer->get();
    if (const auto* flag = node.as_boolean())
        return flag->get() ? 1 : 0;
    if (const auto* number = node.as_floating_point()) {
        const double value = number->get();
        // The range is tested first: a value outside it (or not a number) has no integer to
        // convert to.
        if (value > -9.2e18 && value < 9.2e18 && value == std::trunc(value))
            return static_cast<std::int64_t>(value);
    }
    return std::nullopt;
}

// The crew car scheme of a "profile.toml": its key must hold an array of exactly 17 elements,
// each read as a whole number whose low 32 bits are kept.
std::optional<std::vector<unsigned char>> schemeOf(const toml::table& table) {
    const toml::node* node = table.get(kSchemeKey);
    const toml::array* words = node ? node->as_array() : nullptr;
    if (!words || words->size() != kSchemeWords)
        return std::nullopt;
    std::vector<unsigned char> out;
    for (const toml::node& element : *words) {
        const auto word = static_cast<std::uint32_t>(wholeNumber(element).value_or(0));
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<unsigned char>(word >> shift));
    }
    return out;
}

std::uint32_t wordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | bytes[at + static_cast<std::size_t>(i)];
    return word;
}

// The crew's name and logo a "profile.toml" gives: no name and logo -1 where it has none.
ProfileStore::Crew crewOf(const toml::table& table) {
    ProfileStore::Crew crew;
    if (const toml::node* node = table.get("crew"); node && node->as_string())
        crew.name = node->as_string()->get();
    if (const toml::node* node = table.get("logo"))
        if (const auto value = wholeNumber(*node); value && *value >= INT32_MIN && *value <= INT32_MAX)
            crew.logo = static_cast<std::int32_t>(*value);
    return crew;
}

bool hostRightsOf(const toml::table& table) {
    const toml::node* node = table.get(kHostRightsKey);
    return node && wholeNumber(*node).value_or(0) != 0;
}

// What the store reads of a "profile.toml": the crew's name, the logo, the crew scheme and the
// hosting-rights flag.
bool sameReading(const toml::table& a, const toml::table& b) {
    const ProfileStore::Crew crewA = crewOf(a);
    const ProfileStore::Crew crewB = crewOf(b);
    return crewA.name == crewB.name && crewA.logo == crewB.logo && schemeOf(a) == schemeOf(b) &&
           hostRightsOf(a) == hostRightsOf(b);
}

// True when the text parses and the store reads from it what it reads from `values`.
bool readsAs(const std::string& text, const toml::table& values) {
    try {
        return sameReading(core::parseConfig(text, kProfileFile), values);
    } catch (const std::exception&) {
        return false;
    }
}

using FileWrite = std::function<bool(const fs::path&, const std::vector<unsigned char>&)>;

// Sets one key of the "profile.toml" in a profile's own folder, written through `write`; what
// is saved is named in the log lines of a failure.
bool writeProfileValue(const FileWrite& write, const std::string& name, const fs::path& folder, const char* key,
                       const std::function<void(toml::table&)>& set, const std::string& line, const std::string& what) {
    // A file that is not TOML at all is left as it is. A replacement cut off between its
    // renames is put back first, or its crew, logo and phone lines would be written over.
    const std::vector<unsigned char> formerBytes =
        readSavedFile(folder / kProfileFile).value_or(std::vector<unsigned char>{});
    const std::string former(formerBytes.begin(), formerBytes.end());
    toml::table values;
    try {
        values = core::parseConfig(former, kProfileFile);
    } catch (const std::exception& error) {
        core::log(3, "profile " + name + ": " + what + " not saved: " + error.what());
        return false;
    }
    // Every line but the key's old one stays, in order; the key's line goes at the end.
    const std::size_t keyLength = std::strlen(key);
    std::string kept;
    for (std::size_t at = 0; at < former.size();) {
        std::size_t end = former.find('\n', at);
        end = end == std::string::npos ? former.size() : end + 1;
        const std::string_view text(former.data() + at, end - at);
        if (text.substr(0, keyLength) != key)
            kept.append(text);
        at = end;
    }
    if (!kept.empty() && kept.back() != '\n')
        kept += '\n';
    std::string text = kept + line;
    // The file must read afterwards as before, with the new value. A hand-edited one may not
    // by these lines alone: a table opened before the appended line takes the key, a value
    // spread over several lines leaves its rest behind, a multi-line text loses a line. Such a
    // file is written anew from its values with the key set (its comments are lost, its values
    // kept).
    set(values);
    if (!readsAs(text, values)) {
        std::ostringstream out;
        out << values << '\n';
        text = out.str();
        if (!readsAs(text, values)) {
            core::log(3, "profile " + name + ": " + what + " not saved: " + (folder / kProfileFile).string());
            return false;
        }
    }
    if (!write(folder / kProfileFile, std::vector<unsigned char>(text.begin(), text.end()))) {
        core::log(3, "profile " + name + ": " + what + " not saved: cannot write " + (folder / kProfileFile).string());
        return false;
    }
    return true;
}

}  // namespace

std::function<bool(const fs::path&, const std::vector<unsigned char>&)> ProfileStore::fileWrite() const {
    return [this](const fs::path& path, const std::vector<unsigned char>& bytes) { return writeFile(path, bytes); };
}

std::optional<assets::SaveSet> ProfileStore::read(const std::string& name) const {
    const std::optional<Profile> profile = find(name);
    if (!profile)
        return std::nullopt;
    const fs::path container = profile->folder / kContainerFile;
    const auto bytes = profile->own ? readSavedFile(container) : core::readFile(container);
    if (!bytes) {
        std::error_code error;
        if (fs::exists(container, error))
            core::log(3, "profile " + profile->folder.filename().string() + ": cannot read " + container.string());
        return std::nullopt;
    }
    try {
        return assets::parseSaveSet(*bytes);
    } catch (const std::exception& error) {
        const std::string folder = profile->folder.filename().string();
        core::log(3, "profile " + folder + ": " + error.what() + " (" + container.string() + ")");
        // The container stays as it is and takes no writes; the copy is the player's should
        // the profile's folder be cleared.
        keepDamaged(*profile, kContainerFile, *bytes, "container");
        return std::nullopt;
    }
}

std::optional<fs::path> ProfileStore::copyFolder(const Profile& profile) const {
    if (profile.own)
        return profile.folder;
    const fs::path copy = ownFolder() / profile.folder.filename();
    // The copy takes the game's folder name; a folder of that name holding another profile (a
    // name differing only in spaces and underscores, or one the listing cuts off) is never
    // written into.
    std::error_code error;
    if (fs::exists(copy / kNameFile, error))
        return std::nullopt;
    return copy;
}

std::optional<fs::path> ProfileStore::target(const Profile& profile, bool& made) const {
    made = false;
    if (profile.own)
        return profile.folder;
    const fs::path copy = ownFolder() / profile.folder.filename();
    if (copyFolder(profile)) {
        std::error_code error;
        const auto nameBytes = core::readFile(profile.folder / kNameFile);
        const bool existed = fs::exists(copy, error);
        fs::create_directories(copy, error);
        if (!error && fs::is_directory(copy, error) && nameBytes && writeFile(copy / kNameFile, *nameBytes)) {
            core::log(1, "profile " + profile.name + ": Tarnvale's copy made in " + copy.string());
            made = true;
            return copy;
        }
        if (!existed)
            core::removeFolder(copy);
    }
    core::log(3, "profile " + profile.name + ": cannot make Tarnvale's copy in " + copy.string());
    return std::nullopt;
}

void ProfileStore::undoCopy(const fs::path& folder) const {
    std::error_code error;
    fs::remove(folder / kNameFile, error);
    fs::remove(folder / kContainerFile, error);
    fs::remove(folder, error);  // only when empty
    if (fs::exists(folder / kNameFile, error))
        core::log(3, "profiles: cannot delete " + (folder / kNameFile).string());
}

std::optional<fs::path> ProfileStore::keepDamaged(const Profile& profile, const std::string& file,
                                                  const std::vector<unsigned char>& bytes,
                                                  const std::string& what) const {
    const std::optional<fs::path> folder = copyFolder(profile);
    if (!folder) {
        core::log(3, "profile " + profile.name + ": cannot keep the " + file + " that cannot be read: " +
                         (ownFolder() / profile.folder.filename()).string() + " holds another profile");
        return std::nullopt;
    }
    fs::path path = *folder / file;
    path += kKeptEnding;
    return keepAside(path, bytes, what);
}

std::optional<fs::path> ProfileStore::keepAside(const fs::path& path, const std::vector<unsigned char>& bytes,
                                                const std::string& what) const {
    const std::optional<core::KeptCopy> kept = core::keepCopy(path, bytes, *steps_);
    if (!kept) {
        core::log(3, "profiles: cannot keep a file that cannot be read as " + path.string());
        return std::nullopt;
    }
    if (kept->made) {
        core::log(3, "profiles: a file that cannot be read is kept as " + kept->path.string());
        if (!what.empty() && keptAside_)
            keptAside_(what, kept->path);
    }
    return kept->path;
}

bool ProfileStore::writeContainer(const Profile& profile, const assets::SaveSet& sections) const {
    bool made = false;
    const std::optional<fs::path> folder = target(profile, made);
    if (!folder)
        return false;
    const fs::path path = *folder / kContainerFile;
    if (writeFile(path, assets::writeSaveSet(sections)))
        return true;
    core::log(3, "profile " + profile.name + ": cannot write " + path.string());
    // A copy without its container would shadow the game's profile and hide its save.
    if (made)
        undoCopy(*folder);
    return false;
}

bool ProfileStore::writeSection(const std::string& name, const std::string& section,
                                const std::vector<unsigned char>& bytes) const {
    const std::optional<Profile> profile = find(name);
    if (!profile)
        return false;
    std::optional<assets::SaveSet> sections = read(name);
    if (!sections)
        return false;
    (*sections)[section] = bytes;
    return writeContainer(*profile, *sections);
}

std::optional<assets::ArcadeSave> ProfileStore::readArcade(const std::string& name) const {
    const std::optional<assets::SaveSet> sections = read(name);
    if (!sections)
        return std::nullopt;
    const auto found = sections->find(kArcadeSection);
    if (found == sections->end())
        return std::nullopt;
    try {
        return assets::parseArcadeSave(found->second);
    } catch (const std::exception& error) {
        core::log(3, std::string("profile: ") + error.what() + " (the arcade progress of " + name + ")");
        return std::nullopt;
    }
}

bool ProfileStore::writeArcade(const std::string& name, const assets::ArcadeSave& arcadeSave) const {
    const bool written = writeSection(name, kArcadeSection, assets::writeArcadeSave(arcadeSave));
    if (written)
        core::log(1, "profile " + name + ": arcade progress saved");
    return written;
}

std::optional<std::vector<unsigned char>> ProfileStore::readCareer(const std::string& name) const {
    const std::optional<assets::SaveSet> sections = read(name);
    if (!sections)
        return std::nullopt;
    const auto found = sections->find(kCareerSection);
    if (found == sections->end())
        return std::nullopt;
    return found->second;
}

bool ProfileStore::writeCareer(const std::string& name, const std::vector<unsigned char>& bytes) const {
    const bool written = writeSection(name, kCareerSection, bytes);
    if (written)
        core::log(1, "profile " + name + ": career saved");
    return written;
}

std::optional<fs::path> ProfileStore::keepDamagedCareer(const std::string& name,
                                                       const std::vector<unsigned char>& bytes) const {
    const std::optional<Profile> profile = find(name);
    if (!profile)
        return std::nullopt;
    return keepDamaged(*profile, kCareerSection, bytes, {});
}

std::function<void(const std::vector<unsigned char>&)> ProfileStore::keepProfileFile(const Profile& profile) const {
    return [this, profile](const std::vector<unsigned char>& bytes) { keepDamaged(profile, kProfileFile, bytes, "profile"); };
}

bool ProfileStore::keepSection(const std::string& name, const std::string& section) const {
    const std::optional<Profile> profile = find(name);
    const std::optional<assets::SaveSet> sections = read(name);
    if (!profile || !sections)
        return false;
    const auto found = sections->find(section);
    if (found == sections->end())
        return true;
    return keepDamaged(*profile, section, found->second, section == kArcadeSection ? "arcade" : "").has_value();
}

ProfileStore::Crew ProfileStore::crew(const std::string& name) const {
    Crew crew;
    if (const std::optional<assets::SaveSet> sections = read(name))
        if (const auto* settings = sectionOf(*sections, kSettingsSection, kCrewMinimum)) {
            crew.name = core::latin1ToUtf8(
                core::fixedText(reinterpret_cast<const char*>(settings->data() + kCrewNameAt), kCrewNameSize), false);
            crew.logo = static_cast<std::int32_t>(wordAt(*settings, kCrewLogoAt));
            if (!crew.name.empty())
                return crew;
        }
    const std::optional<Profile> profile = find(name);
    if (!profile)
        return crew;
    const std::optional<toml::table> table = profileToml(profile->folder, profile->own, keepProfileFile(*profile));
    if (!table)
        return crew;
    return crewOf(*table);
}

std::optional<std::vector<unsigned char>> ProfileStore::crewScheme(const std::string& name) const {
    const std::optional<assets::SaveSet> sections = read(name);
    if (!sections)
        return std::nullopt;
    if (const auto* settings = sectionOf(*sections, kSettingsSection, kSchemeMinimum))
        return std::vector<unsigned char>(settings->begin() + kSchemeAt, settings->begin() + kSchemeAt + kSchemeSize);
    const std::optional<Profile> profile = find(name);
    if (!profile)
        return std::nullopt;
    const std::optional<toml::table> table = profileToml(profile->folder, profile->own, keepProfileFile(*profile));
    if (!table)
        return std::nullopt;
    return schemeOf(*table);
}

bool ProfileStore::writeCrewScheme(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::optional<assets::SaveSet> sections = read(name);
    if (!sections || bytes.size() != kSchemeSize)
        return false;
    if (const auto* settings = sectionOf(*sections, kSettingsSection, kSchemeMinimum)) {
        std::vector<unsigned char> changed = *settings;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + kSchemeAt);
        const bool written = writeSection(name, kSettingsSection, changed);
        if (written)
            core::log(1, "profile " + name + ": crew scheme saved");
        return written;
    }
    const std::optional<Profile> profile = find(name);
    if (!profile)
        return false;
    // A game profile's scheme goes to its own copy, made with the game's container, never into
    // the game's folder.
    fs::path folder = profile->folder;
    Profile destination = *profile;
    bool made = false;
    if (!profile->own) {
        const std::optional<fs::path> copy = target(*profile, made);
        if (!copy)
            return false;
        folder = *copy;
        // The copy is the profile written from here on: a file its folder held before the copy
        // was made is kept aside there, as in any own profile's folder.
        destination = {profile->name, folder, true};
        if (!writeFile(folder / kContainerFile, assets::writeSaveSet(*sections))) {
            core::log(3, "profile " + name + ": cannot write " + (folder / kContainerFile).string());
            undoCopy(folder);
            return false;
        }
    }
    // A scheme the file holds but that does not read (hand-edited, or written by another
    // version) is replaced by this write: the file is kept aside first. A file that is not TOML
    // is kept aside by the read, and is not written over below.
    const std::optional<toml::table> former = profileToml(folder, true, keepProfileFile(destination));
    if (former && former->get(kSchemeKey) && !schemeOf(*former)) {
        const auto formerBytes = readSavedFile(folder / kProfileFile);
        if (!formerBytes || !keepDamaged(destination, kProfileFile, *formerBytes, "profile")) {
            if (made)
                undoCopy(folder);
            return false;
        }
    }
    toml::array words;
    for (std::size_t i = 0; i < kSchemeWords; ++i)
        words.push_back(static_cast<std::int64_t>(wordAt(bytes, i * 4)));
    std::string line = "crew-scheme = [";
    for (std::size_t i = 0; i < kSchemeWords; ++i)
        line += (i ? ", " : "") + std::to_string(wordAt(bytes, i * 4));
    line += "]  # the crew car scheme (settings.dat's 0x44 bytes at 0x245)\n";
    const auto setScheme = [&](toml::table& values) { values.insert_or_assign(kSchemeKey, std::move(words)); };
    if (!writeProfileValue(fileWrite(), name, folder, kSchemeKey, setScheme, line, "crew scheme")) {
        // A copy made for this write goes again when the write fails.
        if (made)
            undoCopy(folder);
        return false;
    }
    core::log(1, "profile " + name + ": crew scheme saved");
    return true;
}

bool ProfileStore::hostRightsTold(const std::string& name) const {
    const std::optional<Profile> profile = find(name);
    if (!profile)
        return false;
    const std::optional<toml::table> table = profileToml(profile->folder, profile->own, keepProfileFile(*profile));
    return table && hostRightsOf(*table);
}

bool ProfileStore::writeHostRightsTold(const std::string& name, bool told) const {
    const std::optional<Profile> profile = find(name);
    // Only an own profile has a "profile.toml"; a game profile becomes one with its first
    // career save, which comes first.
    if (!profile || !profile->own)
        return false;
    const std::optional<toml::table> table = profileToml(profile->folder, true, keepProfileFile(*profile));
    if (table && hostRightsOf(*table) == told)
        return true;
    const std::string line = std::string(kHostRightsKey) + " = " + (told ? "true" : "false") +
                             "  # the career's phone has told of the right to host races\n";
    const auto setFlag = [told](toml::table& values) { values.insert_or_assign(kHostRightsKey, told); };
    return writeProfileValue(fileWrite(), name, profile->folder, kHostRightsKey, setFlag, line,
                             "the hosting-rights flag");
}

}  // namespace tarnvale
