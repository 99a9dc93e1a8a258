/*
 * Writes window layouts as plain text and captions as UTF-16 bytes, both with "\r\n" line ends.
 * Elements and their properties keep the order of the record.
 */
#include "tests/support/ui_window.h"

#include "tests/support/byte_writer.h"

#include <sstream>

namespace testing_support {

std::string writeUiWindow(const assets::UiWindow& window) {
    std::ostringstream out;
    out << "[BeginUI]\r\nNextStringID " << window.nextStringId << "\r\n";
    for (const auto& element : window.elements) {
        // Numbers use the stream's default format of six significant digits, so 0.1f is written as
        // "0.1" and finer differences are lost.
        out << "Begin" << element.kind << " " << element.id << " " << element.x << " " << element.y << " "
            << element.w << " " << element.h << "\r\n";
        for (const auto& property : element.properties) {
            out << "\t" << property.name;
            for (const auto& arg : property.args)
                out << " " << arg;
            out << "\r\n";
        }
        out << "End" << element.kind << "\r\n";
    }
    out << "[EndUI]\r\n";
    return out.str();
}

std::vector<unsigned char> writeUiCaptions(const std::vector<std::string>& lines, bool withEnd) {
    // Captions in these fixtures are ASCII; each byte becomes one UTF-16 unit.
    Bytes out{0xFF, 0xFE};
    // Line ends are two units as well: the line "A" becomes the bytes 41 00 0D 00 0A 00.
    auto appendLine = [&](const std::string& line) {
        for (unsigned char c : line)
            appendU16(out, c);
        appendU16(out, '\r');
        appendU16(out, '\n');
    };
    for (const auto& line : lines)
        appendLine(line);
    if (withEnd)
        appendLine("END");
    return out;
}

}  // namespace testing_support
