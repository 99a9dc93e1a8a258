#include "gamedata/ui_window.h"

#include "core/byte_reader.h"
#include "core/text.h"

#include <climits>
#include <cstdlib>

namespace assets {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && core::toLower(a) == core::toLower(b);
}

bool startsIgnoringCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    const char* blanks = " \t\r\n\v\f";
    while (true) {
        const std::size_t start = line.find_first_not_of(blanks, at);
        if (start == std::string::npos)
            break;
        const std::size_t end = line.find_first_of(blanks, start);
        words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        at = end;
    }
    return words;
}

// The word's leading number as a float; 0 for a word that is no number.
float number(const std::string& word) { return std::strtof(word.c_str(), nullptr); }

// The word's leading decimal integer, held to the range of an i32; 0 when it has none.
std::int32_t leadingInteger(const std::string& word) {
    const long value = std::strtol(word.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

const UiProperty* UiElement::find(const std::string& name) const {
    for (const auto& property : properties)
        if (equalsIgnoringCase(property.name, name))
            return &property;
    return nullptr;
}

const UiElement* UiWindow::find(const std::string& id) const {
    for (const auto& element : elements)
        if (equalsIgnoringCase(element.id, id))
            return &element;
    return nullptr;
}

UiWindow parseUiWindow(const std::string& text, const std::string& name) {
    UiWindow window;
    UiElement open;
    bool inElement = false;
    std::size_t lineNumber = 0;
    const auto fail = [&](const std::string& fault) {
        throw core::ParseError(name + ":" + std::to_string(lineNumber) + ": " + fault);
    };

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = core::trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.starts_with(";;"))
            continue;
        std::vector<std::string> words = splitWords(line);
        const std::string keyword = words.front();
        words.erase(words.begin());

        if (equalsIgnoringCase(keyword, "NextStringID")) {
            if (!words.empty())
                window.nextStringId = leadingInteger(words.front());
        } else if (equalsIgnoringCase(keyword, "[BeginUI]")) {
        } else if (!inElement && equalsIgnoringCase(keyword, "[EndUI]")) {
            break;
        } else if (!inElement && keyword.size() >= 6 && startsIgnoringCase(keyword, "Begin")) {
            if (words.size() < 5)
                fail("an element without an id and a rectangle");
            open = UiElement{};
            open.kind = keyword.substr(5);
            open.id = words[0];
            open.x = number(words[1]);
            open.y = number(words[2]);
            open.w = number(words[3]);
            open.h = number(words[4]);
            inElement = true;
        } else if (inElement && keyword.size() >= 4 && startsIgnoringCase(keyword, "End")) {
            if (!equalsIgnoringCase(keyword.substr(3), open.kind))
                fail(keyword + " closes a " + open.kind);
            window.elements.push_back(std::move(open));
            inElement = false;
        } else if (inElement) {
            open.properties.push_back({keyword, std::move(words)});
        } else {
            fail("'" + keyword + "' outside an element");
        }
    }
    if (inElement)
        fail(open.kind + " " + open.id + " not closed");
    return window;
}

}  // namespace assets
