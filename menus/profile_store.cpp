#include "menus/profile_store.h"

#include "menus/profile_files.h"

#include "core/config.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/profile_name.h"
#include "platform/game_registry.h"

#include <algorithm>
#include <string_view>

namespace tarnvale {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHelpSize = 52;
// The list shows at most eleven profiles; a twelfth and later are invisible to the store.
constexpr std::size_t kMostProfiles = 11;

std::vector<unsigned char> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// The profiles of one folder: sub-folders named "P..." or "p..." holding a readable "USERDATA",
// in path order, as (name, folder).
// Own folders are the program's: a name file cut off by a save is put back; the game's are
// only ever read.
std::vector<std::pair<std::string, fs::path>> scan(const fs::path& folder, bool own) {
    std::vector<std::pair<std::string, fs::path>> found;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return found;
    std::vector<fs::path> kept;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string leaf = it->path().filename().string();
        if (!leaf.empty() && (leaf[0] == 'P' || leaf[0] == 'p') && it->is_directory(typeError))
            kept.push_back(it->path());
    }
    std::sort(kept.begin(), kept.end());
    for (const fs::path& path : kept)
        if (const auto bytes = own ? readSavedFile(path / kNameFile) : core::readFile(path / kNameFile))
            found.emplace_back(assets::parseProfileName(*bytes), path);
    return found;
}

bool sameName(const std::string& a, const std::string& b) {
    return core::toLower(a) == core::toLower(b);
}

bool holdsProfile(const fs::path& folder) {
    std::error_code error;
    return fs::exists(folder / kNameFile, error);
}

// The name of a copy the store kept of a file that could not be read: the file's name and
// ".damaged", or ".damaged-" and the number of a later copy of other bytes.
bool isKeptCopy(const std::string& leaf) {
    const std::string_view ending = kKeptEnding;
    const std::size_t at = leaf.rfind(ending);
    if (at == std::string::npos || at == 0)
        return false;
    const std::string_view rest = std::string_view(leaf).substr(at + ending.size());
    if (rest.empty())
        return true;
    return rest.size() > 1 && rest[0] == '-' &&
           std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A deleted profile's folder is first renamed to this and its own name, beside the profiles,
// and only then emptied: one rename takes the profile off the list whole (the listing takes
// only folders beginning with "P" or "p"), and a rename refused leaves every file of it.
constexpr std::string_view kDeletedPrefix = "deleted-";

// A free name beside the folder for its deletion, numbered after what earlier deletes left.
fs::path deletedPath(const fs::path& folder) {
    const std::string base = std::string(kDeletedPrefix) + folder.filename().string();
    fs::path path = folder.parent_path() / base;
    std::error_code error;
    for (int number = 2; number < 1000 && fs::symlink_status(path, error).type() != fs::file_type::not_found; ++number)
        path = folder.parent_path() / (base + "-" + std::to_string(number));
    return path;
}

// Deletes what earlier deletes left of their profiles' folders, a file that could not be
// removed then; nothing of a listed profile has that name.
void removeDeletedLeftovers(const fs::path& ownFolder) {
    std::vector<fs::path> leftovers;
    std::error_code error;
    for (fs::directory_iterator it(ownFolder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with(kDeletedPrefix))
            leftovers.push_back(it->path());
    for (const fs::path& path : leftovers)
        if (core::removeFolder(path))
            core::log(1, "profiles: " + path.string() + ", left by an earlier delete, is gone");
}

// The hidden list of a "hidden.toml"; throws when the text is not TOML or its key holds
// nothing that reads as a list.
std::vector<std::string> parseHidden(const std::vector<unsigned char>& bytes) {
    std::vector<std::string> names;
    const toml::table root = core::parseConfig(std::string(bytes.begin(), bytes.end()), kHiddenFile);
    if (const toml::node* node = root.get("hidden"))
        for (std::string& name : core::configList(*node))
            names.push_back(core::toLower(std::move(name)));
    return names;
}

}  // namespace

bool writeFileSafely(const fs::path& path, const std::vector<unsigned char>& bytes, core::FileSteps& steps) {
    try {
        core::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), steps);
        return true;
    } catch (const core::FileWriteError& error) {
        // The reason; the callers log what they were saving.
        core::log(3, error.what());
        return false;
    }
}

void restoreCutOff(const fs::path& path) {
    std::error_code error;
    fs::path old = path;
    old += ".old";
    if (!fs::exists(path, error) && fs::exists(old, error))
        fs::rename(old, path, error);  // when this fails there is nothing to read either way
}

std::optional<std::vector<unsigned char>> readSavedFile(const fs::path& path) {
    restoreCutOff(path);
    return core::readFile(path);
}

ProfileStore::ProfileStore(std::string userFolder, core::FileSteps& steps)
    : userFolder_(std::move(userFolder)), steps_(&steps) {}

fs::path ProfileStore::ownFolder() const {
    return fs::path(userFolder_) / "profiles";
}

