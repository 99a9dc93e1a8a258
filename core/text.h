// Text and path helpers shared by the whole program: white space, trimming, lines and words,
// ASCII case, hex digits, number formatting, UTF-8 and UTF-16 decoding, the game's Latin-1 and
// UTF-16LE texts to UTF-8, property strings, and paths.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// White space, the one definition every text reader splits words at: space, tab, carriage
// return, line feed, vertical tab and form feed.
bool isSpace(char c);

std::string toLower(std::string text);
std::string toUpper(std::string text);
// Removes spaces, tabs, carriage returns and line feeds at both ends; a vertical tab or form feed
// stays, so a trimmed line may still hold no words: readers test the words, not the trimmed text.
std::string trim(const std::string& text);
// The same as a view into the text.
std::string_view trimmed(std::string_view text);

// The text split at white space (isSpace); no quoting, no empty words.
std::vector<std::string_view> splitWords(std::string_view text);
// The same into a vector the caller keeps from line to line.
void splitWords(std::string_view text, std::vector<std::string_view>& words);
// The first word of a line and the rest after it, white space stripped from both ("" when
// there is none).
std::pair<std::string_view, std::string_view> splitFirstWord(std::string_view line);

// Equal ignoring ASCII case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
// The letters and digits of a text, ASCII letters lower-cased; every byte of a UTF-8 sequence
// counts as a letter. Blanks, underscores, hyphens and other marks are dropped.
std::string lettersAndDigits(std::string_view text);
// Whether two names are written with the same letters and digits, ignoring ASCII case ("Arden_Motors",
// "arden-motors" and "Arden  Motors" are one name); a text without any names nothing.
bool sameLettersAndDigits(std::string_view a, std::string_view b);

// The value of a hex digit of either case; -1 for any other character.
int hexDigitValue(char c);
// The upper-case hex digit of the low four bits.
char hexDigit(unsigned value);
std::string withThousands(int n);
std::string latin1ToUtf8(const std::string& text, bool upper);

// What stands for a character that cannot be decoded.
constexpr char32_t kReplacementCharacter = 0xFFFD;
// Appends one code point (up to U+10FFFF) to a UTF-8 text as the game's encoder does: every
// value in its own bytes, a surrogate included; the decoders below never hand it one.
void appendUtf8(std::string& out, unsigned codePoint);
// How much of a UTF-8 sequence is checked: `strict` refuses overlong forms, surrogates and values
// past U+10FFFF; `shape` only needs a lead byte (0xC0 to 0xF7) and its continuation bytes, as
// the error screen's font reads its texts.
enum class Utf8Check { strict, shape };
// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when the bytes there do not begin
// one: a stray continuation byte, a cut sequence, or (strict) a form the check refuses.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at, Utf8Check check = Utf8Check::strict);
// The code point at `at`, which moves past it; an invalid sequence gives U+FFFD and moves one byte,
// so the text resynchronises on the next one.
char32_t decodeUtf8(std::string_view text, std::size_t& at, Utf8Check check = Utf8Check::strict);
// The code point of the UTF-16 units at `at`, which moves past them; a surrogate pair gives its
// character, a lone surrogate gives U+FFFD and moves one unit.
char32_t decodeUtf16(std::u16string_view units, std::size_t& at);
std::string utf16ToUtf8(std::u16string_view units);
// A UTF-16LE text (an optional byte-order mark, then units; an odd last byte is dropped) cut
// into lines at line feeds with carriage returns dropped; a last line without a line feed counts
// when it is not empty.
std::vector<std::string> utf16Lines(const std::vector<unsigned char>& bytes);

// Calls fn(line, number) for every line of the text, cut at line feeds (carriage returns kept)
// and numbered from 1. A last line without a line feed is a line; a line feed at the very end
// starts no further line.
template <typename Fn>
void forEachLine(std::string_view text, Fn&& fn) {
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        const auto stop = end == std::string_view::npos ? text.size() : end;
        fn(text.substr(at, stop - at), ++number);
        at = stop + 1;
    }
}
// The lines forEachLine gives, and then what follows the last line feed even when empty, so ""
// gives one empty line and "a\n" gives "a" and "".
std::vector<std::string> splitLines(const std::string& text);
// Calls fn for each "key = value" line of a property text.
void forEachKeyValue(const std::string& text,
                     const std::function<void(const std::string&, const std::string&)>& fn);
std::filesystem::path absolutePath(const std::filesystem::path& path);
// Deletes a file or folder tree without following links; true when nothing is left.
bool removeFolder(const std::filesystem::path& path);
// The parts of a relative name between "/" and "\", empty parts dropped.
std::vector<std::string> pathParts(const std::string& relative);
// The full path of `relative` below `folder`, each part matched ignoring ASCII case; empty
// when some part is missing.
std::string findIgnoringCase(const std::string& folder, const std::string& relative);

}  // namespace core
