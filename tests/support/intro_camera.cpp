/*
 * Flattens intro shots into one byte buffer, a shot count and then each shot's hold, key count and
 * keys in order, and makes plain keys to fill such shots.
 */
#include "tests/support/intro_camera.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

std::vector<unsigned char> writeIntroCamera(const std::vector<assets::IntroShot>& shots) {
    Bytes out;
    appendU32(out, static_cast<std::uint32_t>(shots.size()));
    for (const auto& shot : shots) {
        appendF32(out, shot.hold);
        appendU32(out, static_cast<std::uint32_t>(shot.keys.size()));
        for (const auto& key : shot.keys) {
            appendF32(out, key.duration);
            appendF32(out, key.lens);
            // This word and the two around the extras below take no value from the key; leaving
            // one out would shift every later field by four bytes.
            appendU32(out, 0);
            appendF32(out, key.x);
            appendF32(out, key.y);
            appendF32(out, key.z);
            for (float v : key.rotation)
                appendF32(out, v);
            appendU32(out, 0);
            for (float v : key.extra)
                appendF32(out, v);
            appendU32(out, 0);
        }
    }
    return out;
}

assets::IntroKey makeIntroKey(float duration, float x, float y, float z) {
    assets::IntroKey key;
    key.duration = duration;
    key.lens = 1.0f;
    key.x = x;
    key.y = y;
    key.z = z;
    key.rotation = {1, 0, 0, 0};  // w, x, y, z as the file stores them
    return key;
}

}  // namespace testing_support