fs::path ProfileStore::gameSaves() const {
    // The game's own per-user save folder; without one (no APPDATA and no Wine prefix), a
    // folder of the user folder where a player can copy the game's saves by hand.
    if (const std::string appData = play::appDataFolder(); !appData.empty())
        return fs::path(appData) / "Corlan" / "Drovik" / "SAVE";
    if (!userFolder_.empty())
        return fs::path(userFolder_) / "game-saves";
    return {};
}

bool ProfileStore::writeFile(const fs::path& path, const std::vector<unsigned char>& bytes) const {
    return writeFileSafely(path, bytes, *steps_);
}

std::vector<std::string> ProfileStore::hidden() const {
    const fs::path path = ownFolder() / kHiddenFile;
    const auto bytes = readSavedFile(path);
    if (!bytes)
        return {};
    try {
        return parseHidden(*bytes);
    } catch (const std::exception& error) {
        core::log(3, std::string("profiles: ") + error.what() + "; every game profile is listed");
        // Kept at once, so that the player hears why deleted profiles are listed again; the
        // next deletion writes the list anew.
        fs::path kept = path;
        kept += kKeptEnding;
        keepAside(kept, *bytes, "hidden");
        return {};
    }
}

std::vector<ProfileStore::Profile> ProfileStore::profiles() const {
    const std::vector<std::string> hiddenNames = hidden();
    std::vector<Profile> list;
    const auto listed = [&](const std::string& name) {
        return std::any_of(list.begin(), list.end(), [&](const Profile& p) { return sameName(p.name, name); });
    };
    for (auto& [name, folder] : scan(ownFolder(), true))
        if (!listed(name))
            list.push_back({name, folder, true});
    if (const fs::path game = gameSaves(); !game.empty())
        for (auto& [name, folder] : scan(game, false)) {
            const std::string lower = core::toLower(name);
            if (!listed(name) && std::find(hiddenNames.begin(), hiddenNames.end(), lower) == hiddenNames.end())
                list.push_back({name, folder, false});
        }
    // By folder name; own and game profiles mix. A stable sort keeps the own profile first
    // where an own and a game folder share a name.
    std::stable_sort(list.begin(), list.end(),
                     [](const Profile& a, const Profile& b) { return a.folder.filename() < b.folder.filename(); });
    if (list.size() > kMostProfiles)
        list.resize(kMostProfiles);
    return list;
}

std::vector<std::string> ProfileStore::names() const {
    std::vector<std::string> out;
    for (const Profile& profile : profiles())
        out.push_back(profile.name);
    return out;
}

bool ProfileStore::exists(const std::string& name) const {
    return !name.empty() && find(name).has_value();
}

std::optional<ProfileStore::Profile> ProfileStore::find(const std::string& name) const {
    const std::vector<Profile> list = profiles();
    if (name.empty()) {
        if (list.size() == 1)
            return list.front();
        if (list.size() > 1)
            core::log(1, "profiles: " + std::to_string(list.size()) + "; [game] profile names the one to read");
        return std::nullopt;
    }
    for (const Profile& profile : list)
        if (sameName(profile.name, name))
            return profile;
    return std::nullopt;
}

bool ProfileStore::setHidden(const std::vector<std::string>& names) const {
    std::string text = "# The original game's profiles deleted in Tarnvale: left out of its list\n"
                       "# (their files in the game's save folder are untouched).\n"
                       "hidden = [";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + core::tomlString(names[i]);
    text += "]\n";
    std::error_code error;
    fs::create_directories(ownFolder(), error);
    if (error)
        return false;
    // A former list that cannot be read is the player's record of the profiles deleted: it is
    // kept aside before it is replaced, and while it cannot be, nothing is written.
    const fs::path path = ownFolder() / kHiddenFile;
    if (const auto former = readSavedFile(path)) {
        try {
            parseHidden(*former);
        } catch (const std::exception&) {
            fs::path kept = path;
            kept += kKeptEnding;
            if (!keepAside(kept, *former, "hidden")) {
                core::log(3, "profiles: the deleted profiles are not saved, so as not to replace " + path.string() +
                                 ", which cannot be read");
                return false;
            }
        }
    } else if (fs::symlink_status(path, error).type() != fs::file_type::not_found) {
        core::log(3, "profiles: the deleted profiles are not saved: cannot read " + path.string());
        return false;
    }
    return writeFile(path, bytesOf(text));
}

