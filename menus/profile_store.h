// The player profiles and their saves: the program's own profiles under "profiles" in the user
// folder and the game's own profiles in its save folder, which are only read. A game profile's
// first write makes an own copy that shadows it. Every file goes through one safe write, so a
// failure at any step leaves the former file whole. Nothing is cached: every call lists the
// folders anew.
#pragma once

#include "core/files.h"
#include "gamedata/arcade_save.h"
#include "gamedata/save_set.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnvale {

class ProfileStore {
public:
    struct Profile {
        std::string name;  // from its "USERDATA", UTF-8
        std::filesystem::path folder;
        bool own = false;  // listed from the own profiles folder
    };

    struct NewProfile {
        std::string name;
        std::string crew;
        std::int32_t logo = 0;   // 0..18, not checked here
        std::int32_t phone = 0;  // 0..5, not checked here
    };

    // The crew's name (UTF-8, empty when none is found) and logo (-1 when none is found).
    struct Crew {
        std::string name;
        std::int32_t logo = -1;
    };

    // Told of every player file that could not be read and was kept aside: what it is
    // ("container", "arcade", "records", "profile" or "hidden") and the kept copy's path. Called
    // once per distinct damaged content, when its copy is made.
    using KeptAside = std::function<void(const std::string& what, const std::filesystem::path& kept)>;

    // `steps` carries out the file writes; tests hand in one that fails a chosen step.
    explicit ProfileStore(std::string userFolder, core::FileSteps& steps = core::systemFileSteps());
    void setKeptAside(KeptAside told) { keptAside_ = std::move(told); }

    std::filesystem::path ownFolder() const;
    // At most eleven profiles, sorted by folder name; own copies shadow the game's.
    std::vector<Profile> profiles() const;
    // The lower-cased names of the game's profiles removed in the program. A list that cannot
    // be read gives none, and is kept aside as "hidden.toml.damaged".
    std::vector<std::string> hidden() const;
    std::vector<std::string> names() const;
    bool exists(const std::string& name) const;
    // By name ignoring ASCII case; an empty name finds the only profile.
    std::optional<Profile> find(const std::string& name) const;
    // Writes the hidden list; false, the former file as it is, when it cannot be written, or
    // when a former list that cannot be read cannot be kept aside first.
    bool setHidden(const std::vector<std::string>& names) const;
    // Makes an own profile, replacing the listed own profile of the name in any letter case as
    // remove deletes it. False, and nothing of another profile touched, when another own folder
    // holds the name or the new folder holds another profile, when the former profile cannot be
    // deleted, or when a file cannot be written. Copies kept in its folder of files that could
    // not be read stay.
    bool create(const NewProfile& profile, const assets::ArcadeSave& arcadeSave) const;
    // Deletes an own profile; hides the game's profile of the name. False when either cannot be
    // done: a hidden list that cannot be written leaves the own profile, and an own profile that
    // cannot be deleted gets the former hidden list back. The own profile's folder is renamed
    // aside to "deleted-" and its name in one step before it is emptied, so a refused delete
    // leaves every file of it; what then cannot be removed is off the list and goes at a later
    // delete.
    bool remove(const std::string& name) const;

    // The sections of the profile's "drovey.dat"; nothing when it is missing or damaged.
    std::optional<assets::SaveSet> read(const std::string& name) const;
    // Stores one section, keeping the others byte for byte.
    bool writeSection(const std::string& name, const std::string& section, const std::vector<unsigned char>& bytes) const;
    std::optional<assets::ArcadeSave> readArcade(const std::string& name) const;
    bool writeArcade(const std::string& name, const assets::ArcadeSave& arcadeSave) const;
    // The bytes of "CMSGlobal.sav", passed through untouched.
    std::optional<std::vector<unsigned char>> readCareer(const std::string& name) const;
    bool writeCareer(const std::string& name, const std::vector<unsigned char>& bytes) const;
    // Keeps the bytes of a career section that cannot be read in "CMSGlobal.sav.damaged" beside
    // the profile's save, as keepDamaged does; the career tells the player itself. The file's
    // path; nothing when the bytes could not be kept.
    std::optional<std::filesystem::path> keepDamagedCareer(const std::string& name,
                                                           const std::vector<unsigned char>& bytes) const;
    // Keeps the section as the profile's save holds it now beside the save, before a write
    // replaces a section that was not taken (the arcade progress of another version of the
    // game's races). True when it is kept, or when there is no such section to keep.
    bool keepSection(const std::string& name, const std::string& section) const;
    Crew crew(const std::string& name) const;
    // The crew car scheme: 68 bytes, 17 little-endian words.
    std::optional<std::vector<unsigned char>> crewScheme(const std::string& name) const;
    bool writeCrewScheme(const std::string& name, const std::vector<unsigned char>& bytes) const;
    // The program's own flag, kept in "profile.toml", that the profile's career has been told
    // of the right to host races; false without one. The write leaves a file that holds the
    // value already as it is, and takes only an own profile.
    bool hostRightsTold(const std::string& name) const;
    bool writeHostRightsTold(const std::string& name, bool told) const;

