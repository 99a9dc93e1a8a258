/*
 * Answers registry lookups with UTF-8 text, 32-bit numbers and sub-key names, and turns Windows
 * paths into local ones. On Windows the lookups go to the system's registry calls. Elsewhere they
 * search hives parsed from the text files in a Wine prefix; the constructor only locates the
 * prefix, and each root's file is read at its first lookup and then kept, so later changes on disk
 * are not seen. Parsed keys and value names are stored in lower case, and lookups lower their
 * arguments to match. A missing entry or one of another type gives an empty optional.
 */
#include "platform/registry.h"

#include "core/files.h"
#include "core/text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace play {

namespace {

bool isHex(char c) { return core::hexDigitValue(c) >= 0; }

// Call it only after isHex has accepted the character, since a negative digit value would turn
// into a huge unsigned number.
unsigned hexValue(char c) { return static_cast<unsigned>(core::hexDigitValue(c)); }

// Builds UTF-8 from Wine's mix of plain bytes and escaped UTF-16 code units: a run of units is
// decoded as UTF-16 when a plain byte or the end of the text follows it.
class Utf8Builder {
public:
    // The waiting units are written out first, so that the text keeps its order.
    void byte(char c) {
        flush();
        out_ += c;
    }
    // Units wait here because one character may need two escapes: \xd83d\xde00 must be decoded
    // together to give U+1F600.
    void unit(unsigned u) { units_ += static_cast<char16_t>(u); }
    // Writes out any last units and moves the text away, so this is the builder's final call.
    std::string take() {
        flush();
        return std::move(out_);
    }

private:
    void flush() {
        out_ += core::utf16ToUtf8(units_);
        units_.clear();
    }

    std::string out_;
    std::u16string units_;
};

// Reads an escaped text of Wine's registry files from `pos` up to the unescaped `end`
// character, leaving `pos` after it; false when the line ends first.
bool readEscaped(const std::string& line, std::size_t& pos, char end, std::string& out) {
    Utf8Builder text;
    while (pos < line.size()) {
        const char c = line[pos++];
        // An escaped end character never gets here, because the escape branch below consumes it
        // together with its backslash.
        if (c == end) {
            out = text.take();
            return true;
        }
        if (c != '\\') {
            text.byte(c);
            continue;
        }
        if (pos >= line.size())
            return false;
        const char e = line[pos++];
        switch (e) {
        case 'a': text.unit(7); break;
        case 'b': text.unit(8); break;
        case 'e': text.unit(27); break;
        case 'f': text.unit(12); break;
        case 'n': text.unit(10); break;
        case 'r': text.unit(13); break;
        case 't': text.unit(9); break;
        case 'v': text.unit(11); break;
        case 'x': {
            unsigned u = 0;
            int digits = 0;
            // Stops after four digits, one UTF-16 unit, so in \x00e9a the final a is plain text.
            while (digits < 4 && pos < line.size() && isHex(line[pos])) {
                u = u * 16 + hexValue(line[pos++]);
                ++digits;
            }
            // Without a digit after it, the x stands for itself.
            if (digits == 0)
                text.byte('x');
            else
                text.unit(u);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                // Takes up to three octal digits: \101 gives 1, then 8, then 65, the letter A.
                unsigned u = static_cast<unsigned>(e - '0');
                for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++digits)
                    u = u * 8 + static_cast<unsigned>(line[pos++] - '0');
                text.unit(u);
            } else {
                // Any other escaped character stands for itself, as the backslash, quote and
                // closing bracket do.
                text.byte(e);
            }
            break;
        }
    }
    return false;
}

// Only quoted strings and dwords are decoded. Other data, or a malformed form of these two,
// returns the value as it was constructed.
Registry::WineValue readValueData(const std::string& data) {
    Registry::WineValue value;
    if (!data.empty() && data[0] == '"') {
        std::size_t pos = 1;
        std::string text;
        if (readEscaped(data, pos, '"', text)) {
            value.type = Registry::WineValue::Type::text;
            value.text = std::move(text);
        }
        return value;
    }
    const std::string dword = "dword:";
    if (data.compare(0, dword.size(), dword) == 0) {
        const std::string digits = data.substr(dword.size());
        // Exactly eight hex digits are accepted, so the sum below always fits in 32 bits.
        if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), isHex))
            return value;
        std::uint32_t n = 0;
        for (char c : digits)
            n = n * 16 + hexValue(c);
        value.type = Registry::WineValue::Type::number;
        // The bits are kept and read as signed: ffffffff becomes -1.
        value.number = static_cast<std::int32_t>(n);
    }
    return value;
}

}  // namespace

