// Read-only access to the Windows registry. On Windows it asks the registry itself; elsewhere it
// reads the registry of the Wine prefix the game was installed into ($WINEPREFIX, else "~/.wine"):
// the current user's keys from "user.reg", the local machine's from "system.reg". Key and value
// names compare ignoring case. Nothing here throws: what cannot be read is absent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace play {

enum class RegistryRoot { currentUser, localMachine };

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // A REG_SZ value as UTF-8, cut at its first NUL; nothing when absent or of another type.
    std::optional<std::string> readText(RegistryRoot root, const std::string& key, const std::string& name) const;
    // A REG_DWORD value as a signed 32-bit number; nothing when absent or of another type.
    std::optional<std::int32_t> readNumber(RegistryRoot root, const std::string& key, const std::string& name) const;
    // The names of a key's direct sub-keys; nothing when the key cannot be opened.
    std::optional<std::vector<std::string>> subKeys(RegistryRoot root, const std::string& key) const;
    // A Windows path read from the registry as a path of this machine: unchanged on Windows; in a
    // Wine prefix its drive goes through "dosdevices" ("drive_c" standing in for a missing C:)
    // and each part is matched ignoring case.
    std::string localPath(const std::string& windowsPath) const;

    // One hive of Wine's text format, parsed: keys by lower-case path.
    struct WineValue {
        enum class Type { text, number, other };
        Type type = Type::other;
        std::string text;
        std::int32_t number = 0;
    };
    struct WineKey {
        std::string path;                         // as written, parts separated by backslashes
        std::map<std::string, WineValue> values;  // by lower-case name; "" is the default value
    };
    using WineHive = std::map<std::string, WineKey>;

private:
    struct Hives;
    const WineHive& hive(RegistryRoot root) const;
    std::unique_ptr<Hives> hives_;
};

// Parses the text of a Wine registry file ("WINE REGISTRY Version 2"); a text without that
// first line gives no keys, and lines that cannot be read are passed over.
Registry::WineHive parseWineRegistry(const std::string& text);

}  // namespace play
