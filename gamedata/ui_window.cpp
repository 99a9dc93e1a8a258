/*
 * Parses a window layout line by line into elements and their properties. At most one element is
 * open at a time: a Begin line starts it, the lines inside become its properties, and the matching
 * End line moves it into the window. The order of the keyword tests decides what a line means, so
 * they cannot be rearranged freely.
 */
#include "gamedata/ui_window.h"

#include "core/byte_reader.h"
#include "core/text.h"
#include "gamedata/keyword_text.h"

namespace assets {

namespace {

using core::equalsIgnoringCase;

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

    std::vector<std::string_view> split;
    bool ended = false;
    core::forEachLine(text, [&](std::string_view line, int at) {
        if (ended)
            return;
        lineNumber = static_cast<std::size_t>(at);
        line = core::trimmed(line);
        // A line of only a vertical tab or form feed survives the trim but holds no words.
        core::splitWords(line, split);
        if (split.empty() || line.starts_with(";;"))
            return;
        const std::string keyword(split.front());
        // Copied, because the views in split are replaced with the next line while the properties
        // outlive it.
        std::vector<std::string> words(split.begin() + 1, split.end());

        if (equalsIgnoringCase(keyword, "NextStringID")) {
            if (!words.empty())
                window.nextStringId = leadingInt(words.front());
        } else if (equalsIgnoringCase(keyword, "[BeginUI]")) {
        } else if (!inElement && equalsIgnoringCase(keyword, "[EndUI]")) {
            // Reached only between elements; inside one, [EndUI] is stored as a property and the
            // element still needs its End line.
            ended = true;
        } else if (!inElement && keyword.size() >= 6 && core::startsWithIgnoringCase(keyword, "Begin")) {
            if (words.size() < 5)
                fail("an element without an id and a rectangle");
            open = UiElement{};
            open.kind = keyword.substr(5);
            open.id = words[0];
            open.x = leadingFloat(words[1]);
            open.y = leadingFloat(words[2]);
            open.w = leadingFloat(words[3]);
            open.h = leadingFloat(words[4]);
            inElement = true;
        } else if (inElement && keyword.size() >= 4 && core::startsWithIgnoringCase(keyword, "End")) {
            // Inside an element, a first word of four letters or more that starts with End is
            // taken as the closer: EndButton closes Button, and no property can have such a name.
            if (!equalsIgnoringCase(keyword.substr(3), open.kind))
                fail(keyword + " closes a " + open.kind);
            window.elements.push_back(std::move(open));
            inElement = false;
        } else if (inElement) {
            open.properties.push_back({keyword, std::move(words)});
        } else {
            fail("'" + keyword + "' outside an element");
        }
    });
    // The line number reported is that of the last line read, not of the element's opening line.
    if (inElement)
        fail(open.kind + " " + open.id + " not closed");
    return window;
}

}  // namespace assets
