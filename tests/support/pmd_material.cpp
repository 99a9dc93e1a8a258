/*
 * Turns a material into text bytes; the overload taking a map only fills a PmdMaterial and hands
 * it to the other one.
 */
#include "tests/support/pmd_material.h"

#include <string>

namespace testing_support {

std::vector<unsigned char> writePmd(const assets::PmdMaterial& material) {
    std::string text;
    // A "Material Program" property wins over the program field, so the key is not written twice.
    if (!material.program.empty() && !material.properties.count("Material Program"))
        text += "Material Program = " + material.program + "\r\n";
    for (const auto& [key, value] : material.properties)
        text += key + " = " + value + "\r\n";
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::vector<unsigned char> writePmd(const std::string& program, const std::map<std::string, std::string>& properties) {
    assets::PmdMaterial material;
    material.program = program;
    material.properties = properties;
    return writePmd(material);
}

}  // namespace testing_support
