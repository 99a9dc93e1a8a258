/*
 * Turns sections of layer objects into file bytes and builds objects to put in them. The section's
 * kind settles the layout: writeD8g goes by it alone, while makeLayerObject sets the primitive and
 * hasIndices from the kind passed to it. A test therefore has to give both the same kind.
 */
#include "tests/support/layer_object.h"

#include "tests/support/byte_writer.h"
#include "tests/support/d8m_mesh.h"

namespace testing_support {

std::vector<unsigned char> writeD8g(const std::vector<D8gSection>& sections) {
    Bytes out;
    appendU32(out, static_cast<std::uint32_t>(sections.size()));
    for (const auto& section : sections) {
        appendU32(out, section.kind);
        appendU32(out, static_cast<std::uint32_t>(section.objects.size()));
        for (const auto& object : section.objects) {
            appendU32(out, object.material);
            for (float v : object.header)
                appendF32(out, v);
            appendU32(out, static_cast<std::uint32_t>(object.elements.size()));
            for (const auto& element : object.elements)
                appendVertexElement(out, element);
            appendU32(out, object.stride);
            appendU32(out, object.vertexCount);
            appendBytes(out, object.vertices);
            // The object's own hasIndices is not consulted: an object without indices in a section
            // of another kind still gets a count of 0.
            if (section.kind != 3) {
                appendU32(out, static_cast<std::uint32_t>(object.indices.size()));
                for (auto index : object.indices)
                    appendU16(out, index);
            }
            appendU32(out, static_cast<std::uint32_t>(object.instances.size()));
            for (const auto& instance : object.instances)
                for (float v : instance.m)
                    appendF32(out, v);
        }
    }
    return out;
}

assets::LayerObject makeLayerObject(std::uint32_t kind, std::uint32_t material,
                                    const std::vector<std::array<float, 3>>& positions,
                                    const std::vector<std::uint16_t>& indices,
                                    const std::vector<std::array<float, 3>>& instanceOffsets) {
    assets::LayerObject object;
    object.material = material;
    object.primitive = kind == 1 ? assets::Primitive::list : assets::Primitive::strip;
    object.hasIndices = kind != 3;
    // These offsets and the stride of 36 describe the vertices packVertices makes, so a change to
    // that layout has to be matched here.
    object.elements = {{0, 2, 0, 0}, {12, 2, 3, 0}, {24, 4, 10, 0}, {28, 1, 5, 0}};
    object.stride = 36;
    object.vertexCount = static_cast<std::uint32_t>(positions.size());
    object.vertices = packVertices(positions);
    if (object.hasIndices)
        object.indices = indices;
    // An offset of (5, 0, 2) puts 5, 0 and 2 after three identity rows; with no offsets the object
    // has no instances.
    for (const auto& at : instanceOffsets)
        object.instances.push_back({{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1}});
    return object;
}

}  // namespace testing_support