// Line endings may be LF or CRLF. Text without the expected first line gives an empty hive, while
// a bad line further down is skipped and the rest is still read.
Registry::WineHive parseWineRegistry(const std::string& text) {
    Registry::WineHive hive;
    std::vector<std::string> lines = core::splitLines(text);
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    if (lines.empty() || lines[0].rfind("WINE REGISTRY Version 2", 0) != 0)
        return hive;

    Registry::WineKey* key = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty())
            continue;
        if (line[0] == '[') {
            std::size_t pos = 1;
            std::string path;
            // The path ends at the first unescaped bracket, and whatever follows it on the line is
            // ignored. Doubled backslashes come out single, which is the form lookups use.
            if (!readEscaped(line, pos, ']', path)) {
                key = nullptr;  // the values of an unreadable key belong to no key
                continue;
            }
            // A key that appears twice, even in different case, becomes one entry that keeps the
            // first spelling.
            Registry::WineKey& entry = hive[core::toLower(path)];
            if (entry.path.empty())
                entry.path = path;
            key = &entry;
            continue;
        }
        if (line[0] != '"' && line[0] != '@')
            continue;  // comments (";"), options ("#time=", "#link") and stray lines

        std::size_t pos = 1;
        std::string name;
        // A line starting with @ skips the name and leaves it empty, so the key's default value is
        // stored and looked up under an empty name.
        if (line[0] == '"' && !readEscaped(line, pos, '"', name))
            continue;
        if (pos >= line.size() || line[pos] != '=')
            continue;
        std::string data = line.substr(pos + 1);
        // Binary data goes on over lines that end in a backslash.
        if (data.rfind("hex", 0) == 0)
            while (!data.empty() && data.back() == '\\' && i + 1 < lines.size())
                data.pop_back(), data += core::trim(lines[++i]);
        // Continuation lines have been consumed by now even when there is no current key, so they
        // are not taken for lines of their own. A repeated name replaces the earlier value.
        if (key)
            key->values[core::toLower(name)] = readValueData(data);
    }
    return hive;
}

#ifdef _WIN32

