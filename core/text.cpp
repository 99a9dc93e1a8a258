#include "core/text.h"

#include <system_error>

namespace core {

std::string toLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string toUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string trim(const std::string& text) {
    const char* const space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::string withThousands(int n) {
    const unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    const std::string digits = std::to_string(magnitude);
    std::string out = n < 0 ? "-" : "";
    // Groups of three counted from the right: a comma before every digit whose distance from
    // the end is a positive multiple of three.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string latin1ToUtf8(const std::string& text, bool upper) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        unsigned c = static_cast<unsigned char>(ch);
        if (upper) {
            if (c >= 0x61 && c <= 0x7A)
                c -= 0x20;
            else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
                c -= 0x20;
        }
        appendUtf8(out, c);
    }
    return out;
}

void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::vector<std::string> utf16Lines(const std::vector<unsigned char>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE ? 2 : 0;
    const auto unitAt = [&](std::size_t i) { return unsigned(bytes[i]) | unsigned(bytes[i + 1]) << 8; };
    while (at + 2 <= bytes.size()) {
        unsigned cp = unitAt(at);
        at += 2;
        if (cp >= 0xD800 && cp <= 0xDBFF && at + 2 <= bytes.size()) {
            // The next unit is taken as the low half whatever its value.
            cp = cp * 0x400 + unitAt(at) - 0x35FDC00;
            at += 2;
        }
        if (cp == 0x0D)
            continue;
        if (cp == 0x0A) {
            lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        appendUtf8(line, cp);
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void forEachKeyValue(const std::string& text,
                     const std::function<void(const std::string&, const std::string&)>& fn) {
    for (const std::string& line : splitLines(text)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            fn(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }
}

std::filesystem::path absolutePath(const std::filesystem::path& path) {
    std::string text = path.string();
    for (char& c : text)
        if (c == '\\')
            c = '/';
    const auto colon = text.find(':');
    const auto slash = text.find('/');
    if (colon != std::string::npos && colon >= 1 && (slash == std::string::npos || colon < slash))
        return path.lexically_normal();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path.lexically_normal() : absolute.lexically_normal();
}

bool removeFolder(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (!error && fs::is_directory(status)) {
        std::vector<fs::path> entries;
        fs::directory_iterator it(path, error), end;
        for (; !error && it != end; it.increment(error))
            entries.push_back(it->path());
        for (const auto& entry : entries)
            removeFolder(entry);
    }
    fs::remove(path, error);
    const auto after = fs::symlink_status(path, error);
    return error || after.type() == fs::file_type::not_found;
}

std::string findIgnoringCase(const std::string& folder, const std::string& relative) {
    namespace fs = std::filesystem;
    std::vector<std::string> parts;
    std::string part;
    for (char c : relative + "/") {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    fs::path at = folder;
    for (const std::string& name : parts) {
        std::error_code error;
        fs::path exact = at / name;
        if (fs::exists(exact, error)) {
            at = std::move(exact);
            continue;
        }
        // Names on Linux are case-sensitive while the game's files are named in any case:
        // look for an entry of the folder reached so far that matches ignoring ASCII case.
        const std::string wanted = toLower(name);
        fs::path found;
        fs::directory_iterator it(at, error), end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code missing;
            if (toLower(it->path().filename().string()) == wanted && fs::exists(it->path(), missing)) {
                found = it->path();
                break;
            }
        }
        if (found.empty())
            return {};
        at = std::move(found);
    }
    return at.string();
}

}  // namespace core
