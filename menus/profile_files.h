// The file and section names of a profile folder: the profile's name, the game's save container
// with its sections, and the program's own profile and hidden-profile files.
#pragma once

namespace tarnvale {

inline constexpr const char* kNameFile = "USERDATA";
inline constexpr const char* kContainerFile = "drovey.dat";
inline constexpr const char* kProfileFile = "profile.toml";
inline constexpr const char* kHiddenFile = "hidden.toml";
inline constexpr const char* kArcadeSection = "ArcadeUnlock.sav";
inline constexpr const char* kHelpSection = "UIHelp.sav";
inline constexpr const char* kCareerSection = "CMSGlobal.sav";
inline constexpr const char* kSettingsSection = "settings.dat";
// Where the bytes of a career section that could not be read are kept.
inline constexpr const char* kDamagedCareerFile = "CMSGlobal.sav.damaged";
// The ending of the store's copy of a file or section that could not be read, kept beside it
// (numbered "-2", "-3" and on after an earlier copy of other bytes).
inline constexpr const char* kKeptEnding = ".damaged";

}  // namespace tarnvale