bool ProfileStore::create(const NewProfile& profile, const assets::ArcadeSave& arcadeSave) const {
    const fs::path folder = ownFolder() / assets::profileFolderName(profile.name);
    // The listed own profile of the name, in whatever letter case, is the one the new profile
    // replaces. Any other own folder holding the name (one the listing cuts off), and a folder
    // of the new folder's name holding another profile (a name differing only in spaces and
    // underscores), is never replaced: a second folder of one name would shadow the other and
    // take its saves.
    const std::optional<Profile> listed = find(profile.name);
    const std::optional<fs::path> replaced =
        listed && listed->own ? std::optional<fs::path>(listed->folder) : std::nullopt;
    for (const auto& [name, other] : scan(ownFolder(), true))
        if (other != replaced && sameName(name, profile.name)) {
            core::log(3, "profile " + profile.name + ": " + other.string() + " holds a profile of the name");
            return false;
        }
    if (folder != replaced && holdsProfile(folder)) {
        core::log(3, "profile " + profile.name + ": " + folder.string() + " holds another profile");
        return false;
    }
    // The former profile goes as a delete takes it; a delete refused leaves it, and no new one
    // is made.
    if (replaced && !remove(profile.name)) {
        core::log(3, "profile " + profile.name + ": the former profile of the name cannot be replaced");
        return false;
    }
    // Anything left at the folder (the remains of an earlier profile) is cleared, but for
    // copies kept of files that could not be read.
    std::error_code error;
    if (fs::symlink_status(folder, error).type() != fs::file_type::not_found)
        clearFolder(folder);
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
        core::log(3, "profile " + profile.name + ": cannot make " + folder.string());
        return false;
    }

    assets::SaveSet sections;
    sections[kArcadeSection] = assets::writeArcadeSave(arcadeSave);
    sections[kHelpSection] = std::vector<unsigned char>(kHelpSize, 0);
    const std::string text = "# Tarnvale: what this profile's drovey.dat cannot hold yet (its\n"
                             "# settings.dat and CMSGlobal.sav are not written; docs/formats/saves.md).\n"
                             "crew = " + core::tomlString(profile.crew) + "\n"
                             "logo = " + std::to_string(profile.logo) + "  # 0..18\n"
                             "phone = " + std::to_string(profile.phone) + "  # 0..5\n";
    const bool written = writeFile(folder / kNameFile, assets::writeProfileName(profile.name)) &&
                         writeFile(folder / kContainerFile, assets::writeSaveSet(sections)) &&
                         writeFile(folder / kProfileFile, bytesOf(text));
    if (!written) {
        // A half-made profile would list without its save; the folder was made here, so it goes.
        clearFolder(folder);
        core::log(3, "profile " + profile.name + ": cannot write " + folder.string());
        return false;
    }
    core::log(1, "profile " + profile.name + ": made in " + folder.string());
    return true;
}

void ProfileStore::clearFolder(const fs::path& folder) const {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        core::removeFolder(folder);
        return;
    }
    std::vector<fs::path> others;
    bool kept = false;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (isKeptCopy(it->path().filename().string()))
            kept = true;
        else
            others.push_back(it->path());
    }
    // A folder that cannot be listed may hold kept copies: it stays as it is.
    if (error)
        return;
    if (!kept) {
        core::removeFolder(folder);
        return;
    }
    for (const fs::path& path : others)
        core::removeFolder(path);
    core::log(1, "profiles: " + folder.string() + " stays for the copies kept in it");
}

bool ProfileStore::remove(const std::string& name) const {
    const std::optional<Profile> profile = find(name);
    if (!profile)
        return false;
    if (profile->own && profile->folder.parent_path() != ownFolder())
        return false;
    const auto gameProfiles = scan(gameSaves(), false);
    const bool gameHas =
        std::any_of(gameProfiles.begin(), gameProfiles.end(), [&](const auto& p) { return sameName(p.first, name); });
    // The game's profile is hidden before the own copy goes, so that a refusal of either
    // leaves the other as it was.
    const fs::path list = ownFolder() / kHiddenFile;
    std::optional<std::vector<unsigned char>> formerList;
    if (gameHas) {
        formerList = readSavedFile(list);
        std::vector<std::string> names = hidden();
        const std::string lower = core::toLower(name);
        if (std::find(names.begin(), names.end(), lower) == names.end())
            names.push_back(lower);
        if (!setHidden(names))
            return false;
    }
    if (profile->own) {
        removeDeletedLeftovers(ownFolder());
        const fs::path deleted = deletedPath(profile->folder);
        if (const std::error_code refused = steps_->rename(profile->folder, deleted)) {
            core::log(3, "profile " + name + ": cannot delete " + profile->folder.string() + ": " + refused.message());
            if (gameHas) {
                std::error_code error;
                const bool restored = formerList ? writeFile(list, *formerList) : fs::remove(list, error);
                if (!restored)
                    core::log(3, "profiles: cannot put back " + list.string());
            }
            return false;
        }
        // The profile is gone from the list; what cannot be removed now goes at the next delete.
        if (!core::removeFolder(deleted))
            core::log(2, "profile " + name + ": " + deleted.string() + " is left with what could not be removed");
        core::log(1, "profile " + name + ": Tarnvale's copy deleted");
    }
    if (gameHas)
        core::log(1, "profile " + name + ": the game's hidden in Tarnvale (its files untouched)");
    return true;
}

}  // namespace tarnvale