namespace {

HKEY rootKey(RegistryRoot root) {
    return root == RegistryRoot::currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// The first call measures and the second converts. Empty text returns early because the system
// call refuses a length of zero.
std::wstring wide(const std::string& text) {
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The length counts UTF-16 units without a terminator. Text that cannot be converted comes back
// empty.
std::string narrow(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

// Nothing is cached here, as every lookup asks the system.
struct Registry::Hives {};

Registry::Registry() = default;
Registry::~Registry() = default;

std::optional<std::string> Registry::readText(RegistryRoot root, const std::string& key, const std::string& name) const {
    const std::wstring k = wide(key), n = wide(name);
    DWORD size = 0;
    // This first call only asks for the size, which is in bytes and includes the terminator.
    if (RegGetValueW(rootKey(root), k.c_str(), n.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return std::nullopt;
    // Converts bytes to characters and adds one that stays zero: 10 bytes give 6 elements. The
    // search for the end below therefore always finds a terminator.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    // If the value has grown since it was measured, this call fails and the text counts as
    // missing.
    if (RegGetValueW(rootKey(root), k.c_str(), n.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    const auto end = std::find(buffer.begin(), buffer.end(), L'\0');
    return narrow(buffer.data(), static_cast<int>(end - buffer.begin()));
}

std::optional<std::int32_t> Registry::readNumber(RegistryRoot root, const std::string& key,
                                                 const std::string& name) const {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type flag makes the call fail for a value that is not a dword, which then reads as
    // missing.
    if (RegGetValueW(rootKey(root), wide(key).c_str(), wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::vector<std::string>> Registry::subKeys(RegistryRoot root, const std::string& key) const {
    HKEY handle = nullptr;
    // A key that cannot be opened gives no list at all, while one without sub-keys gives an empty
    // list.
    if (RegOpenKeyExW(rootKey(root), wide(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        // Key names are limited to 255 characters, so this leaves room for the terminator.
        wchar_t name[256];
        // Must be set again on every turn, because the call replaces it with the length of the
        // name it returned.
        DWORD length = 256;
        if (RegEnumKeyExW(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(narrow(name, static_cast<int>(length)));
    }
    RegCloseKey(handle);
    return names;
}

// The path is already local here.
std::string Registry::localPath(const std::string& windowsPath) const {
    return windowsPath;
}

#else

// An empty optional means that the hive has not been read yet, which differs from a hive that was
// read and holds nothing.
struct Registry::Hives {
    std::filesystem::path prefix;
    std::optional<WineHive> user;
    std::optional<WineHive> machine;
};

namespace {

// A variable set to empty text counts as unset. When neither gives a folder, the empty path tells
// the callers that there is no prefix.
std::filesystem::path winePrefix() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".wine";
    return {};
}

Registry::WineHive readHive(const std::filesystem::path& file) {
    // An unreadable hive is an empty one.
    const auto text = core::readTextFile(file);
    if (!text)
        return {};
    try {
        return parseWineRegistry(*text);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

Registry::Registry() : hives_(std::make_unique<Hives>()) {
    hives_->prefix = winePrefix();
}

Registry::~Registry() = default;

// A root's hive, read on first use.
const Registry::WineHive& Registry::hive(RegistryRoot root) const {
    std::optional<WineHive>& slot = root == RegistryRoot::currentUser ? hives_->user : hives_->machine;
    // The slot is filled even when the file is missing or unreadable, so a failed read is not
    // tried again during this object's life.
    if (!slot)
        slot = hives_->prefix.empty()
                   ? WineHive{}
                   : readHive(hives_->prefix / (root == RegistryRoot::currentUser ? "user.reg" : "system.reg"));
    return *slot;
}

std::optional<std::string> Registry::readText(RegistryRoot root, const std::string& key, const std::string& name) const {
    const WineHive& entries = hive(root);
    // The key must use single backslashes and have none at its start or end, as the stored paths
    // are matched whole.
    const auto k = entries.find(core::toLower(key));
    if (k == entries.end())
        return std::nullopt;
    const auto v = k->second.values.find(core::toLower(name));
    if (v == k->second.values.end() || v->second.type != WineValue::Type::text)
        return std::nullopt;
    const std::string& text = v->second.text;
    // Cuts the text at its first null character, as the Windows version does; without one, the
    // whole text is returned.
    return text.substr(0, text.find('\0'));
}

std::optional<std::int32_t> Registry::readNumber(RegistryRoot root, const std::string& key,
                                                 const std::string& name) const {
    const WineHive& entries = hive(root);
    const auto k = entries.find(core::toLower(key));
    if (k == entries.end())
        return std::nullopt;
    const auto v = k->second.values.find(core::toLower(name));
    // A text value of the same name counts as missing and is not converted.
    if (v == k->second.values.end() || v->second.type != WineValue::Type::number)
        return std::nullopt;
    return v->second.number;
}

std::optional<std::vector<std::string>> Registry::subKeys(RegistryRoot root, const std::string& key) const {
    const WineHive& entries = hive(root);
    const std::string lower = core::toLower(key);
    // The trailing backslash keeps out neighbours that merely begin alike: software\wine must not
    // match software\winehq.
    const std::string prefix = lower + "\\";
    bool found = entries.count(lower) != 0;
    // Wine keeps sub-keys sorted ignoring case, and enumerates them in that order.
    std::map<std::string, std::string> names;
    // The hive is sorted, so everything below the key lies in one run that starts at the lower
    // bound.
    for (auto it = entries.lower_bound(prefix); it != entries.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        // A key counts as present when only something below it is listed.
        found = true;
        // Keeps just the next part of the path: below software, the entry software\wine\dlls has
        // its next backslash at 13, and 13 - 9 leaves the 4 letters of wine.
        const std::size_t end = it->first.find('\\', prefix.size());
        const std::size_t length = (end == std::string::npos ? it->first.size() : end) - prefix.size();
        if (length == 0)
            continue;
        // Deeper entries repeat the same part, and only the first is kept. The spelling is cut
        // from the original path at the same offsets, which relies on lower-casing not changing
        // the length.
        names.emplace(it->first.substr(prefix.size(), length), it->second.path.substr(prefix.size(), length));
    }
    if (!found)
        return std::nullopt;
    std::vector<std::string> out;
    for (auto& [lowerName, name] : names)
        out.push_back(std::move(name));
    return out;
}

std::string Registry::localPath(const std::string& windowsPath) const {
    namespace fs = std::filesystem;
    // Only paths that start with a drive letter are translated; network and relative paths are
    // returned as they came.
    const bool hasDrive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                          ((windowsPath[0] >= 'a' && windowsPath[0] <= 'z') ||
                           (windowsPath[0] >= 'A' && windowsPath[0] <= 'Z'));
    if (!hasDrive || hives_->prefix.empty())
        return windowsPath;
    const std::string drive = core::toLower(windowsPath.substr(0, 2));
    std::error_code error;
    fs::path base;
    // Wine keeps a link for each drive in this folder, named in lower case such as d:, hence the
    // lowered letter.
    const fs::path link = hives_->prefix / "dosdevices" / drive;
    if (fs::exists(link, error)) {
        // Follows the link to the real folder. If that fails, the link itself serves as the base.
        base = fs::canonical(link, error);
        if (error)
            base = link;
    } else if (drive == "c:") {
        // Only drive C has a known folder to fall back on; another drive without a link returns
        // the path unchanged.
        base = hives_->prefix / "drive_c";
    } else {
        return windowsPath;
    }
    const std::string rest = windowsPath.substr(2);
    // Windows ignores case in paths but the local file system may not, so the real spelling is
    // looked up first.
    if (std::string found = core::findIgnoringCase(base.string(), rest); !found.empty())
        return found;
    // Some part is missing: the path as written below the drive, for the search to refuse.
    fs::path out = base;
    std::string part;
    // The added backslash closes the last part. Empty parts are dropped, so the leading separator
    // cannot replace the base: C:\Games\\Foo becomes Games/Foo below it.
    for (char c : rest + "\\") {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                out /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    return out.string();
}

#endif

}  // namespace play
