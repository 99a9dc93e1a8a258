/*
 * Text and path helpers that depend on no locale: ASCII case and blanks, splitting, number
 * formatting, conversion between Latin-1, UTF-16 and UTF-8, and file lookup that ignores case.
 * Case changes touch ASCII letters only, except for the upper-case option of the Latin-1
 * conversion. The decoders take a position by reference and move it past what they read, so a
 * caller loops until it reaches the end. Functions that return string views point into the
 * caller's text, which must outlive them.
 */
#include "core/text.h"

#include <system_error>

namespace core {

// Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay intact.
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

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trim(const std::string& text) { return std::string(trimmed(text)); }

std::string_view trimmed(std::string_view text) {
    // This set is narrower than isSpace: a vertical tab or form feed at either end is kept.
    const char* const space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    splitWords(text, words);
    return words;
}

// Clears `words` first but lets a caller reuse its storage from line to line.
void splitWords(std::string_view text, std::vector<std::string_view>& words) {
    words.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        const auto start = at;
        while (at < text.size() && !isSpace(text[at]))
            ++at;
        // Blanks at the end of the text leave an empty run here, which is not a word.
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
}

// The rest keeps its inner blanks: "  set  a  b " gives "set" and "a  b". A blank line gives two
// empty views.
std::pair<std::string_view, std::string_view> splitFirstWord(std::string_view line) {
    const auto stripped = [](std::string_view text) {
        while (!text.empty() && isSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back()))
            text.remove_suffix(1);
        return text;
    };
    line = stripped(line);
    std::size_t gap = 0;
    while (gap < line.size() && !isSpace(line[gap]))
        ++gap;
    return {line.substr(0, gap), stripped(line.substr(gap))};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string lettersAndDigits(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Non-ASCII bytes count as letters and are kept as they are, so "Mod-One 2" becomes
        // "modone2" while accented letters are not lost.
        if (u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
            out += c;
        else if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool sameLettersAndDigits(std::string_view a, std::string_view b) {
    const std::string letters = lettersAndDigits(a);
    // Texts without a letter or digit match nothing, not even each other; otherwise "--" would
    // equal "!!".
    return !letters.empty() && letters == lettersAndDigits(b);
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only the low four bits count, so 0x1F gives 'F'.
char hexDigit(unsigned value) { return "0123456789ABCDEF"[value & 15]; }

std::string withThousands(int n) {
    // Negating as unsigned also works for the lowest int, -2147483648, whose magnitude does not
    // fit in an int.
    const unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    const std::string digits = std::to_string(magnitude);
    std::string out = n < 0 ? "-" : "";
    // Groups of three counted from the right: a comma before every digit whose distance from
    // the end is a positive multiple of three.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For 1234567 the commas fall at i = 1 with six digits left and at i = 4 with three left,
        // giving 1,234,567.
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
            // Capitals lie 0x20 below their small letters, so 0xE9 becomes 0xC9. 0xF7 is the
            // division sign, and 0xDF and 0xFF have no single capital within Latin-1, so these
            // three stay.
            if (c >= 0x61 && c <= 0x7A)
                c -= 0x20;
            else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
                c -= 0x20;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Encodes the value without checking it, so a surrogate would come out as three bytes. 0xE9 takes
// the two-byte branch and gives C3 A9.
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

// Gives the length of the sequence starting at `at`, or 0 when there is none; `at` must be inside
// the text. The loose check still demands complete sequences with proper continuation bytes, but
// lets overlong forms, surrogates and values above 0x10FFFF through.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at, Utf8Check check) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    char32_t code;
    if (lead < 0x80)
        return 1;
    const bool strict = check == Utf8Check::strict;
    // C0 and C1 could only begin overlong forms of ASCII, so the strict check starts at C2 and the
    // overlong test below needs no two-byte case.
    if (lead >= (strict ? 0xC2 : 0xC0) && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= (strict ? 0xF4 : 0xF7)) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (length > text.size() - at)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(at + k) & 0x3F);
    }
    // E0 80 AF, for example, decodes to 0x2F, which fits in one byte and so is overlong.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (strict && (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
        return 0;
    return length;
}

char32_t decodeUtf8(std::string_view text, std::size_t& at, Utf8Check check) {
    const std::size_t length = utf8SequenceLength(text, at, check);
    if (length == 0) {
        // Skipping one byte keeps the caller's loop moving and lets decoding resume at the next
        // byte that starts a valid sequence.
        ++at;
        return kReplacementCharacter;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    // Indexed by sequence length, these masks keep the lead byte's payload bits; length 0 has
    // already returned.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = lead & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k)
        code = code << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    at += length;
    return code;
}

char32_t decodeUtf16(std::u16string_view units, std::size_t& at) {
    const char32_t unit = units[at++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    // A high and a low surrogate join into one code point: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600. An unpaired surrogate uses up one unit only, so the unit after it is
    // decoded on its own.
    if (unit <= 0xDBFF && at < units.size() && units[at] >= 0xDC00 && units[at] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (units[at++] - 0xDC00);
    return kReplacementCharacter;
}

std::string utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t at = 0; at < units.size();)
        appendUtf8(out, decodeUtf16(units, at));
    return out;
}

// Reads the bytes as little-endian UTF-16, with or without the FF FE mark; an odd last byte is
// ignored.
std::vector<std::string> utf16Lines(const std::vector<unsigned char>& bytes) {
    const std::size_t start = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE ? 2 : 0;
    std::u16string units;
    units.reserve((bytes.size() - start) / 2);
    for (std::size_t at = start; at + 2 <= bytes.size(); at += 2)
        units.push_back(static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < units.size();) {
        const char32_t cp = decodeUtf16(units, at);
        // Carriage returns are dropped wherever they stand, not just before a line feed.
        if (cp == 0x0D)
            continue;
        if (cp == 0x0A) {
            lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        appendUtf8(line, cp);
    }
    // A final line feed adds no empty line here, unlike in splitLines.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    forEachLine(text, [&](std::string_view line, int) { lines.emplace_back(line); });
    if (text.empty() || text.back() == '\n')
        lines.emplace_back();
    return lines;
}

void forEachKeyValue(const std::string& text,
                     const std::function<void(const std::string&, const std::string&)>& fn) {
    for (const std::string& line : splitLines(text)) {
        // The first equals sign divides the line, so "a = b=c" gives "a" and "b=c". Lines without
        // one are skipped, while empty and repeated keys are passed on.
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
    // A colon before the first slash, as in "C:/x", marks a path that already has a root name, so
    // it is only normalised and the current folder is not put in front. The slashes were changed
    // in `text` just for this test.
    if (colon != std::string::npos && colon >= 1 && (slash == std::string::npos || colon < slash))
        return path.lexically_normal();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path.lexically_normal() : absolute.lexically_normal();
}

bool removeFolder(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The status of a link itself is read, so a symbolic link to a folder is removed without
    // touching the folder's contents.
    const auto status = fs::symlink_status(path, error);
    if (!error && fs::is_directory(status)) {
        // The entries are gathered before any is removed, because changing a folder while
        // iterating over it may make entries be skipped or repeated.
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

std::vector<std::string> pathParts(const std::string& relative) {
    std::vector<std::string> parts;
    std::string part;
    // The added slash ends the last part. Empty parts are dropped, so "a//b\c" gives a, b and c,
    // but "." and ".." are kept.
    for (char c : relative + "/") {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

// Walks down one part at a time, preferring the exact spelling. The choice at each level is final:
// a later part that is missing gives an empty result without trying another match higher up. An
// empty `relative` gives the folder itself.
std::string findIgnoringCase(const std::string& folder, const std::string& relative) {
    namespace fs = std::filesystem;
    const std::vector<std::string> parts = pathParts(relative);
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
            // The existence test passes over links whose target is missing. When several names
            // differ only in case, the first one listed wins.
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