    // The lap-record file to read: the own one once written, else the game's; empty when none.
    std::string recordsPath() const;
    // Enters a result that beats its route's record into the own lap-record file; true when
    // it was entered and written. Route and car are names as the race knows them.
    bool submitRecord(const std::string& route, const std::string& car, float value, const std::string& holder) const;

private:
    std::filesystem::path gameSaves() const;
    bool writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) const;
    // writeFile, for the helpers of the store's files.
    std::function<bool(const std::filesystem::path&, const std::vector<unsigned char>&)> fileWrite() const;
    // The folder a profile's files go to: its own, or for a game profile the own copy's folder
    // of the same name; nothing when that folder holds another profile.
    std::optional<std::filesystem::path> copyFolder(const Profile& profile) const;
    // The folder a profile's files are written to: its own, or for a game profile a fresh own
    // copy holding its "USERDATA"; nothing when no copy can be made. `made` tells that the copy
    // was made by this call (its folder may have held kept copies before): a write that then
    // fails undoes it with undoCopy.
    std::optional<std::filesystem::path> target(const Profile& profile, bool& made) const;
    // Undoes a copy that target made for a write that then failed: its "USERDATA" and
    // container go, so that the game's profile shows again, and the folder when nothing else is
    // left in it. What the folder held before (copies kept of files that could not be read)
    // stays.
    void undoCopy(const std::filesystem::path& folder) const;
    // Deletes the folder, or, where it holds copies kept of files that could not be read (the
    // player was told where they are), everything in it but those.
    void clearFolder(const std::filesystem::path& folder) const;
    // Keeps the bytes of the profile's `file` (a file or a section) that cannot be read as
    // `file` + ".damaged" in the folder copyFolder gives (the game's folder is never written),
    // where no save replaces them. `what` names it to the kept-aside hook when the copy is made;
    // empty tells nobody. The copy's path; nothing when it could not be kept.
    std::optional<std::filesystem::path> keepDamaged(const Profile& profile, const std::string& file,
                                                     const std::vector<unsigned char>& bytes,
                                                     const std::string& what) const;
    // Keeps the bytes at `path` (numbered after any other bytes kept there) and tells the
    // kept-aside hook of a new copy under `what`; the copy's path, nothing when it failed.
    std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path,
                                                   const std::vector<unsigned char>& bytes,
                                                   const std::string& what) const;
    // keepDamaged for the profile's "profile.toml".
    std::function<void(const std::vector<unsigned char>&)> keepProfileFile(const Profile& profile) const;
    bool writeContainer(const Profile& profile, const assets::SaveSet& sections) const;

    std::string userFolder_;
    core::FileSteps* steps_;
    KeptAside keptAside_;
};

// The safe write of a whole file shared by the store and the options: the bytes go to ".new",
// which replaces the file; a file missing while its ".old" exists (a replacement cut off
// between its renames) is first put back. False, the former file whole, on any failure.
bool writeFileSafely(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                     core::FileSteps& steps = core::systemFileSteps());

// Reads a file the safe write keeps, putting it back from ".old" first when a replacement was
// cut off between its renames; nothing when it cannot be read.
std::optional<std::vector<unsigned char>> readSavedFile(const std::filesystem::path& path);
void restoreCutOff(const std::filesystem::path& path);

}  // namespace tarnvale
