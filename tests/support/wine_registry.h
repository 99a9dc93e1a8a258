// Writes registry files in Wine's text format ("user.reg", "system.reg"), escaped as Wine
// escapes them, for tests that build a Wine prefix.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct WineRegistryKey {
    std::string path;  // parts separated by single backslashes, as Windows writes them
    std::vector<std::pair<std::string, std::string>> texts;      // REG_SZ values (UTF-8)
    std::vector<std::pair<std::string, std::uint32_t>> numbers;  // REG_DWORD values
};

// A whole registry file: the version line, a comment and one section a key.
std::string wineRegistryText(const std::vector<WineRegistryKey>& keys);

// Writes "user.reg" and "system.reg" into a prefix folder.
void writeWinePrefix(const std::filesystem::path& prefix, const std::vector<WineRegistryKey>& user,
                     const std::vector<WineRegistryKey>& machine);

// Points $WINEPREFIX at a folder for its lifetime, then restores the former value.
class WinePrefixScope {
public:
    explicit WinePrefixScope(const std::filesystem::path& prefix);
    ~WinePrefixScope();
    WinePrefixScope(const WinePrefixScope&) = delete;
    WinePrefixScope& operator=(const WinePrefixScope&) = delete;

private:
    bool had_ = false;
    std::string former_;
};

}  // namespace testing_support
