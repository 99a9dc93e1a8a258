/*
 * Turns lists of keys into registry text and places it in a prefix folder, with a scope object to
 * point the environment at that folder. Key paths, value names and texts pass through `escape`,
 * which first converts UTF-8 to UTF-16 units because the escapes describe units, not bytes. The
 * environment variable belongs to the whole process, so nested scopes must end in reverse order.
 */
#include "tests/support/wine_registry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testing_support {

namespace {

std::vector<unsigned> utf16Units(const std::string& text) {
    std::vector<unsigned> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unsigned cp = byte;
        int extra = 0;
        // The lead byte tells how many continuation bytes follow, each adding six bits. Input is
        // not validated, and a sequence cut off by the end of the text yields the bits read so
        // far.
        if (byte >= 0xF0)
            cp = byte & 0x07, extra = 3;
        else if (byte >= 0xE0)
            cp = byte & 0x0F, extra = 2;
        else if (byte >= 0xC0)
            cp = byte & 0x1F, extra = 1;
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        // Code points beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which gives
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            units.push_back(0xD800 + ((cp - 0x10000) >> 10));
            units.push_back(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units.push_back(cp);
        }
    }
    return units;
}

bool isHexDigit(unsigned u) {
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Wine's escaping: UTF-16 units above 127 as "\x" with hex digits (four when a hex digit
// follows), control characters as C escapes or octal, and a backslash before backslashes and
// the two given characters.
std::string escape(const std::string& text, const char* special) {
    const std::vector<unsigned> units = utf16Units(text);
    std::string out;
    char buffer[16];
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned u = units[i];
        // Without four digits a following hex digit would be read as part of the escape: 0xE9
        // before "a" is written "\x00e9a", not "\xe9a".
        const bool hexFollows = i + 1 < units.size() && isHexDigit(units[i + 1]);
        if (u > 127) {
            std::snprintf(buffer, sizeof buffer, hexFollows ? "\\x%04x" : "\\x%x", u);
            out += buffer;
        } else if (u < 32) {
            // Indexed by the control character, 0 to 31; a dot means it has no letter, as with 10
            // giving 'n' and 1 giving a dot.
            static const char escapes[] = ".......abtnvfr.............e....";
            if (escapes[u] != '.') {
                out += '\\';
                out += escapes[u];
            } else {
                // The same care for octal: 1 before "2" becomes "\0012", since "\12" would be a
                // line feed.
                const bool octalFollows = i + 1 < units.size() && units[i + 1] >= '0' && units[i + 1] <= '7';
                std::snprintf(buffer, sizeof buffer, octalFollows ? "\\%03o" : "\\%o", u);
                out += buffer;
            }
        } else {
            const char c = static_cast<char>(u);
            // `special` must hold two characters; callers with just the quote to escape pass it
            // twice.
            if (c == '\\' || c == special[0] || c == special[1])
                out += '\\';
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string wineRegistryText(const std::vector<WineRegistryKey>& keys) {
    std::string out = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n";
    for (const WineRegistryKey& key : keys) {
        out += "\n[" + escape(key.path, "[]") + "] 1700000000\n#time=1da0000000000000\n";
        // An empty name stands for the key's default value, written as a bare @ without quotes.
        for (const auto& [name, text] : key.texts)
            out += (name.empty() ? std::string("@") : "\"" + escape(name, "\"\"") + "\"") + "=\"" +
                   escape(text, "\"\"") + "\"\n";
        for (const auto& [name, number] : key.numbers) {
            char buffer[16];
            // Always eight digits, so 255 becomes "dword:000000ff".
            std::snprintf(buffer, sizeof buffer, "%08x", number);
            out += "\"" + escape(name, "\"\"") + "\"=dword:" + buffer + "\n";
        }
    }
    return out;
}

void writeWinePrefix(const std::filesystem::path& prefix, const std::vector<WineRegistryKey>& user,
                     const std::vector<WineRegistryKey>& machine) {
    std::filesystem::create_directories(prefix);
    // Each temporary stream closes at the end of its statement, so the file is written out before
    // the next step.
    std::ofstream(prefix / "user.reg", std::ios::binary) << wineRegistryText(user);
    std::ofstream(prefix / "system.reg", std::ios::binary) << wineRegistryText(machine);
}

WinePrefixScope::WinePrefixScope(const std::filesystem::path& prefix) {
    // Copied into a string, because the pointer from getenv may not survive the setenv below.
    if (const char* former = std::getenv("WINEPREFIX")) {
        had_ = true;
        former_ = former;
    }
    setenv("WINEPREFIX", prefix.c_str(), 1);
}

WinePrefixScope::~WinePrefixScope() {
    // The flag tells a variable that was unset from one that was set but empty.
    if (had_)
        setenv("WINEPREFIX", former_.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
}

}  // namespace testing_support
